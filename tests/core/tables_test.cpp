/*
 * Checks the constant tables of KYR_kyrbase_tables: per-language month, weekday and number words,
 * language names, ISO codes, XML name lists and Latin-1 HTML entities. ExpectFits walks each
 * language row and each entry of a table of any length N, checking for non-empty text within its
 * capacity and characters from 32 to 255. Spot checks pin particular entries exactly as they
 * stand, including spellings and trailing blanks. XmlNameIndex is checked both at run time and in
 * static_asserts.
 */
#include "KYR_kyrbase_tables.h"

#include <gtest/gtest.h>

using namespace KYR_kyrbase;

namespace {

// Every entry fits its capacity and is text of the 8-bit character set of the files the
// tables end up in (no character beyond U+00FF, no control character).
template <size_t N>
void ExpectFits(const TLanguageTable<N>& Table, size_t Capacity, const char* Name) {
  for (size_t L = 0; L < NrOfLanguages; ++L)
    for (size_t I = 0; I < N; ++I) {
      // The entries are viewed, not copied, so their length is the stored text itself.
      const std::u16string_view E = Table[L][I];
      EXPECT_FALSE(E.empty()) << Name << "[" << L << "][" << I << "]";
      EXPECT_LE(E.size(), Capacity) << Name << "[" << L << "][" << I << "]";
      for (char16_t C : E) EXPECT_TRUE(C >= 32 && C <= 255) << Name << "[" << L << "][" << I << "]";
    }
}

TEST(Tables, LanguageEntriesFitTheirCapacity) {
  ExpectFits(MonthShort, MonthShortCapacity, "MonthShort");
  ExpectFits(MonthLong, MonthLongCapacity, "MonthLong");
  ExpectFits(WeekDayShort, WeekDayShortCapacity, "WeekDayShort");
  ExpectFits(WeekDayLong, WeekDayLongCapacity, "WeekDayLong");
  ExpectFits(NumWords, NumWordsCapacity, "NumWords");
  ExpectFits(LanguageID, LanguageIDCapacity, "LanguageID");
}

TEST(Tables, IrregularEntriesAreKept) {
  struct Case {
    std::u16string_view Got, Expected;
  } Cases[] = {
      {xmlVarKind[Bool], u"bool"},
      {xmlTxtLblMode[tlsimple], u"tlsimple"},
      {MonthLong[lgFrench][1], u"f\u00E9vrier "},
      {MonthShort[lgFrench][5], u"juin"},
      {MonthShort[lgFrench][6], u"jul"},
      {MonthLong[lgSpanish][4], u"mai"},
      {MonthShort[lgSpanish][4], u"May"},
      {MonthShort[lgFrench][4], u"mai"},
      {NumWords[lgFrench][1], u"celui"},
      {MonthShort[lgGerman][0], u"J\u00E4n"},
      {MonthLong[lgGerman][0], u"J\u00E4nner"},
      {WeekDayShort[lgSpanish][2], u"mie"},
      {WeekDayLong[lgSpanish][2], u"mi\u00E9rcoles"},
      {WeekDayShort[lgSpanish][5], u"sab"},
      {WeekDayLong[lgSpanish][5], u"s\u00E1bado"},
      {ISO639_3Char[lgGerman], u"ger"},
      {ISO639_3Char[lgFrench], u"fre"},
      {ISO639_2Char[lgUnknown], u"??"},
      {LanguageID[lgUnknown][lgEnglish], u"???"},
      {LanguageID[lgSpanish][lgSpanish], u"espa\u00F1ol"},
      {NumWords[lgGerman][12], u"zw\u00F6lf"},
      {xmlMouseActMode[maZoomPanColors], u"maZoomPanColors"},
      {xmlFrameStyle[fsEngraved], u"fsEngraved"},
  };
  for (const Case& C : Cases) EXPECT_EQ(C.Got, C.Expected);
  for (size_t L = 0; L < NrOfLanguages; ++L) EXPECT_EQ(LanguageID[L][lgUnknown], u"???");
}

TEST(Tables, XmlNamesAreFoundExactly) {
  // XmlNameIndex compares case-sensitively and returns the position plus one, or 0 when no name
  // matches. So taCenter is found as 3, and tacenter or Bool give 0.
  EXPECT_EQ(XmlNameIndex(xmlAlignment, u"taCenter"), 3);
  EXPECT_EQ(XmlNameIndex(xmlAlignment, u"tacenter"), 0);
  EXPECT_EQ(XmlNameIndex(xmlVarKind, u"Bool"), 0);
  EXPECT_EQ(XmlNameIndex(xmlTxtLblAttachMode, u"tlamBoth"), 4);
  // The tables are usable at compile time.
  static_assert(XmlNameIndex(xmlCrossHMode, u"chBox") == chBox + 1);
  // The list size equals the last enumerator plus one, so each mouse mode has a name.
  static_assert(xmlMouseActMode.size() == maZoomPanColors + 1);
}

TEST(Tables, HtmlEntitiesFollowTheLatin1Codes) {
  struct Case {
    int32_t Code;
    std::u16string_view Entity;
  } Cases[] = {{160, u"&nbsp;"},   {173, u"&shy;"},  {198, u"&AElig;"}, {215, u"&times;"},
               {247, u"&divide;"}, {255, u"&yuml;"}, {208, u"&ETH;"},   {222, u"&THORN;"},
               {223, u"&szlig;"},  {240, u"&eth;"},  {159, u""},        {256, u""}};
  // Codes 160 and 255 have entities at the two ends; 159 and 256 give an empty view.
  for (const Case& C : Cases) EXPECT_EQ(HTMLLat1Entity(C.Code), C.Entity) << C.Code;
  for (std::u16string_view E : HTMLLat1Entities) {
    // Every entity starts with "&", ends with ";" and is 4 to 8 characters long.
    ASSERT_GE(E.size(), 4u);
    EXPECT_LE(E.size(), 8u);
    EXPECT_EQ(E.front(), u'&');
    EXPECT_EQ(E.back(), u';');
  }
}

}  // namespace
