// TStringAccu: distinct strings in order of first appearance with their counts.
#include <gtest/gtest.h>

#include "KYR_dstruct.h"

using namespace KYR_dstruct;

// Six additions of four distinct strings: "a" and "A" stay apart and the empty string counts like
// any other, so Size is 4 and the counts run 2, 1, 1, 2 in order of first appearance.
TEST(StringAccu, CountsDistinctStringsCaseSensitively) {
  TStringAccu A;
  EXPECT_EQ(A.Size(), 0);
  for (const char16_t* S : {u"a", u"b", u"a", u"A", u"", u""}) A.Add(S);
  ASSERT_EQ(A.Size(), 4);
  const struct {
    String Text;
    int32_t Count;
  } Want[] = {{u"a", 2}, {u"b", 1}, {u"A", 1}, {u"", 2}};
  for (int32_t ix = 1; ix <= 4; ++ix) {
    EXPECT_EQ(A.Elem(ix), Want[ix - 1].Text);
    EXPECT_EQ(A.Count(ix), Want[ix - 1].Count);
  }
  // Positions are 1-based, and outside 1..Size the Get forms answer "" and 0.
  for (int32_t ix : {0, -1, 5}) {
    EXPECT_EQ(A.GetString(ix), u"");
    EXPECT_EQ(A.GetCount(ix), 0);
  }
  A.Clear();
  EXPECT_EQ(A.Size(), 0);
  A.Add(u"b");
  EXPECT_EQ(A.Count(1), 1);
}
