// The platform's standard save dialog: the GTK 3 file chooser of the plug-in
// libkyr_gtkdialog.so, loaded the first time a dialog is shown.
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "KYR_filesys_savedialog.h"
#include "filesys/internal/savedialog_plugin.h"
#include "runtime/sys/plugin.h"

using namespace KYR_runtime;

namespace KYR_filesys {
namespace detail {
namespace {

// Keeps the dialog's settings converted for the plug-in (type names, masks and title as UTF-8;
// folder and proposed name as native bytes) and passes them in one request when Execute runs.
class TPluginSaveDialog : public TFileSaveDialog {
 public:
  void AddFileType(const String& DisplayName, const String& FileMask) override {
    FTypeNames.push_back(StringToUtf8(DisplayName));
    FTypeMasks.push_back(StringToUtf8(FileMask));
  }
  int32_t FileTypeCount() const override { return static_cast<int32_t>(FTypeMasks.size()); }
  // Index is 0-based here, while FTypeIndex is 1-based, so the type currently picked is
  // FileTypeMask(FileTypeIndex() - 1); an index out of range gives an empty string.
  String FileTypeMask(int32_t Index) const override {
    if (Index < 0 || Index >= FileTypeCount()) return String();
    return Utf8ToString(FTypeMasks[static_cast<size_t>(Index)]);
  }
  void SetTitle(const String& Title) override { FTitle = StringToUtf8(Title); }
  void SetDefaultFolder(const String& Folder) override { FFolder = StringToNative(Folder); }
  int32_t FileTypeIndex() const override { return FTypeIndex; }
  void SetFileTypeIndex(int32_t Index) override { FTypeIndex = Index; }
  String FileName() const override { return FFileName; }
  void SetFileName(const String& FileName) override { FFileName = FileName; }
  void SetOnTypeChange(TNotifyEvent Handler) override { FOnTypeChange = std::move(Handler); }
  // FNameBox is set only while TypeChanged runs the handler, so outside it this returns empty and
  // SetNameBoxText does nothing.
  String NameBoxText() const override {
    return FNameBox ? Utf8ToString(FNameBox->GetText(FNameBox->Box)) : String();
  }
  void SetNameBoxText(const String& Text) override {
    if (FNameBox) FNameBox->SetText(FNameBox->Box, StringToUtf8(Text).c_str());
  }
  uint32_t ErrorCode() const override { return FErrorCode; }
  bool Execute() override;

 private:
  static int32_t TypeChanged(void* Context, int32_t NewIndex, const KyrSaveDialogNameBox* NameBox);
  static void Closed(void* Context, int32_t Confirmed, const char* FileName, int32_t TypeIndex);

  std::vector<std::string> FTypeNames;
  std::vector<std::string> FTypeMasks;
  std::string FTitle;
  std::string FFolder;
  // 1-based, as the plug-in expects; the plug-in treats a value out of range as the first type.
  int32_t FTypeIndex = 1;
  String FFileName;
  TNotifyEvent FOnTypeChange;
  uint32_t FErrorCode = 0;
  bool FConfirmed = false;
  const KyrSaveDialogNameBox* FNameBox = nullptr;  // only while the dialog is shown
  std::exception_ptr FHandlerError;                // raised by the handler, rethrown after
};

bool TPluginSaveDialog::Execute() {
  // Reset so that a failed lookup or a cancel does not report the outcome of an earlier call.
  FConfirmed = false;
  FErrorCode = 0;
  std::string Why;
  auto* Run = reinterpret_cast<KyrSaveDialogRunFn>(
      KYR_runtime::detail::sys::PluginSymbol(kSaveDialogPlugin, kSaveDialogEntry, Why));
  if (!Run) {
    FErrorCode = kyrSaveDialogNoPlugin;
    return false;
  }
  // These arrays point into FTypeNames and FTypeMasks, which must stay unchanged until Run
  // returns.
  std::vector<const char*> Names;
  std::vector<const char*> Masks;
  for (size_t I = 0; I < FTypeMasks.size(); ++I) {
    Names.push_back(FTypeNames[I].c_str());
    Masks.push_back(FTypeMasks[I].c_str());
  }
  // Held in a local so that its c_str() stays valid for the whole call to Run.
  const std::string Proposal = StringToNative(FFileName);
  const KyrSaveDialogRequest Request{sizeof(KyrSaveDialogRequest),
                                     FTitle.c_str(),
                                     FFolder.c_str(),
                                     Proposal.c_str(),
                                     FileTypeCount(),
                                     Names.data(),
                                     Masks.data(),
                                     FTypeIndex,
                                     this,
                                     &TypeChanged,
                                     &Closed};
  // Closed, called by the plug-in before Run returns 0, fills FConfirmed, FTypeIndex and
  // FFileName.
  FErrorCode = Run(&Request);
  FNameBox = nullptr;
  // Rethrown only after the plug-in's frames are gone; std::exchange clears it so the next Execute
  // starts without it.
  if (FHandlerError) std::rethrow_exception(std::exchange(FHandlerError, nullptr));
  return FConfirmed;
}

// Runs the type-change handler while the dialog is shown. Nothing may unwind through the
// plug-in's C frames: an exception closes the dialog and is rethrown after it.
int32_t TPluginSaveDialog::TypeChanged(void* Context, int32_t NewIndex,
                                       const KyrSaveDialogNameBox* NameBox) {
  auto* Self = static_cast<TPluginSaveDialog*>(Context);
  // Once a handler has failed, later type changes skip the handler and keep asking the plug-in to
  // close.
  if (Self->FHandlerError) return 1;
  // Stored before the handler runs so that the handler's FileTypeIndex() sees the new choice;
  // picking the second type gives 2, whose mask is FileTypeMask(1).
  Self->FTypeIndex = NewIndex;
  Self->FNameBox = NameBox;
  try {
    if (Self->FOnTypeChange) Self->FOnTypeChange(Self);
  } catch (...) {
    Self->FHandlerError = std::current_exception();
  }
  Self->FNameBox = nullptr;
  return Self->FHandlerError ? 1 : 0;
}

void TPluginSaveDialog::Closed(void* Context, int32_t Confirmed, const char* FileName,
                               int32_t TypeIndex) {
  auto* Self = static_cast<TPluginSaveDialog*>(Context);
  Self->FConfirmed = Confirmed != 0;
  // The type the user picked last counts also when the dialog is cancelled; a cancelled
  // dialog keeps the name it was given.
  Self->FTypeIndex = TypeIndex;
  // A null FileName from the plug-in becomes an empty name.
  if (Self->FConfirmed) Self->FFileName = NativeToString(FileName ? FileName : "");
}

}  // namespace
}  // namespace detail

// The owner is not used, and the plug-in is not loaded until Execute runs.
std::unique_ptr<TFileSaveDialog> CreatePlatformSaveDialog(TComponent*) {
  return std::make_unique<detail::TPluginSaveDialog>();
}

}  // namespace KYR_filesys
