// Word separators, words and fields.
#include "KYR_stringl_words.h"

using namespace KYR_runtime;

namespace KYR_stringl {

// This is one separator set for the whole process. Each call reads it afresh, so changing it
// changes the result of every word function in this file.
constinit TCharSet WordSeps = DefaultWordSeps;

namespace {

bool IsSep(Char C) {
  return WordSeps.Contains(C);
}

// S up to its first NUL character.
String UpToNul(const String& S) {
  return S.substr(0, S.find(u'\0'));
}

}  // namespace

// A run of non-separators counts only when it is at least 2 long and a separator ends it. In "ab c
// de" with blank separators, "ab" counts, "c" is too short and "de" has no separator after it, so
// the result is 1.
int32_t CountWords(const String& S) {
  int32_t Count = 0;
  int32_t Run = 0;
  for (Char C : S) {
    if (IsSep(C)) {
      if (Run >= 2) ++Count;
      Run = 0;
    } else {
      ++Run;
    }
  }
  return Count;
}

// Pos is 1-based. Outside the string, the result is empty and both bounds are 0. On a separator,
// that separator alone is returned with both bounds at Pos. Otherwise the word widens both ways to
// the nearest separators: in "one two", Pos 6 gives "two" with bounds 5 and 7.
String ExtractWordFromString(const String& S, int32_t Pos, int32_t& WordStart, int32_t& WordEnd) {
  const auto Len = static_cast<int32_t>(S.size());
  if (Pos < 1 || Pos > Len) {
    WordStart = WordEnd = 0;
    return String();
  }
  if (IsSep(S[Pos - 1])) {
    WordStart = WordEnd = Pos;
    return String(1, S[Pos - 1]);
  }
  int32_t First = Pos;
  while (First > 1 && !IsSep(S[First - 2])) --First;
  int32_t Last = Pos;
  while (Last < Len && !IsSep(S[Last])) ++Last;
  WordStart = First;
  WordEnd = Last;
  return S.substr(First - 1, Last - First + 1);
}

String ExtractWordFromString(const String& S, int32_t Pos) {
  int32_t WordStart = 0;
  int32_t WordEnd = 0;
  return ExtractWordFromString(S, Pos, WordStart, WordEnd);
}

// Index is 0-based, and both strings are cut at their first NUL. With an empty delimiter, only
// field 0 exists, and it is the whole string.
String ExtractSubString(const String& Source, int32_t Index, const String& Delimiter) {
  const String S = UpToNul(Source);
  const String Delim = UpToNul(Delimiter);
  if (Index < 0 || S.empty()) return String();
  if (Delim.empty()) return Index == 0 ? S : String();
  if (Index == 0 && String(1, S[0]) == Delim) return String();
  size_t Begin = 0;  // 0-based start of the field
  for (int32_t I = 0; I < Index; ++I) {
    const size_t Found = S.find(Delim, Begin);
    if (Found == String::npos) return String();
    Begin = Found + Delim.size();
    if (Begin >= S.size()) return String();
  }
  // The search starts one past Begin, so a delimiter right at Begin does not end the field. The
  // test below then turns such a field into an empty string: in "a,,b", field 1 is empty and field
  // 2 is "b".
  const size_t Next = S.find(Delim, Begin + 1);
  const size_t End = Next == String::npos ? S.size() : Next;
  const auto DelimLen = static_cast<int32_t>(Delim.size());
  if (AnsiStrLIComp(S.substr(Begin, Delim.size()), Delim, DelimLen) == 0) return String();
  return S.substr(Begin, End - Begin);
}

}  // namespace KYR_stringl
