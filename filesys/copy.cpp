// Copying a file or a directory tree with progress feedback and a stop request.
//
// A copy reports progress in blocks of 8192 bytes, but moves the data in runs of up to
// 1 MiB (inside the kernel where the file systems allow, else by reads and writes through
// a buffer): each run is read and written first, then its blocks are reported one by one,
// exactly as if they had been read one at a time. A stop request seen after a block of a
// run cuts the destination back to the end of that block (a whole copy is thrown away
// instead), and a failed read or write is reported at the block it hit, so the feedback
// sequence, the result and the destination's contents are those of a block-by-block copy.
// The holes of a sparse source are runs of their own that are skipped in the destination
// rather than written, and reported block by block like data.
//
// A tree copy walks both trees through the directories it holds open: each source entry
// is opened relative to its directory's descriptor, each destination entry is created,
// opened and renamed into place relative to its directory's descriptor, and never through
// a symbolic link. What a link in the destination points to is therefore never reached,
// and no path grows longer than one name.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "KYR_filesys_dirs.h"
#include "KYR_filesys_paths.h"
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
// A hole is skipped in runs of at most this many bytes (a multiple of BlockSize).
constexpr int64_t MaxHoleRun = int64_t{1} << 30;

// What a stop request does to the copy: FileCopyFeedBk keeps the part copied, the whole
// copies throw it away.
enum class TStopMode : uint8_t { KeepPart, Discard };

// A count as the 32-bit feedback procedures receive it: beyond their range, the largest
// value they hold.
int32_t Saturated32(int64_t V) {
  return static_cast<int32_t>(std::min<int64_t>(V, std::numeric_limits<int32_t>::max()));
}

bool Aborted() {
  return gAbort.load(std::memory_order_relaxed);
}

// An open source file with its status; owns the descriptor. Error() is the errno when it
// could not be opened.
class TSource {
 public:
  explicit TSource(int Fd) : FFd(Fd) {
    if (Fd < 0) {
      FError = -Fd;
    } else if (const int Rc = sys::FStat(Fd, FStatus); Rc != 0) {
      FError = -Rc;
      FFd.Reset();
    }
  }

  [[nodiscard]] bool Opened() const { return FFd.Valid(); }
  [[nodiscard]] int Error() const { return FError; }
  [[nodiscard]] int Fd() const { return FFd.Get(); }
  [[nodiscard]] const sys::TFileStatus& Status() const { return FStatus; }

 private:
  sys::TOwnedFd FFd;
  sys::TFileStatus FStatus;
  int FError = 0;
};

// Raises the runtime's I/O error for a source Name that could not be opened (Err).
[[noreturn]] void RaiseOpenError(const String& Name, int Err) {
  const int32_t Code =
      KYR_runtime::detail::OpenErrorCode(Err, sys::NativeName(Name), ioFileNotFound);
  throw EInOutError(Code, KYR_runtime::detail::IOErrorMessage(Code, Name, Err));
}

// The copy loop. Reads runs of whole blocks from In, writes them to Out, then reports
// the blocks of the run. Returns the result code; BytesRead is what was read, as the
// block-by-block copy counts it, and Error the errno behind a failure.
class TBlockCopy {
 public:
  TBlockCopy(int In, int Out, const sys::TFileStatus& Source, bool OutIsFile,
             const TFileCopyProgress& Progress, TStopMode Mode)
      : FIn(In), FOut(Out), FSize(Source.Size), FProgress(Progress), FMode(Mode) {
    // One block more than the file needs, so that a small file and its end are read in
    // one run.
    const int64_t Blocks = std::max<int64_t>(FSize, 0) / BlockSize + 1;
    FRun = std::min(Blocks * BlockSize, MaxRun);
    FBuffer.reset(new char[static_cast<size_t>(FRun)]);
    // Fewer blocks allocated than the size needs: the source has holes to keep.
    FSparse = Source.Kind == sys::TFileKind::Regular && OutIsFile && Source.Blocks * 512 < FSize;
  }

  [[nodiscard]] int32_t Run() {
    for (;;) {
      int64_t RunLength = FRun;
      bool Hole = false;
      if (FSparse) {
        if (const int Err = PlanRun(RunLength, Hole); Err != 0) return Failed(fcCannotRead, Err);
      }
      sys::TTransfer In, Out;
      if (Hole) {
        SkipHole(RunLength, In, Out);
      } else {
        Transfer(RunLength, In, Out);
      }
      const int64_t RunStart = FBytesRead;
      bool More = false;
      const int32_t Result = ReportRun(In, Out, RunLength, More);
      if (Result != fcCopied) return Result;
      // A copy that is thrown away (or went into a FIFO) has nothing to cut back.
      if (FStopped && FMode == TStopMode::Discard) return fcStopped;
      if (More) continue;
      // Stopped inside the run, or holes skipped up to the end: the destination ends where
      // the last block reported ends.
      if (FBytesRead - RunStart < Out.Done || FHoles) {
        if (const int Rc = sys::Truncate(FOut, FBytesRead); Rc != 0)
          return Failed(fcCannotWrite, -Rc);
      }
      return fcCopied;
    }
  }

  [[nodiscard]] int64_t BytesRead() const { return FBytesRead; }
  [[nodiscard]] int Error() const { return FError; }

 private:
  // For a sparse source: whether the next run is a hole (Hole, RunLength bytes, whole
  // blocks) or data (RunLength ending at the block that holds the next hole). The source's
  // position is where it was afterwards; 0, or the errno of a seek that could not put it
  // back (the copy then fails: reading on from elsewhere would give a wrong copy).
  int PlanRun(int64_t& RunLength, bool& Hole) {
    Hole = false;
    const int64_t Pos = FBytesRead;
    int64_t Data = sys::Seek(FIn, Pos, sys::SeekData);
    if (Data == -ENXIO) Data = std::max(Pos, FSize);  // a hole up to the end
    const int64_t NextHole = Data == Pos ? sys::Seek(FIn, Pos, sys::SeekHole) : Pos;
    if (const int64_t Rc = sys::Seek(FIn, Pos, sys::SeekSet); Rc < 0) return static_cast<int>(-Rc);
    if (Data < 0 || NextHole < 0) {
      FSparse = false;  // the file system cannot tell: copy every byte
      return 0;
    }
    if (Data > Pos) {
      const int64_t Whole = std::min((Data - Pos) / BlockSize * BlockSize, MaxHoleRun);
      Hole = Whole > 0;  // less than a block of hole is read with the data after it
      if (Hole) RunLength = Whole;
      return 0;
    }
    if (NextHole > Pos)
      RunLength = std::min(FRun, (NextHole - Pos + BlockSize - 1) / BlockSize * BlockSize);
    return 0;
  }

  // Passes over a hole of Length bytes in both files: the destination keeps it as a hole.
  void SkipHole(int64_t Length, sys::TTransfer& In, sys::TTransfer& Out) {
    const int64_t End = FBytesRead + Length;
    In.Done = Length;
    if (const int64_t Rc = sys::Seek(FIn, End, sys::SeekSet); Rc < 0) {
      In.Done = 0;
      In.Error = static_cast<int>(-Rc);
    }
    Out.Done = In.Done;
    if (const int64_t Rc = sys::Seek(FOut, End, sys::SeekSet); Rc < 0) {
      Out.Done = 0;
      Out.Error = static_cast<int>(-Rc);
    }
    FHoles = true;
  }

  // Moves one run from In to Out: inside the kernel while that works, else through the
  // buffer. A kernel copy that fails or stops short hands the rest of the run to reads
  // and writes, which confirm the end of the file or tell whether reading or writing
  // failed. A kernel copy that has moved bytes up to the size the file had when it was
  // opened ends there: the file is copied as it was then, and a small file costs no
  // further calls to find its end (the kernel copies only between real file systems,
  // whose sizes are true; a special file whose size says 0 still goes to reads).
  void Transfer(int64_t Length, sys::TTransfer& In, sys::TTransfer& Out) {
    int64_t Done = 0;
    while (FKernelCopy && Done < Length) {
      const int64_t N = sys::CopyRange(FIn, FOut, Length - Done);
      if (N <= 0) {
        FKernelCopy = false;
        break;
      }
      Done += N;
      if (FBytesRead + Done == FSize && Done < Length) {
        In = Out = sys::TTransfer{Done, 0};
        return;
      }
    }
    In = sys::ReadFull(FIn, FBuffer.get() + Done, Length - Done);
    Out = sys::WriteFull(FOut, FBuffer.get() + Done, In.Done);
    In.Done += Done;
    Out.Done += Done;
  }

  void Report() {
    if (FProgress) FProgress(FBytesRead, FSize);
  }

  int32_t Failed(int32_t Result, int Error) {
    FError = Error;
    return Result;
  }

  // Reports the blocks of one run as the block-by-block copy would have met them.
  int32_t ReportRun(const sys::TTransfer& In, const sys::TTransfer& Out, int64_t RunLength,
                    bool& More) {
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
      if (Offset + BlockSize == RunLength) {
        More = true;
        return fcCopied;
      }
    }
  }

  int FIn;
  int FOut;
  int64_t FSize;
  const TFileCopyProgress& FProgress;
  TStopMode FMode;
  int64_t FRun;
  std::unique_ptr<char[]> FBuffer;
  int64_t FBytesRead = 0;
  int FError = 0;
  bool FKernelCopy = true;
  bool FSparse = false;
  bool FHoles = false;
  bool FStopped = false;
};

// Gives the finished destination the source's time and, with CopyAttrib, its permission
// bits: owner write set (the read-only attribute cleared), set-ID and sticky bits left
// out, as they would hand the copier's rights to whoever runs or uses the copy.
void CopyTimeAndAttributes(int Out, const sys::TFileStatus& Source, bool CopyAttrib) {
  (void)sys::SetModTime(Out, Source.MTime);
  if (CopyAttrib) (void)sys::FChmod(Out, (Source.Mode & 0777) | 0200);
}

// Puts a finished copy in place instead of the replacement's own Commit: receives the
// descriptor and the bytes copied; 0 or -errno.
using TCommitCopy = std::function<int(int Out, int64_t Bytes)>;

// Copies the open Source into Out, which Replacement opened, and puts the copy in place
// (through Commit when given) or discards it; the last progress call and the result of
// the copy.
int32_t CopyOpened(const TSource& Source, int Out, sys::TReplacement& Replacement, bool CopyAttrib,
                   const TFileCopyProgress& Progress, TStopMode Mode, TFileCopyDetail& Detail,
                   const TCommitCopy& Commit = nullptr) {
  Detail.InPlace = Replacement.InPlace();
  Detail.Staged = Replacement.Staged();
  TBlockCopy Copy(Source.Fd(), Out, Source.Status(), !Detail.InPlace, Progress, Mode);
  int32_t Result = Copy.Run();
  Detail.Error = Copy.Error();
  // A whole copy honours a stop that comes after its last block too, as long as the old
  // version is still in place.
  if (Result == fcCopied && Mode == TStopMode::Discard && !Detail.InPlace && Aborted())
    Result = fcStopped;
  if (Result == fcCopied) {
    // A FIFO or device written in place keeps its own time and permissions.
    if (!Detail.InPlace) CopyTimeAndAttributes(Out, Source.Status(), CopyAttrib);
    const int Rc = Commit ? Commit(Out, Copy.BytesRead()) : Replacement.Commit(Out);
    if (Rc != 0) {
      Result = fcCannotWrite;
      Detail.Error = -Rc;
    }
  } else {
    Replacement.Discard(Out);
  }
  if (Progress) Progress(Copy.BytesRead(), Source.Status().Size);
  return Result;
}

// --- Single files ------------------------------------------------------------------------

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
// stop flag.
int32_t CopyFile(const String& SourceName, const String& DestName, bool CopyAttrib,
                 const TFileCopyProgress& Progress, TStopMode Mode, TFileCopyDetail& Detail) {
  Detail = TFileCopyDetail();
  Detail.Destination = DirExists(DestName)
                           ? IncludeTrailingPathDelimiter(DestName) + ExtractFileName(SourceName)
                           : DestName;
  const TSource Source(sys::OpenExisting(sys::NativeName(SourceName), sys::ofRead));
  if (!Source.Opened()) RaiseOpenError(SourceName, Source.Error());
  const int64_t Size = Source.Status().Size;
  if (Progress) Progress(0, Size);

  sys::TReplacement Replacement;
  const int Out =
      OpenDestination(Source.Status(), sys::NativeName(Detail.Destination), Replacement, Detail);
  if (Out < 0) {
    if (Progress) Progress(0, Size);
    return fcCannotCreate;
  }
  return CopyOpened(Source, Out, Replacement, CopyAttrib, Progress, Mode, Detail);
}

// The 64-bit progress of a copy handed on to a 32-bit feedback procedure.
TFileCopyProgress Narrowed(const TFileCopyFeedBack& FeedBack) {
  if (!FeedBack) return nullptr;
  return
      [&FeedBack](int64_t Bytes, int64_t Size) { FeedBack(Saturated32(Bytes), Saturated32(Size)); };
}

// --- Tree copy -----------------------------------------------------------------------------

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

// One directory of a tree copy: its descriptor and its name as the caller spelled it,
// with a trailing separator.
struct TTreeDir {
  int Fd;
  const String& Name;
  // A destination directory stays open while copies into it wait in the commit batch.
  std::shared_ptr<const sys::TOwnedFd> Held = nullptr;
};

// The destination directory Fd, owned and shared with the copies that wait for it.
std::shared_ptr<const sys::TOwnedFd> SharedDir(int Fd) {
  return std::make_shared<const sys::TOwnedFd>(Fd);
}

// The walk of one tree copy: copies entry by entry and records what it did in Result.
class TTreeWalk {
 public:
  TTreeWalk(bool CopyAttrib, const TTreeCopyProgress& Progress, bool RaiseUnopened,
            sys::TCommitBatch& Batch, TTreeCopyResult& Result)
      : FCopyAttrib(CopyAttrib),
        FProgress(Progress),
        FRaiseUnopened(RaiseUnopened),
        FBatch(Batch),
        FResult(Result) {}

  // Copies the contents of the directory Source into the directory Dest.
  void CopyContents(const TTreeDir& Source, const TTreeDir& Dest) {
    std::vector<sys::TDirEntry> Entries;
    // What was listed before a failure is still copied.
    if (const int Rc = sys::ListDirectory(Source.Fd, Entries); Rc != 0)
      Fail(Source.Name, tpCannotReadDir, -Rc);
    for (const sys::TDirEntry& E : Entries) {
      if (Aborted()) {
        FResult.Stopped = true;
        return;
      }
      CopyEntry(Source, Dest, E);
    }
  }

 private:
  void Fail(const String& Name, TTreeCopyProblem Problem, int Error, int32_t Result = fcCopied,
            TCopyRefusal Refusal = crNone) {
    FResult.Failures.push_back(TTreeCopyFailure{Name, Problem, Result, Refusal, Error});
  }

  // Counts a copy put in place by the batch, or records why it could not be.
  static void Committed(TTreeCopyResult& Result, const String& Name, int64_t Bytes, int Rc) {
    if (Rc == 0) {
      ++Result.FilesCopied;
      Result.BytesCopied += Bytes;
      return;
    }
    Result.Failures.push_back(TTreeCopyFailure{Name, tpFileNotCopied, fcCannotWrite, crNone, -Rc});
  }

  void CopyEntry(const TTreeDir& Source, const TTreeDir& Dest, const sys::TDirEntry& E) {
    sys::TFileKind Kind = E.Kind;
    if (Kind == sys::TFileKind::Unknown) {
      sys::TFileStatus St;
      const int Rc = sys::FStatAt(Source.Fd, E.Name, true, St);
      if (Rc == -ENOENT) return;  // gone since the listing
      if (Rc != 0) {
        Fail(Source.Name + NativeToString(E.Name), tpFileNotCopied, -Rc, fcCannotOpenSource);
        return;
      }
      Kind = St.Kind;
    }
    switch (Kind) {
      case sys::TFileKind::Directory:
        return CopySubdirectory(Source, Dest, E.Name);
      case sys::TFileKind::Regular:
        return CopyFileAt(Source, Dest, E.Name);
      case sys::TFileKind::Link:
        return CopyLink(Source, Dest, E.Name);
      default:
        // FIFOs, sockets and devices: opening them could block or read without end.
        ++FResult.SpecialSkipped;
        return;
    }
  }

  void CopySubdirectory(const TTreeDir& Source, const TTreeDir& Dest, const std::string& Name) {
    const String SourceName = Source.Name + NativeToString(Name) + PathDelim;
    const String DestName = Dest.Name + NativeToString(Name) + PathDelim;
    const int In = sys::OpenDirNoFollow(Source.Fd, Name);
    if (In == -ENOENT) return;
    if (In < 0) return Fail(SourceName, tpCannotReadDir, -In);
    const sys::TOwnedFd HeldIn(In);
    const int Made = sys::MakeDirAt(Dest.Fd, Name);
    const int Out = sys::OpenDirNoFollow(Dest.Fd, Name);
    if (Out == -ENOTDIR || Out == -ELOOP) {
      // Something else holds the name: never entered, whatever it leads to.
      sys::TFileStatus St;
      const bool Link =
          sys::FStatAt(Dest.Fd, Name, true, St) == 0 && St.Kind == sys::TFileKind::Link;
      return Fail(DestName, Link ? tpLinkInDestination : tpNotADirectory, ENOTDIR);
    }
    if (Out < 0)
      return Fail(DestName, tpCannotCreateDir, Made != 0 && Made != -EEXIST ? -Made : -Out);
    const std::shared_ptr<const sys::TOwnedFd> HeldOut = SharedDir(Out);
    CopyContents(TTreeDir{HeldIn.Get(), SourceName}, TTreeDir{HeldOut->Get(), DestName, HeldOut});
  }

  // A link to a file is copied as the file; any other link is recreated as a link.
  void CopyLink(const TTreeDir& Source, const TTreeDir& Dest, const std::string& Name) {
    sys::TFileStatus Target;
    if (sys::FStatAt(Source.Fd, Name, false, Target) == 0 && Target.Kind == sys::TFileKind::Regular)
      return CopyFileAt(Source, Dest, Name);
    if (Target.Kind != sys::TFileKind::Unknown && Target.Kind != sys::TFileKind::Directory &&
        Target.Kind != sys::TFileKind::Regular) {
      ++FResult.SpecialSkipped;  // a link to a FIFO, socket or device
      return;
    }
    const String DestName = Dest.Name + NativeToString(Name);
    std::string Text;
    if (const int Rc = sys::ReadLinkAt(Source.Fd, Name, Text); Rc != 0) {
      if (Rc != -ENOENT && Rc != -EINVAL) Fail(DestName, tpLinkNotCopied, -Rc);
      return;  // gone, or no longer a link, since the listing
    }
    int Rc = sys::MakeSymLinkAt(Text, Dest.Fd, Name);
    if (Rc == -EEXIST) {
      // The same link from an earlier copy stays; anything else there is not replaced.
      std::string Existing;
      if (sys::ReadLinkAt(Dest.Fd, Name, Existing) == 0 && Existing == Text) Rc = 0;
    }
    if (Rc != 0) return Fail(DestName, tpLinkNotCopied, -Rc);
    ++FResult.LinksCopied;
  }

  void CopyFileAt(const TTreeDir& Source, const TTreeDir& Dest, const std::string& Name) {
    const String Current = Dest.Name + NativeToString(Name);
    ++FResult.FilesStarted;
    int64_t LastBytes = 0;
    int64_t LastSize = 0;
    const TFileCopyProgress Forward = [&](int64_t Bytes, int64_t Size) {
      LastBytes = Bytes;
      LastSize = Size;
      if (FProgress) FProgress(Bytes, Size, Current, FResult.FilesStarted);
    };
    TFileCopyDetail Detail;
    const int32_t Result = CopyFileEntry(Source, Dest, Name, Forward, Detail);
    if (FProgress) FProgress(LastBytes, LastSize, Current, FResult.FilesStarted);
    if (Result == fcCopied) {
      // Counted when the batch has put it in place.
    } else if (Result == fcStopped) {
      FResult.Stopped = true;
    } else {
      Fail(Current, Detail.Refusal == crLinkInDestination ? tpLinkInDestination : tpFileNotCopied,
           Detail.Error, Result, Detail.Refusal);
    }
  }

  int32_t CopyFileEntry(const TTreeDir& Source, const TTreeDir& Dest, const std::string& Name,
                        const TFileCopyProgress& Progress, TFileCopyDetail& Detail) {
    const TSource In(sys::OpenAt(Source.Fd, Name, sys::ofRead | sys::ofFollowLink));
    if (!In.Opened()) {
      if (FRaiseUnopened) RaiseOpenError(Source.Name + NativeToString(Name), In.Error());
      Detail.Error = In.Error();
      return fcCannotOpenSource;
    }
    const int64_t Size = In.Status().Size;
    if (Progress) Progress(0, Size);
    auto Replacement = std::make_unique<sys::TReplacement>();
    const int Out = OpenDestinationAt(In.Status(), Dest, Name, *Replacement, Detail);
    if (Out < 0) {
      if (Progress) Progress(0, Size);
      return fcCannotCreate;
    }
    // The copy joins the batch, which puts it in place with many others after one sync.
    sys::TReplacement& Opened = *Replacement;
    const TCommitCopy Commit = [&](int Fd, int64_t Bytes) {
      FBatch.Add(std::move(Replacement), Fd,
                 [&Result = FResult, Name = Dest.Name + NativeToString(Name), Bytes](int Rc) {
                   Committed(Result, Name, Bytes, Rc);
                 });
      return 0;
    };
    return CopyOpened(In, Out, Opened, FCopyAttrib, Progress, TStopMode::Discard, Detail, Commit);
  }

  // Opens the destination entry Name of Dest for the copy of Source: never through a
  // link (refused as crLinkInDestination), never onto the source itself.
  static int OpenDestinationAt(const sys::TFileStatus& Source, const TTreeDir& Dest,
                               const std::string& Name, sys::TReplacement& Replacement,
                               TFileCopyDetail& Detail) {
    const int Out = Replacement.BeginAt(Dest.Held, Name);
    // The status BeginAt read tells whether the entry is the source itself.
    if (Replacement.TargetIs(Source)) {
      Replacement.Discard(Out);
      Detail.Refusal = crSourceItself;
      return -EEXIST;
    }
    if (Out == -ELOOP) {
      Detail.Refusal = crLinkInDestination;
    } else if (Out < 0) {
      Detail.Refusal = crSystem;
      Detail.Error = -Out;
    }
    return Out;
  }

  bool FCopyAttrib;
  const TTreeCopyProgress& FProgress;
  bool FRaiseUnopened;
  sys::TCommitBatch& FBatch;
  TTreeCopyResult& FResult;
};

// CopyFileTree and CopyFileTreeWhole; RaiseUnopened: a source file that cannot be opened
// raises EInOutError instead of being recorded.
TTreeCopyResult CopyTree(const String& SourceDir, const String& DestDir, bool CopyAttrib,
                         const TTreeCopyProgress& Progress, bool RaiseUnopened) {
  gAbort.store(false, std::memory_order_relaxed);
  TTreeCopyResult Result;
  // An empty name would mean the current directory on one side and nothing on the other.
  if (SourceDir.empty() || DestDir.empty()) {
    Result.Refusal = trEmptyName;
    return Result;
  }
  const String Source = IncludeTrailingPathDelimiter(SourceDir);
  const String Dest = IncludeTrailingPathDelimiter(DestDir);
  // The same directory has nothing to copy; a destination inside the source would be
  // copied again and again, and a source inside the destination could have its own files
  // overwritten by the copies of deeper ones (a/b/b/f onto a/b/f when copying a/b to a).
  const bool DestWithin = DirectoryWithin(Dest, Source);
  const bool SourceWithin = DirectoryWithin(Source, Dest);
  if (DestWithin || SourceWithin) {
    Result.Refusal = DestWithin && SourceWithin ? trSameDirectory
                     : DestWithin               ? trInsideSource
                                                : trHoldsSource;
    return Result;
  }
  // The two top directories are the caller's names: links in them are followed.
  const int In = sys::OpenDirPath(sys::NativeName(Source));
  if (In < 0) {
    Result.Refusal = trNoSource;
    Result.Error = -In;
    return Result;
  }
  const sys::TOwnedFd HeldIn(In);
  // A destination that cannot be made shows as one that cannot be opened, just below.
  (void)ForceDirectories(Dest);
  const int Out = sys::OpenDirectory(sys::NativeName(Dest));
  if (Out < 0) {
    Result.Refusal = trCannotCreateDest;
    Result.Error = -Out;
    return Result;
  }
  const std::shared_ptr<const sys::TOwnedFd> HeldOut = SharedDir(Out);
  // Copies wait in the batch until one sync makes many durable at once. Should the walk
  // raise, the batch still puts the finished copies in place as it goes.
  sys::TCommitBatch Batch;
  TTreeWalk Walk(CopyAttrib, Progress, RaiseUnopened, Batch, Result);
  Walk.CopyContents(TTreeDir{HeldIn.Get(), Source}, TTreeDir{HeldOut->Get(), Dest, HeldOut});
  if (const int Rc = Batch.Finish(); Rc != 0)
    Result.Failures.push_back(TTreeCopyFailure{Dest, tpNotSynced, fcCopied, crNone, -Rc});
  return Result;
}

}  // namespace

void AbortAnyFileCopying() {
  gAbort.store(true, std::memory_order_relaxed);
}

int32_t FileCopyFeedBk(const String& SourceName, const String& DestName, bool CopyAttrib,
                       const TFileCopyFeedBack& FeedBack) {
  gAbort.store(false, std::memory_order_relaxed);
  TFileCopyDetail Detail;
  return CopyFile(SourceName, DestName, CopyAttrib, Narrowed(FeedBack), TStopMode::KeepPart,
                  Detail);
}

int32_t CopyFileWhole(const String& SourceName, const String& DestName, bool CopyAttrib,
                      const TFileCopyProgress& Progress, TFileCopyDetail& Detail) {
  gAbort.store(false, std::memory_order_relaxed);
  return CopyFile(SourceName, DestName, CopyAttrib, Progress, TStopMode::Discard, Detail);
}

int32_t CopyFileWhole(const String& SourceName, const String& DestName, bool CopyAttrib,
                      const TFileCopyProgress& Progress) {
  TFileCopyDetail Detail;
  return CopyFileWhole(SourceName, DestName, CopyAttrib, Progress, Detail);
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
  TTreeCopyProgress Progress;
  if (FeedBack) {
    Progress = [&FeedBack](int64_t Bytes, int64_t Size, const String& Name, int32_t Files) {
      FeedBack(Saturated32(Bytes), Saturated32(Size), Name, Files);
    };
  }
  (void)CopyTree(SourceDir, DestDir, CopyAttrib, Progress, true);
}

TTreeCopyResult CopyFileTreeWhole(const String& SourceDir, const String& DestDir, bool CopyAttrib,
                                  const TTreeCopyProgress& Progress) {
  return CopyTree(SourceDir, DestDir, CopyAttrib, Progress, false);
}

}  // namespace KYR_filesys
