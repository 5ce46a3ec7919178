// The exception class of the file-system module.
#pragma once

#include "KYR_kyrbase_core.h"

namespace KYR_filesys {

// Raised for misuse of the universal save dialog (TUnivSaveDialog).
class EKYRFileSysError : public KYR_kyrbase::EKYRError {
 public:
  using EKYRError::EKYRError;
};

}  // namespace KYR_filesys
