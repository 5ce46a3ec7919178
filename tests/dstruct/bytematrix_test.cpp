// TByteMatrix: resizing, bytes and bits, filling, mirroring, combining, copying and the
// points of notification.
#include <gtest/gtest.h>

#include <vector>

#include "Expect.h"
#include "KYR_dstruct.h"
#include "assign_to_cases.h"

using namespace KYR_runtime;
using namespace KYR_dstruct;

namespace {

struct ChangeCounter {
  int Count = 0;
  explicit ChangeCounter(TByteMatrix& M) {
    M.SetOnChange([this, &M](TObject* Sender) {
      EXPECT_EQ(Sender, &M);
      ++Count;
    });
  }
};

// Every byte, column by column.
std::vector<int> Contents(const TByteMatrix& M) {
  std::vector<int> Out;
  for (int32_t c = 1; c <= M.NrOfColumns(); ++c)
    for (int32_t r = 1; r <= M.NrOfRows(); ++r) Out.push_back(M.Byte(c, r));
  return Out;
}

// A 3 x 2 matrix with bytes 10 * column + row.
void Numbered(TByteMatrix& M) {
  (void)M.Resize(3, 2);  // false, and nothing to do, when it is 3 x 2 already
  for (int32_t c = 1; c <= 3; ++c)
    for (int32_t r = 1; r <= 2; ++r) M.SetByte(c, r, static_cast<uint8_t>(10 * c + r));
}

}  // namespace

TEST(ByteMatrix, ResizeKeepsTheOverlap) {
  TByteMatrix M;
  ChangeCounter Changes(M);
  EXPECT_EQ(Contents(M), std::vector<int>({0}));
  EXPECT_FALSE(M.Resize(1, 1));
  EXPECT_FALSE(M.Resize(0, 4));
  EXPECT_FALSE(M.Resize(4, -1));
  EXPECT_EQ(Changes.Count, 0);
  EXPECT_TRUE(M.Resize(3, 2));
  EXPECT_EQ(Changes.Count, 1);
  EXPECT_EQ(Contents(M), std::vector<int>(6, 0));
  Numbered(M);
  EXPECT_TRUE(M.Resize(2, 4));
  EXPECT_EQ(Contents(M), std::vector<int>({11, 12, 0, 0, 21, 22, 0, 0}));
  EXPECT_TRUE(M.Resize(1, 1));
  EXPECT_EQ(Contents(M), std::vector<int>({11}));
  M.SetNrCols(0);
  EXPECT_EQ(M.NrOfColumns(), 1);
  M.SetNrRows(-7);
  EXPECT_EQ(M.NrOfRows(), 1);
  M.SetNrCols(5);
  M.SetNrRows(3);
  EXPECT_EQ(M.NrOfColumns(), 5);
  EXPECT_EQ(M.NrOfRows(), 3);
  EXPECT_EQ(M.Byte(1, 1), 11);
}

TEST(ByteMatrix, BytesAndBits) {
  TByteMatrix M;
  ASSERT_TRUE(M.Resize(2, 2));
  ChangeCounter Changes(M);
  M.SetBit(1, 1, 7, true);
  EXPECT_EQ(M.Byte(1, 1), 128);
  EXPECT_TRUE(M.Bit(1, 1, 7));
  M.ToggleBit(1, 1, 0);
  EXPECT_EQ(M.Byte(1, 1), 129);
  M.SetBit(1, 1, 7, false);
  EXPECT_EQ(M.Byte(1, 1), 1);
  EXPECT_EQ(Changes.Count, 3);
  // Out of range: reads 0 or false, writes nothing, no notification.
  const struct {
    int32_t c, r, bit;
  } Outside[] = {{1, 1, 8}, {1, 1, -1}, {0, 1, 0}, {3, 1, 0}, {1, 0, 0}, {1, 3, 0}};
  for (const auto& O : Outside) {
    M.SetBit(O.c, O.r, O.bit, true);
    M.ToggleBit(O.c, O.r, O.bit);
    EXPECT_FALSE(M.Bit(O.c, O.r, O.bit));
    if (O.bit == 0) M.SetByte(O.c, O.r, 77);  // the cell itself is outside
  }
  EXPECT_EQ(M.Byte(3, 1), 0);
  EXPECT_EQ(Contents(M), std::vector<int>({1, 0, 0, 0}));
  EXPECT_EQ(Changes.Count, 3);
}

TEST(ByteMatrix, FillAndMirror) {
  TByteMatrix M;
  Numbered(M);
  ChangeCounter Changes(M);
  M.MirrorColumns();
  EXPECT_EQ(Contents(M), std::vector<int>({31, 32, 21, 22, 11, 12}));
  M.MirrorRows();
  EXPECT_EQ(Contents(M), std::vector<int>({32, 31, 22, 21, 12, 11}));
  EXPECT_EQ(Changes.Count, 2);
  ASSERT_TRUE(M.Resize(1, 3));
  M.MirrorColumns();  // one column: no change, but a notification
  EXPECT_EQ(Changes.Count, 4);
  M.Fill(9);
  EXPECT_EQ(Contents(M), std::vector<int>({9, 9, 9}));
  EXPECT_EQ(Changes.Count, 5);
}

TEST(ByteMatrix, CombineAndAssignDoNotNotify) {
  TByteMatrix A, B;
  Numbered(A);
  Numbered(B);
  B.Fill(0x0F);
  ChangeCounter Changes(A);
  A.CombineWith(B, loAND);
  EXPECT_EQ(Contents(A), std::vector<int>({11, 12, 5, 6, 15, 0}));
  A.CombineWith(B, loXORNot);
  EXPECT_EQ(Contents(A), std::vector<int>({0xFB, 0xFC, 0xF5, 0xF6, 0xFF, 0xF0}));
  TByteMatrix C;
  A.CombineWith(C, loOR);  // other dimensions: nothing
  EXPECT_EQ(Contents(A)[0], 0xFB);
  EXPECT_EQ(Changes.Count, 0);

  // Assign copies the handler too: the copy notifies A's counter, with itself as sender
  // (which the counter checks against A, so count the calls only).
  int Calls = 0;
  A.SetOnChange([&](TObject*) { ++Calls; });
  C.Assign(&A);
  EXPECT_EQ(Calls, 0);
  EXPECT_EQ(C.NrOfColumns(), 3);
  EXPECT_EQ(Contents(C), Contents(A));
  C.Fill(1);
  EXPECT_EQ(Calls, 1);
  TByteMatrix D;
  A.AssignTo(&D);
  EXPECT_EQ(Contents(D), Contents(A));
  TComponent Other;
  EXPECT_TRUE(kyr_test::ThrowsContaining<EConvertError>([&] { D.Assign(&Other); }, u"assign"));
}

namespace {

class TDerivedByteMatrix : public TByteMatrix {};

}  // namespace

TEST(ByteMatrix, AssignToFollowsTheClassOfTheDestination) {
  kyr_test::ExpectAssignToFollowsTheDestinationClass<TByteMatrix, TDerivedByteMatrix>(Numbered,
                                                                                      Contents);
}
