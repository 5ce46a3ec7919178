// System and disk information: drives, free space, environment variables, special
// directories and the program associated with a file extension, and pronounceable
// random passwords.
//
// Drives on Linux: there are no drive letters. Drive 2 (C:) stands for the root file
// system "/" and is the only drive: BuildDriveList lists "C:", GetDiskDriveType(2) is 3
// (fixed), DiskFreeExtended(2) is the free space of "/". Any other drive number has no
// root directory (type 1, free space -1); numbers above 25 have type 0.
//
// Drive-type codes: 0 type not determined, 1 no root directory, 2 removable, 3 fixed,
// 4 remote, 5 CD-ROM, 6 RAM disk.
#pragma once

#include <cstdint>

#include "KYR_runtime.h"

namespace KYR_filesys {

using KYR_runtime::String;
using KYR_runtime::TStringList;

// Clears List and adds the existing drives as letter and colon, in alphabetical order:
// on Linux just "C:", the root file system.
void BuildDriveList(TStringList& List);

// The drive-type code of drive Drive (0 is A, 2 is C): 3 (fixed) for drive 2, the root
// file system; 1 (no root directory) for the other drives up to 25; 0 above 25.
[[nodiscard]] int32_t GetDiskDriveType(uint8_t Drive);

// The bytes free for the caller on drive Drive: for drive 2 the space that unprivileged
// users may still fill on "/" (available blocks times fragment size). -1 for any other
// drive and when the file system cannot be asked. The value is a whole number.
[[nodiscard]] double DiskFreeExtended(uint8_t Drive);

// The value of the environment variable Name, or empty. Names match without regard to
// case (every letter, C.UTF-8 rules): when several variables match (Path and PATH), the
// one that comes last in the environment wins. A name that only begins another name
// (PAT for PATH) does not match. An empty name finds the entries that begin with "=".
// Names and values are decoded from their native bytes without loss.
[[nodiscard]] String GetEnviroVar(const String& Name);

// The directory of the system's shared libraries: the counterpart of the Windows system
// directory, where programs look for system libraries. On Linux it is the directory the
// C library was loaded from, links resolved: the multiarch directory on Debian
// (/usr/lib/x86_64-linux-gnu on x86-64), /usr/lib64 or /usr/lib on other systems; "/usr/lib"
// when it cannot be told. On systems with a merged /usr it lies in the directory of
// GetWindowsDir, as the system directory does on Windows. No trailing "/".
[[nodiscard]] String GetSystemDir();

// The directory for temporary files: $TMPDIR when it is set and not empty, else "/tmp",
// always with a trailing "/".
[[nodiscard]] String GetTempDir();

// The directory the operating system's programs, libraries and data are installed in,
// "/usr": the counterpart of the Windows directory. No trailing "/".
[[nodiscard]] String GetWindowsDir();

// The command line of the program that opens files with extension Ext (without its dot),
// as the desktop's MIME associations give it (GIO, freedesktop shared-mime-info and
// mimeapps.list), e.g. "gedit %U" for "txt". When no application is the default for the
// extension's content type, the result is the content type itself (text/plain), as the
// class name stands in on Windows. Empty for an extension of no known type, and for one
// holding "/" or a NUL character.
[[nodiscard]] String GetProgAssoc(const String& Ext);

// A pronounceable random password of Len characters (Len clamped into 4..14): letters
// alternating consonant ("bcdfghjklmnpqrstvwxz") and vowel ("aeiouy"), beginning with a
// vowel when Len is odd, and two random digits (00..99) inserted before the seventh letter
// or, in shorter words, appended. Draws from the runtime's generator (Random), which the
// library never seeds: seed RandSeed (or call Randomize) for a new sequence.
[[nodiscard]] String InventPassword(int32_t Len);

// As InventPassword(Len), then: with MixedCase each lower-case letter becomes upper case
// with probability 1/2; with SpecialChars each character is replaced with probability
// 1/5, by one of "_!$%#=" (6 chances in 16) or a digit (10 in 16).
[[nodiscard]] String InventPassword(int32_t Len, bool MixedCase, bool SpecialChars);

}  // namespace KYR_filesys
