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

#include "KYR_runtime.h"

namespace KYR_filesys {

using KYR_runtime::String;
using KYR_runtime::TObject;
using KYR_runtime::TStringList;

// Progress of a file copy: the bytes read before the current block, and the size of the
// source. Both are the low 32 bits of the true counts, so files of 2 GiB and more are
// reported with wrapped values (equal counts still compare equal).
using TFileCopyFeedBack = std::function<void(int32_t BytesCopied, int32_t SizeOfFile)>;
// Progress of a tree copy: the file copy's report for the current file, its full
// destination name, and the number of files started so far (the current one included).
using TTreeCopyFeedBack =
    std::function<void(int32_t BytesCopied, int32_t SizeOfCurrentFile,
                       const String& NameOfCurrentFile, int32_t NrOfFilesCopiedSoFar)>;
// Progress of a file walk: the directory about to be examined, and the files found so far.
using TScanFilesFeedback = std::function<void(const String& CurrentDir, int32_t Count)>;
// Feedback types offered to callers; no function of the library calls them.
using TStringFeedback = std::function<void(TObject* Sender, const String& msg)>;
using TNumericFeedback = std::function<void(TObject* Sender, double num)>;

// --- Copying ---------------------------------------------------------------------------

// Asks the running FileCopyFeedBk or CopyFileTree to stop after the current 8 KiB block
// (see there). Safe from any thread and from a signal handler.
void AbortAnyFileCopying();

// Copies SourceName to DestName (into it, under the source's name, when DestName is an
// existing directory), reporting progress: FeedBack(0, size) first, then once before
// each 8192-byte block with the bytes read before it, then once more at the end; a file
// of 20000 bytes gives (0,20000) (0,20000) (8192,20000) (16384,20000) (20000,20000).
// The destination gets the source's modification time; with CopyAttrib also its
// permission bits (owner write always set, set-ID and sticky bits never copied).
// The destination is written under a temporary name beside it and put in place when
// complete, so a failed copy leaves an existing destination as it was.
// A symbolic link as DestName is followed; one that leads nowhere is refused.
// Result: 0 copied; -2 the destination could not be created (also when it is the
// source itself, under any name or link, a link that leads nowhere, or an existing file
// the caller may not write); -3 a block
// could not be written, or the finished copy could not be synced or put in place; -4 a
// block could not be read. A stop request (AbortAnyFileCopying) ends the copy after the
// current block with result 0 and a shortened destination, which the last feedback call
// shows by a byte count below the size. A source that cannot be opened (missing, unreadable, a
// directory) raises EInOutError before any feedback; the source is opened only once, so the result
// -1 (the source could not be opened for reading) does not occur. Clears the stop flag
// when it starts.
[[nodiscard]] int32_t FileCopyFeedBk(const String& SourceName, const String& DestName,
                                     bool CopyAttrib, const TFileCopyFeedBack& FeedBack);

// Results of FileCopyFeedBk and CopyFileWhole.
inline constexpr int32_t fcCopied = 0;
inline constexpr int32_t fcCannotOpenSource = -1;  // not given: see FileCopyFeedBk
inline constexpr int32_t fcCannotCreate = -2;
inline constexpr int32_t fcCannotWrite = -3;
inline constexpr int32_t fcCannotRead = -4;
inline constexpr int32_t fcStopped = -5;  // CopyFileWhole only

// Why a copy did not create its destination (result fcCannotCreate).
enum TCopyRefusal : uint8_t {
  crNone,          // the destination was created, or the result is another one
  crSourceItself,  // DestName is the source, under any name, hard link or symbolic link
  crDanglingLink,  // DestName is a symbolic link that leads nowhere
  crSystem,        // the system refused; TFileCopyDetail::Error tells why
};

// What CopyFileWhole tells beyond its result, for callers that explain a failure.
struct TFileCopyDetail {
  TCopyRefusal Refusal = crNone;
  // The system's error number (errno) behind fcCannotCreate with crSystem, fcCannotWrite or
  // fcCannotRead, where the system gave one; 0 otherwise.
  int Error = 0;
  // True when the destination is a FIFO or a device, written in place (see CopyFileWhole).
  bool InPlace = false;
};

// Copies as FileCopyFeedBk does (the same name rules, checks, feedback calls and results
// 0, -2, -3 and -4), except that a copy is all or nothing: a stop request
// (AbortAnyFileCopying) seen before the copy is put in place, also one that comes after
// the last block, discards it and gives fcStopped (-5); the destination is then as it was,
// or absent when it did not exist, and no temporary file remains. The last feedback call
// still reports the bytes read. A FIFO or a device as the destination is written in
// place: what reached it before a stop or a failure cannot be taken back (the result is
// fcStopped, -3 or -4 all the same; Detail.InPlace says so), and a stop after its last
// block changes nothing (result 0). An existing destination the caller may not write (a
// read-only file in a writable directory) is refused, as in FileCopyFeedBk, with
// fcCannotCreate, crSystem and EACCES, although its directory would let it be replaced.
// Detail receives why a copy failed. Clears the stop flag when it starts; a source that
// cannot be opened raises EInOutError as in FileCopyFeedBk.
[[nodiscard]] int32_t CopyFileWhole(const String& SourceName, const String& DestName,
                                    bool CopyAttrib, const TFileCopyFeedBack& FeedBack,
                                    TFileCopyDetail& Detail);
[[nodiscard]] int32_t CopyFileWhole(const String& SourceName, const String& DestName,
                                    bool CopyAttrib, const TFileCopyFeedBack& FeedBack);

// Copies the directory SourceDir with all its files and subdirectories (hidden entries
// included, empty directories too) into DestDir, creating it and its missing parents.
// Each file is copied as FileCopyFeedBk does; FeedBack receives each of its reports
// with the destination name and the file counter, and the last report of each file once
// more. A file that fails to copy does not stop the tree copy; a source file that
// cannot be opened raises EInOutError, which ends it. Symbolic links to directories and
// dangling links are recreated as links; FIFOs, sockets and devices are skipped. Does
// nothing when SourceDir and DestDir are the same directory, and refuses (copies
// nothing) when either lies inside the other. A stop request ends the walk before the
// next entry (also when it arrives between two files). Clears the stop flag when it
// starts.
void CopyFileTree(const String& SourceDir, const String& DestDir, bool CopyAttrib,
                  const TTreeCopyFeedBack& FeedBack);

// True when the directory Inner is the existing directory Outer or lies anywhere below
// it, under whatever spelling, links or bind mounts (compared by device and inode); Inner
// need not exist yet. CopyFileTree copies nothing when this holds either way round.
[[nodiscard]] bool DirectoryWithin(const String& Inner, const String& Outer);

// --- Deleting --------------------------------------------------------------------------

// Deletes the files matching FileMask in its directory (not in subdirectories); names
// beginning with "." and directories are skipped, read-only files (no owner write
// permission) stay. A link is removed itself. Returns the number of files deleted.
int32_t DeleteFiles(const String& FileMask);

// Moves the files matching FileMask (skipping as DeleteFiles does) to the freedesktop
// trash of the user ($XDG_DATA_HOME/Trash, or the .Trash-UID directory at the top of
// another file system), from where the desktop can restore them. A link is moved
// itself, also one that leads nowhere. Returns the number of files moved.
int32_t MoveToRecycleBin(const String& FileMask);

// Deletes the directory DirName with everything in it, stopping at the first entry that
// cannot be removed: its full name is the result (a directory's with a trailing "/"),
// and the rest of the tree stays. Empty on success and for an empty DirName. Read-only
// files are not deleted (they stop the deletion). Links inside the tree are removed as
// links; a DirName that is itself a symbolic link, and the root directory under any
// name, are refused (result DirName + "/").
[[nodiscard]] String DelDirTree(const String& DirName);

// --- Listing and counting ----------------------------------------------------------------

// Appends to FileList the names (directory part of the mask + name as stored) of the
// entries that match FileMask and are no directories, hidden ones included; with
// Recursive also in all subdirectories, depth first, in the order the directories list
// them. FeedBack(directory, count so far) is called once per directory before its files
// are examined. Does nothing (and gives no feedback) when FileList is null. Directories
// that cannot be read contribute nothing.
void ScanFilesToStrList(const String& FileMask, bool Recursive, TStringList* FileList,
                        const TScanFilesFeedback& FeedBack);

// The number of entries ScanFilesToStrList would list, with the same feedback.
[[nodiscard]] int32_t CountFiles(const String& FileMask, bool Recursive,
                                 const TScanFilesFeedback& FeedBack);

}  // namespace KYR_filesys
