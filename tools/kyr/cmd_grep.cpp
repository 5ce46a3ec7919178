// `kyr grep`: searches text with the library's regular-expression matcher.
//
// Each input is mapped whole and read front to back a window at a time; the pages behind
// the window are given back, so memory stays bounded whatever the input's size. When the
// pattern holds a literal that every matching line must contain, the window is searched
// for that literal first (case-blind under -i, without a folded copy) and only the lines
// holding it are tried; otherwise every line is. TGrep lists all matches of a line in one
// call: over the line's bytes when they are ASCII, else over the line decoded into one
// reused string.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

#include "KYR_streams_primitives.h"
#include "KYR_stringl_grep.h"
#include "kyr_tool.h"

namespace kyr_tool {
namespace {

using namespace KYR_runtime;
using KYR_stringl::TGrep;

constexpr char DigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes V (at least 0) in decimal, two digits a step; most numbers written are short.
// The digits of long numbers are made backwards in a buffer and copied as one fixed-size
// block, so P needs room for 24 bytes; those beyond the number are overwritten later.
char* WriteNumber(char* P, int64_t V) {
  if (V < 10) {
    *P = static_cast<char>('0' + V);
    return P + 1;
  }
  if (V < 100) {
    std::memcpy(P, DigitPairs + 2 * V, 2);
    return P + 2;
  }
  constexpr size_t Room = 24;
  char Buf[2 * Room];
  char* const End = Buf + Room;
  char* B = End;
  auto U = static_cast<uint64_t>(V);
  for (; U >= 100; U /= 100) {
    B -= 2;
    std::memcpy(B, DigitPairs + (U % 100) * 2, 2);
  }
  if (U >= 10) {
    B -= 2;
    std::memcpy(B, DigitPairs + U * 2, 2);
  } else {
    *--B = static_cast<char>('0' + U);
  }
  std::memcpy(P, B, Room);
  return P + (End - B);
}

// Writes the matches as "start-end", joined by ",", into Out from Used on and returns
// the new end.
size_t WriteMatches(const std::vector<KYR_stringl::TGrepMatch>& Matches, std::string& Out,
                    size_t Used) {
  // Room for ",", two positions of WriteNumber's 24 bytes and "-" per match.
  const size_t Need = Used + 50 * Matches.size();
  if (Out.size() < Need) Out.resize(2 * Need);
  char* const Begin = Out.data() + Used;
  char* P = Begin;
  for (const KYR_stringl::TGrepMatch& M : Matches) {
    if (P != Begin) *P++ = ',';
    P = WriteNumber(P, M.First);
    *P++ = '-';
    P = WriteNumber(P, M.Last);
  }
  return Used + static_cast<size_t>(P - Begin);
}

// The bytes a literal has in the input's encoding. Empty when it cannot serve as a
// filter; Impossible when no line can hold it (a line break or a character the
// encoding lacks).
std::string EncodeLiteral(const String& Literal, KYR_runtime::TTextEncoding Enc, bool& Impossible) {
  Impossible = false;
  if (Literal.find_first_of(u"\r\n") != String::npos) {
    Impossible = true;
    return {};
  }
  if (Enc == KYR_runtime::teUtf8) {
    // U+FFFD also stands for bytes that are not UTF-8; surrogates cannot be searched as bytes.
    const bool Plain = std::none_of(Literal.begin(), Literal.end(),
                                    [](Char C) { return C == 0xFFFD || IsSurrogate(C); });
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
  // HasCR: whether the text holds a CR at all (else only LF ends lines).
  LineBreaks(const char* Text, size_t Size, bool HasCR) : FText(Text), FSize(Size), FHasCR(HasCR) {}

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
    if (!FHasCR)
      return static_cast<int64_t>(KYR_streams::CountByteInBuffer({FText + From, To - From}, '\n'));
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

// The bytes of an input looked at in one go; the pages behind them are given back.
constexpr size_t WindowBytes = size_t{1} << 20;

// Gives the pages of a mapped input back to the system once the search has left them
// behind, a window at a time.
class PagesBehind {
 public:
  explicit PagesBehind(const InputBytes& In) : FIn(In) {}
  // Everything before Pos is done with.
  void DoneUpTo(size_t Pos) {
    if (Pos < FDone + WindowBytes) return;
    FIn.Release(FDone, Pos);
    FDone = Pos;
  }

 private:
  const InputBytes& FIn;
  size_t FDone = 0;
};

// The encoding a file is read in: the --encoding Value, or the runtime's choice from all
// of the file, which is looked at a window at a time with the pages given back behind.
// Asked only when a line that is not ASCII comes, or a literal that is not.
KYR_runtime::TTextEncoding ScanEncoding(const InputBytes& In, const std::string& Value) {
  const KYR_runtime::TTextEncoding Requested = ParseEncoding(Value);
  if (Requested != KYR_runtime::teAuto) return Requested;
  const std::string_view Text = In.View();
  PagesBehind Behind(In);
  bool Valid = true;
  for (size_t Pos = 0; Pos < Text.size() && Valid;) {
    size_t End = std::min(Text.size(), Pos + WindowBytes);
    // A window never ends inside a UTF-8 sequence: it ends before the sequence's lead.
    if (End < Text.size()) {
      size_t Lead = End;
      while (Lead > Pos && End - Lead < 4 &&
             (static_cast<unsigned char>(Text[Lead]) & 0xC0) == 0x80)
        --Lead;
      if (Lead > Pos) End = Lead;
    }
    Valid = KYR_runtime::IsValidUtf8(Text.substr(Pos, End - Pos));
    Pos = End;
    Behind.DoneUpTo(Pos);
  }
  // The runtime's rule, taken in windows: valid UTF-8 (ASCII is) or the UTF-8 signature.
  return Valid || Text.starts_with("\xEF\xBB\xBF") ? KYR_runtime::teUtf8 : KYR_runtime::teCp1252;
}

// What to print and for which lines.
struct GrepSetup {
  TGrep& G;
  std::string Encoding;  // the --encoding value; none decides per input
  OutputBuffer& Out;
  bool Invert = false;     // -v: select the lines without a match
  bool Count = false;      // -c: print the number of selected lines per input
  bool FilesOnly = false;  // -l: print the names of inputs with a selected line
  bool Numbers = false;    // -n: number the lines printed under -v as well
  bool ShowName = false;   // print the input's name in front of each line
};

// Searches the lines of one input and prints the selected ones (unless only counted or
// named). The input comes in windows of whole lines. Its encoding is asked for (Decide)
// only when a line or the pattern's literal is not ASCII: most inputs never need it.
class LineSearch {
 public:
  using TDecide = std::function<KYR_runtime::TTextEncoding()>;
  LineSearch(GrepSetup& S, const std::string& Name, TDecide Decide)
      : S(S),
        FPrefix(S.ShowName ? Name + ":" : std::string()),
        FDecide(std::move(Decide)),
        FPrintLines(!S.Count && !S.FilesOnly) {
    const String& Literal = S.G.RequiredLiteral();
    const bool Ascii = std::all_of(Literal.begin(), Literal.end(), [](Char C) { return C < 0x80; });
    // An ASCII literal has the same bytes in every encoding.
    FNeedle = EncodeLiteral(Literal, Ascii ? KYR_runtime::teUtf8 : Encoding(), FImpossible);
    // Under -v every line is looked at; a line that cannot hold the literal is selected.
    if (S.Invert) FNeedle.clear();
  }

  // Searches the lines of Text, which ends with a line break unless it ends the input;
  // More: more text follows. AllAscii and HasCR tell whether Text is all ASCII and holds
  // a CR. False once nothing more is needed (-l has its line, or the literal cannot
  // stand in the input).
  bool Search(std::string_view Text, bool More, bool AllAscii, bool HasCR);
  [[nodiscard]] int64_t Selected() const { return FSelected; }

 private:
  KYR_runtime::TTextEncoding Encoding() {
    if (!FEnc) FEnc = FDecide();
    return *FEnc;
  }
  void Print(std::string_view Line, bool Ascii);

  GrepSetup& S;
  std::string FPrefix;
  TDecide FDecide;
  std::optional<KYR_runtime::TTextEncoding> FEnc;
  bool FImpossible = false;  // the literal has no form in the encoding
  std::string FNeedle;
  bool FPrintLines;
  std::vector<KYR_stringl::TGrepMatch> FFound;  // the matches of the line, reused
  std::string FWhere;                           // and their positions as text
  String FChars;  // a line that is not ASCII, decoded, reused from line to line
  int64_t FSelected = 0;
  int64_t FLineNo = 1;
};

bool LineSearch::Search(std::string_view Text, bool More, bool AllAscii, bool HasCR) {
  if (FImpossible && !S.Invert) return false;
  const bool Blind = S.G.IgnoreCase();
  const size_t Size = Text.size();
  const LineBreaks Breaks(Text.data(), Size, HasCR);
  size_t Pos = 0, Counted = 0;
  while (Pos < Size) {
    size_t Start = Pos, From = Pos;
    if (!FNeedle.empty()) {
      // The literal is searched case-blind in the text itself: no folded copy is made.
      From = KYR_stringl::FindLiteralBytes(Text, Pos, FNeedle, Blind);
      if (From == std::string_view::npos) break;
      Start = Breaks.LineStart(Pos, From);
    }
    const size_t End = Breaks.LineEnd(From);
    // Without a literal every line is visited: one line break lies behind each new one.
    FLineNo += FNeedle.empty() ? Start > Counted : Breaks.Count(Counted, Start);
    Counted = Start;
    Pos = Breaks.NextLine(End);

    const std::string_view Line = Text.substr(Start, End - Start);
    // ASCII bytes are the characters themselves, searched as they are.
    const bool Ascii = AllAscii || IsAscii(Line);
    if (FImpossible) {
      FFound.clear();
    } else if (Ascii) {
      S.G.MatchAllLatin1(Line, FFound);
    } else {
      FChars = DecodeText(Line, Encoding());
      S.G.MatchAll(FChars, FFound);
    }
    if (FFound.empty() != S.Invert) continue;
    ++FSelected;
    if (S.FilesOnly) return false;
    if (FPrintLines) Print(Line, Ascii);
  }
  // The line numbers go on in the next window.
  if (More) FLineNo += Breaks.Count(Counted, Size);
  return true;
}

void LineSearch::Print(std::string_view Line, bool Ascii) {
  const size_t WhereSize = S.Invert ? 0 : WriteMatches(FFound, FWhere, 0);
  const KYR_runtime::TTextEncoding Enc = Ascii ? KYR_runtime::teUtf8 : Encoding();
  const bool Plain = Ascii || (Enc == KYR_runtime::teUtf8 && IsValidUtf8(Line));
  std::string Converted;
  if (!Plain) AppendAsUtf8(Converted, Line, Enc);
  const std::string_view Printed = Plain ? Line : std::string_view(Converted);
  // PREFIX LINE:START-END,...: TEXT, or under -v grep's PREFIX [LINE:]TEXT.
  char* P = S.Out.Reserve(FPrefix.size() + 24 + WhereSize + 4 + Printed.size());
  P = std::copy(FPrefix.begin(), FPrefix.end(), P);
  if (!S.Invert || S.Numbers) {
    P = WriteNumber(P, FLineNo);
    *P++ = ':';
  }
  if (!S.Invert) {
    P = std::copy_n(FWhere.data(), WhereSize, P);
    *P++ = ':';
    *P++ = ' ';
  }
  P = std::copy(Printed.begin(), Printed.end(), P);
  *P++ = '\n';
  S.Out.Commit(P);
}

// The end of the whole lines in Bytes: after the last LF, else after the last CR that
// cannot be the first half of a CR LF (AtEnd: nothing follows); 0 when there is none.
size_t WholeLines(std::string_view Bytes, bool AtEnd) {
  if (AtEnd) return Bytes.size();
  if (const size_t Lf = Bytes.rfind('\n'); Lf != std::string_view::npos) return Lf + 1;
  const size_t Cr = Bytes.rfind('\r');
  if (Cr == std::string_view::npos) return 0;
  return Cr + 1 < Bytes.size() ? Cr + 1 : (Cr == 0 ? 0 : WholeLines(Bytes.substr(0, Cr), false));
}

// Searches one window of whole lines.
bool SearchWindow(LineSearch& Search, std::string_view Window, bool More) {
  return Search.Search(Window, More, IsAscii(Window), Window.find('\r') != std::string_view::npos);
}

// Searches a file, mapped whole and looked at a window of whole lines at a time (each
// window read while it is in the cache), the pages behind given back; a line longer than
// the window widens it.
int64_t GrepFile(GrepSetup& S, const InputBytes& In) {
  LineSearch Search(S, In.Name(), [&] { return ScanEncoding(In, S.Encoding); });
  const std::string_view Text = In.View();
  Progress Bar("grep", static_cast<int64_t>(Text.size()));
  PagesBehind Behind(In);
  for (size_t Pos = 0; Pos < Text.size();) {
    size_t End = Pos;
    for (size_t Width = WindowBytes; End == Pos; Width *= 2) {
      const size_t Limit = std::min(Text.size(), Pos + Width);
      End = Pos + WholeLines(Text.substr(Pos, Limit - Pos), Limit == Text.size());
    }
    if (!SearchWindow(Search, Text.substr(Pos, End - Pos), End < Text.size())) break;
    Pos = End;
    Behind.DoneUpTo(Pos);
    Bar.Update(static_cast<int64_t>(Pos));
  }
  return Search.Selected();
}

// Searches standard input as it comes, a block at a time, holding only the block and
// the line it ends in. Its encoding (unless --encoding names one) is chosen from its
// first block.
int64_t GrepStdin(GrepSetup& S) {
  const std::string Name = PrintableName("-");
  constexpr size_t Block = WindowBytes;
  constexpr KYR_runtime::THandle StdIn = 0;
  std::string Buffer;
  std::optional<LineSearch> Search;
  bool AtEnd = false;
  while (!AtEnd) {
    const size_t Have = Buffer.size();
    Buffer.resize(Have + Block);
    const int32_t N =
        KYR_runtime::FileRead(StdIn, Buffer.data() + Have, static_cast<int32_t>(Block));
    if (N < 0) throw InputError(Name + ": cannot read");
    Buffer.resize(Have + static_cast<size_t>(N));
    AtEnd = N == 0;
    // The first block decides the encoding; a block that ends inside a line waits for more.
    if (!AtEnd && !Search && Buffer.size() < Block) continue;
    const size_t Lines = WholeLines(Buffer, AtEnd);
    if (Lines == 0 && !AtEnd) continue;
    const std::string_view Text(Buffer.data(), Lines);
    if (!Search) {
      const auto Enc = KYR_runtime::ChooseTextEncoding(Text, ParseEncoding(S.Encoding));
      Search.emplace(S, Name, [Enc] { return Enc; });
    }
    if (!SearchWindow(*Search, Text, !AtEnd)) break;
    Buffer.erase(0, Lines);
  }
  return Search ? Search->Selected() : 0;
}

// Searches one input; returns the number of selected lines.
int64_t GrepInput(GrepSetup& S, const std::string& Path) {
  const std::string Name = PrintableName(Path);
  int64_t Selected = 0;
  if (Path == "-") {
    Selected = GrepStdin(S);
  } else {
    const InputBytes In(Path);
    Selected = GrepFile(S, In);
  }
  if (S.FilesOnly) {
    if (Selected > 0) S.Out.Append(Name + "\n");
  } else if (S.Count) {
    S.Out.Append((S.ShowName ? Name + ":" : std::string()) + std::to_string(Selected) + "\n");
  }
  return Selected;
}

// Grep syntax that TGrep reads as plain characters, with what it means there; each kind
// is named once. Sets are skipped: "[|{]" means those characters in grep as well.
std::vector<std::string> LiteralGrepSyntax(std::string_view Pattern) {
  std::vector<std::string> Found;
  auto Note = [&](const std::string& What) {
    if (std::find(Found.begin(), Found.end(), What) == Found.end()) Found.push_back(What);
  };
  // The length of a counted repetition "{n}", "{n,}" or "{n,m}" at I (Close "}" or "\}").
  auto Counted = [&](size_t I, std::string_view Close) -> size_t {
    size_t J = I + 1;
    const size_t Digits = J;
    while (J < Pattern.size() && std::isdigit(static_cast<unsigned char>(Pattern[J]))) ++J;
    if (J == Digits) return 0;
    if (J < Pattern.size() && Pattern[J] == ',') ++J;
    while (J < Pattern.size() && std::isdigit(static_cast<unsigned char>(Pattern[J]))) ++J;
    return Pattern.substr(J).starts_with(Close) ? J + Close.size() - I : 0;
  };
  bool InSet = false;
  for (size_t I = 0; I < Pattern.size(); ++I) {
    const char C = Pattern[I];
    if (C == '\\' && I + 1 < Pattern.size()) {
      const char Next = Pattern[++I];
      if (InSet) continue;
      if (Next == '|') Note("'\\|' is a plain '|' here (there is no alternation)");
      if (Next == '{' && Counted(I, "\\}") > 0)
        Note("'\\{n\\}' is plain text here (there is no counted repetition)");
    } else if (InSet) {
      InSet = C != ']';
    } else if (C == '[') {
      InSet = true;
      if (I + 1 < Pattern.size() && Pattern[I + 1] == '^') ++I;
    } else if (C == '|') {
      Note("'|' is a plain character here (there is no alternation)");
    } else if (C == '{' && Counted(I, "}") > 0) {
      Note("'{n}' is plain text here (there is no counted repetition)");
    }
  }
  return Found;
}

// The pattern compiled, or std::runtime_error naming the pattern and where its error is.
void Compile(TGrep& G, const std::string& Pattern) {
  try {
    G.SetRegExp(Utf8ToString(Pattern));
  } catch (const KYR_stringl::EKYRStringlError& E) {
    const int32_t At = G.ErrorPosition();
    const std::string Place = static_cast<size_t>(At) > G.RegExp().size()
                                  ? "at the end of the pattern"
                                  : "at character " + std::to_string(At);
    throw std::runtime_error("'" + PrintableText(Pattern) + "': " + WithoutComponent(E.what()) +
                             ", " + Place);
  }
}

int RunGrep(const Args& Rest) {
  const Options Opts(
      Rest, {{"-i"}, {"-v"}, {"-c"}, {"-l"}, {"-n"}, {"-H"}, {"-h"}, {"--encoding", true}});
  const Args& Positional = Opts.Positional();
  if (Positional.empty()) throw UsageError("grep needs a pattern");
  const std::string Encoding = Opts.Value("--encoding");
  (void)ParseEncoding(Encoding);  // an unknown encoding is refused before any input is read

  TGrep G;
  G.SetIgnoreCase(Opts.Has("-i"));
  Compile(G, Positional[0]);
  for (const std::string& Warning : LiteralGrepSyntax(Positional[0]))
    ReportWarning("grep", Warning + "; see kyr help patterns");
  OutputBuffer Out;
  const Args Inputs = InputsOrStdin(Args(Positional.begin() + 1, Positional.end()));
  GrepSetup Setup{.G = G,
                  .Encoding = Encoding,
                  .Out = Out,
                  .Invert = Opts.Has("-v"),
                  .Count = Opts.Has("-c"),
                  .FilesOnly = Opts.Has("-l"),
                  .Numbers = Opts.Has("-n"),
                  .ShowName = !Opts.Has("-h") && (Opts.Has("-H") || Inputs.size() > 1)};

  bool AnySelected = false;
  bool AnyError = false;
  for (const std::string& Path : Inputs) {
    try {
      AnySelected |= GrepInput(Setup, Path) > 0;
    } catch (const InputError& E) {
      Out.Flush();
      ReportError("grep", E.what());
      AnyError = true;
    }
  }
  Out.Flush();
  return AnyError ? 2 : AnySelected ? 0 : 1;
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
    "A pattern must not start with $ * + or ?; a ^ elsewhere is an error (\\^ is a literal ^).\n"
    "| and {n} are plain characters: there is no alternation and no counted repetition.";

}  // namespace

[[maybe_unused]] const bool Registered = RegisterCommands({
    {"grep",
     {"grep [-i] [-v] [-c|-l] [-n] [-H|-h] [--encoding E] PATTERN [FILE...]",
      "print the lines that match PATTERN (TGrep syntax) as [FILE:]LINE:START-END[,...]: TEXT",
      RunGrep,
      std::string("Reads standard input when no FILE (or -) is given. A line ends at CR LF, at LF\n"
                  "or at a lone CR. Each matching line is printed with its line number and\n"
                  "START-END, the first and last character position of each match, counted from\n"
                  "1 in UTF-16 code units: a character outside the Basic Multilingual Plane\n"
                  "(most emoji) counts two. FILE: comes first when several files are searched.\n\n"
                  "options:\n"
                  "  -i            ignore case (ASCII letters)\n"
                  "  -v            select the lines that do not match; they are printed as\n"
                  "                grep prints them: [FILE:][LINE:]TEXT\n"
                  "  -c            print only the number of selected lines of each input\n"
                  "  -l            print only the names of the inputs with a selected line\n"
                  "  -n            line numbers: always part of a match line; with -v they\n"
                  "                are printed only when -n is given, as grep does\n"
                  "  -H            print the file name also when one file is searched\n"
                  "  -h            never print the file name (wins over -H)\n"
                  "  --encoding E  the input's encoding, utf-8, cp1252 (Windows-1252) or\n"
                  "                auto, the default: UTF-8 when the input starts with the\n"
                  "                UTF-8 signature or is valid UTF-8 (standard input: its\n"
                  "                first megabyte), else cp1252\n\n"
                  "Inputs are read a window at a time: memory stays the same whatever their\n"
                  "size (a single line is held whole).\n\n"
                  "Grep syntax that these patterns read as plain characters (|, \\|, {n}) is\n"
                  "searched as written, with a warning on standard error.\n\n"
                  "exit status: 0 a line was selected, 1 none was, 2 an error (e.g. a bad\n"
                  "pattern, whose message gives the character where it lies, or an\n"
                  "unreadable file).\n\n") +
          PatternHelp +
          "\n\nexamples:\n  kyr grep 'user.*failed' auth.log\n"
          "  dmesg | kyr grep -i '^usb'\n"
          "  kyr grep -c -v '^#' *.conf"}},
});

[[maybe_unused]] const bool RegisteredTopics = RegisterTopics({
    {"patterns", PatternHelp},
});

}  // namespace kyr_tool
