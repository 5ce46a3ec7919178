// I/O error recording and raising for the runtime's Pascal-style file operations, and the
// pieces of opening and erasing they share. Not part of the public interface.
#pragma once

#include <cstdint>
#include <string>

#include "KYR_runtime_strings.h"

namespace KYR_runtime::detail {

// Start of a Pascal-style file operation. Returns true when it may run. While an error
// code is pending the operation must do nothing: with checking off it returns false;
// with checking on the pending error is raised now (and cleared), so it is never lost.
bool IOBegin();

// Fails the current operation: raises EInOutError with checking on, records the code
// (and its message) for IOResult otherwise. Err, when not 0, is the errno whose text
// the message adds.
void IOFail(int32_t Code, const String& FileName, int Err = 0);

// Records a failure where nothing may be raised (a destructor), whatever the checking
// setting: IOResult reports it, and with checking on the thread's next file operation
// raises it.
void IORecord(int32_t Code, const String& FileName, int Err = 0) noexcept;

// The message of an I/O error code, with the file name and the system's reason if given.
[[nodiscard]] String IOErrorMessage(int32_t Code, const String& FileName, int Err = 0);

// The system's text for errno Err ("No space left on device").
[[nodiscard]] String SystemReason(int Err);

// Maps errno to a Pascal I/O code; Fallback for errors without a closer meaning
// (100 for reading, 101 for writing).
[[nodiscard]] int32_t ErrnoToIOCode(int Err, int32_t Fallback);

// The code of a failed open of Native: as ErrnoToIOCode, but a missing directory on the
// way is 3 (path not found) rather than 2.
[[nodiscard]] int32_t OpenErrorCode(int Err, const std::string& Native, int32_t Fallback);

// Opens the file of a text or untyped file with sys::of... Flags: an existing one unless
// Flags holds ofCreate. On failure reports the I/O error (code from OpenErrorCode with
// Fallback) and returns -1.
int OpenPascalFile(const String& FileName, uint32_t Flags, int32_t Fallback);

// Deletes a file for Erase; a read-only file is refused with error 5.
void EraseNamed(const String& FileName);

}  // namespace KYR_runtime::detail
