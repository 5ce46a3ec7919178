// Strings of the runtime: UTF-16 text, the Windows-1252 code page, ShortString, searching
// and both case foldings.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace KYR_runtime {

// Text as UTF-16 code units.
using String = std::u16string;
// One UTF-16 code unit.
using Char = char16_t;

// --- Conversions ---------------------------------------------------------------

// UTF-8 to UTF-16, for ordinary text; each invalid or truncated sequence becomes U+FFFD.
[[nodiscard]] String Utf8ToString(std::string_view Utf8);
// UTF-16 to UTF-8, for ordinary text; an unpaired surrogate becomes U+FFFD.
[[nodiscard]] std::string StringToUtf8(const String& S);

// True when Bytes are well-formed UTF-8: every sequence complete, in its shortest form,
// no encoded surrogate (U+D800..U+DFFF) and nothing above U+10FFFF.
[[nodiscard]] bool IsValidUtf8(std::string_view Bytes);

// How 8-bit text is to be read: as Windows-1252, as UTF-8, or decided from its bytes.
enum TTextEncoding : uint8_t { teCp1252, teUtf8, teAuto };

// The encoding in which to read Bytes: Requested unless it is teAuto. teAuto chooses
// UTF-8 when Bytes start with the UTF-8 signature (EF BB BF) or are valid UTF-8 (ASCII
// is), and Windows-1252 otherwise.
[[nodiscard]] TTextEncoding ChooseTextEncoding(std::string_view Bytes,
                                               TTextEncoding Requested = teAuto);

// The encoding a name stands for: "utf-8" (also "utf8", "UTF-8"), "cp1252" (also
// "windows-1252") or "auto"; false for any other name.
[[nodiscard]] bool TextEncodingFromName(std::string_view Name, TTextEncoding& Encoding);
// "utf-8", "cp1252" or "auto".
[[nodiscard]] const char* TextEncodingName(TTextEncoding Encoding);

// Text bytes in Encoding as a string: Windows-1252 as AnsiToString, UTF-8 without loss
// as NativeToString (each stray byte as U+DC80..U+DCFF) after dropping a leading UTF-8
// signature; teAuto chooses by ChooseTextEncoding.
[[nodiscard]] String EncodedToString(std::string_view Bytes, TTextEncoding Encoding);
// S as text bytes in Encoding: Windows-1252 as StringToAnsi, UTF-8 (also for teAuto) as
// StringToNative, so that the stray bytes EncodedToString kept come back unchanged.
[[nodiscard]] std::string StringToEncoded(const String& S, TTextEncoding Encoding);

// Native names (file names, command-line arguments, environment text) are byte strings
// that are mostly, but not always, UTF-8. NativeToString decodes them without loss:
// valid UTF-8 as UTF-16, and each byte that is no part of valid UTF-8 as the lone low
// surrogate U+DC80..U+DCFF (0x80..0xFF become U+DC80..U+DCFF). StringToNative is its
// exact inverse: StringToNative(NativeToString(B)) == B for every byte string B. Other
// unpaired surrogates become U+FFFD; the runtime's file functions refuse such names (and
// names with U+0000) instead of opening another file.
[[nodiscard]] String NativeToString(std::string_view Native);
// S as a native byte string, the inverse of NativeToString.
[[nodiscard]] std::string StringToNative(const String& S);
// NativeToString(Native) appended to Out, ASCII runs widened eight bytes at a time.
void AppendNativeToString(String& Out, std::string_view Native);
// StringToNative(S) appended to Out.
void AppendStringAsNative(std::string& Out, std::u16string_view S);
// The number of bytes (0 to 3) at the end of Bytes that begin a UTF-8 sequence and stop
// before it is complete: the bytes a reader that has more to come should hold back.
[[nodiscard]] size_t IncompleteUtf8Tail(std::string_view Bytes);

// The platform's single-byte code page is Windows-1252 everywhere. The five bytes it
// leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the same code.
[[nodiscard]] Char AnsiCharToChar(uint8_t B);
// The Windows-1252 byte of a character; '?' for a character outside the code page.
[[nodiscard]] uint8_t CharToAnsiChar(Char C);
// Windows-1252 bytes as a string, byte by byte as AnsiCharToChar.
[[nodiscard]] String AnsiToString(std::string_view Bytes);
// S as Windows-1252 bytes, each character as CharToAnsiChar.
[[nodiscard]] std::string StringToAnsi(const String& S);

// A length byte and up to 255 Windows-1252 bytes.
class ShortString {
 public:
  ShortString() = default;
  // Encodes with Windows-1252 and cuts at 255 characters.
  ShortString(const String& S);  // NOLINT(google-explicit-constructor): Pascal assigns freely
  // Raw bytes, cut at 255.
  [[nodiscard]] static ShortString FromBytes(std::string_view Bytes);

  // The number of bytes, 0 to 255.
  [[nodiscard]] uint8_t Length() const { return FLength; }
  // The bytes, without the length byte.
  [[nodiscard]] std::string_view Bytes() const { return {FData, FLength}; }
  // The bytes decoded as Windows-1252.
  [[nodiscard]] String ToString() const { return AnsiToString(Bytes()); }
  // Equal when the bytes are.
  [[nodiscard]] bool operator==(const ShortString& Other) const { return Bytes() == Other.Bytes(); }

 private:
  uint8_t FLength = 0;
  char FData[255] = {};
};

// --- Searching and editing (positions are 1-based, 0 = not found) ----------------

// Position of SubStr in S; 0 when absent or SubStr is empty.
[[nodiscard]] int32_t Pos(const String& SubStr, const String& S);
// As Pos, starting at Offset (1-based); 0 when Offset is outside 1..Length(S).
[[nodiscard]] int32_t PosEx(const String& SubStr, const String& S, int32_t Offset = 1);
// Position of SubStr in S, both read as NUL-terminated texts; 0 when absent.
[[nodiscard]] int32_t StrPos(const String& S, const String& SubStr);
// Count characters from Index; out-of-range parts are clipped, never raise.
[[nodiscard]] String Copy(const String& S, int32_t Index, int32_t Count);
// Removes Count characters at Index; out-of-range parts are clipped.
void Delete(String& S, int32_t Index, int32_t Count);
// Inserts Source before Index (clamped into 1..Length(S)+1).
void Insert(const String& Source, String& S, int32_t Index);
// Count copies of C; empty for Count <= 0.
[[nodiscard]] String StringOfChar(Char C, int32_t Count);

// --- ASCII case folding (A-Z and a-z only) --------------------------------------

// C with a-z upper-cased; anything else unchanged.
[[nodiscard]] Char UpCase(Char C);
// C with A-Z lower-cased; anything else unchanged.
[[nodiscard]] Char LoCase(Char C);
// S with a-z upper-cased.
[[nodiscard]] String UpperCase(const String& S);
// S with A-Z lower-cased.
[[nodiscard]] String LowerCase(const String& S);
// Ordinal comparison after ASCII upper-casing: <0, 0, >0.
[[nodiscard]] int32_t CompareText(const String& S1, const String& S2);
// Whether CompareText finds S1 and S2 equal.
[[nodiscard]] bool SameText(const String& S1, const String& S2);
// Ordinal comparison of code units: <0, 0, >0.
[[nodiscard]] int32_t CompareStr(const String& S1, const String& S2);

// --- Locale-aware case folding (every letter, per code unit, C.UTF-8 rules) -------

// C upper-cased (any letter).
[[nodiscard]] Char AnsiUpCase(Char C);
// C lower-cased (any letter).
[[nodiscard]] Char AnsiLoCase(Char C);
// S upper-cased, unit by unit as AnsiUpCase.
[[nodiscard]] String AnsiUpperCase(const String& S);
// S lower-cased, unit by unit as AnsiLoCase.
[[nodiscard]] String AnsiLowerCase(const String& S);
// Case-insensitive comparison of NUL-terminated texts: each ends at its first U+0000.
[[nodiscard]] int32_t AnsiStrIComp(const String& S1, const String& S2);
// As AnsiStrIComp, looking at no more than MaxLen characters.
[[nodiscard]] int32_t AnsiStrLIComp(const String& S1, const String& S2, int32_t MaxLen);
// Case-insensitive comparison of whole strings.
[[nodiscard]] int32_t AnsiCompareText(const String& S1, const String& S2);
// Whether AnsiCompareText finds S1 and S2 equal.
[[nodiscard]] bool AnsiSameText(const String& S1, const String& S2);

// --- UTF-16 surrogate pairs -----------------------------------------------------

// The first code point that UTF-16 writes as a surrogate pair.
inline constexpr char32_t FirstSupplementary = 0x10000;

// A leading (high) surrogate, D800..DBFF.
[[nodiscard]] constexpr bool IsHighSurrogate(char32_t C) {
  return C >= 0xD800 && C <= 0xDBFF;
}
// A trailing (low) surrogate, DC00..DFFF.
[[nodiscard]] constexpr bool IsLowSurrogate(char32_t C) {
  return C >= 0xDC00 && C <= 0xDFFF;
}
// Either half of a pair, D800..DFFF.
[[nodiscard]] constexpr bool IsSurrogate(char32_t C) {
  return C >= 0xD800 && C <= 0xDFFF;
}
// The code point of the pair High, Low.
[[nodiscard]] constexpr char32_t CombineSurrogates(char32_t High, char32_t Low) {
  return FirstSupplementary + ((High - 0xD800) << 10) + (Low - 0xDC00);
}

// The two halves of a code point from 10000 to 10FFFF.
struct TSurrogatePair {
  // The high (leading) surrogate, D800 to DBFF.
  Char High;
  // The low (trailing) surrogate, DC00 to DFFF.
  Char Low;
};
// The surrogate pair of C, a code point from 10000 to 10FFFF.
[[nodiscard]] constexpr TSurrogatePair SplitSurrogates(char32_t C) {
  C -= FirstSupplementary;
  return {static_cast<Char>(0xD800 + (C >> 10)), static_cast<Char>(0xDC00 + (C & 0x3FF))};
}

// Appends code point C (at most 10FFFF) to Out: one unit up to FFFF, else a pair.
inline void AppendCodePoint(String& Out, char32_t C) {
  if (C < FirstSupplementary) {
    Out.push_back(static_cast<Char>(C));
    return;
  }
  const TSurrogatePair P = SplitSurrogates(C);
  Out.push_back(P.High);
  Out.push_back(P.Low);
}

// The code point at S[I] (I < S.size()), moving I past it: a surrogate pair gives its
// code point and moves by two; any other unit, an unpaired surrogate too, gives itself.
[[nodiscard]] constexpr char32_t NextCodePoint(std::u16string_view S, size_t& I) {
  const char32_t C = S[I++];
  if (IsHighSurrogate(C) && I < S.size() && IsLowSurrogate(S[I]))
    return CombineSurrogates(C, S[I++]);
  return C;
}

}  // namespace KYR_runtime
