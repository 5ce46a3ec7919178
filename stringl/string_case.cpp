// Case changes and letter rewriting.
#include "KYR_stringl_utils.h"

#include <algorithm>

#include "runtime/internal/ascii.h"

using namespace KYR_runtime;

namespace KYR_stringl {
using KYR_runtime::detail::IsAsciiLower;
using KYR_runtime::detail::IsAsciiUpper;

// Each character takes its AnsiUpCase form when that differs from itself; otherwise it takes its
// AnsiLoCase form, so "aB" becomes "Ab" and a character with no case passes through unchanged.
String ChangeCase(const String& S) {
  String R = S;
  for (Char& C : R) {
    const Char Up = AnsiUpCase(C);
    C = Up == C ? AnsiLoCase(C) : Up;
  }
  return R;
}

// A word starts after any character that is neither a letter, a digit nor a code above 127. Only a
// word's first character is upper-cased, and codes above 127 count as letters for this. A digit
// ends the word start without being changed, so "3rd place" becomes "3rd Place".
String CapitalizeString(const String& S) {
  String R = S;
  bool WordStart = true;
  for (Char& C : R) {
    if (IsLetter(C) || C > 127) {
      if (WordStart) C = UpCase(C);
      WordStart = false;
    } else if (IsDigit(C)) {
      WordStart = false;
    } else {
      WordStart = true;
    }
  }
  return R;
}

// The capacity allows a quarter more than the input for the two-letter expansions.
String ExpandDiphthongs(const String& S) {
  String R;
  R.reserve(S.size() + S.size() / 4);
  for (size_t I = 0; I < S.size(); ++I) {
    const Char C = S[I];
    switch (C) {
      case u'\u00B5':
        R += u'u';
        break;
      case u'\u00C4':
      case u'\u00D6':
      // An upper-case umlaut keeps its second letter lower only when an ASCII lower-case letter
      // follows, so "Über" gives "Ueber" but "ÜBER" gives "UEBER".
      case u'\u00DC': {
        R += C == u'\u00C4' ? u'A' : C == u'\u00D6' ? u'O' : u'U';
        const bool NextIsLower = I + 1 < S.size() && IsAsciiLower(S[I + 1]);
        R += NextIsLower ? u'e' : u'E';
        break;
      }
      case u'\u00DF':
        R += u"ss";
        break;
      case u'\u00E4':
        R += u"ae";
        break;
      case u'\u00F6':
        R += u"oe";
        break;
      case u'\u00FC':
        R += u"ue";
        break;
      default:
        R += C;
    }
  }
  return R;
}

// True when the longest run of ASCII capitals is at least 2 and longer than the number of
// lower-case letters and digits in the whole string: "USAir" has a run of 3 against 2, so true;
// "Ab" has a run of 1, so false.
bool IsAbbreviation(const String& S) {
  int32_t LongestRun = 0;
  int32_t Run = 0;
  int32_t LowerOrDigit = 0;
  for (Char C : S) {
    if (IsAsciiUpper(C)) {
      LongestRun = std::max(LongestRun, ++Run);
      continue;
    }
    Run = 0;
    if (IsAsciiLower(C) || IsDigit(C)) ++LowerOrDigit;
  }
  return LongestRun >= 2 && LongestRun > LowerOrDigit;
}

}  // namespace KYR_stringl
