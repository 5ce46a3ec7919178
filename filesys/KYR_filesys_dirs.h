// Directory operations and copying with feedback: copying a file or a directory tree with
// progress reports and a stop request, deleting by mask, moving to the trash, deleting a
// directory tree, and listing or counting the files that match a mask.
//
// Paths are native Linux paths. A mask is a directory part followed by a name mask with
// "*" and "?" ("*.*" matches every name); the name mask matches without regard to case,
// the directory part is used as given, and names are reported as stored. Walks never
// follow a symbolic link into a directory, and deleting removes links, never what they
// point to.
//
// Threads: the copy functions share one process-wide stop flag, so only one
// FileCopyFeedBk or CopyFileTree should run at a time in a process. AbortAnyFileCopying
// may be called from any thread, from a feedback procedure and from a signal handler
// (it is a single lock-free atomic store). The other functions keep no state and may
// run in several threads at once on different trees.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "KYR_runtime.h"

namespace KYR_filesys {

using KYR_runtime::String;
using KYR_runtime::TObject;
using KYR_runtime::TStringList;

// Progress of a file copy: the bytes read before the current block, and the size of the
// source. Counts beyond 2^31 - 1 (files of 2 GiB and more) are reported as 2^31 - 1;
// TFileCopyProgress has the full counts.
using TFileCopyFeedBack = std::function<void(int32_t BytesCopied, int32_t SizeOfFile)>;
// Progress of a tree copy: the file copy's report for the current file, its full
// destination name, and the number of files started so far (the current one included).
// Counts as in TFileCopyFeedBack.
using TTreeCopyFeedBack =
    std::function<void(int32_t BytesCopied, int32_t SizeOfCurrentFile,
                       const String& NameOfCurrentFile, int32_t NrOfFilesCopiedSoFar)>;
// The same reports with 64-bit byte counts, for files of any size.
using TFileCopyProgress = std::function<void(int64_t BytesCopied, int64_t SizeOfFile)>;
using TTreeCopyProgress =
    std::function<void(int64_t BytesCopied, int64_t SizeOfCurrentFile,
                       const String& NameOfCurrentFile, int32_t NrOfFilesCopiedSoFar)>;
// Progress of a file walk: the directory about to be examined, and the files found so far.
using TScanFilesFeedback = std::function<void(const String& CurrentDir, int32_t Count)>;
// Feedback types offered to callers; no function of the library calls them.
using TStringFeedback = std::function<void(TObject* Sender, const String& msg)>;
using TNumericFeedback = std::function<void(TObject* Sender, double num)>;

// --- Copying ---------------------------------------------------------------------------
//
// What a caller can rely on, for every copy below:
// - Sources are only read. A copy never writes to the source, under whatever name, hard
//   link or symbolic link the destination reaches it (refused: crSourceItself).
// - A destination file is replaced as a whole: it is either as it was or complete and new
//   after a stop, a failed read or write, a full disk or a crash, and on the device when
//   the copy returns (see KYR_runtime's TAtomicFileStream for links, permissions and
//   owners). The exceptions, each said where it applies: FileCopyFeedBk's stop, which its
//   callers expect to leave a shortened file; FIFOs and devices, written directly
//   (TFileCopyDetail::InPlace); and a destination that is written in place
//   (TFileCopyDetail::Staged) because its directory does not let the caller create the
//   temporary file beside it or because it has other hard links, which keep seeing the
//   new contents: there the space is reserved before any old byte is overwritten, so a
//   full disk leaves it as it was, and only an I/O error or a crash while the new
//   contents are written over the old ones can leave it mixed.
// - Holes of a sparse source stay holes in the copy.
// - A single-file copy follows a symbolic link given as its destination (one that leads
//   nowhere is refused). A tree copy never writes through a symbolic link it finds in the
//   destination tree, at any depth, whatever the link was when the walk looked: such an
//   entry is left as it is and reported, and nothing outside the destination changes.
// - Names are native names without loss (KYR_runtime::NativeToString): a name that is not
//   valid UTF-8 reaches that file and no other.

// Asks the running FileCopyFeedBk, CopyFileWhole, CopyFileTree or CopyFileTreeWhole to
// stop after the current 8 KiB block (see there). Safe from any thread and from a signal
// handler.
void AbortAnyFileCopying();

// Copies SourceName to DestName (into it, under the source's name, when DestName is an
// existing directory), reporting progress: FeedBack(0, size) first, then once before
// each 8192-byte block with the bytes read before it, then once more at the end; a file
// of 20000 bytes gives (0,20000) (0,20000) (8192,20000) (16384,20000) (20000,20000).
// The destination gets the source's modification time; with CopyAttrib also its
// permission bits (owner write always set, set-ID and sticky bits never copied).
// The destination is written as the rules above say, so a failed copy leaves an existing
// destination as it was. Result: 0 copied; -2 the destination could not be created (also
// when it is the source itself, under any name or link, a link that leads nowhere, or an
// existing file the caller may not write); -3 a block could not be written, or the
// finished copy could not be synced or put in place; -4 a block could not be read. A stop
// request (AbortAnyFileCopying) ends the copy after the current block with result 0 and a
// shortened destination, which the last feedback call shows by a byte count below the
// size (CopyFileWhole keeps the old destination instead). A source that cannot be opened
// (missing, unreadable, a directory) raises EInOutError before any feedback; the source
// is opened only once, so the result -1 (the source could not be opened for reading)
// does not occur. A FIFO as the source is read until its writers close it, waiting for
// the first one. Clears the stop flag when it starts.
[[nodiscard]] int32_t FileCopyFeedBk(const String& SourceName, const String& DestName,
                                     bool CopyAttrib, const TFileCopyFeedBack& FeedBack);

// Results of the copies.
inline constexpr int32_t fcCopied = 0;
inline constexpr int32_t fcCannotOpenSource = -1;  // tree copies only; see FileCopyFeedBk
inline constexpr int32_t fcCannotCreate = -2;
inline constexpr int32_t fcCannotWrite = -3;
inline constexpr int32_t fcCannotRead = -4;
inline constexpr int32_t fcStopped = -5;  // CopyFileWhole and tree copies

// Why a copy did not create its destination (result fcCannotCreate).
enum TCopyRefusal : uint8_t {
  crNone,               // the destination was created, or the result is another one
  crSourceItself,       // DestName is the source, under any name, hard link or symbolic link
  crDanglingLink,       // DestName is a symbolic link that leads nowhere
  crSystem,             // the system refused; TFileCopyDetail::Error tells why
  crLinkInDestination,  // tree copies: a symbolic link stands where the copy would go
};

// What CopyFileWhole tells beyond its result, for callers that explain a failure.
struct TFileCopyDetail {
  // Why the destination was not created (with fcCannotCreate); crNone otherwise.
  TCopyRefusal Refusal = crNone;
  // The system's error number (errno) behind fcCannotCreate with crSystem, fcCannotWrite,
  // fcCannotRead or fcCannotOpenSource, where the system gave one; 0 otherwise.
  int Error = 0;
  // True when the destination is a FIFO or a device, written in place (see CopyFileWhole).
  bool InPlace = false;
  // True when the destination file was written in place (see the rules above).
  bool Staged = false;
  // The name the copy got: DestName, or DestName + the source's name for a directory.
  String Destination;
};

// Copies as FileCopyFeedBk does (the same name rules, checks, feedback calls and results
// 0, -2, -3 and -4, with 64-bit counts), except that a copy is all or nothing: a stop
// request (AbortAnyFileCopying) seen before the copy is put in place, also one that comes
// after the last block, discards it and gives fcStopped (-5); the destination is then as
// it was, or absent when it did not exist, and no temporary file remains. The last
// progress call still reports the bytes read. A FIFO or a device as the destination is
// written in place: what reached it before a stop or a failure cannot be taken back (the
// result is fcStopped, -3 or -4 all the same; Detail.InPlace says so), and a stop after
// its last block changes nothing (result 0). An existing destination the caller may not
// write (a read-only file in a writable directory) is refused, as in FileCopyFeedBk, with
// fcCannotCreate, crSystem and EACCES, although its directory would let it be replaced.
// Detail receives why a copy failed. Clears the stop flag when it starts; a source that
// cannot be opened raises EInOutError as in FileCopyFeedBk.
[[nodiscard]] int32_t CopyFileWhole(const String& SourceName, const String& DestName,
                                    bool CopyAttrib, const TFileCopyProgress& Progress,
                                    TFileCopyDetail& Detail);
[[nodiscard]] int32_t CopyFileWhole(const String& SourceName, const String& DestName,
                                    bool CopyAttrib, const TFileCopyProgress& Progress);

// Copies the directory SourceDir with all its files and subdirectories (hidden entries
// included, empty directories too) into DestDir, creating it and its missing parents.
// Each file is copied as CopyFileWhole does: a stop leaves the file being copied as it
// was (the last feedback call for it shows a byte count below its size); FeedBack
// receives each of its reports with the destination name and the file counter, and the
// last report of each file once more. A file that fails to copy does not stop the tree
// copy; a source file that cannot be opened raises EInOutError, which ends it. Symbolic
// links to files are copied as files; links to directories and dangling links are
// recreated as links; FIFOs, sockets and devices are skipped. Does nothing when SourceDir
// and DestDir are the same directory, and refuses (copies nothing) when either lies
// inside the other. A stop request ends the walk before the next entry (also when it
// arrives between two files). Clears the stop flag when it starts. CopyFileTreeWhole
// tells what happened to each entry.
void CopyFileTree(const String& SourceDir, const String& DestDir, bool CopyAttrib,
                  const TTreeCopyFeedBack& FeedBack);

// Why a tree copy copied nothing.
enum TTreeCopyRefusal : uint8_t {
  trNone,              // the walk ran
  trEmptyName,         // SourceDir or DestDir is empty
  trSameDirectory,     // they are the same directory: nothing to copy
  trInsideSource,      // DestDir is inside SourceDir: the copy would copy itself
  trHoldsSource,       // SourceDir is inside DestDir: copies could overwrite sources
  trNoSource,          // SourceDir cannot be opened as a directory (Error tells why)
  trCannotCreateDest,  // DestDir cannot be created or opened (Error tells why)
};

// An entry of a tree copy that was not copied.
enum TTreeCopyProblem : uint8_t {
  tpFileNotCopied,      // a file's copy failed: Result, Refusal and Error say why
  tpLinkInDestination,  // a symbolic link stands in the destination where the copy of a
                        // file or directory would go; left as it is, nothing written
  tpNotADirectory,      // a file stands in the destination where a directory would go
  tpCannotReadDir,      // a source directory could not be opened or listed (in full)
  tpCannotCreateDir,    // a destination directory could not be created or opened
  tpLinkNotCopied,      // a symbolic link could not be recreated
  tpNotSynced,          // the copies are in place, but the final sync of the destination's
                        // file system failed (Error): their durability is not confirmed
};

// One entry a tree copy did not copy, and why.
struct TTreeCopyFailure {
  String Name;  // the destination's name (for tpCannotReadDir the source directory's)
  // What went wrong.
  TTreeCopyProblem Problem = tpFileNotCopied;
  int32_t Result = fcCopied;  // tpFileNotCopied: the file copy's result
  // tpFileNotCopied: the file copy's refusal.
  TCopyRefusal Refusal = crNone;
  int Error = 0;  // the system's error number, where there is one
};

// What a tree copy did. A file is either counted in FilesCopied (its copy is in place,
// whole) or listed in Failures, or was the one a stop interrupted (left as it was).
struct TTreeCopyResult {
  // Why nothing was copied; trNone when the walk ran.
  TTreeCopyRefusal Refusal = trNone;
  int Error = 0;             // with trNoSource and trCannotCreateDest
  int32_t FilesStarted = 0;  // the files whose copy began
  // The files whose copy is in place, whole.
  int32_t FilesCopied = 0;
  int32_t LinksCopied = 0;                 // symbolic links recreated as links
  int32_t SpecialSkipped = 0;              // FIFOs, sockets and devices, which are not copied
  int64_t BytesCopied = 0;                 // of the files copied
  bool Stopped = false;                    // a stop request ended the walk
  std::vector<TTreeCopyFailure> Failures;  // in the order the walk met them

  // True when the walk ran to its end and every entry was copied.
  [[nodiscard]] bool Complete() const { return Refusal == trNone && !Stopped && Failures.empty(); }
};

// Copies as CopyFileTree does, and tells what happened: the refusal, the counts and every
// entry that was not copied, with why. Differences: the progress has 64-bit counts; a
// source file that cannot be opened is a failure (fcCannotOpenSource) and the walk goes
// on; a destination directory or file whose place holds a symbolic link (or a file where
// a directory belongs) is not written through but reported. The walk works relative to
// the directories it holds open, so paths of any length are copied (one descriptor per
// level of depth is held; a level beyond the process's limit is reported as
// tpCannotReadDir with EMFILE). Each file is put in place whole or not at all, and the
// copies are on the device when the call returns: their data is synced in batches, one
// file-system sync for many files instead of one per file (CopyFileTree does the same).
[[nodiscard]] TTreeCopyResult CopyFileTreeWhole(const String& SourceDir, const String& DestDir,
                                                bool CopyAttrib, const TTreeCopyProgress& Progress);

// True when the directory Inner is the existing directory Outer or lies anywhere below
// it, under whatever spelling, links or bind mounts (compared by device and inode); Inner
// need not exist yet. CopyFileTree copies nothing when this holds either way round.
[[nodiscard]] bool DirectoryWithin(const String& Inner, const String& Outer);

// --- Deleting --------------------------------------------------------------------------
//
// DeleteFiles and MoveToRecycleBin act in the directory part of the mask only, never in
// subdirectories. A name mask with "*" or "?" matches without regard to case; a name
// without them names that one entry alone, byte for byte (report.txt does not reach
// REPORT.TXT). Names beginning with "." and directories are left alone also when named
// exactly. A symbolic link is acted on itself, never what it leads to, also one that leads
// nowhere. Names that are no valid UTF-8 are found and acted on like any other. A
// directory that cannot be read gives no matches for a mask; an exact name needs no
// listing, only a directory the caller may search.

// Deletes the files matching FileMask; read-only files (no owner write permission) stay,
// and so does any file the system refuses to delete (a directory without write
// permission, an immutable file). Returns the number of files deleted.
[[nodiscard]] int32_t DeleteFiles(const String& FileMask);

// A file MoveToRecycleBin matched but did not move.
struct TRecycleFailure {
  String FileName;  // the directory part of the mask + the name as stored
  String Reason;    // why, in the words of the trash implementation (GIO)
};

// Moves the files matching FileMask to the freedesktop trash of the user
// ($XDG_DATA_HOME/Trash, or the .Trash-UID directory at the top of another file system),
// from where the desktop can restore them. Returns the number of files moved.
[[nodiscard]] int32_t MoveToRecycleBin(const String& FileMask);
// As above, and appends to NotMoved each matching file that was not moved, with the
// reason (a root-owned file in a sticky directory, an immutable file, no trash directory
// that can be written). A file that vanishes between the listing and the move is neither
// moved nor reported. The count plus the entries appended is the number of files matched.
int32_t MoveToRecycleBin(const String& FileMask, std::vector<TRecycleFailure>& NotMoved);

// Why DelDirTree stopped.
enum TDelTreeStop : uint8_t {
  dsNone,           // all deleted (or DirName empty)
  dsMissing,        // DirName does not exist
  dsSymLink,        // DirName is a symbolic link; nothing deleted
  dsNotDirectory,   // DirName is no directory; nothing deleted
  dsRootDirectory,  // DirName is the root directory, under whatever name; nothing deleted
  dsReadOnly,       // the entry named is a read-only file, which is never deleted
  dsChanged,        // the entry named became a directory while the walk passed it
  dsTooLong,        // the entry's full name is longer than any path the system takes
  dsSystem,         // the system refused; TDelTreeDetail::Error tells why
};

// What DelDirTree tells beyond the entry it stopped at, for callers that explain it.
struct TDelTreeDetail {
  // Why the deletion stopped; dsNone when it did not.
  TDelTreeStop Stop = dsNone;
  // The system's error number (errno) behind dsSystem (for a directory that could not be
  // opened, why it could not, rather than that it is not empty); 0 otherwise.
  int Error = 0;
};

// Deletes the directory DirName with everything in it, stopping at the first entry that
// cannot be removed: its full name is the result (a directory's with a trailing "/"),
// and the rest of the tree stays. Empty on success and for an empty DirName.
// - Read-only files are not deleted (they stop the deletion); so does any entry the
//   system refuses to remove (in a directory without write permission, an immutable file).
// - Links inside the tree are removed as links, never followed, also when a directory is
//   swapped for a link while the walk runs: the walk opens each directory relative to its
//   parent without following links and removes entries relative to the directory it
//   holds, so it cannot be led out of the tree.
// - A DirName that is itself a symbolic link, and the root directory under any name, are
//   refused (result DirName + "/").
// - A directory that cannot be read or entered is removed when empty, else it stops the
//   deletion. Names that are no valid UTF-8 are removed like any other.
// - One descriptor is held per level: a level the process has no descriptor left for
//   stops the deletion there. An entry whose full name is longer than any path the system
//   takes (PATH_MAX) stops it too, as its name could not be reported usefully.
[[nodiscard]] String DelDirTree(const String& DirName);
// As above, with the reason of a stop in Detail.
[[nodiscard]] String DelDirTree(const String& DirName, TDelTreeDetail& Detail);

// --- Listing and counting ----------------------------------------------------------------

// Appends to FileList the names (directory part of the mask + name as stored) of the
// entries that match FileMask and are no directories, hidden ones included; with
// Recursive also in all subdirectories, depth first, in the order the directories list
// them. FeedBack(directory, count so far) is called once per directory before its files
// are examined. Does nothing (and gives no feedback) when FileList is null.
// - A symbolic link to a directory is a directory entry (faDirectory | faSymLink): never
//   listed as a file and never entered, also when a directory is swapped for a link
//   during the walk: each subdirectory is opened relative to its parent's open
//   descriptor, never through a link. Any other link is an entry like a file (listed
//   when it matches). The directory part of the mask is opened as given, links in it
//   followed.
// - Directories that cannot be read contribute nothing; one that can be read but not
//   entered contributes its names (kinds the listing does not tell count as files).
// - Names that are no valid UTF-8 are listed as stored (NativeToString) and matched like
//   others. No path limit applies: files below paths longer than PATH_MAX are found and
//   listed under their full names, which then no single system call takes.
// - One descriptor is held per level: a directory deeper than the process has
//   descriptors left for contributes nothing.
void ScanFilesToStrList(const String& FileMask, bool Recursive, TStringList* FileList,
                        const TScanFilesFeedback& FeedBack);

// The number of entries ScanFilesToStrList would list, with the same feedback.
[[nodiscard]] int32_t CountFiles(const String& FileMask, bool Recursive,
                                 const TScanFilesFeedback& FeedBack);

}  // namespace KYR_filesys
