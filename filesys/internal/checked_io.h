// Scopes for the file functions of the path and text-file utilities.
#pragma once

#include <cstdint>

#include "KYR_runtime.h"

namespace KYR_filesys::detail {

// Runs its scope with I/O checking on, whatever the caller chose, so that a failed file
// operation raises EInOutError. An error code the caller left pending is set aside
// meanwhile (it cannot make the scope's operations fail) and is pending again afterwards.
class TCheckedIO {
 public:
  TCheckedIO() { KYR_runtime::SetIOChecking(true); }
  TCheckedIO(const TCheckedIO&) = delete;
  TCheckedIO& operator=(const TCheckedIO&) = delete;

 private:
  KYR_runtime::LocalIOResult FAside;  // constructed first: saves, restores at the end
};

// Sets the process-wide file-open mode of untyped files for its lifetime.
class TFileModeScope {
 public:
  explicit TFileModeScope(uint8_t Mode) : FSaved(KYR_runtime::FileMode) {
    KYR_runtime::FileMode = Mode;
  }
  ~TFileModeScope() { KYR_runtime::FileMode = FSaved; }
  TFileModeScope(const TFileModeScope&) = delete;
  TFileModeScope& operator=(const TFileModeScope&) = delete;

 private:
  uint8_t FSaved;
};

}  // namespace KYR_filesys::detail
