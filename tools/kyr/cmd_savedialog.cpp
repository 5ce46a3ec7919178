// kyr save-dialog: the universal save dialog with the real standard dialog (GTK 3).
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <string>

#include "KYR_filesys.h"
#include "kyr_tool.h"

using namespace KYR_runtime;

namespace kyr_tool {
namespace {

using namespace KYR_filesys;

// The reply an --overwrite value names.
TModalResult OverwriteReply(const std::string& Value) {
  // Only these exact lower-case words are accepted; "Yes" or "y" is a usage error.
  if (Value == "yes") return mrYes;
  if (Value == "no") return mrNo;
  if (Value == "cancel") return mrCancel;
  throw UsageError("--overwrite takes yes, no or cancel, not '" + Value + "'");
}

// Asks on the terminal whether FileName may be overwritten; the end of the input
// cancels.
TModalResult AskOverwrite(const String& FileName) {
  // The question goes to standard error so that standard output carries nothing but the chosen
  // name.
  std::cerr << PrintableText(StringToNative(FileName))
            << " exists. Overwrite? [y]es, [n]o: choose again, [c]ancel: " << std::flush;
  std::string Answer;
  // End of input or a failed read cancels rather than blocking or looping.
  if (!std::getline(std::cin, Answer)) return mrCancel;
  if (Answer == "y" || Answer == "yes") return mrYes;
  if (Answer == "n" || Answer == "no") return mrNo;
  return mrCancel;
}

int32_t TypeIndexOption(const std::string& Value) {
  // End must reach the terminating NUL, so "3x" is refused. Empty text is tested separately
  // because strtol leaves End at a NUL there too. The 1 to 100 range also keeps the cast to
  // int32_t exact.
  char* End = nullptr;
  const long N = std::strtol(Value.c_str(), &End, 10);
  if (Value.empty() || *End != '\0' || N < 1 || N > 100)
    throw UsageError("--index takes a type number from 1 to 100, not '" + Value + "'");
  return static_cast<int32_t>(N);
}

// Why GTK found no display: none is set, or the one set cannot be opened.
std::string NoDisplayReason() {
  // DISPLAY is named first when both are set, and an empty variable counts as unset.
  const char* X = std::getenv("DISPLAY");
  const char* Wayland = std::getenv("WAYLAND_DISPLAY");
  if (X && *X) return "Cannot open the display '" + PrintableText(X) + "'.";
  if (Wayland && *Wayland) return "Cannot open the display '" + PrintableText(Wayland) + "'.";
  return "No display: DISPLAY is not set.";
}

// Precondition: Opts has exactly one positional argument, which RunSaveDialog checks before
// calling this.
void SetUp(TUnivSaveDialog& Dialog, const Options& Opts) {
  Dialog.SetName(u"SaveDialog");
  Dialog.SetParameters(Utf8ToString(Opts.Positional()[0]));
  if (Opts.Has("--name")) Dialog.SetFileName(NativeToString(Opts.Value("--name")));
  if (Opts.Has("--index")) Dialog.SetFilterIndex(TypeIndexOption(Opts.Value("--index")));
  if (Opts.Has("--forbidden")) {
    Dialog.SetForbiddenDir(NativeToString(Opts.Value("--forbidden")));
    // Answering mrNo refuses the name, and the help text says the dialog is then shown again.
    Dialog.SetOnForbiddenDir([](TObject*, const String& Path, TModalResult& Reply) {
      ReportError("save-dialog", PrintableText(StringToNative(Path)) +
                                     " is in the forbidden folder; choose another");
      Reply = mrNo;
    });
  }
  const bool Fixed = Opts.Has("--overwrite");
  // The --overwrite value is checked here, before any dialog appears, so a bad value fails at
  // once. mrNo is only a placeholder when Fixed is false.
  const TModalResult Reply = Fixed ? OverwriteReply(Opts.Value("--overwrite")) : mrNo;
  // Fixed and Reply are captured by value because the handler is called from Execute, after SetUp
  // has returned.
  Dialog.SetOnOverwrite([Fixed, Reply](TObject*, const String& FileName, TModalResult& Out) {
    Out = Fixed ? Reply : AskOverwrite(FileName);
  });
}

int RunSaveDialog(const Args& Rest) {
  const Options Opts(
      Rest, {{"--name", true}, {"--index", true}, {"--forbidden", true}, {"--overwrite", true}});
  if (Opts.Positional().size() != 1) throw UsageError("save-dialog takes one PARAMETERS text");
  TUnivSaveDialog Dialog;
  SetUp(Dialog, Opts);
  bool Chosen = false;
  try {
    Chosen = Dialog.Execute();
  } catch (const EKYRFileSysError& E) {
    // Error $0002: GTK could not open a display (other failures speak for themselves).
    if (E.Message().find(u"(errnum = $0002)") == String::npos) throw;
    throw std::runtime_error(std::string(E.what()) + " " + NoDisplayReason());
  }
  if (!Chosen) {
    std::fprintf(stderr, "cancelled\n");
    return 1;
  }
  // The name is printed before the type number so that standard output is checked before anything
  // else is reported.
  std::printf("%s\n", PrintableText(StringToNative(Dialog.FileName())).c_str());
  CheckStdout();
  // The type may differ from --index when the user picked another file type in the dialog.
  std::fprintf(stderr, "type %d\n", Dialog.FilterIndex());
  return 0;
}

}  // namespace

[[maybe_unused]] const bool Registered = RegisterCommands({
    {"save-dialog",
     {"save-dialog PARAMETERS [--name NAME] [--index N] [--forbidden DIR] [--overwrite R]",
      "show the save dialog and print the chosen file name", RunSaveDialog,
      "PARAMETERS is the dialog's attribute text: filter (display names and masks\n"
      "separated by |), ext (extension forced onto the chosen name), caption (title) and\n"
      "initialdir (folder shown first), e.g.\n"
      "  'filter=\"Text files|*.txt|All files|*.*\" ext=txt caption=\"Save report\"'\n"
      "Picking another file type gives the name in the dialog that type's extension.\n"
      "The chosen name goes to standard output, the chosen type number to standard error.\n"
      "Needs a display (DISPLAY or WAYLAND_DISPLAY).\n\n"
      "options:\n"
      "  --name NAME        the name (and folder) proposed\n"
      "  --index N          the file type selected first (1-based; default 1)\n"
      "  --forbidden DIR    refuse names in folders that begin with DIR (text, case\n"
      "                     ignored): the dialog is shown again\n"
      "  --overwrite R      the reply when the chosen file exists: yes (overwrite), no\n"
      "                     (show the dialog again) or cancel. Without it the question is\n"
      "                     asked on the terminal (y, n, anything else cancels)\n\n"
      "exit status: 0 a name was chosen, 1 cancelled, 2 an error (no display, bad options).\n\n"
      "example: kyr save-dialog 'filter=\"Text|*.txt\" ext=txt' --name notes.txt"}},
});

}  // namespace kyr_tool
