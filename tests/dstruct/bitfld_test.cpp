// TBitFld: single bits, counting, searching and listing on small and large fields,
// growth, random filling, combination and copying.
#include <gtest/gtest.h>

#include <vector>

#include "Expect.h"
#include "KYR_dstruct.h"
#include "assign_to_cases.h"

using namespace KYR_runtime;
using namespace KYR_dstruct;
using KYR_kyrbase::TIntArray;

namespace {

// The bits 0..Size one by one.
std::vector<bool> BitsOf(const TBitFld& F) {
  std::vector<bool> Bits;
  for (int32_t I = 0; I <= F.Size(); ++I) Bits.push_back(F.Bit(I));
  return Bits;
}

// Sets bits pseudo-randomly (about one in Density) without the field's own generator.
void Scatter(TBitFld& F, uint32_t Seed, uint32_t Density) {
  for (int32_t I = 0; I <= F.Size(); ++I) {
    Seed = Seed * 1664525u + 1013904223u;
    F.SetBit(I, (Seed >> 16) % Density == 0);
  }
}

int32_t CountOf(const std::vector<bool>& Bits, bool State) {
  return static_cast<int32_t>(std::count(Bits.begin(), Bits.end(), State));
}

}  // namespace

TEST(BitFld, NewFieldAndOutOfRangeBits) {
  TBitFld F;
  EXPECT_EQ(F.Size(), 1000);
  EXPECT_EQ(F.CountTrueBits(), 0);
  EXPECT_EQ(F.FirstTrueBit(), -1);
  F.SetBit(1000, true);
  EXPECT_TRUE(F.Bit(1000));
  for (int32_t ix : {1001, -1, 1 << 30}) {
    F.SetBit(ix, true);
    F.ToggleBit(ix);
    EXPECT_FALSE(F.Bit(ix));
  }
  EXPECT_EQ(F.CountTrueBits(), 1);
  F.SetSize(0);
  F.SetSize(-3);
  EXPECT_EQ(F.Size(), 1000);
}

TEST(BitFld, TopBitOfASmallField) {
  TBitFld F;
  F.SetSize(10);
  F.SetBit(10, true);
  EXPECT_EQ(F.CountTrueBits(), 1);
  EXPECT_EQ(F.FirstTrueBit(), 10);
  TIntArray List = {99};
  F.MakeListOfBits(List, true);
  EXPECT_EQ(List, TIntArray({10}));
  F.MakeListOfBits(List, false);
  EXPECT_EQ(List, TIntArray({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  F.Clear();
  F.Invert();
  EXPECT_EQ(F.CountTrueBits(), 11);
  F.MakeListOfBits(List, false);
  EXPECT_TRUE(List.empty());
  F.ToggleBit(0);
  EXPECT_EQ(F.FirstTrueBit(), 1);
}

// Counting, searching and listing, which work a word at a time, agree with the single
// bits on fields of every size around the word and byte edges.
TEST(BitFld, CountSearchAndListAgreeWithTheBits) {
  TBitFld F;
  for (int32_t Size : {1, 7, 8, 9, 63, 64, 65, 127, 128, 129, 200, 1001, 100003}) {
    for (uint32_t Density : {1u, 2u, 97u, 100000u}) {
      F.SetSize(Size);
      Scatter(F, Size * 31 + Density, Density);
      const std::vector<bool> Bits = BitsOf(F);
      ASSERT_EQ(F.CountTrueBits(), CountOf(Bits, true)) << Size << "/" << Density;
      const auto First = std::find(Bits.begin(), Bits.end(), true);
      EXPECT_EQ(F.FirstTrueBit(), First == Bits.end() ? -1 : First - Bits.begin());
      TIntArray On, Off;
      F.MakeListOfBits(On, true);
      F.MakeListOfBits(Off, false);
      ASSERT_EQ(On.size() + Off.size(), Bits.size());
      for (int32_t I : On) ASSERT_TRUE(Bits[I]);
      for (int32_t I : Off) ASSERT_FALSE(Bits[I]);
      EXPECT_TRUE(std::is_sorted(On.begin(), On.end()));
    }
  }
  // A single bit at the far end of a large field.
  F.SetSize(10000000);
  F.Clear();
  F.SetBit(9999999, true);
  EXPECT_EQ(F.FirstTrueBit(), 9999999);
  EXPECT_EQ(F.CountTrueBits(), 1);
}

// Storage bits written by whole-byte operations or left from before a shrink never
// come back as bits when the field grows.
TEST(BitFld, GrowingStartsWithClearedBits) {
  TBitFld F;
  F.SetSize(10);
  F.Invert();  // also sets the storage bits 11..15
  F.SetSize(20);
  EXPECT_EQ(F.CountTrueBits(), 11);
  EXPECT_EQ(F.FirstTrueBit(), 0);
  F.SetSize(3);
  F.SetSize(100);
  EXPECT_EQ(F.CountTrueBits(), 4);
  F.RandomFill(100.0);  // every storage byte 255
  F.SetSize(50);
  F.SetSize(64);
  EXPECT_EQ(F.CountTrueBits(), 51);
  for (int32_t I = 51; I <= 64; ++I) EXPECT_FALSE(F.Bit(I)) << I;
}

TEST(BitFld, RandomFill) {
  RandSeed = 12345;
  TBitFld F;
  F.SetSize(10);
  const struct {
    int32_t NBits;
    int32_t Set;  // above Size div 2 the filling from a full field sets NBits + 1
  } Counts[] = {{3, 3}, {5, 5}, {6, 7}, {8, 9}, {10, 11}, {-5, 0}, {0, 0}, {50, 11}};
  for (const auto& C : Counts) {
    F.RandomFill(C.NBits);
    EXPECT_EQ(F.CountTrueBits(), C.Set) << C.NBits;
  }
  const struct {
    double Percent;
    int32_t Set;
  } Percents[] = {{50.0, 5}, {25.0, 2}, {100.0, 11}, {250.0, 11}, {0.0, 0}, {-1.0, 0}};
  for (const auto& P : Percents) {
    F.RandomFill(P.Percent);
    EXPECT_EQ(F.CountTrueBits(), P.Set) << P.Percent;
  }
  F.RandomFill(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(F.CountTrueBits(), 0);
  // Large fields take both directions; the count is exact, both ends are reachable.
  F.SetSize(100000);
  F.RandomFill(30000);
  EXPECT_EQ(F.CountTrueBits(), 30000);
  F.RandomFill(80000);
  EXPECT_EQ(F.CountTrueBits(), 80001);
  F.SetSize(2);
  bool Seen[3] = {};
  for (int I = 0; I < 200; ++I) {
    F.RandomFill(1);
    Seen[F.FirstTrueBit()] = true;
  }
  EXPECT_TRUE(Seen[0] && Seen[1] && Seen[2]);
}

TEST(BitFld, CombineWith) {
  TBitFld A, B;
  A.SetSize(70);
  B.SetSize(70);
  Scatter(A, 1, 2);
  Scatter(B, 2, 2);
  const std::vector<bool> X = BitsOf(A), Y = BitsOf(B);
  const struct {
    TLogicOp Op;
    bool (*Rule)(bool, bool);
  } Ops[] = {
      {loAND, [](bool a, bool b) { return a && b; }},
      {loOR, [](bool a, bool b) { return a || b; }},
      {loXOR, [](bool a, bool b) { return a != b; }},
      {loANDNot, [](bool a, bool b) { return a && !b; }},
      {loORNot, [](bool a, bool b) { return a || !b; }},
      {loXORNot, [](bool a, bool b) { return a == b; }},
      {static_cast<TLogicOp>(6), [](bool a, bool) { return a; }},
  };
  for (const auto& O : Ops) {
    TBitFld R;
    R.Clone(&A);
    R.CombineWith(B, O.Op);
    std::vector<bool> Want;
    for (size_t I = 0; I < X.size(); ++I) Want.push_back(O.Rule(X[I], Y[I]));
    EXPECT_EQ(BitsOf(R), Want) << static_cast<int>(O.Op);
  }
  EXPECT_EQ(BitsOf(B), Y);  // the second operand stays as it was
  // Different sizes: nothing happens. With itself: AND NOT clears, XOR NOT sets all.
  TBitFld C;
  C.SetSize(71);
  A.CombineWith(C, loAND);
  EXPECT_EQ(BitsOf(A), X);
  A.CombineWith(A, loANDNot);
  EXPECT_EQ(A.CountTrueBits(), 0);
  B.CombineWith(B, loXORNot);
  EXPECT_EQ(B.CountTrueBits(), 71);
}

TEST(BitFld, CloneAndAssign) {
  TBitFld A, B;
  A.SetSize(77);
  Scatter(A, 9, 3);
  B.Clone(nullptr);
  EXPECT_EQ(B.Size(), 1000);
  B.Clone(&A);
  EXPECT_EQ(B.Size(), 77);
  EXPECT_EQ(BitsOf(B), BitsOf(A));
  TBitFld C;
  C.Assign(&A);
  EXPECT_EQ(BitsOf(C), BitsOf(A));
  TBitFld D;
  A.AssignTo(&D);
  EXPECT_EQ(BitsOf(D), BitsOf(A));
  TComponent Other;
  EXPECT_TRUE(kyr_test::ThrowsContaining<EConvertError>([&] { C.Assign(&Other); }, u"assign"));
  EXPECT_EQ(BitsOf(C), BitsOf(A));
}

namespace {

class TDerivedBitFld : public TBitFld {};

}  // namespace

TEST(BitFld, AssignToFollowsTheClassOfTheDestination) {
  kyr_test::ExpectAssignToFollowsTheDestinationClass<TBitFld, TDerivedBitFld>(
      [](TBitFld& F) {
        F.SetSize(40);
        Scatter(F, 5, 2);
      },
      BitsOf);
}
