/*
 * Tests text labels, crosshairs and date-time labels: exact XML output, write-and-read round
 * trips, tolerant reading of hand-made or broken files, setter notifications and Assign.
 * WriteLabel always writes "l.xml" in the given TempDir and returns its bytes, and ReadLabel reads
 * a label from a path, so a test writes first and then reads back Dir.File("l.xml"). Counter
 * replaces an object's OnChange handler to count notifications and check their sender. Fields
 * flattens every stored field into one string, so that EXPECT_EQ on two labels prints a readable
 * difference.
 */
#include "KYR_kyrbase_labels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "Expect.h"
#include "TempDir.h"

using namespace KYR_runtime;
using namespace KYR_kyrbase;
using kyr_test::TempDir;

namespace {

// Counts the notifications of an object and checks their sender.
template <class T>
struct Counter {
  // The handler captures this and a reference to Obj, so the counter must stay at its address and
  // outlive every notification the object can still send.
  explicit Counter(T& Obj) {
    Obj.SetOnChange([this, &Obj](TObject* Sender) {
      ++Count;
      EXPECT_EQ(Sender, &Obj);
    });
  }
  int Count = 0;
};

// Rewrite truncates the file, so each call replaces the previous label; the bytes come back
// unaltered, so tests compare line ends (CRLF) and spacing exactly.
std::string WriteLabel(TempDir& Dir, TCustomTextLabel& L, bool Decl, const String& Id,
                       int32_t Indent) {
  TextFile F;
  AssignFile(F, Dir.FileS("l.xml"));
  Rewrite(F);
  L.WriteToOpenXMLFile(F, Decl, Id, Indent);
  CloseFile(F);
  return Dir.Read("l.xml");
}

// Takes a UTF-8 path such as Dir.File(...) and closes the file before returning what
// ReadFromOpenXMLFile reported.
bool ReadLabel(const std::string& Path, TCustomTextLabel& L, const String& Id) {
  TextFile F;
  AssignFile(F, Utf8ToString(Path));
  Reset(F);
  const bool Ok = L.ReadFromOpenXMLFile(F, Id);
  CloseFile(F);
  return Ok;
}

// Every stored field of two labels as text, for comparisons with a readable difference.
std::string Fields(const TCustomTextLabel& L) {
  // Font and caption are bracketed so a difference in them is easy to place; Mode and Visible come
  // last.
  return std::to_string(L.PosX()) + " " + std::to_string(L.PosY()) + " " +
         std::to_string(L.Layer()) + " " + std::to_string(L.ShadowDx()) + " " +
         std::to_string(L.ShadowDy()) + " " + std::to_string(L.ColorShadow()) + " " +
         std::to_string(L.Alignment()) + " " + std::to_string(L.VertAlignment()) + " " +
         std::to_string(L.AttachMode()) + " " + std::to_string(L.ColorBkg()) + " " +
         std::to_string(L.ColorBrd()) + " " + std::to_string(L.Transparent()) + " [" +
         StringToUtf8(L.Font().Name()) + " " + std::to_string(L.Font().Size()) + " " +
         std::to_string(L.Font().Color()) + " " + std::to_string(L.Font().Style()) + "] [" +
         StringToUtf8(L.Caption()) + "] " + std::to_string(L.Mode()) + " " +
         std::to_string(L.Visible());
}

TEST(TextLabelXml, DefaultLabelLineByLine) {
  TempDir Dir;
  TCustomTextLabel L;
  // The output starts with an empty CRLF line and a comment; children are indented two more than
  // the element, and the default positions 100 and 10 appear in the fixed exponent format.
  const std::string Expected =
      "\r\n"
      "  <!-- TCustomTextLabel / Kyrbundle -->\r\n"
      "  <custtextlbl sig=\"Kyrbundle\" vers=\"1.0\" id=\"lbl1\">\r\n"
      "    <posxy x= 1.000E+0002 y= 1.000E+0001 />\r\n"
      "    <caption></caption>\r\n"
      "    <colors brd=$000000 bg=$C0C0C0 shdw=$808080 />\r\n"
      "    <shadowofs dx=0 dy=0 />\r\n"
      "    <layer val=1 />\r\n"
      "    <transparent val=0 />\r\n"
      "    <visible val=1 />\r\n"
      "    <alignment horiz=taCenter vert=vaBottom />\r\n"
      "    <attachmode val=tlamNone />\r\n"
      "    <font name=\"DejaVu Sans\" size=10 color=$000000 style=\"\" />\r\n"
      "    <style val=tlsimple />\r\n"
      "  </custtextlbl>\r\n";
  // Decl false writes no XML declaration.
  EXPECT_EQ(WriteLabel(Dir, L, false, u"lbl1", 2), Expected);
}

TEST(TextLabelXml, IndentationIsClampedAndTheDeclarationIndented) {
  TempDir Dir;
  TCustomTextLabel L;
  // Indents of 0 and -7 both give one space: the 28-character prefix is the space, the
  // 21-character declaration, two CRLFs and the indented "<".
  for (int32_t Indent : {0, -7}) {
    const std::string Text = WriteLabel(Dir, L, true, u"a", Indent);
    EXPECT_EQ(Text.substr(0, 28), " <?xml version=\"1.0\"?>\r\n\r\n <");
    EXPECT_NE(Text.find("\r\n   <posxy"), std::string::npos);
    EXPECT_NE(Text.find("\r\n </custtextlbl>\r\n"), std::string::npos);
  }
  // An indent of 300 is clamped to 255 spaces; substr starts at 2 to skip the leading CRLF.
  const std::string Wide = WriteLabel(Dir, L, false, u"a", 300);
  EXPECT_EQ(Wide.substr(2, 256), std::string(255, ' ') + "<");
}

TEST(TextLabelXml, ValueFormats) {
  TempDir Dir;
  TCustomTextLabel L;
  struct Case {
    double X;
    const char* Text;
  } Cases[] = {{100, " 1.000E+0002"}, {10, " 1.000E+0001"},      {-0.25, "-2.500E-0001"},
               {0, " 0.000E+0000"},   {123.456, " 1.235E+0002"}, {-1e-300, "-1.000E-0300"}};
  // Each case changes only X: the field has a sign or space, four significant digits and a
  // four-digit signed exponent, so 123.456 rounds to 1.235E+0002.
  for (const Case& C : Cases) {
    L.SetTxtLblPosX(C.X);
    const std::string Text = WriteLabel(Dir, L, false, u"a", 2);
    EXPECT_NE(Text.find(std::string("<posxy x=") + C.Text + " y="), std::string::npos) << C.X;
  }
  // Colours are written as six hex digits after "$".
  L.SetTxtLblColorBrd(0x0000FF);
  L.SetTxtLblColorBkg(0xFF000008);  // a system colour loses its high byte
  TFont F;
  F.SetStyle(FontStyleBit(fsBold) | FontStyleBit(fsUnderline) | FontStyleBit(fsStrikeOut));
  // The font colour also loses its high byte: 0x12ABCDEF is written as $ABCDEF.
  F.SetColor(0x12ABCDEF);
  L.SetTxtLblFont(F);
  L.SetTxtLblShadowDx(-4);
  const std::string Text = WriteLabel(Dir, L, false, u"a", 2);
  EXPECT_NE(Text.find("<colors brd=$0000FF bg=$000008 shdw=$808080 />"), std::string::npos);
  EXPECT_NE(Text.find("color=$ABCDEF style=\"fsBold fsUnderline fsStrikeOut\" />"),
            std::string::npos);
  EXPECT_NE(Text.find("<shadowofs dx=-4 dy=0 />"), std::string::npos);
}

TEST(TextLabelXml, EveryFieldSurvivesWriteAndRead) {
  TempDir Dir;
  TCustomTextLabel L;
  L.SetTxtLblPosX(-12.5);
  L.SetTxtLblPosY(0.003125);
  L.SetTxtLblLayer(16);
  L.SetTxtLblShadowDx(3);
  L.SetTxtLblShadowDy(-2);
  L.SetTxtLblColorShadow(0x102030);
  L.SetTxtLblColorBkg(0xA0B0C0);
  L.SetTxtLblColorBrd(0x0000FF);
  L.SetTxtLblAlignment(taRightJustify);
  L.SetTxtLblVertAlignment(vaTop);
  L.SetTxtLblScreenPos(tlamYOnly);
  L.SetTxtLblTranspar(true);
  L.SetTxtLblVisible(false);
  L.SetTxtLblMode(tlShadow);
  TFont F;
  F.SetName(u"DejaVu Serif");
  F.SetSize(14);
  F.SetColor(0x00FF00);
  F.SetStyle(FontStyleBit(fsItalic) | FontStyleBit(fsBold));
  L.SetTxtLblFont(F);
  L.SetTxtLblCaption(u"Caf\u00E9 \"quoted\" = 5\nsecond line");
  // Written with identifier "Main" and read below with "main", so the identifier match ignores
  // case.
  WriteLabel(Dir, L, true, u"Main", 4);

  TCustomTextLabel R;
  Counter<TCustomTextLabel> Notes(R);
  // A successful read sends exactly one notification, not one per field.
  ASSERT_TRUE(ReadLabel(Dir.File("l.xml"), R, u"main"));
  EXPECT_EQ(Notes.Count, 1);
  EXPECT_EQ(Fields(R), Fields(L));
}

// Only four significant digits are written, so the read-back values are rounded: 123.456 becomes
// 123.5.
TEST(TextLabelXml, PositionsKeepFourSignificantDigits) {
  TempDir Dir;
  TCustomTextLabel L, R;
  L.SetTxtLblPosX(123.456);
  L.SetTxtLblPosY(-9.87654e-12);
  WriteLabel(Dir, L, false, u"", 1);
  ASSERT_TRUE(ReadLabel(Dir.File("l.xml"), R, u""));
  EXPECT_DOUBLE_EQ(R.PosX(), 123.5);
  EXPECT_DOUBLE_EQ(R.PosY(), -9.877e-12);
}

// A file with the given body between a standard opening line and the closing element.
std::string Element(const std::string& Body, const std::string& Id = "x") {
  // The body is placed directly before the closing element, so a body that needs its own line end
  // must include it; the default identifier "x" matches ReadLabel calls with u"x".
  return "<custtextlbl sig=\"Kyrbundle\" vers=\"1.0\" id=\"" + Id + "\">\r\n" + Body +
         "</custtextlbl>\r\n";
}

// Infinite and NaN positions are written as the runtime writes them ("+Inf", "-Inf",
// "Nan", right-aligned in the 12-character field) and read back as the same values.
TEST(TextLabelXml, NonFinitePositionsSurviveWriteAndRead) {
  TempDir Dir;
  const double Inf = std::numeric_limits<double>::infinity();
  const double NaN = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double X, Y;
    const char* Line;
  } Cases[] = {
      {Inf, -Inf, "<posxy x=        +Inf y=        -Inf />"},
      {NaN, 2.5, "<posxy x=         Nan y= 2.500E+0000 />"},
      {-NaN, -Inf, "<posxy x=         Nan y=        -Inf />"},
  };
  for (const Case& C : Cases) {
    TCustomTextLabel L, R;
    L.SetTxtLblPosX(C.X);
    L.SetTxtLblPosY(C.Y);
    const std::string Text = WriteLabel(Dir, L, false, u"n", 2);
    EXPECT_NE(Text.find(C.Line), std::string::npos) << Text;
    ASSERT_TRUE(ReadLabel(Dir.File("l.xml"), R, u"n"));
    // NaN never equals itself, so a NaN expectation is checked with isnan; -NaN is written as
    // "Nan" without a sign.
    for (auto [Got, Want] : {std::pair{R.PosX(), C.X}, std::pair{R.PosY(), C.Y}}) {
      if (std::isnan(Want))
        EXPECT_TRUE(std::isnan(Got)) << C.Line;
      else
        EXPECT_EQ(Got, Want) << C.Line;
    }
  }
}

// Only the writer's exact texts are special; every other spelling reads as before.
TEST(TextLabelXml, OnlyTheWrittenNonFiniteTextsAreRecognised) {
  TempDir Dir;
  const double Inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* Value;
    double Expected;  // NaN expected where this is NaN
  } Cases[] = {
      {"+Inf", Inf},       {"-Inf", -Inf},
      {"\"+Inf\"", Inf},   {"Nan", std::nan("")},
      {"Inf", 0},          {"inf", 0},
      {"+INF", 0},         {"NaN", 0},
      {"nan", 0},          {"+Infinity", 0},
      {"-Inf0", 0},        {"1.5E+0003", 1500},
      {"1E9999", 1.7e308}, {"-1E9999", -1.7e308},
  };
  // Each file sets X to the spelling under test and Y to 1, so a bad X must not disturb Y;
  // "1E9999" reads as ±1.7e308, not infinity, and unknown spellings read as 0.
  for (const Case& C : Cases) {
    Dir.Write("c.xml", Element(std::string("<posxy x=") + C.Value + " y=1 />"));
    TCustomTextLabel L;
    ASSERT_TRUE(ReadLabel(Dir.File("c.xml"), L, u"x")) << C.Value;
    if (std::isnan(C.Expected))
      EXPECT_TRUE(std::isnan(L.PosX())) << C.Value;
    else
      EXPECT_EQ(L.PosX(), C.Expected) << C.Value;
    EXPECT_EQ(L.PosY(), 1.0) << C.Value;
  }
}

TEST(TextLabelXml, ReaderFollowsTheFileAsWritten) {
  TempDir Dir;
  struct Case {
    std::string File;
    std::string Check;  // which field to look at
    std::string Expected;
  } Cases[] = {
      // The rest of a caption after ">" becomes an element that swallows the next one.
      {Element("<caption>a>b</caption>\r\n<dummy />\r\n"), "caption", "a"},
      {Element("<caption>a</b</caption>"), "caption", "a"},
      {Element("<caption>one\ntwo</caption>"), "caption", "one\ntwo"},
      {Element("<caption>\x01tab\there</caption>"), "caption", "\x01tab\there"},
      {Element("<layer val=40 />"), "layer", "40"},
      {Element("<layer val= -3x />"), "layer", "-3"},
      {Element("<layer />"), "layer", "0"},
      {Element("<LAYER VAL=\"7\" />"), "layer", "7"},
      {Element("<layer val=\"7 />"), "layer", "7"},  // the quoted value runs to the end
      {Element("<alignment horiz=tacenter vert=vaTop />"), "align", "0 0"},
      {Element("<alignment horiz=taLeftJustify vert=vaMiddle />"), "align", "0 2"},
      {Element("<colors brd=$00ff00 bg=\" $123456\" shdw=abc />"), "colors", "65280 0 2748"},
      {Element("<posxy x=1,5e2 y=\"-7\" />"), "pos", "150 -7"},
      {Element("<posxy x=nonsense y=1.2.3 />"), "pos", "0 0"},
      {Element("<transparent val=2 /><visible val=0 />"), "flags", "0 0"},
      {Element("<transparent val=1 /><visible val=01 />"), "flags", "1 1"},
      {Element("<font name=\"\" size=0 color=$0000FF style=\"fsItalic bogus\" />"), "font",
       "DejaVu Sans 10 255 2"},
      {Element("<unknown a=1 /><dummy/><posxy x=5 y=6 />"), "pos", "5 6"},
      {Element("<layer val=\"9\" ok=1 />", " X "), "layer", "9"},
  };
  // The junk line before the element shows that the reader searches lines for the opening one.
  for (const Case& C : Cases) {
    Dir.Write("c.xml", "junk line\r\n" + C.File);
    TCustomTextLabel L;
    L.SetTxtLblAlignment(taLeftJustify);
    ASSERT_TRUE(ReadLabel(Dir.File("c.xml"), L, u"x")) << C.File;
    std::string Got;
    // StringToAnsi keeps the control characters, so they are compared byte for byte.
    if (C.Check == "caption") Got = StringToAnsi(L.Caption());
    if (C.Check == "layer") Got = std::to_string(L.Layer());
    if (C.Check == "align")
      Got = std::to_string(L.Alignment()) + " " + std::to_string(L.VertAlignment());
    if (C.Check == "colors")
      Got = std::to_string(L.ColorBrd()) + " " + std::to_string(L.ColorBkg()) + " " +
            std::to_string(L.ColorShadow());
    // The positions are cast to int so that std::to_string does not add six decimals; "1,5e2" thus
    // compares as "150".
    if (C.Check == "pos") Got = std::to_string(int(L.PosX())) + " " + std::to_string(int(L.PosY()));
    if (C.Check == "flags")
      Got = std::to_string(L.Transparent()) + " " + std::to_string(L.Visible());
    if (C.Check == "font")
      Got = StringToUtf8(L.Font().Name()) + " " + std::to_string(L.Font().Size()) + " " +
            std::to_string(L.Font().Color()) + " " + std::to_string(L.Font().Style());
    EXPECT_EQ(Got, C.Expected) << C.File;
  }
}

TEST(TextLabelXml, SeveralLabelsInOneFileAreFoundById) {
  TempDir Dir;
  TextFile F;
  AssignFile(F, Dir.FileS("m.xml"));
  Rewrite(F);
  // Only the first label gets the XML declaration; the others follow it in the same open file.
  for (int I = 1; I <= 3; ++I) {
    TCustomTextLabel L;
    L.SetTxtLblLayer(I);
    L.SetTxtLblCaption(u"label " + IntToStr(I));
    L.WriteToOpenXMLFile(F, I == 1, u"L" + IntToStr(I), 2);
  }
  CloseFile(F);
  // In order from one open file: the read-ahead past each closing element eats the next
  // comment line, and the line search finds the next opening line all the same.
  AssignFile(F, Dir.FileS("m.xml"));
  Reset(F);
  for (int I = 1; I <= 3; ++I) {
    TCustomTextLabel L;
    // Labels are written as "L1".."L3" and read as "l1".."l3", relying on the case-insensitive
    // match.
    ASSERT_TRUE(L.ReadFromOpenXMLFile(F, u"l" + IntToStr(I))) << I;
    EXPECT_EQ(L.Layer(), I);
    EXPECT_EQ(L.Caption(), u"label " + IntToStr(I));
  }
  TCustomTextLabel L;
  // After the third label the file holds no more, so even an empty identifier finds nothing.
  EXPECT_FALSE(L.ReadFromOpenXMLFile(F, u""));
  CloseFile(F);
  // By identifier, skipping the others; an empty one takes the first.
  TCustomTextLabel Third, First;
  EXPECT_TRUE(ReadLabel(Dir.File("m.xml"), Third, u"L3"));
  EXPECT_EQ(Third.Layer(), 3);
  EXPECT_TRUE(ReadLabel(Dir.File("m.xml"), First, u""));
  EXPECT_EQ(First.Layer(), 1);
}

TEST(TextLabelXml, FailedReadsLeaveTheLabelAlone) {
  TempDir Dir;
  TCustomTextLabel Source;
  Source.SetTxtLblCaption(u"written");
  Source.SetTxtLblLayer(5);
  const std::string Good = WriteLabel(Dir, Source, false, u"id1", 2);
  // "</custtextlbl>" is 14 characters long, so Close + 14 is the first prefix length that holds
  // the whole closing element.
  const size_t Close = Good.find("</custtextlbl>");
  const std::string Cases[] = {
      "",
      "no label here\r\n",
      Good.substr(0, Good.find("id1")),                            // opening line cut
      Good.substr(0, Close),                                       // no closing element
      Good.substr(0, Close + 5),                                   // closing element cut
      "<custtextlbl id=\"id1\">\r\n<layer val=3 />",               // no signature
      "<custtextlbl sig=kyrbundle id=\"id1>\r\n",                  // id without closing quote
      "<custtextlbl sig=kyrbundle id=id1>\r\n</custtextlbl>",      // id without quotes
      "<custtextlbl Kyrbundle>\r\n<layer val=3 /></custtextlbl>",  // no id at all
      Good.substr(0, Close) + "<caption>never closed",
      std::string("\0\xff", 2) + "<custtextlbl" + std::string(1, '\0') + "kyrbundle id=\"id1\"" +
          std::string(1, '\0') + "\n<<<<<>>>",
  };
  for (const std::string& Bytes : Cases) {
    Dir.Write("bad.xml", Bytes);
    TCustomTextLabel L;
    L.SetTxtLblCaption(u"keep");
    // Counter checks that a failed read sends no notification.
    Counter<TCustomTextLabel> Notes(L);
    const std::string Before = Fields(L);
    // "ID1" differs from the written "id1" only in case, so every failure comes from the damage,
    // not from the identifier.
    EXPECT_FALSE(ReadLabel(Dir.File("bad.xml"), L, u"ID1")) << Bytes;
    EXPECT_EQ(Fields(L), Before) << Bytes;
    EXPECT_EQ(Notes.Count, 0) << Bytes;
  }
  // Every prefix of a good file: true only once the closing element is complete.
  for (size_t N = 0; N <= Good.size(); ++N) {
    Dir.Write("cut.xml", Good.substr(0, N));
    TCustomTextLabel L;
    const bool Ok = ReadLabel(Dir.File("cut.xml"), L, u"id1");
    EXPECT_EQ(Ok, N >= Close + 14) << N;
    // A default label has layer 1 (as the default XML shows), so layer 5 appears only after a full
    // read.
    EXPECT_EQ(L.Layer(), Ok ? 5 : 1) << N;
  }
}

TEST(TextLabelXml, HugeAndBinaryFilesAreReadSafely) {
  TempDir Dir;
  // 3 << 20 bytes in one line before the label, then a caption of 2 MiB that the reader cuts to 1
  // << 20 characters.
  std::string Bytes(3 << 20, 'x');  // one line of 3 MiB
  Bytes += "\n" + Element("<caption>" + std::string(2 << 20, 'c') + "</caption><layer val=4 />");
  Dir.Write("huge.xml", Bytes);
  TCustomTextLabel L;
  ASSERT_TRUE(ReadLabel(Dir.File("huge.xml"), L, u"x"));
  EXPECT_EQ(L.Layer(), 4);
  EXPECT_EQ(L.Caption().size(), size_t{1} << 20);  // cut at 1 MiB characters
  std::string Binary;
  uint32_t Seed = 7;
  for (int I = 0; I < 200000; ++I) {
    // A fixed-seed linear congruential generator takes the top byte of each step, so the "binary"
    // bytes are the same on every run.
    Seed = Seed * 1103515245u + 12345u;
    Binary += static_cast<char>(Seed >> 24);
  }
  Dir.Write("bin.xml", Element(Binary));
  TCustomTextLabel B;
  // The result is ignored; only returning without a crash is checked.
  ReadLabel(Dir.File("bin.xml"), B, u"x");  // whatever it finds, it must not crash
}

TEST(TextLabel, SettersNotifyAsDocumented) {
  TCustomTextLabel L;
  Counter<TCustomTextLabel> Notes(L);
  // 0 and 17 are out of range: the layer stays 1 and neither call notifies, while setting 1 again
  // notifies, giving three notifications with PosX and Mode.
  L.SetTxtLblLayer(0);
  L.SetTxtLblLayer(17);
  EXPECT_EQ(L.Layer(), 1);
  EXPECT_EQ(Notes.Count, 0);
  L.SetTxtLblLayer(1);  // unchanged, still notifies
  L.SetTxtLblPosX(100);
  L.SetTxtLblMode(tlsimple);
  EXPECT_EQ(Notes.Count, 3);
  // Tab, carriage return and 0x1F each become a space and the line feed is kept, giving "a b \nc
  // ".
  L.SetTxtLblCaption(u"a\tb\r\nc\x1f");
  EXPECT_EQ(L.Caption(), u"a b \nc ");
  EXPECT_EQ(Notes.Count, 4);
}

TEST(CrossHair, LayerClampAndPositionRules) {
  TCrossHair C;
  EXPECT_EQ(C.Layer(), 0);
  EXPECT_EQ(C.LineType(), psSolid);
  Counter<TCrossHair> Notes(C);
  // The crosshair layer is clamped to 1..2 (5 gives 2, -3 gives 1), and both calls notify.
  C.SetCrossHLayer(5);
  EXPECT_EQ(C.Layer(), 2);
  C.SetCrossHLayer(-3);
  EXPECT_EQ(C.Layer(), 1);
  EXPECT_EQ(Notes.Count, 2);
  // SetPos with the current position sends nothing, whereas SetCrossHPosX(0) below notifies
  // although X is already 0.
  C.SetPos(0, 0);
  EXPECT_EQ(Notes.Count, 2);
  C.SetPos(0, 1.5);
  EXPECT_EQ(Notes.Count, 3);
  EXPECT_EQ(C.PosY(), 1.5);
  C.SetCrossHPosX(0);
  EXPECT_EQ(Notes.Count, 4);
}

TEST(DTLabel, OnlySomeSettersSkipUnchangedValues) {
  TDTLabel D;
  Counter<TDTLabel> Notes(D);
  // These five setters are given the values the label already holds and send nothing.
  D.SetYearLength(ylNone);
  D.SetDateSeparator(0);
  D.SetTimeSeparator(0);
  D.SetDateForTime(dtNone);
  D.SetMonthName(false);
  EXPECT_EQ(Notes.Count, 0);
  // These two setters notify here, one notification each.
  D.SetTimeFormat(tfHHMMSS);
  D.SetDAteOrder(doMMDDYY);
  EXPECT_EQ(Notes.Count, 2);
  D.SetDateSeparator(u'.');
  D.SetYearLength(ylYYYY);
  EXPECT_EQ(Notes.Count, 4);
}

TEST(ChartSettings, AssignCopiesEverythingWithoutNotifying) {
  TCustomTextLabel A, B;
  int FromA = 0;
  A.SetOnChange([&](TObject*) { ++FromA; });
  A.SetTxtLblCaption(u"x");
  A.SetTxtLblPosY(-1);
  TFont F;
  F.SetName(u"Other");
  A.SetTxtLblFont(F);
  // The counter is reset so that only notifications caused by Assign would be counted.
  FromA = 0;
  B.Assign(&A);
  EXPECT_EQ(Fields(B), Fields(A));
  EXPECT_EQ(FromA, 0);
  // Assign copied A's OnChange handler, so a change to B reaches A's counter.
  B.SetTxtLblLayer(3);  // the handler came along
  EXPECT_EQ(FromA, 1);
  TCustomTextLabel C;
  A.AssignTo(&C);
  EXPECT_EQ(Fields(C), Fields(A));

  TCrossHair H1, H2;
  H1.SetCrossHColor(clRed);
  H1.SetCrossHLineType(psDot);
  H2.Assign(&H1);
  EXPECT_EQ(H2.Color(), clRed);
  EXPECT_EQ(H2.LineType(), psDot);
  TDTLabel D1, D2;
  D1.SetTimeSeparator(u':');
  D2.Assign(&D1);
  EXPECT_EQ(D2.TimeSeparator(), u':');

  const std::string BeforeB = Fields(B);
  // Assigning between different label types throws EConvertError and leaves the target's fields as
  // they were.
  EXPECT_THROW(B.Assign(&H1), EConvertError);
  EXPECT_THROW(H1.Assign(&D1), EConvertError);
  EXPECT_THROW(D1.AssignTo(&B), EConvertError);
  EXPECT_EQ(Fields(B), BeforeB);
}

}  // namespace
