// Commands that put the directory operations of the file-system module to work: copying
// a file or a tree with a progress bar and Ctrl-C, listing, counting, deleting a tree
// and moving files to the trash.
#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <system_error>

#include "KYR_filesys.h"
#include "kyr_tool.h"

namespace kyr_tool {
namespace {

using namespace KYR_runtime;
namespace fs = std::filesystem;

volatile std::sig_atomic_t gInterrupted = 0;

extern "C" void OnInterrupt(int) {
  gInterrupted = 1;
  KYR_filesys::AbortAnyFileCopying();  // one lock-free atomic store
}

// Ctrl-C (and a polite kill: SIGTERM, SIGHUP) stops the running copy for as long as it
// lives, so that no temporary file is left behind; a second signal ends the process the
// usual way.
class InterruptStopsCopy {
 public:
  InterruptStopsCopy() {
    gInterrupted = 0;
    struct sigaction Action {};
    Action.sa_handler = OnInterrupt;
    Action.sa_flags = SA_RESETHAND;
    sigemptyset(&Action.sa_mask);
    for (size_t I = 0; I < std::size(kSignals); ++I) sigaction(kSignals[I], &Action, &FPrevious[I]);
  }
  ~InterruptStopsCopy() {
    for (size_t I = 0; I < std::size(kSignals); ++I) sigaction(kSignals[I], &FPrevious[I], nullptr);
  }
  InterruptStopsCopy(const InterruptStopsCopy&) = delete;
  InterruptStopsCopy& operator=(const InterruptStopsCopy&) = delete;

 private:
  static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
  struct sigaction FPrevious[std::size(kSignals)]{};
};

// Turns the low 32 bits that the feedback reports back into a full count.
class WideCount {
 public:
  int64_t Next(int32_t Low) {
    FValue += static_cast<uint32_t>(static_cast<uint32_t>(Low) - FLast);
    FLast = static_cast<uint32_t>(Low);
    return FValue;
  }
  void Reset() { FValue = 0, FLast = 0; }

 private:
  int64_t FValue = 0;
  uint32_t FLast = 0;
};

[[noreturn]] void Fail(const std::string& Name, const std::string& Why) {
  throw InputError(PrintableText(Name) + ": " + Why);
}

// What the user reads when the copy of Src to Dst ended with Result.
[[noreturn]] void FailCopy(const std::string& Src, const std::string& Dst, int32_t Result,
                           const KYR_filesys::TFileCopyDetail& Detail) {
  using namespace KYR_filesys;
  // What went into a FIFO or device before the end cannot be taken back.
  const std::string Unchanged = Detail.InPlace ? "" : "; the destination is unchanged";
  switch (Result) {
    case fcStopped:
      Fail(Dst, Detail.InPlace ? "interrupted" : "interrupted; nothing written");
    case fcCannotRead:
      Fail(Src, "read error" + Unchanged);
    case fcCannotWrite:
      Fail(Dst, "write error" + Unchanged);
    case fcCannotOpenSource:
      Fail(Src, "cannot open the source");
    default:
      break;
  }
  switch (Detail.Refusal) {
    case crSourceItself:
      Fail(Dst, "is the source itself");
    case crDanglingLink:
      Fail(Dst, "is a symbolic link that leads nowhere; not written through");
    default:
      Fail(Dst, Detail.Error != 0 ? std::strerror(Detail.Error) : "cannot create the destination");
  }
}

void ReportCopied(int64_t Copied) {
  std::fprintf(stderr, "%lld %s copied\n", static_cast<long long>(Copied),
               Copied == 1 ? "byte" : "bytes");
}

int RunCopy(const Args& Rest) {
  const Options O(Rest, {});
  if (O.Positional().size() != 2) throw UsageError("copy needs a source and a destination");
  const std::string& Src = O.Positional()[0];
  const std::string& DstArg = O.Positional()[1];
  const String Source = NativeToString(Src);
  const String Dest = NativeToString(DstArg);
  if (KYR_filesys::DirExists(Source)) Fail(Src, std::strerror(EISDIR));
  // The name the copy gets, for the messages: the library puts it into a directory DST
  // under the source's name.
  const std::string Dst =
      KYR_filesys::DirExists(Dest)
          ? StringToNative(IncludeTrailingPathDelimiter(Dest) + ExtractFileName(Source))
          : DstArg;
  // Pipes and devices have no size to show: the bar stays off for them.
  std::error_code Ec;
  const uintmax_t SrcSize = fs::file_size(Src, Ec);
  const int64_t Size = Ec ? 0 : static_cast<int64_t>(SrcSize);
  KYR_filesys::TFileCopyDetail Detail;
  int64_t Copied = 0;
  int32_t Result = 0;
  {
    InterruptStopsCopy Guard;
    Progress Bar("copy", Size);
    WideCount Done;
    Result = KYR_filesys::CopyFileWhole(
        Source, Dest, true,
        [&](int32_t Bytes, int32_t) {
          Copied = Done.Next(Bytes);
          Bar.Update(Copied);
        },
        Detail);
  }
  // A signal that came once the copy was in place stopped nothing: the copy stands.
  if (Result != KYR_filesys::fcCopied) FailCopy(Src, Dst, Result, Detail);
  ReportCopied(Copied);
  return 0;
}

// True when the copy Name of a file is in place whole: it exists, and a regular file
// holds what its last report counted (Bytes equal to Size, in their low 32 bits). The
// library does not report a failed file, and one that failed to replace an existing file
// leaves the old one there. A link recreated as a link counts by its existence.
bool CopiedWhole(const String& Name, int32_t Bytes, int32_t Size) {
  std::error_code Ec;
  const std::string Path = StringToNative(Name);
  const fs::file_status St = fs::symlink_status(Path, Ec);
  if (!fs::exists(St)) return false;
  if (!fs::is_regular_file(St)) return true;
  const uintmax_t Held = fs::file_size(Path, Ec);
  return !Ec && Bytes == Size && static_cast<int32_t>(static_cast<uint32_t>(Held)) == Size;
}

int RunCopyTree(const Args& Rest) {
  const Options O(Rest, {});
  if (O.Positional().size() != 2) throw UsageError("copytree needs a source and a destination");
  const std::string& Src = O.Positional()[0];
  const std::string& Dst = O.Positional()[1];
  std::error_code Ec;
  if (!fs::is_directory(Src, Ec)) Fail(Src, std::strerror(fs::exists(Src, Ec) ? ENOTDIR : ENOENT));
  const String SrcS = NativeToString(Src);
  const String DstS = NativeToString(Dst);
  if (KYR_filesys::DirectoryWithin(DstS, SrcS)) Fail(Dst, "is the source or lies inside it");
  if (KYR_filesys::DirectoryWithin(SrcS, DstS))
    Fail(Dst, "holds the source; its files could be overwritten");
  const int32_t Total =
      KYR_filesys::CountFiles(IncludeTrailingPathDelimiter(SrcS) + u"*", true, nullptr);
  int32_t Files = 0;
  int32_t Failed = 0;  // files whose copy is not there whole after their last report
  String Current;
  int32_t LastBytes = 0, LastSize = 0;
  {
    InterruptStopsCopy Guard;
    Progress Bar("copytree", Total);
    KYR_filesys::CopyFileTree(
        SrcS, DstS, true, [&](int32_t Bytes, int32_t Size, const String& Name, int32_t N) {
          if (N != Files && Files > 0 && !CopiedWhole(Current, LastBytes, LastSize)) ++Failed;
          Files = N;
          Current = Name;
          LastBytes = Bytes;
          LastSize = Size;
          Bar.Update(N);
        });
  }
  if (gInterrupted) {
    // The file being copied was cut short: it goes, the files before it stay.
    if (Files > 0 && LastBytes != LastSize) DeleteFile(Current);
    Fail(Dst, "interrupted after " + std::to_string(Files > 0 ? Files - 1 : 0) + " files");
  }
  if (Files > 0 && !CopiedWhole(Current, LastBytes, LastSize)) ++Failed;
  if (!fs::is_directory(Dst, Ec)) Fail(Dst, "cannot create the directory");
  if (Failed > 0)
    Fail(Dst, std::to_string(Failed) + " of " + std::to_string(Files) + " files not copied");
  std::fprintf(stderr, "%d %s copied\n", Files, Files == 1 ? "file" : "files");
  return 0;
}

// The mask and the -r flag of ls and count.
std::pair<String, bool> MaskArgs(const Args& Rest, const char* Name) {
  const Options O(Rest, {{"-r"}});
  if (O.Positional().size() != 1) throw UsageError(std::string(Name) + " needs one mask");
  return {NativeToString(O.Positional()[0]), O.Has("-r")};
}

int RunLs(const Args& Rest) {
  const auto [Mask, Recursive] = MaskArgs(Rest, "ls");
  TStringList List;
  KYR_filesys::ScanFilesToStrList(Mask, Recursive, &List, nullptr);
  OutputBuffer Out;
  for (const String& Name : List) {
    Out.Append(PrintableText(StringToNative(Name)));
    Out.Append("\n");
  }
  Out.Flush();
  CheckStdout();
  std::fprintf(stderr, "%d %s\n", List.Count(), List.Count() == 1 ? "file" : "files");
  return List.Count() > 0 ? 0 : 1;
}

int RunCount(const Args& Rest) {
  const auto [Mask, Recursive] = MaskArgs(Rest, "count");
  const int32_t N = KYR_filesys::CountFiles(Mask, Recursive, nullptr);
  std::printf("%d\n", N);
  CheckStdout();
  return N > 0 ? 0 : 1;
}

int RunDelTree(const Args& Rest) {
  const Options O(Rest, {});
  if (O.Positional().size() != 1) throw UsageError("deltree needs one directory");
  const std::string& Dir = O.Positional()[0];
  std::error_code Ec;
  if (fs::is_symlink(Dir, Ec)) Fail(Dir, "is a symbolic link; not followed");
  if (!fs::is_directory(Dir, Ec)) Fail(Dir, std::strerror(fs::exists(Dir, Ec) ? ENOTDIR : ENOENT));
  if (fs::canonical(Dir, Ec) == "/") Fail(Dir, "is the root directory; not deleted");
  const String Failed = KYR_filesys::DelDirTree(NativeToString(Dir));
  if (!Failed.empty()) Fail(StringToNative(Failed), "cannot remove; the rest of the tree stays");
  return 0;
}

int RunTrash(const Args& Rest) {
  const Options O(Rest, {});
  if (O.Positional().empty()) throw UsageError("trash needs at least one file");
  int Status = 0;
  int32_t Moved = 0;
  for (const std::string& Mask : O.Positional()) {
    const int32_t N = KYR_filesys::MoveToRecycleBin(NativeToString(Mask));
    Moved += N;
    if (N > 0) continue;
    std::error_code Ec;
    const bool Exists = fs::symlink_status(Mask, Ec).type() != fs::file_type::not_found;
    ReportError("trash",
                PrintableText(Mask) + (Exists ? ": cannot move to the trash" : ": no such file"));
    Status = Exists ? 2 : std::max(Status, 1);
  }
  std::fprintf(stderr, "%d %s moved to the trash\n", Moved, Moved == 1 ? "file" : "files");
  return Status;
}

}  // namespace

[[maybe_unused]] const bool FilesysDirsRegistered = RegisterCommands({
    {"copy",
     {"copy SRC DST", "copy a file with a progress bar; Ctrl-C stops and leaves DST as it was",
      RunCopy,
      "Copies the file SRC to DST, or into DST under its own name when DST is a directory,\n"
      "with its modification time and permissions. The copy is written beside DST and\n"
      "replaces it only when complete: a failed or interrupted (Ctrl-C) copy leaves DST as\n"
      "it was. A copy of a file onto itself, under any name or link, is refused. A link as\n"
      "DST is followed (one that leads nowhere is refused), a device or FIFO is written in\n"
      "place (what reached it stays, also when the copy fails or is interrupted), and a DST\n"
      "the user may not write stays as it is. A progress bar appears on standard error when\n"
      "it is a terminal.\n\n"
      "exit status: 0 copied, 2 an error or an interruption.\n\n"
      "example: kyr copy big.iso /media/usb/"}},
    {"copytree",
     {"copytree SRC DST", "copy a directory tree with a progress bar; Ctrl-C stops", RunCopyTree,
      "Copies the directory SRC with all its files and subdirectories (hidden ones and empty\n"
      "ones too) into DST, creating it. Links to directories are copied as links, never\n"
      "followed; FIFOs, sockets and devices are skipped. A destination inside the source, or\n"
      "one that holds the source, is refused; files that could not be copied are counted\n"
      "and make the exit status 2. Ctrl-C stops after the current block: the file cut short\n"
      "is removed, the files copied before it stay.\n\n"
      "exit status: 0 copied, 2 an error or an interruption.\n\n"
      "example: kyr copytree project backup/project-2024"}},
    {"ls",
     {"ls MASK [-r]",
      "list the files matching MASK (* and ?, case ignored); -r: subdirectories too", RunLs,
      "Lists the files (every entry that is no directory, hidden ones and links included)\n"
      "matching the name mask of MASK in its directory, one per line; with -r also in all\n"
      "subdirectories, never through links. The number found goes to standard error.\n\n"
      "exit status: 0 files found, 1 none, 2 an error.\n\n"
      "example: kyr ls 'src/*.cpp' -r"}},
    {"count",
     {"count MASK [-r]", "count the files matching MASK; -r: subdirectories too", RunCount,
      "Prints the number of files kyr ls would list, without listing them.\n\n"
      "exit status: 0 files found, 1 none, 2 an error.\n\n"
      "example: kyr count '/var/log/*' -r"}},
    {"deltree",
     {"deltree DIR", "delete a directory with everything in it; stops at the first failure",
      RunDelTree,
      "Deletes DIR with all its files and subdirectories. Links inside are removed as links;\n"
      "what they point to stays. Read-only files are not deleted: the first entry that\n"
      "cannot be removed is named, and the rest of the tree stays. DIR itself must not be a\n"
      "symbolic link.\n\n"
      "exit status: 0 deleted, 2 an error.\n\n"
      "example: kyr deltree build/tmp"}},
    {"trash",
     {"trash FILE...", "move files to the desktop's trash (masks with * and ? allowed)", RunTrash,
      "Moves each FILE to the freedesktop trash, from where the desktop can restore it. A\n"
      "FILE may be a mask (* and ?, case ignored); names beginning with a dot and\n"
      "directories are left alone. The number moved goes to standard error.\n\n"
      "exit status: 0 all moved, 1 some FILE matched nothing, 2 a file could not be moved.\n\n"
      "example: kyr trash '*.bak' old.log"}},
});

}  // namespace kyr_tool
