#include <sys/stat.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Expect.h"
#include "KYR_runtime.h"
#include "TempDir.h"

using namespace KYR_runtime;
using kyr_test::TempDir;

namespace {

// Runs Fn and returns the code of the EInOutError it raises (0 when none).
template <class F>
int32_t RaisedCode(F&& Fn) {
  try {
    Fn();
  } catch (const EInOutError& E) {
    return E.ErrorCode();
  }
  return 0;
}

std::vector<String> ReadAllLines(const String& Name) {
  TextFile F;
  AssignFile(F, Name);
  Reset(F);
  std::vector<String> Lines;
  while (!Eof(F)) Lines.push_back(ReadLn(F));
  CloseFile(F);
  return Lines;
}

// Restores the process-wide file-open mode at the end of a test.
struct FileModeGuard {
  uint8_t Saved = FileMode;
  ~FileModeGuard() { FileMode = Saved; }
};

}  // namespace

TEST(TextFile, Windows1252RoundTrip) {
  TempDir T;
  String Text;
  std::string Expected;
  for (int B = 0x80; B <= 0xFF; ++B) {
    Text += AnsiCharToChar(static_cast<uint8_t>(B));
    Expected += static_cast<char>(B);
  }
  Text += u"\u4E2D";  // outside the code page
  Expected += "?";

  TextFile F;
  AssignFile(F, T.FileS("cp.txt"));
  Rewrite(F);
  WriteLn(F, Text);
  Write(F, u"end");
  CloseFile(F);
  EXPECT_EQ(T.Read("cp.txt"), Expected + "\r\nend");

  std::vector<String> Lines = ReadAllLines(T.FileS("cp.txt"));
  ASSERT_EQ(Lines.size(), 2u);
  EXPECT_EQ(Lines[0], Text.substr(0, Text.size() - 1) + u"?");
  EXPECT_EQ(Lines[1], u"end");
}

TEST(TextFile, ReadLnAcceptsEveryLineBreak) {
  const std::string Long(70000, 'x');  // longer than the read buffer
  struct Case {
    std::string Bytes;
    std::vector<String> Lines;
  } Cases[] = {
      {"", {}},
      {"a\r\nb\r\n", {u"a", u"b"}},
      {"a\nb", {u"a", u"b"}},
      {"a\rb\r", {u"a", u"b"}},
      {"a\r\r\nb\n\nc", {u"a", u"", u"b", u"", u"c"}},
      {"\r\n", {u""}},
      {Long + "\r\n" + "y", {String(Long.begin(), Long.end()), u"y"}},
  };
  TempDir T;
  for (const Case& C : Cases) {
    T.Write("l.txt", C.Bytes);
    EXPECT_EQ(ReadAllLines(T.FileS("l.txt")), C.Lines) << C.Bytes.substr(0, 20);
    // SkipLn passes the same lines, and ReadLn goes on after the first one.
    TextFile F;
    AssignFile(F, T.FileS("l.txt"));
    Reset(F);
    size_t Skipped = 0;
    for (; !Eof(F); ++Skipped) SkipLn(F);
    EXPECT_EQ(Skipped, C.Lines.size()) << C.Bytes.substr(0, 20);
    Reset(F);
    SkipLn(F);
    EXPECT_EQ(ReadLn(F), C.Lines.size() > 1 ? C.Lines[1] : String()) << C.Bytes.substr(0, 20);
    CloseFile(F);
  }
  // A CR LF split across the buffer boundary is still one line break.
  std::string Split(65535, 'z');
  T.Write("split.txt", Split + "\r\nnext");
  std::vector<String> Lines = ReadAllLines(T.FileS("split.txt"));
  ASSERT_EQ(Lines.size(), 2u);
  EXPECT_EQ(Lines[1], u"next");
}

TEST(TextFile, ReadCharDeliversLineBreaksAndEndMark) {
  TempDir T;
  T.Write("c.txt", "a\r\n\xE9");
  TextFile F;
  AssignFile(F, T.FileS("c.txt"));
  Reset(F);
  String Got;
  while (!Eof(F)) Got += ReadChar(F);
  EXPECT_EQ(Got, u"a\r\n\u00E9");
  EXPECT_EQ(ReadChar(F), u'\x1A');
  EXPECT_EQ(ReadLn(F), u"");  // past the end: empty, no error
}

TEST(TextFile, ReadInteger) {
  TempDir T;
  T.Write("n.txt", "  12\t-7 rest\r\n\r\n$1F\n 42  ");
  TextFile F;
  AssignFile(F, T.FileS("n.txt"));
  Reset(F);
  int32_t V = 0;
  Read(F, V);
  EXPECT_EQ(V, 12);
  Read(F, V);
  EXPECT_EQ(V, -7);
  EXPECT_EQ(ReadLn(F), u" rest");
  for (int32_t Want : {31, 42}) {
    Read(F, V);
    EXPECT_EQ(V, Want);
  }
  EXPECT_EQ(RaisedCode([&] { Read(F, V); }), ioDiskReadError);  // nothing left

  struct Bad {
    const char* Bytes;
    int32_t Code;
  } Cases[] = {{"12x", ioInvalidNumericFormat},
               {"abc 1", ioInvalidNumericFormat},
               {"99999999999", ioInvalidNumericFormat},
               {" \r\n\t ", ioDiskReadError}};
  for (const Bad& C : Cases) {
    T.Write("bad.txt", C.Bytes);
    AssignFile(F, T.FileS("bad.txt"));
    Reset(F);
    EXPECT_EQ(RaisedCode([&] { Read(F, V); }), C.Code) << C.Bytes;
  }

  // A run far longer than any number is read to its end and refused; reading goes on
  // after it.
  T.Write("run.txt", std::string(1 << 20, '7') + " 5");
  AssignFile(F, T.FileS("run.txt"));
  Reset(F);
  EXPECT_EQ(RaisedCode([&] { Read(F, V); }), ioInvalidNumericFormat);
  Read(F, V);
  EXPECT_EQ(V, 5);
}

TEST(TextFile, AppendNeedsAnExistingFile) {
  TempDir T;
  TextFile F;
  AssignFile(F, T.FileS("missing.txt"));
  EXPECT_EQ(RaisedCode([&] { Append(F); }), ioFileNotFound);
  EXPECT_TRUE(T.Read("missing.txt").empty());

  T.Write("log.txt", "one\r\n");
  AssignFile(F, T.FileS("log.txt"));
  Append(F);
  WriteLn(F, u"two");
  CloseFile(F);
  EXPECT_EQ(T.Read("log.txt"), "one\r\ntwo\r\n");
}

TEST(TextFile, FailuresRaiseWithTheirCode) {
  TempDir T;
  T.Write("in.txt", "x\r\n");
  mkdir(T.File("dir").c_str(), 0755);
  TextFile F;

  EXPECT_EQ(RaisedCode([&] { Reset(F); }), ioFileNotAssigned);
  AssignFile(F, T.FileS("dir"));
  EXPECT_EQ(RaisedCode([&] { Reset(F); }), ioAccessDenied);
  EXPECT_EQ(RaisedCode([&] { Rewrite(F); }), ioAccessDenied);
  AssignFile(F, T.FileS("nodir/x.txt"));
  EXPECT_EQ(RaisedCode([&] { Rewrite(F); }), ioPathNotFound);
  AssignFile(F, T.FileS("in.txt/x.txt"));
  EXPECT_EQ(RaisedCode([&] { Reset(F); }), ioPathNotFound);

  AssignFile(F, T.FileS("in.txt"));
  EXPECT_EQ(RaisedCode([&] { ReadLn(F); }), ioFileNotOpen);
  EXPECT_EQ(RaisedCode([&] { CloseFile(F); }), ioFileNotOpen);
  Reset(F);
  EXPECT_EQ(RaisedCode([&] { WriteLn(F, u"no"); }), ioFileNotOpenForOutput);
  AssignFile(F, T.FileS("out.txt"));
  Rewrite(F);
  EXPECT_EQ(RaisedCode([&] { ReadLn(F); }), ioFileNotOpenForInput);
  EXPECT_TRUE(Eof(F));  // open for writing: at the end, no error

  AssignFile(F, T.FileS("absent.txt"));
  try {
    Reset(F);
    FAIL() << "no exception";
  } catch (const EInOutError& E) {
    EXPECT_EQ(E.ErrorCode(), ioFileNotFound);
    EXPECT_NE(E.Message().find(u"File not found"), String::npos);
    EXPECT_NE(E.Message().find(T.FileS("absent.txt")), String::npos);
  }
}

TEST(TextFile, IOResultWithCheckingOff) {
  TempDir T;
  T.Write("there.txt", "a\r\nb\r\n");
  ASSERT_TRUE(IOChecking());
  {
    IOCheckingOff Off;
    EXPECT_FALSE(IOChecking());
    TextFile F;
    AssignFile(F, T.FileS("absent.txt"));
    Reset(F);
    // While the code is pending, file operations do nothing and reading loops end.
    TextFile G;
    AssignFile(G, T.FileS("new.txt"));
    Rewrite(G);
    EXPECT_TRUE(Eof(F));
    EXPECT_EQ(IOResult(), ioFileNotFound);
    EXPECT_EQ(IOResult(), 0);  // cleared
    EXPECT_FALSE(FileExists(T.FileS("new.txt"))) << "Rewrite ran while an error was pending";

    AssignFile(F, T.FileS("there.txt"));
    Reset(F);
    EXPECT_EQ(IOResult(), 0);
    EXPECT_EQ(ReadLn(F), u"a");
    int32_t V = 5;
    Read(F, V);
    EXPECT_EQ(IOResult(), ioInvalidNumericFormat);
    EXPECT_EQ(V, 0);
  }
  EXPECT_TRUE(IOChecking());

  // A code left pending is raised by the next checked operation instead of being lost.
  {
    IOCheckingOff Off;
    TextFile F;
    AssignFile(F, T.FileS("absent.txt"));
    Reset(F);
  }
  TextFile F;
  AssignFile(F, T.FileS("there.txt"));
  EXPECT_EQ(RaisedCode([&] { Reset(F); }), ioFileNotFound);
  EXPECT_EQ(IOResult(), 0);
  Reset(F);
  EXPECT_EQ(ReadLn(F), u"a");
}

// A code left pending by a caller does not make a function that reports through its own
// result fail; the code is pending again afterwards, and raised with what it was about.
TEST(TextFile, LocalIOResultSetsAStaleCodeAside) {
  TempDir T;
  T.Write("good.txt", "fine\r\n");
  {
    IOCheckingOff Off;
    TextFile F;
    AssignFile(F, T.FileS("absent.txt"));
    Reset(F);
  }
  auto LoadGood = [&] {
    LocalIOResult Scope;
    EXPECT_FALSE(IOChecking());
    TextFile F;
    AssignFile(F, T.FileS("good.txt"));
    Reset(F);
    String Line = ReadLn(F);
    EXPECT_EQ(IOResult(), 0);
    AssignFile(F, T.FileS("absent2.txt"));
    Reset(F);  // left pending: dropped at the end of the scope
    return Line;
  };
  EXPECT_EQ(LoadGood(), u"fine");
  EXPECT_TRUE(IOChecking());
  TextFile F;
  AssignFile(F, T.FileS("good.txt"));
  EXPECT_TRUE(kyr_test::ThrowsWithMessage<EInOutError>(
      [&] { Reset(F); }, u"Earlier I/O error left pending: File not found: " +
                             T.FileS("absent.txt") + u" (No such file or directory)"));
  Reset(F);
  EXPECT_EQ(ReadLn(F), u"fine");
}

TEST(TextFile, ResetOfAnOpenFileStartsAgain) {
  TempDir T;
  T.Write("r.txt", "first\nsecond\n");
  TextFile F;
  AssignFile(F, T.FileS("r.txt"));
  Reset(F);
  EXPECT_EQ(ReadLn(F), u"first");
  Reset(F);
  EXPECT_EQ(ReadLn(F), u"first");
  EXPECT_FALSE(Eoln(F));
}

TEST(TextFile, DestructorFlushesAndEraseRemoves) {
  TempDir T;
  {
    TextFile F;
    AssignFile(F, T.FileS("d.txt"));
    Rewrite(F);
    for (int I = 0; I < 20000; ++I) WriteLn(F, IntToStr(I));
  }
  std::vector<String> Lines = ReadAllLines(T.FileS("d.txt"));
  ASSERT_EQ(Lines.size(), 20000u);
  EXPECT_EQ(Lines.back(), u"19999");

  TextFile F;
  AssignFile(F, T.FileS("d.txt"));
  chmod(T.File("d.txt").c_str(), 0444);
  EXPECT_EQ(RaisedCode([&] { Erase(F); }), ioAccessDenied);
  chmod(T.File("d.txt").c_str(), 0644);
  Erase(F);
  EXPECT_FALSE(FileExists(T.FileS("d.txt")));
  EXPECT_EQ(RaisedCode([&] { Erase(F); }), ioFileNotFound);
}

// --- Untyped files -----------------------------------------------------------------

TEST(UntypedFile, BlockReadReportsWholeRecords) {
  TempDir T;
  T.Write("b.bin", "0123456789");
  UntypedFile F;
  AssignFile(F, T.FileS("b.bin"));
  Reset(F, 4);
  EXPECT_EQ(FileSize(F), 2);
  char Buf[20] = {};
  int32_t Got = -1;
  BlockRead(F, Buf, 5, Got);
  EXPECT_EQ(Got, 2);
  EXPECT_EQ(std::string(Buf), "0123456789");
  EXPECT_TRUE(Eof(F));

  Reset(F, 1);
  Seek(F, 6);
  EXPECT_EQ(FilePos(F), 6);
  char Four[4] = {'-', '-', '-', '-'};
  // An exact read that comes up short is error 100; the bytes read stay.
  EXPECT_EQ(RaisedCode([&] { BlockRead(F, Four, 4); }), 0);
  EXPECT_EQ(std::string(Four, 4), "6789");
  Seek(F, 8);
  Four[2] = Four[3] = '-';
  EXPECT_EQ(RaisedCode([&] { BlockRead(F, Four, 4); }), ioDiskReadError);
  EXPECT_EQ(std::string(Four, 4), "89--");
  CloseFile(F);
  EXPECT_EQ(RaisedCode([&] { CloseFile(F); }), ioFileNotOpen);
}

TEST(UntypedFile, FileModeDecidesTheAccess) {
  FileModeGuard Guard;
  TempDir T;
  T.Write("m.bin", "abcd");
  UntypedFile F;
  AssignFile(F, T.FileS("m.bin"));
  char Buf[4] = {};

  FileMode = 0;
  Reset(F, 1);
  EXPECT_EQ(RaisedCode([&] { BlockWrite(F, "zz", 2); }), ioAccessDenied);
  BlockRead(F, Buf, 4);
  EXPECT_EQ(std::string(Buf, 4), "abcd");

  FileMode = 1;
  Reset(F, 1);
  EXPECT_EQ(RaisedCode([&] { BlockRead(F, Buf, 1); }), ioAccessDenied);
  BlockWrite(F, "XY", 2);

  FileMode = 2;
  Reset(F, 2);
  BlockRead(F, Buf, 1);
  EXPECT_EQ(std::string(Buf, 2), "XY");
  BlockWrite(F, "!!", 1);
  CloseFile(F);
  EXPECT_EQ(T.Read("m.bin"), "XY!!");
}

TEST(UntypedFile, RenameAndEraseProtectData) {
  TempDir T;
  T.Write("a.bin", "A");
  T.Write("b.bin", "B");
  UntypedFile F;
  AssignFile(F, T.FileS("a.bin"));
  EXPECT_EQ(RaisedCode([&] { Rename(F, T.FileS("b.bin")); }), ioFileExists);
  EXPECT_EQ(T.Read("b.bin"), "B");
  Rename(F, T.FileS("c.bin"));
  EXPECT_EQ(T.Read("c.bin"), "A");
  Erase(F);  // the file under its new name
  EXPECT_FALSE(FileExists(T.FileS("c.bin")));
  EXPECT_EQ(RaisedCode([&] { Erase(F); }), ioFileNotFound);

  {
    IOCheckingOff Off;
    AssignFile(F, T.FileS("nowhere.bin"));
    Reset(F);
    EXPECT_EQ(IOResult(), ioFileNotFound);
    EXPECT_EQ(FileSize(F), 0);
    EXPECT_EQ(IOResult(), ioFileNotOpen);
  }
}

namespace {

// The lines of Bytes read with Encoding, and whether a signature was skipped.
std::vector<String> LinesIn(const TempDir& T, const std::string& Bytes, TTextEncoding Encoding,
                            bool* Signature = nullptr) {
  T.Write("in.txt", Bytes);
  TextFile F;
  SetTextEncoding(F, Encoding);
  AssignFile(F, T.FileS("in.txt"));
  Reset(F);
  std::vector<String> Lines;
  while (!Eof(F)) Lines.push_back(ReadLn(F));
  if (Signature != nullptr) *Signature = TextSignature(F);
  CloseFile(F);
  return Lines;
}

// Bytes read character by character with Encoding and written back in the encoding
// chosen for them (and with the signature found).
std::string CopiedThrough(const TempDir& T, const std::string& Bytes, TTextEncoding Encoding) {
  T.Write("in.txt", Bytes);
  TextFile In, Out;
  SetTextEncoding(In, Encoding);
  AssignFile(In, T.FileS("in.txt"));
  Reset(In);
  String Text;
  while (!Eof(In)) Text += ReadChar(In);
  SetTextEncoding(Out, TextEncoding(In));
  SetTextSignature(Out, TextSignature(In));
  CloseFile(In);
  AssignFile(Out, T.FileS("out.txt"));
  Rewrite(Out);
  Write(Out, Text);
  CloseFile(Out);
  return T.Read("out.txt");
}

// Sets the process-wide default for a test and restores it.
struct DefaultEncodingGuard {
  TTextEncoding Saved = DefaultTextEncoding();
  explicit DefaultEncodingGuard(TTextEncoding E) { SetDefaultTextEncoding(E); }
  ~DefaultEncodingGuard() { SetDefaultTextEncoding(Saved); }
};

}  // namespace

// UTF-8 is read without loss: every stray byte is a character of its own (U+DC80 +
// byte), so what is read and written back keeps its bytes. The long cases put a sequence
// across the 64 KiB read buffer's end.
TEST(TextFile, Utf8ReadsAndWritesBackEveryByte) {
  const std::string X(65535, 'x');
  const String XS(65535, u'x');
  struct Case {
    std::string Bytes;
    std::vector<String> Lines;
    bool Signature = false;
  } Cases[] = {
      {"caf\xC3\xA9\r\nna\xC3\xAFve\n", {u"caf\u00E9", u"na\u00EFve"}},
      {"\xF0\x9F\x98\x80x\r\xE2\x82\xAC", {u"\U0001F600x", u"\u20AC"}},
      {"a\xE9"
       "b\n",
       {u"a\xDCE9"
        "b"}},                                                        // Windows-1252 byte
      {"\xE2\x82x\xE2\x82\xAC", {u"\xDCE2\xDC82x\u20AC"}},            // truncated, then whole
      {"ab\xE2\x82", {u"ab\xDCE2\xDC82"}},                            // truncated at the end
      {"\xC0\xAF\xED\xA0\x80", {u"\xDCC0\xDCAF\xDCED\xDCA0\xDC80"}},  // overlong, surrogate
      {"\xEF\xBB\xBF"
       "abc\r\n",
       {u"abc"},
       true},
      {"\xEF\xBB\xBF", {}, true},
      {"a\rb\r\n\nc\r", {u"a", u"b", u"", u"c"}},
      {X + "\xC3\xA9y", {XS + u"\u00E9y"}},
      {X.substr(1) + "\xF0\x9F\x98\x80\n", {XS.substr(1) + u"\U0001F600"}},
      {X + "\xC3", {XS + u"\xDCC3"}},
      {X + "\xC3\n\xA9", {XS + u"\xDCC3", u"\xDCA9"}},
  };
  TempDir T;
  for (const Case& C : Cases) {
    const std::string Shown = C.Bytes.substr(0, 40);
    bool Signature = false;
    EXPECT_TRUE(LinesIn(T, C.Bytes, teUtf8, &Signature) == C.Lines) << Shown;
    EXPECT_EQ(Signature, C.Signature) << Shown;
    for (TTextEncoding E : {teUtf8, teAuto, teCp1252})
      EXPECT_TRUE(CopiedThrough(T, C.Bytes, E) == C.Bytes) << Shown << " " << TextEncodingName(E);
  }
}

// A character outside the Basic Multilingual Plane comes from ReadChar as its two
// halves; the line does not end between them.
TEST(TextFile, ReadCharDeliversBothHalvesOfAPair) {
  TempDir T;
  T.Write("p.txt", "\xF0\x9F\x98\x80\n7");
  TextFile F;
  SetTextEncoding(F, teUtf8);
  AssignFile(F, T.FileS("p.txt"));
  Reset(F);
  EXPECT_EQ(ReadChar(F), Char(0xD83D));
  EXPECT_FALSE(Eoln(F));
  EXPECT_EQ(ReadLn(F), String(1, Char(0xDE00)));
  int32_t N = 0;
  Read(F, N);
  EXPECT_EQ(N, 7);
  CloseFile(F);
}

// Automatic: the first byte that is not ASCII decides, from the bytes read from there on
// (a signature decides at once); ASCII before it reads the same either way.
TEST(TextFile, AutomaticEncodingDecidesAtTheFirstByteBeyondAscii) {
  const std::string Ascii(70000, 'a');
  struct Case {
    std::string Bytes;
    String FirstLine;
    TTextEncoding Decided;
  } Cases[] = {
      {"caf\xC3\xA9", u"caf\u00E9", teUtf8},
      {"caf\xE9", u"caf\u00E9", teCp1252},
      {"\x80 \xC3\xA9", u"\u20AC \u00C3\u00A9", teCp1252},
      {Ascii + "\n\xC3\xA4", Utf8ToString(Ascii), teUtf8},
      {Ascii + "\n\xE4", Utf8ToString(Ascii), teCp1252},
      {"\xEF\xBB\xBF\xE9", u"\xDCE9", teUtf8},  // the signature decides
      {"plain", u"plain", teAuto},              // nothing to decide
      // The first byte beyond ASCII near a buffer's end: the bytes after it decide.
      {std::string(65530, 'a') + "\xC3\xA9" + std::string(100, 'b') + "\xE9",
       Utf8ToString(std::string(65530, 'a')) + u"\u00C3\u00A9" + String(100, u'b') + u"\u00E9",
       teCp1252},
  };
  TempDir T;
  for (const Case& C : Cases) {
    T.Write("a.txt", C.Bytes);
    TextFile F;
    SetTextEncoding(F, teAuto);
    AssignFile(F, T.FileS("a.txt"));
    Reset(F);
    EXPECT_EQ(ReadLn(F), C.FirstLine) << C.Bytes.substr(0, 20);
    while (!Eof(F)) SkipLn(F);
    if (C.Bytes.starts_with(Ascii)) {
      Reset(F);
      SkipLn(F);
      EXPECT_EQ(ReadLn(F), u"\u00E4");  // C3 A4 in UTF-8, E4 in Windows-1252
    }
    EXPECT_EQ(TextEncoding(F), C.Decided) << C.Bytes.substr(0, 20);
    CloseFile(F);
  }
}

// The default stays Windows-1252; the process-wide default and a file's own choice
// change it. Writing: Rewrite with teAuto writes UTF-8 (a signature only when asked),
// Append keeps the encoding of the file it appends to.
TEST(TextFile, DefaultAndOwnEncodingDecideReadingAndWriting) {
  TempDir T;
  T.Write("u.txt", "caf\xC3\xA9");
  EXPECT_EQ(DefaultTextEncoding(), teCp1252);
  EXPECT_EQ(ReadAllLines(T.FileS("u.txt")), std::vector<String>{u"caf\u00C3\u00A9"});
  {
    DefaultEncodingGuard Utf8(teAuto);
    EXPECT_EQ(ReadAllLines(T.FileS("u.txt")), std::vector<String>{u"caf\u00E9"});
    EXPECT_EQ(LinesIn(T, "caf\xC3\xA9", teCp1252), std::vector<String>{u"caf\u00C3\u00A9"});
  }

  auto Written = [&](const std::string& Name, TTextEncoding E, bool Signature, bool Append) {
    TextFile F;
    SetTextEncoding(F, E);
    SetTextSignature(F, Signature);
    AssignFile(F, T.FileS(Name));
    if (Append)
      KYR_runtime::Append(F);
    else
      Rewrite(F);
    WriteLn(F, u"\u00E9\u20AC\U0001F600\xDCFF");
    CloseFile(F);
    return T.Read(Name);
  };
  EXPECT_EQ(Written("w1.txt", teCp1252, true, false), "\xE9\x80???\r\n");
  EXPECT_EQ(Written("w2.txt", teAuto, false, false),
            "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xFF\r\n");
  EXPECT_EQ(Written("w3.txt", teUtf8, true, false),
            "\xEF\xBB\xBF\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xFF\r\n");
  T.Write("ansi.txt", "caf\xE9\r\n");
  EXPECT_EQ(Written("ansi.txt", teAuto, true, true), "caf\xE9\r\n\xE9\x80???\r\n");
  T.Write("utf.txt", "caf\xC3\xA9\r\n");
  EXPECT_EQ(Written("utf.txt", teAuto, true, true),
            "caf\xC3\xA9\r\n\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xFF\r\n");
}
