// KYR_ASSERT: in the builds that check invariants, a broken one stops the program with
// its message, its condition and its place; elsewhere nothing is evaluated.
#include <gtest/gtest.h>

#include "runtime/internal/assert.h"

namespace {

#if defined(KYR_ENABLE_ASSERTS)

TEST(KyrAssertDeathTest, ABrokenInvariantReportsItsMessageConditionAndPlace) {
  const int Index = 5;
  const int Size = 3;
  EXPECT_DEATH(KYR_ASSERT(Index < Size, "the index lies inside its buffer"),
               "assert_test\\.cpp:[0-9]+: invariant broken: the index lies inside its "
               "buffer \\(Index < Size\\)");
}

TEST(KyrAssert, AHoldingInvariantGoesOn) {
  int Evaluated = 0;
  KYR_ASSERT(++Evaluated == 1, "evaluated once");
  EXPECT_EQ(Evaluated, 1);
}

#else

TEST(KyrAssert, IsCompiledOutWithoutChecks) {
  int Evaluated = 0;
  KYR_ASSERT(++Evaluated > 5, "never evaluated here");
  EXPECT_EQ(Evaluated, 0);
}

#endif

}  // namespace
