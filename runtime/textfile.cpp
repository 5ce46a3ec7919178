// Pascal text files: buffered 8-bit text with CR LF line ends, reported through I/O
// checking and IOResult.
#include "KYR_runtime_textfile.h"

#include <algorithm>
#include <cstring>
#include <vector>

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
  while (S.Fill()) {
    KYR_ASSERT(S.BufPos <= S.BufEnd && S.BufEnd <= S.Buffer.size(),
               "the unread characters lie inside the buffer");
    const char* Begin = S.Buffer.data() + S.BufPos;
    const char* End = S.Buffer.data() + S.BufEnd;
    const char* P = Begin;
    while (P != End && !IsLineBreak(*P)) ++P;
    // Decoded piece by piece: a long line costs its characters, not a byte copy as well.
    if (Keep != nullptr && P != Begin) *Keep += AnsiToString(std::string_view(Begin, P));
    S.BufPos += static_cast<size_t>(P - Begin);
    if (P != End) break;
  }
  SkipLineBreak(S);
}

}  // namespace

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
      return S.AtEnd();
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
  if (S == nullptr || S->AtEnd()) return u'\x1A';
  return AnsiCharToChar(static_cast<uint8_t>(S->Buffer[S->BufPos++]));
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
  while (S->Fill() && IsSeparator(S->Buffer[S->BufPos])) ++S->BufPos;
  if (S->AtEnd()) {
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
  if (Token.size() > LongestNumber) {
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
  std::string Bytes = StringToAnsi(Text);
  S->Append(Bytes.data(), Bytes.size());
}

void WriteLn(TextFile& F, const String& Text) {
  auto* S = Output(F);
  if (S == nullptr) return;
  std::string Bytes = StringToAnsi(Text);
  Bytes += "\r\n";
  S->Append(Bytes.data(), Bytes.size());
}

void WriteLn(TextFile& F) {
  WriteLn(F, String());
}

}  // namespace KYR_runtime
