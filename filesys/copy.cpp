// Copying a file or a directory tree with progress feedback and a stop request.
//
// A copy reports progress in blocks of 8192 bytes, but moves the data in runs of up to
// 1 MiB (inside the kernel where the file systems allow, else by reads and writes through
// a buffer): each run is read and written first, then its blocks are
// reported one by one, exactly as if they had been read one at a time. A stop request
// seen after a block of a run cuts the destination back to the end of that block (a whole
// copy is thrown away instead), and a failed read or write is reported at the block it
// hit, so the feedback sequence, the result and the destination's contents are those of a
// block-by-block copy.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "KYR_filesys_dirs.h"
#include "KYR_filesys_paths.h"
#include "internal/listing.h"
#include "runtime/internal/io.h"
#include "runtime/sys/sys.h"

namespace KYR_filesys {

using namespace KYR_runtime;
namespace sys = KYR_runtime::detail::sys;

namespace {

// The stop flag shared by every copy of the process. Lock-free, so that a signal
// handler may set it.
std::atomic<bool> gAbort{false};
static_assert(std::atomic<bool>::is_always_lock_free);

constexpr int64_t BlockSize = 8192;
constexpr int64_t MaxRun = int64_t{1} << 20;

// What a stop request does to the copy: FileCopyFeedBk keeps the part copied, CopyFileWhole
// throws it away.
enum class TStopMode : uint8_t { KeepPart, Discard };

// The low 32 bits of a count, as the feedback procedures receive it.
int32_t Low32(int64_t V) {
  return static_cast<int32_t>(static_cast<uint32_t>(V));
}

bool Aborted() {
  return gAbort.load(std::memory_order_relaxed);
}

// An open source file, closed at the end of the copy.
class TSource {
 public:
  explicit TSource(const String& Name)
      : FFd(sys::OpenExisting(sys::NativeName(Name), sys::ofRead)) {
    if (FFd >= 0 && sys::FStat(FFd, FStatus) != 0) {
      sys::Close(FFd);
      FFd = -EIO;
    }
    if (FFd < 0) {
      const int Err = -FFd;
      const int32_t Code =
          KYR_runtime::detail::OpenErrorCode(Err, sys::NativeName(Name), ioFileNotFound);
      throw EInOutError(Code, KYR_runtime::detail::IOErrorMessage(Code, Name, Err));
    }
  }
  ~TSource() { sys::Close(FFd); }
  TSource(const TSource&) = delete;
  TSource& operator=(const TSource&) = delete;

  [[nodiscard]] int Fd() const { return FFd; }
  [[nodiscard]] const sys::TFileStatus& Status() const { return FStatus; }

 private:
  int FFd;
  sys::TFileStatus FStatus;
};

// True when Dest is the file Source is (the same device and inode), under whatever name,
// hard link or symbolic link.
bool DestIsSource(const sys::TFileStatus& Source, const std::string& Dest) {
  sys::TFileStatus St;
  return sys::Stat(Dest, St) == 0 && sys::SameFile(St, Source);
}

// True when Dest is a symbolic link that leads nowhere. Writing through it would create
// a file wherever the link's author chose, a trap in shared directories; refused.
bool DanglingLink(const std::string& Dest) {
  sys::TFileStatus St;
  return sys::LStat(Dest, St) == 0 && St.Kind == sys::TFileKind::Link &&
         sys::Stat(Dest, St) == -ENOENT;
}

// The copy loop. Reads runs of whole blocks from In, writes them to Out, then reports
// the blocks of the run. Returns the result code; BytesRead is what was read, as the
// block-by-block copy counts it, and Error the errno behind a failure.
class TBlockCopy {
 public:
  TBlockCopy(int In, int Out, int64_t Size, const TFileCopyFeedBack& FeedBack, TStopMode Mode)
      : FIn(In), FOut(Out), FSize(Size), FFeedBack(FeedBack), FMode(Mode) {
    // One block more than the file needs, so that a small file and its end are read in
    // one run.
    const int64_t Blocks = std::max<int64_t>(Size, 0) / BlockSize + 1;
    FRun = std::min(Blocks * BlockSize, MaxRun);
    FBuffer.reset(new char[static_cast<size_t>(FRun)]);
  }

  [[nodiscard]] int32_t Run() {
    for (;;) {
      sys::TTransfer In, Out;
      Transfer(In, Out);
      const int64_t RunStart = FBytesRead;
      bool More = false;
      const int32_t Result = ReportRun(In, Out, More);
      if (Result != fcCopied) return Result;
      // A copy that is thrown away (or went into a FIFO) has nothing to cut back.
      if (FStopped && FMode == TStopMode::Discard) return fcStopped;
      // Stopped inside the run: the destination ends where the last block reported ends.
      if (!More && FBytesRead - RunStart < Out.Done) {
        if (const int Rc = sys::Truncate(FOut, FBytesRead); Rc != 0)
          return Failed(fcCannotWrite, -Rc);
      }
      if (!More) return fcCopied;
    }
  }

  [[nodiscard]] int64_t BytesRead() const { return FBytesRead; }
  [[nodiscard]] int Error() const { return FError; }

 private:
  // Moves one run from In to Out: inside the kernel while that works, else through the
  // buffer. A kernel copy that fails or stops short hands the rest of the run to reads
  // and writes, which confirm the end of the file or tell whether reading or writing
  // failed.
  void Transfer(sys::TTransfer& In, sys::TTransfer& Out) {
    int64_t Done = 0;
    while (FKernelCopy && Done < FRun) {
      const int64_t N = sys::CopyRange(FIn, FOut, FRun - Done);
      if (N <= 0) FKernelCopy = false;
      if (N > 0) Done += N;
    }
    In = sys::ReadFull(FIn, FBuffer.get() + Done, FRun - Done);
    Out = sys::WriteFull(FOut, FBuffer.get() + Done, In.Done);
    In.Done += Done;
    Out.Done += Done;
  }

  void Report() {
    if (FFeedBack) FFeedBack(Low32(FBytesRead), Low32(FSize));
  }

  int32_t Failed(int32_t Result, int Error) {
    FError = Error;
    return Result;
  }

  // Reports the blocks of one run as the block-by-block copy would have met them.
  int32_t ReportRun(const sys::TTransfer& In, const sys::TTransfer& Out, bool& More) {
    for (int64_t Offset = 0;; Offset += BlockSize) {
      const int64_t Left = In.Done - Offset;
      Report();
      // A block the read failed in delivers nothing; what came before the failure in
      // that block is dropped, as a failed read of the whole block would.
      if (Left < BlockSize && In.Error != 0) return Failed(fcCannotRead, In.Error);
      const int64_t N = std::min(Left, BlockSize);
      FBytesRead += N;  // counted as read also when its write fails
      if (N > 0 && Offset + N > Out.Done) return Failed(fcCannotWrite, Out.Error);
      if (N < BlockSize) return fcCopied;  // the end of the file
      if (Aborted()) {
        FStopped = true;
        return fcCopied;
      }
      if (Offset + BlockSize == FRun) {
        More = true;
        return fcCopied;
      }
    }
  }

  int FIn;
  int FOut;
  int64_t FSize;
  const TFileCopyFeedBack& FFeedBack;
  TStopMode FMode;
  int64_t FRun;
  std::unique_ptr<char[]> FBuffer;
  int64_t FBytesRead = 0;
  int FError = 0;
  bool FKernelCopy = true;
  bool FStopped = false;
};

// Gives the finished destination the source's time and, with CopyAttrib, its permission
// bits: owner write set (the read-only attribute cleared), set-ID and sticky bits left
// out, as they would hand the copier's rights to whoever runs or uses the copy.
void CopyTimeAndAttributes(int Out, const sys::TFileStatus& Source, bool CopyAttrib) {
  (void)sys::SetModTime(Out, Source.MTime);
  if (CopyAttrib) (void)sys::FChmod(Out, (Source.Mode & 0777) | 0200);
}

// Opens the destination for the copy of Source: the descriptor Replacement gave, or a
// negative result with the reason in Detail.
int OpenDestination(const sys::TFileStatus& Source, const std::string& Dest,
                    sys::TReplacement& Replacement, TFileCopyDetail& Detail) {
  if (DestIsSource(Source, Dest)) {
    Detail.Refusal = crSourceItself;
    return -EEXIST;
  }
  if (DanglingLink(Dest)) {
    Detail.Refusal = crDanglingLink;
    return -ENOENT;
  }
  const int Out = Replacement.Begin(Dest);
  if (Out < 0) {
    Detail.Refusal = crSystem;
    Detail.Error = -Out;
  }
  return Out;
}

// FileCopyFeedBk (Mode KeepPart) and CopyFileWhole (Mode Discard) without touching the
// stop flag at its start (a tree copy must not lose a stop request that arrives between
// two files).
int32_t CopyFile(const String& SourceName, const String& DestName, bool CopyAttrib,
                 const TFileCopyFeedBack& FeedBack, TStopMode Mode, TFileCopyDetail& Detail) {
  Detail = TFileCopyDetail();
  const String Dest = DirExists(DestName)
                          ? IncludeTrailingPathDelimiter(DestName) + ExtractFileName(SourceName)
                          : DestName;
  TSource Source(SourceName);
  const int64_t Size = Source.Status().Size;
  if (FeedBack) FeedBack(0, Low32(Size));

  sys::TReplacement Replacement;
  const int Out = OpenDestination(Source.Status(), sys::NativeName(Dest), Replacement, Detail);
  if (Out < 0) {
    if (FeedBack) FeedBack(0, Low32(Size));
    return fcCannotCreate;
  }
  Detail.InPlace = Replacement.InPlace();
  TBlockCopy Copy(Source.Fd(), Out, Size, FeedBack, Mode);
  int32_t Result = Copy.Run();
  Detail.Error = Copy.Error();
  // A whole copy honours a stop that comes after its last block too, as long as the old
  // version is still in place.
  if (Result == fcCopied && Mode == TStopMode::Discard && !Detail.InPlace && Aborted())
    Result = fcStopped;
  if (Result == fcCopied) {
    // A FIFO or device written in place keeps its own time and permissions.
    if (!Detail.InPlace) CopyTimeAndAttributes(Out, Source.Status(), CopyAttrib);
    if (const int Rc = Replacement.Commit(Out); Rc != 0) {
      Result = fcCannotWrite;
      Detail.Error = -Rc;
    }
  } else {
    Replacement.Discard(Out);
  }
  if (FeedBack) FeedBack(Low32(Copy.BytesRead()), Low32(Size));
  return Result;
}

// --- Tree copy -----------------------------------------------------------------------------

// The state of one tree copy: what its feedback receives.
struct TTreeCopy {
  const TTreeCopyFeedBack& FeedBack;
  bool CopyAttrib;
  String Current;  // destination name of the file being copied
  int32_t Files = 0;
  int32_t LastBytes = 0;
  int32_t LastSize = 0;
};

std::string ParentOf(const std::string& Path) {
  const size_t Slash = Path.rfind('/');
  return Slash == 0 || Slash == std::string::npos ? std::string("/") : Path.substr(0, Slash);
}

// The absolute form of Path: the part that exists with every link resolved, the part
// that does not exist yet (and will be created) with "." and ".." taken as text.
std::string Canonical(const std::string& Path) {
  std::string Result;
  if (Path.empty() || Path[0] != '/') {
    if (sys::CurrentDir(Result) != 0) return std::string();
  }
  size_t Start = 0;
  while (Start <= Path.size()) {
    size_t End = Path.find('/', Start);
    if (End == std::string::npos) End = Path.size();
    const std::string Part = Path.substr(Start, End - Start);
    Start = End + 1;
    if (Part.empty() || Part == ".") continue;
    if (Part == "..") {
      Result = ParentOf(Result.empty() ? std::string("/") : Result);
      if (Result == "/") Result.clear();
      continue;
    }
    Result += '/';
    Result += Part;
    std::string Real;
    if (sys::RealPath(Result, Real) == 0) Result = Real == "/" ? std::string() : Real;
  }
  return Result.empty() ? std::string("/") : Result;
}

// Recreates the symbolic link Source as Dest; other special entries (FIFOs, sockets,
// devices) are not copied: opening them could block or read without end.
void CopySpecial(const String& Source, const String& Dest) {
  const std::string NativeSource = sys::NativeName(Source);
  sys::TFileStatus St;
  std::string Target;
  if (sys::LStat(NativeSource, St) != 0 || St.Kind != sys::TFileKind::Link) return;
  if (sys::ReadLink(NativeSource, Target) != 0) return;
  (void)sys::MakeSymLink(Target, sys::NativeName(Dest));
}

void CopyDirectory(TTreeCopy& Tree, const String& Source, const String& Dest) {
  ForceDirectories(Dest);
  for (const detail::TListedEntry& E : detail::ListEntries(Source + u"*", faAnyFile)) {
    if (Aborted()) return;
    if (E.Attr & faDirectory) {
      CopyDirectory(Tree, Source + E.Name + PathDelim, Dest + E.Name + PathDelim);
      continue;
    }
    if (E.Attr & faSysFile) {
      CopySpecial(Source + E.Name, Dest + E.Name);
      continue;
    }
    Tree.Current = Dest + E.Name;
    ++Tree.Files;
    const TFileCopyFeedBack Forward = [&Tree](int32_t Bytes, int32_t Size) {
      Tree.LastBytes = Bytes;
      Tree.LastSize = Size;
      if (Tree.FeedBack) Tree.FeedBack(Bytes, Size, Tree.Current, Tree.Files);
    };
    TFileCopyDetail Detail;
    (void)CopyFile(Source + E.Name, Tree.Current, Tree.CopyAttrib, Forward, TStopMode::KeepPart,
                   Detail);
    if (Tree.FeedBack) Tree.FeedBack(Tree.LastBytes, Tree.LastSize, Tree.Current, Tree.Files);
  }
}

}  // namespace

void AbortAnyFileCopying() {
  gAbort.store(true, std::memory_order_relaxed);
}

int32_t FileCopyFeedBk(const String& SourceName, const String& DestName, bool CopyAttrib,
                       const TFileCopyFeedBack& FeedBack) {
  gAbort.store(false, std::memory_order_relaxed);
  TFileCopyDetail Detail;
  return CopyFile(SourceName, DestName, CopyAttrib, FeedBack, TStopMode::KeepPart, Detail);
}

int32_t CopyFileWhole(const String& SourceName, const String& DestName, bool CopyAttrib,
                      const TFileCopyFeedBack& FeedBack, TFileCopyDetail& Detail) {
  gAbort.store(false, std::memory_order_relaxed);
  return CopyFile(SourceName, DestName, CopyAttrib, FeedBack, TStopMode::Discard, Detail);
}

int32_t CopyFileWhole(const String& SourceName, const String& DestName, bool CopyAttrib,
                      const TFileCopyFeedBack& FeedBack) {
  TFileCopyDetail Detail;
  return CopyFileWhole(SourceName, DestName, CopyAttrib, FeedBack, Detail);
}

bool DirectoryWithin(const String& Inner, const String& Outer) {
  sys::TFileStatus OuterSt;
  if (sys::Stat(sys::NativeName(Outer), OuterSt) != 0) return false;
  const std::string NativeInner = sys::NativeName(Inner);
  if (NativeInner.find('\0') != std::string::npos) return false;
  for (std::string P = Canonical(NativeInner);; P = ParentOf(P)) {
    sys::TFileStatus St;
    if (sys::Stat(P, St) == 0 && sys::SameFile(St, OuterSt)) return true;
    if (P == "/") return false;
  }
}

void CopyFileTree(const String& SourceDir, const String& DestDir, bool CopyAttrib,
                  const TTreeCopyFeedBack& FeedBack) {
  gAbort.store(false, std::memory_order_relaxed);
  // An empty name would mean the current directory on one side and nothing on the other.
  if (SourceDir.empty() || DestDir.empty()) return;
  const String Source = IncludeTrailingPathDelimiter(SourceDir);
  const String Dest = IncludeTrailingPathDelimiter(DestDir);
  // The same directory has nothing to copy; a destination inside the source would be
  // copied again and again, and a source inside the destination could have its own files
  // overwritten by the copies of deeper ones (a/b/b/f onto a/b/f when copying a/b to a).
  if (DirectoryWithin(Dest, Source) || DirectoryWithin(Source, Dest)) return;
  TTreeCopy Tree{FeedBack, CopyAttrib, String(), 0, 0, 0};
  CopyDirectory(Tree, Source, Dest);
}

}  // namespace KYR_filesys
