// Conversions between command-line text and the library's value types.
#include <cmath>

#include "kyr_tool.h"

namespace kyr_tool {

using namespace KYR_runtime;

template <>
String FromText<String>(const String& S) {
  return S;
}

template <>
Char FromText<Char>(const String& S) {
  // S must hold exactly one element, so an empty argument or "ab" raises UsageError instead of
  // passing on its first character.
  if (S.size() != 1) throw UsageError("expected one character, got \"" + StringToUtf8(S) + "\"");
  return S[0];
}

template <>
bool FromText<bool>(const String& S) {
  // Matching ignores case, so "YES" and "True" give true, while "2" or "on" raise UsageError.
  String L = LowerCase(S);
  if (L == u"true" || L == u"1" || L == u"yes") return true;
  if (L == u"false" || L == u"0" || L == u"no") return false;
  throw UsageError("expected true or false, got \"" + StringToUtf8(S) + "\"");
}

template <>
int64_t FromText<int64_t>(const String& S) {
  int64_t V = 0;
  int32_t Code = 0;
  // Val reports failure only through a nonzero Code; V is returned only when Code is 0.
  Val(S, V, Code);
  if (Code != 0) throw UsageError("expected an integer, got \"" + StringToUtf8(S) + "\"");
  return V;
}

template <>
int32_t FromText<int32_t>(const String& S) {
  // Parsing as int64_t first means "3000000000" raises the range error instead of wrapping to a
  // negative int32_t.
  int64_t V = FromText<int64_t>(S);
  if (V < INT32_MIN || V > INT32_MAX) throw UsageError("integer out of range: " + StringToUtf8(S));
  return static_cast<int32_t>(V);
}

template <>
uint8_t FromText<uint8_t>(const String& S) {
  // Both ends are checked: "-1" and "256" are rejected rather than wrapped into a byte.
  int64_t V = FromText<int64_t>(S);
  if (V < 0 || V > 255) throw UsageError("expected 0 to 255, got " + StringToUtf8(S));
  return static_cast<uint8_t>(V);
}

template <>
long double FromText<long double>(const String& S) {
  Extended V = 0;
  int32_t Code = 0;
  Val(S, V, Code);
  if (Code != 0) throw UsageError("expected a number, got \"" + StringToUtf8(S) + "\"");
  return V;
}

template <>
double FromText<double>(const String& S) {
  // Parsed at long double precision and then narrowed, so double parameters accept the same text
  // as long double ones.
  return static_cast<double>(FromText<long double>(S));
}

std::string ToText(const String& S) {
  return StringToUtf8(S);
}
std::string ToText(bool B) {
  return B ? "true" : "false";
}
std::string ToText(Char C) {
  return StringToUtf8(String(1, C));
}
std::string ToText(long double X) {
  return StringToUtf8(FloatToStr(X));
}
std::string ToText(double X) {
  // Widening lets double and long double results share one format through FloatToStr.
  return ToText(static_cast<long double>(X));
}

}  // namespace kyr_tool
