// TFifo: capacity, forced writes, put-back, peeking, wrap-around and resizing.
#include <gtest/gtest.h>

#include "KYR_dstruct.h"

using namespace KYR_dstruct;

TEST(Fifo, HoldsOneByteLessThanItsSize) {
  TFifo F;
  EXPECT_EQ(F.Size(), 256);
  for (int I = 0; I < 255; ++I) ASSERT_TRUE(F.PutByte(static_cast<uint8_t>(I)));
  EXPECT_FALSE(F.PutByte(99));
  EXPECT_EQ(F.CountBytes(), 255);
  EXPECT_FALSE(F.LoadBack(99));
  // Forcing drops the oldest byte.
  EXPECT_TRUE(F.ForceByte(255));
  EXPECT_EQ(F.CountBytes(), 255);
  uint8_t B = 0;
  ASSERT_TRUE(F.GetByte(B));
  EXPECT_EQ(B, 1);
  EXPECT_FALSE(F.ForceByte(7));  // room again: nothing dropped
  ASSERT_TRUE(F.SenseByte(F.CountBytes() - 1, B));
  EXPECT_EQ(B, 7);
}

TEST(Fifo, PutBackPeekAndWrapAround) {
  TFifo F;
  uint8_t B = 42;
  EXPECT_FALSE(F.GetByte(B));
  EXPECT_FALSE(F.SenseByte(0, B));
  EXPECT_EQ(B, 42);
  // 300 pairs move both positions past the end of the ring.
  for (int I = 0; I < 300; ++I) {
    ASSERT_TRUE(F.PutByte(static_cast<uint8_t>(I)));
    ASSERT_TRUE(F.GetByte(B));
    ASSERT_EQ(B, static_cast<uint8_t>(I));
  }
  EXPECT_EQ(F.CountBytes(), 0);
  for (uint8_t V : {10, 11, 12}) ASSERT_TRUE(F.PutByte(V));
  EXPECT_TRUE(F.LoadBack(9));
  const struct {
    int32_t ix;
    bool Ok;
    uint8_t Value;
  } Peeks[] = {{0, true, 9}, {3, true, 12}, {4, false, 0}, {-1, false, 0}};
  for (const auto& P : Peeks) {
    uint8_t Out = 0;
    EXPECT_EQ(F.SenseByte(P.ix, Out), P.Ok) << P.ix;
    EXPECT_EQ(Out, P.Value) << P.ix;
  }
  for (uint8_t Want : {9, 10, 11, 12}) {
    ASSERT_TRUE(F.GetByte(B));
    EXPECT_EQ(B, Want);
  }
  // Put back across the start of the ring.
  F.Clear();
  EXPECT_TRUE(F.LoadBack(5));
  EXPECT_TRUE(F.LoadBack(4));
  EXPECT_TRUE(F.SenseByte(1, B));
  EXPECT_EQ(B, 5);
  EXPECT_EQ(F.CountBytes(), 2);
}

TEST(Fifo, SizeOneHoldsNothing) {
  TFifo F;
  F.SetSize(1);
  EXPECT_FALSE(F.PutByte(1));
  EXPECT_TRUE(F.ForceByte(1));
  EXPECT_EQ(F.CountBytes(), 0);
  uint8_t B;
  EXPECT_FALSE(F.GetByte(B));
}

// A new size empties the queue; positions never point outside the smaller ring.
TEST(Fifo, SetSizeEmptiesTheQueue) {
  TFifo F;
  for (int I = 0; I < 200; ++I) ASSERT_TRUE(F.PutByte(static_cast<uint8_t>(I)));
  F.SetSize(0);
  F.SetSize(-4);
  EXPECT_EQ(F.Size(), 256);
  EXPECT_EQ(F.CountBytes(), 200);
  F.SetSize(16);
  EXPECT_EQ(F.Size(), 16);
  EXPECT_EQ(F.CountBytes(), 0);
  for (int I = 0; I < 15; ++I) ASSERT_TRUE(F.PutByte(static_cast<uint8_t>(I)));
  EXPECT_FALSE(F.PutByte(0));
  uint8_t B;
  ASSERT_TRUE(F.GetByte(B));
  EXPECT_EQ(B, 0);
}
