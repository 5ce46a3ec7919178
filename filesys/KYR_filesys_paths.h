// Path and file-name utilities: functions that take apart and rewrite the text of a path,
// and small probes that ask the file system one question about one path.
//
// The text functions keep the drive-and-backslash rules of the original library (a
// drive letter and a colon, "\" separators; a few also accept "/", as each says), so they
// give the same results for the same text on every platform. The probes work on native
// Linux paths: "/" separates, names are compared as stored, name masks ("*", "?", "*.*")
// match without regard to case, and attributes are those of KYR_runtime_files.h (hidden =
// name begins with "."; a symbolic link to a directory is no directory to a walk).
// No function here raises EKYRFileSysError.
#pragma once

#include <cstdint>

#include "KYR_runtime.h"

namespace KYR_filesys {

using KYR_runtime::String;

// --- Text of a path -------------------------------------------------------------------

// The name without its extension: the first dot of the file-name part and what follows
// it are removed, at most 255 characters in all (a longer rest keeps its excess). Dots in
// the directory part stay: C:\old.dir\file.tar.gz gives C:\old.dir\file. Leading dots of
// the file-name part begin no extension, as they mark a hidden name on Linux (or are "."
// and ".."): .bashrc and dir/.bashrc stay as they are, .config.ini gives .config.
[[nodiscard]] String StripExtension(const String& FileName);
// The file-name part: everything after the last separator or drive colon.
[[nodiscard]] String StripPath(const String& FileName);
// The parent directory with its trailing separator ("\" or "/"): C:\dir\sub\ and
// C:\dir\sub give C:\dir\; C:\ and a name without separator give "".
[[nodiscard]] String ParentDir(const String& Path);
// True for a drive root such as C:\ and for "/", the root of the file system that C:
// stands for (blanks around them allowed); C:, C:\x and /usr are not.
[[nodiscard]] bool IsRootDir(const String& Path);
// The 0-based drive number of a path beginning with a letter and ":" (C:\x gives 2); 0
// when the character before the colon is no letter; -1 without a colon at position 2.
[[nodiscard]] int32_t ExtractDrive(const String& Path);
// The path shortened for display: directory names are replaced by "..", from the left,
// until the result is shorter than MaxLength or only the first component and the file
// name are left. The separator is "\" when the path holds one, else "/".
[[nodiscard]] String AbridgeFilePath(const String& Path, int32_t MaxLength);
// True when every character is one an 8.3 path may hold and every part, ended by "\" (or,
// after the last "\", by "."), is at most 9 characters long including that separator.
[[nodiscard]] bool IsDOS83Path(const String& Path);
// The file name with Text inserted before the first dot of its name part, or appended to
// a name part without dot: _old into C:\a\data.tar.gz gives C:\a\data_old.tar.gz.
[[nodiscard]] String InsertBeforeFileExt(const String& Text, const String& FileName);
// The file name with DefaultExt added (with a dot put in front unless it has one) when the
// name has no extension; a name ending in "." counts as having one.
[[nodiscard]] String EnsureDefaultFileExt(const String& FileName, const String& DefaultExt);

// --- Asking the file system -----------------------------------------------------------

// The absolute path with each component spelled as stored: each one is looked up in its
// directory, the exact name first, then without regard to case (hidden entries and links
// included). When a component cannot be found the expanded path comes back unchanged.
[[nodiscard]] String DOSToWinPath(const String& Path);
// Renames every entry that matches the name mask of FileMask (ASCII case only changes) to
// upper or lower case, and continues in each matching entry that is a plain directory
// (not hidden, not read-only, no link). The entries of a directory are listed before any
// is renamed. A refused rename (for one, because an entry of the new name exists, or in
// a directory without write permission) raises EInOutError naming the entry; the entries
// not reached yet stay as they are.
// - The directory part of the mask is opened as given (links in it followed); a missing
//   or unreadable one renames nothing. Below it nothing is reached through a link: a
//   symbolic link is renamed itself and never entered, also when a directory is swapped
//   for a link while the walk runs, as each rename acts on an entry of the directory the
//   walk holds open and each subdirectory is opened relative to it without following
//   links. Nothing outside the tree is ever renamed.
// - A subdirectory that cannot be read or entered changes case but is not walked.
// - Names that are no valid UTF-8 change in their ASCII letters only; their other bytes
//   stay as they are.
// - No path limit applies below the directory part; one descriptor is held per level,
//   and a level the process has no descriptor left for is not walked.
void SetAllFilenameCase(const String& FileMask, bool Upper);
// True when DirName names an existing directory (a symbolic link to one counts); false
// for the empty name.
[[nodiscard]] bool DirExists(const String& DirName);
// True unless the directory holds an entry (hidden ones included); a missing or
// unreadable directory counts as empty, and "" means the current directory.
[[nodiscard]] bool DirEmpty(const String& DirName);
// True when no file can be created in the directory (also when it does not exist). The
// probe file is created under a new unique name beginning with "$%$LO%$.$$$", so an
// existing file is never touched, and deleted again; EInOutError when it cannot be
// deleted. "" means the current directory.
[[nodiscard]] bool DirIsReadOnly(const String& DirName);
// True when no file can be created in the root of the drive (2 = C: = the root file
// system, the only drive; every other number gives true). Never raises.
[[nodiscard]] bool DiskIsReadOnly(uint8_t Drive);
// The first ordinary file (not hidden, no directory, no link to one) matching the mask,
// in the mask's directory and then, depth first in listing order, in its plain
// subdirectories (see SetAllFilenameCase); the directory part as given, the name as
// stored. Empty when nothing matches.
[[nodiscard]] String FileDetect(const String& FileMask);
// The size of the file (after links) as the low 32 bits taken as signed: a file of 2^31
// bytes gives -2147483648. 0 for a directory, -1 when there is no such entry. A name
// holding "*" or "?" is a mask: the size of its first match in listing order (hidden
// entries and directories included), or of the entry bearing the mask as its very name
// when there is one; a plain name must match as stored.
[[nodiscard]] int32_t GetFileSize(const String& FileName);

}  // namespace KYR_filesys
