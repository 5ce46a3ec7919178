// UTF-8 and Windows-1252 conversion, ShortString, searching and case folding.
#include "KYR_runtime_strings.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "internal/ascii.h"
#include "sys/sys.h"

namespace KYR_runtime {

// --- UTF-8 -------------------------------------------------------------------------

namespace {

constexpr Char ReplacementChar = 0xFFFD;
// A byte B that is no part of valid UTF-8 stands in a native name as ByteEscapeBase + B.
constexpr char32_t ByteEscapeBase = 0xDC00;
constexpr std::string_view Utf8Signature = "\xEF\xBB\xBF";

// C must not exceed 0x10FFFF. A surrogate would be written as three bytes, so EncodeUtf8 replaces
// surrogates before calling this. For example, U+00E9 becomes C3 A9.
void AppendUtf8(std::string& Out, char32_t C) {
  if (C < 0x80) {
    Out.push_back(static_cast<char>(C));
  } else if (C < 0x800) {
    Out.push_back(static_cast<char>(0xC0 | (C >> 6)));
    Out.push_back(static_cast<char>(0x80 | (C & 0x3F)));
  } else if (C < 0x10000) {
    Out.push_back(static_cast<char>(0xE0 | (C >> 12)));
    Out.push_back(static_cast<char>(0x80 | ((C >> 6) & 0x3F)));
    Out.push_back(static_cast<char>(0x80 | (C & 0x3F)));
  } else {
    Out.push_back(static_cast<char>(0xF0 | (C >> 18)));
    Out.push_back(static_cast<char>(0x80 | ((C >> 12) & 0x3F)));
    Out.push_back(static_cast<char>(0x80 | ((C >> 6) & 0x3F)));
    Out.push_back(static_cast<char>(0x80 | (C & 0x3F)));
  }
}

}  // namespace

namespace {

// Decodes the UTF-8 sequence that starts at In[I] (a byte >= 0x80). Next is where the
// attempted sequence ends: after its last continuation byte, or I + 1 for a byte that
// cannot start a sequence. False for an invalid, truncated or overlong sequence or an
// encoded surrogate.
bool DecodeSequence(std::string_view In, size_t I, char32_t& C, size_t& Next) {
  auto B = static_cast<uint8_t>(In[I]);
  // Lead byte: number of continuation bytes and the smallest code point it may encode
  // (longer forms are overlong and invalid).
  int Extra = 0;
  char32_t Min = 0;
  // Lead bytes C0, C1 and F5 to FF, and lone continuation bytes, all fall through to the failure
  // branch.
  if (B >= 0xC2 && B <= 0xDF) {
    Extra = 1, C = B & 0x1F, Min = 0x80;
  } else if (B >= 0xE0 && B <= 0xEF) {
    Extra = 2, C = B & 0x0F, Min = 0x800;
  } else if (B >= 0xF0 && B <= 0xF4) {
    Extra = 3, C = B & 0x07, Min = 0x10000;
  } else {
    Next = I + 1;
    return false;
  }
  size_t J = I + 1;
  int Got = 0;
  // The loop stops at the first byte that is not a continuation byte, so Next leaves that byte to
  // be read again. For example, E2 82 41 fails with Next at the 0x41, which is then read as 'A'.
  while (Got < Extra && J < In.size() && (static_cast<uint8_t>(In[J]) & 0xC0) == 0x80) {
    C = (C << 6) | (static_cast<uint8_t>(In[J]) & 0x3F);
    ++J, ++Got;
  }
  Next = J;
  // An overlong form fails the Min test: E0 80 80 decodes to 0, which is below 0x800.
  return Got == Extra && C >= Min && C <= 0x10FFFF && !IsSurrogate(C);
}

bool IsByteEscape(char32_t C) {
  // Bytes below 0x80 are always valid, so only U+DC80 to U+DCFF count as escapes.
  return C >= ByteEscapeBase + 0x80 && C <= ByteEscapeBase + 0xFF;
}

// UTF-16 to UTF-8 appended to Out; Escapes true turns each unpaired U+DC80..U+DCFF back
// into its byte. Other unpaired surrogates become U+FFFD.
void EncodeUtf8(std::string& Out, std::u16string_view S, bool Escapes) {
  Out.reserve(Out.size() + S.size());
  size_t I = 0;
  while (I < S.size()) {
    if (S[I] < 0x80) {
      Out.push_back(static_cast<char>(S[I++]));
      continue;
    }
    char32_t C = NextCodePoint(S, I);
    // The escape test comes before the surrogate test, so when Escapes is false, U+DC80 to U+DCFF
    // become U+FFFD.
    if (Escapes && IsByteEscape(C)) {
      Out.push_back(static_cast<char>(C - ByteEscapeBase));
      continue;
    }
    if (IsSurrogate(C)) C = ReplacementChar;
    AppendUtf8(Out, C);
  }
}

}  // namespace

String Utf8ToString(std::string_view In) {
  String Out;
  Out.reserve(In.size());
  size_t I = 0;
  while (I < In.size()) {
    auto B = static_cast<uint8_t>(In[I]);
    if (B < 0x80) {
      Out.push_back(B);
      ++I;
      continue;
    }
    char32_t C = 0;
    size_t Next = I;
    // Each failed attempt gives one U+FFFD in place of every byte it consumed. For example, C3
    // followed by '(' gives U+FFFD and then '('.
    if (DecodeSequence(In, I, C, Next)) {
      AppendCodePoint(Out, C);
    } else {
      Out.push_back(ReplacementChar);
    }
    I = Next;
  }
  return Out;
}

namespace {

// The number of bytes below 0x80 that Bytes start with, eight at a time.
size_t AsciiPrefix(std::string_view Bytes) {
  constexpr uint64_t HighBits = 0x8080808080808080u;
  size_t I = 0;
  for (; I + 8 <= Bytes.size(); I += 8) {
    uint64_t Word = 0;
    // memcpy avoids an unaligned load. A word with any high bit set ends the word scan, and the
    // byte loop then finds the exact spot.
    std::memcpy(&Word, Bytes.data() + I, 8);
    if ((Word & HighBits) != 0) break;
  }
  while (I < Bytes.size() && static_cast<uint8_t>(Bytes[I]) < 0x80) ++I;
  return I;
}

}  // namespace

bool IsValidUtf8(std::string_view Bytes) {
  size_t I = 0;
  while (I < Bytes.size()) {
    I += AsciiPrefix(Bytes.substr(I));
    if (I == Bytes.size()) return true;
    char32_t C = 0;
    size_t Next = I;
    if (!DecodeSequence(Bytes, I, C, Next)) return false;
    I = Next;
  }
  return true;
}

TTextEncoding ChooseTextEncoding(std::string_view Bytes, TTextEncoding Requested) {
  if (Requested != teAuto) return Requested;
  // Pure ASCII, including an empty input, counts as UTF-8. So does any input that starts with the
  // signature, even if the rest is invalid.
  if (Bytes.starts_with(Utf8Signature) || IsValidUtf8(Bytes)) return teUtf8;
  return teCp1252;
}

std::string StringToUtf8(const String& S) {
  std::string Out;
  EncodeUtf8(Out, S, false);
  return Out;
}

String NativeToString(std::string_view Native) {
  String Out;
  AppendNativeToString(Out, Native);
  return Out;
}

void AppendNativeToString(String& Out, std::string_view Native) {
  size_t At = Out.size();
  // Never more characters than bytes: one allocation, then the tail is cut.
  Out.resize(At + Native.size());
  Char* const Dest = Out.data();
  size_t I = 0;
  while (I < Native.size()) {
    // A run of ASCII is widened as it is.
    const size_t Ascii = AsciiPrefix(Native.substr(I));
    for (size_t K = 0; K < Ascii; ++K) Dest[At + K] = static_cast<uint8_t>(Native[I + K]);
    At += Ascii;
    I += Ascii;
    if (I == Native.size()) break;
    char32_t C = 0;
    size_t Next = I;
    if (DecodeSequence(Native, I, C, Next)) {
      // Two or more bytes make at most two units.
      if (C < FirstSupplementary) {
        Dest[At++] = static_cast<Char>(C);
      } else {
        const TSurrogatePair P = SplitSurrogates(C);
        Dest[At++] = P.High;
        Dest[At++] = P.Low;
      }
      I = Next;
    } else {
      // Only the first byte is escaped; the next ones get their own chance to start a
      // valid sequence.
      Dest[At++] = static_cast<Char>(ByteEscapeBase + static_cast<uint8_t>(Native[I]));
      ++I;
    }
  }
  Out.resize(At);
}

std::string StringToNative(const String& S) {
  std::string Out;
  EncodeUtf8(Out, S, true);
  return Out;
}

void AppendStringAsNative(std::string& Out, std::u16string_view S) {
  EncodeUtf8(Out, S, true);
}

size_t IncompleteUtf8Tail(std::string_view Bytes) {
  // Looks back over at most three continuation bytes for the lead byte.
  const size_t Size = Bytes.size();
  // Returns how many trailing bytes begin a sequence that is still unfinished. For example, a tail
  // of E2 82 finds E2 at Back 2 with Len 3 and returns 2, while a complete E2 82 AC returns 0.
  // Three trailing continuation bytes with no lead give 0.
  for (size_t Back = 1; Back <= 3 && Back <= Size; ++Back) {
    const auto B = static_cast<uint8_t>(Bytes[Size - Back]);
    if ((B & 0xC0) == 0x80) continue;
    const size_t Len = B >= 0xF0 && B <= 0xF4   ? 4
                       : B >= 0xE0 && B <= 0xEF ? 3
                       : B >= 0xC2 && B <= 0xDF ? 2
                                                : 1;
    return Len > Back ? Back : 0;
  }
  return 0;
}

bool TextEncodingFromName(std::string_view Name, TTextEncoding& Encoding) {
  // Only these exact spellings match, so "Utf-8" is refused. On failure Encoding is left
  // unchanged.
  if (Name == "utf-8" || Name == "utf8" || Name == "UTF-8") {
    Encoding = teUtf8;
  } else if (Name == "cp1252" || Name == "windows-1252") {
    Encoding = teCp1252;
  } else if (Name == "auto") {
    Encoding = teAuto;
  } else {
    return false;
  }
  return true;
}

const char* TextEncodingName(TTextEncoding Encoding) {
  switch (Encoding) {
    case teCp1252:
      return "cp1252";
    case teUtf8:
      return "utf-8";
    case teAuto:
      break;
  }
  // teAuto, and any value outside the enum, gives "auto".
  return "auto";
}

String EncodedToString(std::string_view Bytes, TTextEncoding Encoding) {
  if (ChooseTextEncoding(Bytes, Encoding) == teCp1252) return AnsiToString(Bytes);
  // The signature is removed only on the UTF-8 path. Invalid bytes become escapes rather than
  // U+FFFD.
  if (Bytes.starts_with(Utf8Signature)) Bytes.remove_prefix(Utf8Signature.size());
  return NativeToString(Bytes);
}

std::string StringToEncoded(const String& S, TTextEncoding Encoding) {
  // teAuto and teUtf8 both write UTF-8 with no signature, and escapes become their bytes again.
  return Encoding == teCp1252 ? StringToAnsi(S) : StringToNative(S);
}

// --- Windows-1252 ---------------------------------------------------------------------

namespace {

// Characters of bytes 0x80..0x9F; the five undefined bytes map to their own code.
constexpr std::array<Char, 32> Cp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

Char AnsiCharToChar(uint8_t B) {
  // Only bytes 0x80 to 0x9F go through the table; every other byte becomes the Char of the same
  // value.
  return (B >= 0x80 && B <= 0x9F) ? Cp1252High[B - 0x80] : B;
}

uint8_t CharToAnsiChar(Char C) {
  if (C < 0x80 || (C >= 0xA0 && C <= 0xFF)) return static_cast<uint8_t>(C);
  // A linear search over the 32 entries; a character with no byte becomes '?'.
  for (size_t I = 0; I < Cp1252High.size(); ++I)
    if (Cp1252High[I] == C) return static_cast<uint8_t>(0x80 + I);
  return '?';
}

String AnsiToString(std::string_view Bytes) {
  String Out(Bytes.size(), u'\0');
  for (size_t I = 0; I < Bytes.size(); ++I) Out[I] = AnsiCharToChar(static_cast<uint8_t>(Bytes[I]));
  return Out;
}

std::string StringToAnsi(const String& S) {
  std::string Out(S.size(), '\0');
  for (size_t I = 0; I < S.size(); ++I) Out[I] = static_cast<char>(CharToAnsiChar(S[I]));
  return Out;
}

ShortString::ShortString(const String& S) {
  // Characters past 255 are dropped, and the bytes of FData beyond FLength are not written.
  FLength = static_cast<uint8_t>(std::min<size_t>(S.size(), 255));
  for (size_t I = 0; I < FLength; ++I) FData[I] = static_cast<char>(CharToAnsiChar(S[I]));
}

ShortString ShortString::FromBytes(std::string_view Bytes) {
  ShortString R;
  R.FLength = static_cast<uint8_t>(std::min<size_t>(Bytes.size(), 255));
  // The bytes are copied as they are, with no conversion.
  std::copy_n(Bytes.data(), R.FLength, R.FData);
  return R;
}

// --- Searching and editing -------------------------------------------------------------

int32_t Pos(const String& SubStr, const String& S) {
  return PosEx(SubStr, S, 1);
}

int32_t PosEx(const String& SubStr, const String& S, int32_t Offset) {
  // An empty SubStr, or an Offset outside 1 to S.size(), gives 0. For example, PosEx("b", "abcb",
  // 3) searches from index 2 and returns 4.
  if (SubStr.empty() || Offset < 1 || static_cast<size_t>(Offset) > S.size()) return 0;
  size_t P = S.find(SubStr, static_cast<size_t>(Offset - 1));
  return P == String::npos ? 0 : static_cast<int32_t>(P + 1);
}

int32_t StrPos(const String& S, const String& SubStr) {
  // The arguments come in the reverse order from Pos, and each string is cut at its first NUL.
  auto UpToNul = [](const String& T) { return T.substr(0, T.find(u'\0')); };
  return Pos(UpToNul(SubStr), UpToNul(S));
}

String Copy(const String& S, int32_t Index, int32_t Count) {
  // An Index below 1 is raised to 1 without shortening Count, so Copy("abc", -5, 2) gives "ab". A
  // Count past the end is trimmed by substr.
  if (Index < 1) Index = 1;
  if (Count <= 0 || static_cast<size_t>(Index) > S.size()) return String();
  return S.substr(static_cast<size_t>(Index - 1), static_cast<size_t>(Count));
}

void Delete(String& S, int32_t Index, int32_t Count) {
  // An Index out of range does nothing, and a Count past the end erases to the end.
  if (Index < 1 || Count <= 0 || static_cast<size_t>(Index) > S.size()) return;
  S.erase(static_cast<size_t>(Index - 1), static_cast<size_t>(Count));
}

void Insert(const String& Source, String& S, int32_t Index) {
  // Index is clamped to 1 through size + 1, so 0 prepends and any larger value appends.
  size_t At = static_cast<size_t>(std::clamp<int64_t>(Index, 1, int64_t(S.size()) + 1) - 1);
  S.insert(At, Source);
}

String StringOfChar(Char C, int32_t Count) {
  return Count <= 0 ? String() : String(static_cast<size_t>(Count), C);
}

// --- ASCII folding -------------------------------------------------------------------

Char UpCase(Char C) {
  return detail::AsciiUpper(C);
}
Char LoCase(Char C) {
  return detail::AsciiLower(C);
}

String UpperCase(const String& S) {
  String R(S);
  for (Char& C : R) C = UpCase(C);
  return R;
}

String LowerCase(const String& S) {
  String R(S);
  for (Char& C : R) C = LoCase(C);
  return R;
}

int32_t CompareText(const String& S1, const String& S2) {
  size_t N = std::min(S1.size(), S2.size());
  for (size_t I = 0; I < N; ++I) {
    // Returns the difference of the first mismatching upper-cased units, or the difference in
    // length, not just -1, 0 or 1. For example, "abc" against "ABD" gives -1, and "ab" against
    // "abcd" gives -2.
    int D = int(UpCase(S1[I])) - int(UpCase(S2[I]));
    if (D != 0) return D;
  }
  return static_cast<int32_t>(S1.size()) - static_cast<int32_t>(S2.size());
}

bool SameText(const String& S1, const String& S2) {
  return S1.size() == S2.size() && CompareText(S1, S2) == 0;
}

// Compares code units by value, case-sensitively.
int32_t CompareStr(const String& S1, const String& S2) {
  int C = S1.compare(S2);
  return C < 0 ? -1 : (C > 0 ? 1 : 0);
}

// --- Locale-aware folding ------------------------------------------------------------

namespace {

// Surrogates and characters whose mapping leaves the 16-bit range stay as they are.
Char MapChar(Char C, bool Upper) {
  if (C < 0x80) return Upper ? UpCase(C) : LoCase(C);
  if (IsSurrogate(C)) return C;
  char32_t M = Upper ? detail::sys::UpperWide(C) : detail::sys::LowerWide(C);
  // A mapping beyond U+FFFF cannot fit in one Char, so C is kept.
  return M > 0xFFFF ? C : static_cast<Char>(M);
}

size_t NulLength(const String& S) {
  // find returns npos when there is no NUL, so the min gives the full size.
  return std::min(S.size(), S.find(u'\0'));
}

}  // namespace

Char AnsiUpCase(Char C) {
  return MapChar(C, true);
}
Char AnsiLoCase(Char C) {
  return MapChar(C, false);
}

String AnsiUpperCase(const String& S) {
  String R(S);
  for (Char& C : R) C = AnsiUpCase(C);
  return R;
}

String AnsiLowerCase(const String& S) {
  String R(S);
  for (Char& C : R) C = AnsiLoCase(C);
  return R;
}

int32_t AnsiStrLIComp(const String& S1, const String& S2, int32_t MaxLen) {
  // Each string is cut at its first NUL and then at MaxLen, and a negative MaxLen compares nothing
  // and returns 0. For example, "abcX" against "ABCy" with MaxLen 3 gives 0.
  size_t N1 = std::min<size_t>(NulLength(S1), std::max(MaxLen, 0));
  size_t N2 = std::min<size_t>(NulLength(S2), std::max(MaxLen, 0));
  size_t N = std::min(N1, N2);
  for (size_t I = 0; I < N; ++I) {
    int D = int(AnsiLoCase(S1[I])) - int(AnsiLoCase(S2[I]));
    if (D != 0) return D < 0 ? -1 : 1;
  }
  return N1 == N2 ? 0 : (N1 < N2 ? -1 : 1);
}

int32_t AnsiStrIComp(const String& S1, const String& S2) {
  return AnsiStrLIComp(S1, S2, INT32_MAX);
}

int32_t AnsiCompareText(const String& S1, const String& S2) {
  // Unlike AnsiStrIComp, this compares whole strings, NULs included, and returns -1, 0 or 1.
  size_t N = std::min(S1.size(), S2.size());
  for (size_t I = 0; I < N; ++I) {
    int D = int(AnsiLoCase(S1[I])) - int(AnsiLoCase(S2[I]));
    if (D != 0) return D < 0 ? -1 : 1;
  }
  return S1.size() == S2.size() ? 0 : (S1.size() < S2.size() ? -1 : 1);
}

bool AnsiSameText(const String& S1, const String& S2) {
  return AnsiCompareText(S1, S2) == 0;
}

}  // namespace KYR_runtime
