// The failure path of KYR_ASSERT.
#include "internal/assert.h"

#include <cstdio>
#include <cstdlib>

namespace KYR_runtime::detail {

void AssertFailed(const char* Condition, const char* Message, const char* File, int Line) noexcept {
  std::fprintf(stderr, "%s:%d: invariant broken: %s (%s)\n", File, Line, Message, Condition);
  std::abort();
}

}  // namespace KYR_runtime::detail
