// Text-file inspection: encoding signatures, line counts, appending, searching and
// reading words.
#include "KYR_filesys_textfiles.h"

#include <algorithm>
#include <array>
#include <limits>

#include "internal/out_of_memory.h"

namespace KYR_filesys {

using namespace KYR_runtime;

namespace {

// Opens FileName for reading in Encoding with I/O checking on (the caller holds an
// IOCheckingOn).
void OpenForReading(TextFile& F, const String& FileName, TTextEncoding Encoding) {
  SetTextEncoding(F, Encoding);
  AssignFile(F, FileName);
  Reset(F);
}

// Opens FileName for appending, or creates it when it does not exist. Any other failure
// of Append is raised by trying once more with checking on: an existing file that cannot
// be appended to is never truncated.
void OpenForAppending(TextFile& F, const String& FileName, TTextEncoding Encoding) {
  SetTextEncoding(F, Encoding);
  AssignFile(F, FileName);
  int32_t Code = 0;
  {
    IOCheckingOff Unchecked;
    Append(F);
    Code = IOResult();
  }
  if (Code == 0) return;
  if (Code == ioFileNotFound)
    Rewrite(F);
  else
    Append(F);
}

// Counts the lines from the position of an open file to its end.
int32_t CountLines(TextFile& F) {
  int64_t Count = 0;
  while (!Eof(F)) {
    SkipLn(F);
    ++Count;
  }
  return static_cast<int32_t>(std::min<int64_t>(Count, std::numeric_limits<int32_t>::max()));
}

// Characters a line search looks at in one go: a long line is searched in windows of
// this many characters (plus the overlap an occurrence may need) rather than whole.
constexpr size_t SearchWindow = 64 * 1024;

// What ScanLine found in a line: the 1-based position of the first occurrence (0 when
// none lies within the characters read), how many characters it read, and whether they
// are the whole line.
struct TLineScan {
  int64_t Position = 0;
  int64_t Length = 0;
  bool Complete = false;
};

// Searches Needle (not empty, already folded) in the current line of F, reading at most
// Limit characters of it and folding them with LoCase when IgnoreCase. Only a window of
// the line is held, so memory does not grow with the line. The file is left inside the
// line, or at its end when the line was read completely. Window is the caller's buffer,
// kept from line to line.
TLineScan ScanLine(TextFile& F, const String& Needle, bool IgnoreCase, int64_t Limit,
                   String& Window) {
  TLineScan Scan;
  Window.clear();  // the line's characters from WindowStart (0-based) on
  int64_t WindowStart = 0;
  // Looks in the window; when there is nothing, keeps only the tail that may still begin
  // an occurrence.
  auto Search = [&] {
    const size_t At = Window.find(Needle);
    if (At != String::npos) {
      Scan.Position = WindowStart + static_cast<int64_t>(At) + 1;
      return true;
    }
    const size_t Drop = Window.size() - std::min(Window.size(), Needle.size() - 1);
    WindowStart += static_cast<int64_t>(Drop);
    Window.erase(0, Drop);
    return false;
  };
  while (Scan.Length < Limit && !Eoln(F)) {
    const Char C = ReadChar(F);
    Window += IgnoreCase ? LoCase(C) : C;
    ++Scan.Length;
    if (Window.size() >= Needle.size() + SearchWindow && Search()) return Scan;
  }
  Scan.Complete = Eoln(F);
  Search();
  return Scan;
}

}  // namespace

TTextfileType TextFileTypeOfBytes(std::string_view FirstBytes) {
  std::array<uint8_t, 4> B{};  // missing bytes count as zeros
  for (size_t I = 0; I < B.size() && I < FirstBytes.size(); ++I)
    B[I] = static_cast<uint8_t>(FirstBytes[I]);
  // The order matters: FF FE 00 00 is a 4-byte signature before it is a 2-byte one.
  if (B[0] == 0xEF && B[1] == 0xBB && B[2] == 0xBF) return tftUTF8;
  if (B[0] == 0xFF && B[1] == 0xFE && B[2] == 0 && B[3] == 0) return tftUnicode4_le;
  if (B[0] == 0 && B[1] == 0 && B[2] == 0xFE && B[3] == 0xFF) return tftUnicode4_be;
  if (B[0] == 0xFF && B[1] == 0xFE) return tftUnicode_le;
  if (B[0] == 0xFE && B[1] == 0xFF) return tftUnicode_be;
  if (B[0] == 0x7B && B[1] == 0x5C && B[2] == 0x72) return tftRTF;
  return tftUnknown;
}

TTextfileType CheckTextFileType(const String& FileName) {
  std::array<char, 4> Signature{};
  int32_t Got = 0;
  {
    IOCheckingOn Checked;
    UntypedFile F;
    AssignFile(F, FileName);
    {
      // Reading needs no write access: a read-only file is inspected like any other.
      FileModeScope ReadOnly(0);
      Reset(F, 1);
    }
    {
      // A short or failed read leaves zeros where nothing was read.
      IOCheckingOff Unchecked;
      BlockRead(F, Signature.data(), static_cast<int32_t>(Signature.size()), Got);
      (void)IOResult();
    }
    CloseFile(F);
  }
  return TextFileTypeOfBytes(std::string_view(Signature.data(), static_cast<size_t>(Got)));
}

int32_t CountLinesInTextFile(TextFile& F) {
  IOCheckingOn Checked;
  Reset(F);
  const int32_t Count = CountLines(F);
  Reset(F);
  return Count;
}

int32_t CountLinesInTextFile(const String& FileName) {
  IOCheckingOn Checked;
  TextFile F;
  OpenForReading(F, FileName, teCp1252);  // the line breaks are the same bytes in any encoding
  const int32_t Count = CountLines(F);
  CloseFile(F);
  return Count;
}

void AppendToTextFile(const String& FileName, const String& Line, TTextEncoding Encoding) {
  IOCheckingOn Checked;
  TextFile F;
  OpenForAppending(F, FileName, Encoding);
  WriteLn(F, Line);
  CloseFile(F);
}

void AppendToTextFile(const String& FileName, const TStringList* Lines, TTextEncoding Encoding) {
  if (Lines == nullptr) return;
  IOCheckingOn Checked;
  TextFile F;
  OpenForAppending(F, FileName, Encoding);
  for (const String& Line : *Lines) WriteLn(F, Line);
  CloseFile(F);
}

int32_t DetectStringInFile(const String& FileName, const String& SearchStr, bool IgnoreCase,
                           int32_t MaxChars, TTextEncoding Encoding) {
  const String Needle = IgnoreCase ? LowerCase(SearchStr) : SearchStr;
  IOCheckingOn Checked;
  TextFile F;
  OpenForReading(F, FileName, Encoding);
  int64_t Count = 0;  // characters before the current line, then the position found
  bool Found = false;
  String Window;
  while (!Needle.empty() && !Found && Count < MaxChars && !Eof(F)) {
    // An occurrence that starts within the maximum ends within this many characters of
    // the line; a line longer than that ends the search either way, as the characters
    // before its end then exceed the maximum.
    const int64_t Limit = MaxChars - Count + static_cast<int64_t>(Needle.size()) - 1;
    const TLineScan Scan = ScanLine(F, Needle, IgnoreCase, Limit, Window);
    if (Scan.Position > 0) {
      Count += Scan.Position;
      Found = Count <= MaxChars;
    } else if (!Scan.Complete) {
      break;
    } else {
      Count += Scan.Length;
      SkipLn(F);
    }
  }
  CloseFile(F);
  return Found ? static_cast<int32_t>(Count) : 0;
}

int32_t FindFirstMatchInTextFile(const String& FileName, const String& SearchStr, bool IgnoreCase,
                                 String& MatchingLine, TTextEncoding Encoding) {
  MatchingLine.clear();
  // The matching line is returned whole, so each line is held whole while it is searched.
  return detail::ReportingMemory(FileName, [&] {
    const String Needle = IgnoreCase ? AnsiLowerCase(SearchStr) : SearchStr;
    IOCheckingOn Checked;
    TextFile F;
    OpenForReading(F, FileName, Encoding);
    int32_t Found = 0;
    String Line;
    while (!Needle.empty() && Found == 0 && !Eof(F)) {
      ReadLn(F, Line);
      // Locale folding maps each code unit to one, so positions stay those of the line.
      Found = Pos(Needle, IgnoreCase ? AnsiLowerCase(Line) : Line);
      if (Found > 0) MatchingLine = Line;
    }
    CloseFile(F);
    return Found;
  });
}

String ReadNextWordInTextFile(TextFile& F) {
  return detail::ReportingMemory(u"the next word of a text file", [&] {
    IOCheckingOn Checked;
    String Word;
    while (!Eof(F)) {
      const Char C = ReadChar(F);
      if (C > 32) {
        Word += C;
      } else if (!Word.empty()) {
        break;  // the separator after the word is consumed
      }
    }
    return Word;
  });
}

}  // namespace KYR_filesys
