#include "KYR_filesys_textfiles.h"

#include "KYR_filesys_error.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Expect.h"
#include "PeakMemory.h"
#include "TempDir.h"
#include "runtime/sys/sys_faults.h"

using namespace KYR_runtime;
using namespace KYR_filesys;
using kyr_test::TempDir;
using namespace std::string_literals;
using KYR_runtime::detail::sys::TFaultPlan;
using KYR_runtime::detail::sys::TFaultScope;
using KYR_runtime::detail::sys::TSysOp;

namespace {

std::string U(const String& S) {
  return StringToUtf8(S);
}

}  // namespace

// --- Signatures -----------------------------------------------------------------------

TEST(CheckTextFileType, SignatureTable) {
  struct Case {
    std::string Bytes;
    TTextfileType Expected;
  } Cases[] = {
      {"", tftUnknown},
      {"plain text", tftUnknown},
      {"\xEF\xBB\xBFtext", tftUTF8},
      {"\xEF\xBB\xBF", tftUTF8},
      {"\xC3\xA4 utf-8 without signature", tftUnknown},
      {"\xEF\xBB", tftUnknown},
      {std::string("\xFF\xFE\0\0", 4), tftUnicode4_le},
      {"\xFF\xFE", tftUnicode4_le},  // the missing bytes read as zeros
      {std::string("\xFF\xFE"
                   "A\0",
                   4),
       tftUnicode_le},
      {std::string("\xFF\xFE\0", 3), tftUnicode4_le},
      {"\xFE\xFF", tftUnicode_be},
      {std::string("\xFE\xFF\0A", 4), tftUnicode_be},
      {std::string("\0\0\xFE\xFF", 4), tftUnicode4_be},
      {std::string("\0\0\xFE", 3), tftUnknown},
      {"{\\rtf1\\ansi", tftRTF},
      {"{\\r", tftRTF},
      {"{\\R", tftUnknown},
  };
  TempDir T;
  for (const Case& C : Cases) {
    const std::string Path = T.Write("f", C.Bytes);
    EXPECT_EQ(CheckTextFileType(Utf8ToString(Path)), C.Expected) << testing::PrintToString(C.Bytes);
    EXPECT_EQ(TextFileTypeOfBytes(C.Bytes), C.Expected) << testing::PrintToString(C.Bytes);
  }
}

TEST(CheckTextFileType, ReadsWhateverTheFileModeAndRaisesForMissingFiles) {
  TempDir T;
  const std::string Path = T.Write("f", "\xEF\xBB\xBFx");
  ASSERT_EQ(chmod(Path.c_str(), 0444), 0);
  const uint8_t Saved = FileMode;
  FileMode = 1;  // write only: the signature is read all the same
  EXPECT_EQ(CheckTextFileType(Utf8ToString(Path)), tftUTF8);
  EXPECT_EQ(FileMode, 1);
  FileMode = Saved;
  EXPECT_THROW((void)CheckTextFileType(T.FileS("missing")), EInOutError);
  EXPECT_THROW((void)CheckTextFileType(Utf8ToString(T.Path())), EInOutError);
  {
    // Raises even with checking off, and the caller's pending code stays.
    IOCheckingOff Off;
    TextFile F;
    AssignFile(F, T.FileS("missing"));
    Reset(F);
    EXPECT_THROW((void)CheckTextFileType(T.FileS("missing")), EInOutError);
    EXPECT_EQ(CheckTextFileType(Utf8ToString(Path)), tftUTF8);
    EXPECT_EQ(IOResult(), ioFileNotFound);
  }
  // A failing read of the signature is ignored: what was read stays, the rest is zero.
  TFaultPlan Plan;
  Plan.Fail(TSysOp::Read, EIO);
  TFaultScope Scope(Plan);
  EXPECT_EQ(CheckTextFileType(Utf8ToString(Path)), tftUnknown);
}

// --- Lines ------------------------------------------------------------------------------

TEST(CountLinesInTextFile, CountsEveryLineBreakStyle) {
  struct Case {
    std::string Bytes;
    int32_t Lines;
  } Cases[] = {
      {"", 0},           {"a", 1},       {"a\r\nb", 2},     {"a\r\nb\r\n", 2},
      {"a\nb\n", 2},     {"a\rb", 2},    {"\r\n\r\n", 2},   {"\n\n\n", 3},
      {"a\r\n\r\nb", 3}, {"x\n\r\n", 2}, {"\xFF\0\x01", 1},
  };
  TempDir T;
  for (const Case& C : Cases) {
    T.Write("f", C.Bytes);
    EXPECT_EQ(CountLinesInTextFile(T.FileS("f")), C.Lines) << testing::PrintToString(C.Bytes);
  }
  EXPECT_THROW((void)CountLinesInTextFile(T.FileS("missing")), EInOutError);
}

TEST(CountLinesInTextFile, OpenFileIsCountedFromItsStartAndLeftThere) {
  TempDir T;
  T.Write("f", "one\r\ntwo\r\nthree");
  TextFile F;
  AssignFile(F, T.FileS("f"));
  Reset(F);
  EXPECT_EQ(ReadLn(F), u"one");
  EXPECT_EQ(CountLinesInTextFile(F), 3);
  EXPECT_EQ(ReadLn(F), u"one");
  CloseFile(F);
}

TEST(AppendToTextFile, CreatesAppendsAndNeverTruncates) {
  TempDir T;
  const String Name = T.FileS("log.txt");
  AppendToTextFile(Name, u"first");
  AppendToTextFile(Name, u"zweite \u00E4");
  EXPECT_EQ(T.Read("log.txt"), "first\r\nzweite \xE4\r\n");
  TStringList Lines{u"a", u"", u"b"};
  AppendToTextFile(Name, &Lines);
  EXPECT_EQ(T.Read("log.txt"), "first\r\nzweite \xE4\r\na\r\n\r\nb\r\n");

  TStringList Empty;
  AppendToTextFile(T.FileS("empty.txt"), &Empty);
  EXPECT_EQ(T.Read("empty.txt"), "");
  EXPECT_TRUE(FileExists(T.FileS("empty.txt")));
  AppendToTextFile(T.FileS("null.txt"), nullptr);
  EXPECT_FALSE(FileExists(T.FileS("null.txt")));

  T.Write("keep.txt", "old\r\n");
  {
    // A failure to open an existing file for appending does not make it a new one.
    TFaultPlan Plan;
    Plan.Fail(TSysOp::Open, EIO);
    TFaultScope Scope(Plan);
    AppendToTextFile(T.FileS("keep.txt"), u"new");
  }
  EXPECT_EQ(T.Read("keep.txt"), "old\r\nnew\r\n");
  {
    TFaultPlan Plan;
    Plan.Fail(TSysOp::Open, EIO, TFaultPlan::Every);
    TFaultScope Scope(Plan);
    EXPECT_THROW(AppendToTextFile(T.FileS("keep.txt"), u"lost"), EInOutError);
  }
  EXPECT_EQ(T.Read("keep.txt"), "old\r\nnew\r\n");
  EXPECT_THROW(AppendToTextFile(T.FileS("no/dir/x.txt"), u"x"), EInOutError);
}

// --- Searching ----------------------------------------------------------------------------

TEST(DetectStringInFile, PositionInTheJoinedLinesWithinTheLimit) {
  TempDir T;
  T.Write("f", "abc\r\nxyz\nAbcabc\n");
  struct Case {
    String Search;
    bool IgnoreCase;
    int32_t Max;
    int32_t Expected;
  } Cases[] = {
      {u"y", false, 10, 5},    {u"y", false, 4, 0},    {u"y", false, 5, 5},
      {u"", false, 100, 0},    {u"Y", false, 10, 0},   {u"Y", true, 10, 5},
      {u"cx", false, 100, 0},  // spans a line break
      {u"Abc", false, 100, 7}, {u"bc", false, 100, 2}, {u"c", false, 100, 3},
      {u"ca", false, 100, 9},  {u"zz", false, 100, 0}, {u"a", false, 0, 0},
  };
  for (const Case& C : Cases)
    EXPECT_EQ(DetectStringInFile(T.FileS("f"), C.Search, C.IgnoreCase, C.Max), C.Expected)
        << U(C.Search) << " " << C.IgnoreCase << " " << C.Max;
  // ASCII folding only.
  T.Write("g", "x\xE4y\n");
  EXPECT_EQ(DetectStringInFile(T.FileS("g"), u"\u00C4", true, 10), 0);
  EXPECT_EQ(DetectStringInFile(T.FileS("g"), u"\u00E4", true, 10), 2);
  EXPECT_THROW((void)DetectStringInFile(T.FileS("missing"), u"", false, 1), EInOutError);
}

// The search holds a window of a line, not the line: a long line costs no more memory
// than a short one, and an endless one (a device) ends the search once MaxChars
// characters are behind it. The positions around the window's edges stay exact.
TEST(DetectStringInFile, LongLinesAreSearchedWithoutHoldingThem) {
  TempDir T;
  constexpr size_t Long = 2u << 20;
  const std::string Line = std::string(Long, 'a') + "Needle" + std::string(70000, 'b');
  T.Write("long", "xy\n" + Line + "\nNeedle\n");
  struct Case {
    String Search;
    bool IgnoreCase;
    int32_t Max;
    int32_t Expected;
  } Cases[] = {
      {u"Needle", false, 100, 0},
      {u"needle", true, 2 + int32_t{Long} + 1, 2 + int32_t{Long} + 1},
      {u"needle", true, 2 + int32_t{Long}, 0},  // starts one character too late
      {u"needle", false, INT32_MAX, 0},         // only the first occurrence of a line counts
      {u"Needle", false, INT32_MAX, 2 + int32_t{Long} + 1},
      {u"bbbbbb", false, INT32_MAX, 2 + int32_t{Long} + 7},
      {u"eb", false, INT32_MAX, 2 + int32_t{Long} + 6},
  };
  for (const Case& C : Cases) {
    kyr_test::TPeakMemory Peak;
    EXPECT_EQ(DetectStringInFile(T.FileS("long"), C.Search, C.IgnoreCase, C.Max), C.Expected)
        << U(C.Search) << " " << C.Max;
    // Holding the line would take twice its length (UTF-16); the bound leaves room for
    // the noise of a resident-size measure.
    EXPECT_LT(Peak.Growth(), int64_t{2} << 20) << U(C.Search) << " " << C.Max;
  }
  EXPECT_EQ(DetectStringInFile(u"/dev/zero", u"x", false, 100), 0);
  EXPECT_EQ(DetectStringInFile(u"/dev/zero", String(3, u'\0'), false, 100), 1);
}

TEST(FindFirstMatchInTextFile, FoldsEveryLetterAndReturnsTheLineAsRead) {
  TempDir T;
  T.Write("f",
          "first\r\nxx\xE4"
          "b yy\r\nlast \xC4"
          "B\r\n");
  String Line = u"stale";
  EXPECT_EQ(FindFirstMatchInTextFile(T.FileS("f"), u"\u00C4B", true, Line), 3);
  EXPECT_EQ(Line, u"xx\u00E4b yy");
  EXPECT_EQ(FindFirstMatchInTextFile(T.FileS("f"), u"\u00C4B", false, Line), 6);
  EXPECT_EQ(Line, u"last \u00C4B");
  EXPECT_EQ(FindFirstMatchInTextFile(T.FileS("f"), u"none", true, Line), 0);
  EXPECT_EQ(Line, u"");
  EXPECT_EQ(FindFirstMatchInTextFile(T.FileS("f"), u"", false, Line), 0);
  EXPECT_THROW((void)FindFirstMatchInTextFile(T.FileS("missing"), u"x", false, Line), EInOutError);
}

// The search, the position and the line follow the file's encoding: the same text
// stored as Windows-1252 and as UTF-8 (with and without a signature) is found at the
// same place once the encoding is known, asked for or decided; read as Windows-1252, the
// UTF-8 file's "\u00E4" is two other characters and the case-blind search misses it.
TEST(FindFirstMatchInTextFile, FollowsTheFilesEncoding) {
  struct Case {
    std::string Bytes;
    TTextEncoding Encoding;
    int32_t Found;     // case-blind "\u00C4B"
    int32_t Detected;  // DetectStringInFile of "b" (ASCII case-blind), maximum 20
  } Cases[] = {
      {"\x80\r\nxx\xE4"
       "b yy\r\n",
       teAuto, 3, 5},
      {"\xE2\x82\xAC\r\nxx\xC3\xA4"
       "b yy\r\n",
       teAuto, 3, 5},
      {"\xEF\xBB\xBF\xE2\x82\xAC\r\nxx\xC3\xA4"
       "b yy\r\n",
       teAuto, 3, 5},
      {"\xE2\x82\xAC\r\nxx\xC3\xA4"
       "b yy\r\n",
       teUtf8, 3, 5},
      {"\xE2\x82\xAC\r\nxx\xC3\xA4"
       "b yy\r\n",
       teCp1252, 0, 8},
  };
  TempDir T;
  for (const Case& C : Cases) {
    SCOPED_TRACE(::testing::PrintToString(C.Bytes) + " " + TextEncodingName(C.Encoding));
    T.Write("f", C.Bytes);
    String Line;
    EXPECT_EQ(FindFirstMatchInTextFile(T.FileS("f"), u"\u00C4B", true, Line, C.Encoding), C.Found);
    EXPECT_EQ(Line, C.Found > 0 ? u"xx\u00E4b yy" : u"");
    EXPECT_EQ(DetectStringInFile(T.FileS("f"), u"B", true, 20, C.Encoding), C.Detected);
  }
  // The process-wide default applies when no encoding is given.
  T.Write("f",
          "xx\xC3\xA4"
          "b\r\n");
  String Line;
  EXPECT_EQ(FindFirstMatchInTextFile(T.FileS("f"), u"\u00C4B", true, Line), 0);
  SetDefaultTextEncoding(teAuto);
  const int32_t Found = FindFirstMatchInTextFile(T.FileS("f"), u"\u00C4B", true, Line);
  SetDefaultTextEncoding(teCp1252);
  EXPECT_EQ(Found, 3);
}

// Appended lines take the encoding of the file they go to; a new file is written in the
// encoding asked for (UTF-8 for teAuto).
TEST(AppendToTextFile, WritesInTheFilesEncoding) {
  TempDir T;
  T.Write("ansi", "caf\xE9\r\n");
  T.Write("utf", "caf\xC3\xA9\r\n");
  AppendToTextFile(T.FileS("ansi"), u"\u00E4\u20AC", teAuto);
  AppendToTextFile(T.FileS("utf"), u"\u00E4\u20AC", teAuto);
  AppendToTextFile(T.FileS("new"), u"\u00E4\u20AC", teAuto);
  AppendToTextFile(T.FileS("old"), u"\u00E4\u20AC");
  EXPECT_EQ(T.Read("ansi"), "caf\xE9\r\n\xE4\x80\r\n");
  EXPECT_EQ(T.Read("utf"), "caf\xC3\xA9\r\n\xC3\xA4\xE2\x82\xAC\r\n");
  EXPECT_EQ(T.Read("new"), "\xC3\xA4\xE2\x82\xAC\r\n");
  EXPECT_EQ(T.Read("old"), "\xE4\x80\r\n");  // the default: Windows-1252
}

TEST(ReadNextWordInTextFile, WordsSeparatedByBlanksAndControlCharacters) {
  TempDir T;
  T.Write("f", "two words");
  T.Write("g", "  \t\r\none\x01two\r\n\r\n  \xE4\x7F\x1Bthree   ");
  TextFile F;
  AssignFile(F, T.FileS("f"));
  Reset(F);
  EXPECT_EQ(ReadNextWordInTextFile(F), u"two");
  EXPECT_EQ(ReadNextWordInTextFile(F), u"words");
  EXPECT_EQ(ReadNextWordInTextFile(F), u"");
  EXPECT_EQ(ReadNextWordInTextFile(F), u"");
  CloseFile(F);
  AssignFile(F, T.FileS("g"));
  Reset(F);
  EXPECT_EQ(ReadNextWordInTextFile(F), u"one");
  EXPECT_EQ(ReadNextWordInTextFile(F), u"two");
  EXPECT_EQ(ReadNextWordInTextFile(F), u"\u00E4\x7F");
  EXPECT_EQ(ReadNextWordInTextFile(F), u"three");
  EXPECT_EQ(ReadNextWordInTextFile(F), u"");
  CloseFile(F);
}

// --- ASC header ---------------------------------------------------------------------------

namespace {

struct THeader {
  int32_t Result = 99;
  std::string Comment;
  int32_t First = -99, Second = -99;
  std::string Flags;  // "TFTF"

  bool operator==(const THeader&) const = default;
};

void PrintTo(const THeader& H, std::ostream* Os) {
  *Os << "{" << H.Result << ", \"" << H.Comment << "\", " << H.First << ", " << H.Second << ", "
      << H.Flags << "}";
}

THeader Pack(int32_t Result, const String& Comment, int32_t First, int32_t Second,
             const bool (&Flags)[4]) {
  THeader H{Result, U(Comment), First, Second, ""};
  for (bool B : Flags) H.Flags += B ? 'T' : 'F';
  return H;
}

THeader FromFile(const String& Name) {
  String Comment = u"stale";
  int32_t First = -99, Second = -99;
  bool F[4] = {true, true, true, true};
  const int32_t R = ReadHeaderOfASC(Name, Comment, First, Second, F[0], F[1], F[2], F[3]);
  return Pack(R, Comment, First, Second, F);
}

THeader FromStream(TStream& Stream) {
  String Comment = u"stale";
  int32_t First = -99, Second = -99;
  bool F[4] = {true, true, true, true};
  const int32_t R = ReadHeaderOfASC(Stream, Comment, First, Second, F[0], F[1], F[2], F[3]);
  return Pack(R, Comment, First, Second, F);
}

}  // namespace

TEST(ReadHeaderOfASC, BothFormsOnOneTable) {
  struct Case {
    std::string Bytes;
    THeader File, Stream;
  } Cases[] = {
      {"comment\r\n12\r\n34\r\ntrue\tfalse  TRUE\r\ndata\r\n",
       {0, "comment", 12, 34, "TFTF"},
       {0, "comment", 12, 34, "TFTF"}},
      // Line feeds alone: the stream form stays on its lines.
      {"c\n12\n34\ntrue\tfalse  TRUE\ndata\n", {0, "c", 12, 34, "TFTF"}, {0, "c", 12, 34, "TFTF"}},
      {"c\n1 rest\n-2 more\nFALSE FALSE FALSE\n", {0, "c", 1, -2, "FFFF"}, {0, "c", 1, -2, "FFFF"}},
      {"c\n1\n2\nTRUEFALSETRUETRUE", {0, "c", 1, 2, "TFTT"}, {0, "c", 1, 2, "TFTT"}},
      {"c\n1\n2\n TRUE TRUE TRUE FALSE ", {0, "c", 1, 2, "TTTF"}, {0, "c", 1, 2, "TTTF"}},
      {"c\n1\n2\ntrue true true", {0, "c", 1, 2, "TTTF"}, {0, "c", 1, 2, "TTTF"}},
      {"c\n1\n2\nTRUE MAYBE\n", {-3, "c", 1, 2, "TFFF"}, {-3, "c", 1, 2, "TFFF"}},
      {"c\n1\n2\nTRUEX FALSE\n", {-3, "c", 1, 2, "TFFF"}, {-3, "c", 1, 2, "TFFF"}},
      {"c\n1\n2\nFALSE TRUE\n", {-3, "c", 1, 2, "FTFF"}, {-3, "c", 1, 2, "FTFF"}},
      // Blank lines before a number are skipped by both readers.
      {"c\n\n  7\n8\nTRUE TRUE TRUE\n", {0, "c", 7, 8, "TTTF"}, {0, "c", 7, 8, "TTTF"}},
      // Numbers: the file form wants a whole integer, the stream form takes the digits.
      {"c\nabc\n2\nTRUE TRUE TRUE\n", {-1, "c", 0, 0, "FFFF"}, {0, "c", 0, 2, "TTTF"}},
      {"c\n42abc\n2\nTRUE TRUE TRUE\n", {-1, "c", 0, 0, "FFFF"}, {0, "c", 42, 2, "TTTF"}},
      {"c\n1\nxyz\nTRUE TRUE TRUE\n", {-2, "c", 1, 0, "FFFF"}, {0, "c", 1, 0, "TTTF"}},
      {"c\n\t5\n6\nTRUE TRUE TRUE\n", {0, "c", 5, 6, "TTTF"}, {0, "c", 0, 6, "TTTF"}},
      {"c\n99999999999\n2\nTRUE TRUE TRUE\n",
       {-1, "c", 0, 0, "FFFF"},
       {0, "c", static_cast<int32_t>(99999999999 % 4294967296), 2, "TTTF"}},
      // Damaged and short inputs.
      {"", {-1, "", 0, 0, "FFFF"}, {-3, "", 0, 0, "FFFF"}},
      {"only a comment",
       {-1, "only a comment", 0, 0, "FFFF"},
       {-3, "only a comment", 0, 0, "FFFF"}},
      {"c\n1\n", {-2, "c", 1, 0, "FFFF"}, {-3, "c", 1, 0, "FFFF"}},
      {"\0\xFF\x01x\n1\n2\nTRUE\0 TRUE TRUE\n"s,
       {-3, "\0\xC3\xBF\x01x"s, 1, 2, "TFFF"},
       {0, "\xC3\xBFx", 1, 2, "TTTF"}},
  };
  TempDir T;
  for (const Case& C : Cases) {
    T.Write("h.asc", C.Bytes);
    EXPECT_EQ(FromFile(T.FileS("h.asc")), C.File) << testing::PrintToString(C.Bytes);
    auto Stream = TStringStream::FromBytes(C.Bytes);
    EXPECT_EQ(FromStream(*Stream), C.Stream) << testing::PrintToString(C.Bytes);
  }
}

TEST(ReadHeaderOfASC, StreamIsLeftAfterLineFourAndMissingFilesRaise) {
  auto Stream = TStringStream::FromBytes("c\r\n1\r\n2\r\nTRUE TRUE TRUE\r\n3.5 4.5\r\n");
  EXPECT_EQ(FromStream(*Stream).Result, 0);
  char Rest[4] = {};
  EXPECT_EQ(Stream->Read(Rest, 3), 3);
  EXPECT_EQ(std::string(Rest, 3), "3.5");
  TempDir T;
  EXPECT_THROW((void)FromFile(T.FileS("missing.asc")), EInOutError);
}

// Lines 2 to 4 each decide a number or the flags: however long they are, only what
// decides that is held (the comment alone is returned whole). The results stay those of
// the whole lines: blanks before a number skipped, the stream form's digits taken modulo
// 2^32 (10^k for k >= 32 is a multiple of 2^32, so 1 followed by zeros and 5 reads as 5;
// the file form refuses such a run as no integer), runs of blanks and tabs between the
// flag words and any text after them.
TEST(ReadHeaderOfASC, LongLinesAfterTheCommentAreNotHeld) {
  constexpr size_t Long = 2u << 20;
  const std::string Blanks(Long, ' ');
  const std::string Flags = "true" + Blanks + "\tFALSE true" + std::string(Long, 'y') + "\n";
  struct Case {
    std::string Bytes;
    THeader File, Stream;
  } Cases[] = {
      {"c\n" + Blanks + "12 " + std::string(Long, 'x') + "\n1" + std::string(Long, '0') + "5\n" +
           Flags,
       {-2, "c", 12, 0, "FFFF"},
       {0, "c", 12, 5, "TFTF"}},
      {"c\n12\n" + Blanks + "-3 " + std::string(Long, 'x') + "\n" + Flags,
       {0, "c", 12, -3, "TFTF"},
       {0, "c", 12, -3, "TFTF"}},
  };
  TempDir T;
  for (const Case& C : Cases) {
    T.Write("h.asc", C.Bytes);
    kyr_test::TPeakMemory Peak;
    EXPECT_EQ(FromFile(T.FileS("h.asc")), C.File);
    TFileStream Stream(T.FileS("h.asc"), fmOpenRead);
    EXPECT_EQ(FromStream(Stream), C.Stream);
    // Holding a line would take at least its length; the bound leaves room for the noise
    // of a resident-size measure.
    EXPECT_LT(Peak.Growth(), int64_t{2} << 20);
  }
}

namespace {

// In a child process: under an address-space limit, reads lines that never end (from
// /dev/zero) with the two functions that return a line whole; exits with 0 when both
// raised the module's error.
[[maybe_unused]] void ReadEndlessLinesUnderAMemoryLimit() {
  const rlimit Limit{rlim_t{512} << 20, rlim_t{512} << 20};
  setrlimit(RLIMIT_AS, &Limit);
  int Caught = 0;
  String Line;
  try {
    (void)FindFirstMatchInTextFile(u"/dev/zero", u"x", false, Line);
  } catch (const EKYRFileSysError&) {
    ++Caught;
  }
  try {
    (void)FromFile(u"/dev/zero");
  } catch (const EKYRFileSysError&) {
    ++Caught;
  }
  std::_Exit(Caught == 2 ? 0 : 1);
}

}  // namespace

// A line that must be returned whole and does not fit into the memory is the module's
// error, not an escaped std::bad_alloc (which would end a program that expects the
// documented exceptions).
TEST(TextFileInspection, ALineBeyondTheMemoryIsTheModulesError) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves its shadow memory beyond any address-space limit";
#else
  EXPECT_EXIT(ReadEndlessLinesUnderAMemoryLimit(), testing::ExitedWithCode(0), "");
#endif
}
