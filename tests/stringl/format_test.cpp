// Number, time and bit-string formatting.
#include <gtest/gtest.h>

#include "KYR_stringl_format.h"

using namespace KYR_runtime;

namespace {

using namespace KYR_stringl;

// One row of a strff-style table: the value, the field width W, the decimal count D and the exact
// text expected.
struct NumCase {
  Extended X;
  int32_t W;
  int32_t D;
  const char16_t* Expected;
};

// Runs Fn on every row. The failure message names the function and its arguments, with X cast to
// double so the stream can print it.
void CheckTable(const char* What, String (*Fn)(Extended, int32_t, int32_t),
                std::initializer_list<NumCase> Cases) {
  for (const NumCase& C : Cases) {
    // Both sides are compared as UTF-8, so a mismatch shows readable text in the gtest output.
    EXPECT_EQ(StringToUtf8(Fn(C.X, C.W, C.D)), StringToUtf8(C.Expected))
        << What << "(" << static_cast<double>(C.X) << ", " << C.W << ", " << C.D << ")";
  }
}

// Rows for strff. A positive W pads on the left and never cuts the number. D = -2 gives scientific
// form with a two-digit exponent. A negative W fills with zeros after the sign. For example, 250
// at W 10, D -2 gives " 2.500E+02": ten characters with a four-digit fraction.
TEST(Strff, LayoutsShortExponentAndZeroFill) {
  CheckTable("strff", strff,
             {
                 {12.346L, 8, 2, u"   12.35"},
                 {12.5L, 2, 1, u"12.5"},  // never cut
                 {1234.6L, 0, 0, u"1235"},
                 {250, 10, -2, u" 2.500E+02"},
                 {1.5e15L, 10, -2, u" 1.500E+15"},
                 {-1.5e15L, 10, -2, u"-1.500E+15"},
                 {1.5e-7L, 10, -2, u" 1.500E-07"},
                 {0, 10, -2, u" 0.000E+00"},
                 {9.99e99L, 10, -2, u" 9.990E+99"},
                 {1, 1, -2, u" 1.0E+00"},  // field too small: one fraction digit
                 // Exponents of three digits cannot be shown: a row of "*".
                 {1.5e150L, 10, -2, u"**********"},
                 {-1.5e150L, 10, -2, u"**********"},
                 {1.5e-100L, 10, -2, u"**********"},
                 {9.9996e99L, 10, -2, u"**********"},  // rounds up to 1.000E+100
                 {1.5e150L, -10, -2, u"**********"},
                 // Other negative decimal counts keep four exponent digits.
                 {250, 12, -1, u" 2.500E+0002"},
                 {250, 12, -3, u" 2.500E+0002"},
                 // Zero fill.
                 {-12.5L, -8, 1, u"-00012.5"},
                 {5, -6, 2, u"005.00"},
                 {-5, -6, 2, u"-05.00"},
                 {-12.5L, -4, 1, u"-12.5"},  // no room for fill
                 {1.5e15L, -10, -2, u"01.500E+15"},
                 {-1.5e15L, -10, -2, u"-1.500E+15"},
             });
}

// strffForcePlus puts "+" before a non-negative value. With zero fill the plus goes before the
// zeros, so 5 at W -6, D 2 gives "+05.00".
TEST(Strff, ForcePlus) {
  CheckTable("strffForcePlus", strffForcePlus,
             {
                 {5, 6, 2, u" +5.00"},
                 {5, -6, 2, u"+05.00"},
                 {0.5L, 1, 2, u"+0.50"},
                 {0, 6, 2, u" +0.00"},
                 {12, 2, 0, u"+12"},
                 {1.5e15L, 10, -2, u"+1.500E+15"},
                 {1.5e15L, -10, -2, u"+1.500E+15"},
                 {-1, 6, 2, u" -1.00"},
                 {-1, -6, 2, u"-01.00"},
                 // A lone zero is the value, not a fill digit: the sign goes in front.
                 {0, 1, 0, u"+0"},
                 {0, -1, 0, u"+0"},
                 {0, -3, 0, u"+00"},
             });
  // Negative zero prints its minus sign; no plus is put before it.
  EXPECT_EQ(strffForcePlus(-0.0L, 6, 2), strff(-0.0L, 6, 2));
}

// FormatData shows a value in fixed form while it fits, and otherwise in scientific form with ten
// significant digits. For example, 1e7 at D 2 gives " 1.000000000E+07". Values that need a
// three-digit exponent become ten stars.
TEST(FormatData, Examples) {
  struct Case {
    double X;
    int32_t W;
    int32_t D;
    const char16_t* Expected;
  };
  const Case Cases[] = {
      {999.5, 10, 2, u"    999.50"},
      {0, 10, 2, u"      0.00"},
      {-999999999, 12, 0, u"  -999999999"},
      {1e7, 10, 2, u" 1.000000000E+07"},  // too large: 10 significant digits
      {0.001, 10, 2, u" 1.000000000E-03"},
      {5, 4, 9, u" 5.000E+00"},
      {5, 4, -1, u" 5.000E+00"},
      {5, 4, -7, u" 5.000E+00"},
      {1e150, 4, 2, u"**********"},
  };
  for (const Case& C : Cases)
    EXPECT_EQ(StringToUtf8(FormatData(C.X, C.W, C.D)), StringToUtf8(C.Expected))
        << C.X << " " << C.W << " " << C.D;
}

// For each decimal count D from 0 to 8, this checks the edges of the fixed range. At the largest
// and smallest values FormatData must match Str. Just past either edge it must match strff(x, 18,
// -2).
TEST(FormatData, ThresholdsOfEveryRow) {
  // Per decimal count: the largest value shown fixed and the smallest non-zero one.
  const double Largest[9] = {999999999, 9999999.9, 999999.99, 99999.999, 9999.9999,
                             999.99999, 99.999999, 9.9999999, 0.99999999};
  const double Smallest[9] = {1,       0.1,      0.01,      0.001,     0.0001,
                              0.00001, 0.000001, 0.0000001, 0.00000001};
  // A result counts as fixed when it holds no 'E'.
  auto IsFixed = [](const String& S) { return S.find(u'E') == String::npos; };
  for (int32_t D = 0; D <= 8; ++D) {
    SCOPED_TRACE(D);
    // Multiplying by 1 + 1e-12 moves just above the edge. For D 2, 999999.99 becomes about
    // 999999.990000001, which must switch to scientific form.
    const double Above = Largest[D] * (1 + 1e-12);
    // Likewise just below the smallest: for D 2, 0.01 becomes about 0.00999999999999, which is no
    // longer shown fixed.
    const double Below = Smallest[D] * (1 - 1e-12);
    EXPECT_EQ(FormatData(Largest[D], 12, D), Str(Largest[D], 12, D));
    EXPECT_EQ(FormatData(-Largest[D], 12, D), Str(-Largest[D], 12, D));
    EXPECT_EQ(FormatData(Smallest[D], 12, D), Str(Smallest[D], 12, D));
    EXPECT_TRUE(IsFixed(FormatData(Smallest[D], 12, D)));
    EXPECT_EQ(FormatData(Above, 12, D), strff(Above, 18, -2));
    EXPECT_EQ(FormatData(Below, 12, D), strff(Below, 18, -2));
    EXPECT_EQ(FormatData(-Below, 12, D), strff(-Below, 18, -2));
    EXPECT_FALSE(IsFixed(FormatData(Above, 12, D)));
  }
}

// SigDigStr shows N significant digits in fixed form when that fits in W, and otherwise in short
// scientific form. Integer digits beyond N are kept if they fit, so 123456 with N 3 stays "
// 123456".
TEST(SigDigStr, FixedWhenItFitsElseShortScientific) {
  struct Case {
    double X;
    int32_t W;
    int32_t N;
    const char16_t* Expected;
  };
  const Case Cases[] = {
      {123.456, 8, 4, u"   123.5"},
      {-0.5, 6, 2, u" -0.50"},
      {0, 8, 3, u"    0.00"},
      {1000, 8, 4, u"    1000"},  // an exact power of ten has four integer digits
      {0.001, 8, 2, u"  0.0010"},
      {123456, 8, 3, u"  123456"},           // more digits than asked, but they fit
      {123456789, 8, 3, u" 1.23E+08"},       // they do not fit
      {0.00056789, 8, 3, u" 5.68E-04"},      // too many leading zeros
      {0.00056789, 12, 3, u"    0.000568"},  // room enough
      {1.5e200, 8, 3, u"*********"},         // beyond the short form
      {123.456, 8, 0, u"     123"},          // fewer than one digit counts as one
  };
  // Table rows use the three-argument form. The checks after the loop pass the optional flag
  // explicitly.
  for (const Case& C : Cases)
    EXPECT_EQ(StringToUtf8(SigDigStr(C.X, C.W, C.N)), StringToUtf8(C.Expected))
        << C.X << " " << C.W << " " << C.N;
  // With the flag true the result carries no left padding; with false it equals the padded
  // three-argument result.
  EXPECT_EQ(SigDigStr(123.456, 8, 4, true), u"123.5");
  EXPECT_EQ(SigDigStr(123.456, 8, 4, false), u"   123.5");
  EXPECT_EQ(SigDigStr(0.00056789, 8, 3, true), u"5.68E-04");
}

// AutoFormatData prints N significant digits without field padding. N is clamped to the range 2 to
// 16. A value of 10^(N-1) or more switches to scientific, so 999 stays fixed and 1000 does not at
// N 4.
TEST(AutoFormatData, SignificantDigitsWithoutPadding) {
  struct Case {
    double X;
    int32_t N;
    const char16_t* Expected;
  };
  const Case Cases[] = {
      {123.456, 4, u"123.5"},     {-123.456, 4, u"-123.5"},
      {0.5, 4, u"0.500"},         {0.1, 4, u"0.100"},
      {0, 4, u"0.000"},           {999, 4, u"999.0"},
      {1000, 4, u" 1.000E+03"},  // 10^(N-1) is no longer fixed
      {12000, 4, u" 1.200E+04"},  {0.05, 4, u" 5.000E-02"},
      {123.456, 1, u" 1.2E+02"},                                        // clamped to 2
      {123.456, -5, u" 1.2E+02"}, {123.456, 20, u"123.4560000000000"},  // clamped to 16
      {1e120, 4, u"**********"},
  };
  for (const Case& C : Cases)
    EXPECT_EQ(StringToUtf8(AutoFormatData(C.X, C.N)), StringToUtf8(C.Expected))
        << C.X << " " << C.N;
}

// TimeString turns seconds into text by format code 0 to 5; codes 6 and 255 give an empty string.
// Negative seconds read as zero, hundredths are truncated, and hours are never wrapped.
TEST(TimeString, Formats) {
  // 3600 + 120 + 5.5 = 3725.5 seconds, which is 1 h 2 min 5.5 s.
  const double OneHourTwoMinutes = 3600 + 120 + 5.5;
  struct Case {
    double Secs;
    uint8_t Format;
    const char16_t* Expected;
  };
  const Case Cases[] = {
      {OneHourTwoMinutes, 0, u"01:02:05.50"},
      {OneHourTwoMinutes, 1, u"01:02:05"},
      {OneHourTwoMinutes, 2, u" 1h02"},
      {OneHourTwoMinutes, 3, u" 1h02'05\""},
      {OneHourTwoMinutes, 4, u"01:02"},
      {OneHourTwoMinutes, 5, u" 1:02a"},
      {OneHourTwoMinutes, 6, u""},
      {OneHourTwoMinutes, 255, u""},
      {-5, 1, u"00:00:00"},
      {1.999, 0, u"00:00:01.99"},  // hundredths truncated
      {59.999, 1, u"00:00:59"},
      {43200, 5, u"12:00p"},
      {0, 5, u"12:00a"},
      {46800 + 59 * 60, 5, u" 1:59p"},
      {11 * 3600 + 59 * 60, 5, u"11:59a"},
      {100 * 3600 + 61, 1, u"100:01:01"},
      {70000.0 * 3600, 4, u"70000:00"},  // the hour count is not wrapped
  };
  // The failure message prints the format as an int, because a uint8_t would stream as a
  // character.
  for (const Case& C : Cases)
    EXPECT_EQ(StringToUtf8(TimeString(C.Secs, C.Format)), StringToUtf8(C.Expected))
        << C.Secs << " format " << int(C.Format);
}

// BinString returns the first text for true and the second for false.
TEST(BinString, ChoosesByFlag) {
  EXPECT_EQ(BinString(true, u"on", u"off"), u"on");
  EXPECT_EQ(BinString(false, u"on", u"off"), u"off");
}

}  // namespace
