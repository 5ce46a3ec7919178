/*
 * Tests the mark, frame and font helpers. Each geometric mark is drawn at a fixed centre and
 * compared with a reference sheet read from a data file. Character codes are compared pixel for
 * pixel with text that the test centres itself. The tests also cover CreateMarkAsBitmap's size and
 * colours, DrawFrame's rings probed at fixed pixels for each style, and font scaling and TrueType
 * lookup. Painted turns a bitmap into the set of its non-white pixels as offsets from an origin,
 * and Square builds the expected filled square, so drawings compare as sets.
 */
#include "KYR_kyrbase_marks.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Expect.h"
#include "FontconfigLeaks.h"
#include "KYR_kyrbase_bitmap.h"
#include "KYR_kyrbase_fonts.h"
#include "MarkSheets.h"

using namespace KYR_kyrbase;
using kyr_test::ExpectSheet;
using kyr_test::ReadSheets;
using kyr_test::TSheet;

namespace {

using Pixel = std::pair<int32_t, int32_t>;
// Bitmaps of 2 * CX by 2 * CY, 24 x 24, put this point in their middle.
constexpr int32_t CX = 12, CY = 12;  // the centre of the marks drawn

// The pixels of B that differ from white, as offsets from the centre.
std::set<Pixel> Painted(const TBitmap& B, int32_t X0 = CX, int32_t Y0 = CY) {
  std::set<Pixel> Out;
  // A pixel at (13, 11) with the default origin is stored as (1, -1), so an expected set holds
  // wherever the mark was centred.
  for (int32_t Y = 0; Y < B.Height(); ++Y)
    for (int32_t X = 0; X < B.Width(); ++X)
      if (B.ScanLine(Y)[X] != clWhite) Out.insert({X - X0, Y - Y0});
  return Out;
}

// Every pixel with both coordinates in Lo..Hi inclusive; Square(-3, 3) holds 7 x 7 = 49 pixels.
std::set<Pixel> Square(int32_t Lo, int32_t Hi) {
  std::set<Pixel> Out;
  for (int32_t Y = Lo; Y <= Hi; ++Y)
    for (int32_t X = Lo; X <= Hi; ++X) Out.insert({X, Y});
  return Out;
}

// --- Every geometric mark against its sheet (tests/data/marks, see MarkSheets.h) -------

TEST(Marks, EveryGeometricMarkPaintsItsSheet) {
  const std::vector<TSheet> Sheets = ReadSheets("screen.txt");
  // Each sheet stands for one mark code, and the next assert checks that they come in code order.
  ASSERT_EQ(Sheets.size(), 52u);
  for (size_t Code = 0; Code < Sheets.size(); ++Code) {
    const TSheet& Sheet = Sheets[Code];
    // A sheet out of order would compare a mark against another code's picture.
    ASSERT_EQ(Sheet.Code, static_cast<int>(Code));
    TBitmap B(2 * CX, 2 * CY);
    // Red on the white background makes every pixel the mark touches stand out.
    B.Canvas().Pen().SetColor(clRed);
    DrawMarkOnCanvas(B.Canvas(), static_cast<uint8_t>(Code), CX, CY);
    ExpectSheet(B.Canvas(), Sheet, "on a bitmap");
  }
}

TEST(Marks, BrushStateAfterMarks) {
  TBitmap B(21, 21);
  TCanvas& C = B.Canvas();
  C.Pen().SetColor(clRed);
  C.Brush().SetColor(clGreen);
  // Code 7 is filled in the pen colour, not the brush colour, so the centre pixel is red while the
  // brush still reads green afterwards.
  DrawMarkOnCanvas(C, 7, CX, CY);
  EXPECT_EQ(C.Brush().Color(), clGreen);
  EXPECT_EQ(C.Pixels(CX, CY), clRed);  // filled in the pen colour
  C.Brush().SetStyle(bsClear);
  // After code 16 the style reads bsSolid even though bsClear was set before, whereas character
  // code 65 leaves bsClear and sets the font colour to the pen colour.
  DrawMarkOnCanvas(C, 16, CX, CY);
  EXPECT_EQ(C.Brush().Style(), bsSolid);
  DrawMarkOnCanvas(C, 65, CX, CY);
  EXPECT_EQ(C.Brush().Style(), bsClear);
  EXPECT_EQ(C.Font().Color(), clRed);
}

// Each case pairs a code with the text it must draw, centred on the given point.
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
    // The expected picture: the same text in the same colour with a clear brush, shifted left and
    // up by half its width and height.
    T.TextOut(20 - T.TextWidth(K.Text) / 2, 20 - T.TextHeight(K.Text) / 2, K.Text);
    // Stops a pass where both bitmaps are blank, for example when no glyph is drawn.
    EXPECT_FALSE(Painted(Text).empty()) << int(K.Code);
    EXPECT_EQ(Painted(Mark), Painted(Text)) << int(K.Code);
  }
}

TEST(Marks, MarkBitmapSizes) {
  struct Case {
    int32_t Margin, Side;
  } Cases[] = {{-5, 7}, {0, 7}, {2, 11}, {300, 517}};
  for (const Case& C : Cases) {
    // Margins -5 and 0 both give a side of 7, so a negative margin counts as 0.
    std::unique_ptr<TBitmap> B = CreateMarkAsBitmap(0, clRed, clYellow, C.Margin);
    ASSERT_EQ(B->Width(), C.Side);
    ASSERT_EQ(B->Height(), C.Side);
    // Mark 0 paints only the middle pixel: with side 7, Mid = 3, so (3, 3) is red and the other 48
    // pixels are the yellow background.
    const int32_t Mid = C.Side / 2;
    for (int32_t Y = 0; Y < C.Side; ++Y)
      for (int32_t X = 0; X < C.Side; ++X)
        ASSERT_EQ(B->ScanLine(Y)[X], X == Mid && Y == Mid ? clRed : clYellow)
            << C.Margin << ": " << X << "," << Y;
  }
  std::unique_ptr<TBitmap> B = CreateMarkAsBitmap(9, clBlue, clWhite, 0);
  // Mark 9 with no margin fills the bitmap: offsets -3..3 from (3, 3) cover pixels 0..6 in both
  // axes.
  EXPECT_EQ(Painted(*B, 3, 3), Square(-3, 3));
}

TEST(Frames, RingColoursAndOrder) {
  // C1 is one below white so the highlight differs from untouched white pixels.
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
    // The pen is left in the colour of the inner bottom ring.
    EXPECT_EQ(Bmp.Canvas().Pen().Color(), K.Expected[5]);
    EXPECT_EQ(Bmp.Canvas().Pixels(L + 3, T + 3), clWhite);  // inside untouched
    // Two one-pixel rings: outer 2 * 11 + 2 * 7 = 36, inner 2 * 9 + 2 * 5 = 28, 64 pixels in all.
    EXPECT_EQ(Painted(Bmp, 0, 0).size(),
              size_t(2 * (R - L + 1) + 2 * (B - T - 1) + 2 * (R - L - 1) + 2 * (B - T - 3)));
  }
  TBitmap Simple(16, 14);
  DrawFrame(Simple.Canvas(), fsSimple, L, T, R, B, C1, C2, C3, C4, C5);
  // fsSimple draws a single outline in C5 and nothing inside it.
  EXPECT_EQ(Simple.Canvas().Pixels(L, T), C5);
  EXPECT_EQ(Simple.Canvas().Pixels(R, B), C5);
  EXPECT_EQ(Simple.Canvas().Pixels(L + 1, T + 1), clWhite);
  // fsNone and the styles 6 and 127 draw nothing, while 128 + fsRaised above draws exactly as
  // fsRaised.
  for (int Style : {int(fsNone), 6, 127}) {
    TBitmap None(16, 14);
    DrawFrame(None.Canvas(), static_cast<TFrameStyle>(Style), L, T, R, B, C1, C2, C3, C4, C5);
    EXPECT_TRUE(Painted(None).empty()) << Style;
  }
}

TEST(Fonts, SizeScaledToTheScreenAndTrueTypeTest) {
  TBitmap B(4, 4);
  TFont& F = B.Canvas().Font();
  SetCanvasFontSizeScaled(B.Canvas(), 12);
  // 12 points give 16 pixels, as at 96 pixels per inch; a negative height means a pixel height.
  EXPECT_EQ(F.Height(), -16);
  EXPECT_EQ(F.Size(), 12);
  F.SetPixelsPerInch(300);
  SetCanvasFontSizeScaled(B.Canvas(), 12);
  EXPECT_EQ(F.Height(), -16);  // the screen's pixel height
  EXPECT_EQ(F.PixelsPerInch(), 300);
  // The pixel height is kept at the screen's 16, so at 300 pixels per inch the size is 16 * 72 /
  // 300 = 3.84, rounded to 4.
  EXPECT_EQ(F.Size(), 4);
  EXPECT_TRUE(FontIsTrueType(u"DejaVu Sans"));
  // Family names match regardless of case, and an unknown family raises rather than returning
  // false.
  EXPECT_TRUE(FontIsTrueType(u"dejavu sans mono"));
  EXPECT_TRUE(kyr_test::ThrowsWithMessage<EKYRError>([] { (void)FontIsTrueType(u"No Such Font"); },
                                                     u"Font \"No Such Font\" is not installed"));
}

}  // namespace
