// File search: FindFirst, FindNext and FindClose over a directory listing, with name
// masks and attribute selection.
#include "KYR_runtime_files.h"

#include <cerrno>

#include "KYR_runtime_textfile.h"
#include "internal/io.h"
#include "sys/sys.h"

namespace KYR_runtime {

using namespace detail;

namespace {

String Folded(const String& S) {
  return AnsiUpperCase(S);
}

// Wildcard match of already case-folded texts: "*" any run, "?" one character. On a
// mismatch the last "*" takes one more character (linear in practice, no recursion).
bool MatchFolded(const String& Name, const String& Mask) {
  if (Mask == u"*.*") return true;
  size_t N = 0, M = 0;
  size_t StarMask = String::npos, StarName = 0;
  while (N < Name.size()) {
    if (M < Mask.size() && (Mask[M] == u'?' || Mask[M] == Name[N])) {
      ++N;
      ++M;
    } else if (M < Mask.size() && Mask[M] == u'*') {
      StarMask = M++;
      StarName = N;
    } else if (StarMask != String::npos) {
      M = StarMask + 1;
      N = ++StarName;
    } else {
      return false;
    }
  }
  while (M < Mask.size() && Mask[M] == u'*') ++M;
  return M == Mask.size();
}

}  // namespace

struct TSearchRec::State {
  sys::TDirectory Dir;
  String Mask;  // folded
  int32_t ExcludeAttr = 0;

  // Fills F with the next entry that matches: 0, 18 when there is none, or the code of
  // a failed listing. The listing is closed once it ends, to give the descriptor back
  // early.
  int32_t Next(TSearchRec& F) {
    std::string Raw;
    sys::TFileKind Kind = sys::TFileKind::Unknown;
    for (;;) {
      int Rc = Dir.Next(Raw, Kind);
      if (Rc <= 0) {
        Dir.Close();
        return Rc == 0 ? ERROR_NO_MORE_FILES : ErrnoToIOCode(-Rc, ioDiskReadError);
      }
      if (Raw == "." || Raw == "..") continue;
      String Name = NativeToString(Raw);
      if (!MatchFolded(Folded(Name), Mask)) continue;
      sys::TEntryInfo Info;
      int Status = Dir.StatEntry(Raw, Name, Info);
      if (Status == -ENOENT) continue;  // removed since the listing was read
      // An entry whose status cannot be read (a directory that can be listed but not
      // entered) is still found, with what its listing tells.
      if (Status != 0) Info = sys::TEntryInfo{sys::AttrOfKind(Kind, Name), 0, 0};
      if ((Info.Attr & ExcludeAttr) != 0) continue;
      F.Name = std::move(Name);
      F.Attr = Info.Attr;
      F.Size = Info.Size;
      F.Time = Status == 0 ? sys::DosDateTimeFromTime(Info.MTime) : 0;
      return 0;
    }
  }
};

bool MatchesMask(const String& Name, const String& Mask) {
  return MatchFolded(Folded(Name), Folded(Mask));
}

int32_t FindFirst(const String& Path, int32_t Attr, TSearchRec& F) {
  FindClose(F);
  String Dir = ExtractFilePath(Path);
  auto S = std::make_shared<TSearchRec::State>();
  if (int Rc = S->Dir.Open(Dir.empty() ? std::string(".") : sys::NativeName(Dir)); Rc != 0) {
    int32_t Code = ErrnoToIOCode(-Rc, ioPathNotFound);
    return Code == ioFileNotFound ? ioPathNotFound : Code;
  }
  S->Mask = Folded(ExtractFileName(Path));
  S->ExcludeAttr = ~Attr & (faHidden | faSysFile | faVolumeID | faDirectory);
  F.ExcludeAttr = S->ExcludeAttr;
  if (int32_t Code = S->Next(F); Code != 0) return Code;
  F.FindHandle = std::move(S);
  return 0;
}

int32_t FindNext(TSearchRec& F) {
  if (F.FindHandle == nullptr) return ERROR_NO_MORE_FILES;
  return F.FindHandle->Next(F);
}

void FindClose(TSearchRec& F) {
  F.FindHandle.reset();
}

}  // namespace KYR_runtime
