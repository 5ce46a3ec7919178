// Stream primitives: text, lines, binary numbers, counting and searching.
#include "KYR_streams_primitives.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "internal/bytes.h"
#include "internal/bytesource.h"
#include "internal/guard.h"

using namespace KYR_runtime;

namespace KYR_streams {

using detail::TByteSource;

// --- Text ------------------------------------------------------------------------------

namespace {

// Collects bytes and writes them with one WriteBuffer call per 4096.
class TWriteBuffer {
 public:
  // Holds only a reference to Stream, which must outlive the buffer. Bytes reach the stream only
  // when 4096 have collected or Flush is called, and the implicit destructor does not flush, so
  // each caller ends with Flush.
  explicit TWriteBuffer(TStream& Stream) : FStream(Stream) {}
  void Put(uint8_t B) {
    if (FLen == FBuf.size()) Flush();
    FBuf[FLen++] = B;
  }
  void PutText(const String& S) {
    // Only the low byte of each character is written, so a character above 255 comes out as its
    // code modulo 256: U+0141 is written as byte 0x41.
    for (Char C : S) Put(static_cast<uint8_t>(C & 0xFF));
  }
  void Flush() {
    // FLen never exceeds 4096 here, so the cast to the int32_t count of WriteBuffer cannot
    // overflow.
    if (FLen > 0) FStream.WriteBuffer(FBuf.data(), static_cast<int32_t>(FLen));
    FLen = 0;
  }

 private:
  TStream& FStream;
  std::array<uint8_t, 4096> FBuf;
  size_t FLen = 0;
};

// The modes: 0 ends on LF, 1 on CR, 2 on either, 3 on CR right after LF, 4 on LF right after CR.
// Prev is the byte seen just before B. In mode 4 on "ab\r\n", the CR does not end the line and
// becomes Prev, and then the LF ends it.
bool EndsLine(int32_t Mode, uint8_t B, uint8_t Prev) {
  switch (Mode) {
    case 0:
      return B == 10;
    case 1:
      return B == 13;
    case 2:
      return B == 10 || B == 13;
    case 3:
      return B == 13 && Prev == 10;
    case 4:
      return B == 10 && Prev == 13;
    default:
      return false;
  }
}

}  // namespace

void WriteStringStream(TStream& Stream, const String& S) {
  TWriteBuffer Out(Stream);
  Out.PutText(S);
  Out.Flush();
}

void WriteLnStream(TStream& Stream, const String& S) {
  TWriteBuffer Out(Stream);
  Out.PutText(S);
  Out.Put(13);
  Out.Put(10);
  Out.Flush();
}

String ReadLnStream(TStream& Stream, bool& EndReached, int32_t LineBreakMode) {
  String Line;
  ReadLnStream(Stream, Line, EndReached, LineBreakMode);
  return Line;
}

namespace {

// Reads one line as ReadLnStream does, handing each run of kept bytes to Put(P, N).
template <class TPut>
void ReadLineBytes(TStream& Stream, bool& EndReached, int32_t LineBreakMode, TPut&& Put) {
  // Reset first, so it reads true only when this call met the end of the stream.
  EndReached = false;
  // Exact mode, so the stream can be left right after the line break and no later byte is lost.
  TByteSource In(Stream);
  // Starting at 0 means that in modes 3 and 4 the first byte of a line can never complete a
  // two-byte break.
  uint8_t Prev = 0;
  for (bool Done = false; !Done;) {
    auto W = In.Window();
    // The stream ended before a break. The bytes collected so far are still the line. A line that
    // ends exactly at the end of the stream with its break reports false here; only the next call
    // reports true.
    if (W.empty()) {
      EndReached = true;
      break;
    }
    const uint8_t* P = W.data();
    const uint8_t* End = P + W.size();
    while (P < End) {
      // Tabs stay in the line. Every other byte below 32 is only tested as a possible line end and
      // never passed to Put. In mode 4, a CR that is not followed by LF is therefore dropped from
      // the line.
      const uint8_t* C = detail::FindLineControl(P, End);
      if (C > P) {
        Put(P, static_cast<size_t>(C - P));
        // Prev follows the last byte seen, kept or not, so in mode 4 the LF must come directly
        // after the CR: "\rx\n" does not end the line at the LF.
        Prev = C[-1];
      }
      P = C;
      // The window ran out without a break: it is consumed whole, and the outer loop asks for a
      // new one.
      if (P == End) break;
      uint8_t B = *P++;
      // P has already passed B, so the break byte counts as consumed and the stream is left after
      // it.
      if (EndsLine(LineBreakMode, B, Prev)) {
        Done = true;
        break;
      }
      Prev = B;
    }
    // Only the bytes up to P are consumed, so whatever follows the break stays in the stream for
    // Finish to give back.
    In.Consume(static_cast<size_t>(P - W.data()));
  }
  In.Finish();
}

// Writes S in Encoding (UTF-8 also for teAuto), then CR LF when NewLine.
void WriteEncoded(TStream& Stream, const String& S, TTextEncoding Encoding, bool NewLine) {
  // CR and LF are appended as the two bytes 13 and 10 after encoding; they are not passed through
  // Encoding.
  std::string Bytes = StringToEncoded(S, Encoding);
  if (NewLine) Bytes += "\r\n";
  // An empty result makes no WriteBuffer call.
  if (!Bytes.empty()) Stream.WriteBuffer(Bytes.data(), static_cast<int32_t>(Bytes.size()));
}

}  // namespace

void ReadLnStream(TStream& Stream, String& Line, bool& EndReached, int32_t LineBreakMode) {
  // Cleared first, so a reused string keeps nothing from an earlier line.
  Line.clear();
  ReadLineBytes(Stream, EndReached, LineBreakMode,
                [&](const uint8_t* P, size_t N) { detail::AppendBytes(Line, P, N); });
}

String ReadLnStream(TStream& Stream, bool& EndReached, int32_t LineBreakMode,
                    TTextEncoding Encoding) {
  String Line;
  ReadLnStream(Stream, Line, EndReached, LineBreakMode, Encoding);
  return Line;
}

void ReadLnStream(TStream& Stream, String& Line, bool& EndReached, int32_t LineBreakMode,
                  TTextEncoding Encoding) {
  // The kept bytes are decoded together: a sequence cut by a dropped control byte or by
  // the end of a window is whole again.
  std::string Bytes;
  ReadLineBytes(Stream, EndReached, LineBreakMode, [&](const uint8_t* P, size_t N) {
    Bytes.append(reinterpret_cast<const char*>(P), N);
  });
  Line = EncodedToString(Bytes, Encoding);
}

void WriteStringStream(TStream& Stream, const String& S, TTextEncoding Encoding) {
  WriteEncoded(Stream, S, Encoding, false);
}

void WriteLnStream(TStream& Stream, const String& S, TTextEncoding Encoding) {
  WriteEncoded(Stream, S, Encoding, true);
}

// --- Binary numbers --------------------------------------------------------------------

namespace {

template <size_t N>
void WriteBytes(TStream& Stream, const std::array<uint8_t, N>& Bytes) {
  Stream.WriteBuffer(Bytes.data(), static_cast<int32_t>(N));
}

// Reads N bytes into a zeroed buffer; on a short stream the buffer keeps what came.
template <size_t N>
std::array<uint8_t, N> ReadBytes(TStream& Stream, bool& Error) {
  // Zero-initialised, so any byte that ReadBuffer did not fill reads as zero. Error is set when
  // ReadBuffer raised.
  std::array<uint8_t, N> Bytes{};
  Error = !detail::CatchAll([&] { Stream.ReadBuffer(Bytes.data(), static_cast<int32_t>(N)); });
  return Bytes;
}

template <size_t N>
uint64_t LoadLE(const std::array<uint8_t, N>& B, size_t From, size_t Count) {
  uint64_t V = 0;
  // Walks from the highest byte down, so B[From] ends up as the lowest byte: bytes 01 02 00 00
  // give 0x0201, which is 513.
  for (size_t I = Count; I-- > 0;) V = (V << 8) | B[From + I];
  return V;
}

template <size_t N>
void StoreLE(std::array<uint8_t, N>& B, size_t From, size_t Count, uint64_t V) {
  // Writes the lowest byte first, the inverse of LoadLE.
  for (size_t I = 0; I < Count; ++I, V >>= 8) B[From + I] = static_cast<uint8_t>(V);
}

// The layout is the 80-bit extended format: a 15-bit exponent with this bias, the all-ones
// exponent for infinity and NaN, and an explicit integer bit at bit 63 of the significand.
constexpr int32_t ExtBias = 16383;
constexpr int32_t ExtMaxExp = 0x7FFF;
constexpr uint64_t ExtIntBit = uint64_t{1} << 63;

// The 10-byte extended layout of X, computed arithmetically.
std::array<uint8_t, 10> EncodeExtended(Extended X) {
  // signbit rather than X < 0, so -0.0 and negative NaNs keep the sign bit.
  uint16_t Sign = std::signbit(X) ? 0x8000 : 0;
  uint64_t Significand = 0;
  int32_t Exponent = 0;
  if (std::isnan(X)) {
    Exponent = ExtMaxExp;
    Significand = ExtIntBit | (ExtIntBit >> 1);  // quiet NaN
  } else if (std::isinf(X)) {
    Exponent = ExtMaxExp;
    Significand = ExtIntBit;
  } else if (X != 0) {
    int E = 0;
    Extended M = std::frexp(std::fabs(X), &E);  // |X| = M * 2^E, M in [0.5, 1)
    // Since M lies in [0.5, 1), |X| = 2M * 2^(E-1). For X = 1, frexp gives M = 0.5 and E = 1, so
    // Exponent = 16383 and Scaled = 2^63, which is the integer bit alone.
    Exponent = E - 1 + ExtBias;
    if (Exponent <= 0) {
      // Denormal: the significand counts units of 2^-16445.
      Significand = static_cast<uint64_t>(std::nearbyint(std::ldexp(std::fabs(X), 16445)));
      Exponent = Significand >= ExtIntBit ? 1 : 0;
    } else {
      Extended Scaled = std::nearbyint(std::ldexp(M, 64));  // exact for x87
      // Rounding M * 2^64 up to 2^64 carries out of the significand, so it becomes 2^63 and the
      // exponent grows by one.
      if (Scaled >= std::ldexp(Extended{1}, 64)) {
        Scaled = std::ldexp(Extended{1}, 63);
        ++Exponent;
      }
      Significand = static_cast<uint64_t>(Scaled);
      // Too large for the format: written as infinity.
      if (Exponent >= ExtMaxExp) {
        Exponent = ExtMaxExp;
        Significand = ExtIntBit;
      }
    }
  }
  std::array<uint8_t, 10> B{};
  StoreLE(B, 0, 8, Significand);
  // The sign takes bit 15 of the last word and the exponent the low 15 bits.
  StoreLE(B, 8, 2, Sign | static_cast<uint16_t>(Exponent));
  return B;
}

Extended DecodeExtended(const std::array<uint8_t, 10>& B) {
  uint64_t Significand = LoadLE(B, 0, 8);
  auto Word = static_cast<uint16_t>(LoadLE(B, 8, 2));
  bool Negative = (Word & 0x8000) != 0;
  int32_t Exponent = Word & 0x7FFF;
  Extended X;
  if (Exponent == ExtMaxExp) {
    // With the all-ones exponent, fraction bits of zero (the integer bit aside) mean infinity and
    // anything else means NaN. The sign is applied afterwards.
    X = (Significand & ~ExtIntBit) == 0 ? std::numeric_limits<Extended>::infinity()
                                        : std::numeric_limits<Extended>::quiet_NaN();
  } else {
    // A zero exponent (denormals) scales like exponent 1, without the integer bit.
    int32_t Scale = std::max(Exponent, 1) - ExtBias - 63;
    // Value = Significand * 2^(Exponent - 16383 - 63). Significand 2^63 with exponent 16383 gives
    // 1. The integer bit is not checked, so the significand is taken at its face value.
    X = std::ldexp(static_cast<Extended>(Significand), Scale);
  }
  return Negative ? -X : X;
}

}  // namespace

void WriteLongintToStream(TStream& Stream, int32_t Value) {
  std::array<uint8_t, 4> B{};
  // Two's complement, lowest byte first: -1 is written as FF FF FF FF.
  StoreLE(B, 0, 4, static_cast<uint32_t>(Value));
  WriteBytes(Stream, B);
}

int32_t ReadLongintFromStream(TStream& Stream, bool& Error) {
  // On a short stream the missing high bytes read as zero, so the value is built from whatever
  // bytes arrived.
  return static_cast<int32_t>(static_cast<uint32_t>(LoadLE(ReadBytes<4>(Stream, Error), 0, 4)));
}

void WriteExtendedToStream(TStream& Stream, Extended Value) {
  WriteBytes(Stream, EncodeExtended(Value));
}

Extended ReadExtendedFromStream(TStream& Stream, bool& Error) {
  return DecodeExtended(ReadBytes<10>(Stream, Error));
}

double ReadDoubleFromStream(TStream& Stream, bool& Error) {
  // The 8 little-endian bytes are reinterpreted bit for bit as a double; nothing is converted.
  return std::bit_cast<double>(LoadLE(ReadBytes<8>(Stream, Error), 0, 8));
}

// --- Reading text ----------------------------------------------------------------------

String StreamAsString(TStream& Stream) {
  String S;
  // ToEnd with 64 KiB chunks: the whole stream is consumed, so nothing needs giving back and a
  // file stream may be read past its buffer.
  TByteSource In(Stream, detail::TReadAhead::ToEnd, 64 * 1024);
  // RemainingHint is 0 when unknown, which makes this reserve a no-op.
  S.reserve(static_cast<size_t>(In.RemainingHint()));
  // Comes after reserve, so the advice covers the capacity just allocated.
  detail::AdviseLargeString(S);
  for (auto W = In.Window(); !W.empty(); W = In.Window()) {
    // Each byte becomes the character with the same code; no decoding happens here.
    detail::AppendBytes(S, W.data(), W.size());
    In.Consume(W.size());
  }
  In.Finish();
  return S;
}

String StreamAsString(TStream& Stream, TTextEncoding Encoding) {
  std::string Bytes;
  TByteSource In(Stream, detail::TReadAhead::ToEnd, 64 * 1024);
  // The bytes are decoded once at the end, so a multibyte sequence split between two windows is
  // whole again.
  Bytes.reserve(static_cast<size_t>(In.RemainingHint()));
  for (auto W = In.Window(); !W.empty(); W = In.Window()) {
    Bytes.append(reinterpret_cast<const char*>(W.data()), W.size());
    In.Consume(W.size());
  }
  In.Finish();
  return EncodedToString(Bytes, Encoding);
}

int32_t CountLinesInStream(TStream& Stream) {
  int64_t Count = 0;
  TByteSource In(Stream, detail::TReadAhead::ToEnd, 64 * 1024);
  for (auto W = In.Window(); !W.empty(); W = In.Window()) {
    // Only LF bytes are counted: "a\nb" gives 1, and a text of CR-only breaks gives 0.
    Count += static_cast<int64_t>(detail::CountByte(W.data(), W.size(), 10));
    In.Consume(W.size());
  }
  In.Finish();
  // Saturates at the int32_t maximum instead of wrapping.
  return static_cast<int32_t>(std::min<int64_t>(Count, std::numeric_limits<int32_t>::max()));
}

bool FindInStream(TStream& Stream, uint8_t Value) {
  // Exact mode leaves the stream right after the found byte, or at its end when there is none.
  TByteSource In(Stream);
  bool Found = false;
  for (auto W = In.Window(); !W.empty() && !Found; W = In.Window()) {
    const void* Hit = std::memchr(W.data(), Value, W.size());
    size_t Used =
        Hit ? static_cast<size_t>(static_cast<const uint8_t*>(Hit) - W.data()) + 1 : W.size();
    Found = Hit != nullptr;
    In.Consume(Used);
  }
  In.Finish();
  return Found;
}

String ReadStreamUntil(TStream& Stream, const String& SearchText, int32_t& Status) {
  // Stays -1 unless a match is found.
  Status = -1;
  // The search text as folded bytes; a character above 255 can never match.
  std::string Pattern;
  // An empty search text never matches, so the whole stream is read and returned.
  bool CanMatch = !SearchText.empty();
  for (Char C : SearchText) {
    // The pattern is still built, but with CanMatch false the loop only collects bytes until the
    // end of the stream.
    if (C > 255) CanMatch = false;
    Pattern.push_back(
        static_cast<char>(KYR_runtime::detail::AsciiLower(static_cast<uint8_t>(C & 0xFF))));
  }
  const size_t M = Pattern.size();
  std::string Read;    // raw bytes consumed so far
  std::string Folded;  // the same, ASCII-folded
  // Seeking, because a match may end inside an earlier block, and FinishAt then gives back more
  // than the last window.
  TByteSource In(Stream, detail::TReadAhead::Seeking);
  // A memory stream offers all its bytes at once; take them in growing blocks so that a
  // match near the start costs little.
  size_t Block = 256;
  for (auto W = In.Window(); !W.empty(); W = In.Window()) {
    // Only Take bytes of the window are used; the rest stay unconsumed and come back in the next
    // Window call.
    size_t Take = std::min(W.size(), Block);
    Block = std::min<size_t>(Block * 2, 64 * 1024);
    size_t Old = Read.size();
    Read.append(reinterpret_cast<const char*>(W.data()), Take);
    Folded.resize(Read.size());
    for (size_t I = Old; I < Read.size(); ++I)
      Folded[I] = static_cast<char>(KYR_runtime::detail::AsciiLower(static_cast<uint8_t>(Read[I])));
    In.Consume(Take);
    if (!CanMatch) continue;
    // A match may start up to M - 1 bytes before the new block.
    size_t From = Old >= M - 1 ? Old - (M - 1) : 0;
    size_t Hit = std::string_view(Folded).find(Pattern, From);
    if (Hit == std::string_view::npos) continue;
    Status = 0;
    // Cut at the end of the match, so the result holds the search text in the case it had in the
    // stream.
    Read.resize(Hit + M);
    // Returns the stream to just after the match and gives back the bytes read beyond it.
    In.FinishAt(static_cast<int64_t>(Read.size()));
    return detail::BytesToString(reinterpret_cast<const uint8_t*>(Read.data()), Read.size());
  }
  // No match: the whole stream is returned and Status stays -1.
  In.Finish();
  return detail::BytesToString(reinterpret_cast<const uint8_t*>(Read.data()), Read.size());
}

}  // namespace KYR_streams
