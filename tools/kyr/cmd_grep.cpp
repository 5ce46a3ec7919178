// `kyr grep`: searches text with the library's regular-expression matcher.
//
// Each input is read whole. When the pattern holds a literal that every matching line
// must contain, the whole input is searched for that literal first (case-blind under
// -i, without a folded copy) and only the lines holding it are tried; otherwise every
// line is. TGrep lists all matches of a line in one call: over the line's bytes when
// they are ASCII, else over the line decoded into one reused string.
#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The number of bytes C in [P, P + N), sixteen at a time.
int64_t CountByte(const char* P, size_t N, char C) {
  int64_t Count = 0;
  size_t I = 0;
#if defined(__SSE2__)
  const __m128i VC = _mm_set1_epi8(C);
  while (N - I >= 16) {
    // Up to 255 blocks add into byte counters before they are summed.
    const size_t Blocks = std::min<size_t>((N - I) / 16, 255);
    __m128i Acc = _mm_setzero_si128();
    for (size_t B = 0; B < Blocks; ++B, I += 16)
      Acc = _mm_sub_epi8(
          Acc, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(P + I)), VC));
    const __m128i Sums = _mm_sad_epu8(Acc, _mm_setzero_si128());
    Count += _mm_cvtsi128_si32(Sums) + _mm_cvtsi128_si32(_mm_unpackhi_epi64(Sums, Sums));
  }
#endif
  for (; I < N; ++I) Count += P[I] == C;
  return Count;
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
std::string EncodeLiteral(const String& Literal, TextEncoding Enc, bool& Impossible) {
  Impossible = false;
  if (Literal.find_first_of(u"\r\n") != String::npos) {
    Impossible = true;
    return {};
  }
  if (Enc == TextEncoding::Utf8) {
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
    if (!FHasCR) return CountByte(FText + From, To - From, '\n');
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
  // ASCII is valid UTF-8: no second look at an ASCII input to choose its encoding.
  const bool AllAscii = IsAscii(Text);
  const TextEncoding Enc = ChooseEncoding(S.EncodingOption, AllAscii ? std::string_view() : Text);
  bool Impossible = false;
  const std::string Needle = EncodeLiteral(S.G.RequiredLiteral(), Enc, Impossible);
  if (Impossible) return 0;
  // Chosen by content, UTF-8 means every line is valid UTF-8 and is printed as it is.
  const bool AllUtf8 =
      Enc == TextEncoding::Utf8 && (AllAscii || S.EncodingOption.empty() || IsValidUtf8(Text));
  const bool Blind = S.G.IgnoreCase();

  const size_t Size = Text.size();
  const LineBreaks Breaks(Text.data(), Size);
  const std::string Prefix = In.Name() + ":";
  Progress Bar("grep", static_cast<int64_t>(Size));
  std::vector<KYR_stringl::TGrepMatch> Found;  // the matches of the line, reused
  std::string Where;                           // and their positions as text
  String Chars;  // a line that is not ASCII, decoded, reused from line to line
  int64_t Matches = 0, LineNo = 1;
  size_t Pos = 0, Counted = 0, Shown = 0;
  while (Pos < Size) {
    size_t Start = Pos, From = Pos;
    if (!Needle.empty()) {
      // The literal is searched case-blind in the text itself: no folded copy is made.
      From = KYR_stringl::FindLiteralBytes(Text, Pos, Needle, Blind);
      if (From == std::string_view::npos) break;
      Start = Breaks.LineStart(Pos, From);
    }
    const size_t End = Breaks.LineEnd(From);
    // Without a literal every line is visited: one line break lies behind each new one.
    LineNo += Needle.empty() ? Start > Counted : Breaks.Count(Counted, Start);
    Counted = Start;
    Pos = Breaks.NextLine(End);

    const std::string_view Line = Text.substr(Start, End - Start);
    // ASCII bytes are the characters themselves, searched as they are.
    const bool Ascii = AllAscii || IsAscii(Line);
    if (Ascii) {
      S.G.MatchAllLatin1(Line, Found);
    } else {
      Chars = DecodeText(Line, Enc);
      S.G.MatchAll(Chars, Found);
    }
    if (Pos - Shown > (1u << 20)) {
      Bar.Update(static_cast<int64_t>(Pos));
      Shown = Pos;
    }
    if (Found.empty()) continue;
    const size_t WhereSize = WriteMatches(Found, Where, 0);
    ++Matches;
    const bool Plain = Ascii || (Enc == TextEncoding::Utf8 && (AllUtf8 || IsValidUtf8(Line)));
    std::string Converted;
    if (!Plain) AppendAsUtf8(Converted, Line, Enc);
    const std::string_view Printed = Plain ? Line : std::string_view(Converted);
    char* P = S.Out.Reserve(Prefix.size() + 24 + WhereSize + 3 + Printed.size());
    P = std::copy(Prefix.begin(), Prefix.end(), P);
    P = WriteNumber(P, LineNo);
    *P++ = ':';
    P = std::copy_n(Where.data(), WhereSize, P);
    *P++ = ':';
    *P++ = ' ';
    P = std::copy(Printed.begin(), Printed.end(), P);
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
      std::string("Reads standard input when no FILE (or -) is given. A line ends at CR LF, at LF\n"
                  "or at a lone CR. START-END are the first and last character position of each\n"
                  "match, counted from 1 in UTF-16 code units: a character outside the Basic\n"
                  "Multilingual Plane (most emoji) counts two.\n\n"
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
