// Commands that put the directory operations of the file-system module to work: copying
// a file or a tree with a progress bar and Ctrl-C, listing, counting, deleting a tree
// and moving files to the trash.
#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <optional>
#include <vector>

#include "KYR_filesys.h"
#include "kyr_tool.h"

namespace kyr_tool {
namespace {

using namespace KYR_runtime;

// Has C linkage so that it can serve as a sigaction handler. It does nothing but ask any running
// copy to stop.
extern "C" void OnInterrupt(int) {
  KYR_filesys::AbortAnyFileCopying();  // one lock-free atomic store
}

// Ctrl-C (and a polite kill: SIGTERM, SIGHUP) stops the running copy for as long as it
// lives, so that no temporary file is left behind; a second signal ends the process the
// usual way.
class InterruptStopsCopy {
 public:
  // Saves each signal's previous action in FPrevious. SA_RESETHAND restores the default action
  // once the handler has run, which is why a second signal ends the process. The empty mask blocks
  // no other signals while the handler runs.
  InterruptStopsCopy() {
    struct sigaction Action {};
    Action.sa_handler = OnInterrupt;
    Action.sa_flags = SA_RESETHAND;
    sigemptyset(&Action.sa_mask);
    for (size_t I = 0; I < std::size(kSignals); ++I) sigaction(kSignals[I], &Action, &FPrevious[I]);
  }
  // Puts back the saved actions, so signals after the guarded scope behave as they did before it.
  // Copying is deleted so that no second object restores the same actions.
  ~InterruptStopsCopy() {
    for (size_t I = 0; I < std::size(kSignals); ++I) sigaction(kSignals[I], &FPrevious[I], nullptr);
  }
  InterruptStopsCopy(const InterruptStopsCopy&) = delete;
  InterruptStopsCopy& operator=(const InterruptStopsCopy&) = delete;

 private:
  // FPrevious has one slot per entry here, in the same order.
  static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
  struct sigaction FPrevious[std::size(kSignals)]{};
};

// Always throws an InputError worded "name: why", with the name made printable.
[[noreturn]] void Fail(const std::string& Name, const std::string& Why) {
  throw InputError(PrintableText(Name) + ": " + Why);
}

// What the user reads when the copy of Src to Dst ended with Result.
[[noreturn]] void FailCopy(const std::string& Src, const std::string& Dst, int32_t Result,
                           const KYR_filesys::TFileCopyDetail& Detail) {
  using namespace KYR_filesys;
  // What went into a FIFO or device before the end cannot be taken back, nor what a
  // failure interrupted while a destination was written in place.
  const std::string Unchanged =
      Detail.InPlace || Detail.Staged ? "" : "; the destination is unchanged";
  // A system error text is appended only when the copy recorded an errno.
  const std::string Reason =
      Detail.Error != 0 ? std::string(": ") + std::strerror(Detail.Error) : std::string();
  // Every Fail throws, so the cases never fall through into each other. Results not listed here go
  // on to the refusal switch.
  switch (Result) {
    case fcStopped:
      // A destination written in place may already hold part of the data, so "nothing written" is
      // claimed only when it was not.
      Fail(Dst, Detail.InPlace ? "interrupted" : "interrupted; nothing written");
    case fcCannotRead:
      Fail(Src, "read error" + Reason + Unchanged);
    case fcCannotWrite:
      Fail(Dst, "write error" + Reason + Unchanged);
    case fcCannotOpenSource:
      Fail(Src, "cannot open the source");
    default:
      break;
  }
  // This function always throws. A refusal not listed here names the errno text, or a general
  // message when there is none.
  switch (Detail.Refusal) {
    case crSourceItself:
      Fail(Dst, "is the source itself");
    case crDanglingLink:
      Fail(Dst, "is a symbolic link that leads nowhere; not written through");
    default:
      Fail(Dst, Detail.Error != 0 ? std::strerror(Detail.Error) : "cannot create the destination");
  }
}

// Goes to standard error, with "byte" only for exactly 1.
void ReportCopied(int64_t Copied) {
  std::fprintf(stderr, "%lld %s copied\n", static_cast<long long>(Copied),
               Copied == 1 ? "byte" : "bytes");
}

int RunCopy(const Args& Rest) {
  const Options O(Rest, {});
  if (O.Positional().size() != 2) throw UsageError("copy needs a source and a destination");
  const std::string& Src = O.Positional()[0];
  KYR_filesys::TFileCopyDetail Detail;
  int64_t Copied = 0;
  int32_t Result = 0;
  {
    InterruptStopsCopy Guard;
    // The bar learns the size from the copy's first report (pipes and devices have none,
    // and show no bar).
    std::optional<Progress> Bar;
    Result = KYR_filesys::CopyFileWhole(
        NativeToString(Src), NativeToString(O.Positional()[1]), true,
        [&](int64_t Bytes, int64_t Size) {
          // The bar is created from the size in the first report, so with no report there is no
          // bar.
          if (!Bar) Bar.emplace("copy", Size);
          Copied = Bytes;
          Bar->Update(Bytes);
        },
        Detail);
  }
  // A signal that came once the copy was in place stopped nothing: the copy stands.
  if (Result != KYR_filesys::fcCopied)
    FailCopy(Src, StringToNative(Detail.Destination), Result, Detail);
  // Copied holds the last reported byte count, and stays 0 if the callback never ran.
  ReportCopied(Copied);
  return 0;
}

// Why the tree copy left the entry of F as it was.
std::string TreeFailureReason(const KYR_filesys::TTreeCopyFailure& F) {
  using namespace KYR_filesys;
  // The word "failed" stands in for the system text when no errno was recorded.
  const std::string System = F.Error != 0 ? std::strerror(F.Error) : "failed";
  // The Problem field is checked first. Only tpFileNotCopied goes on to the file copy's result,
  // and after that to its refusal.
  switch (F.Problem) {
    case tpLinkInDestination:
      return "is a symbolic link in the destination; not written through";
    case tpNotADirectory:
      return "is a file in the destination where the copy needs a directory";
    case tpCannotReadDir:
      return "cannot read the directory: " + System;
    case tpCannotCreateDir:
      return "cannot create the directory: " + System;
    case tpLinkNotCopied:
      return "cannot recreate the link: " + System;
    case tpNotSynced:
      return "copied, but writing the copies to the device failed: " + System;
    case tpFileNotCopied:
      break;
  }
  switch (F.Result) {
    case fcCannotOpenSource:
      return "cannot open the source: " + System;
    case fcCannotRead:
      return "read error: " + System + "; the destination is unchanged";
    case fcCannotWrite:
      return "write error: " + System + "; the destination is unchanged";
    default:
      break;
  }
  if (F.Refusal == crSourceItself) return "is the source itself";
  return "cannot create: " + System;
}

// What the user reads when the tree copy refused to start.
[[noreturn]] void FailTreeRefusal(const std::string& Src, const std::string& Dst,
                                  const KYR_filesys::TTreeCopyResult& R) {
  using namespace KYR_filesys;
  // Every case throws. A directory equal to the source and one inside it share a message.
  switch (R.Refusal) {
    case trNoSource:
      Fail(Src, std::strerror(R.Error));
    case trSameDirectory:
    case trInsideSource:
      Fail(Dst, "is the source or lies inside it");
    case trHoldsSource:
      Fail(Dst, "holds the source; its files could be overwritten");
    case trCannotCreateDest:
      Fail(Dst, std::string("cannot create the directory: ") + std::strerror(R.Error));
    default:
      // Names Src when it is the empty one, otherwise Dst.
      Fail(Src.empty() ? Src : Dst, "an empty name");
  }
}

int RunCopyTree(const Args& Rest) {
  const Options O(Rest, {});
  if (O.Positional().size() != 2) throw UsageError("copytree needs a source and a destination");
  const std::string& Src = O.Positional()[0];
  const std::string& Dst = O.Positional()[1];
  const String SrcS = NativeToString(Src);
  KYR_filesys::TTreeCopyResult R;
  {
    InterruptStopsCopy Guard;
    // The bar's total is the recursive count of the entries in SRC, taken before the copy starts.
    // Each report then sets the bar to the number of files copied so far.
    Progress Bar("copytree",
                 KYR_filesys::CountFiles(IncludeTrailingPathDelimiter(SrcS) + u"*", true, nullptr));
    R = KYR_filesys::CopyFileTreeWhole(
        SrcS, NativeToString(Dst), true,
        [&](int64_t, int64_t, const String&, int32_t Files) { Bar.Update(Files); });
  }
  // A refusal throws before any per-entry failure is listed.
  if (R.Refusal != KYR_filesys::trNone) FailTreeRefusal(Src, Dst, R);
  // Each failure is reported on its own line first; a stop or any failure then becomes one thrown
  // error below.
  for (const KYR_filesys::TTreeCopyFailure& F : R.Failures)
    ReportError("copytree", PrintableText(StringToNative(F.Name)) + ": " + TreeFailureReason(F));
  const auto Count = [](int32_t N) { return std::to_string(N) + (N == 1 ? " file" : " files"); };
  // The file a stop interrupted is left as it was; the files before it stay copied.
  if (R.Stopped)
    Fail(Dst, "interrupted after " + Count(R.FilesCopied) + "; the file being copied is unchanged");
  if (!R.Failures.empty()) {
    const size_t Entries = R.Failures.size();
    // Example: "2 entries not copied (5 files copied)".
    Fail(Dst, std::to_string(Entries) + (Entries == 1 ? " entry" : " entries") + " not copied (" +
                  Count(R.FilesCopied) + " copied)");
  }
  // The summary is printed only when every entry was copied and nothing stopped.
  std::fprintf(stderr, "%s copied\n", Count(R.FilesCopied).c_str());
  return 0;
}

// The mask and the -r flag of ls and count.
std::pair<String, bool> MaskArgs(const Args& Rest, const char* Name) {
  const Options O(Rest, {{"-r"}});
  if (O.Positional().size() != 1) throw UsageError(std::string(Name) + " needs one mask");
  // Options knows only the -r flag; any other word counts toward the positional arguments, of
  // which there must be exactly one.
  return {NativeToString(O.Positional()[0]), O.Has("-r")};
}

int RunLs(const Args& Rest) {
  const auto [Mask, Recursive] = MaskArgs(Rest, "ls");
  TStringList List;
  KYR_filesys::ScanFilesToStrList(Mask, Recursive, &List, nullptr);
  OutputBuffer Out;
  // The names go to standard output through one buffer, and the count to standard error, so
  // standard output carries only names.
  for (const String& Name : List) {
    Out.Append(PrintableText(StringToNative(Name)));
    Out.Append("\n");
  }
  Out.Flush();
  // Standard output is checked after the flush, so a failed write there is not passed over.
  CheckStdout();
  std::fprintf(stderr, "%d %s\n", List.Count(), List.Count() == 1 ? "file" : "files");
  // Exit code 1 means nothing matched.
  return List.Count() > 0 ? 0 : 1;
}

int RunCount(const Args& Rest) {
  const auto [Mask, Recursive] = MaskArgs(Rest, "count");
  // Counts without building a list, and exits with 1 when the count is 0.
  const int32_t N = KYR_filesys::CountFiles(Mask, Recursive, nullptr);
  std::printf("%d\n", N);
  CheckStdout();
  return N > 0 ? 0 : 1;
}

// What the user reads about the entry DelDirTree stopped at.
std::string DelTreeReason(const KYR_filesys::TDelTreeDetail& Detail) {
  using namespace KYR_filesys;
  // A missing DIR and a DIR that is no directory get the system's own texts for ENOENT and
  // ENOTDIR.
  switch (Detail.Stop) {
    case dsMissing:
      return std::strerror(ENOENT);
    case dsSymLink:
      return "is a symbolic link; not followed";
    case dsNotDirectory:
      return std::strerror(ENOTDIR);
    case dsRootDirectory:
      return "is the root directory; not deleted";
    case dsReadOnly:
      return "cannot remove a read-only file; the rest of the tree stays";
    case dsChanged:
      return "cannot remove: it changed during the deletion; the rest of the tree stays";
    case dsTooLong:
      return "cannot remove: the name is too long; the rest of the tree stays";
    default:
      return std::string("cannot remove: ") +
             (Detail.Error != 0 ? std::strerror(Detail.Error) : "refused") +
             "; the rest of the tree stays";
  }
}

int RunDelTree(const Args& Rest) {
  const Options O(Rest, {});
  if (O.Positional().size() != 1) throw UsageError("deltree needs one directory");
  KYR_filesys::TDelTreeDetail Detail;
  // DelDirTree returns the name of the entry where it stopped; an empty name means the whole tree
  // is gone.
  const String Failed = KYR_filesys::DelDirTree(NativeToString(O.Positional()[0]), Detail);
  if (Failed.empty()) return 0;
  // A refusal of the directory itself names it as given; a stop inside, the entry.
  const bool Inside = Detail.Stop == KYR_filesys::dsReadOnly ||
                      Detail.Stop == KYR_filesys::dsChanged ||
                      Detail.Stop == KYR_filesys::dsTooLong || Detail.Stop == KYR_filesys::dsSystem;
  // Fail throws, so this function never returns past here with a failure.
  Fail(Inside ? StringToNative(Failed) : O.Positional()[0], DelTreeReason(Detail));
}

int RunTrash(const Args& Rest) {
  const Options O(Rest, {});
  if (O.Positional().empty()) throw UsageError("trash needs at least one file");
  int Status = 0;
  int32_t Moved = 0;
  // Each argument is handled on its own, with a fresh list of failures. One bad mask does not stop
  // the rest.
  for (const std::string& Mask : O.Positional()) {
    std::vector<KYR_filesys::TRecycleFailure> NotMoved;
    const int32_t N = KYR_filesys::MoveToRecycleBin(NativeToString(Mask), NotMoved);
    Moved += N;
    for (const KYR_filesys::TRecycleFailure& F : NotMoved) {
      ReportError("trash", PrintableText(StringToNative(F.FileName)) +
                               ": not moved to the trash: " + StringToUtf8(F.Reason));
      // A file that could not be moved sets the status to 2, whatever came before.
      Status = 2;
    }
    // A mask that matched nothing and failed nothing raises the status to at least 1 without
    // lowering an earlier 2.
    if (N == 0 && NotMoved.empty()) {
      ReportError("trash", PrintableText(Mask) +
                               ": no such file (directories and names beginning with a dot "
                               "are left alone)");
      Status = std::max(Status, 1);
    }
  }
  // The total over all arguments goes to standard error.
  std::fprintf(stderr, "%d %s moved to the trash\n", Moved, Moved == 1 ? "file" : "files");
  return Status;
}

}  // namespace

// Registration runs during static initialisation. Each entry maps a command name to its usage
// line, summary, handler and help text.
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
      "the user may not write stays as it is. A DST with other hard links, or in a directory\n"
      "the user may not write, is written in place once its space is reserved, so that all\n"
      "its names see the copy. Holes of a sparse SRC stay holes. A FIFO as SRC is read until\n"
      "its writer closes it. A progress bar appears on standard error when it is a terminal.\n\n"
      "exit status: 0 copied, 2 an error or an interruption.\n\n"
      "example: kyr copy big.iso /media/usb/"}},
    {"copytree",
     {"copytree SRC DST", "copy a directory tree with a progress bar; Ctrl-C stops", RunCopyTree,
      "Copies the directory SRC with all its files and subdirectories (hidden ones and empty\n"
      "ones too) into DST, creating it. Each file is written beside its destination and\n"
      "replaces it only when complete, so every file in DST is either as it was or whole\n"
      "and new. Links to directories are copied as links, never followed; FIFOs, sockets\n"
      "and devices are skipped. A symbolic link already standing in DST, at any depth, is\n"
      "never written through: it is named and left as it is. A destination inside the\n"
      "source, or one that holds the source, is refused. Every entry that could not be\n"
      "copied (an unreadable directory, a full disk, a link in DST) is named on standard\n"
      "error. Ctrl-C stops after the current block: the file being copied stays as it\n"
      "was, the files copied before it stay.\n\n"
      "exit status: 0 everything copied, 2 an error, an entry not copied or an interruption.\n\n"
      "example: kyr copytree project backup/project-2024"}},
    {"ls",
     {"ls MASK [-r]",
      "list the files matching MASK (* and ?, case ignored); -r: subdirectories too", RunLs,
      "Lists the files (every entry that is no directory, hidden ones and links to files\n"
      "included; a link to a directory counts as a directory) matching the name mask of\n"
      "MASK in its directory, one per line; with -r also in all subdirectories, never\n"
      "through links, however deep (also below paths longer than the\n"
      "system takes). Names are printed as stored, control characters and bytes that are no\n"
      "UTF-8 as \\xHH. Directories that cannot be read are passed over. The number found\n"
      "goes to standard error.\n\n"
      "exit status: 0 files found, 1 none, 2 an error.\n\n"
      "example: kyr ls 'src/*.cpp' -r"}},
    {"count",
     {"count MASK [-r]", "count the files matching MASK; -r: subdirectories too", RunCount,
      "Prints the number of files kyr ls would list, without listing them; directories that\n"
      "cannot be read are passed over.\n\n"
      "exit status: 0 files found, 1 none, 2 an error.\n\n"
      "example: kyr count '/var/log/*' -r"}},
    {"deltree",
     {"deltree DIR", "delete a directory with everything in it; stops at the first failure",
      RunDelTree,
      "Deletes DIR with all its files and subdirectories. Links inside are removed as links;\n"
      "what they point to stays, also when a directory is replaced by a link during the\n"
      "deletion. Read-only files are not deleted: the first entry that cannot be removed is\n"
      "named with the reason, and the rest of the tree stays. DIR itself must not be a\n"
      "symbolic link nor the root directory.\n\n"
      "exit status: 0 deleted, 2 an error.\n\n"
      "example: kyr deltree build/tmp"}},
    {"trash",
     {"trash FILE...", "move files to the desktop's trash (masks with * and ? allowed)", RunTrash,
      "Moves each FILE to the freedesktop trash, from where the desktop can restore it. A\n"
      "FILE may be a mask (* and ?, case ignored); a name without them is that file alone,\n"
      "spelled exactly. Names beginning with a dot and directories are left alone; a link is\n"
      "moved itself. Each file that could not be moved is named with the reason. The number\n"
      "moved goes to standard error.\n\n"
      "exit status: 0 all moved, 1 some FILE matched nothing, 2 a file could not be moved.\n\n"
      "example: kyr trash '*.bak' old.log"}},
});

}  // namespace kyr_tool
