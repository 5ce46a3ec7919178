// Stripping, ensuring and padding.
#include "KYR_stringl_utils.h"

using namespace KYR_runtime;

namespace KYR_stringl {

// An empty or all-blank string gives an empty string.
String StripLTBlanks(const String& S) {
  const size_t First = S.find_first_not_of(u' ');
  if (First == String::npos) return String();
  const size_t Last = S.find_last_not_of(u' ');
  return S.substr(First, Last - First + 1);
}

// The loop stops before the last character, so one character always remains: "   " gives " ".
String StripLeadingBlanks(const String& S) {
  size_t I = 0;
  while (I + 1 < S.size() && S[I] == u' ') ++I;
  return S.substr(I);
}

// The loop stops at the first character, so "  " gives " " while an empty string stays empty.
String StripTrailingBlanks(const String& S) {
  size_t End = S.size();
  while (End > 1 && S[End - 1] == u' ') --End;
  return S.substr(0, End);
}

// Unlike the blank version, a string made only of C gives an empty string.
String StripLeadingChars(Char C, const String& S) {
  const size_t First = S.find_first_not_of(C);
  return First == String::npos ? String() : S.substr(First);
}

// As in StripTrailingBlanks, the first character is never removed, even when it is C.
String StripTrailingChars(Char C, const String& S) {
  size_t End = S.size();
  while (End > 1 && S[End - 1] == C) --End;
  return S.substr(0, End);
}

String EnsureTrailingBkSlash(const String& S) {
  return EnsureTrailingChar(u'\\', S);
}

// An empty string stays empty, and C is never doubled.
String EnsureTrailingChar(Char C, const String& S) {
  if (S.empty() || S.back() == C) return S;
  return S + C;
}

String EnsureLeadingChar(Char C, const String& S) {
  if (S.empty() || S.front() == C) return S;
  String R;
  R.reserve(S.size() + 1);
  R += C;
  R += S;
  return R;
}

// A string at least Width long is cut to Width. Otherwise the odd blank of the padding goes after
// the text: "ab" at width 5 is missing 3, so 1 blank goes before and 2 go after, giving " ab  ".
String CenterString(const String& S, uint8_t Width) {
  if (S.size() >= Width) return S.substr(0, Width);
  const size_t Missing = Width - S.size();
  const size_t Before = Missing / 2;
  String R(Before, u' ');
  R += S;
  R.append(Missing - Before, u' ');
  return R;
}

String LeftString(const String& S, uint8_t Width) {
  if (S.size() >= Width) return S.substr(0, Width);
  String R = S;
  R.append(Width - S.size(), u' ');
  return R;
}

// A string that is too long is cut from its end, so the string keeps its first Width characters.
String RightString(const String& S, uint8_t Width) {
  if (S.size() >= Width) return S.substr(0, Width);
  String R(Width - S.size(), u' ');
  R += S;
  return R;
}

}  // namespace KYR_stringl
