// The runtime's one layer over the operating system: every POSIX call the runtime makes
// goes through here, so that no other file of the library includes an OS header.
//
// Conventions: paths are native byte strings (see NativeName); a path holding a NUL byte
// names no file and fails with EILSEQ. Calls return a negative errno on failure (never
// -1 with errno set), so that a failure's reason cannot be overwritten on the way back.
// Interrupted calls (EINTR) are retried here and never reach the caller. Descriptors are
// opened close-on-exec. Tests can inject failures into these calls (sys_faults.h).
//
// Not installed; internal to the library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "KYR_runtime_strings.h"

namespace KYR_runtime::detail::sys {

// --- Names -------------------------------------------------------------------------

// The native bytes of a file name (StringToNative). A name that no native name can
// express exactly (U+0000, an unpaired surrogate other than the escapes U+DC80..U+DCFF,
// escapes that would form valid UTF-8) gives a path that every call refuses (EILSEQ),
// so two different names never reach the same file.
[[nodiscard]] std::string NativeName(const String& FileName);

// --- Descriptors ---------------------------------------------------------------------

// Open flags: one access mode plus any of the others.
inline constexpr uint32_t ofRead = 0;
inline constexpr uint32_t ofWrite = 1;
inline constexpr uint32_t ofReadWrite = 2;
inline constexpr uint32_t ofAccessMask = 3;
inline constexpr uint32_t ofCreate = 4;
inline constexpr uint32_t ofTruncate = 8;
inline constexpr uint32_t ofAppend = 16;
inline constexpr uint32_t ofExclusive = 32;   // with ofCreate: fail when the name exists
inline constexpr uint32_t ofFollowLink = 64;  // OpenAt only: follow a symbolic link as Name

// Opens or creates Path; the descriptor or -errno. Mode (0666 by default, less the
// process's umask) applies to a created file.
[[nodiscard]] int Open(const std::string& Path, uint32_t Flags, uint32_t Mode = 0666);
// Opens an existing file, refusing a directory (-EISDIR). Opening a FIFO for reading
// waits until a writer opens it (as open(2) does); opening one for writing only does not
// wait for a reader: without one it fails with -ENXIO.
[[nodiscard]] int OpenExisting(const std::string& Path, uint32_t Flags);
// Creates a new file Dir/Prefix + unique suffix (exclusive create, Mode less the umask).
// The descriptor, with its full path in Path, or -errno.
[[nodiscard]] int CreateUnique(const std::string& Dir, std::string_view Prefix, uint32_t Mode,
                               std::string& Path);

// One read of up to Count bytes: the count (0 at the end) or -errno.
[[nodiscard]] int64_t Read(int Fd, void* Buffer, int64_t Count);

// The outcome of a transfer that completes short reads or writes: the bytes moved, and
// the errno that stopped it (0 when it ran to completion or, for reading, to the end).
struct TTransfer {
  int64_t Done = 0;
  int Error = 0;
};
// Reads Count bytes, fewer only at the end of the file or on an error.
[[nodiscard]] TTransfer ReadFull(int Fd, void* Buffer, int64_t Count);
// Writes Count bytes, completing short writes; a write that moves nothing counts as
// ENOSPC.
[[nodiscard]] TTransfer WriteFull(int Fd, const void* Buffer, int64_t Count);
// Copies up to Count bytes from In's position to Out's position inside the kernel
// (copy_file_range); both positions advance. The count copied, 0 when nothing was
// copied (the end of In, or a file system that copies nothing, as some special ones do:
// confirm the end with Read), or -errno (-EXDEV, -EINVAL, -EOPNOTSUPP where the pair
// cannot be copied this way). While a fault plan is installed it declines with -ENOSYS,
// so that tests see the reads and writes the plan acts on.
[[nodiscard]] int64_t CopyRange(int In, int Out, int64_t Count);

inline constexpr int SeekSet = 0;
inline constexpr int SeekCur = 1;
inline constexpr int SeekEnd = 2;
inline constexpr int SeekData = 3;  // the next offset at or after Offset that holds data
inline constexpr int SeekHole = 4;  // the next hole (the end of the file counts as one)
// Moves the descriptor's position: the new position or -errno (-ENXIO for SeekData and
// SeekHole at or beyond the end).
[[nodiscard]] int64_t Seek(int Fd, int64_t Offset, int Whence);
// Sets the size of the file: 0 or -errno.
[[nodiscard]] int Truncate(int Fd, int64_t Size);
// Writes the file's data and metadata to the device: 0 or -errno.
[[nodiscard]] int Fsync(int Fd);
// Closes Fd: 0 or -errno. The descriptor is released also when the result is an error
// (EINTR counts as success, as Linux has released it then).
int Close(int Fd);

// --- Status --------------------------------------------------------------------------

// What an entry is; Unknown where a directory listing does not tell.
enum class TFileKind : uint8_t {
  Unknown,
  Regular,
  Directory,
  Link,
  Fifo,
  CharDevice,
  BlockDevice,
  Socket
};

struct TFileStatus {
  TFileKind Kind = TFileKind::Unknown;
  uint32_t Mode = 0;  // permission bits (07777)
  int64_t Size = 0;
  int64_t MTime = 0;  // seconds since the epoch
  uint32_t Uid = 0;
  uint32_t Gid = 0;
  uint64_t Links = 0;
  uint64_t Device = 0;  // with Inode, tells whether two names reach the same file
  uint64_t Inode = 0;
  int64_t Blocks = 0;  // 512-byte units allocated: fewer than Size needs when it has holes
};

// Status of Path, following links: 0 or -errno.
[[nodiscard]] int Stat(const std::string& Path, TFileStatus& St);
// Status of Path itself (a link is reported as a link): 0 or -errno.
[[nodiscard]] int LStat(const std::string& Path, TFileStatus& St);
[[nodiscard]] int FStat(int Fd, TFileStatus& St);

// True for a regular file without owner write permission: such files are protected from
// deletion the way read-only files are on systems with a read-only attribute.
[[nodiscard]] bool IsReadOnlyFile(const TFileStatus& St);
// True when A and B are the status of the same file (device and inode), reached by
// whatever names.
[[nodiscard]] inline bool SameFile(const TFileStatus& A, const TFileStatus& B) {
  return A.Device == B.Device && A.Inode == B.Inode;
}

// --- Named files and directories -------------------------------------------------------

[[nodiscard]] int Unlink(const std::string& Path);
[[nodiscard]] int Rename(const std::string& From, const std::string& To);
// Renames without ever replacing an existing To: 0 or -errno (-EEXIST when To exists).
[[nodiscard]] int RenameNoReplace(const std::string& From, const std::string& To);
[[nodiscard]] int MakeDir(const std::string& Path, uint32_t Mode = 0777);
[[nodiscard]] int RemoveDir(const std::string& Path);
[[nodiscard]] int Chmod(const std::string& Path, uint32_t Mode);
[[nodiscard]] int FChmod(int Fd, uint32_t Mode);
// Creates the symbolic link Path holding the text Target: 0 or -errno.
[[nodiscard]] int MakeSymLink(const std::string& Target, const std::string& Path);
// The absolute path of an existing Path with every link, "." and ".." resolved
// (realpath): 0 or -errno.
[[nodiscard]] int RealPath(const std::string& Path, std::string& Resolved);
// The target of a symbolic link: 0 or -errno.
[[nodiscard]] int ReadLink(const std::string& Path, std::string& Target);
// The current directory: 0 or -errno.
[[nodiscard]] int CurrentDir(std::string& Path);
// Sets the modification time (seconds since the epoch) of an open file or of a named
// one (links followed); the access time stays: 0 or -errno.
[[nodiscard]] int SetModTime(int Fd, int64_t Time);
[[nodiscard]] int SetModTime(const std::string& Path, int64_t Time);

// --- Directory listing ------------------------------------------------------------------

// What the search and FileGetAttr report of an entry.
struct TEntryInfo {
  int32_t Attr = 0;
  int64_t Size = 0;
  int64_t MTime = 0;
};

// An open directory listing. Closed by its destructor.
class TDirectory {
 public:
  TDirectory() = default;
  ~TDirectory();
  TDirectory(const TDirectory&) = delete;
  TDirectory& operator=(const TDirectory&) = delete;

  // Opens Path for listing: 0 or -errno.
  [[nodiscard]] int Open(const std::string& Path);
  // The next entry ("." and ".." included): 1 with its name and the kind the listing
  // tells (Unknown when it tells none), 0 at the end (also once closed), -errno when the
  // listing fails.
  [[nodiscard]] int Next(std::string& Name, TFileKind& Kind);
  // As Next, without copying the name: Name stays valid until the next call or Close.
  // For walks over large trees that look at most names only once.
  [[nodiscard]] int NextView(std::string_view& Name, TFileKind& Kind);
  void Close();
  // Attributes, size and time of the entry Name of this directory (see StatEntry).
  [[nodiscard]] int StatEntry(const std::string& Name, const String& DisplayName,
                              TEntryInfo& Info) const;

 private:
  void* FDir = nullptr;
};

// Attributes, size and time of Path; Name is its last component, which decides the hidden
// bit. A symbolic link reports its target, except that a link to a directory carries
// faDirectory | faSymLink, and a dangling link and any other non-regular entry carry
// faSysFile, so that walkers (which skip faSymLink) do not descend through links. 0 or -errno
// (-ENOENT when Path does not exist).
[[nodiscard]] int StatEntry(const std::string& Path, const String& Name, TEntryInfo& Info);
// The attributes of an entry whose status cannot be read, from its name and the kind its
// directory listing tells: faDirectory, faArchive, faSysFile (links too: where they lead
// is unknown) or 0 when unknown, plus faHidden for a name beginning with ".".
[[nodiscard]] int32_t AttrOfKind(TFileKind Kind, const String& Name);

// --- Directories through descriptors ----------------------------------------------------------

// For walks that must not be led astray when entries change under them (a directory
// swapped for a symbolic link between a look and an action): they work relative to the
// directories they hold open, so that every call acts on an entry of the directory the
// walk holds, whatever names lead there by now. Name is one entry of DirFd; with
// CurrentDirFd it is a path relative to the current directory, or absolute.
inline constexpr int CurrentDirFd = -100;  // AT_FDCWD

// The longest path, its terminating NUL included, that the system takes (PATH_MAX).
inline constexpr size_t MaxPathBytes = 4096;

// Owns a descriptor: closes it at the end of its scope. Negative values own nothing.
class TOwnedFd {
 public:
  TOwnedFd() = default;
  explicit TOwnedFd(int Fd) : FFd(Fd) {}
  ~TOwnedFd() { Reset(); }
  TOwnedFd(TOwnedFd&& Other) noexcept : FFd(Other.Release()) {}
  TOwnedFd& operator=(TOwnedFd&& Other) noexcept {
    if (this != &Other) Reset(Other.Release());
    return *this;
  }
  TOwnedFd(const TOwnedFd&) = delete;
  TOwnedFd& operator=(const TOwnedFd&) = delete;

  [[nodiscard]] int Get() const { return FFd; }
  [[nodiscard]] bool Valid() const { return FFd >= 0; }
  // Gives the descriptor up without closing it.
  [[nodiscard]] int Release() { return std::exchange(FFd, -1); }
  // Closes the descriptor held and takes Fd.
  void Reset(int Fd = -1) {
    if (FFd >= 0) Close(FFd);
    FFd = Fd;
  }

 private:
  int FFd = -1;
};

// Opens the directory Name of DirFd for reading and walking, never through a symbolic
// link: a link, like anything else that is no directory, fails with -ENOTDIR (Linux; -ELOOP
// elsewhere). Components of a path before the last are followed. The descriptor or
// -errno.
[[nodiscard]] int OpenDirNoFollow(int DirFd, const std::string& Name);

// Status of the entry Name of DirFd; with NoFollow a link is reported as a link. 0 or
// -errno.
[[nodiscard]] int FStatAt(int DirFd, const std::string& Name, bool NoFollow, TFileStatus& St);

// UnlinkAt flags: remove an empty directory instead of a file.
inline constexpr uint32_t ulRemoveDir = 1;
// Removes the entry Name of DirFd: a file, a link (never what it points to) or a special
// file; with ulRemoveDir an empty directory, and nothing else. 0 or -errno.
[[nodiscard]] int UnlinkAt(int DirFd, const std::string& Name, uint32_t Flags);

// One entry of a directory listing, with the kind the listing tells (Unknown when it
// tells none).
struct TDirEntry {
  std::string Name;
  TFileKind Kind = TFileKind::Unknown;
};
// Reads the whole listing of the open directory DirFd from its start, "." and ".." left
// out, in the order the directory lists them, through a descriptor of its own that is
// closed again: DirFd stays open and usable. 0, or -errno with the entries read before
// the failure.
[[nodiscard]] int ListDirectory(int DirFd, std::vector<TDirEntry>& Entries);

// Opens the directory Path (relative to the current directory, or absolute) for reading
// and walking, following links as any open by name does, whatever its length: a path
// longer than MaxPathBytes is opened a part at a time, each part relative to the
// directory the one before it opened. Each single name stays limited to what the file
// system takes. The descriptor or -errno.
[[nodiscard]] int OpenDirPath(const std::string& Path);

// Renames the entry From of DirFd to To in the same directory, never replacing an
// existing To (-EEXIST) and never following a link: a link is renamed itself. 0 or -errno.
[[nodiscard]] int RenameNoReplaceAt(int DirFd, const std::string& From, const std::string& To);

// A listing of an open directory read entry by entry, for walks over large trees that
// look at most names once and open subdirectories relative to the directory listed.
// The stream reads through a descriptor of its own, which it gives back at the end of
// the listing, so that a walk holding many levels holds one descriptor per level and no
// listing buffer.
class TDirReader {
 public:
  TDirReader() = default;
  ~TDirReader();
  TDirReader(const TDirReader&) = delete;
  TDirReader& operator=(const TDirReader&) = delete;

  // Takes the directory descriptor Fd (from OpenDirNoFollow or OpenDirPath), also when
  // the listing cannot start: 0 or -errno.
  [[nodiscard]] int Open(int Fd);
  // The directory, for calls on its entries; valid until the reader is destroyed.
  [[nodiscard]] int Fd() const { return FFd.Get(); }
  // The next entry, "." and ".." left out: 1 with its name and the kind the listing
  // tells (Unknown when it tells none), 0 at the end, -errno when the listing fails
  // (which ends it). Name stays valid until the next call.
  [[nodiscard]] int NextView(std::string_view& Name, TFileKind& Kind);

 private:
  void EndListing();
  TOwnedFd FFd;
  void* FDir = nullptr;
};

// --- Files relative to an open directory ------------------------------------------------

// For tree copies that must never write through a symbolic link they meet in the
// destination: each call acts on the entry Name of the directory DirFd itself.

// Opens the entry Name of DirFd with Flags (as Open), never through
// a symbolic link unless Flags hold ofFollowLink: a link as Name fails with -ELOOP. A FIFO opened
// for writing only fails with -ENXIO when it has no reader, instead of waiting for one. The
// descriptor or -errno.
[[nodiscard]] int OpenAt(int DirFd, const std::string& Name, uint32_t Flags, uint32_t Mode = 0666);
// Opens the directory Path for the calls above, following links (the caller named it), as
// OpenDirPath does; a directory the caller may not list is opened all the same, for the
// calls on its entries only (it cannot be listed or synced through the descriptor).
[[nodiscard]] int OpenDirectory(const std::string& Path);
// Creates a new file in DirFd named Prefix + a unique suffix (exclusive, Mode less the
// umask): the descriptor with the name in Name, or -errno.
[[nodiscard]] int CreateUniqueAt(int DirFd, std::string_view Prefix, uint32_t Mode,
                                 std::string& Name);
[[nodiscard]] int MakeDirAt(int DirFd, const std::string& Name, uint32_t Mode = 0777);
// Renames the entry From of FromDirFd to To of ToDirFd, replacing an existing To (a link
// there is replaced itself, never written through): 0 or -errno.
[[nodiscard]] int RenameAt(int FromDirFd, const std::string& From, int ToDirFd,
                           const std::string& To);
[[nodiscard]] int MakeSymLinkAt(const std::string& Target, int DirFd, const std::string& Name);
[[nodiscard]] int ReadLinkAt(int DirFd, const std::string& Name, std::string& Target);

// Makes sure the file Fd can hold Size bytes without running out of space (fallocate; on
// a file system that cannot reserve, a comparison with its free space): 0, or -errno
// (-ENOSPC when it will not fit). The file's contents and size stay as they are.
[[nodiscard]] int ReserveSpace(int Fd, int64_t Size);
// A scratch file that has no name (O_TMPFILE in $TMPDIR, else /tmp), open for reading and
// writing, gone when closed: the descriptor or -errno.
[[nodiscard]] int CreateScratch();
// Creates a file without a name in the directory DirFd (O_TMPFILE), open for reading and
// writing, with Mode less the umask; it vanishes when closed unless LinkUnnamedAt names
// it. The descriptor, or -errno (-EOPNOTSUPP where the file system or the system cannot
// name such a file later).
[[nodiscard]] int CreateUnnamedAt(int DirFd, uint32_t Mode);
// Gives the unnamed file Fd (from CreateUnnamedAt) the entry Name in DirFd, never
// replacing an existing entry (-EEXIST): 0 or -errno.
[[nodiscard]] int LinkUnnamedAt(int Fd, int DirFd, const std::string& Name);
// Writes every file of the file system that holds Fd to its device (syncfs): 0, or
// -errno, also for a write-back error met since the last sync.
[[nodiscard]] int SyncFileSystem(int Fd);
// A second descriptor of what Fd is open on (close-on-exec): the descriptor or -errno.
[[nodiscard]] int Duplicate(int Fd);

// --- Whole-file replacement ---------------------------------------------------------------

// Writes a new version of a file so that the target is either the old file or the complete
// new one. By default the new version goes to a temporary file in the target's directory,
// which Commit syncs and renames over the target. Two cases are written in place instead,
// as careful editors do:
// - the directory does not let the caller create the temporary file (no write permission)
//   while the target is an existing file the caller may write, or the target has other
//   hard links, which a rename would cut off from the new contents: the new version is
//   collected in an unnamed scratch file, and Commit first reserves the space the new
//   contents need in the target (nothing is overwritten when they do not fit), then writes
//   them over the old ones. Only a crash or an I/O error during that last write can leave
//   the target part old, part new (Staged() tells this case);
// - a target that exists but is no regular file (FIFO, device) has no contents to keep:
//   it is opened and written directly (InPlace()).
// A target that does not exist yet is written as a file without a name where the file
// system has them (O_TMPFILE), which Commit names: nothing is left behind by a crash.
class TReplacement {
 public:
  TReplacement() = default;
  ~TReplacement();  // discards what was not committed
  TReplacement(const TReplacement&) = delete;
  TReplacement& operator=(const TReplacement&) = delete;

  // Begins a new version of Target, following symbolic links to the file they end at (the
  // links stay). The temporary file gets the target's permission bits and, where allowed,
  // its owner (0666 less the umask for a new target). An existing target the caller may
  // not write is refused (-EACCES), as create-or-truncate would refuse it; a directory is
  // -EISDIR. The descriptor to write to, or -errno.
  [[nodiscard]] int Begin(const std::string& Target);
  // As Begin for the entry Name of the open directory DirFd, which must stay open until
  // Commit or Discard. Name itself is replaced: a symbolic link there is refused (-ELOOP),
  // never written through, and the final rename replaces the entry, whatever it has become.
  [[nodiscard]] int BeginAt(int DirFd, const std::string& Name);
  // As BeginAt, keeping the directory open through Dir until the new version is in place,
  // for replacements whose commit a TCommitBatch completes later.
  [[nodiscard]] int BeginAt(std::shared_ptr<const TOwnedFd> Dir, const std::string& Name);
  // Takes Fd (the descriptor Begin gave, all data written) and puts the new version in
  // place, synced to the device as far as the file system allows (the directory too).
  // 0 or -errno; on failure the temporary file is removed and the target stays as it was
  // (Staged: as it was unless the failure came while its contents were being written).
  [[nodiscard]] int Commit(int Fd);
  // Takes Fd (or -1 when closed already), closes it and removes the temporary file.
  void Discard(int Fd);
  [[nodiscard]] bool InPlace() const { return FMode == TMode::Direct; }
  [[nodiscard]] bool Staged() const { return FMode == TMode::Staged; }

  // Commit in two steps, for TCommitBatch. Prepare takes Fd (all data written) and, for a
  // version written in place (InPlace, Staged), commits it at once (its result); else it
  // keeps the new version aside, unsynced, and Pending() is true. Publish then puts it in
  // place once the caller has synced its file system; the caller syncs again afterwards
  // to make the entry durable. Both return 0 or -errno; on failure the target stays as
  // it was and the new version is gone.
  [[nodiscard]] int Prepare(int Fd);
  [[nodiscard]] bool Pending() const { return FMode == TMode::Rename || FMode == TMode::Unnamed; }
  [[nodiscard]] int Publish();
  // The target's directory.
  [[nodiscard]] int DirFd() const { return FDir; }
  // The directory BeginAt shared, or null.
  [[nodiscard]] const std::shared_ptr<const TOwnedFd>& SharedDir() const { return FSharedDir; }
  // After BeginAt, also a failed one: whether the entry it found is the file St is (an
  // existing entry of the same device and inode, never a link).
  [[nodiscard]] bool TargetIs(const TFileStatus& St) const {
    return FTargetExists && SameFile(FTarget, St);
  }

 private:
  enum class TMode : uint8_t { None, Rename, Unnamed, Direct, Staged };
  [[nodiscard]] int Start(bool Exists, const TFileStatus& St);
  [[nodiscard]] int StartStaged(const TFileStatus& St);
  [[nodiscard]] int CommitStaged(int Fd);
  // Links the unnamed new version under a unique name made of Prefix, kept in FTemp.
  [[nodiscard]] int LinkUniqueAt(const std::string& Prefix);

  TOwnedFd FOwnedDir;                          // the target's directory, when Begin opened it
  std::shared_ptr<const TOwnedFd> FSharedDir;  // or when BeginAt shares it
  int FDir = -1;                               // the target's directory
  std::string FName;                           // the target's entry in it
  std::string FTemp;                           // the temporary file's entry, while there is one
  TOwnedFd FUnnamed;         // the unnamed new version, between Prepare and Publish
  uint32_t FStagedMode = 0;  // the target's permission bits, when written in place
  TMode FMode = TMode::None;
  TFileStatus FTarget;  // the entry BeginAt found, when FTargetExists
  bool FTargetExists = false;
};

// Puts many new versions in place with one file-system sync per batch instead of an
// fsync per file and one per directory: the data of every pending version is made
// durable by one syncfs per file system, then each is renamed or linked in place, and the
// next sync (the next batch's, or Finish) makes those entries durable. Whatever happens
// (a stop, a crash, a full disk), each target is either as it was or whole and new.
class TCommitBatch {
 public:
  // Receives a version's outcome when it has been put in place or has failed: 0 or -errno.
  using TDone = std::function<void(int Result)>;

  // MaxPending: the versions kept before a batch is flushed (each may hold a descriptor).
  explicit TCommitBatch(size_t MaxPending = 256) : FMaxPending(MaxPending) {}
  ~TCommitBatch();  // Finish
  TCommitBatch(const TCommitBatch&) = delete;
  TCommitBatch& operator=(const TCommitBatch&) = delete;

  // Takes Replacement with its new version fully written to Fd. A version written in
  // place is committed at once; the others wait for the batch. Done hears the outcome
  // (at once, or when the batch is flushed).
  void Add(std::unique_ptr<TReplacement> Replacement, int Fd, TDone Done);
  // Syncs, then puts every pending version in place.
  void Flush();
  // Flushes, then syncs the directories of every version put in place: when it returns,
  // all is on the device. 0, or the -errno of a failed sync after versions were put in
  // place (they are in place, their durability not confirmed).
  [[nodiscard]] int Finish();

 private:
  struct TEntry {
    std::unique_ptr<TReplacement> Replacement;
    TDone Done;
    uint64_t Device;
  };
  // A file system whose new entries wait for a sync, through a directory on it.
  struct TFileSystem {
    uint64_t Device;
    TOwnedFd Dir;
  };
  // Syncs the file systems of the pending versions (and those waiting for a sync): the
  // failures by device.
  [[nodiscard]] std::vector<std::pair<uint64_t, int>> SyncPending();

  size_t FMaxPending;
  std::vector<TEntry> FPending;
  std::vector<TFileSystem> FUnsynced;        // the file systems of versions put in place
  std::shared_ptr<const TOwnedFd> FLastDir;  // the shared directory last asked for its device
  uint64_t FLastDevice = 0;
  int FLateError = 0;  // a failed sync of versions put in place by an earlier batch
};

// --- Time, locale and memory ----------------------------------------------------------------

// Packed DOS date-time (local time) of a time stamp; years are clamped into 1980..2107.
[[nodiscard]] int32_t DosDateTimeFromTime(int64_t Time);
// The time stamp of a packed DOS date-time; false when the date or time is invalid.
[[nodiscard]] bool TimeFromDosDateTime(int32_t Packed, int64_t& Time);

// Case mapping of one character by the C library's C.UTF-8 rules.
[[nodiscard]] char32_t UpperWide(char32_t C);
[[nodiscard]] char32_t LowerWide(char32_t C);
// strtold in the "C" locale, whatever locale the application has set; Text must hold a
// valid number (the caller has checked its form).
[[nodiscard]] long double StrToLongDoubleC(const char* Text);

// Asks the kernel to back the whole 2 MiB pages inside [Begin, Begin + Bytes) with huge
// pages; a hint only, ignored where unsupported.
void AdviseHugePages(void* Begin, size_t Bytes);

// Maps Size bytes (more than 0) of the open file Fd read-only and privately, advised for
// reading from front to back: 0 with the start in Map, or -errno. The mapping outlives
// the descriptor; Unmap releases it.
[[nodiscard]] int MapReadOnly(int Fd, size_t Size, const void*& Map);
void Unmap(const void* Map, size_t Size);
// Gives the memory of the whole pages inside [Begin, Begin + Bytes) of a read-only
// mapping back to the system; reading them again reads the file again.
void DropPages(const void* Begin, size_t Bytes);
// True when Fd is open on a terminal.
[[nodiscard]] bool IsTerminal(int Fd);

// --- System information ---------------------------------------------------------------------

// The process's environment as one block: each NAME=VALUE entry in its native bytes,
// ended by a NUL byte, in the order of the environment; an empty entry ends the block.
// A copy, so that the caller may walk it while others change the environment.
[[nodiscard]] std::string EnvironmentBlock();
// The value of the environment variable Name (exact, case-sensitive name); false when it
// is not set.
[[nodiscard]] bool EnvironmentValue(const char* Name, std::string& Value);
// The bytes an unprivileged user may still write to the file system that holds Path
// (available blocks times fragment size, statvfs): >= 0, or -errno. The fault plan's
// Stat operation acts on this call.
[[nodiscard]] int64_t FreeBytes(const std::string& Path);
// The directory the C library was loaded from, links resolved: where this system keeps
// its shared libraries (/usr/lib/x86_64-linux-gnu on Debian for x86-64). Empty when it
// cannot be told.
[[nodiscard]] std::string SharedLibraryDir();
// The number of processors online (at least 1).
[[nodiscard]] int32_t ProcessorCount();
// The monotonic clock, in nanoseconds since an arbitrary start; never goes back.
[[nodiscard]] int64_t MonotonicNanoseconds();
// The wall clock, in milliseconds since 1970-01-01 UTC.
[[nodiscard]] int64_t WallClockMilliseconds();

// The scheduling of one thread: its policy (SCHED_OTHER, SCHED_FIFO, ...) with the
// real-time priority, and its nice value.
struct TThreadPriority {
  int Policy = 0;
  int RtPriority = 0;
  int Nice = 0;
};
// The scheduling of the calling thread.
[[nodiscard]] TThreadPriority CurrentThreadPriority();
// Raises the calling thread's priority as far as the process may: the highest SCHED_FIFO
// priority it is permitted (privilege or RLIMIT_RTPRIO), else the lowest nice value
// RLIMIT_NICE allows, else nothing. Never fails. Returns the scheduling before the call,
// for RestoreThreadPriority. Only the calling thread changes (Linux schedules threads,
// not processes).
[[nodiscard]] TThreadPriority RaiseThreadPriority();
// Gives the calling thread the scheduling Saved again, as far as the process may.
void RestoreThreadPriority(const TThreadPriority& Saved);

}  // namespace KYR_runtime::detail::sys
