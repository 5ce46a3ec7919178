#include "KYR_kyrbase_marks.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Expect.h"
#include "FontconfigLeaks.h"
#include "KYR_kyrbase_fonts.h"
#include "KYR_kyrbase_printer.h"

using namespace KYR_kyrbase;

namespace {

using Pixel = std::pair<int32_t, int32_t>;
constexpr int32_t CX = 12, CY = 12;  // the centre of the marks drawn

// The pixels of B that differ from white, as offsets from the centre.
std::set<Pixel> Painted(const TBitmap& B, int32_t X0 = CX, int32_t Y0 = CY) {
  std::set<Pixel> Out;
  for (int32_t Y = 0; Y < B.Height(); ++Y)
    for (int32_t X = 0; X < B.Width(); ++X)
      if (B.ScanLine(Y)[X] != clWhite) Out.insert({X - X0, Y - Y0});
  return Out;
}

std::set<Pixel> Square(int32_t Lo, int32_t Hi) {
  std::set<Pixel> Out;
  for (int32_t Y = Lo; Y <= Hi; ++Y)
    for (int32_t X = Lo; X <= Hi; ++X) Out.insert({X, Y});
  return Out;
}

// --- Every geometric mark against its sheet ---------------------------------------------
// tests/data/marks/*.txt draw the expected pixels of each mark by hand, "#" painted and
// "." untouched, columns x = -4 to 4 and the last row y = 4 (offsets from the centre).
// Each entry is a line "<code> <name>" followed by its rows; lines starting "//" are
// comments.

struct TSheet {
  int Code = 0;
  std::string Name;
  std::vector<std::string> Rows;
  int32_t Top() const { return 5 - static_cast<int32_t>(Rows.size()); }
};

std::vector<TSheet> ReadSheets(const std::string& File) {
  std::ifstream In(std::string(KYR_TEST_DATA_DIR) + "/marks/" + File);
  EXPECT_TRUE(In) << File;
  std::vector<TSheet> Sheets;
  for (std::string Line; std::getline(In, Line);) {
    if (Line.empty() || Line.starts_with("//")) continue;
    if (Line[0] == '.' || Line[0] == '#') {
      Sheets.back().Rows.push_back(Line);
      continue;
    }
    const size_t Blank = Line.find(' ');
    Sheets.push_back({std::stoi(Line.substr(0, Blank)), Line.substr(Blank + 1), {}});
  }
  return Sheets;
}

// The canvas' pixels around (CX, CY) in the rows and columns of the sheet, as ASCII art;
// a painted pixel outside them is listed below the art.
std::string Drawn(const TCanvas& C, const TSheet& Sheet) {
  std::string Art;
  std::string Outside;
  for (int32_t Y = -CY; Y < CY; ++Y) {
    for (int32_t X = -CX; X < CX; ++X) {
      const bool Painted = C.Pixels(CX + X, CY + Y) != clWhite;
      const bool In = X >= -4 && X <= 4 && Y >= Sheet.Top() && Y <= 4;
      if (In) Art += Painted ? '#' : '.';
      if (In && X == 4) Art += '\n';
      if (Painted && !In) Outside += " (" + std::to_string(X) + "," + std::to_string(Y) + ")";
    }
  }
  return Outside.empty() ? Art : Art + "also painted:" + Outside + "\n";
}

std::string Expected(const TSheet& Sheet) {
  std::string Art;
  for (const std::string& Row : Sheet.Rows) Art += Row + "\n";
  return Art;
}

void ExpectSheet(const TCanvas& C, const TSheet& Sheet, const char* Where) {
  const std::string Got = Drawn(C, Sheet), Want = Expected(Sheet);
  EXPECT_TRUE(Got == Want) << "mark " << Sheet.Code << " (" << Sheet.Name << ") " << Where
                           << "\nexpected:\n"
                           << Want << "drawn:\n"
                           << Got;
}

TEST(Marks, EveryGeometricMarkPaintsItsSheet) {
  const std::vector<TSheet> Sheets = ReadSheets("screen.txt");
  ASSERT_EQ(Sheets.size(), 52u);
  for (size_t Code = 0; Code < Sheets.size(); ++Code) {
    const TSheet& Sheet = Sheets[Code];
    ASSERT_EQ(Sheet.Code, static_cast<int>(Code));
    TBitmap B(2 * CX, 2 * CY);
    B.Canvas().Pen().SetColor(clRed);
    DrawMarkOnCanvas(B.Canvas(), static_cast<uint8_t>(Code), CX, CY);
    ExpectSheet(B.Canvas(), Sheet, "on a bitmap");
  }
}

// The printer canvas draws lines for the pattern marks and the bold cross; every other
// mark paints there what it paints on a bitmap.
TEST(Marks, PrinterMarksPaintTheirSheets) {
  std::map<int, TSheet> Sheets;
  for (TSheet& S : ReadSheets("screen.txt")) Sheets[S.Code] = S;
  for (TSheet& S : ReadSheets("printer.txt")) Sheets[S.Code] = S;
  TPrinter& P = Printer();
  P.SetPixelsPerInch(72);
  P.BeginDoc();
  for (const auto& [Code, Sheet] : Sheets) {
    TCanvas& C = P.Canvas();
    C.Brush().SetColor(clWhite);
    C.Brush().SetStyle(bsSolid);
    C.Pen().SetColor(clWhite);
    C.Rectangle(0, 0, 2 * CX, 2 * CY);
    C.Pen().SetColor(clBlue);
    DrawMarkOnCanvas(C, static_cast<uint8_t>(Code), CX, CY);
    ExpectSheet(C, Sheet, "on the printer");
  }
  P.Abort();
}

TEST(Marks, BrushStateAfterMarks) {
  TBitmap B(21, 21);
  TCanvas& C = B.Canvas();
  C.Pen().SetColor(clRed);
  C.Brush().SetColor(clGreen);
  DrawMarkOnCanvas(C, 7, CX, CY);
  EXPECT_EQ(C.Brush().Color(), clGreen);
  EXPECT_EQ(C.Pixels(CX, CY), clRed);  // filled in the pen colour
  C.Brush().SetStyle(bsClear);
  DrawMarkOnCanvas(C, 16, CX, CY);
  EXPECT_EQ(C.Brush().Style(), bsSolid);
  DrawMarkOnCanvas(C, 65, CX, CY);
  EXPECT_EQ(C.Brush().Style(), bsClear);
  EXPECT_EQ(C.Font().Color(), clRed);
}

TEST(Marks, CharacterMarksAreCentredText) {
  struct Case {
    uint8_t Code;
    String Text;
  } Cases[] = {{205, u"5"}, {200, u"0"}, {65, u"A"}, {52, u"4"}, {233, u"\u00E9"}};
  for (const Case& K : Cases) {
    TBitmap Mark(40, 40), Text(40, 40);
    Mark.Canvas().Pen().SetColor(clNavy);
    DrawMarkOnCanvas(Mark.Canvas(), K.Code, 20, 20);
    TCanvas& T = Text.Canvas();
    T.Font().SetColor(clNavy);
    T.Brush().SetStyle(bsClear);
    T.TextOut(20 - T.TextWidth(K.Text) / 2, 20 - T.TextHeight(K.Text) / 2, K.Text);
    EXPECT_FALSE(Painted(Text).empty()) << int(K.Code);
    EXPECT_EQ(Painted(Mark), Painted(Text)) << int(K.Code);
  }
}

TEST(Marks, MarkBitmapSizes) {
  struct Case {
    int32_t Margin, Side;
  } Cases[] = {{-5, 7}, {0, 7}, {2, 11}, {300, 517}};
  for (const Case& C : Cases) {
    std::unique_ptr<TBitmap> B = CreateMarkAsBitmap(0, clRed, clYellow, C.Margin);
    ASSERT_EQ(B->Width(), C.Side);
    ASSERT_EQ(B->Height(), C.Side);
    const int32_t Mid = C.Side / 2;
    for (int32_t Y = 0; Y < C.Side; ++Y)
      for (int32_t X = 0; X < C.Side; ++X)
        ASSERT_EQ(B->ScanLine(Y)[X], X == Mid && Y == Mid ? clRed : clYellow)
            << C.Margin << ": " << X << "," << Y;
  }
  std::unique_ptr<TBitmap> B = CreateMarkAsBitmap(9, clBlue, clWhite, 0);
  EXPECT_EQ(Painted(*B, 3, 3), Square(-3, 3));
}

TEST(Frames, RingColoursAndOrder) {
  constexpr TColor C1 = clWhite - 1, C2 = clGray, C3 = clBlack, C4 = clMaroon, C5 = clGreen;
  constexpr int32_t L = 2, T = 2, R = 12, B = 10;
  // Probes: outer left, outer right, outer bottom, inner left, inner right, inner bottom,
  // and the bottom-left corner (the bottom-right ring is drawn over it).
  const Pixel Probes[] = {{L, T + 3},     {R, T + 3},     {L + 3, B}, {L + 1, T + 3},
                          {R - 1, T + 3}, {L + 3, B - 1}, {L, B}};
  struct Case {
    int Style;
    std::array<TColor, 7> Expected;
  } Cases[] = {
      {fsRaised, {C1, C4, C4, C2, C3, C3, C4}},       {fsLowered, {C3, C1, C1, C4, C2, C2, C1}},
      {fsEmbossed, {C1, C3, C3, C3, C1, C1, C3}},     {fsEngraved, {C3, C1, C1, C1, C3, C3, C1}},
      {128 + fsRaised, {C1, C4, C4, C2, C3, C3, C4}},
  };
  for (const Case& K : Cases) {
    TBitmap Bmp(16, 14);
    DrawFrame(Bmp.Canvas(), static_cast<TFrameStyle>(K.Style), L, T, R, B, C1, C2, C3, C4, C5);
    for (size_t I = 0; I < 7; ++I)
      EXPECT_EQ(Bmp.Canvas().Pixels(Probes[I].first, Probes[I].second), K.Expected[I])
          << "style " << K.Style << " probe " << I;
    EXPECT_EQ(Bmp.Canvas().Pen().Color(), K.Expected[5]);
    EXPECT_EQ(Bmp.Canvas().Pixels(L + 3, T + 3), clWhite);  // inside untouched
    EXPECT_EQ(Painted(Bmp, 0, 0).size(),
              size_t(2 * (R - L + 1) + 2 * (B - T - 1) + 2 * (R - L - 1) + 2 * (B - T - 3)));
  }
  TBitmap Simple(16, 14);
  DrawFrame(Simple.Canvas(), fsSimple, L, T, R, B, C1, C2, C3, C4, C5);
  EXPECT_EQ(Simple.Canvas().Pixels(L, T), C5);
  EXPECT_EQ(Simple.Canvas().Pixels(R, B), C5);
  EXPECT_EQ(Simple.Canvas().Pixels(L + 1, T + 1), clWhite);
  for (int Style : {int(fsNone), 6, 127}) {
    TBitmap None(16, 14);
    DrawFrame(None.Canvas(), static_cast<TFrameStyle>(Style), L, T, R, B, C1, C2, C3, C4, C5);
    EXPECT_TRUE(Painted(None).empty()) << Style;
  }
}

TEST(Printing, BitmapLandsOnThePageOnePixelEach) {
  TPrinter& P = Printer();
  P.SetPixelsPerInch(72);
  P.BeginDoc();
  std::unique_ptr<TBitmap> M = CreateMarkAsBitmap(9, clRed, clBlue, 1);
  PrintBitmap(*M, 5, 7);
  for (int32_t Y = 0; Y < 9; ++Y)
    for (int32_t X = 0; X < 9; ++X) EXPECT_EQ(P.Canvas().Pixels(5 + X, 7 + Y), M->ScanLine(Y)[X]);
  EXPECT_EQ(P.Canvas().Pixels(4, 7), clWhite);
  EXPECT_EQ(P.Canvas().Pixels(14, 16), clWhite);
  P.Abort();
}

TEST(Fonts, SizeScaledToTheScreenAndTrueTypeTest) {
  TBitmap B(4, 4);
  TFont& F = B.Canvas().Font();
  SetCanvasFontSizeScaled(B.Canvas(), 12);
  EXPECT_EQ(F.Height(), -16);
  EXPECT_EQ(F.Size(), 12);
  F.SetPixelsPerInch(300);
  SetCanvasFontSizeScaled(B.Canvas(), 12);
  EXPECT_EQ(F.Height(), -16);  // the screen's pixel height
  EXPECT_EQ(F.PixelsPerInch(), 300);
  EXPECT_EQ(F.Size(), 4);
  EXPECT_TRUE(FontIsTrueType(u"DejaVu Sans"));
  EXPECT_TRUE(FontIsTrueType(u"dejavu sans mono"));
  EXPECT_TRUE(kyr_test::ThrowsWithMessage<EKYRError>([] { (void)FontIsTrueType(u"No Such Font"); },
                                                     u"Font \"No Such Font\" is not installed"));
}

}  // namespace
