// The header of ASC data files, read from a named text file or from a stream.
#include "KYR_filesys_textfiles.h"

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

#include "KYR_streams_primitives.h"
#include "KYR_streams_scan.h"
#include "KYR_stringl_utils.h"
#include "internal/out_of_memory.h"

namespace KYR_filesys {

using namespace KYR_runtime;

namespace {

struct TAscOutputs {
  String& Comment;
  int32_t& FirstInt;
  int32_t& SecondInt;
  bool& Flag1;
  bool& Flag2;
  bool& Flag3;
  bool& Flag4;

  void Clear() {
    Comment.clear();
    FirstInt = SecondInt = 0;
    Flag1 = Flag2 = Flag3 = Flag4 = false;
  }
};

// The part of the flag line that decides the flags, gathered character by character so
// that a line of any length costs a few bytes: tabs become blanks, leading blanks are
// dropped, every run of blanks becomes one blank and letters are upper-cased (none of
// which changes what ParseFlags finds, as it strips blanks around each word and a word
// is broken by one blank as by many), and no more than the longest text the flags can
// span is kept (three words of at most 5 letters and TRUE, with blanks between).
class TFlagText {
 public:
  void Add(Char C) {
    if (C == u'\t') C = u' ';
    if (C == u' ' && (FText.empty() || FText.back() == u' ')) return;
    if (FText.size() < Longest) FText += UpCase(C);
  }
  [[nodiscard]] const String& Text() const { return FText; }

 private:
  static constexpr size_t Longest = 3 * 6 + 4;
  String FText;
};

// Parses the flag line: three words TRUE or FALSE, then an optional TRUE. The words are
// recognised by their first letters, so they need no separator.
int32_t ParseFlags(const String& Line, TAscOutputs& Out) {
  String S =
      KYR_stringl::StripLTBlanks(UpperCase(KYR_stringl::ReplaceCharInString(Line, u'\t', u' ')));
  for (bool* Flag : {&Out.Flag1, &Out.Flag2, &Out.Flag3}) {
    if (S.starts_with(u"TRUE")) {
      *Flag = true;
      S.erase(0, 4);
    } else if (S.starts_with(u"FALSE")) {
      *Flag = false;
      S.erase(0, 5);
    } else {
      return ascBadFlag;
    }
    S = KYR_stringl::StripLTBlanks(S);
  }
  Out.Flag4 = S.starts_with(u"TRUE");
  return ascHeaderOk;
}

int32_t CommentCode(const String& Comment) {
  return Comment.find(u'\n') != String::npos ? ascLineFeedInComment : ascHeaderOk;
}

// Reads an integer as the runtime reads one from a text file, then skips the rest of its
// line; false when no integer could be read.
bool ReadIntegerLine(TextFile& F, int32_t& Value) {
  {
    IOCheckingOff Unchecked;
    Read(F, Value);
    if (IOResult() != 0) return false;
  }
  SkipLn(F);
  return true;
}

// Reads the flag line of a text file without holding more of it than TFlagText keeps.
String ReadFlagLine(TextFile& F) {
  TFlagText Flags;
  while (!Eoln(F)) Flags.Add(ReadChar(F));
  SkipLn(F);
  return Flags.Text();
}

// Reads the next line of the stream as ReadLnStream does in line-end mode 0 (it ends at
// a line feed; other control characters than the tab are dropped), one byte at a time so
// that the stream is left right after it, and hands each character kept to Keep. False
// when the stream ended before a line feed.
template <class TKeep>
bool PassStreamLine(TStream& Stream, TKeep&& Keep) {
  uint8_t B = 0;
  while (Stream.Read(&B, 1) == 1) {
    if (B == 10) return true;
    if (B >= 32 || B == 9) Keep(static_cast<Char>(B));
  }
  return false;
}

// The part of an integer line that decides the value ScanStreamDecimal reads from it:
// blanks before the number dropped, then the sign and no more than the last 32 digits.
// The scanner's value wraps modulo 2^32 and 10^32 is a multiple of 2^32, so the digits
// before the last 32 do not change it. Blank tells whether the line held only blanks.
class TIntegerText {
 public:
  void Add(Char C) {
    if (FDone) return;
    if (FText.empty() && C == u' ') return;
    FBlank = false;
    const bool Digit = C >= u'0' && C <= u'9';
    const bool Sign = FText.empty() && (C == u'-' || C == u'+');
    if (!Digit && !Sign) {
      FDone = true;
      return;
    }
    FText += C;
    const size_t First = FText[0] == u'-' || FText[0] == u'+' ? 1 : 0;
    if (FText.size() - First > MaxDigits) FText.erase(First, 1);
  }
  [[nodiscard]] bool Blank() const { return FBlank; }
  [[nodiscard]] const String& Text() const { return FText; }

 private:
  static constexpr size_t MaxDigits = 32;
  String FText;
  bool FBlank = true;
  bool FDone = false;
};

// Reads the line of an integer: blank lines are skipped (as the decimal scanner skips
// blanks and line breaks), then the number is taken from the start of the line. Going
// by lines keeps the stream on line boundaries: the scanner alone would also consume the
// line feed right after the digits, and the rest of the line skipped after it would then
// be the next line.
int32_t ReadIntegerLine(TStream& Stream) {
  TIntegerText Number;
  bool More = true;
  while (More && Number.Blank()) {
    Number = TIntegerText();
    More = PassStreamLine(Stream, [&](Char C) { Number.Add(C); });
  }
  std::string Bytes(Number.Text().begin(), Number.Text().end());
  const std::unique_ptr<TStringStream> Text = TStringStream::FromBytes(Bytes);
  return KYR_streams::ScanStreamDecimal(*Text);
}

}  // namespace

int32_t ReadHeaderOfASC(const String& FileName, String& Comment, int32_t& FirstInt,
                        int32_t& SecondInt, bool& Flag1, bool& Flag2, bool& Flag3, bool& Flag4,
                        TTextEncoding Encoding) {
  TAscOutputs Out{Comment, FirstInt, SecondInt, Flag1, Flag2, Flag3, Flag4};
  Out.Clear();
  IOCheckingOn Checked;
  TextFile F;
  SetTextEncoding(F, Encoding);
  AssignFile(F, FileName);
  Reset(F);
  // The comment is returned whole: a line too long for the memory is an error.
  detail::ReportingMemory(FileName, [&] { ReadLn(F, Comment); });
  int32_t Result = CommentCode(Comment);
  if (!ReadIntegerLine(F, FirstInt)) Result = ascBadFirstInt;
  if (Result == ascHeaderOk && !ReadIntegerLine(F, SecondInt)) Result = ascBadSecondInt;
  if (Result == ascHeaderOk) Result = ParseFlags(ReadFlagLine(F), Out);
  CloseFile(F);
  return Result;
}

namespace {

// The stream form; the comment's bytes keep their codes without an Encoding.
int32_t ReadStreamHeader(TStream& Stream, TAscOutputs& Out, std::optional<TTextEncoding> Encoding) {
  String& Comment = Out.Comment;
  Out.Clear();
  bool End = false;
  detail::ReportingMemory(u"the comment line of a stream", [&] {
    if (Encoding)
      KYR_streams::ReadLnStream(Stream, Comment, End, 0, *Encoding);
    else
      KYR_streams::ReadLnStream(Stream, Comment, End, 0);
  });
  int32_t Result = CommentCode(Comment);
  Out.FirstInt = ReadIntegerLine(Stream);
  if (Result != ascHeaderOk) return Result;
  Out.SecondInt = ReadIntegerLine(Stream);
  TFlagText Flags;
  PassStreamLine(Stream, [&](Char C) { Flags.Add(C); });
  return ParseFlags(Flags.Text(), Out);
}

}  // namespace

int32_t ReadHeaderOfASC(TStream& Stream, String& Comment, int32_t& FirstInt, int32_t& SecondInt,
                        bool& Flag1, bool& Flag2, bool& Flag3, bool& Flag4) {
  TAscOutputs Out{Comment, FirstInt, SecondInt, Flag1, Flag2, Flag3, Flag4};
  return ReadStreamHeader(Stream, Out, std::nullopt);
}

int32_t ReadHeaderOfASC(TStream& Stream, String& Comment, int32_t& FirstInt, int32_t& SecondInt,
                        bool& Flag1, bool& Flag2, bool& Flag3, bool& Flag4,
                        TTextEncoding Encoding) {
  TAscOutputs Out{Comment, FirstInt, SecondInt, Flag1, Flag2, Flag3, Flag4};
  return ReadStreamHeader(Stream, Out, Encoding);
}

}  // namespace KYR_filesys
