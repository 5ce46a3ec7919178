// Commands that put the text-file inspectors to work: the encoding signature of files and
// the header of ASC data files.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "KYR_filesys_textfiles.h"
#include "kyr_tool.h"

namespace kyr_tool {
namespace {

using namespace KYR_runtime;
using namespace KYR_filesys;

const char* TypeName(TTextfileType Type) {
  switch (Type) {
    case tftUnicode_le:
      return "utf-16le";
    case tftUnicode_be:
      return "utf-16be";
    case tftUnicode4_le:
      return "utf-32le";
    case tftUnicode4_be:
      return "utf-32be";
    case tftRTF:
      return "rtf";
    case tftUTF8:
      return "utf-8";
    case tftUnknown:
      break;
  }
  return "unknown";
}

// The message of a failed file operation for Path: the printable name first, then what
// failed and the system's reason, taken from the runtime's "what: name (reason)" text.
std::string FileError(const std::string& Path, const std::exception& E) {
  const std::string What = E.what();
  const size_t Colon = What.find(": ");
  const size_t Reason = What.rfind(" (");
  std::string Text = What.substr(0, Colon);
  if (Colon != std::string::npos && Reason != std::string::npos && Reason > Colon &&
      What.back() == ')')
    Text += What.substr(Reason);
  return PrintableName(Path) + ": " + Text;
}

// The first 4 bytes of standard input: the signature needs no more, and what follows
// may never end (a device, an endless pipe).
std::string StdinSignature() {
  char Bytes[4];
  const size_t N = std::fread(Bytes, 1, sizeof Bytes, stdin);
  if (N < sizeof Bytes && std::ferror(stdin))
    throw InputError(PrintableName("-") + ": " + std::strerror(errno));
  return std::string(Bytes, N);
}

TTextfileType TypeOf(const std::string& Path) {
  if (Path == "-") return TextFileTypeOfBytes(StdinSignature());
  return CheckTextFileType(NativeToString(Path));
}

int RunTextType(const Args& Rest) {
  const Options Opts(Rest, {});
  const Args Files = InputsOrStdin(Opts.Positional());
  int Result = 0;
  for (const std::string& Path : Files) {
    try {
      const char* Name = TypeName(TypeOf(Path));
      if (Files.size() == 1)
        std::printf("%s\n", Name);
      else
        std::printf("%-9s %s\n", Name, PrintableName(Path).c_str());
    } catch (const InputError& E) {
      ReportError("texttype", E.what());
      Result = 2;
    } catch (const std::exception& E) {
      ReportError("texttype", FileError(Path, E));
      Result = 2;
    }
  }
  return Result;
}

// Prints Text escaped as PrintableText does (a byte kept from the input as U+DC80..U+DCFF
// shows as \xHH), a slice at a time, so that a long text needs no whole copies in UTF-8
// and escaped.
void PrintText(const String& Text) {
  constexpr size_t Slice = 64 * 1024;
  for (size_t At = 0; At < Text.size();) {
    size_t N = std::min(Slice, Text.size() - At);
    const Char Last = Text[At + N - 1];
    if (At + N < Text.size() && IsHighSurrogate(Last)) ++N;  // keeps a pair whole
    const std::string Piece = PrintableText(StringToNative(Text.substr(At, N)));
    std::fwrite(Piece.data(), 1, Piece.size(), stdout);
    At += N;
  }
}

const char* AscMessage(int32_t Code) {
  switch (Code) {
    case ascHeaderOk:
      return "header read";
    case ascBadFirstInt:
      return "line 2 holds no integer";
    case ascBadSecondInt:
      return "line 3 holds no integer";
    case ascBadFlag:
      return "line 4: flag 1, 2 or 3 is neither TRUE nor FALSE";
    case ascLineFeedInComment:
      return "the comment line holds a line feed";
    default:
      return "unknown result";
  }
}

int RunAscHeader(const Args& Rest) {
  const Options Opts(Rest, {{"--stream"}, {"--encoding", true}});
  const TTextEncoding Encoding = ParseEncoding(Opts.Value("--encoding"));
  const Args Files = InputsOrStdin(Opts.Positional());
  if (Files.size() != 1) throw UsageError("ascheader reads one file");
  const std::string& Path = Files[0];
  String Comment;
  int32_t First = 0, Second = 0;
  bool Flags[4] = {};
  int32_t Code = 0;
  if (Opts.Has("--stream") || Path == "-") {
    // Read as far as the header goes: what follows may be endless (a device, a pipe).
    TFileStream Stream(Path == "-" ? String(u"/dev/stdin") : NativeToString(Path), fmOpenRead);
    Code = ReadHeaderOfASC(Stream, Comment, First, Second, Flags[0], Flags[1], Flags[2], Flags[3],
                           Encoding);
  } else {
    try {
      Code = ReadHeaderOfASC(NativeToString(Path), Comment, First, Second, Flags[0], Flags[1],
                             Flags[2], Flags[3], Encoding);
    } catch (const EInOutError& E) {
      throw InputError(FileError(Path, E));
    }
  }
  std::printf("comment: ");
  PrintText(Comment);
  std::printf("\nfirst:   %d\nsecond:  %d\nflags:  ", First, Second);
  for (bool Flag : Flags) std::printf(" %s", Flag ? "TRUE" : "FALSE");
  std::printf("\nresult:  %d (%s)\n", Code, AscMessage(Code));
  CheckStdout();
  if (Code == ascHeaderOk) return 0;
  ReportError("ascheader", PrintableName(Path) + ": " + AscMessage(Code));
  return 2;
}

}  // namespace

[[maybe_unused]] const bool Registered = RegisterCommands({
    {"texttype",
     {"texttype [FILE...]", "name the encoding signature each file begins with", RunTextType,
      "Looks at the first 4 bytes: utf-8 (EF BB BF), utf-32le (FF FE 00 00), utf-32be\n"
      "(00 00 FE FF), utf-16le (FF FE), utf-16be (FE FF), rtf ({\\r) or unknown. A file\n"
      "shorter than 4 bytes reads as if zeros followed, so FF FE alone is utf-32le.\n"
      "Reads standard input when no FILE (or -) is given. With several files each type is\n"
      "followed by the name.\n\n"
      "exit status: 0 success, 2 a file could not be read (the others are shown).\n\n"
      "example: kyr texttype *.txt"}},
    {"ascheader",
     {"ascheader [FILE] [--stream] [--encoding E]",
      "read the four-line header of an ASC data file: comment, two integers, four flags",
      RunAscHeader,
      "Line 1 is a comment, lines 2 and 3 hold an integer each (text after it is ignored),\n"
      "line 4 up to four words TRUE or FALSE in any case. Prints what was read and the\n"
      "result code: 0 header read, -1 line 2 holds no integer, -2 line 3 holds no integer,\n"
      "-3 flag 1, 2 or 3 is neither TRUE nor FALSE, -4 the comment holds a line feed.\n"
      "Control characters in the comment are shown as \\xHH.\n\n"
      "options:\n"
      "  --stream      use the stream reader (standard input always does): a line\n"
      "                without a number reads as 0 instead of failing\n" +
          EncodingHelp("the comment's encoding") +
          "\n"
          "exit status: 0 header read, 2 the file could not be read or its header is damaged.\n\n"
          "example: kyr ascheader --encoding cp1252 spectrum.asc"}},
});

}  // namespace kyr_tool
