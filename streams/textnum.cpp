// The floating-point text scanner: a state machine over the characters of a string.
#include "KYR_streams_textnum.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>

#include "KYR_univconst.h"

using namespace KYR_runtime;

namespace KYR_streams {

namespace {

using KYR_kyrbase::TDecPSep;

enum TClass { clSeparator, clSign, clBlank, clDigit, clE, clOther };

// States 1 to 8: start, after sign, integer digits, after separator, fraction digits,
// after "E", after exponent sign, exponent digits. End accepts the number, Fail gives 0.
enum TState : int8_t {
  stFail = -2,
  stEnd = -1,
  stStart = 1,
  stSign,
  stInteger,
  stSeparator,
  stFraction,
  stE,
  stExpSign,
  stExpDigits
};

// The transition table, one row per state, columns in TClass order.
constexpr TState Table[8][6] = {
    // separator, sign,      blank,   digit,        "E",     other
    {stSeparator, stSign, stStart, stInteger, stFail, stFail},  // 1 start
    {stSeparator, stFail, stFail, stInteger, stFail, stFail},   // 2 after sign
    {stSeparator, stEnd, stEnd, stInteger, stE, stEnd},         // 3 integer digits
    {stFail, stEnd, stEnd, stFraction, stE, stEnd},             // 4 after separator
    {stFail, stEnd, stEnd, stFraction, stE, stEnd},             // 5 fraction digits
    {stFail, stExpSign, stFail, stExpDigits, stFail, stEnd},    // 6 after "E"
    {stFail, stFail, stFail, stExpDigits, stFail, stEnd},       // 7 after exponent sign
    {stEnd, stEnd, stEnd, stExpDigits, stEnd, stEnd},           // 8 exponent digits
};

TClass Classify(Char C, TDecPSep Mode) {
  const bool Dot = Mode == KYR_kyrbase::dsDot || Mode == KYR_kyrbase::dsBoth;
  const bool Comma = Mode == KYR_kyrbase::dsComma || Mode == KYR_kyrbase::dsBoth;
  if ((C == u'.' && Dot) || (C == u',' && Comma)) return clSeparator;
  if (C == u'+' || C == u'-') return clSign;
  if (C == u' ') return clBlank;
  if (C >= u'0' && C <= u'9') return clDigit;
  if (C == u'E' || C == u'e') return clE;
  return clOther;
}

// The parts of a number read so far. Digits beyond what a double can need are reduced to
// one sticky digit, which keeps the rounding exact, so that a long text costs no more
// memory than that.
struct TNumber {
  static constexpr size_t MaxSignificant = 800;  // > 767, the most a halfway case needs
  bool Negative = false;
  std::string Digits;  // significant digits, no leading zeros
  bool Sticky = false;
  int64_t DecExp = 0;  // value = 0.Digits * 10^DecExp before the exponent
  bool ExpNegative = false;
  int64_t Exp = 0;      // the exponent digits kept
  int64_t ExpSeen = 0;  // the value of all exponent digits, saturating
  bool ExpCapped = false;

  void Digit(Char C, bool Fraction) {
    if (Digits.empty() && C == u'0') {
      if (Fraction) --DecExp;
      return;
    }
    if (!Fraction) ++DecExp;
    if (Digits.size() < MaxSignificant)
      Digits.push_back(static_cast<char>(C));
    else if (C != u'0')
      Sticky = true;
  }
  // Exponent digits are kept while their value stays at most 4200.
  void ExpDigit(Char C) {
    ExpSeen = std::min<int64_t>(ExpSeen * 10 + (C - u'0'), 1'000'000);
    if (ExpSeen > 4200) ExpCapped = true;
    if (!ExpCapped) Exp = ExpSeen;
  }

  double Value() const {
    const double Zero = Negative ? -0.0 : 0.0;
    const double Huge = Negative ? -std::numeric_limits<double>::infinity()
                                 : std::numeric_limits<double>::infinity();
    if (Digits.empty()) return Zero;
    const int64_t Total = DecExp + (ExpNegative ? -Exp : Exp);
    if (Total > 400) return Huge;
    if (Total < -400) return Zero;
    const std::string Normal = "0." + Digits + (Sticky ? "1" : "") + "e" + std::to_string(Total);
    double V = 0;
    auto [End, Ec] = std::from_chars(Normal.data(), Normal.data() + Normal.size(), V);
    if (Ec == std::errc::result_out_of_range) return Total > 0 ? Huge : Zero;
    return Negative ? -V : V;
  }
};

}  // namespace

double ScanFPText(const String& S, bool ExpAllowed, TDecPSep Mode) {
  TNumber N;
  TState State = stStart;
  for (size_t I = 0;; ++I) {
    // Past the end the text reads as "Z", which ends or fails the number.
    const Char C = I < S.size() ? S[I] : u'Z';
    const TClass Class = Classify(C, Mode);
    TState Next = Table[State - 1][Class];
    if (Class == clE && !ExpAllowed && State >= stInteger && State <= stFraction) Next = stEnd;
    if (Next == stFail) return 0.0;
    if (Next == stEnd) break;
    if (Next == stSign) N.Negative = C == u'-';
    if (Next == stExpSign) N.ExpNegative = C == u'-';
    if (Next == stInteger) N.Digit(C, false);
    if (Next == stFraction) N.Digit(C, true);
    if (Next == stExpDigits) N.ExpDigit(C);
    State = Next;
  }
  const double Max = static_cast<double>(KYR_univconst::uc_MaxDouble);
  return std::clamp(N.Value(), -Max, Max);
}

}  // namespace KYR_streams
