// TStringArray: sorting, the sort index, committing, and searching.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <stdexcept>
#include <string>

#include "KYR_dstruct.h"

using namespace KYR_dstruct;
using KYR_runtime::String;

namespace {

// Reads the cell at visible row r as raw bytes; after a sort a visible row can show another
// physical row.
std::string Cell(const TStringArray& T, int32_t c, int32_t r) {
  return std::string(T.Elem(c, r).Bytes());
}

std::string Column(const TStringArray& T, int32_t c) {
  std::string Out;
  // Joins column c over visible rows 1..NrOfRows with "|", so "c|a|b" lists the rows as shown
  // after any sort.
  for (int32_t r = 1; r <= T.NrOfRows(); ++r) Out += (r > 1 ? "|" : "") + Cell(T, c, r);
  return Out;
}

// Fills column 1 (and column 2 when given) with raw Windows-1252 texts.
void Load(TStringArray& T, const std::vector<std::string>& Col1,
          const std::vector<std::string>& Col2 = {}) {
  // The table always gets two columns; Col2, when given, must be at least as long as Col1 because
  // it is indexed by the same i.
  EXPECT_TRUE(T.Resize(2, static_cast<int32_t>(Col1.size())));
  for (size_t i = 0; i < Col1.size(); ++i) {
    T.SetString(1, static_cast<int32_t>(i + 1), ShortString::FromBytes(Col1[i]));
    if (!Col2.empty()) T.SetString(2, static_cast<int32_t>(i + 1), ShortString::FromBytes(Col2[i]));
  }
}

// The comb sort written out over converted strings, as the table's behaviour is defined:
// every key read through the hook, lower-cased (ASCII) and compared ordinally.
struct Reference {
  std::vector<int32_t> Order;     // visible row -> physical row
  std::vector<int32_t> Progress;  // OnPercentDone values
};

// Reproduces the comb sort the table is expected to run and returns both the final mapping and
// every progress value, so one comparison checks order and OnPercentDone together.
Reference CombSort(const std::vector<String>& Prim, const std::vector<String>& Sec, bool Ascending,
                   const std::function<String(const String&)>& Hook) {
  const int64_t N = static_cast<int64_t>(Prim.size());
  Reference R;
  for (int32_t i = 1; i <= N; ++i) R.Order.push_back(i);
  auto Gap = [](int64_t G) {
    // The next gap is the previous one divided by 1.3 and truncated, never below 1: 300 gives 230,
    // 2 gives 1, and 1 stays 1.
    const auto Next = static_cast<int64_t>(static_cast<long double>(G) / 1.3L);
    return Next == 0 ? int64_t{1} : Next;
  };
  int64_t Total = 0;
  // Total sums N - G for each pass down to the first gap of 1, then adds N; for N = 2 the only
  // such pass has gap 1, so Total is 1 + 2 = 3.
  for (int64_t G = N;;) {
    G = Gap(G);
    Total += N - G;
    if (G == 1) break;
  }
  Total += N;
  // The list always starts at 0 and ends at 100, even when no pass runs.
  R.Progress.push_back(0);
  auto Key = [&](const std::vector<String>& Keys, int32_t Phys) {
    // Keys go through the hook first and are lower-cased afterwards, so a hooked key is folded in
    // its changed form; Phys is a 1-based physical row.
    return KYR_runtime::LowerCase(Hook(Keys[Phys - 1]));
  };
  // With 0 or 1 rows no pass runs, and the progress list is just 0 and 100.
  if (N > 1) {
    int64_t G = N, Count = 0;
    bool Swapped;
    do {
      G = Gap(G);
      Swapped = false;
      for (int64_t i = 0; i + G < N; ++i) {
        const int32_t A = R.Order[i], B = R.Order[i + G];
        String K1 = Key(Prim, A), K2 = Key(Prim, B);
        // Secondary keys are read only when the primary keys are equal; without a secondary column
        // equal keys stay where they are.
        if (K1 == K2 && !Sec.empty()) K1 = Key(Sec, A), K2 = Key(Sec, B);
        // Only strictly out-of-order pairs swap, so equal keys leave the mapping unchanged.
        if (Ascending ? K1 > K2 : K1 < K2) {
          std::swap(R.Order[i], R.Order[i + G]);
          Swapped = true;
        }
        ++Count;
      }
      // One value per pass, the comparisons so far as a rounded percent of Total: for "b", "a" the
      // first pass gives 1/3, 33, and swaps, the second gives 2/3, 67, and swaps nothing.
      R.Progress.push_back(
          static_cast<int32_t>(KYR_runtime::Round(static_cast<long double>(Count) / Total * 100)));
    } while (G != 1 || Swapped);
  }
  R.Progress.push_back(100);
  return R;
}

}  // namespace

TEST(StringArraySort, MatchesTheDefinedComparisonOnEveryByte) {
  // Letters either side of the case gap ("[", "_", "`"), and bytes whose characters lie
  // far from their byte value (0x8A is U+0160, 0x9F is U+0178), so that comparing bytes
  // or folding anything but A-Z would give another order.
  const std::string Alphabet = "aAbBzZ[_`0 \x80\x8A\x9F\xC0\xE0\xFF";
  // A fixed seed gives the same words on every run.
  std::mt19937 Rng(7);
  auto Word = [&] {
    // Words have 0 to 3 characters, so empty keys, ties and prefixes occur often.
    std::string W(Rng() % 4, ' ');
    for (char& C : W) C = Alphabet[Rng() % Alphabet.size()];
    return W;
  };
  // Reversing a key changes the order, so a sort that skipped the hook would differ from the
  // reference.
  auto Reverse = [](const String& S) { return String(S.rbegin(), S.rend()); };
  auto Same = [](const String& S) { return S; };
  struct Case {
    int Rows;
    bool Secondary, Ascending, Hooked;
  } Cases[] = {{300, false, true, false}, {300, true, true, false}, {257, true, false, false},
               {40, true, true, true},    {41, false, false, true}, {2, true, true, false}};
  // The cases cover both directions, a secondary column, the hook, and a 2-row table, the smallest
  // that takes a pass.
  for (const Case& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.Rows << " rows, secondary " << C.Secondary
                                    << ", ascending " << C.Ascending << ", hooked " << C.Hooked);
    std::vector<std::string> Col1, Col2;
    std::vector<String> Prim, Sec;
    for (int i = 0; i < C.Rows; ++i) {
      Col1.push_back(Word());
      Col2.push_back(Word());
      // Reference keys are the Windows-1252 bytes converted to characters, the form the table is
      // expected to compare.
      Prim.push_back(KYR_runtime::AnsiToString(Col1.back()));
      Sec.push_back(KYR_runtime::AnsiToString(Col2.back()));
    }
    TStringArray T;
    Load(T, Col1, Col2);
    std::vector<int32_t> Progress;
    T.SetOnPercentDone([&](TObject*, int32_t P) { Progress.push_back(P); });
    int Hooks = 0;
    if (C.Hooked)
      T.SetOnBeforeSortExchange([&](TObject* Sender, const String& In, String& Out) {
        EXPECT_EQ(Sender, &T);
        EXPECT_EQ(Out, In);
        Out = Reverse(In);
        ++Hooks;
      });
    // Without a secondary column, column 0 is passed; Load never writes column 0, so its keys are
    // all empty and tie, as the reference models with no secondary keys.
    T.Sort(1, C.Secondary ? 2 : 0, C.Ascending);
    const Reference R = CombSort(Prim, C.Secondary ? Sec : std::vector<String>{}, C.Ascending,
                                 C.Hooked ? std::function<String(const String&)>(Reverse) : Same);
    // SortOrder(r) is the physical row shown at visible row r, the same mapping as R.Order.
    for (int32_t r = 1; r <= C.Rows; ++r) ASSERT_EQ(T.SortOrder(r), R.Order[r - 1]) << "row " << r;
    // Equal lists also require the same number of passes and comparisons as the reference.
    EXPECT_EQ(Progress, R.Progress);
    EXPECT_EQ(Hooks > 0, C.Hooked);
  }
}

TEST(StringArraySort, SmallTablesProgressAndNotification) {
  TStringArray T;
  std::vector<int32_t> Progress;
  int Changes = 0;
  T.SetOnPercentDone([&](TObject*, int32_t P) { Progress.push_back(P); });
  T.SetOnChange([&](TObject*) { ++Changes; });
  T.SetString(1, 1, u"x");
  // SetString may notify, so the count is reset before the sort.
  Changes = 0;
  T.Sort(1, 0, true);  // one row: nothing to sort
  EXPECT_EQ(Progress, (std::vector<int32_t>{0, 100}));
  EXPECT_EQ(Changes, 0);

  Load(T, {"b", "a"});
  Progress.clear();
  Changes = 0;
  T.Sort(1, 0, true);
  // Two passes at gap 1 out of a Total of 3: 1/3 rounds to 33 and 2/3 to 67.
  EXPECT_EQ(Progress, (std::vector<int32_t>{0, 33, 67, 100}));
  // A sort that moves rows notifies once, not once per exchange.
  EXPECT_EQ(Changes, 1);
  EXPECT_EQ(Column(T, 1), "a|b");
  // Visible row 1 now shows physical row 2, which holds "a".
  EXPECT_EQ(T.SortOrder(1), 2);
}

TEST(StringArraySort, HookSeesKeysInRowOrderAndMayAbortTheSort) {
  TStringArray T;
  // With 5 rows the first gap is 5 / 1.3 truncated, 3, so the pass compares rows 1 and 4, then
  // rows 2 and 5.
  Load(T, {"b", "e", "x", "a", "y"});
  std::vector<String> Seen;
  T.SetOnBeforeSortExchange([&](TObject*, const String& In, String&) {
    Seen.push_back(In);
    if (Seen.size() == 3) throw std::runtime_error("stop");
  });
  // The first pass (gap 3) compares rows 1 and 4, key of row 1 first, and exchanges
  // them; the hook then raises in the same pass.
  EXPECT_THROW(T.Sort(1, 0, true), std::runtime_error);
  // The third call, for row 2's key "e", throws before row 5's key is read.
  EXPECT_EQ(Seen, (std::vector<String>{u"b", u"a", u"e"}));
  // The exchange made before the throw stays in the sort index.
  EXPECT_EQ(Column(T, 1), "a|e|x|b|y");
  // UnSort drops the index and shows the physical rows, which the aborted sort never moved.
  T.UnSort();
  EXPECT_EQ(Column(T, 1), "b|e|x|a|y");
}

TEST(StringArraySort, HandlersCannotChangeTheShapeWhileItSorts) {
  struct Case {
    const char* Name;
    std::function<void(TStringArray&)> Change;
  } const Cases[] = {
      {"Resize", [](TStringArray& T) { (void)T.Resize(1, 2); }},
      {"AddRow", [](TStringArray& T) { (void)T.AddRow(); }},
      {"Clear", [](TStringArray& T) { T.Clear(); }},
      {"InsertRow", [](TStringArray& T) { T.InsertRow(1); }},
      {"RemoveRow", [](TStringArray& T) { T.RemoveRow(1); }},
      {"GarbageCollection", [](TStringArray& T) { T.GarbageCollection(); }},
      {"CommitSorting", [](TStringArray& T) { T.CommitSorting(); }},
  };
  // Each shape-changing call, made from either handler while the sort runs, must make Sort throw
  // EKYRDStructError and leave the rows as they were.
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    for (bool FromPercentDone : {false, true}) {
      TStringArray T;
      Load(T, {"b", "e", "x", "a", "y"});
      auto Change = [&] { C.Change(T); };
      if (FromPercentDone) {
        T.SetOnPercentDone([&](TObject*, int32_t Percent) {
          // Calls with 0 and 100 are skipped, so the change is tried only on progress reported
          // between passes.
          if (Percent > 0 && Percent < 100) Change();
        });
      } else {
        T.SetOnBeforeSortExchange([&](TObject*, const String&, String&) { Change(); });
      }
      EXPECT_THROW(T.Sort(1, 0, true), EKYRDStructError);
      // After the refusal the table still has its five rows.
      EXPECT_EQ(T.NrOfRows(), 5);
      // Writing a cell is allowed, and after the sort the shape may change again.
      T.SetOnBeforeSortExchange(nullptr);
      T.SetOnPercentDone([&](TObject*, int32_t) { T.SetString(1, 1, u"c"); });
      T.Sort(1, 0, true);
      // Once Sort has returned, Resize works again.
      EXPECT_TRUE(T.Resize(1, 6));
    }
  }
}

TEST(StringArraySort, KeysAndColumns) {
  struct Case {
    const char* Name;
    std::vector<std::string> Col1, Col2;
    int32_t Col, ColSec;
    bool Ascending;
    const char* Expected;  // column 1 afterwards
  } Cases[] = {
      {"ASCII case is ignored, ties go by the second column",
       {"B", "b", "a", "A"},
       {"2", "1", "4", "3"},
       1,
       2,
       true,
       "A|a|b|B"},
      {"descending with a second column", {"x", "X", "y"}, {"1", "2", "0"}, 1, 2, false, "y|X|x"},
      {"accented capitals are not folded", {"\xE9", "\xC9", "f"}, {}, 1, 0, true, "f|\xC9|\xE9"},
      {"a prefix sorts first", {"abc", "ab", "a"}, {}, 1, 0, true, "a|ab|abc"},
      {"a column beyond the table moves nothing", {"c", "a", "b"}, {}, 7, 0, true, "c|a|b"},
      {"a negative column moves nothing", {"c", "a", "b"}, {}, -1, 0, false, "c|a|b"},
      {"column 0 is a key like any other", {"c", "a", "b"}, {}, 0, 0, true, "c|a|b"},
  };
  // In the accented case the bytes become U+00E9 and U+00C9, which folding only A-Z leaves apart,
  // so ordinal order is "f" (U+0066), then the capital, then the small letter.
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TStringArray T;
    Load(T, C.Col1, C.Col2);
    // A column beyond the table or a negative one leaves the order as loaded; column 0 is sorted
    // but holds only empty keys here, so nothing moves either.
    T.Sort(C.Col, C.ColSec, C.Ascending);
    EXPECT_EQ(Column(T, 1), C.Expected);
  }
}

TEST(StringArraySort, AttributesTravelAndOrderCanBeDroppedOrCommitted) {
  TStringArray T;
  Load(T, {"c", "a", "b"});
  // Attributes 10, 20 and 30 sit on physical rows 1 to 3.
  for (int32_t r = 1; r <= 3; ++r) T.SetRowAttrib(r, static_cast<uint8_t>(10 * r));
  T.Sort(1, 0, true);
  // Visible row 1 shows physical row 2 ("a"), and that row's attribute comes with it.
  EXPECT_EQ(T.RowAttrib(1), 20);
  int Changes = 0;
  T.SetOnChange([&](TObject*) { ++Changes; });
  T.UnSort();
  // UnSort notifies once.
  EXPECT_EQ(Changes, 1);
  EXPECT_EQ(Column(T, 1), "c|a|b");

  T.Sort(1, 0, true);
  Changes = 0;
  // CommitSorting moves the rows into the sorted order without an OnChange.
  T.CommitSorting();
  EXPECT_EQ(Changes, 0);
  EXPECT_EQ(Column(T, 1), "a|b|c");
  // After committing, each visible row shows the physical row of the same number.
  for (int32_t r = 1; r <= 3; ++r) EXPECT_EQ(T.SortOrder(r), r);
  EXPECT_EQ(T.RowAttrib(1), 20);
  // With the order committed, UnSort shows the sorted rows.
  T.UnSort();
  EXPECT_EQ(Column(T, 1), "a|b|c");
}

TEST(StringArraySort, SortOrderAccess) {
  TStringArray T;
  Load(T, {"a", "b", "c"});
  int Changes = 0;
  T.SetOnChange([&](TObject*) { ++Changes; });
  // Rows outside 1..NrOfRows read as -1.
  EXPECT_EQ(T.SortOrder(0), -1);
  EXPECT_EQ(T.SortOrder(4), -1);
  // A physical row of 0 or beyond the table, or visible row 0, is ignored.
  T.SetSortOrder(1, 0);
  T.SetSortOrder(1, 4);
  T.SetSortOrder(0, 2);
  EXPECT_EQ(Column(T, 1), "a|b|c");
  // Swapping the entries of visible rows 1 and 3 reverses the column, and setting the order sends
  // no OnChange.
  T.SetSortOrder(1, 3);
  T.SetSortOrder(3, 1);
  EXPECT_EQ(Column(T, 1), "c|b|a");
  EXPECT_EQ(Changes, 0);
}

TEST(StringArraySort, CommittingARowShownTwiceCopiesItsTexts) {
  TStringArray T;
  Load(T, {"first", "second"});
  T.SetSortOrder(2, 1);  // both visible rows show physical row 1
  // Committing gives each visible row its own physical copy, so row 2 holds "first" apart from row
  // 1.
  T.CommitSorting();
  EXPECT_EQ(Column(T, 1), "first|first");
  T.SetString(1, 1, u"x");  // shorter: written in place, must not reach row 2
  EXPECT_EQ(Column(T, 1), "x|first");
  // Compacting the storage keeps both texts.
  T.GarbageCollection();
  EXPECT_EQ(Column(T, 1), "x|first");
}

// Stable sorts: each case sorts column 1 (and column 2) of rows whose last column holds
// an id, and lists the ids in the resulting visible order. Expected orders are worked by
// hand from the documented rules.
std::string Ids(const TStringArray& T) {
  // The ids are in the last column, column 3 after LoadWithIds.
  return Column(T, T.NrOfColumns());
}

// Fills column 1, column 2 and the ids 1..n in column 3.
void LoadWithIds(TStringArray& T, const std::vector<std::string>& Col1,
                 const std::vector<std::string>& Col2) {
  Load(T, Col1, Col2);
  // Load leaves two columns; a third is added for the ids, written as the texts "1" to "n".
  T.SetNrCols(3);
  for (size_t i = 0; i < Col1.size(); ++i)
    T.SetString(3, static_cast<int32_t>(i + 1), ShortString::FromBytes(std::to_string(i + 1)));
}

TEST(StringArrayStableSort, EqualKeysKeepTheirOrderAscendingAndDescending) {
  // Case-folded ties (A/a, b/B), an empty key, keys that agree in their first 8 bytes.
  TStringArray T;
  // Ids: 1 "b", 2 "A", 3 "a", 4 "B", 5 "", 6 "a", 7 "zzzzzzzzb", 8 "zzzzzzzz", 9 "ZZZZZZZZA".
  LoadWithIds(T, {"b", "A", "a", "B", "", "a", "zzzzzzzzb", "zzzzzzzz", "ZZZZZZZZA"}, {});
  const struct {
    bool Ascending;
    const char* Ids;
  } Cases[] = {
      {true, "5|2|3|6|1|4|8|9|7"},
      {false, "7|9|8|1|4|2|3|6|5"},
  };
  // Ascending: the empty key, then A, a, a as 2, 3, 6, b and B as 1, 4, then 8, 9, 7 by length and
  // ninth byte; descending reverses the groups but keeps 1 before 4 and 2, 3, 6 inside them.
  for (const auto& C : Cases) {
    // UnSort first, so each case starts from physical order.
    T.UnSort();
    T.StableSort(1, 0, C.Ascending);
    EXPECT_EQ(Ids(T), C.Ids) << C.Ascending;
  }
  // The sort works on the visible order: sorting by id descending first, then by key,
  // leaves rows with equal keys in descending id order. UnSort shows physical order.
  T.UnSort();
  // The numeric sort by id descending shows 9 first; the key sort then keeps that order among
  // equal keys, so A, a, a appear as 6, 3, 2.
  T.StableSort(3, 0, false, TSortKey::Numeric);
  T.StableSort(1, 0, true);
  EXPECT_EQ(Ids(T), "5|6|3|2|4|1|8|9|7");
  // StableSort only changes the visible order, so UnSort brings back ids 1 to 9.
  T.UnSort();
  EXPECT_EQ(Ids(T), "1|2|3|4|5|6|7|8|9");
}

TEST(StringArrayStableSort, NumericAndTextOrders) {
  TStringArray T;
  // Windows-1252 bytes: \x80 is the euro sign (U+20AC), \xE9 e acute (U+00E9). The text
  // order compares characters (e acute before the euro sign), the text part of a numeric
  // order compares bytes (the euro sign first).
  LoadWithIds(
      T,
      {"10", "9", " 2,5 ", "abc", "-1e1", "+3", "nan", "", "Inf", "B", "-0", "0", "\xE9", "\x80"},
      {});
  const struct {
    TSortKey Key;
    bool Ascending;
    const char* Ids;
  } Cases[] = {
      {TSortKey::Numeric, true, "5|11|12|3|6|2|1|9|8|4|10|7|14|13"},
      {TSortKey::Numeric, false, "13|14|7|10|4|8|9|1|2|6|3|11|12|5"},
      {TSortKey::Text, true, "8|3|6|11|5|12|1|2|4|10|9|7|13|14"},
  };
  // Numeric ascending: -1e1 as -10, -0 and 0 tied in row order, " 2,5 " as 2.5, +3, 9, 10, Inf,
  // then the texts "", abc, B, nan (abc before B, so case is folded) and 0x80 before 0xE9;
  // descending keeps -0 before 0, and text order puts "-0" before "-1e1" and "10" before "9".
  for (const auto& C : Cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(C.Key)) + (C.Ascending ? " asc" : " desc"));
    T.UnSort();
    T.StableSort(1, 0, C.Ascending, C.Key);
    EXPECT_EQ(Ids(T), C.Ids);
  }
}

TEST(StringArrayStableSort, SecondaryColumnBreaksTiesAndNotifiesOnce) {
  TStringArray T;
  // Rows with ids 1 to 7: a/2, b/1, A/1, a/2, b/1, x/10, x/9.
  LoadWithIds(T, {"a", "b", "A", "a", "b", "x", "x"}, {"2", "1", "1", "2", "1", "10", "9"});
  int Changes = 0;
  T.SetOnChange([&](TObject*) { ++Changes; });
  T.StableSort(1, 2, true);
  EXPECT_EQ(Ids(T), "3|1|4|2|5|6|7");  // "10" before "9" as text
  EXPECT_EQ(Changes, 1);
  T.UnSort();
  T.StableSort(1, 2, false);
  // Descending: the x rows as texts ("9" above "10"), the b rows tie fully and keep 2, 5, and the
  // a rows go by their second column, 2, 2, 1.
  EXPECT_EQ(Ids(T), "7|6|2|5|1|4|3");
  T.UnSort();
  T.StableSort(1, 2, true, TSortKey::Numeric);
  // The numeric key applies to the secondary column too.
  EXPECT_EQ(Ids(T), "3|1|4|2|5|7|6");  // 9 before 10 as numbers
}

TEST(StringArraySearch, FindCell) {
  TStringArray T;
  EXPECT_TRUE(T.Resize(2, 3));
  // Column 0 holds h1 to h3; row 1 is h1, ABC, "", row 2 h2, xbc, abc, and row 3 h3, "", Q.
  const char* Texts[3][3] = {{"h1", "ABC", ""}, {"h2", "xbc", "abc"}, {"h3", "", "Q"}};
  for (int32_t r = 1; r <= 3; ++r)
    for (int32_t c = 0; c <= 2; ++c) T.SetString(c, r, ShortString::FromBytes(Texts[r - 1][c]));
  struct Case {
    const char* Name;
    const char16_t* Find;
    bool MatchCase, Exact;
    int32_t ColLow, ColHigh, RowLow, RowHigh;
    bool Found;
    int32_t Col, Row;
  } Cases[] = {
      {"folded substring", u"bc", false, false, -1, -1, -1, -1, true, 1, 1},
      {"matching case skips ABC", u"bc", true, false, -1, -1, -1, -1, true, 1, 2},
      {"column 0 is searched", u"H3", false, false, -1, -1, -1, -1, true, 0, 3},
      {"one column bound -1 means all columns", u"h2", false, false, -1, 2, 2, 3, true, 0, 2},
      {"one row bound -1 is clamped to 1", u"h1", false, false, 0, 2, -1, 3, true, 0, 1},
      {"reversed bounds are swapped", u"q", false, false, 2, 1, 3, 2, true, 2, 3},
      {"empty text: substring search finds nothing", u"", false, false, -1, -1, -1, -1, false, 0,
       0},
      {"empty text: exact search finds the first empty cell", u"", false, true, -1, -1, -1, -1,
       true, 2, 1},
      {"exact needs the whole text", u"bc", false, true, -1, -1, -1, -1, false, 0, 0},
      {"exact and folded", u"Abc", false, true, -1, -1, -1, -1, true, 1, 1},
      {"bounds far outside are clamped", u"q", false, false, -9, 99, -9, 99, true, 2, 3},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    int32_t Col = 77, Row = 77;
    // The exact search for the empty text finds column 2 of row 1 before column 1 of row 3, so
    // each row is searched across its columns before the next row.
    const bool Found = C.Exact ? T.FindCellExact(C.Find, C.MatchCase, C.ColLow, C.ColHigh, C.RowLow,
                                                 C.RowHigh, Col, Row)
                               : T.FindCell(C.Find, C.MatchCase, C.ColLow, C.ColHigh, C.RowLow,
                                            C.RowHigh, Col, Row);
    EXPECT_EQ(Found, C.Found);
    // Col and Row keep their 77 when nothing is found.
    EXPECT_EQ(Col, C.Found ? C.Col : 77);
    EXPECT_EQ(Row, C.Found ? C.Row : 77);
  }
}

TEST(StringArraySearch, FindCellInSortedColumn) {
  struct Case {
    const char* Name;
    std::vector<std::string> Column;
    const char16_t* Find;
    bool MatchCase;
    int32_t RowLow, RowHigh;
    bool Ascending;
    bool Found;
    int32_t Row;
  } Cases[] = {
      {"first", {"a", "b", "c"}, u"a", false, -1, -1, true, true, 1},
      {"middle", {"a", "b", "c"}, u"b", false, -1, -1, true, true, 2},
      {"last", {"a", "b", "c"}, u"c", false, -1, -1, true, true, 3},
      {"folded", {"a", "B", "c"}, u"b", false, -1, -1, true, true, 2},
      {"matching case", {"a", "B", "c"}, u"b", true, -1, -1, true, false, 3},
      {"the run of equal texts is walked up, past RowLow",
       {"a", "b", "b", "b", "c"},
       u"b",
       false,
       3,
       5,
       true,
       true,
       2},
      {"descending", {"d", "c", "b", "a"}, u"b", false, -1, -1, false, true, 3},
      {"one-row range", {"a", "b", "c"}, u"b", false, 2, 2, true, true, 2},
      {"missing: row is the last compared", {"a", "c", "e"}, u"d", false, -1, -1, true, false, 3},
      {"empty text over empty first rows", {"", "", "x", "y"}, u"", false, -1, -1, true, true, 1},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TStringArray T;
    // Load puts the list in column 1, the column searched below.
    Load(T, C.Column);
    int32_t Row = 0;
    EXPECT_EQ(
        T.FindCellInSortedColumn(C.Find, C.MatchCase, 1, C.RowLow, C.RowHigh, C.Ascending, Row),
        C.Found);
    // A found text gives the first row of its run, even above RowLow (rows 2 to 4 hold "b", RowLow
    // is 3, the answer is 2); a miss still writes the last row compared, 3 for "d" among a, c, e.
    EXPECT_EQ(Row, C.Row);
  }
}
