// The header of ASC data files, read from a named text file or from a stream.
#include "KYR_filesys_textfiles.h"

#include <initializer_list>
#include <memory>
#include <string>

#include "KYR_streams_primitives.h"
#include "KYR_streams_scan.h"
#include "KYR_stringl_utils.h"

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

bool IsBlankLine(const String& Line) {
  return Line.find_first_not_of(u' ') == String::npos;
}

// Reads the line of an integer: blank lines are skipped (as the decimal scanner skips
// blanks and line breaks), then the line is read whole and its number taken from its
// start. Reading the line first keeps the stream on line boundaries: the scanner alone
// would also consume the line feed right after the digits, and the rest of the line
// skipped after it would then be the next line.
int32_t ReadIntegerLine(TStream& Stream) {
  String Line;
  bool End = false;
  do {
    KYR_streams::ReadLnStream(Stream, Line, End, 0);
  } while (!End && IsBlankLine(Line));
  std::string Bytes(Line.size(), '\0');
  for (size_t I = 0; I < Line.size(); ++I) Bytes[I] = static_cast<char>(Line[I] & 0xFF);
  const std::unique_ptr<TStringStream> Text = TStringStream::FromBytes(Bytes);
  return KYR_streams::ScanStreamDecimal(*Text);
}

}  // namespace

int32_t ReadHeaderOfASC(const String& FileName, String& Comment, int32_t& FirstInt,
                        int32_t& SecondInt, bool& Flag1, bool& Flag2, bool& Flag3, bool& Flag4) {
  TAscOutputs Out{Comment, FirstInt, SecondInt, Flag1, Flag2, Flag3, Flag4};
  Out.Clear();
  IOCheckingOn Checked;
  TextFile F;
  AssignFile(F, FileName);
  Reset(F);
  ReadLn(F, Comment);
  int32_t Result = CommentCode(Comment);
  if (!ReadIntegerLine(F, FirstInt)) Result = ascBadFirstInt;
  if (Result == ascHeaderOk && !ReadIntegerLine(F, SecondInt)) Result = ascBadSecondInt;
  if (Result == ascHeaderOk) Result = ParseFlags(ReadLn(F), Out);
  CloseFile(F);
  return Result;
}

int32_t ReadHeaderOfASC(TStream& Stream, String& Comment, int32_t& FirstInt, int32_t& SecondInt,
                        bool& Flag1, bool& Flag2, bool& Flag3, bool& Flag4) {
  TAscOutputs Out{Comment, FirstInt, SecondInt, Flag1, Flag2, Flag3, Flag4};
  Out.Clear();
  bool End = false;
  KYR_streams::ReadLnStream(Stream, Comment, End, 0);
  int32_t Result = CommentCode(Comment);
  FirstInt = ReadIntegerLine(Stream);
  if (Result != ascHeaderOk) return Result;
  SecondInt = ReadIntegerLine(Stream);
  String Flags;
  KYR_streams::ReadLnStream(Stream, Flags, End, 0);
  return ParseFlags(Flags, Out);
}

}  // namespace KYR_filesys
