// TUnivSaveDialog: asks for the name of a file to save, either with the platform's
// standard save dialog configured from a parameter string or through the application's
// own OnFileSelect handler, and in both cases applies the same follow-up rules: a
// forbidden directory may be refused, an existing file needs consent to be overwritten,
// and the user is asked again until a valid choice or a cancellation results.
//
// The parameter string is an attribute text (name=value or name="value", separated by
// blanks, names without regard to case; the first attribute of a name wins and a
// malformed attribute hides the ones after it). The standard dialog reads:
//   filter      display name and mask in turn, separated by "|", at most 50 types (the
//               rest is ignored): filter="Text files|*.txt|All files|*.*"
//   ext         the extension forced onto the chosen name, without its dot: it replaces
//               the name's last extension (v1.2 notes.dat gives v1.2 notes.txt); leading
//               dots begin none, so a hidden name keeps its name (.bashrc gives
//               .bashrc.txt, .config.ini gives .config.txt)
//   caption     the dialog's title
//   initialdir  the folder shown first, unless FileName has a folder in front
// An application may add attributes of its own and read them with ExtractParamAs...
//
// The standard dialog is a TFileSaveDialog made by a replaceable factory; by default it
// is the GTK 3 file chooser, in a plug-in (libkyr_gtkdialog.so, beside libkyr.so in kyr/)
// loaded the first time it is shown, so that the library itself never loads GTK. Show
// the standard dialog from one thread only, the one that showed it first.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "KYR_filesys_error.h"

namespace KYR_filesys {

using KYR_runtime::String;
using KYR_runtime::TComponent;
using KYR_runtime::TNotifyEvent;
using KYR_runtime::TObject;

// Replies of dialogs and event handlers.
using TModalResult = int32_t;
// No reply yet.
inline constexpr TModalResult mrNone = 0;
// Accepted.
inline constexpr TModalResult mrOk = 1;
// Cancelled.
inline constexpr TModalResult mrCancel = 2;
// Yes.
inline constexpr TModalResult mrYes = 6;
// No.
inline constexpr TModalResult mrNo = 7;

// The application selects the file: it sets UserAction (mrOk to accept) and
// SelectedFileName.
using TOnFileSelectEvent = std::function<void(TObject* Sender, const String& Parameters,
                                              TModalResult& UserAction, String& SelectedFileName)>;
// The application says whether FileName exists (FileDoesExist starts as false).
using TOnFileCheckEvent =
    std::function<void(TObject* Sender, const String& FileName, bool& FileDoesExist)>;
// Consent to overwrite FileName: mrYes, mrNo (choose again) or mrCancel; starts as mrNo.
using TOnOverwriteEvent =
    std::function<void(TObject* Sender, const String& FileName, TModalResult& OverwriteReply)>;
// Decision on the forbidden directory Path: mrYes accepts it, mrCancel ends the dialog,
// anything else asks again; starts as mrYes.
using TOnForbiddenDirEvent =
    std::function<void(TObject* Sender, const String& Path, TModalResult& ForbiddenDirReply)>;

// The platform's standard save dialog, as TUnivSaveDialog drives it. It lives for one
// pass of TUnivSaveDialog::Execute: set up, shown once, read back, released.
class TFileSaveDialog : public TObject {
 public:
  // Appends a file type: its display name and its mask ("*.txt", "*.htm;*.html").
  virtual void AddFileType(const String& DisplayName, const String& FileMask) = 0;
  // The number of file types added.
  [[nodiscard]] virtual int32_t FileTypeCount() const = 0;
  // The mask of file type Index (0-based, in the order added).
  [[nodiscard]] virtual String FileTypeMask(int32_t Index) const = 0;
  // The title shown.
  virtual void SetTitle(const String& Title) = 0;
  // The folder shown first.
  virtual void SetDefaultFolder(const String& Folder) = 0;
  // The selected file type, 1-based; while shown and after Execute, the one the user
  // picked last, also when the dialog was cancelled.
  [[nodiscard]] virtual int32_t FileTypeIndex() const = 0;
  virtual void SetFileTypeIndex(int32_t Index) = 0;
  // The file name proposed, and after Execute the one chosen (with its folder).
  [[nodiscard]] virtual String FileName() const = 0;
  virtual void SetFileName(const String& FileName) = 0;
  // The handler called while the dialog is shown when the user picks another file type
  // (Sender is the dialog).
  virtual void SetOnTypeChange(TNotifyEvent Handler) = 0;
  // Shows the dialog modally; true when the user confirmed a name.
  [[nodiscard]] virtual bool Execute() = 0;
  // While the dialog is shown: the text of its file-name box, and replacing it.
  [[nodiscard]] virtual String NameBoxText() const = 0;
  virtual void SetNameBoxText(const String& Text) = 0;
  // After Execute returned false: 0 for a cancellation, else the code of the failure.
  [[nodiscard]] virtual uint32_t ErrorCode() const = 0;
};

// Makes the standard dialog for one pass of Execute.
using TFileSaveDialogFactory = std::function<std::unique_ptr<TFileSaveDialog>(TComponent* AOwner)>;

// The GTK 3 file chooser in save mode (from the plug-in). Execute fails with error code
// $0002 when no display can be opened and $FFFF when the plug-in cannot be loaded.
[[nodiscard]] std::unique_ptr<TFileSaveDialog> CreatePlatformSaveDialog(TComponent* AOwner);

// There is no common-dialog base class in this runtime: the dialog is a plain component.
class TUnivSaveDialog : public TComponent {
 public:
  // Empty Parameters and FileName, FilterIndex 1, the standard dialog in use, no forbidden
  // directory, no handlers.
  explicit TUnivSaveDialog(TComponent* AOwner = nullptr);
  ~TUnivSaveDialog() override;

  // Asks for the file name until a valid choice or a cancellation; true when a name was
  // chosen and accepted (it is in FileName). Raises EKYRFileSysError when the standard
  // dialog fails, when OnFileSelect is needed but unassigned, when an existing file needs
  // OnOverwrite but it is unassigned, for an invalid overwrite reply, and when called
  // again while its standard dialog is shown; FileName and FilterIndex are then as they
  // were when the error arose. Exceptions of the handlers pass through.
  [[nodiscard]] bool Execute();

  // The value of attribute ParName of Parameters; empty when it is not specified.
  [[nodiscard]] String ExtractParamAsString(const String& ParName) const;
  // The integer at the start of attribute ParName's value: blanks skipped, an optional
  // sign, digits up to the first non-digit (none: 0), wrapping around in 32 bits. Raises
  // EKYRFileSysError when the attribute is not specified.
  [[nodiscard]] int32_t ExtractParamAsInt(const String& ParName) const;
  // The number at the start of attribute ParName's value: blanks skipped, "." or "," as
  // decimal separator, an optional exponent; no number gives 0 and the result is clamped
  // to +-uc_MaxDouble. Raises EKYRFileSysError when the attribute is not specified.
  [[nodiscard]] double ExtractParamAsDouble(const String& ParName) const;

  // The parameter string (see the top of this header).
  [[nodiscard]] const String& Parameters() const { return FParams; }
  void SetParameters(const String& Value) { FParams = Value; }
  // The selected file name; also the proposal the next Execute shows.
  [[nodiscard]] const String& FileName() const { return FFileName; }
  void SetFileName(const String& Value) { FFileName = Value; }
  // The 1-based index of the selected file type: after Execute with the standard dialog,
  // the type the user picked, also when they cancelled (unless the dialog failed).
  [[nodiscard]] int32_t FilterIndex() const { return FFilterIndex; }
  void SetFilterIndex(int32_t Value) { FFilterIndex = Value; }
  // A directory prefix that is forbidden (compared as text, case ignored); empty: none.
  [[nodiscard]] const String& ForbiddenDir() const { return FForbiddenDir; }
  void SetForbiddenDir(const String& Value) { FForbiddenDir = Value; }
  // True: the standard dialog; false: OnFileSelect selects the file.
  [[nodiscard]] bool UseStandardDialog() const { return FUseStdDiag; }
  void SetUseStandardDialog(bool Value) { FUseStdDiag = Value; }

  // Selects the file when the standard dialog is not in use.
  [[nodiscard]] const TOnFileSelectEvent& OnFileSelect() const { return FOnFileSelect; }
  void SetOnFileSelect(TOnFileSelectEvent Handler) { FOnFileSelect = std::move(Handler); }
  // Tells whether the chosen file exists when OnFileSelect selects it; with the standard
  // dialog the file system is asked instead.
  [[nodiscard]] const TOnFileCheckEvent& OnFileCheck() const { return FOnFileCheck; }
  void SetOnFileCheck(TOnFileCheckEvent Handler) { FOnFileCheck = std::move(Handler); }
  // Asks for consent to overwrite an existing file.
  [[nodiscard]] const TOnOverwriteEvent& OnOverwrite() const { return FOnOverwrite; }
  void SetOnOverwrite(TOnOverwriteEvent Handler) { FOnOverwrite = std::move(Handler); }
  // Decides on a file chosen in the forbidden directory.
  [[nodiscard]] const TOnForbiddenDirEvent& OnForbiddenDir() const { return FOnForbiddenDir; }
  void SetOnForbiddenDir(TOnForbiddenDirEvent Handler) { FOnForbiddenDir = std::move(Handler); }

  // Replaces the maker of the standard dialog (tests, applications with a dialog of their
  // own); an empty factory restores CreatePlatformSaveDialog.
  void SetStandardDialogFactory(TFileSaveDialogFactory Factory) {
    FDialogFactory = std::move(Factory);
  }

 protected:
  // True when Path begins with ForbiddenDir, case ignored; false for an empty Path or an
  // empty ForbiddenDir. A text test: with ForbiddenDir /data, /database/ counts too.
  [[nodiscard]] bool IsForbiddenDir(const String& Path) const;
  // The standard dialog's type-change handler (Sender: the dialog being shown): gives the
  // name in the file-name box (or, when that is empty, the dialog's FileName, folder
  // dropped) the extension of the newly selected type, in place of its last extension
  // (leading dots begin none: .bashrc gives .bashrc.dat).
  // Masks whose extension holds a wildcard ("*.*") or is empty leave the name alone.
  void SaveDiagTypeChange(TObject* Sender);

 private:
  [[nodiscard]] String Message(const String& Detail) const;
  [[nodiscard]] TModalResult RunStandardDialog();
  [[nodiscard]] TModalResult SelectFile();
  [[nodiscard]] bool FileExistsNow();
  // mrYes: accepted, mrCancel: ended, mrNo: ask again.
  [[nodiscard]] TModalResult CheckOverwrite();
  // mrYes: go on, mrCancel: ended, anything else: ask again.
  [[nodiscard]] TModalResult CheckForbiddenDir();

  String FParams;
  String FFileName;
  TOnFileSelectEvent FOnFileSelect;
  TOnFileCheckEvent FOnFileCheck;
  TOnOverwriteEvent FOnOverwrite;
  TOnForbiddenDirEvent FOnForbiddenDir;
  bool FUseStdDiag = true;
  int32_t FFilterIndex = 1;
  String FForbiddenDir;
  std::unique_ptr<TFileSaveDialog> SDiag;  // alive only during one pass of Execute
  TFileSaveDialogFactory FDialogFactory;
};

}  // namespace KYR_filesys
