// TStringArray: storage, pool, resizing, cell access, attributes and row operations.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "Expect.h"
#include "KYR_dstruct.h"

using namespace KYR_dstruct;
using kyr_test::ThrowsContaining;
using kyr_test::ThrowsWithMessage;

namespace {

// Counts OnChange calls and checks that the table is the sender.
struct ChangeCounter {
  // Number of OnChange calls seen so far; tests set it back to 0 right before the step whose
  // notifications they count.
  int Count = 0;
  explicit ChangeCounter(TStringArray& T) {
    // The handler captures this and T by reference, so the counter must stay alive as long as T
    // can still notify.
    T.SetOnChange([this, &T](TObject* Sender) {
      EXPECT_EQ(Sender, &T);
      ++Count;
    });
  }
};

std::string Cell(const TStringArray& T, int32_t c, int32_t r) {
  // Reads the stored bytes rather than a decoded String, so expectations are raw single-byte
  // texts; cells outside the table read as "".
  return std::string(T.Elem(c, r).Bytes());
}

ShortString Bytes(const std::string& S) {
  // Builds a ShortString straight from bytes, so long or exact-byte texts can be written without a
  // String round trip.
  return ShortString::FromBytes(S);
}

// Column c of visible rows 1..NrOfRows joined with "|".
std::string Column(const TStringArray& T, int32_t c) {
  std::string Out;
  // Example: rows "a", "", "c" give "a||c"; three empty rows give only the separators "||".
  for (int32_t r = 1; r <= T.NrOfRows(); ++r) Out += (r > 1 ? "|" : "") + Cell(T, c, r);
  return Out;
}

TStringArray& FillRows(TStringArray& T, const std::vector<std::string>& Rows) {
  // Each row gets "z"+text in column 0, the text in column 1 and its own row number as attribute,
  // so after rows move the attribute tells where a line came from. Example: {"d", "b"} puts
  // "zd","d",1 in row 1 and "zb","b",2 in row 2.
  EXPECT_TRUE(T.Resize(2, static_cast<int32_t>(Rows.size())));
  for (size_t i = 0; i < Rows.size(); ++i) {
    const auto r = static_cast<int32_t>(i + 1);
    T.SetString(0, r, Bytes("z" + Rows[i]));
    T.SetString(1, r, Bytes(Rows[i]));
    T.SetRowAttrib(r, static_cast<uint8_t>(r));
  }
  return T;
}

// Lets a test shrink the pool limit so that running out of blocks is cheap to reach.
class SmallPoolArray : public TStringArray {
 public:
  // The limit is set after the TStringArray constructor has run; a value of 2 lets a few hundred
  // long texts fill every allowed block.
  explicit SmallPoolArray(int32_t MaxBlocks) { FMaxPoolBlocks = MaxBlocks; }
};

}  // namespace

TEST(StringArray, NewTableAndOutOfRangeAccess) {
  TStringArray T;
  ChangeCounter Changes(T);
  EXPECT_EQ(T.NrOfColumns(), 1);
  EXPECT_EQ(T.NrOfRows(), 1);
  // A one-row table already reserves AllocRowsBy rows, so its capacity is 10, not 1.
  EXPECT_EQ(T.AllocRowsBy(), 10);
  EXPECT_EQ(T.RowCapacity(), 10);
  EXPECT_EQ(T.NumBuffers(), 1);
  EXPECT_EQ(Cell(T, 0, 1), "");
  EXPECT_EQ(Cell(T, 1, 1), "");
  // Valid cells are columns 0..NrOfColumns and rows 1..NrOfRows; each pair here misses one bound,
  // and the writes must neither store text, use pool bytes nor notify.
  const struct { int32_t c, r; } Outside[] = {{2, 1}, {-1, 1}, {1, 0}, {1, 2}, {0, -5}};
  for (const auto& O : Outside) {
    T.SetString(O.c, O.r, u"x");
    EXPECT_EQ(Cell(T, O.c, O.r), "");
  }
  // Index 0 is outside the attribute range for rows and columns alike, so writes there are dropped
  // and reads give 0.
  for (int32_t Index : {-1, 0, 2}) {
    T.SetRowAttrib(Index, 7);
    T.SetColAttrib(Index, 7);
    EXPECT_EQ(T.RowAttrib(Index), 0);
    EXPECT_EQ(T.ColAttrib(Index), 0);
  }
  EXPECT_EQ(T.ColAttrib(0), 0);  // column 0 has no attribute
  EXPECT_EQ(Changes.Count, 0);
  EXPECT_EQ(T.PoolBytesUsed(), 0);
}

TEST(StringArray, WritesReuseTheirPlaceAndNotifyOncePerCell) {
  TStringArray T;
  ChangeCounter Changes(T);
  T.SetString(1, 1, u"abc");
  // A placed text costs its length plus one byte: "abc" takes 4.
  EXPECT_EQ(T.PoolBytesUsed(), 4);
  T.SetString(1, 1, u"xy");  // shorter: in place
  EXPECT_EQ(T.PoolBytesUsed(), 4);
  EXPECT_EQ(Cell(T, 1, 1), "xy");
  T.SetString(1, 1, u"abcd");  // longer: new place behind the old text
  // The old 4 bytes stay counted as used until GarbageCollection runs, so 4 + 5 gives 9.
  EXPECT_EQ(T.PoolBytesUsed(), 9);
  EXPECT_EQ(Cell(T, 1, 1), "abcd");
  T.SetString(0, 1, u"");  // an empty text is placed too
  EXPECT_EQ(T.PoolBytesUsed(), 10);
  // Four writes, one of them to column 0, give four notifications whether the text stayed in place
  // or moved.
  EXPECT_EQ(Changes.Count, 4);
}

TEST(StringArray, TextsAreWindows1252AndCutAt255) {
  TStringArray T;
  T.SetString(1, 1, KYR_runtime::Utf8ToString("\xE2\x82\xAC\xC3\xA9"));  // euro sign, e acute
  // Each character is stored as one byte; ToString maps those bytes back to the same String.
  EXPECT_EQ(Cell(T, 1, 1), "\x80\xE9");
  EXPECT_EQ(T.Elem(1, 1).ToString(), KYR_runtime::Utf8ToString("\xE2\x82\xAC\xC3\xA9"));
  T.SetString(1, 1, String(300, u'q'));
  // A text longer than 255 characters is cut, not refused.
  EXPECT_EQ(Cell(T, 1, 1), std::string(255, 'q'));
}

TEST(StringArray, BlocksFillUpToTheLastButOneByte) {
  // 127 texts of 255 characters end at offset 32512; the first-free offset is then 32513.
  struct Case {
    const char* Name;
    int NextLength;
    int32_t Buffers;
  } Cases[] = {
      {"a 254-character text still fits (ends at 32767)", 254, 1},
      {"a 255-character text needs a new block", 255, 2},
  };
  // Trace for the second case: the first free offset 32513 plus 256 bytes (255 characters and one
  // more) ends at 32768, one past the last usable offset, so a second block opens; 254 characters
  // end exactly at 32767.
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TStringArray T;
    EXPECT_TRUE(T.Resize(1, 128));
    for (int32_t r = 1; r <= 127; ++r) T.SetString(1, r, Bytes(std::string(255, 'a')));
    EXPECT_EQ(T.NumBuffers(), 1);
    T.SetString(1, 128, Bytes(std::string(C.NextLength, 'b')));
    EXPECT_EQ(T.NumBuffers(), C.Buffers);
    EXPECT_EQ(Cell(T, 1, 128), std::string(C.NextLength, 'b'));
    EXPECT_EQ(Cell(T, 1, 127), std::string(255, 'a'));
  }
  // First fit: once a later block exists, a short text still goes to the first block.
  TStringArray T;
  // Of 128 texts of 255 characters the first 127 fill block one up to 32512 and the 128th opens
  // block two.
  EXPECT_TRUE(T.Resize(1, 130));
  for (int32_t r = 1; r <= 128; ++r) T.SetString(1, r, Bytes(std::string(255, 'a')));
  const int64_t Used = T.PoolBytesUsed();
  // "x" costs 2 bytes and, as the unchanged buffer count shows, needs no new block.
  T.SetString(1, 129, u"x");
  EXPECT_EQ(T.PoolBytesUsed(), Used + 2);
  EXPECT_EQ(T.NumBuffers(), 2);
}

TEST(StringArray, GarbageCollectionKeepsEveryTextAndCompacts) {
  TStringArray T;
  EXPECT_TRUE(T.Resize(3, 40));
  ChangeCounter Changes(T);
  // Lengths round*13%250 rise by 13 every round (0, 13, ..., 247) before the same row suffix, so
  // every rewrite is longer than the text before, cannot stay in place and leaves dead bytes
  // behind, which piles up blocks.
  for (int round = 0; round < 20; ++round)
    for (int32_t c = 0; c <= 3; ++c)
      for (int32_t r = 1; r <= 40; ++r)
        T.SetString(
            c, r,
            Bytes(std::string(static_cast<size_t>(round * 13 % 250), 'a' + c) + std::to_string(r)));
  // Shortens one cell in place, so the collected pool holds a live 1-byte empty text next to
  // longer ones.
  T.SetString(2, 7, u"");
  const int32_t Buffers = T.NumBuffers();
  ASSERT_GT(Buffers, 1);
  std::vector<std::string> Before;
  int64_t Live = 0;
  for (int32_t c = 0; c <= 3; ++c)
    for (int32_t r = 1; r <= 40; ++r) {
      Before.push_back(Cell(T, c, r));
      // Every cell was written, so each adds its length plus the one extra byte to the live total.
      Live += static_cast<int64_t>(Before.back().size()) + 1;
    }
  Changes.Count = 0;
  // Compaction must keep every text, keep the number of blocks, not notify, and leave
  // PoolBytesUsed equal to the live bytes counted above.
  T.GarbageCollection();
  EXPECT_EQ(Changes.Count, 0);
  EXPECT_EQ(T.NumBuffers(), Buffers);
  EXPECT_EQ(T.PoolBytesUsed(), Live);
  size_t i = 0;
  for (int32_t c = 0; c <= 3; ++c)
    for (int32_t r = 1; r <= 40; ++r) EXPECT_EQ(Cell(T, c, r), Before[i++]);
  // The compacted pool goes on working: new texts land behind the live ones.
  T.SetString(1, 1, Bytes(std::string(255, 'n')));
  EXPECT_EQ(Cell(T, 1, 1), std::string(255, 'n'));
  // Before is filled column by column, 40 rows each, so index 41 is column 1, row 2: a neighbour
  // of the rewritten cell that must be undisturbed.
  EXPECT_EQ(Cell(T, 1, 2), Before[41]);
}

TEST(StringArray, ClearEmptiesEverythingWithoutNotifying) {
  TStringArray T;
  EXPECT_TRUE(T.Resize(2, 300));
  // r % 3 spreads 300 texts of 201 bytes over columns 0..2; 60300 bytes need more than one block
  // but fit in two.
  for (int32_t r = 1; r <= 300; ++r) T.SetString(r % 3, r, Bytes(std::string(200, 'x')));
  T.SetRowAttrib(5, 9);
  T.SetColAttrib(2, 9);
  ASSERT_EQ(T.NumBuffers(), 2);
  T.SetString(0, 1, Bytes(std::string(255, 'y')));
  // Texts of 250..254 characters are longer than the 200 in place, so each of the 60 rewrites
  // takes new room and further blocks open.
  for (int32_t r = 1; r <= 60; ++r) T.SetString(1, r, Bytes(std::string(250 + r % 5, 'z')));
  ASSERT_GE(T.NumBuffers(), 3);
  ChangeCounter Changes(T);
  // Clear keeps the shape (2 columns, 300 rows) but drops every text, the row and column
  // attributes and all blocks but one, without calling the handler installed just before.
  T.Clear();
  EXPECT_EQ(Changes.Count, 0);
  EXPECT_EQ(T.NumBuffers(), 1);
  EXPECT_EQ(T.PoolBytesUsed(), 0);
  EXPECT_EQ(T.NrOfColumns(), 2);
  EXPECT_EQ(T.NrOfRows(), 300);
  for (int32_t c = 0; c <= 2; ++c) EXPECT_TRUE(T.ColumnEmpty(c));
  EXPECT_EQ(T.RowAttrib(5), 0);
  EXPECT_EQ(T.ColAttrib(2), 0);
  // The emptied table is still writable at its last cell.
  T.SetString(1, 300, u"again");
  EXPECT_EQ(Cell(T, 1, 300), "again");
}

TEST(StringArray, FillWritesEveryCellIncludingColumnZero) {
  TStringArray T;
  EXPECT_TRUE(T.Resize(2, 3));
  ChangeCounter Changes(T);
  // Columns 0..2 times rows 1..3 are 9 writes, each notifying once.
  T.Fill(u"x");
  EXPECT_EQ(Changes.Count, 9);
  for (int32_t c = 0; c <= 2; ++c) EXPECT_EQ(Column(T, c), "x|x|x");
  Changes.Count = 0;
  T.Fill(u"");  // Clear
  EXPECT_EQ(Changes.Count, 0);
  for (int32_t c = 0; c <= 2; ++c) EXPECT_EQ(Column(T, c), "||");
}

TEST(StringArray, ResizeCapacityRuleAndKeptTexts) {
  TStringArray T;
  ChangeCounter Changes(T);
  // 25 rows round up to the next multiple of AllocRowsBy (10): capacity 30.
  ASSERT_TRUE(T.Resize(3, 25));
  EXPECT_EQ(T.RowCapacity(), 30);
  for (int32_t c = 0; c <= 3; ++c)
    for (int32_t r = 1; r <= 25; ++r) T.SetString(c, r, Bytes(std::to_string(c * 100 + r)));
  T.SetColAttrib(2, 4);
  T.SetColAttrib(3, 5);
  T.SetRowAttrib(3, 6);
  // Same column count with fewer rows keeps the existing capacity.
  ASSERT_TRUE(T.Resize(3, 5));
  EXPECT_EQ(T.RowCapacity(), 30);  // in place
  // Changing the column count recomputes the capacity from 5 rows, rounded up to 10.
  ASSERT_TRUE(T.Resize(2, 5));
  EXPECT_EQ(T.RowCapacity(), 10);
  for (int32_t c = 0; c <= 2; ++c)
    for (int32_t r = 1; r <= 5; ++r) EXPECT_EQ(Cell(T, c, r), std::to_string(c * 100 + r));
  // Surviving cells keep their texts and surviving rows and columns their attributes through both
  // shrinks.
  EXPECT_EQ(T.ColAttrib(2), 4);
  EXPECT_EQ(T.RowAttrib(3), 6);
  // Columns and rows that come back are empty.
  ASSERT_TRUE(T.Resize(3, 12));
  EXPECT_EQ(Column(T, 3), "|||||||||||");
  EXPECT_EQ(Cell(T, 1, 6), "");
  EXPECT_EQ(T.ColAttrib(3), 0);
  // 100 SetString calls and 3 attribute writes notify once each; the remaining 4 come from Resize
  // to 3x25, 3x5, 2x5 and 3x12.
  EXPECT_EQ(Changes.Count - 25 * 4 - 3, 4);  // one notification per Resize

  // AllocRowsBy below 1 acts as 1.
  T.SetAllocRowsBy(0);
  // The stored value stays 0; only the rounding treats it as 1, so 33 rows give capacity 33 and,
  // after -4, 34 rows give 34.
  EXPECT_EQ(T.AllocRowsBy(), 0);
  ASSERT_TRUE(T.Resize(1, 33));
  EXPECT_EQ(T.RowCapacity(), 33);
  T.SetAllocRowsBy(-4);
  ASSERT_TRUE(T.Resize(2, 34));
  EXPECT_EQ(T.RowCapacity(), 34);
}

TEST(StringArray, ResizeRefusals) {
  TStringArray T;
  EXPECT_TRUE(T.Resize(2, 3));
  T.SetString(1, 2, u"kept");
  ChangeCounter Changes(T);
  struct Case {
    int32_t Nc, Nr;
    bool Result;
    int Notifications;
  } Cases[] = {
      {2, 3, true, 0},         // same dimensions
      {0, 5, false, 0},        // no columns
      {5, -1, false, 0},       // no rows
      {2, INT_MAX, false, 1},  // capacity beyond 32 bits: no memory, still notifies
  };
  for (const Case& C : Cases) {
    Changes.Count = 0;
    // Each case must leave shape and text untouched; only the INT_MAX case notifies even though it
    // returns false.
    EXPECT_EQ(T.Resize(C.Nc, C.Nr), C.Result) << C.Nc << "x" << C.Nr;
    EXPECT_EQ(Changes.Count, C.Notifications);
    EXPECT_EQ(T.NrOfColumns(), 2);
    EXPECT_EQ(T.NrOfRows(), 3);
    EXPECT_EQ(Cell(T, 1, 2), "kept");
  }
  // A row count below 1 and a negative column count are ignored and leave the shape as it was.
  T.SetNrRows(0);
  T.SetNrCols(-3);
  EXPECT_EQ(T.NrOfRows(), 3);
  EXPECT_EQ(T.NrOfColumns(), 2);
}

TEST(StringArray, ShrinkAndGrowGivesEmptyRows) {
  TStringArray T;
  EXPECT_TRUE(T.Resize(1, 8));
  for (int32_t r = 1; r <= 8; ++r) {
    T.SetString(1, r, Bytes(std::to_string(r)));
    T.SetString(0, r, u"h");
    T.SetRowAttrib(r, 1);
  }
  // Shrinking drops rows 6..8 for good: growing again brings them back empty, in column 0 too,
  // with attribute 0.
  T.SetNrRows(5);
  T.SetNrRows(8);
  EXPECT_EQ(Column(T, 1), "1|2|3|4|5|||");
  EXPECT_EQ(Column(T, 0), "h|h|h|h|h|||");
  for (int32_t r = 6; r <= 8; ++r) EXPECT_EQ(T.RowAttrib(r), 0);
}

TEST(StringArray, NumericReading) {
  // Blanks around the text are trimmed, comma or point serves as decimal separator and exponents
  // are read. AsInteger rounds halves to the even neighbour (2.5 to 2, 3.5 to 4, -3.5 to -4, 12.5
  // to 12) and clamps to plus or minus 2147483647, so even -2147483648 reads as -2147483647.
  struct Case {
    const char* Text;
    double Number;
    int32_t Integer;
  } Cases[] = {
      {"", 0, 0},
      {"  12,5  ", 12.5, 12},
      {" -1.25e3 ", -1250, -1250},
      {"3,5", 3.5, 4},
      {"2.5", 2.5, 2},
      {"-3.5", -3.5, -4},
      {"1e12", 1e12, 2147483647},
      {"-1e12", -1e12, -2147483647},
      {"-2147483648", -2147483648.0, -2147483647},
  };
  TStringArray T;
  for (const Case& C : Cases) {
    T.SetString(1, 1, Bytes(C.Text));
    EXPECT_DOUBLE_EQ(T.AsNumber(1, 1), C.Number) << C.Text;
    EXPECT_EQ(T.AsInteger(1, 1), C.Integer) << C.Text;
  }
  EXPECT_EQ(T.AsNumber(5, 5), 0);  // out of range reads as empty

  EXPECT_TRUE(T.Resize(3, 4));
  const char* Bad[] = {"12a", "1,234.5", " 7 x"};
  for (const char* Text : Bad) {
    T.SetString(2, 3, Bytes(Text));
    // Letters, both separators at once, or a second token are refused; the message names the cell
    // as [column,row], here [2,3], and repeats the text as written.
    const KYR_runtime::String Message =
        u"Class TStringArray: invalid numeric string: [2,3]: " + KYR_runtime::Utf8ToString(Text);
    EXPECT_TRUE(ThrowsWithMessage<EKYRDStructError>([&] { (void)T.AsNumber(2, 3); }, Message));
    EXPECT_TRUE(ThrowsWithMessage<EKYRDStructError>([&] { (void)T.AsInteger(2, 3); }, Message));
  }
}

TEST(StringArray, EmptinessTests) {
  TStringArray T;
  EXPECT_TRUE(T.Resize(2, 3));
  T.SetString(0, 1, u"only column 0");
  T.SetString(1, 2, u"   ");
  T.SetString(2, 3, u" x ");
  // Row 1 holds text only in column 0, which RowEmpty does not look at; row 2 holds only blanks;
  // rows 0 and 4 lie outside and read as empty.
  EXPECT_TRUE(T.RowEmpty(1));
  EXPECT_TRUE(T.RowEmpty(2));
  EXPECT_FALSE(T.RowEmpty(3));
  EXPECT_TRUE(T.RowEmpty(0));
  EXPECT_TRUE(T.RowEmpty(4));
  // ColumnEmpty does look at column 0; column 1 holds only blanks; columns 3 and -1 lie outside
  // the two-column table.
  EXPECT_FALSE(T.ColumnEmpty(0));
  EXPECT_TRUE(T.ColumnEmpty(1));
  EXPECT_FALSE(T.ColumnEmpty(2));
  EXPECT_TRUE(T.ColumnEmpty(3));
  EXPECT_TRUE(T.ColumnEmpty(-1));
  T.SetString(1, 2, u"\t");  // only the blank counts as blank
  EXPECT_FALSE(T.RowEmpty(2));
}

TEST(StringArray, AddRowResetsTheOrderInsertAndRemoveKeepIt) {
  TStringArray T;
  // Physical rows 1..4 hold d, b, c, a; the ascending view shows physical rows 4, 2, 3, 1.
  FillRows(T, {"d", "b", "c", "a"});
  T.Sort(1, 0, true);
  ASSERT_EQ(Column(T, 1), "a|b|c|d");

  ChangeCounter Changes(T);
  // Visible row 2 shows physical row 2 ("b"): physical rows 2..4 move down.
  T.InsertRow(2);
  // Old physical rows 2..4 now sit at 3..5 with the new empty row at physical 2; the visible map
  // 5, 2, 3, 4, 1 gives this column, and visible row 3 carries attribute 2, the one FillRows gave
  // "b".
  EXPECT_EQ(Column(T, 1), "a||b|c|d");
  EXPECT_EQ(Column(T, 0), "za||zb|zc|zd");
  EXPECT_EQ(T.RowAttrib(2), 0);
  EXPECT_EQ(T.RowAttrib(3), 2);
  EXPECT_EQ(T.SortOrder(2), 2);
  EXPECT_EQ(Changes.Count, 1 + 4 * (2 + 2));  // row count + (N - p + 2) rows of 4 writes

  Changes.Count = 0;
  T.RemoveRow(1);  // "a" is physical row 5
  EXPECT_EQ(Column(T, 1), "|b|c|d");
  // Removing the last physical row moves nothing, so only the row-count notification comes.
  EXPECT_EQ(Changes.Count, 1 + 0);
  Changes.Count = 0;
  T.RemoveRow(4);  // "d" is physical row 1: physical rows 2..4 move up
  EXPECT_EQ(Column(T, 1), "|b|c");
  EXPECT_EQ(Column(T, 0), "|zb|zc");
  // "c" moved up from physical row 4 to 3 together with its attribute 3.
  EXPECT_EQ(T.RowAttrib(3), 3);
  EXPECT_EQ(Changes.Count, 1 + 3 * 4);

  // UnSort shows physical order, which here already matches the view.
  T.UnSort();
  EXPECT_EQ(Column(T, 1), "|b|c");
  T.Sort(1, 0, false);
  EXPECT_EQ(Column(T, 1), "c|b|");
  // AddRow returns the new row's number and drops the descending view, showing physical order with
  // the empty row appended.
  EXPECT_EQ(T.AddRow(), 4);
  EXPECT_EQ(Column(T, 1), "|b|c|");  // physical order again
}

TEST(StringArray, InsertRowGrowsTheCapacity) {
  TStringArray T;
  FillRows(T, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"});
  ASSERT_EQ(T.RowCapacity(), 10);
  T.InsertRow(10);
  // A full table grows by AllocRowsBy: 11 rows need capacity 20.
  EXPECT_EQ(T.RowCapacity(), 20);
  EXPECT_EQ(Column(T, 1), "1|2|3|4|5|6|7|8|9||10");
  // Visible row 11 still shows "10", so the second empty row lands before it again.
  T.InsertRow(11);
  T.InsertRow(0);   // outside: nothing
  // With 12 rows, 13 is NrOfRows + 1 and is refused just like 0.
  T.InsertRow(13);  // outside: appending is AddRow
  EXPECT_EQ(Column(T, 1), "1|2|3|4|5|6|7|8|9|||10");
}

TEST(StringArray, RemoveRowOfAOneRowTableEmptiesIt) {
  TStringArray T;
  EXPECT_TRUE(T.Resize(2, 1));
  T.SetString(0, 1, u"a");
  T.SetString(2, 1, u"b");
  T.SetRowAttrib(1, 3);
  ChangeCounter Changes(T);
  // The only row cannot go, so its texts and attribute are wiped in place and the row count stays
  // 1.
  T.RemoveRow(1);
  EXPECT_EQ(T.NrOfRows(), 1);
  EXPECT_TRUE(T.RowEmpty(1));
  EXPECT_EQ(Cell(T, 0, 1), "");
  EXPECT_EQ(T.RowAttrib(1), 0);
  // Four notifications, as many as a full-row CopyRow gives; the RemoveRow(2) outside the table
  // below adds none.
  EXPECT_EQ(Changes.Count, 4);
  T.RemoveRow(2);
  EXPECT_EQ(Changes.Count, 4);
}

TEST(StringArray, CopyRowCopiesTextsAndAttribute) {
  TStringArray T;
  FillRows(T, {"one", "two"});
  ChangeCounter Changes(T);
  // Copies columns 0..2 and the attribute, one notification each.
  T.CopyRow(1, 2);
  EXPECT_EQ(Column(T, 1), "one|one");
  EXPECT_EQ(Column(T, 0), "zone|zone");
  EXPECT_EQ(T.RowAttrib(2), 1);
  EXPECT_EQ(Changes.Count, 4);
  // The copies are independent texts.
  T.SetString(1, 2, u"x");
  EXPECT_EQ(Column(T, 1), "one|x");
  // Rows 3 and 0 lie outside the two-row table, so both copies are ignored and only the SetString
  // above notified.
  T.CopyRow(1, 3);
  T.CopyRow(0, 1);
  EXPECT_EQ(Changes.Count, 5);
}

TEST(StringArray, PoolLimitRaisesAndLeavesTheCellAlone) {
  SmallPoolArray T(2);
  EXPECT_TRUE(T.Resize(1, 300));
  int32_t r = 1;
  // 254 texts of 256 bytes fill both allowed blocks, 127 each.
  for (; r <= 254; ++r) T.SetString(1, r, Bytes(std::string(255, 'a')));
  ASSERT_EQ(T.NumBuffers(), 2);
  // "old" is shorter than the text in its place, so it needs no new room even with the pool full.
  T.SetString(1, 1, u"old");  // in place
  ChangeCounter Changes(T);
  // The long text needs new room; with both blocks full and no third allowed, the write throws,
  // and the cell, block count and counter stay unchanged.
  EXPECT_TRUE(ThrowsContaining<EKYRDStructError>(
      [&] { T.SetString(1, 1, Bytes(std::string(255, 'b'))); }, u"Class TStringArray: "));
  EXPECT_EQ(Cell(T, 1, 1), "old");
  EXPECT_EQ(T.NumBuffers(), 2);
  EXPECT_EQ(Changes.Count, 0);
  // Compaction makes room again.
  T.GarbageCollection();
  T.SetString(1, 1, Bytes(std::string(255, 'b')));
  EXPECT_EQ(Cell(T, 1, 1), std::string(255, 'b'));
}

TEST(StringArray, AssignCopiesTheTable) {
  TStringArray Source;
  FillRows(Source, {"b", "a"});
  Source.SetColAttrib(2, 8);
  Source.SetAllocRowsBy(4);
  // The ascending view shows physical row 2 ("a") first, so SortOrder(1) is 2.
  Source.Sort(1, 0, true);
  TStringArray Copy;
  ChangeCounter Changes(Copy);
  // Shape, AllocRowsBy, texts, attributes and sort order come across without notifying the target.
  Copy.Assign(&Source);
  EXPECT_EQ(Changes.Count, 0);
  EXPECT_EQ(Copy.NrOfColumns(), 2);
  EXPECT_EQ(Copy.AllocRowsBy(), 4);
  EXPECT_EQ(Column(Copy, 1), "a|b");
  EXPECT_EQ(Column(Copy, 0), "za|zb");
  EXPECT_EQ(Copy.RowAttrib(1), 2);
  EXPECT_EQ(Copy.ColAttrib(2), 8);
  EXPECT_EQ(Copy.SortOrder(1), 2);
  // Writing to the copy leaves Source as it was, so the two share no text.
  Copy.SetString(1, 1, u"changed");
  EXPECT_EQ(Column(Source, 1), "a|b");

  TStringArray Other;
  Source.AssignTo(&Other);
  EXPECT_EQ(Column(Other, 1), "a|b");

  KYR_runtime::TComponent Unrelated;
  // A non-table in either direction raises EConvertError and leaves Copy's cells as they were.
  EXPECT_THROW(Copy.Assign(&Unrelated), KYR_runtime::EConvertError);
  EXPECT_THROW(Copy.AssignTo(&Unrelated), KYR_runtime::EConvertError);
  EXPECT_EQ(Column(Copy, 1), "changed|b");
}

TEST(StringArray, MemoryPerCellStaysNearTheModel) {
  TStringArray T;
  ASSERT_TRUE(T.Resize(4, 2500));
  for (int32_t c = 1; c <= 4; ++c)
    for (int32_t r = 1; r <= 2500; ++r) T.SetString(c, r, u"abcdefgh");
  // 4 columns by 2500 rows are 10000 cells; 8 + 1 is the pool cost of each 8-character text.
  const double Model = 10000.0 * (4 + 8 + 1);
  EXPECT_LT(static_cast<double>(T.AllocatedBytes()), 1.3 * Model);
}

// One row of 20,000 cells among 20,000 rows of one cell: a column holds references only
// for the rows from its first text to its last, so the table takes memory for its 40,000
// cells (a few dozen bytes each with the per-column and per-row arrays), not for 20,000
// columns times 20,001 rows (1.6 GB), wherever the wide row stands and after sorting.
TEST(StringArray, RaggedRowsCostMemoryForTheirCells) {
  // One wide row plus 20000 one-cell rows make Cells 40000, so the bound 64 * Cells is 2,560,000
  // bytes.
  constexpr int32_t Wide = 20000, Rows = 20001;
  constexpr int64_t Cells = int64_t{Wide} + (Rows - 1);
  // The wide row sits first, in the middle (row 10000) or last.
  for (const int32_t WideRow : {1, Rows / 2, Rows}) {
    SCOPED_TRACE(WideRow);
    TStringArray T;
    ASSERT_TRUE(T.Resize(Wide, Rows));
    for (int32_t r = 1; r <= Rows; ++r)
      if (r != WideRow) T.SetString(1, r, u"r");
    for (int32_t c = 1; c <= Wide; ++c) T.SetString(c, WideRow, u"c");
    EXPECT_LT(T.AllocatedBytes(), 64 * Cells);
    EXPECT_EQ(Cell(T, Wide, WideRow), "c");
    // The wide column is empty in every other row.
    EXPECT_EQ(Cell(T, Wide, WideRow == 1 ? 2 : 1), "");
    // Descending: the wide row ("c") goes behind every "r" row.
    T.Sort(1, 0, false);
    // CommitSorting makes the sorted order physical, and memory must still stay under the bound
    // afterwards.
    T.CommitSorting();
    EXPECT_LT(T.AllocatedBytes(), 64 * Cells);
    EXPECT_EQ(Cell(T, 1, 1), "r");
    // After the commit the last row holds "c" in column 1 and in the last column, and the row
    // before it nothing there.
    EXPECT_EQ(Cell(T, 1, Rows), "c");
    EXPECT_EQ(Cell(T, Wide, Rows), "c");
    EXPECT_EQ(Cell(T, Wide, Rows - 1), "");
  }
}

// Shape operations on a ragged table (columns whose texts cover different rows) give
// the same cells as on any other table. The table is built top down and bottom up.
TEST(StringArray, ShapeOperationsOnRaggedColumns) {
  // Columns 0..3 of rows 1..5; the cells of a row are joined with ",", rows with "/".
  const std::vector<std::vector<std::string>> Start = {{"", "a1", "b1", "c1"},
                                                       {"", "a2", "", ""},
                                                       {"z3", "a3", "", ""},
                                                       {"", "", "", ""},
                                                       {"", "a5", "", "c5"}};
  // Only non-empty texts are written, from row 1 down or from row 5 up, so each column gets its
  // first and last texts in either order.
  auto Build = [&](TStringArray& T, bool BottomUp) {
    EXPECT_TRUE(T.Resize(3, 5));
    for (int32_t i = 0; i < 5; ++i) {
      const int32_t r = BottomUp ? 5 - i : i + 1;
      for (int32_t c = 0; c <= 3; ++c) {
        const std::string& Text = Start[static_cast<size_t>(r - 1)][static_cast<size_t>(c)];
        if (!Text.empty()) T.SetString(c, r, Bytes(Text));
      }
    }
  };
  // Rows 1..NrOfRows joined with "/", each as columns 0..NrOfColumns joined with ",".
  auto Render = [](const TStringArray& T) {
    std::string Out;
    for (int32_t r = 1; r <= T.NrOfRows(); ++r) {
      Out += r > 1 ? "/" : "";
      for (int32_t c = 0; c <= T.NrOfColumns(); ++c) Out += (c > 0 ? "," : "") + Cell(T, c, r);
    }
    return Out;
  };
  struct Case {
    const char* Name;
    std::function<void(TStringArray&)> Apply;
    const char* Expected;
  };
  const Case Cases[] = {
      {"nothing", [](TStringArray&) {}, ",a1,b1,c1/,a2,,/z3,a3,,/,,,/,a5,,c5"},
      {"insert row 1", [](TStringArray& T) { T.InsertRow(1); },
       ",,,/,a1,b1,c1/,a2,,/z3,a3,,/,,,/,a5,,c5"},
      {"insert row 3", [](TStringArray& T) { T.InsertRow(3); },
       ",a1,b1,c1/,a2,,/,,,/z3,a3,,/,,,/,a5,,c5"},
      {"insert row 5", [](TStringArray& T) { T.InsertRow(5); },
       ",a1,b1,c1/,a2,,/z3,a3,,/,,,/,,,/,a5,,c5"},
      {"remove row 1", [](TStringArray& T) { T.RemoveRow(1); }, ",a2,,/z3,a3,,/,,,/,a5,,c5"},
      {"remove row 3", [](TStringArray& T) { T.RemoveRow(3); }, ",a1,b1,c1/,a2,,/,,,/,a5,,c5"},
      {"remove row 5", [](TStringArray& T) { T.RemoveRow(5); }, ",a1,b1,c1/,a2,,/z3,a3,,/,,,"},
      {"remove rows 1 and 2 then insert row 1",
       [](TStringArray& T) {
         T.RemoveRow(1);
         T.RemoveRow(1);
         T.InsertRow(1);
       },
       ",,,/z3,a3,,/,,,/,a5,,c5"},
      {"resize to 2 rows", [](TStringArray& T) { EXPECT_TRUE(T.Resize(3, 2)); }, ",a1,b1,c1/,a2,,"},
      {"resize to 2 rows and back to 5",
       [](TStringArray& T) {
         EXPECT_TRUE(T.Resize(3, 2));
         EXPECT_TRUE(T.Resize(3, 5));
       },
       ",a1,b1,c1/,a2,,/,,,/,,,/,,,"},
      {"resize to 2 columns", [](TStringArray& T) { EXPECT_TRUE(T.Resize(2, 4)); },
       ",a1,b1/,a2,/z3,a3,/,,"},
      {"resize to 12 rows and back to 5",
       [](TStringArray& T) {
         EXPECT_TRUE(T.Resize(3, 12));
         // The row 12 text goes with the shrink back to 5 rows, leaving the start table.
         T.SetString(3, 12, u"x");
         EXPECT_TRUE(T.Resize(3, 5));
       },
       ",a1,b1,c1/,a2,,/z3,a3,,/,,,/,a5,,c5"},
      {"sort by column 1 descending and commit",
       [](TStringArray& T) {
         // Descending by column 1 gives a5, a3, a2, a1, then the row empty in column 1.
         T.Sort(1, 0, false);
         T.CommitSorting();
         T.UnSort();
       },
       ",a5,,c5/z3,a3,,/,a2,,/,a1,b1,c1/,,,"},
      {"sort by columns 3 and 1 and commit",
       [](TStringArray& T) {
         // Column 3 first: rows empty there come first, ordered by column 1 as "", a2, a3, then c1
         // and c5.
         T.Sort(3, 1, true);
         T.CommitSorting();
         T.UnSort();
       },
       ",,,/,a2,,/z3,a3,,/,a1,b1,c1/,a5,,c5"},
      {"exchange rows 1 and 5 and commit",
       [](TStringArray& T) {
         // SetSortOrder takes a visible row and the physical row it shows; these two calls swap
         // rows 1 and 5 and the commit makes it physical.
         T.SetSortOrder(1, 5);
         T.SetSortOrder(5, 1);
         T.CommitSorting();
       },
       ",a5,,c5/,a2,,/z3,a3,,/,,,/,a1,b1,c1"},
      {"show row 1 twice and commit",
       [](TStringArray& T) {
         // Visible row 2 also shows physical row 1; after the commit the two rows are separate, so
         // "B" changes row 2 only.
         T.SetSortOrder(2, 1);
         T.CommitSorting();
         T.SetString(2, 2, u"B");
       },
       ",a1,b1,c1/,a1,B,c1/z3,a3,,/,,,/,a5,,c5"},
      {"sorted, then insert row 2",
       [](TStringArray& T) {
         T.Sort(1, 0, false);
         // Inserting at visible row 2 of the sorted view puts the empty row right after a5.
         T.InsertRow(2);
       },
       ",a5,,c5/,,,/z3,a3,,/,a2,,/,a1,b1,c1/,,,"},
      {"copy row 1 to row 4", [](TStringArray& T) { T.CopyRow(1, 4); },
       ",a1,b1,c1/,a2,,/z3,a3,,/,a1,b1,c1/,a5,,c5"},
      {"write around the texts, compact",
       [](TStringArray& T) {
         // "b5" and "z1" fill empty cells around existing texts, "longer a2" needs new room, and
         // compaction must keep them all.
         T.SetString(2, 5, u"b5");
         T.SetString(0, 1, u"z1");
         T.SetString(1, 2, u"longer a2");
         T.GarbageCollection();
       },
       "z1,a1,b1,c1/,longer a2,,/z3,a3,,/,,,/,a5,b5,c5"},
      {"assign to a copy",
       [](TStringArray& T) {
         TStringArray Copy;
         Copy.Assign(&T);
         // Clearing T in between shows the final cells come from Copy, not from anything left in
         // T.
         T.Clear();
         T.Assign(&Copy);
       },
       ",a1,b1,c1/,a2,,/z3,a3,,/,,,/,a5,,c5"},
  };
  for (const bool BottomUp : {false, true})
    for (const Case& C : Cases) {
      SCOPED_TRACE(std::string(C.Name) + (BottomUp ? ", built bottom up" : ""));
      TStringArray T;
      Build(T, BottomUp);
      C.Apply(T);
      EXPECT_EQ(Render(T), C.Expected);
      // Every cell of the table can still be written and read back.
      for (int32_t r = 1; r <= T.NrOfRows(); ++r) T.SetString(T.NrOfColumns(), r, u"w");
      EXPECT_EQ(Cell(T, T.NrOfColumns(), T.NrOfRows()), "w");
      EXPECT_EQ(Cell(T, T.NrOfColumns(), 1), "w");
    }
}
