/*
 * Tests the chart drawing helpers: marks drawn by code around a centre point, marks rendered into
 * their own bitmap, bevelled frames, bitmap printing and font sizing. Each drawing is reduced to
 * the set of non-white pixels, taken as offsets from the mark's centre, and compared with sets
 * built from squares, seven-row bit patterns, straight lines and their unions. The printer tests
 * call BeginDoc before drawing on the printer canvas and Abort afterwards.
 */
#include "KYR_kyrbase_marks.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>

#include "Expect.h"
#include "KYR_kyrbase_printer.h"
#include "FontconfigLeaks.h"

using namespace KYR_kyrbase;

namespace {

using Pixel = std::pair<int32_t, int32_t>;
// A 21 by 21 bitmap with this centre leaves 10 pixels on every side of the mark.
constexpr int32_t CX = 10, CY = 10;  // the centre of the marks drawn

// The pixels of B that differ from white, as offsets from the centre.
std::set<Pixel> Painted(const TBitmap& B, int32_t X0 = CX, int32_t Y0 = CY) {
  std::set<Pixel> Out;
  for (int32_t Y = 0; Y < B.Height(); ++Y)
    for (int32_t X = 0; X < B.Width(); ++X)
      if (B.ScanLine(Y)[X] != clWhite) Out.insert({X - X0, Y - Y0});
  return Out;
}

// Every pixel of the filled square from Lo to Hi on both axes, ends included, so Square(-1, 1) has
// 9 pixels.
std::set<Pixel> Square(int32_t Lo, int32_t Hi) {
  std::set<Pixel> Out;
  for (int32_t Y = Lo; Y <= Hi; ++Y)
    for (int32_t X = Lo; X <= Hi; ++X) Out.insert({X, Y});
  return Out;
}

// The pen is set to red before drawing; the brush and the font keep the bitmap's own settings.
std::set<Pixel> MarkPixels(uint8_t Code) {
  TBitmap B(21, 21);
  B.Canvas().Pen().SetColor(clRed);
  DrawMarkOnCanvas(B.Canvas(), Code, CX, CY);
  return Painted(B);
}

// The pattern's pixels: row r (1 to 7) at y = r - 4, bit k at x = 3 - k.
std::set<Pixel> PatternPixels(std::initializer_list<int> Rows) {
  std::set<Pixel> Out;
  // R starts at 1, so row 1 lands at y = -3 and row 7 at y = 3.
  int32_t R = 1;
  for (int Byte : Rows) {
    for (int32_t K = 0; K <= 6; ++K)
      if (Byte & (1 << K)) Out.insert({3 - K, R - 4});
    ++R;
  }
  return Out;
}

// Line pixels from a to b without b, for the axis-parallel and diagonal lines of marks.
std::set<Pixel> LinePixels(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
  std::set<Pixel> Out;
  // DX and DY are the signs of the differences, -1, 0 or 1, so both coordinates move one pixel per
  // step; LinePixels(0, 0, 3, 3) gives (0, 0), (1, 1) and (2, 2).
  const int32_t DX = (X2 > X1) - (X2 < X1), DY = (Y2 > Y1) - (Y2 < Y1);
  for (int32_t X = X1, Y = Y1; X != X2 || Y != Y2; X += DX, Y += DY) Out.insert({X, Y});
  return Out;
}

// The result is a std::set, so pixels shared by several lines appear once.
std::set<Pixel> Union(std::initializer_list<std::set<Pixel>> Sets) {
  std::set<Pixel> Out;
  for (const auto& S : Sets) Out.insert(S.begin(), S.end());
  return Out;
}

TEST(Marks, ShapesWithStatedPixels) {
  const std::map<int, std::set<Pixel>> Cases = {
      {0, {{0, 0}}},
      {1, PatternPixels({0x00, 0x00, 0x08, 0x1C, 0x08, 0x00, 0x00})},
      {2, PatternPixels({0x00, 0x08, 0x08, 0x3E, 0x08, 0x08, 0x00})},
      {3, PatternPixels({0x08, 0x08, 0x08, 0x7F, 0x08, 0x08, 0x08})},
      {4, PatternPixels({0x00, 0x00, 0x14, 0x08, 0x14, 0x00, 0x00})},
      {5, PatternPixels({0x00, 0x22, 0x14, 0x08, 0x14, 0x22, 0x00})},
      {6, PatternPixels({0x41, 0x22, 0x14, 0x08, 0x14, 0x22, 0x41})},
      {18, PatternPixels({0x55, 0x2A, 0x55, 0x2A, 0x55, 0x2A, 0x55})},
      {7, Square(-1, 1)},
      {8, Square(-2, 2)},
      {9, Square(-3, 3)},
      {12, Union({LinePixels(-3, -3, -3, 3), LinePixels(-3, 3, 3, 3), LinePixels(3, 3, 3, -3),
                  LinePixels(3, -3, -3, -3)})},
      {20, Union({LinePixels(0, 0, -3, 3), LinePixels(0, 0, 3, 3)})},
      {37, Union({LinePixels(-3, 0, 4, 0), LinePixels(0, 0, 0, -8)})},
      {48, Union({Square(-3, 3)}) /* filled check below */},
  };
  // Mark 48 has no exact expected set; only selected pixels are checked below.
  for (const auto& [Code, Expected] : Cases) {
    if (Code == 48) continue;
    EXPECT_EQ(MarkPixels(static_cast<uint8_t>(Code)), Expected) << "mark " << Code;
  }
  // The pattern pixels are exactly 3 + 2 * arms for the plus signs.
  EXPECT_EQ(MarkPixels(3).size(), 13u);
  // Square with cross: the outline and the cross, hollow between them.
  const std::set<Pixel> M48 = MarkPixels(48);
  // Two opposite outline corners and the centre must be painted.
  EXPECT_TRUE(M48.count({-3, -3}) && M48.count({3, 3}) && M48.count({0, 0}));
  // These two points lie between the outline and the cross, so they must stay white.
  EXPECT_FALSE(M48.count({-2, -2}) || M48.count({2, 1}));
}

// Codes 0 to 51 must each paint something within 4 pixels of the centre; code 37 may reach y = -8,
// as its expected set's vertical line runs from 0 to -7.
TEST(Marks, EveryGeometricMarkStaysNearItsCentreAndIsSeen) {
  for (int Code = 0; Code <= 51; ++Code) {
    const std::set<Pixel> P = MarkPixels(static_cast<uint8_t>(Code));
    EXPECT_FALSE(P.empty()) << "mark " << Code;
    for (auto [X, Y] : P)
      EXPECT_TRUE(X >= -4 && X <= 4 && Y >= (Code == 37 ? -8 : -4) && Y <= 4)
          << "mark " << Code << " at " << X << "," << Y;
  }
}

// On the printer canvas several patterned marks are drawn as lines instead, so the expected sets
// are built from LinePixels.
TEST(Marks, PrinterDrawsLinesInsteadOfPatterns) {
  TPrinter& P = Printer();
  P.SetPixelsPerInch(72);
  P.BeginDoc();
  auto OnPrinter = [&](uint8_t Code) {
    TCanvas& C = P.Canvas();
    // A white brush and pen clear the 21 by 21 area, so each mark is read without pixels left by
    // the mark drawn before it.
    C.Brush().SetColor(clWhite);
    C.Brush().SetStyle(bsSolid);
    C.Pen().SetColor(clWhite);
    C.Rectangle(0, 0, 21, 21);
    C.Pen().SetColor(clBlue);
    DrawMarkOnCanvas(C, Code, CX, CY);
    std::set<Pixel> Out;
    for (int32_t Y = 0; Y < 21; ++Y)
      for (int32_t X = 0; X < 21; ++X)
        if (C.Pixels(X, Y) != clWhite) Out.insert({X - CX, Y - CY});
    return Out;
  };
  EXPECT_EQ(OnPrinter(1), Union({LinePixels(-2, 0, 2, 0), LinePixels(0, -2, 0, 2)}));
  EXPECT_EQ(OnPrinter(3), Union({LinePixels(-4, 0, 4, 0), LinePixels(0, -4, 0, 4)}));
  EXPECT_EQ(OnPrinter(6), Union({LinePixels(-4, -4, 4, 4), LinePixels(-4, 4, 4, -4)}));
  // This confirms that the bitmap version of mark 1 is a different set of pixels from the printer
  // version.
  EXPECT_NE(OnPrinter(1), MarkPixels(1));
  // The checkerboard's dots show on the printer too, where they are the same pixels.
  EXPECT_EQ(OnPrinter(18), MarkPixels(18));
  EXPECT_EQ(OnPrinter(25),
            Union({LinePixels(-3, -3, 3, 3), LinePixels(-3, -2, 2, 3), LinePixels(-2, -3, 3, 2),
                   LinePixels(-3, 3, 3, -3), LinePixels(-3, 2, 2, -3), LinePixels(-2, 3, 3, -2)}));
  EXPECT_NE(OnPrinter(25), MarkPixels(25));
  // Abort closes the document opened by BeginDoc.
  P.Abort();
}

// After drawing, the mark code leaves the brush colour as it was; mark 7 is filled in the pen
// colour. Mark 16 leaves the brush style solid even when it was clear before. Character mark 65
// keeps a clear brush and sets the font to the pen colour.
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

// A character mark must match text written with TextOut at the centre minus half the text's width
// and height, integer-divided, in the pen colour.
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
    // Without this check, two empty pixel sets would pass the equality below.
    EXPECT_FALSE(Painted(Text).empty()) << int(K.Code);
    EXPECT_EQ(Painted(Mark), Painted(Text)) << int(K.Code);
  }
}

// The side is 7 + 2 * margin, with margin held to 0..255: -5 and 0 give 7, 2 gives 11, and 300
// acts as 255 to give 517.
TEST(Marks, MarkBitmapSizes) {
  struct Case {
    int32_t Margin, Side;
  } Cases[] = {{-5, 7}, {0, 7}, {2, 11}, {300, 517}};
  for (const Case& C : Cases) {
    std::unique_ptr<TBitmap> B = CreateMarkAsBitmap(0, clRed, clYellow, C.Margin);
    ASSERT_EQ(B->Width(), C.Side);
    ASSERT_EQ(B->Height(), C.Side);
    // Mark 0 is a single pixel at Mid = Side / 2, for example 7 / 2 = 3; every other pixel has the
    // background colour.
    const int32_t Mid = C.Side / 2;
    for (int32_t Y = 0; Y < C.Side; ++Y)
      for (int32_t X = 0; X < C.Side; ++X)
        ASSERT_EQ(B->ScanLine(Y)[X], X == Mid && Y == Mid ? clRed : clYellow)
            << C.Margin << ": " << X << "," << Y;
  }
  // With margin 0 the bitmap is 7 by 7, and mark 9 fills all of it around centre (3, 3).
  std::unique_ptr<TBitmap> B = CreateMarkAsBitmap(9, clBlue, clWhite, 0);
  EXPECT_EQ(Painted(*B, 3, 3), Square(-3, 3));
}

// Bevelled styles draw two one-pixel rings, outer and inner, with colours chosen per side by the
// style. The probes read the colour of each side, and 128 + fsRaised gives the same colours as
// fsRaised.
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
    // The pen keeps the colour of the last ring side drawn, which is the inner bottom probe's
    // colour.
    EXPECT_EQ(Bmp.Canvas().Pen().Color(), K.Expected[5]);
    EXPECT_EQ(Bmp.Canvas().Pixels(L + 3, T + 3), clWhite);  // inside untouched
    // Outer ring 2 * 11 + 2 * 7 = 36 pixels plus inner ring 2 * 9 + 2 * 5 = 28 pixels, 64 in all,
    // measured from origin (0, 0).
    EXPECT_EQ(Painted(Bmp, 0, 0).size(),
              size_t(2 * (R - L + 1) + 2 * (B - T - 1) + 2 * (R - L - 1) + 2 * (B - T - 3)));
  }
  TBitmap Simple(16, 14);
  // fsSimple draws one ring in C5 and leaves the inside white.
  DrawFrame(Simple.Canvas(), fsSimple, L, T, R, B, C1, C2, C3, C4, C5);
  EXPECT_EQ(Simple.Canvas().Pixels(L, T), C5);
  EXPECT_EQ(Simple.Canvas().Pixels(R, B), C5);
  EXPECT_EQ(Simple.Canvas().Pixels(L + 1, T + 1), clWhite);
  // fsNone and the out-of-range values 6 and 127 draw nothing.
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
  // Margin 1 gives a 9 by 9 bitmap: 7 + 2 * 1.
  std::unique_ptr<TBitmap> M = CreateMarkAsBitmap(9, clRed, clBlue, 1);
  PrintBitmap(*M, 5, 7);
  for (int32_t Y = 0; Y < 9; ++Y)
    for (int32_t X = 0; X < 9; ++X) EXPECT_EQ(P.Canvas().Pixels(5 + X, 7 + Y), M->ScanLine(Y)[X]);
  // The pixel left of the image and the one just past its bottom-right corner (5 + 9, 7 + 9) stay
  // white.
  EXPECT_EQ(P.Canvas().Pixels(4, 7), clWhite);
  EXPECT_EQ(P.Canvas().Pixels(14, 16), clWhite);
  P.Abort();
}

TEST(Fonts, SizeScaledToTheScreenAndTrueTypeTest) {
  TBitmap B(4, 4);
  TFont& F = B.Canvas().Font();
  SetCanvasFontSizeScaled(B.Canvas(), 12);
  // A negative Height is a character height in pixels; Size 12 giving 16 pixels matches 96 pixels
  // per inch, since 12 * 96 / 72 = 16.
  EXPECT_EQ(F.Height(), -16);
  EXPECT_EQ(F.Size(), 12);
  F.SetPixelsPerInch(300);
  SetCanvasFontSizeScaled(B.Canvas(), 12);
  EXPECT_EQ(F.Height(), -16);  // the screen's pixel height
  EXPECT_EQ(F.PixelsPerInch(), 300);
  // The height stays at the screen's 16 pixels while Size is recomputed for 300 pixels per inch:
  // 16 * 72 / 300 = 3.84, which becomes 4.
  EXPECT_EQ(F.Size(), 4);
  EXPECT_TRUE(FontIsTrueType(u"DejaVu Sans"));
  // Family names match regardless of case; an unknown name raises EKYRError rather than returning
  // false.
  EXPECT_TRUE(FontIsTrueType(u"dejavu sans mono"));
  EXPECT_TRUE(kyr_test::ThrowsWithMessage<EKYRError>([] { (void)FontIsTrueType(u"No Such Font"); },
                                                     u"Font \"No Such Font\" is not installed"));
}

}  // namespace
