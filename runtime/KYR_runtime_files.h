// File handles, file names and file search.
//
// Paths are native ("/" separated). The name functions also accept "\" as a separator
// and ":" as the colon of a drive prefix at position 2, so Windows-style paths split the
// same way. File attributes map onto Linux as: read-only = no owner write permission,
// hidden = name begins with "." (but not "." and ".."), directory, archive = regular file.
// A symbolic link shows the attributes, size and time of the file it leads to; a link to
// a directory shows faDirectory | faSymLink, as a directory link does on Windows, so that
// listings and counts take it for a directory, never for a file; a dangling link and
// every other special entry (FIFO, socket, device) show faSysFile. A walker descends only
// into entries with faDirectory and without faSymLink, so it never follows a link, and
// deleting a link removes the link itself.
//
// File names are mapped to native names without loss (NativeToString, StringToNative):
// a name that is not valid UTF-8 comes back with each stray byte as U+DC80..U+DCFF and
// reaches the same file again. A name no native name can express (one holding U+0000 or
// another unpaired surrogate) names no file: opening fails, queries report "not there".
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "KYR_runtime_objects.h"

namespace KYR_runtime {

// The separator of directories in a path.
inline constexpr Char PathDelim = u'/';

// --- File handles ------------------------------------------------------------

// A handle of an open file (a file descriptor).
using THandle = int32_t;
// The handle the open functions return on failure.
inline constexpr THandle INVALID_HANDLE_VALUE = -1;

// Opens with an fmOpen... mode (see KYR_runtime_streams.h); INVALID_HANDLE_VALUE on failure,
// also for a directory.
[[nodiscard]] THandle FileOpen(const String& FileName, uint32_t Mode);
// Creates or truncates for reading and writing; INVALID_HANDLE_VALUE on failure.
[[nodiscard]] THandle FileCreate(const String& FileName);
// Byte counts; -1 on failure. FileRead makes one read (fewer bytes only at the end of
// a file, or from a pipe); FileWrite writes all bytes unless the system fails.
[[nodiscard]] int32_t FileRead(THandle Handle, void* Buffer, int32_t Count);
// Writes Count bytes of Buffer: the count written, or -1 on failure.
[[nodiscard]] int32_t FileWrite(THandle Handle, const void* Buffer, int32_t Count);
// Origin 0 start, 1 current, 2 end; returns the new position or -1.
[[nodiscard]] int64_t FileSeek(THandle Handle, int64_t Offset, int32_t Origin);
// Closes the handle.
void FileClose(THandle Handle);
// Modification time as a packed DOS date-time (local time); -1 on failure.
[[nodiscard]] int32_t FileGetDate(THandle Handle);
// Sets the modification time from a packed DOS date-time; 0 or an error code (87 for a
// value that is no valid date and time).
[[nodiscard]] int32_t FileSetDate(THandle Handle, int32_t Age);
[[nodiscard]] int32_t FileSetDate(const String& FileName, int32_t Age);
// Packed DOS date-time of a named file; -1 when it does not exist or is a directory.
[[nodiscard]] int32_t FileAge(const String& FileName);

// True when Handle is open on a terminal (0, 1 and 2 are standard input, output and
// error).
[[nodiscard]] bool IsTerminal(THandle Handle);

// The whole content of a file as read-only bytes. A regular file is mapped into memory,
// so its pages are read as they are first touched; anything else (a pipe, a device,
// standard input) is read to its end into memory.
class TMappedFile {
 public:
  TMappedFile() = default;
  ~TMappedFile();
  TMappedFile(const TMappedFile&) = delete;
  TMappedFile& operator=(const TMappedFile&) = delete;

  // Releases any earlier content and takes that of the file FileName: 0, or the system's
  // error number (errno) of the failure, EISDIR for a directory.
  [[nodiscard]] int32_t Open(const String& FileName);
  // The same for an open handle: its content from where it stands to the end (read, or
  // mapped when it is a regular file), the handle left at the end. The handle stays open
  // and belongs to the caller.
  [[nodiscard]] int32_t OpenHandle(THandle Handle);
  // Releases the content; Data() is then empty.
  void Close();

  // The content, Size() bytes; empty when none is held.
  [[nodiscard]] const char* Data() const { return FData; }
  // The length of the content in bytes.
  [[nodiscard]] size_t Size() const { return FSize; }
  // Gives the memory of the whole pages inside [From, To) back to the system when the
  // file is mapped (reading them again reads the file again); no effect otherwise.
  void Release(size_t From, size_t To) const;

 private:
  const void* FMap = nullptr;  // the mapping, or null when the content was read
  size_t FMapSize = 0;         // the bytes mapped: the whole file, FData may start later
  std::string FRead;           // the content read
  const char* FData = "";
  size_t FSize = 0;
};

// --- Attributes ----------------------------------------------------------------

// Read-only: not writable by its owner.
inline constexpr int32_t faReadOnly = 0x01;
// A name starting with "." (other than "." and "..").
inline constexpr int32_t faHidden = 0x02;
// Neither a regular file nor a directory (a device, a FIFO, a socket, a broken link).
inline constexpr int32_t faSysFile = 0x04;
// A volume label; never set on Linux.
inline constexpr int32_t faVolumeID = 0x08;
// A directory.
inline constexpr int32_t faDirectory = 0x10;
// A regular file.
inline constexpr int32_t faArchive = 0x20;
// With faDirectory: a link to a directory.
inline constexpr int32_t faSymLink = 0x400;
// Every attribute bit: with FindFirst, find every entry.
inline constexpr int32_t faAnyFile = 0x1FF;

// Attributes of a file or directory; -1 when it does not exist.
[[nodiscard]] int32_t FileGetAttr(const String& FileName);
// Sets the read-only bit (the only one Linux can change); 0 or an error code.
[[nodiscard]] int32_t FileSetAttr(const String& FileName, int32_t Attr);

// --- File names --------------------------------------------------------------

// An absolute, normalised form of a path ("." and ".." resolved textually).
[[nodiscard]] String ExpandFileName(const String& FileName);
// Everything up to and including the last separator or drive colon.
[[nodiscard]] String ExtractFilePath(const String& FileName);
// ExtractFilePath without its trailing separator (unless it is the root or follows a
// drive colon).
[[nodiscard]] String ExtractFileDir(const String& FileName);
// Everything after the last separator or drive colon.
[[nodiscard]] String ExtractFileName(const String& FileName);
// From the last "." of the name part to the end; empty when the name has no ".".
[[nodiscard]] String ExtractFileExt(const String& FileName);
// FileName with its extension (see ExtractFileExt) replaced by Extension.
[[nodiscard]] String ChangeFileExt(const String& FileName, const String& Extension);
// S with "/" appended unless it ends with "/" or "\".
[[nodiscard]] String IncludeTrailingPathDelimiter(const String& S);
// S without one trailing "/" or "\"; the root "/" stays as it is.
[[nodiscard]] String ExcludeTrailingPathDelimiter(const String& S);

// True for a file that is no directory (links followed).
[[nodiscard]] bool FileExists(const String& FileName);
// With FollowLink false, a symbolic link to a directory does not count.
[[nodiscard]] bool DirectoryExists(const String& Directory, bool FollowLink = true);
// Deletes a file or a symbolic link (never what it points to). A read-only file is
// protected and not deleted, as on systems with a read-only attribute.
[[nodiscard]] bool DeleteFile(const String& FileName);
// Renames; false when NewName exists already (it is never replaced).
[[nodiscard]] bool RenameFile(const String& OldName, const String& NewName);
// Creates one directory; false when it exists or cannot be made.
[[nodiscard]] bool CreateDir(const String& Dir);
// Removes an empty directory; false when that fails.
[[nodiscard]] bool RemoveDir(const String& Dir);
// Creates a new empty file Dir/Prefix + a unique suffix (Dir empty: the current
// directory), readable and writable by the owner only, and returns its name; empty when
// it cannot be created. The caller deletes it.
[[nodiscard]] String CreateTempFile(const String& Dir, const String& Prefix);
// Creates the directory and every missing parent; false when that fails.
[[nodiscard]] bool ForceDirectories(const String& Dir);
// Removes an empty directory; failures go through I/O checking.
void RmDir(const String& Dir);
// The current directory; empty when it cannot be found (it was removed).
[[nodiscard]] String GetCurrentDir();

// --- File search ---------------------------------------------------------------

// One entry found by FindFirst and FindNext, and the state of the search.
struct TSearchRec {
  int32_t Time = 0;         // packed DOS date-time
  int64_t Size = 0;         // size in bytes (0 for a directory)
  int32_t Attr = 0;         // attributes (faArchive, faDirectory, ...)
  String Name;              // the name, without the directory
  int32_t ExcludeAttr = 0;  // attributes that exclude an entry, from FindFirst's Attr
  struct State;
  std::shared_ptr<State> FindHandle;  // open search; released by FindClose
};

// Error code of FindFirst and FindNext when nothing (more) matches.
inline constexpr int32_t ERROR_NO_MORE_FILES = 18;

// Starts a search for Path = directory + name mask ("*" and "?"; "*.*" matches every
// name; the mask ignores case). Attr selects what is found beside ordinary files:
// faDirectory adds directories, faHidden hidden entries, faAnyFile everything; faArchive
// alone finds ordinary files only. An entry is found when its attributes share no bit
// with ExcludeAttr = ~Attr & (faHidden | faSysFile | faVolumeID | faDirectory). The
// entries "." and ".." are never returned. Names come as stored, in the order the
// directory lists them. An entry whose status cannot be read (in a directory that can be
// listed but not entered, mode 0600) is still found: with its name, the attributes its
// listing tells (faDirectory, faArchive, faSysFile for links and special files, 0 when
// it tells none, plus faHidden by name), Size 0 and Time 0 (no valid date-time). Returns
// 0 and fills F, or an error code: 18 when nothing matches, 3 when the directory does
// not exist, 5 when it cannot be read, 100 when the listing fails on the way.
[[nodiscard]] int32_t FindFirst(const String& Path, int32_t Attr, TSearchRec& F);
// The next entry: 0, 18 when there is none (also after FindClose), or an error code as
// FindFirst's when the listing fails.
[[nodiscard]] int32_t FindNext(TSearchRec& F);
// Ends the search; harmless on a search that failed or was closed already.
void FindClose(TSearchRec& F);
// True when Name matches the mask ("*" any run, "?" one character), ignoring case;
// "*.*" matches every name, also names without a dot.
[[nodiscard]] bool MatchesMask(const String& Name, const String& Mask);

}  // namespace KYR_runtime
