#include "KYR_filesys_savedialog.h"

#include <algorithm>

#include "KYR_kyrbase_tables.h"
#include "KYR_streams_tags.h"
#include "KYR_streams_textnum.h"
#include "KYR_stringl_words.h"

using namespace KYR_runtime;

namespace KYR_filesys {

namespace {

// Releases the standard dialog at the end of a pass, also when an error leaves it.
class TDialogRelease {
 public:
  explicit TDialogRelease(std::unique_ptr<TFileSaveDialog>& Dialog) : FDialog(Dialog) {}
  ~TDialogRelease() { FDialog.reset(); }
  TDialogRelease(const TDialogRelease&) = delete;
  TDialogRelease& operator=(const TDialogRelease&) = delete;

 private:
  std::unique_ptr<TFileSaveDialog>& FDialog;
};

// The extension a file mask stands for: its first pattern ("*.htm;*.html" gives ".htm")
// without the leading "*"; empty when it has none or holds a wildcard ("*.*", "*.tx?").
String MaskExtension(const String& Mask) {
  const String First = Mask.substr(0, Mask.find(u';'));
  if (First.size() < 2 || First[1] != u'.') return String();
  const String Ext = First.substr(1);
  if (Ext.size() < 2 || Ext.find_first_of(u"*?") != String::npos) return String();
  return Ext;
}

// Name with its last extension replaced by Ext (with its dot); dots in the folder part
// stay. Leading dots of the file name begin no extension: a hidden name such as .bashrc
// has none and gets Ext appended, while .config.ini has .ini.
String ReplaceExtension(const String& Name, const String& Ext) {
  const String Base = ExtractFileName(Name);
  const size_t Start = Base.find_first_not_of(u'.');
  if (Start == String::npos || Base.find(u'.', Start) == String::npos) return Name + Ext;
  return ChangeFileExt(Name, Ext);
}

// Name with the extension Ext (without its dot) forced onto it; an empty name stays empty.
String ForceExtension(const String& Name, const String& Ext) {
  if (Name.empty() || ExtractFileName(Name).empty()) return Name;
  return ReplaceExtension(Name, u"." + Ext);
}

}  // namespace

TUnivSaveDialog::TUnivSaveDialog(TComponent* AOwner) : TComponent(AOwner) {}

TUnivSaveDialog::~TUnivSaveDialog() = default;

String TUnivSaveDialog::Message(const String& Detail) const {
  return KYR_kyrbase::ComponentMessage(*this, Detail);
}

bool TUnivSaveDialog::Execute() {
  for (;;) {
    const TModalResult UserAction = FUseStdDiag ? RunStandardDialog() : SelectFile();
    if (UserAction != mrOk) return false;
    const TModalResult DirReply = CheckForbiddenDir();
    if (DirReply == mrCancel) return false;
    if (DirReply != mrYes) continue;
    const TModalResult Reply = CheckOverwrite();
    if (Reply == mrYes) return true;
    if (Reply == mrCancel) return false;
  }
}

TModalResult TUnivSaveDialog::RunStandardDialog() {
  // Code run while the dialog is shown (a timer, another window) may call Execute again;
  // a second dialog would release the one being shown under its feet.
  if (SDiag) throw EKYRFileSysError(Message(u"The dialog is already shown"));
  SDiag = FDialogFactory ? FDialogFactory(this) : CreatePlatformSaveDialog(this);
  TDialogRelease Release(SDiag);
  KYR_stringl::TOpenStringArray Parts;
  KYR_stringl::Tokenize(ExtractParamAsString(u"filter"), u"|", Parts);
  // The last of at most 100 parts holds the rest of the filter: the types beyond the
  // 50th are dropped, not glued onto the 50th type's mask.
  if (Parts.size() == 100)
    Parts.back().resize(std::min(Parts.back().find(u'|'), Parts.back().size()));
  // An empty filter gives one empty part, and an odd last part has no mask: both add none.
  for (size_t I = 0; I + 1 < Parts.size(); I += 2) SDiag->AddFileType(Parts[I], Parts[I + 1]);
  const String Ext = ExtractParamAsString(u"ext");
  SDiag->SetTitle(ExtractParamAsString(u"caption"));
  SDiag->SetDefaultFolder(ExtractParamAsString(u"initialdir"));
  SDiag->SetFileTypeIndex(FFilterIndex);
  SDiag->SetFileName(FFileName);
  SDiag->SetOnTypeChange([this](TObject* Sender) { SaveDiagTypeChange(Sender); });
  const bool Confirmed = SDiag->Execute();
  if (!Confirmed && SDiag->ErrorCode() != 0)
    throw EKYRFileSysError(
        Message(u"Error in standard dialog (errnum = $" + IntToHex(SDiag->ErrorCode(), 4) + u")."));
  FFileName = SDiag->FileName();
  FFilterIndex = SDiag->FileTypeIndex();
  if (!Ext.empty()) FFileName = ForceExtension(FFileName, Ext);
  return Confirmed ? mrOk : mrCancel;
}

TModalResult TUnivSaveDialog::SelectFile() {
  if (!FOnFileSelect) throw EKYRFileSysError(Message(u"File select dialog is not assigned"));
  TModalResult UserAction = mrCancel;
  FOnFileSelect(this, FParams, UserAction, FFileName);
  return UserAction;
}

TModalResult TUnivSaveDialog::CheckForbiddenDir() {
  const String Dir = ExtractFilePath(FFileName);
  if (!IsForbiddenDir(Dir)) return mrYes;
  TModalResult Reply = mrYes;
  if (FOnForbiddenDir) FOnForbiddenDir(this, Dir, Reply);
  return Reply;
}

bool TUnivSaveDialog::FileExistsNow() {
  if (FUseStdDiag) return KYR_runtime::FileExists(FFileName);
  bool FileDoesExist = false;
  if (FOnFileCheck) FOnFileCheck(this, FFileName, FileDoesExist);
  return FileDoesExist;
}

TModalResult TUnivSaveDialog::CheckOverwrite() {
  if (!FileExistsNow()) return mrYes;
  if (!FOnOverwrite) throw EKYRFileSysError(Message(u"Overwrite dialog is not assigned"));
  TModalResult Reply = mrNo;
  FOnOverwrite(this, FFileName, Reply);
  if (Reply == mrYes || Reply == mrNo || Reply == mrCancel) return Reply;
  throw EKYRFileSysError(Message(u"Invalid reply argument from overwrite dialog"));
}

bool TUnivSaveDialog::IsForbiddenDir(const String& Path) const {
  if (Path.empty() || FForbiddenDir.empty()) return false;
  return AnsiLowerCase(Path).starts_with(AnsiLowerCase(FForbiddenDir));
}

void TUnivSaveDialog::SaveDiagTypeChange(TObject*) {
  if (!SDiag) return;
  const int32_t Index = SDiag->FileTypeIndex();
  if (Index < 1 || Index > SDiag->FileTypeCount()) return;
  const String Ext = MaskExtension(SDiag->FileTypeMask(Index - 1));
  if (Ext.empty()) return;
  String Name = SDiag->NameBoxText();
  if (Name.empty()) Name = SDiag->FileName();
  Name = ExtractFileName(Name);
  if (Name.empty()) return;
  SDiag->SetNameBoxText(ReplaceExtension(Name, Ext));
}

String TUnivSaveDialog::ExtractParamAsString(const String& ParName) const {
  return KYR_streams::ScanForXMLAttrib(FParams, ParName);
}

int32_t TUnivSaveDialog::ExtractParamAsInt(const String& ParName) const {
  const String Value = ExtractParamAsString(ParName);
  if (Value.empty())
    throw EKYRFileSysError(Message(ParName + u" is not specified in property Parameters"));
  size_t I = Value.find_first_not_of(u' ');
  if (I == String::npos) return 0;
  const bool Negative = Value[I] == u'-';
  if (Value[I] == u'-' || Value[I] == u'+') ++I;
  uint32_t Result = 0;  // unsigned: the value wraps around in 32 bits without overflow
  for (; I < Value.size() && Value[I] >= u'0' && Value[I] <= u'9'; ++I)
    Result = Result * 10u + static_cast<uint32_t>(Value[I] - u'0');
  return static_cast<int32_t>(Negative ? 0u - Result : Result);
}

double TUnivSaveDialog::ExtractParamAsDouble(const String& ParName) const {
  const String Value = ExtractParamAsString(ParName);
  if (Value.empty())
    throw EKYRFileSysError(Message(ParName + u" is not specified in property Parameters"));
  return KYR_streams::ScanFPText(Value, true, KYR_kyrbase::dsBoth);
}

}  // namespace KYR_filesys
