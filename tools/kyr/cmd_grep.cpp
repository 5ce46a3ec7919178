// `kyr grep`: searches text with the library's regular-expression matcher.
//
// Each input is read whole. When the pattern holds a literal that every matching line
// must contain, the whole input is searched for that literal first and only the lines
// holding it are tried; otherwise every line is. A line is widened (ASCII) or decoded
// into one reused string and searched by TGrep itself.
#include <algorithm>
#include <charconv>
#include <cstring>

#include "KYR_stringl_grep.h"
#include "kyr_tool.h"

namespace kyr_tool {
namespace {

using namespace KYR_runtime;
using KYR_stringl::TGrep;

char* WriteNumber(char* P, int64_t V) {
  return std::to_chars(P, P + 24, V).ptr;
}

// Appends every match in Line to Out as "start-end", joined by ","; each search begins
// after the previous match (an empty match ends before its start).
void MatchPositions(TGrep& G, const String& Line, std::string& Out) {
  const int64_t Length = static_cast<int64_t>(Line.size());
  int32_t Start = 1;
  for (;;) {
    G.SetSearchStartPos(Start);
    int32_t First = 0;
    if (!G.MatchString(Line, First)) return;
    const int32_t Last = G.MatchEndPos();
    char Buf[32];
    char* P = Buf;
    if (!Out.empty()) *P++ = ',';
    P = WriteNumber(P, First);
    *P++ = '-';
    P = WriteNumber(P, Last);
    Out.append(Buf, P);
    Start = std::max({Last + 1, First + 1, Start + 1});
    if (Start > Length) return;
  }
}

bool IsAscii(const char* P, size_t N) {
  size_t I = 0;
  for (; I + 8 <= N; I += 8) {
    uint64_t W;
    std::memcpy(&W, P + I, 8);
    if (W & 0x8080808080808080ull) return false;
  }
  for (; I < N; ++I)
    if (static_cast<unsigned char>(P[I]) >= 0x80) return false;
  return true;
}

// The bytes a literal has in the input's encoding. Empty when it cannot serve as a
// filter; Impossible when no line can hold it (a line break or a character the
// encoding lacks).
std::string EncodeLiteral(const String& Literal, TextEncoding Enc, bool& Impossible) {
  Impossible = false;
  if (Literal.find_first_of(u"\r\n") != String::npos) {
    Impossible = true;
    return {};
  }
  if (Enc == TextEncoding::Utf8) {
    // U+FFFD also stands for bytes that are not UTF-8; surrogates cannot be searched as bytes.
    const bool Plain = std::none_of(Literal.begin(), Literal.end(), [](Char C) {
      return C == 0xFFFD || (C >= 0xD800 && C <= 0xDFFF);
    });
    return Plain ? StringToUtf8(Literal) : std::string();
  }
  std::string Out;
  for (Char C : Literal) {
    int Byte = -1;
    for (int B = 0; B < 256 && Byte < 0; ++B)
      if (AnsiCharToChar(static_cast<uint8_t>(B)) == C) Byte = B;
    if (Byte < 0) {
      Impossible = true;
      return {};
    }
    Out += static_cast<char>(Byte);
  }
  return Out;
}

// Lines end with CR LF, LF or a lone CR.
class LineBreaks {
 public:
  LineBreaks(const char* Text, size_t Size)
      : FText(Text), FSize(Size), FHasCR(std::memchr(Text, '\r', Size) != nullptr) {}

  // The first byte of the line that holds position At (From being a line start).
  [[nodiscard]] size_t LineStart(size_t From, size_t At) const {
    size_t S = From;
    if (const void* P = memrchr(FText + From, '\n', At - From)) S = Offset(P) + 1;
    if (FHasCR)
      if (const void* P = memrchr(FText + S, '\r', At - S)) S = Offset(P) + 1;
    return S;
  }
  // The position of the line break that ends the line holding At, or the size.
  [[nodiscard]] size_t LineEnd(size_t At) const {
    const void* P = std::memchr(FText + At, '\n', FSize - At);
    size_t E = P ? Offset(P) : FSize;
    if (FHasCR)
      if (const void* R = std::memchr(FText + At, '\r', E - At)) E = Offset(R);
    return E;
  }
  // The start of the line after the one that ends at End.
  [[nodiscard]] size_t NextLine(size_t End) const {
    if (End >= FSize) return FSize;
    return End + (FText[End] == '\r' && End + 1 < FSize && FText[End + 1] == '\n' ? 2 : 1);
  }
  // The number of line breaks in [From, To), To being a line start.
  [[nodiscard]] int64_t Count(size_t From, size_t To) const {
    if (!FHasCR) return std::count(FText + From, FText + To, '\n');
    int64_t N = 0;
    for (size_t I = From; I < To; ++I)
      N += FText[I] == '\n' || (FText[I] == '\r' && (I + 1 >= FSize || FText[I + 1] != '\n'));
    return N;
  }

 private:
  size_t Offset(const void* P) const {
    return static_cast<size_t>(static_cast<const char*>(P) - FText);
  }
  const char* FText;
  size_t FSize;
  bool FHasCR;
};

struct GrepSetup {
  TGrep& G;
  std::string EncodingOption;
  OutputBuffer& Out;
};

// Prints the matching lines of one input; returns the number of matching lines.
int64_t GrepInput(GrepSetup& S, const std::string& Path) {
  const InputBytes In(Path);
  const std::string_view Text = In.View();
  const TextEncoding Enc = ChooseEncoding(S.EncodingOption, Text);
  bool Impossible = false;
  const std::string Needle = EncodeLiteral(S.G.RequiredLiteral(), Enc, Impossible);
  if (Impossible) return 0;

  // Case-blind searching goes through a lower-cased copy (ASCII folding, as TGrep's).
  std::string Folded;
  if (S.G.IgnoreCase()) {
    Folded.resize(Text.size());
    std::transform(Text.begin(), Text.end(), Folded.begin(),
                   [](char C) { return C >= 'A' && C <= 'Z' ? static_cast<char>(C + 32) : C; });
  }
  const char* Search = S.G.IgnoreCase() ? Folded.data() : Text.data();
  const size_t Size = Text.size();
  const LineBreaks Breaks(Search, Size);
  const std::string Prefix = In.Name() + ":";
  Progress Bar("grep", static_cast<int64_t>(Size));
  std::string Where;
  String Chars;  // the line being searched, reused from line to line
  int64_t Matches = 0, LineNo = 1;
  size_t Pos = 0, Counted = 0, Shown = 0;
  while (Pos < Size) {
    size_t Start = Pos, From = Pos;
    if (!Needle.empty()) {
      const void* Hit = memmem(Search + Pos, Size - Pos, Needle.data(), Needle.size());
      if (Hit == nullptr) break;
      From = static_cast<size_t>(static_cast<const char*>(Hit) - Search);
      Start = Breaks.LineStart(Pos, From);
    }
    const size_t End = Breaks.LineEnd(From);
    LineNo += Breaks.Count(Counted, Start);
    Counted = Start;
    Pos = Breaks.NextLine(End);

    const std::string_view Line = Text.substr(Start, End - Start);
    Where.clear();
    if (IsAscii(Line.data(), Line.size())) {
      // Widened in place: assign() from a byte range would build a temporary string.
      Chars.resize(Line.size());
      std::copy(Line.begin(), Line.end(), Chars.begin());
    } else {
      Chars = DecodeText(Line, Enc);
    }
    MatchPositions(S.G, Chars, Where);
    if (Pos - Shown > (1u << 20)) {
      Bar.Update(static_cast<int64_t>(Pos));
      Shown = Pos;
    }
    if (Where.empty()) continue;
    ++Matches;
    const bool Plain =
        Enc == TextEncoding::Utf8 ? IsValidUtf8(Line) : IsAscii(Line.data(), Line.size());
    std::string Converted;
    if (!Plain) AppendAsUtf8(Converted, Line, Enc);
    const std::string_view Shown = Plain ? Line : std::string_view(Converted);
    char* P = S.Out.Reserve(Prefix.size() + 24 + Where.size() + 3 + Shown.size());
    P = std::copy(Prefix.begin(), Prefix.end(), P);
    P = WriteNumber(P, LineNo);
    *P++ = ':';
    P = std::copy(Where.begin(), Where.end(), P);
    *P++ = ':';
    *P++ = ' ';
    P = std::copy(Shown.begin(), Shown.end(), P);
    *P++ = '\n';
    S.Out.Commit(P);
  }
  return Matches;
}

int RunGrep(const Args& Rest) {
  const Options Opts(Rest, {{"-i"}, {"--encoding", true}});
  const Args& Positional = Opts.Positional();
  if (Positional.empty()) throw UsageError("grep needs a pattern");
  const std::string Encoding = Opts.Value("--encoding");
  if (!Encoding.empty()) (void)ChooseEncoding(Encoding, {});

  TGrep G;
  G.SetName(u"grep");
  G.SetIgnoreCase(Opts.Has("-i"));
  try {
    G.SetRegExp(Utf8ToString(Positional[0]));
  } catch (const KYR_stringl::EKYRStringlError& E) {
    throw UsageError(E.what());
  }
  OutputBuffer Out;
  GrepSetup Setup{G, Encoding, Out};

  bool AnyMatch = false;
  bool AnyError = false;
  for (const std::string& Path : InputsOrStdin(Args(Positional.begin() + 1, Positional.end()))) {
    try {
      AnyMatch |= GrepInput(Setup, Path) > 0;
    } catch (const InputError& E) {
      Out.Flush();
      ReportError("grep", E.what());
      AnyError = true;
    }
  }
  Out.Flush();
  return AnyError ? 2 : AnyMatch ? 0 : 1;
}

const char* const PatternHelp =
    "Patterns (TGrep syntax; there is no alternation and no nesting):\n"
    "  c        a character stands for itself\n"
    "  .        any one character\n"
    "  [abc]    one character of a set; [a-z] a range; [^0-9] anything but those\n"
    "  (text)   a group: stands for its literal string, e.g. (ab)+\n"
    "  * + ?    zero or more, one or more, zero or one of the character, set or group\n"
    "           just before (after a run of literals: of its last character only)\n"
    "  ^        at the very start of the pattern: the match begins the line\n"
    "  $        at the very end of the pattern: the match ends the line\n"
    "  \\c       the character c itself, e.g. \\. or \\[\n"
    "  \\#hh     the character with the hexadecimal code hh, e.g. \\#09 for a tab\n"
    "Repetitions inside a pattern take as little as lets the rest match; a repetition at\n"
    "the end takes all it can. The first start position that works wins, and the next\n"
    "search on the line begins after the match. -i folds A-Z and a-z only.\n"
    "A pattern must not start with $ * + or ?; a ^ elsewhere is an error (\\^ is a literal ^).";

}  // namespace

[[maybe_unused]] const bool Registered = RegisterCommands({
    {"grep",
     {"grep [-i] [--encoding E] PATTERN [FILE...]",
      "print the lines that match PATTERN (TGrep syntax) as FILE:LINE:START-END[,...]: TEXT",
      RunGrep,
      std::string("Reads standard input when no FILE (or -) is given. START-END are the first and\n"
                  "last character position of each match, counted from 1.\n\n"
                  "options:\n"
                  "  -i            ignore case (ASCII letters)\n"
                  "  --encoding E  the input's encoding, utf-8 or cp1252 (Windows-1252); by\n"
                  "                default UTF-8 when the input is valid UTF-8, else cp1252\n\n"
                  "exit status: 0 a line matched, 1 none did, 2 an error (e.g. a bad pattern\n"
                  "or an unreadable file).\n\n") +
          PatternHelp +
          "\n\nexamples:\n  kyr grep 'user.*failed' auth.log\n"
          "  dmesg | kyr grep -i '^usb'"}},
});

[[maybe_unused]] const bool RegisteredTopics = RegisterTopics({
    {"patterns", PatternHelp},
});

}  // namespace kyr_tool
