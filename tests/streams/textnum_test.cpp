#include "KYR_streams_textnum.h"

#include <gtest/gtest.h>

#include <cmath>

#include "KYR_univconst.h"

using namespace KYR_runtime;

namespace {

using namespace KYR_streams;
using KYR_kyrbase::dsBoth;
using KYR_kyrbase::dsComma;
using KYR_kyrbase::dsDot;
using KYR_kyrbase::dsSystem;
using KYR_kyrbase::TDecPSep;

const double MaxD = static_cast<double>(KYR_univconst::uc_MaxDouble);

TEST(ScanFPText, StatesOfTheScanner) {
  struct Case {
    const char16_t* Text;
    double Value;
  } Cases[] = {
      {u"1.5", 1.5},     {u"  -2.25e1", -22.5},
      {u"+3,5", 3.5},  // "," is a separator with dsBoth
      {u"1.", 1.0},      {u".", 0.0},
      {u".5", 0.5},      {u"-.5", -0.5},
      {u"7x", 7.0},     // another character ends the number
      {u"7 8", 7.0},    // so does a blank
      {u"7-8", 7.0},    // and a sign
      {u"1.5.2", 0.0},  // a second separator fails
      {u"1,5.2", 0.0},  //
      {u"--1", 0.0},    // a second sign fails
      {u"- 1", 0.0},    // a blank after the sign fails
      {u"x1", 0.0},      {u"", 0.0},
      {u"E5", 0.0},      {u"1e3", 1000.0},
      {u"1E+3", 1000.0}, {u"2.5E-2", 0.025},
      {u"1E", 1.0},                          // "E" without digits: no exponent
      {u"1E+", 1.0},     {u"1E x", 0.0},     // a blank after "E" fails
      {u"1E+-2", 0.0},   {u"1E2.5", 100.0},  // a separator ends the exponent
      {u"1E2E3", 100.0}, {u"1.5E", 1.5},
      {u"0.000", 0.0},   {u"00012.50", 12.5},
  };
  for (const Case& C : Cases)
    EXPECT_EQ(ScanFPText(C.Text, true, dsBoth), C.Value) << StringToUtf8(C.Text);
}

TEST(ScanFPText, SeparatorModesAndExponentSwitch) {
  struct Case {
    const char16_t* Text;
    bool ExpAllowed;
    TDecPSep Mode;
    double Value;
  } Cases[] = {
      {u"1.5", true, dsDot, 1.5},    {u"1,5", true, dsDot, 1.0},    {u"1,5", true, dsComma, 1.5},
      {u"1.5", true, dsComma, 1.0},  {u"1.5", true, dsSystem, 1.0}, {u"1,5", true, dsSystem, 1.0},
      {u".5", true, dsComma, 0.0},   {u"2E3", false, dsBoth, 2.0},  {u"2.5E3", false, dsBoth, 2.5},
      {u"2.E3", false, dsBoth, 2.0},
  };
  for (const Case& C : Cases)
    EXPECT_EQ(ScanFPText(C.Text, C.ExpAllowed, C.Mode), C.Value) << StringToUtf8(C.Text);
}

TEST(ScanFPText, RangeIsClampedAndLongTextsStayExact) {
  EXPECT_EQ(ScanFPText(u"1E400", true, dsBoth), MaxD);
  EXPECT_EQ(ScanFPText(u"-1E400", true, dsBoth), -MaxD);
  EXPECT_EQ(ScanFPText(u"1.8e308", true, dsBoth), MaxD);
  EXPECT_EQ(ScanFPText(u"1.7e308", true, dsBoth), MaxD);
  EXPECT_EQ(ScanFPText(u"1E-400", true, dsBoth), 0.0);
  // Exponent digits past a value of 4200 are dropped: 1E05000 reads as 1E500.
  EXPECT_EQ(ScanFPText(u"1E-05000", true, dsBoth), 0.0);
  EXPECT_EQ(ScanFPText(u"1E99999999999999999999", true, dsBoth), MaxD);
  // Long digit runs, scaled back by an exponent within the cap.
  EXPECT_EQ(ScanFPText(u"1" + String(4000, u'0') + u"E-4000", true, dsBoth), 1.0);
  EXPECT_EQ(ScanFPText(u"0." + String(4000, u'0') + u"1E4001", true, dsBoth), 1.0);
  // The exponent cap applies to the digits, not to the scale of the mantissa.
  EXPECT_EQ(ScanFPText(u"1" + String(5000, u'0') + u"E-5000", true, dsBoth), MaxD);
  // Rounding of a value just above the halfway point between two doubles.
  EXPECT_EQ(ScanFPText(u"9007199254740993.0000000001", true, dsBoth), 9007199254740994.0);
  EXPECT_EQ(ScanFPText(u"9007199254740993", true, dsBoth), 9007199254740992.0);
}

}  // namespace
