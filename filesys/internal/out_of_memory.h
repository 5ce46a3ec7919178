// Internal: memory exhaustion of the text-file functions as the module's own error.
#pragma once

#include <new>
#include <stdexcept>
#include <utility>

#include "KYR_filesys_error.h"

namespace KYR_filesys::detail {

// Runs Body and returns its result. Running out of memory (a line longer than the
// memory can hold) leaves as EKYRFileSysError "Not enough memory to read " + What,
// rather than as std::bad_alloc, which callers of a file function do not expect.
template <class TBody>
auto ReportingMemory(const KYR_runtime::String& What, TBody&& Body) -> decltype(Body()) {
  try {
    return std::forward<TBody>(Body)();
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  throw EKYRFileSysError(u"Not enough memory to read " + What);
}

}  // namespace KYR_filesys::detail
