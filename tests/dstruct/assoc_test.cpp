// TAssocArray: lookup and case rules, resolution to text and numbers, removal order,
// growth, and the XML form on memory streams: exact format, round trips of every value
// kind with hostile text, and damaged input that must leave the array as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Expect.h"
#include "KYR_dstruct.h"
#include "PeakMemory.h"

using namespace KYR_runtime;
using namespace KYR_dstruct;
using KYR_runtime::String;
using kyr_test::Latin1;

namespace {

// Copies the whole stream from its start whatever its Position is, so the result does not depend
// on where writing stopped.
std::string Bytes(TMemoryStream& S) {
  return std::string(reinterpret_cast<const char*>(S.Memory()), static_cast<size_t>(S.Size()));
}

// Clear empties the stream so a shorter text leaves nothing of an earlier, longer one behind, and
// the rewind lets the reader start at the first byte.
void Load(TMemoryStream& S, const std::string& Text) {
  S.Clear();
  S.WriteBuffer(Text.data(), static_cast<int32_t>(Text.size()));
  S.SetPosition(0);
}

// By default there is no XML declaration and the identifier is "t", the one the reading tests
// below ask for.
std::string Written(const TAssocArray& A, bool Header = false, const String& ID = u"t") {
  TMemoryStream S;
  A.WriteToXMLStream(S, Header, ID);
  return Bytes(S);
}

// Keys, kinds and values as text, in order; a fingerprint for "unchanged".
std::vector<std::string> Snapshot(const TAssocArray& A) {
  // The first element, "count/capacity", makes a change in size or reserved room show as well; one
  // entry in a fresh array gives "1/1024".
  std::vector<std::string> Out{std::to_string(A.NumEntries()) + "/" + std::to_string(A.Capacity())};
  for (int32_t I = 1; I <= A.NumEntries(); ++I) {
    const Variant V = A.Values(I);
    // Each entry becomes key=type code:text, and a Null entry gets no text.
    Out.push_back(StringToUtf8(A.Keys(I)) + "=" + std::to_string(V.VarType()) + ":" +
                  (V.IsNull() ? "" : StringToUtf8(V.ToString())));
  }
  return Out;
}

// Same kind and value; NaN equals NaN, and -0.0 differs from 0.0.
bool SameValue(const Variant& A, const Variant& B) {
  if (A.VarType() != B.VarType()) return false;
  if (A.VarType() == varDouble || A.VarType() == varSingle || A.VarType() == varCurrency) {
    const double X = A.ToDouble();
    const double Y = B.ToDouble();
    return (std::isnan(X) && std::isnan(Y)) || (X == Y && std::signbit(X) == std::signbit(Y));
  }
  // Kinds are equal by this point, so the Variant's own equality decides.
  return A == B;
}

// Every Windows-1252 character, NUL included.
String AllAnsi() {
  String S;
  // The 256 byte values go through the Windows-1252 mapping in order, so position B holds the
  // character for byte B.
  for (int B = 0; B < 256; ++B) S += AnsiCharToChar(static_cast<uint8_t>(B));
  return S;
}

}  // namespace

// --- Lookup ------------------------------------------------------------------------------

TEST(AssocArray, IgnoreCaseFoldsAddedKeysAndMatchesAnyCase) {
  TAssocArray A;
  // With folding on, which is the default, Add stores the key in lower case and replaces the value
  // of an existing match: "ALPHA" overwrites 1 with 2 instead of adding a second entry.
  A.Add(u"Alpha", int32_t{1});
  A.Add(u"ALPHA", int32_t{2});
  ASSERT_EQ(A.NumEntries(), 1);
  EXPECT_EQ(A.Keys(1), u"alpha");
  EXPECT_TRUE(A.Resolve(u"aLpHa") == Variant(int32_t{2}));
  // Only ASCII letters fold: the capital E acute is another key.
  A.Add(u"\u00C9t\u00E9", int32_t{3});
  EXPECT_TRUE(A.Resolve(u"\u00E9t\u00E9").IsNull());
  // A key written in place keeps its case and is still found by folding.
  A.SetKeys(1, u"MiXed");
  EXPECT_EQ(A.Keys(1), u"MiXed");
  EXPECT_TRUE(A.Resolve(u"mixed") == Variant(int32_t{2}));
}

TEST(AssocArray, ExactCaseKeepsKeysApartAndSwitchingLeavesStoredKeys) {
  TAssocArray A;
  A.SetIgnoreCase(false);
  A.Add(u"Alpha", int32_t{1});
  A.Add(u"ALPHA", int32_t{2});
  ASSERT_EQ(A.NumEntries(), 2);
  EXPECT_EQ(A.Keys(1), u"Alpha");
  EXPECT_TRUE(A.Resolve(u"alpha").IsNull());
  // Turning folding on does not rewrite the stored keys; only lookups fold from then on.
  A.SetIgnoreCase(true);
  EXPECT_EQ(A.Keys(2), u"ALPHA");
  EXPECT_TRUE(A.Resolve(u"alpha") == Variant(int32_t{1}));  // the first match wins
}

TEST(AssocArray, MissingKeyResolvesToNullEmptyAndZero) {
  TAssocArray A;
  // Only "x" exists, so each miss below answers null, "" and 0 without raising.
  A.Add(u"x", u"5");
  EXPECT_TRUE(A.Resolve(u"y").IsNull());
  EXPECT_EQ(A.ResolveAsString(u"y"), u"");
  EXPECT_EQ(A.ResolveAsNumber(u"y"), 0.0);
  // A stored Null reads the same way instead of raising.
  A.Add(u"n", Variant::Null());
  EXPECT_EQ(A.ResolveAsString(u"n"), u"");
  EXPECT_EQ(A.ResolveAsNumber(u"n"), 0.0);
}

TEST(AssocArray, ResolveAsNumberByKind) {
  struct TCase {
    Variant Value;
    double Expected;
  };
  // Strings are read leniently: a comma counts as the decimal point, text after the number is
  // ignored, a string without a number gives 0, and exponents out of range are held at ±1.7e308. A
  // boolean gives 0, not 1.
  const TCase Cases[] = {
      {Variant(u"3,5"), 3.5},
      {Variant(u"12 abc"), 12.0},
      {Variant(u"1e3"), 1000.0},
      {Variant(u"abc"), 0.0},
      {Variant(u"   -.25E+1x"), -2.5},
      {Variant(u"1e999"), 1.7e308},
      {Variant(u"-1e999"), -1.7e308},
      {Variant(true), 0.0},
      {Variant(), 0.0},
      {Variant(int32_t{7}), 7.0},
      {Variant(int16_t{-3}), -3.0},
      {Variant(uint8_t{200}), 200.0},
      {Variant(uint32_t{4000000000u}), 4e9},
      {Variant(int64_t{1} << 40), 1099511627776.0},
      {Variant(0.125f), 0.125},
      {Variant(-2.75), -2.75},
      {Variant::Currency(12.3456), 12.3456},
  };
  for (const TCase& C : Cases) {
    TAssocArray A;
    A.Add(u"k", C.Value);
    // The lookup uses "K", so every case also goes through folding.
    EXPECT_EQ(A.ResolveAsNumber(u"K"), C.Expected) << StringToUtf8(C.Value.ToString());
  }
}

TEST(AssocArray, ResolveAsStringUsesTheVariantText) {
  TAssocArray A;
  A.Add(u"i", int32_t{-7});
  A.Add(u"b", true);
  A.Add(u"s", u"  text  ");
  EXPECT_EQ(A.ResolveAsString(u"i"), u"-7");
  EXPECT_EQ(A.ResolveAsString(u"b"), u"True");
  EXPECT_EQ(A.ResolveAsString(u"s"), u"  text  ");
}

// --- Removal and positions -----------------------------------------------------------------

TEST(AssocArray, RemoveMovesTheLastEntryIntoTheGap) {
  TAssocArray A;
  A.Add(u"a", int32_t{1});
  A.Add(u"b", int32_t{2});
  A.Add(u"c", int32_t{3});
  // A missing key reports false and changes nothing. Removing "A", which folds to "a" at position
  // 1, moves the last entry "c" into its place instead of shifting "b".
  EXPECT_FALSE(A.Remove(u"zz"));
  EXPECT_EQ(A.NumEntries(), 3);
  EXPECT_TRUE(A.Remove(u"A"));
  ASSERT_EQ(A.NumEntries(), 2);
  EXPECT_EQ(A.Keys(1), u"c");
  EXPECT_EQ(A.Keys(2), u"b");
  EXPECT_TRUE(A.Values(1) == Variant(int32_t{3}));
  EXPECT_TRUE(A.Remove(u"b"));  // the last one: nothing moves
  EXPECT_EQ(A.Keys(1), u"c");
  // A position past NumEntries reads as empty, and the next Add fills slot 2 again.
  EXPECT_EQ(A.Keys(2), u"");
  A.Add(u"d", int32_t{4});
  EXPECT_EQ(A.Keys(2), u"d");
}

TEST(AssocArray, PositionsOutOfRangeReadEmptyAndIgnoreWrites) {
  TAssocArray A;
  A.Add(u"a", int32_t{1});
  // Zero, negatives down to the int32 minimum and one past the end are all out of range.
  for (const int32_t ix : {0, -1, 2, std::numeric_limits<int32_t>::min()}) {
    EXPECT_EQ(A.Keys(ix), u"");
    const Variant V = A.Values(ix);
    // An out-of-range value is an empty string (varUString), not Null or Empty.
    EXPECT_EQ(V.VarType(), varUString);
    EXPECT_EQ(V.ToString(), u"");
    A.SetKeys(ix, u"x");
    A.SetValues(ix, int32_t{9});
  }
  // The writes at the bad positions changed nothing: there is still one entry with capacity 1024,
  // and entry a is as it was.
  EXPECT_EQ(Snapshot(A), (std::vector<std::string>{"1/1024", "a=3:1"}));
  A.SetValues(1, u"new");
  EXPECT_EQ(A.ResolveAsString(u"a"), u"new");
}

// --- Growth ----------------------------------------------------------------------------

TEST(AssocArray, GrowsByGranularityAndClearStartsOver) {
  TAssocArray A;
  // The default capacity is 1024, so filling it exactly needs no growth; the 1025th Add grows to
  // the count it needs plus one granularity step, 1025 + 1024.
  for (int I = 1; I <= 1024; ++I) A.Add(u"k" + IntToStr(I), int32_t{I});
  EXPECT_EQ(A.Capacity(), 1024);
  A.Add(u"k1025", int32_t{1025});
  EXPECT_EQ(A.Capacity(), 1025 + 1024);
  EXPECT_EQ(A.ResolveAsNumber(u"K1000"), 1000.0);
  // The new granularity takes effect at Clear, which sets the capacity back to it: 10 here.
  A.SetGranularity(10);
  A.Clear();
  EXPECT_EQ(A.NumEntries(), 0);
  EXPECT_EQ(A.Capacity(), 10);
  A.Add(u"first", int32_t{1});
  EXPECT_EQ(A.Keys(1), u"first");
}

TEST(AssocArray, GranularityBelowOneStillMakesRoom) {
  // A granularity of 0 or below reserves nothing at Clear, yet each Add still makes room for the
  // entry it needs, so two additions give capacity 2.
  for (const int32_t G : {0, -5}) {
    TAssocArray A;
    A.SetGranularity(G);
    A.Clear();
    EXPECT_EQ(A.Capacity(), 0);
    A.Add(u"a", int32_t{1});
    A.Add(u"b", int32_t{2});
    EXPECT_EQ(A.Capacity(), 2);
    EXPECT_EQ(A.ResolveAsNumber(u"b"), 2.0);
  }
}

TEST(AssocArray, GrowthBeyondAnyArrayRaisesAndKeepsTheEntries) {
  TAssocArray A;
  A.SetName(u"big");
  // The array is full at 1024 entries, and with the largest granularity the next Add asks for a
  // size no array can hold. The error names the component by its Name, and the entries and
  // capacity stay as they were.
  for (int I = 1; I <= 1024; ++I) A.Add(IntToStr(I), int32_t{I});
  A.SetGranularity(std::numeric_limits<int32_t>::max());
  EXPECT_TRUE(kyr_test::ThrowsWithMessage<EKYRDStructError>(
      [&] { A.Add(u"one more", int32_t{0}); }, u"Component \"big\": not enough memory"));
  EXPECT_EQ(A.NumEntries(), 1024);
  EXPECT_EQ(A.Capacity(), 1024);
  EXPECT_TRUE(A.Resolve(u"one more").IsNull());
}

// --- XML form --------------------------------------------------------------------------------

TEST(AssocArrayXML, ExactForm) {
  TAssocArray A;
  A.Add(u"Name", u" a<b> & \"c\"\r\n");
  A.Add(u"n", int32_t{-42});
  A.Add(u"x", 0.1);
  A.Add(u"flag", false);
  A.Add(u"none", Variant::Null());
  // Here the key was folded to "name" at Add. Values are escaped with &lt; &gt; &amp; &quot; and
  // CR and LF as references, lines are indented by one space and end in CRLF, the identifier is
  // escaped inside the id attribute, and Null is written as an empty element of type null.
  EXPECT_EQ(Written(A, true, u"id \"1\""),
            "<?xml version=\"1.0\" encoding=\"US-ASCII\"?>\r\n"
            "<assocarray id=\"id &quot;1&quot;\">\r\n"
            " <numentries>5</numentries>\r\n"
            " <assoc key=\"name\" type=\"ustring\"> a&lt;b&gt; &amp; &quot;c&quot;&#13;&#10;"
            "</assoc>\r\n"
            " <assoc key=\"n\" type=\"integer\">-42</assoc>\r\n"
            " <assoc key=\"x\" type=\"double\">0.1</assoc>\r\n"
            " <assoc key=\"flag\" type=\"boolean\">False</assoc>\r\n"
            " <assoc key=\"none\" type=\"null\"></assoc>\r\n"
            "</assocarray>\r\n");
}

TEST(AssocArrayXML, EveryKindAndHostileTextRoundTrips) {
  // These texts try to break the reader with markup look-alikes, every ANSI character, an embedded
  // NUL, lone surrogates and a long run of ampersands.
  const String Hostile[] = {
      u"",
      u"  both ends  ",
      u"<assoc key=\"x\" type=\"int64\">1</assoc>",
      u"</assocarray>",
      u"a < b > c & d \" e ' f &amp; &#65; &lt;",
      u"line1\r\nline2\rline3\n\t",
      AllAnsi(),
      String(u"nul\0inside", 10),
      u"\U0001F600 \xD800 lone \xDC00 surrogates",
      String(300, u'&'),
  };
  // One value of each kind, many at their edges: integer minima and maxima, an int64 beyond 2^53,
  // denormals, a signed zero, infinity, NaN and Currency.
  const Variant Values[] = {
      Variant(),
      Variant::Null(),
      Variant(true),
      Variant(false),
      Variant(int16_t{-32768}),
      Variant(int32_t{std::numeric_limits<int32_t>::min()}),
      Variant(int8_t{-128}),
      Variant(uint8_t{255}),
      Variant(uint16_t{65535}),
      Variant(uint32_t{4294967295u}),
      Variant(std::numeric_limits<int64_t>::min()),
      Variant(int64_t{9007199254740993}),
      Variant(0.1f),
      Variant(std::numeric_limits<float>::denorm_min()),
      Variant(0.1),
      Variant(-0.0),
      Variant(5e-324),
      Variant(std::numeric_limits<double>::max()),
      Variant(-std::numeric_limits<double>::infinity()),
      Variant(std::numeric_limits<double>::quiet_NaN()),
      Variant::Currency(-1234.5678),
      Variant::Currency(361826089870.06537),  // rounding moves it: read back exactly anyway
  };
  TAssocArray A;
  // With folding off the keys are stored as given, so after reading they can be compared exactly,
  // including the key written in place with blanks and capitals.
  A.SetIgnoreCase(false);
  int N = 0;
  for (const String& H : Hostile) A.Add(H, Variant(H));
  for (const Variant& V : Values) A.Add(u"value " + IntToStr(++N) + Hostile[6], V);
  A.SetKeys(1, u"  KEY in place  ");

  TMemoryStream S;
  A.WriteToXMLStream(S, true, AllAnsi());
  // Everything outside printable ASCII, CR and LF must come out as references, which matches the
  // US-ASCII declaration.
  for (int I = 0; I < S.Size(); ++I) {
    const uint8_t B = S.Memory()[I];
    ASSERT_TRUE(B == '\r' || B == '\n' || (B >= 32 && B <= 126)) << "byte " << int{B};
  }
  S.SetPosition(0);
  TAssocArray B;
  B.SetIgnoreCase(false);
  ASSERT_TRUE(B.ReadFromXMLStream(S, AllAnsi()));
  EXPECT_EQ(S.Position(), S.Size() - 2);  // behind the closing tag, before its line end
  ASSERT_EQ(B.NumEntries(), A.NumEntries());
  for (int32_t I = 1; I <= A.NumEntries(); ++I) {
    EXPECT_EQ(B.Keys(I), A.Keys(I)) << I;
    EXPECT_TRUE(SameValue(B.Values(I), A.Values(I))) << I;
  }
  // Writing the read copy again gives the same bytes, so no value changed its kind or spelling on
  // the way.
  EXPECT_EQ(Written(B), Written(A));
}

TEST(AssocArrayXML, SelectsTheArrayByIdentifierAmongSeveral) {
  TAssocArray First;
  First.Add(u"a", int32_t{1});
  TAssocArray Second;
  Second.Add(u"b", int32_t{2});
  TMemoryStream S;
  // A comment holding a look-alike start tag comes first, and the reader must not take it for the
  // array "two".
  const std::string Comment = "<!-- <assocarray id=\"two\"> -->";
  S.WriteBuffer(Comment.data(), static_cast<int32_t>(Comment.size()));
  First.WriteToXMLStream(S, true, u"one");
  Second.SetDataID(u"two");
  Second.WriteToXMLStream(S, false, u"");  // the property stands in for the argument
  Second.WriteToXMLStream(S, false, u"TWO");

  TAssocArray A;
  S.SetPosition(0);
  ASSERT_TRUE(A.ReadFromXMLStream(S, u"two"));
  EXPECT_EQ(Snapshot(A), Snapshot(Second));
  // The stream stands behind the array read: the next one is the upper-case identifier.
  EXPECT_FALSE(A.ReadFromXMLStream(S, u"one"));
  S.SetPosition(0);
  A.SetDataID(u"one");
  // An empty identifier argument falls back to the DataID property, here "one", which is found
  // again after the rewind.
  ASSERT_TRUE(A.ReadFromXMLStream(S, u""));
  EXPECT_TRUE(A.Resolve(u"a") == Variant(int32_t{1}));
  EXPECT_TRUE(A.Resolve(u"b").IsNull());
}

TEST(AssocArrayXML, ReaderIsLenientWithHandWrittenText) {
  TMemoryStream S;
  // Hand-written input with mixed-case tags, an extra attribute, blanks around numbers, an unknown
  // element, attributes in either order, a hex reference, raw bytes above 127 read as
  // Windows-1252, &apos;, and a self-closing empty entry.
  Load(S,
       "<AssocArray id=\"t\" other=\"x\"><NumEntries> 3 </NumEntries>\n"
       "<unknown>skipped</unknown>"
       "<Assoc type=\"BYTE\" key=\"k&#x41;\">  200 </Assoc>"
       "<assoc key=\"raw\" type=\"ustring\">\x80 \xE9 &apos;</ASSOC>"
       "<assoc key=\"e\" type=\"empty\"/></assocarray>");
  TAssocArray A;
  A.SetIgnoreCase(false);
  ASSERT_TRUE(A.ReadFromXMLStream(S, u"t"));
  EXPECT_TRUE(SameValue(A.Resolve(u"kA"), Variant(uint8_t{200})));
  EXPECT_EQ(A.ResolveAsString(u"raw"), u"\u20AC \u00E9 '");
  EXPECT_TRUE(A.Resolve(u"e").IsEmpty());
}

TEST(AssocArrayXML, DamagedInputLeavesTheArrayUnchanged) {
  TAssocArray Good;
  Good.Add(u"alpha", u"x y");
  Good.Add(u"n", int64_t{-5});
  Good.Add(u"d", 2.5);
  const std::string Valid = Written(Good);
  const std::string Open = "<assocarray id=\"t\"><numentries>1</numentries>";
  const std::string Close = "</assocarray>";
  // Each text is damaged in one way: a wrong identifier; a count that is missing, repeated,
  // misplaced, negative, huge or does not match the entries; a missing key or type; the unknown
  // type name "string"; numbers out of range for their type; bad references; a nested start tag;
  // keys equal under folding; or control bytes.
  std::vector<std::string> Damaged = {
      "",
      "<assocarray id=\"other\"><numentries>0</numentries></assocarray>",
      "<assocarray id=\"t\"></assocarray>",  // no count
      "<assocarray id=\"t\"><numentries>2</numentries><assoc key=\"a\" type=\"null\"/>" + Close,
      Open + "<numentries>1</numentries>" + Close,
      "<assocarray id=\"t\"><assoc key=\"a\" type=\"null\"/><numentries>1</numentries>" + Close,
      Open + "<assoc key=\"a\" type=\"null\"/><assoc key=\"b\" type=\"null\"/>" + Close,
      Open + "<assoc type=\"null\"/>" + Close,
      Open + "<assoc key=\"a\"/>" + Close,
      Open + "<assoc key=\"a\" type=\"string\"/>" + Close,
      Open + "<assoc key=\"a\" type=\"byte\">256</assoc>" + Close,
      Open + "<assoc key=\"a\" type=\"shortint\">-129</assoc>" + Close,
      Open + "<assoc key=\"a\" type=\"integer\">1.5</assoc>" + Close,
      Open + "<assoc key=\"a\" type=\"int64\">9223372036854775808</assoc>" + Close,
      Open + "<assoc key=\"a\" type=\"double\">1e400</assoc>" + Close,
      Open + "<assoc key=\"a\" type=\"single\">1e39</assoc>" + Close,
      Open + "<assoc key=\"a\" type=\"boolean\">yes</assoc>" + Close,
      Open + "<assoc key=\"a\" type=\"null\">x</assoc>" + Close,
      Open + "<assoc key=\"a\" type=\"ustring\">&bogus;</assoc>" + Close,
      Open + "<assoc key=\"&#1114112;\" type=\"null\"/>" + Close,
      Open + "<assoc key=\"a\" type=\"ustring\">&#65</assoc>" + Close,
      Open + "<assoc key=\"a\" type=\"null\"/><assocarray id=\"t\">" + Close,
      "<assocarray id=\"t\"><numentries>-1</numentries>" + Close,
      "<assocarray id=\"t\"><numentries>2</numentries><assoc key=\"A\" type=\"null\"/>"
      "<assoc key=\"a\" type=\"null\"/>" +
          Close,  // equal under IgnoreCase
      "<assocarray id=\"t\"><numentries>2147483647</numentries>" + Close,
      "<assocarray id=\"t\">\x00\x01\xFF<numentries>1</numentries>\x1A" + Close,
  };
  // Every prefix that ends before the ">" of the closing tag.
  for (size_t Cut = 0; Cut <= Valid.rfind('>'); ++Cut) Damaged.push_back(Valid.substr(0, Cut));
  std::string Binary;
  // Pseudo-random bytes from a multiplicative pattern, so the reader also meets input with no
  // structure at all.
  for (int I = 0; I < 4096; ++I) Binary += static_cast<char>((I * 7919) >> 3);
  Damaged.push_back(Binary);

  // The target holds one entry before every attempt, and a failed read must leave the count, the
  // capacity and that entry as they were.
  TAssocArray A;
  A.Add(u"keep", u"me");
  const auto Before = Snapshot(A);
  TMemoryStream S;
  for (const std::string& D : Damaged) {
    Load(S, D);
    EXPECT_FALSE(A.ReadFromXMLStream(S, u"t")) << D;
    EXPECT_EQ(Snapshot(A), Before) << D;
  }
  // After all the failures the valid text still reads and replaces the old contents with Good's
  // entries.
  Load(S, Valid);
  ASSERT_TRUE(A.ReadFromXMLStream(S, u"t"));
  EXPECT_EQ(Snapshot(A), Snapshot(Good));
}

TEST(AssocArrayXML, KeysEqualOnlyWithoutFoldingNeedTheExactComparison) {
  TAssocArray Source;
  Source.SetIgnoreCase(false);
  Source.Add(u"Key", int32_t{1});
  Source.Add(u"KEY", int32_t{2});
  TMemoryStream S;
  Load(S, Written(Source));
  TAssocArray A;
  // A target that folds case sees "Key" and "KEY" as duplicates and refuses the text; the same
  // text reads once folding is off.
  EXPECT_FALSE(A.ReadFromXMLStream(S, u"t"));
  A.SetIgnoreCase(false);
  S.SetPosition(0);
  ASSERT_TRUE(A.ReadFromXMLStream(S, u"t"));
  EXPECT_EQ(Snapshot(A), Snapshot(Source));
}

TEST(AssocArrayXML, DeclaredCountReservesNothing) {
  const std::string Text =
      "<assocarray id=\"t\"><numentries>2000000000</numentries>"
      "<assoc key=\"a\" type=\"null\"/></assocarray>";
  TMemoryStream S;
  Load(S, Text);
  TAssocArray A;
  const kyr_test::TPeakMemory Peak;
  // The declared count of 2000000000 does not match the single entry, so the read fails.
  EXPECT_FALSE(A.ReadFromXMLStream(S, u"t"));
  // Reserving the declared entries would take gigabytes; the bound leaves room for the
  // sanitizers' shadow memory.
  EXPECT_LT(Peak.Growth(), int64_t{8} << 20);
}

TEST(AssocArrayXML, ReadKeepsGranularityAndGrowsAsAddWould) {
  TAssocArray Source;
  for (int I = 0; I < 30; ++I) Source.Add(IntToStr(I), int32_t{I});
  TMemoryStream S;
  Load(S, Written(Source));
  TAssocArray A;
  // The granularity is set before reading and the read keeps it; 30 entries take four steps of
  // capacity: 8, 17, 26, then 35.
  A.SetGranularity(8);
  ASSERT_TRUE(A.ReadFromXMLStream(S, u"t"));
  EXPECT_EQ(A.NumEntries(), 30);
  EXPECT_EQ(A.Capacity(), 8 + 9 + 9 + 9);  // room for 8, then 9 more per step
  EXPECT_EQ(A.Granularity(), 8);
}

// --- Attribute texts -------------------------------------------------------------------------

TEST(AssocArrayXML, AddXMLAttributes) {
  TAssocArray A;
  // Empty or blank text adds nothing and returns 0; otherwise the result is the number of
  // attributes taken.
  EXPECT_EQ(A.AddXMLAttributes(u""), 0);
  EXPECT_EQ(A.AddXMLAttributes(u"   "), 0);
  // The four attributes are a quoted value with a blank, an unquoted number kept as a string under
  // the folded key "size", a value whose references are decoded, and a bare name that gets an
  // empty value.
  EXPECT_EQ(A.AddXMLAttributes(u"x=\"1 2\"  Size=10 q=\"&quot;a&amp;b&#233;\" flag  "), 4);
  EXPECT_EQ(A.ResolveAsString(u"x"), u"1 2");
  EXPECT_EQ(A.Keys(2), u"size");
  EXPECT_EQ(A.Resolve(u"size").VarType(), varUString);
  EXPECT_EQ(A.ResolveAsNumber(u"SIZE"), 10.0);
  EXPECT_EQ(A.ResolveAsString(u"q"), u"\"a&b\u00E9");
  EXPECT_EQ(A.ResolveAsString(u"flag"), u"");
  // An existing key gets the new value, and it counts as one attribute taken.
  EXPECT_EQ(A.AddXMLAttributes(u"x=new"), 1);
  EXPECT_EQ(A.ResolveAsString(u"x"), u"new");

  const auto Before = Snapshot(A);
  // Each malformed text returns -1 and adds nothing, even when an earlier attribute such as ok=1
  // was well formed.
  for (const String Bad :
       {u"a=1 b\"=2", u"a==1", u"a=1=2", u"a=1 =2", u"a=\"&nope;\"", u"ok=1 bad=1=2"}) {
    EXPECT_EQ(A.AddXMLAttributes(Bad), -1) << StringToUtf8(Bad);
    EXPECT_EQ(Snapshot(A), Before);
  }
}
