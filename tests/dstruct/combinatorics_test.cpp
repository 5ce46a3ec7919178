// Combinations and permutations of 1..n, arrays outside the contract, and the nearest
// array value.
#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <vector>

#include "KYR_dstruct.h"

using namespace KYR_runtime;
using namespace KYR_dstruct;

namespace {

using Arrangement = std::vector<int>;

// Builds the layout both calls work on: byte 0 holds the count and bytes 1 to count hold the
// numbers, while the value-initialized rest stays zero, so {2, 5} starts 2, 2, 5, 0.
TCombination Make(const Arrangement& Values) {
  TCombination C{};
  C[0] = static_cast<uint8_t>(Values.size());
  for (size_t I = 0; I < Values.size(); ++I) C[I + 1] = static_cast<uint8_t>(Values[I]);
  return C;
}

Arrangement Read(const TCombination& C) {
  // Copies only the count bytes after byte 0, so two states compare equal whenever their counted
  // numbers agree, whatever lies beyond them.
  return Arrangement(C.begin() + 1, C.begin() + 1 + C[0]);
}

Arrangement Identity(int n) {
  Arrangement A;
  // For n of 0 or less the loop does not run, and Make turns the empty arrangement into a count of
  // 0.
  for (int I = 1; I <= n; ++I) A.push_back(I);
  return A;
}

// Every combination from 1..k on, until the call says there is none.
std::vector<Arrangement> AllCombinations(int k, int n) {
  // Starts at 1..k, the first combination in lexicographic order, and records the start too, so
  // the list length is the number of k-subsets of 1..n.
  TCombination C = Make(Identity(k));
  std::vector<Arrangement> Seen = {Read(C)};
  while (NextCombination(C, n)) Seen.push_back(Read(C));
  // The last call returned false, and equality with the last recorded state shows it left the
  // array as it was.
  EXPECT_EQ(Read(C), Seen.back());  // the failing call changes nothing
  return Seen;
}

std::vector<Arrangement> AllPermutations(int n) {
  TCombination C = Make(Identity(n));
  // Starts from 1..n; the tests below fix the order the calls produce, which ends at n..1.
  std::vector<Arrangement> Seen = {Read(C)};
  while (NextPermutation(C)) Seen.push_back(Read(C));
  EXPECT_EQ(Read(C), Seen.back());
  return Seen;
}

}  // namespace

TEST(Combinatorics, CombinationSequences) {
  EXPECT_EQ(AllCombinations(2, 4),
            (std::vector<Arrangement>{{1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}}));
  EXPECT_EQ(AllCombinations(1, 3), (std::vector<Arrangement>{{1}, {2}, {3}}));
  // With k equal to n there is one subset, so the first call already returns false.
  EXPECT_EQ(AllCombinations(4, 4), (std::vector<Arrangement>{{1, 2, 3, 4}}));
  const auto Three = AllCombinations(3, 5);
  // 5 choose 3 is 10, and the last subset holds the three largest numbers.
  EXPECT_EQ(Three.size(), 10u);
  EXPECT_EQ(Three.back(), (Arrangement{3, 4, 5}));
  // Every subset once, in lexicographic order.
  const auto Many = AllCombinations(4, 12);
  // 12 choose 4 is 12 * 11 * 10 * 9 / 24 = 495.
  EXPECT_EQ(Many.size(), 495u);
  // Vectors of int compare lexicographically, so this checks the sequence order, and the set size
  // below rules out repeats.
  EXPECT_TRUE(std::is_sorted(Many.begin(), Many.end()));
  EXPECT_EQ(std::set<Arrangement>(Many.begin(), Many.end()).size(), Many.size());
  // The whole byte range.
  EXPECT_EQ(AllCombinations(1, 255).size(), 255u);
  EXPECT_EQ(AllCombinations(254, 255).size(), 255u);
}

TEST(Combinatorics, PermutationSequences) {
  EXPECT_EQ(
      AllPermutations(3),
      (std::vector<Arrangement>{{1, 2, 3}, {2, 1, 3}, {2, 3, 1}, {1, 3, 2}, {3, 1, 2}, {3, 2, 1}}));
  EXPECT_EQ(AllPermutations(2), (std::vector<Arrangement>{{1, 2}, {2, 1}}));
  EXPECT_EQ(AllPermutations(1), (std::vector<Arrangement>{{1}}));
  const auto Four = AllPermutations(4);
  EXPECT_EQ(
      std::vector<Arrangement>(Four.begin(), Four.begin() + 6),
      (std::vector<Arrangement>{
          {1, 2, 3, 4}, {2, 1, 3, 4}, {2, 3, 1, 4}, {2, 3, 4, 1}, {1, 3, 2, 4}, {3, 1, 2, 4}}));
  for (int n : {4, 6}) {
    const auto All = AllPermutations(n);
    // 4! is 24 and 6! is 720; a set of the same size shows each permutation appears exactly once.
    const size_t Factorial = n == 4 ? 24 : 720;
    EXPECT_EQ(All.size(), Factorial);
    EXPECT_EQ(std::set<Arrangement>(All.begin(), All.end()).size(), Factorial);
    // The sequence ends at the descending arrangement, where the next call returns false.
    Arrangement Reversed = Identity(n);
    std::reverse(Reversed.begin(), Reversed.end());
    EXPECT_EQ(All.back(), Reversed);
  }
  // A large permutation steps without reading past its numbers.
  TCombination Big = Make(Identity(255));
  // 255! is far beyond 1000 steps, so every call must succeed; ASSERT_TRUE stops at the first
  // failure.
  for (int I = 0; I < 1000; ++I) ASSERT_TRUE(NextPermutation(Big));
}

// Arrays outside the contract give false at once and stay as they are.
TEST(Combinatorics, ArraysOutsideTheContract) {
  // Cases in order: empty, more numbers than n, n above 255, descending, repeated, a zero, a
  // number above n, and a negative n.
  const struct {
    Arrangement Values;
    int32_t n;
  } BadCombinations[] = {
      {{}, 5},     {{1, 2, 3}, 2}, {{1, 2}, 256}, {{2, 1}, 4},
      {{1, 1}, 4}, {{0, 1}, 4},    {{1, 9}, 4},   {{1, 2}, -1},
  };
  for (const auto& B : BadCombinations) {
    TCombination C = Make(B.Values);
    const TCombination Before = C;
    EXPECT_FALSE(NextCombination(C, B.n)) << B.Values.size() << " of " << B.n;
    EXPECT_EQ(C, Before);
  }
  // A permutation must hold 1..count once each: empty, a repeat, 4 in a count of 3, a zero, and a
  // repeat.
  const Arrangement BadPermutations[] = {{}, {1, 1, 3}, {1, 2, 4}, {0, 1}, {2, 2}};
  for (const auto& B : BadPermutations) {
    TCombination C = Make(B);
    const TCombination Before = C;
    EXPECT_FALSE(NextPermutation(C));
    EXPECT_EQ(C, Before);
  }
  // A count of 255 reads only the 255 numbers behind it.
  TCombination Junk;
  // Count 255 followed by 255 copies of 255 is neither a permutation of 1..255 nor a strictly
  // increasing combination.
  Junk.fill(255);
  EXPECT_FALSE(NextPermutation(Junk));
  EXPECT_FALSE(NextCombination(Junk, 255));
}

TEST(Combinatorics, NearestArrayValue) {
  const std::vector<double> D = {1.0, 2.0, 3.0};
  EXPECT_EQ(IndexOfNearestArrayValue(2.5, D), 1);  // equally near: the first wins
  EXPECT_EQ(IndexOfNearestArrayValue(2.9, D), 2);
  // Far below every value, the smallest value at index 0 is nearest.
  EXPECT_EQ(IndexOfNearestArrayValue(-1e9, D), 0);
  EXPECT_EQ(IndexOfNearestArrayValue(1.0, std::vector<double>{}), -1);
  const double Inf = std::numeric_limits<double>::infinity();
  const double NaN = std::numeric_limits<double>::quiet_NaN();
  // With infinity, NaN and 1.7e308 no index is returned; the next line shows NaN is passed over
  // while 1.6e308 is still chosen.
  EXPECT_EQ(IndexOfNearestArrayValue(0.0, std::vector<double>{Inf, NaN, 1.7e308}), -1);
  EXPECT_EQ(IndexOfNearestArrayValue(0.0, std::vector<double>{NaN, 1.6e308}), 1);

  const std::vector<int32_t> I = {5, -5};
  // 5 and -5 are both 5 from 0, so the first, index 0, wins.
  EXPECT_EQ(IndexOfNearestArrayValue(0, I), 0);
  EXPECT_EQ(IndexOfNearestArrayValue(10, std::vector<int32_t>{}), -1);
  // Exact differences: no wrap-around at the ends of the range.
  EXPECT_EQ(IndexOfNearestArrayValue(-1, std::vector<int32_t>{2147483647, 0}), 1);
  // From the int32 minimum the distance is 4294967295, so 0 at distance 2147483647 is nearer and
  // index 1 wins.
  EXPECT_EQ(IndexOfNearestArrayValue(2147483647, std::vector<int32_t>{-2147483647 - 1, 0}), 1);
}
