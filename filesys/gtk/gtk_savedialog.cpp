// The GTK 3 back-end of the standard save dialog: a GtkFileChooserDialog in save mode,
// built as the plug-in libkyr_gtkdialog.so. It links GTK and no code of the library; the
// library hands it a request with the settings and the functions to call back.
#include <gtk/gtk.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "filesys/internal/savedialog_plugin.h"
#include "runtime/internal/ascii.h"

namespace {

constexpr const char* kIndexKey = "kyr-type-index";

// A mask pattern as a GTK pattern that ignores ASCII case, as masks do on the platforms
// they come from; "*.*" matches every name, also one without a dot.
std::string CaseFreePattern(std::string_view Pattern) {
  if (Pattern == "*.*") return "*";
  std::string Out;
  using KYR_runtime::detail::AsciiLower;
  using KYR_runtime::detail::AsciiUpper;
  using KYR_runtime::detail::IsAsciiLetter;
  for (char C : Pattern) {
    if (!IsAsciiLetter(C)) {
      Out += C;
      continue;
    }
    Out += '[';
    Out += AsciiLower(C);
    Out += AsciiUpper(C);
    Out += ']';
  }
  return Out;
}

// A filter for file type Index (1-based) with the patterns of Mask, separated by ";".
GtkFileFilter* MakeFilter(const char* Name, std::string_view Mask, int32_t Index) {
  GtkFileFilter* Filter = gtk_file_filter_new();
  gtk_file_filter_set_name(Filter, Name);
  while (!Mask.empty()) {
    const size_t Semi = Mask.find(';');
    std::string_view Pattern = Mask.substr(0, Semi);
    Mask = Semi == std::string_view::npos ? std::string_view() : Mask.substr(Semi + 1);
    while (!Pattern.empty() && Pattern.front() == ' ') Pattern.remove_prefix(1);
    while (!Pattern.empty() && Pattern.back() == ' ') Pattern.remove_suffix(1);
    if (!Pattern.empty()) gtk_file_filter_add_pattern(Filter, CaseFreePattern(Pattern).c_str());
  }
  g_object_set_data(G_OBJECT(Filter), kIndexKey, GINT_TO_POINTER(Index));
  return Filter;
}

int32_t FilterIndex(GtkFileChooser* Chooser) {
  GtkFileFilter* Filter = gtk_file_chooser_get_filter(Chooser);
  return Filter ? GPOINTER_TO_INT(g_object_get_data(G_OBJECT(Filter), kIndexKey)) : 0;
}

// The dialog while it is shown: its name box as the library's handler sees it.
struct TShown {
  const KyrSaveDialogRequest* Request;
  GtkWidget* Dialog;
  std::string Text;  // the last text handed out by GetText
  KyrSaveDialogNameBox NameBox;
};

const char* GetNameText(void* Box) {
  auto* Shown = static_cast<TShown*>(Box);
  gchar* Text = gtk_file_chooser_get_current_name(GTK_FILE_CHOOSER(Shown->Dialog));
  Shown->Text = Text ? Text : "";
  g_free(Text);
  return Shown->Text.c_str();
}

void SetNameText(void* Box, const char* Text) {
  auto* Shown = static_cast<TShown*>(Box);
  gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(Shown->Dialog), Text ? Text : "");
}

void OnFilterChanged(GObject*, GParamSpec*, gpointer Data) {
  auto* Shown = static_cast<TShown*>(Data);
  const int32_t Index = FilterIndex(GTK_FILE_CHOOSER(Shown->Dialog));
  if (Index < 1) return;
  const KyrSaveDialogRequest* R = Shown->Request;
  if (R->TypeChanged(R->Context, Index, &Shown->NameBox) != 0)
    gtk_dialog_response(GTK_DIALOG(Shown->Dialog), GTK_RESPONSE_CANCEL);
}

void AddFilters(GtkFileChooser* Chooser, const KyrSaveDialogRequest* R) {
  GtkFileFilter* Selected = nullptr;
  for (int32_t I = 0; I < R->TypeCount; ++I) {
    GtkFileFilter* Filter = MakeFilter(R->TypeNames[I], R->TypeMasks[I], I + 1);
    gtk_file_chooser_add_filter(Chooser, Filter);
    if (I == 0 || I + 1 == R->TypeIndex) Selected = Filter;
  }
  if (Selected) gtk_file_chooser_set_filter(Chooser, Selected);
}

// The proposed name as the dialog shows it. The name box holds UTF-8 text, so a name
// that is not valid UTF-8 is shown with replacement characters, and the file the box text
// names is another one. When the user accepts the shown text unchanged in the proposal's
// folder, the choice is the proposal itself.
struct TProposal {
  std::string Base;         // native bytes
  std::string Shown;        // the text put into the name box
  GFile* Folder = nullptr;  // the folder shown with it; owned
  ~TProposal() {
    if (Folder) g_object_unref(Folder);
  }
};

// The folder first shown and the proposed name. A folder in front of the proposed name
// wins over the default folder, so that the dialog opens where the last choice was made.
void SetProposal(GtkFileChooser* Chooser, const KyrSaveDialogRequest* R, TProposal& P) {
  // The folder shown: GTK reports it only once the dialog runs, so it is kept here.
  std::string FolderPath;
  if (R->Folder && *R->Folder) {
    gtk_file_chooser_set_current_folder(Chooser, R->Folder);
    FolderPath = R->Folder;
  }
  if (!R->FileName || !*R->FileName) return;
  const std::string_view Name = R->FileName;
  const size_t Slash = Name.rfind('/');
  if (Slash != std::string_view::npos) {
    const std::string Folder(Name.substr(0, Slash == 0 ? 1 : Slash));
    if (g_file_test(Folder.c_str(), G_FILE_TEST_IS_DIR)) {
      gtk_file_chooser_set_current_folder(Chooser, Folder.c_str());
      FolderPath = Folder;
    }
  }
  P.Base = Slash == std::string_view::npos ? Name : Name.substr(Slash + 1);
  gchar* Display = g_filename_display_name(P.Base.c_str());
  P.Shown = Display;
  g_free(Display);
  gtk_file_chooser_set_current_name(Chooser, P.Shown.c_str());
  if (FolderPath.empty()) {
    gchar* Current = g_get_current_dir();
    FolderPath = Current;
    g_free(Current);
  }
  P.Folder = g_file_new_for_path(FolderPath.c_str());
}

// The native path of File; empty when it has none.
std::string PathOf(GFile* File) {
  gchar* Path = g_file_get_path(File);
  std::string Result = Path ? Path : "";
  g_free(Path);
  return Result;
}

// The file the user accepted: the proposal where its shown text was accepted unchanged.
std::string ChosenPath(GtkFileChooser* Chooser, const TProposal& P) {
  GFile* File = gtk_file_chooser_get_file(Chooser);
  if (!File) return std::string();
  std::string Result = PathOf(File);
  if (P.Folder && P.Shown != P.Base) {
    gchar* Name = g_file_get_basename(File);
    GFile* Parent = g_file_get_parent(File);
    if (Name && P.Shown == Name && Parent && g_file_equal(Parent, P.Folder)) {
      GFile* Proposed = g_file_get_child(P.Folder, P.Base.c_str());
      Result = PathOf(Proposed);
      g_object_unref(Proposed);
    }
    if (Parent) g_object_unref(Parent);
    g_free(Name);
  }
  g_object_unref(File);
  return Result;
}

// Lets GTK finish closing the window before control returns to the caller.
void DrainEvents() {
  while (gtk_events_pending()) gtk_main_iteration();
}

}  // namespace

extern "C" __attribute__((visibility("default"))) uint32_t KyrSaveDialogRun(
    const KyrSaveDialogRequest* R) {
  if (!R || R->StructSize != sizeof(KyrSaveDialogRequest)) return kyrSaveDialogBadRequest;
  // Showing a dialog must not change the process's locale, which GTK would switch to
  // the user's; an application that has set GTK up itself keeps its own settings.
  static const bool LocaleKept = (gdk_display_get_default() || (gtk_disable_setlocale(), true));
  (void)LocaleKept;
  if (!gtk_init_check(nullptr, nullptr)) return kyrSaveDialogNoDisplay;

  const char* Title = R->Title && *R->Title ? R->Title : "Save As";
  GtkWidget* Dialog =
      gtk_file_chooser_dialog_new(Title, nullptr, GTK_FILE_CHOOSER_ACTION_SAVE, "_Cancel",
                                  GTK_RESPONSE_CANCEL, "_Save", GTK_RESPONSE_ACCEPT, nullptr);
  GtkFileChooser* Chooser = GTK_FILE_CHOOSER(Dialog);
  gtk_dialog_set_default_response(GTK_DIALOG(Dialog), GTK_RESPONSE_ACCEPT);
  // The library asks about existing files itself.
  gtk_file_chooser_set_do_overwrite_confirmation(Chooser, FALSE);
  AddFilters(Chooser, R);
  TProposal Proposal;
  SetProposal(Chooser, R, Proposal);

  TShown Shown{R, Dialog, std::string(), {}};
  Shown.NameBox = {&Shown, &GetNameText, &SetNameText};
  // Connected after the set-up, so that only the user's choices call the handler.
  g_signal_connect(Dialog, "notify::filter", G_CALLBACK(OnFilterChanged), &Shown);

  const bool Confirmed = gtk_dialog_run(GTK_DIALOG(Dialog)) == GTK_RESPONSE_ACCEPT;
  const std::string Chosen = Confirmed ? ChosenPath(Chooser, Proposal) : std::string();
  const int32_t Index = FilterIndex(Chooser);
  g_signal_handlers_disconnect_by_data(Dialog, &Shown);
  gtk_widget_destroy(Dialog);
  DrainEvents();
  R->Closed(R->Context, Chosen.empty() ? 0 : 1, Chosen.empty() ? nullptr : Chosen.c_str(),
            Index > 0 ? Index : R->TypeIndex);
  return 0;
}
