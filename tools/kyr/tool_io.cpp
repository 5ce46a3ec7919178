// Inputs (files and standard input), text encodings and standard output for the commands.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "kyr_tool.h"

namespace kyr_tool {

using namespace KYR_runtime;

namespace {

constexpr const char* kStdinName = "(standard input)";

[[noreturn]] void FailInput(const std::string& Name, int Errno) {
  throw InputError(Name + ": " + std::strerror(Errno));
}

// Length of the valid UTF-8 sequence at P (at most N bytes), or 0 when there is none.
size_t Utf8SequenceLength(const unsigned char* P, size_t N) {
  const unsigned char B = P[0];
  if (B < 0x80) return 1;
  size_t Len = 0;
  uint32_t Min = 0;
  uint32_t Cp = 0;
  if ((B & 0xE0) == 0xC0) {
    Len = 2, Min = 0x80, Cp = B & 0x1F;
  } else if ((B & 0xF0) == 0xE0) {
    Len = 3, Min = 0x800, Cp = B & 0x0F;
  } else if ((B & 0xF8) == 0xF0) {
    Len = 4, Min = 0x10000, Cp = B & 0x07;
  } else {
    return 0;
  }
  if (Len > N) return 0;
  for (size_t I = 1; I < Len; ++I) {
    if ((P[I] & 0xC0) != 0x80) return 0;
    Cp = (Cp << 6) | (P[I] & 0x3F);
  }
  if (Cp < Min || Cp > 0x10FFFF || IsSurrogate(Cp)) return 0;
  return Len;
}

void AppendHexByte(std::string& Out, unsigned char B) {
  static constexpr char Digits[] = "0123456789ABCDEF";
  Out += "\\x";
  Out += Digits[B >> 4];
  Out += Digits[B & 15];
}

}  // namespace

// --- InputBytes ---------------------------------------------------------------------

InputBytes::InputBytes(const std::string& Path) : FName(PrintableName(Path)) {
  constexpr THandle StdIn = 0;
  const int32_t Error = Path == "-" ? FFile.OpenHandle(StdIn) : FFile.Open(NativeToString(Path));
  if (Error != 0) FailInput(FName, Error);
}

void InputBytes::Release(size_t From, size_t To) const {
  FFile.Release(From, To);
}

Args InputsOrStdin(const Args& Paths) {
  return Paths.empty() ? Args{"-"} : Paths;
}

std::string PrintableName(std::string_view Path) {
  return Path == "-" ? std::string(kStdinName) : PrintableText(Path);
}

std::string PrintableText(std::string_view Text) {
  std::string Out;
  const auto* P = reinterpret_cast<const unsigned char*>(Text.data());
  for (size_t I = 0; I < Text.size();) {
    const size_t Len = Utf8SequenceLength(P + I, Text.size() - I);
    const bool Control = Len == 1 ? (P[I] < 0x20 || P[I] == 0x7F)
                                  : Len == 2 && P[I] == 0xC2 && P[I + 1] < 0xA0;  // C1 controls
    if (Len == 0 || Control) {
      for (size_t K = 0; K < std::max<size_t>(Len, 1); ++K) AppendHexByte(Out, P[I + K]);
      I += std::max<size_t>(Len, 1);
      continue;
    }
    Out.append(Text.substr(I, Len));
    I += Len;
  }
  return Out;
}

void ReportError(std::string_view Command, std::string_view Message) {
  std::cout.flush();
  std::fflush(stdout);
  std::cerr << "kyr " << Command << ": " << Message << "\n";
}

// --- Encodings ----------------------------------------------------------------------

size_t AsciiPrefix(std::string_view Bytes) {
  const char* const P = Bytes.data();
  const size_t N = Bytes.size();
  size_t I = 0;
#if defined(__SSE2__)
  // The high bits of sixteen bytes at a time.
  for (; I + 16 <= N; I += 16) {
    const int High = _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(P + I)));
    if (High != 0) return I + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(High)));
  }
#endif
  while (I < N && static_cast<unsigned char>(P[I]) < 0x80) ++I;
  return I;
}

bool IsValidUtf8(std::string_view Bytes) {
  const auto* P = reinterpret_cast<const unsigned char*>(Bytes.data());
  const size_t N = Bytes.size();
  size_t I = 0;
  while (I < N) {
    I += AsciiPrefix(Bytes.substr(I));
    if (I >= N) break;
    const size_t Len = Utf8SequenceLength(P + I, N - I);
    if (Len == 0) return false;
    I += Len;
  }
  return true;
}

TextEncoding ChooseEncoding(const std::string& Value, std::string_view Bytes) {
  if (Value == "utf-8" || Value == "utf8" || Value == "UTF-8") return TextEncoding::Utf8;
  if (Value == "cp1252" || Value == "windows-1252") return TextEncoding::Cp1252;
  if (!Value.empty()) throw UsageError("unknown encoding '" + Value + "' (utf-8 or cp1252)");
  return IsValidUtf8(Bytes) ? TextEncoding::Utf8 : TextEncoding::Cp1252;
}

String DecodeText(std::string_view Bytes, TextEncoding Enc) {
  return Enc == TextEncoding::Utf8 ? Utf8ToString(Bytes) : AnsiToString(Bytes);
}

void AppendAsUtf8(std::string& Out, std::string_view Bytes, TextEncoding Enc) {
  // ASCII is valid UTF-8: one scan either way.
  if (Enc == TextEncoding::Utf8 ? IsValidUtf8(Bytes) : IsAscii(Bytes)) {
    Out.append(Bytes);
    return;
  }
  Out += StringToUtf8(DecodeText(Bytes, Enc));
}

// --- ByteViewStream -----------------------------------------------------------------

int32_t ByteViewStream::Read(void* Buffer, int32_t Count) {
  const int64_t Left = static_cast<int64_t>(FBytes.size()) - FPos;
  const int64_t N = std::clamp<int64_t>(Count, 0, std::max<int64_t>(Left, 0));
  if (N > 0) std::memcpy(Buffer, FBytes.data() + FPos, static_cast<size_t>(N));
  FPos += N;
  if (FBar != nullptr) FBar->Update(FPos);
  return static_cast<int32_t>(N);
}

int64_t ByteViewStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  const int64_t Base = Origin == soBeginning ? 0
                       : Origin == soCurrent ? FPos
                                             : static_cast<int64_t>(FBytes.size());
  FPos = std::max<int64_t>(Base + Offset, 0);
  return FPos;
}

// --- Standard output ------------------------------------------------------------------

OutputBuffer::~OutputBuffer() {
  // Errors surface in CheckStdout, which main calls at the end.
  if (FUsed > 0) std::fwrite(FData.get(), 1, FUsed, stdout);
}

void OutputBuffer::Grow(size_t N) {
  Flush();
  if (N <= FCapacity) return;
  FData.reset(new char[N]);
  FCapacity = N;
}

void OutputBuffer::Flush() {
  if (FUsed == 0) return;
  const size_t Size = FUsed;
  FUsed = 0;
  if (std::fwrite(FData.get(), 1, Size, stdout) != Size)
    throw std::runtime_error(std::string("cannot write standard output: ") + std::strerror(errno));
}

void CheckStdout() {
  errno = 0;
  std::cout.flush();
  const bool Failed = std::fflush(stdout) != 0 || std::ferror(stdout) || !std::cout.good();
  const int Error = errno;
  if (Failed)
    throw std::runtime_error(std::string("cannot write standard output") +
                             (Error != 0 ? std::string(": ") + std::strerror(Error) : ""));
}

}  // namespace kyr_tool
