// Attribute lookup and value scanners of the text-label reader.
#include "internal/xmlattrib.h"

#include <limits>

#include "KYR_streams_textnum.h"
#include "KYR_stringl_utils.h"

using namespace KYR_runtime;

namespace KYR_kyrbase::detail {

namespace {

enum TPairState { psName, psAfterEquals, psQuoted, psUnquoted };

// Reads one name-value pair from Pos on; false for a malformed pair.
bool NextPair(const String& S, size_t& Pos, String& Name, String& Value) {
  Name.clear();
  Value.clear();
  TPairState State = psName;
  while (Pos < S.size()) {
    const Char C = S[Pos++];
    switch (State) {
      case psName:
        if (C == u'"') return false;
        if (C == u'=')
          State = psAfterEquals;
        else
          Name += C;
        break;
      case psAfterEquals:
        if (C == u'=') return false;
        if (C == u'"') {
          State = psQuoted;
        } else if (C != u' ') {
          Value += C;
          State = psUnquoted;
        }
        break;
      case psQuoted:
        if (C == u'"') return true;
        Value += C;
        break;
      case psUnquoted:
        if (C == u' ' || C == u'"') return true;
        if (C == u'=') return false;
        Value += C;
        break;
    }
  }
  return true;
}

bool IsDigit(Char C) {
  return C >= u'0' && C <= u'9';
}

// The index of the first character after the leading blanks, the last character never
// skipped.
size_t SkipBlanks(const String& S) {
  size_t I = 0;
  while (I + 1 < S.size() && S[I] == u' ') ++I;
  return I;
}

}  // namespace

String AttribValue(const String& Attributes, const String& Name) {
  size_t Pos = 0;
  String PairName, Value;
  while (Pos < Attributes.size()) {
    if (!NextPair(Attributes, Pos, PairName, Value)) return String();
    if (LowerCase(KYR_stringl::StripLTBlanks(PairName)) == Name) return Value;
  }
  return String();
}

int32_t ScanIntText(const String& S) {
  size_t I = SkipBlanks(S);
  bool Negative = false;
  if (I < S.size() && (S[I] == u'-' || S[I] == u'+')) Negative = S[I++] == u'-';
  uint32_t Value = 0;
  for (; I < S.size() && IsDigit(S[I]); ++I) Value = Value * 10u + (S[I] - u'0');
  return static_cast<int32_t>(Negative ? 0u - Value : Value);
}

uint32_t ScanHexText(const String& S) {
  size_t I = SkipBlanks(S);
  if (!S.empty() && S[0] == u'$' && I == 0) I = 1;
  uint32_t Value = 0;
  for (; I < S.size(); ++I) {
    const Char C = S[I];
    uint32_t D = 0;
    if (IsDigit(C))
      D = C - u'0';
    else if (C >= u'a' && C <= u'f')
      D = C - u'a' + 10;
    else if (C >= u'A' && C <= u'F')
      D = C - u'A' + 10;
    else
      break;
    Value = Value * 16u + D;
  }
  return Value;
}

double ScanFloatText(const String& S) {
  constexpr double Infinity = std::numeric_limits<double>::infinity();
  if (S == u"+Inf") return Infinity;
  if (S == u"-Inf") return -Infinity;
  if (S == u"Nan") return std::numeric_limits<double>::quiet_NaN();
  return KYR_streams::ScanFPText(S, true, dsBoth);
}

}  // namespace KYR_kyrbase::detail
