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

// The message reads "NAME: reason", with Errno turned into the system's text, which is the form
// InputError's readers expect.
[[noreturn]] void FailInput(const std::string& Name, int Errno) {
  throw InputError(Name + ": " + std::strerror(Errno));
}

// Length of the valid UTF-8 sequence that Text starts with, or 0 when there is none.
size_t Utf8SequenceLength(std::string_view Text) {
  // Text must be non-empty. The lead byte picks the length: below 0x80 is 1, up to 0xDF is 2, up
  // to 0xEF is 3, and the rest is 4. A stray continuation byte such as 0x85 also gets 2 and is
  // then rejected by IsValidUtf8. "\xE2\x82" at the end gives 0, because 3 exceeds the 2 bytes
  // left.
  const auto B = static_cast<unsigned char>(Text[0]);
  const size_t Len = B < 0x80 ? 1 : B < 0xE0 ? 2 : B < 0xF0 ? 3 : 4;
  return Len <= Text.size() && IsValidUtf8(Text.substr(0, Len)) ? Len : 0;
}

void AppendHexByte(std::string& Out, unsigned char B) {
  // Each byte gives four characters, with uppercase digits: 0x1B becomes "\x1B".
  static constexpr char Digits[] = "0123456789ABCDEF";
  Out += "\\x";
  Out += Digits[B >> 4];
  Out += Digits[B & 15];
}

}  // namespace

// --- InputBytes ---------------------------------------------------------------------

InputBytes::InputBytes(const std::string& Path) : FName(PrintableName(Path)) {
  constexpr THandle StdIn = 0;
  // Handle 0 is standard input. A nonzero result from either call is a system error number, which
  // FailInput turns into text.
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
    const size_t Len = Utf8SequenceLength(Text.substr(I));
    // C1 controls U+0080 to U+009F are the two-byte sequences C2 80 to C2 9F. A tab becomes
    // "\x09".
    const bool Control = Len == 1 ? (P[I] < 0x20 || P[I] == 0x7F)
                                  : Len == 2 && P[I] == 0xC2 && P[I + 1] < 0xA0;  // C1 controls
    if (Len == 0 || Control) {
      // A control has all its bytes escaped (two for a C1 control). An invalid sequence has only
      // its first byte escaped, so valid text right after it is still printed as it is.
      for (size_t K = 0; K < std::max<size_t>(Len, 1); ++K) AppendHexByte(Out, P[I + K]);
      I += std::max<size_t>(Len, 1);
      continue;
    }
    Out.append(Text.substr(I, Len));
    I += Len;
  }
  return Out;
}

std::string WithoutComponent(std::string_view Message) {
  constexpr std::string_view Lead = "Component \"";
  if (!Message.starts_with(Lead)) return std::string(Message);
  // 'Component "Grep": bad pattern' becomes "bad pattern". Without the closing quote and colon the
  // message stays whole.
  const size_t End = Message.find("\": ", Lead.size());
  return std::string(End == std::string_view::npos ? Message : Message.substr(End + 3));
}

std::string NameFirst(const Exception& E) {
  const std::string What = WithoutComponent(E.what());
  const std::string Text = WithoutComponent(StringToNative(E.Message()));
  // 'What "NAME". Reason'
  const size_t Open = Text.find(" \"");
  // Open is the first quote and Close the last '". ': 'Cannot open file "a.txt". No such file'
  // becomes "a.txt: Cannot open file (No such file)".
  const size_t Close = Text.rfind("\". ");
  if (Open != std::string::npos && Close != std::string::npos && Close > Open)
    return PrintableText(Text.substr(Open + 2, Close - Open - 2)) + ": " + Text.substr(0, Open) +
           " (" + Text.substr(Close + 3) + ")";
  // "What: NAME (reason)", or "What: NAME"
  if (dynamic_cast<const EInOutError*>(&E) == nullptr) return What;
  // 'Read error: b.dat (disk full)' becomes "b.dat: Read error (disk full)", because NameEnd stops
  // at " (" and the parenthesis is appended again. 'Read error: b.dat' becomes "b.dat: Read
  // error".
  const size_t Colon = Text.find(": ");
  if (Colon == std::string::npos) return What;
  size_t NameEnd = Text.size();
  if (Text.ends_with(")"))
    if (const size_t R = Text.rfind(" ("); R != std::string::npos && R > Colon) NameEnd = R;
  return PrintableText(Text.substr(Colon + 2, NameEnd - Colon - 2)) + ": " + Text.substr(0, Colon) +
         Text.substr(NameEnd);
}

void ReportError(std::string_view Command, std::string_view Message) {
  // Both the C++ stream and C stdout are flushed, since commands write through either one.
  std::cout.flush();
  std::fflush(stdout);
  std::cerr << "kyr " << Command << ": " << WithoutComponent(Message) << "\n";
}

void ReportWarning(std::string_view Command, std::string_view Message) {
  std::cout.flush();
  std::fflush(stdout);
  std::cerr << "kyr " << Command << ": warning: " << Message << "\n";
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

TTextEncoding ParseEncoding(const std::string& Value) {
  TTextEncoding Encoding = teAuto;
  // An empty value keeps teAuto. On success, TextEncodingFromName stores the named encoding in
  // Encoding.
  if (Value.empty() || TextEncodingFromName(Value, Encoding)) return Encoding;
  throw UsageError("unknown encoding '" + Value + "' (utf-8, cp1252 or auto)");
}

std::string EncodingHelp(const std::string& What) {
  return "  --encoding E  " + What +
         ": utf-8, cp1252 (Windows-1252) or\n"
         "                auto (the default): UTF-8 after a UTF-8 signature or when the\n"
         "                bytes are valid UTF-8, else Windows-1252\n";
}

KYR_runtime::TTextEncoding ChooseEncoding(const std::string& Value, std::string_view Bytes) {
  return ChooseTextEncoding(Bytes, ParseEncoding(Value));
}

String DecodeText(std::string_view Bytes, KYR_runtime::TTextEncoding Enc) {
  // Every encoding other than teUtf8 goes through AnsiToString, so teAuto must be resolved with
  // ChooseEncoding before this call.
  return Enc == KYR_runtime::teUtf8 ? Utf8ToString(Bytes) : AnsiToString(Bytes);
}

void AppendAsUtf8(std::string& Out, std::string_view Bytes, KYR_runtime::TTextEncoding Enc) {
  // ASCII is valid UTF-8: one scan either way.
  if (Enc == KYR_runtime::teUtf8 ? IsValidUtf8(Bytes) : IsAscii(Bytes)) {
    Out.append(Bytes);
    return;
  }
  // Only text that fails the quick check pays for decoding to String and encoding back to UTF-8.
  Out += StringToUtf8(DecodeText(Bytes, Enc));
}

// --- ByteViewStream -----------------------------------------------------------------

int32_t ByteViewStream::Read(void* Buffer, int32_t Count) {
  const int64_t Left = static_cast<int64_t>(FBytes.size()) - FPos;
  // Left is negative after a seek past the end. The clamp then gives 0, so reads there return
  // nothing, just as at the end.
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
  // Only the start is a limit; a position beyond the end is kept.
  FPos = std::max<int64_t>(Base + Offset, 0);
  return FPos;
}

// --- Standard input and output streams ---------------------------------------------------

int32_t StdInStream::Read(void* Buffer, int32_t Count) {
  if (Count <= 0) return 0;
  const size_t N = std::fread(Buffer, 1, static_cast<size_t>(Count), stdin);
  // A short count without an error flag means end of input. A read of nothing with ferror set
  // raises EReadError with the system's reason.
  if (N == 0 && std::ferror(stdin))
    throw EReadError(u"(standard input): " + Utf8ToString(std::strerror(errno)));
  FPosition += static_cast<int64_t>(N);
  return static_cast<int32_t>(N);
}

int64_t StdInStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  // The only seek allowed is asking for the position. Any real move throws, since a pipe cannot go
  // back.
  if (Offset == 0 && Origin == soCurrent) return FPosition;
  throw EStreamError(u"(standard input): cannot seek");
}

int32_t StdOutStream::Write(const void* Buffer, int32_t Count) {
  if (Count <= 0) return 0;
  // A short write is only reflected in the returned count. The stream's error state is reported
  // later by Flush or CheckStdout.
  const size_t N = std::fwrite(Buffer, 1, static_cast<size_t>(Count), stdout);
  FPosition += static_cast<int64_t>(N);
  return static_cast<int32_t>(N);
}

int64_t StdOutStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  if (Offset == 0 && Origin == soCurrent) return FPosition;
  throw EStreamError(u"standard output: cannot seek");
}

void StdOutStream::Flush() {
  if (std::fflush(stdout) != 0)
    throw EWriteError(u"cannot write standard output: " + Utf8ToString(std::strerror(errno)));
}

// --- Standard output ------------------------------------------------------------------

OutputBuffer::~OutputBuffer() {
  // Errors surface in CheckStdout, which main calls at the end.
  if (FUsed > 0) std::fwrite(FData.get(), 1, FUsed, stdout);
}

void OutputBuffer::Grow(size_t N) {
  // After the flush the buffer is empty, so a buffer of FCapacity bytes suffices whenever N fits
  // in it. Otherwise, replacing it loses nothing: reserving 3 MiB in a 2 MiB buffer swaps in a 3
  // MiB one.
  Flush();
  if (N <= FCapacity) return;
  FData.reset(new char[N]);
  FCapacity = N;
}

void OutputBuffer::Flush() {
  if (FUsed == 0) return;
  const size_t Size = FUsed;
  // FUsed is cleared before writing, so after a failed write the destructor does not try the same
  // bytes again.
  FUsed = 0;
  if (std::fwrite(FData.get(), 1, Size, stdout) != Size)
    throw std::runtime_error(std::string("cannot write standard output: ") + std::strerror(errno));
}

void CheckStdout() {
  // errno is cleared so that a stale value is not blamed. When no call sets it, the message has no
  // reason.
  errno = 0;
  std::cout.flush();
  // Both the C++ stream state and C stdout's error flag are checked, since writes through fwrite
  // elsewhere report failure only in the latter.
  const bool Failed = std::fflush(stdout) != 0 || std::ferror(stdout) || !std::cout.good();
  const int Error = errno;
  if (Failed)
    throw std::runtime_error(std::string("cannot write standard output") +
                             (Error != 0 ? std::string(": ") + std::strerror(Error) : ""));
}

}  // namespace kyr_tool
