// Classic uuencoding of 8-bit text.
#include "KYR_stringl_words.h"

#include <algorithm>
#include <string_view>

using namespace KYR_runtime;

namespace KYR_stringl {
namespace {

// The length character of a full line is "M" (32+45), followed by 60 data characters.
constexpr size_t BytesPerLine = 45;

// Six bits as a character: 32 + value, with "`" instead of the blank for 0.
Char Encode6(unsigned V) {
  // Zero becomes "`", so encoded lines never hold blanks.
  return V == 0 ? u'`' : static_cast<Char>(32 + V);
}
// The six bits a character stands for; "`" and the blank both give 0.
unsigned Decode6(Char C) {
  // The mask makes "`" (96) decode to 64&63 = 0.
  return (static_cast<unsigned>(C) - 32) & 63;
}

// Each character is encoded as one byte, and codes above 255 are first converted with
// CharToAnsiChar.
uint8_t ByteOf(Char C) {
  return C <= 255 ? static_cast<uint8_t>(C) : CharToAnsiChar(C);
}

// The first character gives the byte count. Each following group of four characters gives three
// bytes, and characters missing past the end of the line read as 0. Output stops after the counted
// bytes, so padding from the last group is dropped.
void DecodeLine(std::u16string_view Line, String& Out) {
  const unsigned Count = Decode6(Line[0]);
  auto At = [&Line](size_t I) { return I < Line.size() ? Decode6(Line[I]) : 0u; };
  unsigned Done = 0;
  for (size_t I = 1; Done < Count; I += 4) {
    const unsigned C0 = At(I), C1 = At(I + 1), C2 = At(I + 2), C3 = At(I + 3);
    const unsigned Bytes[3] = {(C0 << 2 | C1 >> 4) & 255, (C1 << 4 | C2 >> 2) & 255,
                               (C2 << 6 | C3) & 255};
    for (unsigned B : Bytes) {
      if (Done == Count) break;
      Out.push_back(static_cast<Char>(B));
      ++Done;
    }
  }
}

}  // namespace

String UUEncodeStr(const String& S) {
  String Out;
  Out.reserve(S.size() / 3 * 4 + S.size() / BytesPerLine * 3 + 8);
  for (size_t Start = 0; Start < S.size(); Start += BytesPerLine) {
    const size_t Len = std::min(BytesPerLine, S.size() - Start);
    Out.push_back(Encode6(static_cast<unsigned>(Len)));
    for (size_t J = 0; J < Len; J += 3) {
      const unsigned B0 = ByteOf(S[Start + J]);
      // A short last group is padded with zero bytes. For "Cat", the line becomes "#0V%T".
      const unsigned B1 = J + 1 < Len ? ByteOf(S[Start + J + 1]) : 0;
      const unsigned B2 = J + 2 < Len ? ByteOf(S[Start + J + 2]) : 0;
      Out.push_back(Encode6(B0 >> 2));
      Out.push_back(Encode6((B0 & 3) << 4 | B1 >> 4));
      Out.push_back(Encode6((B1 & 15) << 2 | B2 >> 6));
      Out.push_back(Encode6(B2 & 63));
    }
    Out += u"\r\n";
  }
  // Every line ends with CRLF, and a "`" line ends the output, so an empty input gives only
  // "`\r\n".
  Out += u"`\r\n";
  return Out;
}

// Lines may end in CR, LF or CRLF, and empty lines are skipped. A "begin" header is skipped only
// as the first non-empty line. Decoding stops at "end" or at a line whose count is 0, and each
// decoded byte becomes one Char.
String UUDecodeStr(const String& S) {
  String Out;
  const std::u16string_view Text(S);
  bool First = true;
  size_t I = 0;
  while (I < Text.size()) {
    size_t E = I;
    while (E < Text.size() && Text[E] != u'\r' && Text[E] != u'\n') ++E;
    const std::u16string_view Line = Text.substr(I, E - I);
    I = E;
    if (I < Text.size() && Text[I] == u'\r') ++I;
    if (I < Text.size() && Text[I] == u'\n') ++I;
    if (Line.empty()) continue;
    if (First && (Line.starts_with(u"begin ") || Line == u"begin")) {
      First = false;
      continue;
    }
    First = false;
    if (Line == u"end" || Decode6(Line[0]) == 0) break;
    DecodeLine(Line, Out);
  }
  return Out;
}

}  // namespace KYR_stringl
