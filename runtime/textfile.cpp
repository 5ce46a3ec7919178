// Pascal text files: buffered 8-bit text with CR LF line ends, reported through I/O
// checking and IOResult.
#include "KYR_runtime_textfile.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <optional>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "KYR_runtime_numbers.h"
#include "internal/assert.h"
#include "internal/io.h"
#include "sys/sys.h"

namespace KYR_runtime {

using namespace detail;

// --- TextFile -------------------------------------------------------------------

namespace {
constexpr size_t TextBufferSize = 64 * 1024;
constexpr char CR = '\r';
constexpr char LF = '\n';
// The encoding of text files without one of their own.
std::atomic<TTextEncoding> DefaultEncoding{teCp1252};
}  // namespace

void SetDefaultTextEncoding(TTextEncoding Encoding) {
  DefaultEncoding.store(Encoding, std::memory_order_relaxed);
}

TTextEncoding DefaultTextEncoding() {
  return DefaultEncoding.load(std::memory_order_relaxed);
}

namespace {
// The number of bytes below 0x80 that Bytes start with.
size_t AsciiLength(std::string_view Bytes) {
  const auto NotAscii = std::find_if(Bytes.begin(), Bytes.end(),
                                     [](char B) { return static_cast<uint8_t>(B) >= 0x80; });
  return static_cast<size_t>(NotAscii - Bytes.begin());
}
}  // namespace

struct TextFile::State {
  enum class TMode { Closed, Input, Output };
  // How a file is closed: CloseFile (or a new open of the same file) reports failures
  // and commits a replacement; the destructor and AssignFile cannot report, so they
  // record lost data for IOResult and discard a replacement.
  enum class TClose { Report, Quiet };

  String Name;
  bool Assigned = false;
  int Fd = -1;
  TMode Mode = TMode::Closed;
  std::vector<char> Buffer;
  size_t BufPos = 0;  // input: next byte; output: unused
  size_t BufEnd = 0;  // input: bytes in the buffer; output: bytes waiting to be written
  // Output opened by RewriteAtomic: the new contents replace the file at CloseFile.
  bool Atomic = false;
  sys::TReplacement Replacement;
  // The errno of the first failed write since the file was opened; a replacement with a
  // gap is never committed.
  int WriteError = 0;
  // The encoding chosen for this file (SetTextEncoding); none: the process default.
  std::optional<TTextEncoding> Requested;
  // The encoding of the open file. An input file opened with teAuto stays teAuto until
  // the first byte that is not ASCII, which decides it (ASCII reads the same in both).
  TTextEncoding Active = teCp1252;
  // Input: a UTF-8 signature began the file and was skipped. Output: Rewrite in UTF-8
  // writes one.
  bool Signature = false;
  // The second half of a surrogate pair whose first half ReadChar has delivered.
  Char PendingLow = 0;
  std::string Encoded;  // output: the bytes of the text being written, reused

  // Refills an empty input buffer; false at the end of the file or on a read error
  // (which has been reported).
  bool Fill() {
    if (BufPos < BufEnd) return true;
    BufPos = BufEnd = 0;
    int64_t N = sys::Read(Fd, Buffer.data(), static_cast<int64_t>(Buffer.size()));
    if (N < 0) {
      IOFail(ErrnoToIOCode(static_cast<int>(-N), ioDiskReadError), Name, static_cast<int>(-N));
      return false;
    }
    BufEnd = static_cast<size_t>(N);
    return N > 0;
  }

  bool AtEnd() { return !Fill(); }

  // Reads more after the Keep unread bytes at the end of the buffer, which move to its
  // start; false (at the end of the file, or reported) when nothing more came.
  bool FillAfter(size_t Keep) {
    KYR_ASSERT(Keep <= BufEnd - BufPos, "kept bytes are unread bytes");
    std::memmove(Buffer.data(), Buffer.data() + BufEnd - Keep, Keep);
    BufPos = 0;
    BufEnd = Keep;
    int64_t N = sys::Read(Fd, Buffer.data() + Keep, static_cast<int64_t>(Buffer.size() - Keep));
    if (N < 0) {
      IOFail(ErrnoToIOCode(static_cast<int>(-N), ioDiskReadError), Name, static_cast<int>(-N));
      return false;
    }
    BufEnd += static_cast<size_t>(N);
    return N > 0;
  }

  // At least Count unread bytes in the buffer, unless the file ends first.
  void Want(size_t Count) {
    while (BufEnd - BufPos < Count && FillAfter(BufEnd - BufPos)) {
    }
  }

  // Whether an undecided encoding would be decided from too few bytes: fewer than
  // DecisionBytes from the byte At to the end of a full buffer (more may follow).
  [[nodiscard]] bool ShortLookahead(size_t At) const {
    constexpr size_t DecisionBytes = 4096;
    return Active == teAuto && BufEnd == Buffer.size() && BufEnd - At < DecisionBytes;
  }

  // Decides an automatic encoding from the unread bytes. A sequence cut by the end of a
  // full buffer does not count against UTF-8; a buffer that is not full holds the end
  // of the file, where a cut sequence does.
  void Decide() {
    std::string_view Ahead(Buffer.data() + BufPos, BufEnd - BufPos);
    if (BufEnd == Buffer.size()) Ahead.remove_suffix(IncompleteUtf8Tail(Ahead));
    Active = ChooseTextEncoding(Ahead);
  }

  // Appends the characters of Bytes, which lie in the buffer, to Out.
  void Decode(String& Out, std::string_view Bytes) {
    if (Active == teAuto) {
      if (AsciiLength(Bytes) == Bytes.size()) {
        Out.append(Bytes.begin(), Bytes.end());
        return;
      }
      Decide();
    }
    if (Active == teUtf8) {
      AppendNativeToString(Out, Bytes);
      return;
    }
    const size_t At = Out.size();
    Out.resize(At + Bytes.size());
    for (size_t I = 0; I < Bytes.size(); ++I)
      Out[At + I] = AnsiCharToChar(static_cast<uint8_t>(Bytes[I]));
  }

  // Skips a UTF-8 signature at the start of an input file read as UTF-8 or automatically
  // (the signature decides for UTF-8).
  void SkipSignature() {
    Signature = false;
    if (Active == teCp1252) return;
    Want(3);
    if (std::string_view(Buffer.data() + BufPos, BufEnd - BufPos).starts_with("\xEF\xBB\xBF")) {
      BufPos += 3;
      Active = teUtf8;
      Signature = true;
    }
  }

  // The text of S as bytes in the output's encoding, in Encoded.
  std::string_view Encode(const String& S, bool NewLine) {
    Encoded.clear();
    if (Active == teUtf8) {
      AppendStringAsNative(Encoded, S);
    } else {
      Encoded.resize(S.size());
      for (size_t I = 0; I < S.size(); ++I) Encoded[I] = static_cast<char>(CharToAnsiChar(S[I]));
    }
    if (NewLine) Encoded += "\r\n";
    return Encoded;
  }

  // Writes the pending output; 0 or the errno that stopped it (the rest is dropped).
  int WritePending() {
    if (BufEnd == 0) return 0;
    sys::TTransfer T = sys::WriteFull(Fd, Buffer.data(), static_cast<int64_t>(BufEnd));
    BufEnd = 0;
    if (T.Error != 0 && WriteError == 0) WriteError = T.Error;
    return T.Error;
  }

  // Writes the pending output; false (reported) when the system refused it.
  bool FlushOutput() {
    int Err = WritePending();
    if (Err == 0) return true;
    IOFail(ErrnoToIOCode(Err, ioDiskWriteError), Name, Err);
    return false;
  }

  void Append(const char* Data, size_t Count) {
    while (Count > 0) {
      if (BufEnd == Buffer.size() && !FlushOutput()) return;
      size_t Take = std::min(Count, Buffer.size() - BufEnd);
      std::memcpy(Buffer.data() + BufEnd, Data, Take);
      BufEnd += Take;
      Data += Take;
      Count -= Take;
    }
  }

  // Ends an output file: writes what is pending and closes it, or commits or discards a
  // replacement. 0 or the errno of the first failure.
  int FinishOutput(TClose How) {
    if (Atomic && How == TClose::Quiet) {
      BufEnd = 0;
      Replacement.Discard(Fd);
      return 0;
    }
    int Err = WritePending();
    if (!Atomic) {
      int Rc = sys::Close(Fd);
      return Err != 0 ? Err : -Rc;
    }
    if (Err == 0) Err = WriteError;  // an earlier write failed: the new file has a gap
    if (Err != 0) {
      Replacement.Discard(Fd);
      return Err;
    }
    return -Replacement.Commit(Fd);
  }

  // Closes the file; false when a failure was reported (Report) or recorded (Quiet).
  bool Close(TClose How) {
    if (Fd < 0) return true;
    int Err = 0;
    if (Mode == TMode::Output) {
      Err = FinishOutput(How);
    } else if (int Rc = sys::Close(Fd); Rc != 0 && How == TClose::Report) {
      Err = -Rc;
    }
    Fd = -1;
    Mode = TMode::Closed;
    PendingLow = 0;
    Atomic = false;
    WriteError = 0;
    BufPos = BufEnd = 0;
    Buffer.clear();
    Buffer.shrink_to_fit();
    if (Err == 0) return true;
    int32_t Code = ErrnoToIOCode(Err, ioDiskWriteError);
    if (How == TClose::Report) {
      IOFail(Code, Name, Err);
    } else {
      IORecord(Code, Name, Err);
    }
    return false;
  }
};

TextFile::TextFile() : FState(std::make_unique<State>()) {}
TextFile::~TextFile() {
  FState->Close(State::TClose::Quiet);
}

namespace {

using TMode = TextFile::State::TMode;
using TClose = TextFile::State::TClose;

constexpr std::string_view Utf8Signature = "\xEF\xBB\xBF";

// The encoding the automatic choice gives the first bytes of a named file; UTF-8 for an
// empty file or one that cannot be read.
TTextEncoding EncodingOfFile(const String& Name) {
  const int Fd = sys::Open(sys::NativeName(Name), sys::ofRead);
  if (Fd < 0) return teUtf8;
  std::string Head(TextBufferSize, '\0');
  const int64_t N = sys::Read(Fd, Head.data(), static_cast<int64_t>(Head.size()));
  sys::Close(Fd);
  Head.resize(static_cast<size_t>(std::max<int64_t>(N, 0)));
  std::string_view Complete(Head);
  if (N == static_cast<int64_t>(TextBufferSize))
    Complete.remove_suffix(IncompleteUtf8Tail(Complete));
  return ChooseTextEncoding(Complete);
}

// Opens the assigned file: with Flags, or as a replacement when Atomic. An open file is
// closed first, as Pascal's Reset and Rewrite do. Returns false (reported) on failure.
bool OpenText(TextFile& F, uint32_t Flags, TMode Mode, int32_t Fallback, bool Atomic = false) {
  auto& S = F.Impl();
  if (!IOBegin()) return false;
  if (!S.Assigned) {
    IOFail(ioFileNotAssigned, String());
    return false;
  }
  if (!S.Close(TClose::Report)) return false;
  int Fd = -1;
  if (Atomic) {
    std::string Native = sys::NativeName(S.Name);
    Fd = S.Replacement.Begin(Native);
    if (Fd < 0) IOFail(OpenErrorCode(-Fd, Native, Fallback), S.Name, -Fd);
  } else {
    Fd = OpenPascalFile(S.Name, Flags, Fallback);
  }
  if (Fd < 0) return false;
  S.Fd = Fd;
  S.Mode = Mode;
  S.Atomic = Atomic;
  S.Buffer.assign(TextBufferSize, 0);
  S.BufPos = S.BufEnd = 0;
  S.Active = S.Requested.value_or(DefaultTextEncoding());
  if (Mode == TMode::Input) {
    S.SkipSignature();
  } else if ((Flags & sys::ofAppend) != 0) {
    // Appended text takes the encoding of the text already there.
    if (S.Active == teAuto) S.Active = EncodingOfFile(S.Name);
  } else {
    // New text is written as UTF-8 unless Windows-1252 is asked for.
    if (S.Active == teAuto) S.Active = teUtf8;
    if (S.Active == teUtf8 && S.Signature) S.Append(Utf8Signature.data(), Utf8Signature.size());
  }
  return true;
}

// The state of a file that must be open for input; null (reported) otherwise.
TextFile::State* Input(TextFile& F) {
  if (!IOBegin()) return nullptr;
  auto& S = F.Impl();
  if (S.Mode == TMode::Input) return &S;
  IOFail(S.Mode == TMode::Closed ? ioFileNotOpen : ioFileNotOpenForInput, S.Name);
  return nullptr;
}

TextFile::State* Output(TextFile& F) {
  if (!IOBegin()) return nullptr;
  auto& S = F.Impl();
  if (S.Mode == TMode::Output) return &S;
  IOFail(S.Mode == TMode::Closed ? ioFileNotOpen : ioFileNotOpenForOutput, S.Name);
  return nullptr;
}

bool IsLineBreak(char C) {
  return C == CR || C == LF;
}
bool IsSeparator(char C) {
  return C == ' ' || C == '\t' || IsLineBreak(C);
}

// The first CR or LF in [P, End), or End; sixteen bytes at a time where SSE2 is there.
const char* FindLineBreak(const char* P, const char* End) {
#if defined(__SSE2__)
  const __m128i Cr = _mm_set1_epi8(CR);
  const __m128i Lf = _mm_set1_epi8(LF);
  for (; End - P >= 16; P += 16) {
    const __m128i V = _mm_loadu_si128(reinterpret_cast<const __m128i*>(P));
    const int Hits = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(V, Cr), _mm_cmpeq_epi8(V, Lf)));
    if (Hits != 0) return P + __builtin_ctz(static_cast<unsigned>(Hits));
  }
#endif
  while (P != End && !IsLineBreak(*P)) ++P;
  return P;
}

// Skips one line break (CR LF, LF or a lone CR) at the current position.
void SkipLineBreak(TextFile::State& S) {
  if (S.AtEnd()) return;
  char C = S.Buffer[S.BufPos];
  if (!IsLineBreak(C)) return;
  ++S.BufPos;
  if (C == CR && !S.AtEnd() && S.Buffer[S.BufPos] == LF) ++S.BufPos;
}

// Moves S past the rest of the current line and its line break, appending the line's
// characters to Keep unless it is null.
void PassLine(TextFile::State& S, String* Keep) {
  if (S.PendingLow != 0) {
    if (Keep != nullptr) Keep->push_back(S.PendingLow);
    S.PendingLow = 0;
  }
  while (S.Fill()) {
    KYR_ASSERT(S.BufPos <= S.BufEnd && S.BufEnd <= S.Buffer.size(),
               "the unread characters lie inside the buffer");
    const char* Begin = S.Buffer.data() + S.BufPos;
    const char* End = S.Buffer.data() + S.BufEnd;
    const char* P = FindLineBreak(Begin, End);
    size_t Take = static_cast<size_t>(P - Begin);
    if (Keep != nullptr && S.Active == teAuto) {
      // The first byte beyond ASCII decides; near the end of the buffer, the bytes after
      // it are read first.
      const size_t Ascii = AsciiLength(std::string_view(Begin, Take));
      if (Ascii < Take && S.ShortLookahead(S.BufPos + Ascii)) {
        S.Decode(*Keep, std::string_view(Begin, Ascii));
        S.BufPos += Ascii;
        S.FillAfter(S.BufEnd - S.BufPos);
        continue;
      }
    }
    if (Keep != nullptr && P == End && S.Active != teCp1252) {
      // A UTF-8 sequence cut by the end of the buffer is decoded once it is whole.
      if (const size_t Tail = IncompleteUtf8Tail(std::string_view(Begin, Take)); Tail > 0) {
        S.Decode(*Keep, std::string_view(Begin, Take - Tail));
        S.BufPos += Take - Tail;
        if (S.FillAfter(Tail)) continue;
        Take = Tail;  // the file ends inside the sequence: its bytes stay as they are
        Begin = S.Buffer.data() + S.BufPos;
        P = Begin + Take;
      }
    }
    // Decoded piece by piece: a long line costs its characters, not a byte copy as well.
    if (Keep != nullptr && Take > 0) S.Decode(*Keep, std::string_view(Begin, Take));
    S.BufPos += Take;
    if (P != End) break;
  }
  SkipLineBreak(S);
}

// The number of bytes of the UTF-8 sequence that lead byte B starts (1 for a byte that
// starts none).
size_t SequenceLength(uint8_t B) {
  return B >= 0xF0 ? 4 : B >= 0xE0 ? 3 : B >= 0xC0 ? 2 : 1;
}

// The next character of a UTF-8 input whose next byte is not ASCII: a sequence's
// character (the high surrogate of a pair, the low one then waits in PendingLow), or
// the escape of a byte that starts no valid sequence, as NativeToString reads it.
Char ReadUtf8Char(TextFile::State& S) {
  const auto Lead = static_cast<uint8_t>(S.Buffer[S.BufPos]);
  const size_t Len = SequenceLength(Lead);
  S.Want(Len);
  const std::string_view Sequence(S.Buffer.data() + S.BufPos, std::min(Len, S.BufEnd - S.BufPos));
  if (Sequence.size() == Len && IsValidUtf8(Sequence)) {
    S.BufPos += Len;
    const String Decoded = NativeToString(Sequence);
    if (Decoded.size() == 2) S.PendingLow = Decoded[1];
    return Decoded[0];
  }
  ++S.BufPos;
  return NativeToString(Sequence.substr(0, 1))[0];
}

}  // namespace

void SetTextEncoding(TextFile& F, TTextEncoding Encoding) {
  auto& S = F.Impl();
  S.Requested = Encoding;
  if (S.Mode == TMode::Input) S.Active = Encoding;
  if (S.Mode == TMode::Output) S.Active = Encoding == teAuto ? teUtf8 : Encoding;
}

TTextEncoding TextEncoding(TextFile& F) {
  auto& S = F.Impl();
  if (S.Mode != TMode::Closed) return S.Active;
  return S.Requested.value_or(DefaultTextEncoding());
}

void SetTextSignature(TextFile& F, bool On) {
  F.Impl().Signature = On;
}

bool TextSignature(TextFile& F) {
  return F.Impl().Signature;
}

void AssignFile(TextFile& F, const String& FileName) {
  auto& S = F.Impl();
  S.Close(TClose::Quiet);
  S.Name = FileName;
  S.Assigned = true;
}

void Reset(TextFile& F) {
  OpenText(F, sys::ofRead, TMode::Input, ioDiskReadError);
}

void Rewrite(TextFile& F) {
  OpenText(F, sys::ofWrite | sys::ofCreate | sys::ofTruncate, TMode::Output, ioDiskWriteError);
}

void RewriteAtomic(TextFile& F) {
  OpenText(F, 0, TMode::Output, ioDiskWriteError, true);
}

void Append(TextFile& F) {
  OpenText(F, sys::ofWrite | sys::ofAppend, TMode::Output, ioDiskWriteError);
}

void CloseFile(TextFile& F) {
  if (!IOBegin()) return;
  auto& S = F.Impl();
  if (S.Mode == TMode::Closed) {
    IOFail(ioFileNotOpen, S.Name);
    return;
  }
  S.Close(TClose::Report);
}

void Flush(TextFile& F) {
  if (!IOBegin()) return;
  auto& S = F.Impl();
  if (S.Mode == TMode::Closed) {
    IOFail(ioFileNotOpen, S.Name);
    return;
  }
  if (S.Mode == TMode::Output) S.FlushOutput();
}

void Erase(TextFile& F) {
  if (!IOBegin()) return;
  auto& S = F.Impl();
  if (!S.Assigned) {
    IOFail(ioFileNotAssigned, String());
    return;
  }
  EraseNamed(S.Name);
}

bool Eof(TextFile& F) {
  if (!IOBegin()) return true;
  auto& S = F.Impl();
  switch (S.Mode) {
    case TMode::Input:
      return S.PendingLow == 0 && S.AtEnd();
    case TMode::Output:
      return true;
    case TMode::Closed:
      break;
  }
  IOFail(ioFileNotOpen, S.Name);
  return true;
}

bool Eoln(TextFile& F) {
  auto* S = Input(F);
  if (S == nullptr) return true;
  if (S->PendingLow != 0) return false;
  return S->AtEnd() || IsLineBreak(S->Buffer[S->BufPos]);
}

String ReadLn(TextFile& F) {
  String Line;
  ReadLn(F, Line);
  return Line;
}

void ReadLn(TextFile& F, String& Line) {
  Line.clear();
  auto* S = Input(F);
  if (S == nullptr) return;
  PassLine(*S, &Line);
}

void SkipLn(TextFile& F) {
  if (auto* S = Input(F)) PassLine(*S, nullptr);
}

Char ReadChar(TextFile& F) {
  auto* S = Input(F);
  if (S == nullptr) return u'\x1A';
  if (const Char Low = S->PendingLow; Low != 0) {
    S->PendingLow = 0;
    return Low;
  }
  if (S->AtEnd()) return u'\x1A';
  const auto B = static_cast<uint8_t>(S->Buffer[S->BufPos]);
  if (B >= 0x80 && S->Active == teAuto) {
    if (S->ShortLookahead(S->BufPos)) S->FillAfter(S->BufEnd - S->BufPos);
    S->Decide();
  }
  if (B < 0x80 || S->Active == teCp1252) {
    ++S->BufPos;
    return AnsiCharToChar(B);
  }
  return ReadUtf8Char(*S);
}

void Read(TextFile& F, Char& C) {
  C = ReadChar(F);
}

// At the end of the file (nothing but separators left) there is no number to read: that
// is error 100, read beyond the end, rather than a silent 0.
void Read(TextFile& F, int32_t& Value) {
  Value = 0;
  auto* S = Input(F);
  if (S == nullptr) return;
  // Half a character read by ReadChar starts a run that is no number.
  const bool HalfChar = S->PendingLow != 0;
  S->PendingLow = 0;
  while (!HalfChar && S->Fill() && IsSeparator(S->Buffer[S->BufPos])) ++S->BufPos;
  if (!HalfChar && S->AtEnd()) {
    IOFail(ioDiskReadError, S->Name);
    return;
  }
  // No integer is longer than this: the rest of a longer run is read but not kept, so a
  // file of one endless run does not fill the memory.
  constexpr size_t LongestNumber = 64;
  std::string Token;
  while (S->Fill() && !IsSeparator(S->Buffer[S->BufPos])) {
    if (Token.size() <= LongestNumber) Token += S->Buffer[S->BufPos];
    ++S->BufPos;
  }
  if (HalfChar || Token.size() > LongestNumber) {
    IOFail(ioInvalidNumericFormat, S->Name);
    return;
  }
  int32_t Code = 0;
  int32_t Number = 0;
  Val(AnsiToString(Token), Number, Code);
  if (Code != 0) {
    IOFail(ioInvalidNumericFormat, S->Name);
    return;
  }
  Value = Number;
}

void Write(TextFile& F, const String& Text) {
  auto* S = Output(F);
  if (S == nullptr) return;
  const std::string_view Bytes = S->Encode(Text, false);
  S->Append(Bytes.data(), Bytes.size());
}

void WriteLn(TextFile& F, const String& Text) {
  auto* S = Output(F);
  if (S == nullptr) return;
  const std::string_view Bytes = S->Encode(Text, true);
  S->Append(Bytes.data(), Bytes.size());
}

void WriteLn(TextFile& F) {
  WriteLn(F, String());
}

}  // namespace KYR_runtime
