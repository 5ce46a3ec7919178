/*
 * Checks TBitmap's and TCanvas's software drawing pixel by pixel. Lines leave out their end point,
 * and rectangles and ellipses leave out their right and bottom edge. Further tests cover polygons,
 * dotted, wide and clear pens, resizing and clipping, PNG saving and loading with damaged input
 * and failed writes, and text in an installed font. Painted collects the non-white pixels and Box
 * builds a filled rectangle, so drawings compare as sets; new bitmaps are white, which the empty
 * expected sets rely on.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "Expect.h"
#include "FontconfigLeaks.h"
#include "KYR_kyrbase_bitmap.h"
#include "KYR_kyrbase_fonts.h"
#include "TempDir.h"
#include "runtime/sys/sys_faults.h"

using namespace KYR_runtime;
using namespace KYR_kyrbase;

namespace {

using Pixel = std::pair<int32_t, int32_t>;

// The pixels of B that are not white.
std::set<Pixel> Painted(const TBitmap& B) {
  std::set<Pixel> Out;
  for (int32_t Y = 0; Y < B.Height(); ++Y)
    for (int32_t X = 0; X < B.Width(); ++X)
      if (B.ScanLine(Y)[X] != clWhite) Out.insert({X, Y});
  return Out;
}

// Both corners are included: Box(2, 3, 6, 8) holds 5 x 6 = 30 pixels.
std::set<Pixel> Box(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
  std::set<Pixel> Out;
  for (int32_t Y = Y1; Y <= Y2; ++Y)
    for (int32_t X = X1; X <= X2; ++X) Out.insert({X, Y});
  return Out;
}

TEST(Raster, LinesStopBeforeTheirEndPoint) {
  struct Case {
    int32_t X1, Y1, X2, Y2;
    std::set<Pixel> Expected;
  } Cases[] = {
      {2, 5, 6, 5, {{2, 5}, {3, 5}, {4, 5}, {5, 5}}},
      {5, 6, 5, 3, {{5, 6}, {5, 5}, {5, 4}}},
      {1, 1, 4, 4, {{1, 1}, {2, 2}, {3, 3}}},
      {4, 1, 1, 4, {{4, 1}, {3, 2}, {2, 3}}},
      {3, 3, 3, 3, {}},
  };
  // From 2,5 to 6,5 only x 2..5 is painted, a diagonal steps one pixel in each axis, and a
  // zero-length line paints nothing.
  for (const Case& C : Cases) {
    TBitmap B(10, 10);
    B.Canvas().MoveTo(C.X1, C.Y1);
    B.Canvas().LineTo(C.X2, C.Y2);
    EXPECT_EQ(Painted(B), C.Expected) << C.X1 << "," << C.Y1 << " to " << C.X2 << "," << C.Y2;
    // The pen position moves to the end point even though that pixel stays unpainted.
    EXPECT_EQ(B.Canvas().PenPos().X, C.X2);
  }
}

TEST(Raster, RectangleAndEllipseCoverTheirBoxWithoutRightAndBottomEdge) {
  TBitmap B(12, 12);
  TCanvas& C = B.Canvas();
  C.Pen().SetColor(clRed);
  C.Brush().SetColor(clBlue);
  // Rectangle(2, 3, 7, 9) covers x 2..6 and y 3..8, with the edge in the pen colour and the inside
  // in the brush colour.
  C.Rectangle(2, 3, 7, 9);
  EXPECT_EQ(Painted(B), Box(2, 3, 6, 8));
  EXPECT_EQ(C.Pixels(2, 3), clRed);
  EXPECT_EQ(C.Pixels(6, 8), clRed);
  EXPECT_EQ(C.Pixels(4, 5), clBlue);

  TBitmap E(12, 12);
  E.Canvas().Brush().SetStyle(bsClear);
  // The box 1,1 to 10,8 leaves out x 10 and y 8, so the outline spans x 1..9 and y 1..7 and
  // mirrors onto itself under X to 10 - X and Y to 8 - Y.
  E.Canvas().Ellipse(1, 1, 10, 8);
  const std::set<Pixel> P = Painted(E);
  ASSERT_FALSE(P.empty());
  // 99 and -1 lie outside every coordinate of the 12 x 12 bitmap, so the first pixel sets all four
  // bounds.
  int32_t MinX = 99, MaxX = -1, MinY = 99, MaxY = -1;
  for (auto [X, Y] : P) {
    MinX = std::min(MinX, X), MaxX = std::max(MaxX, X);
    MinY = std::min(MinY, Y), MaxY = std::max(MaxY, Y);
    EXPECT_TRUE(P.count({10 - X, Y}) && P.count({X, 8 - Y}))
        << "not symmetric at " << X << "," << Y;
  }
  EXPECT_EQ(MinX, 1);
  EXPECT_EQ(MaxX, 9);
  EXPECT_EQ(MinY, 1);
  EXPECT_EQ(MaxY, 7);
  // With bsClear only the outline is drawn, so the centre stays white.
  EXPECT_EQ(E.Canvas().Pixels(5, 4), clWhite);  // hollow
}

TEST(Raster, PolygonFillsItsInsideAndOutlinesItsEdges) {
  TBitmap B(12, 12);
  TCanvas& C = B.Canvas();
  C.Pen().SetColor(clRed);
  C.Brush().SetColor(clRed);
  // Unlike Rectangle, Polygon includes its far vertices: corners 2 and 8 give a 7 x 7 block of 49
  // pixels.
  C.Polygon({{2, 2}, {8, 2}, {8, 8}, {2, 8}});
  EXPECT_EQ(Painted(B), Box(2, 2, 8, 8));
  TBitmap H(12, 12);
  H.Canvas().Brush().SetStyle(bsClear);
  H.Canvas().Polygon({{2, 2}, {8, 2}, {8, 8}, {2, 8}});
  // The hollow outline of that square is 4 * 7 - 4 = 24 pixels, each corner counted once.
  EXPECT_EQ(Painted(H).size(), 24u);
}

TEST(Raster, DashedAndClearPens) {
  TBitmap B(40, 3);
  B.Canvas().Pen().SetStyle(psDot);
  B.Canvas().MoveTo(0, 1);
  B.Canvas().LineTo(12, 1);
  // psDot paints three pixels and skips three: of x 0..11 only 0..2 and 6..8 show, and 12 is the
  // end point.
  EXPECT_EQ(Painted(B), (std::set<Pixel>{{0, 1}, {1, 1}, {2, 1}, {6, 1}, {7, 1}, {8, 1}}));
  TBitmap Wide(8, 8);
  Wide.Canvas().Pen().SetWidth(3);
  Wide.Canvas().MoveTo(2, 4);
  Wide.Canvas().LineTo(5, 4);
  // Each pixel x 2..4 of the line at y 4 gets a 3 x 3 square, giving x 1..5 and y 3..5.
  EXPECT_EQ(Painted(Wide), Box(1, 3, 5, 5));  // squares of 3 around (2..4, 4)
  Wide.Canvas().Pen().SetWidth(1 << 30);      // a huge pen covers the surface, quickly
  Wide.Canvas().MoveTo(-2000000000, 3);
  Wide.Canvas().LineTo(2000000000, 3);
  // Ends at plus and minus two billion with a width of 2^30 must still clip to the surface: all 8
  // x 8 = 64 pixels.
  EXPECT_EQ(Painted(Wide).size(), 64u);
  TBitmap N(5, 5);
  N.Canvas().Pen().SetStyle(psClear);
  N.Canvas().Brush().SetStyle(bsClear);
  // Neither the pen's outline, the brush's fill nor the line paints anything.
  N.Canvas().Rectangle(0, 0, 5, 5);
  N.Canvas().MoveTo(0, 0);
  N.Canvas().LineTo(4, 4);
  EXPECT_TRUE(Painted(N).empty());
}

TEST(Raster, ResizeKeepsTheSharedPartAndDrawingOutsideIsIgnored) {
  TBitmap B(4, 4);
  B.Canvas().SetPixels(1, 2, clGreen);
  // Pixels at x = -1 and x = 4 lie outside the 4-pixel width and are dropped, and the long line is
  // clipped to the diagonal.
  B.Canvas().SetPixels(-1, 0, clGreen);
  B.Canvas().SetPixels(4, 0, clGreen);
  B.Canvas().MoveTo(-100, -100);
  B.Canvas().LineTo(100, 100);
  // The 3 x 4 part shared by the old and new size keeps its pixels, and the rows added below come
  // out white.
  B.SetSize(3, 6);
  EXPECT_EQ(B.Canvas().Pixels(1, 2), clGreen);
  EXPECT_EQ(B.Canvas().Pixels(2, 2), clBlack);  // on the diagonal
  // Shrinking to 0 x 0 drops every pixel, so growing again starts from white.
  B.SetSize(0, 0);
  B.SetSize(3, 3);
  EXPECT_TRUE(Painted(B).empty());
  // The oversized request raises and leaves the bitmap at its old width.
  EXPECT_TRUE(kyr_test::ThrowsContaining<EKYRError>([&] { B.SetSize(40000, 2); }, u"too large"));
  EXPECT_EQ(B.Width(), 3);
}

TEST(Raster, PngRoundTripKeepsEveryPixel) {
  kyr_test::TempDir Dir;
  TBitmap B(37, 23);
  uint32_t Seed = 12345;
  for (int32_t Y = 0; Y < B.Height(); ++Y)
    for (int32_t X = 0; X < B.Width(); ++X) {
      // A linear congruential step gives every pixel a different-looking value, and the shift
      // keeps the top 24 bits for the colour.
      Seed = Seed * 1103515245u + 12345u;
      B.Canvas().SetPixels(X, Y, Seed >> 8);
    }
  B.SaveToFile(Dir.FileS("a.png"));
  TBitmap L;
  L.LoadFromFile(Dir.FileS("a.png"));
  ASSERT_EQ(L.Width(), 37);
  ASSERT_EQ(L.Height(), 23);
  for (int32_t Y = 0; Y < B.Height(); ++Y)
    for (int32_t X = 0; X < B.Width(); ++X)
      ASSERT_EQ(L.ScanLine(Y)[X], B.ScanLine(Y)[X]) << X << "," << Y;
}

TEST(Raster, DamagedPngRaisesAndKeepsTheBitmap) {
  kyr_test::TempDir Dir;
  TBitmap B(5, 5);
  B.Canvas().SetPixels(2, 2, clRed);
  const std::string Good = B.SaveToPng();
  // Empty bytes, text, a PNG cut in half, and the 8-byte PNG signature followed by junk.
  const std::string Inputs[] = {"", "not a png", Good.substr(0, Good.size() / 2),
                                Good.substr(0, 8) + std::string(100, '\xff')};
  for (const std::string& Bytes : Inputs) {
    Dir.Write("bad.png", Bytes);
    TBitmap L(2, 2);
    L.Canvas().SetPixels(0, 0, clBlue);
    // The message names the file, and the target keeps its size and pixels, so a failed load
    // changes nothing.
    EXPECT_TRUE(kyr_test::ThrowsContaining<EReadError>(
        [&] { L.LoadFromFile(Dir.FileS("bad.png")); }, u"bad.png"));
    EXPECT_EQ(L.Width(), 2);
    EXPECT_EQ(L.Canvas().Pixels(0, 0), clBlue);
  }
  TBitmap L;
  // A missing file is an open error, not a read error.
  EXPECT_THROW(L.LoadFromFile(Dir.FileS("missing.png")), EFOpenError);
}

TEST(Raster, TextWithAnInstalledFont) {
  // Family lookup ignores case, and an unknown family gives -1.
  ASSERT_GE(ScreenFontIndex(u"dejavu sans"), 0);
  EXPECT_EQ(ScreenFontIndex(u"No Such Font Family"), -1);
  EXPECT_EQ(FontFileFormat(u"DejaVu Sans"), u"TrueType");
  TBitmap B(200, 40);
  TCanvas& C = B.Canvas();
  C.Font().SetName(u"DejaVu Sans");
  C.Font().SetSize(12);
  C.Font().SetColor(clBlack);
  C.Brush().SetStyle(bsClear);
  const int32_t W = C.TextWidth(u"Kyr 123"), H = C.TextHeight(u"Kyr 123");
  // Loose bounds check that the 12-point text has a plausible size without tying the test to exact
  // glyph metrics.
  EXPECT_GT(W, 30);
  EXPECT_LT(W, 80);
  EXPECT_GE(H, 14);
  EXPECT_LE(H, 22);
  EXPECT_GT(C.TextWidth(u"WWWW"), C.TextWidth(u"iiii"));
  C.TextOut(10, 5, u"Kyr 123");
  const std::set<Pixel> P = Painted(B);
  EXPECT_GT(P.size(), 40u);
  // Every inked pixel lies inside the box that starts at 10,5 with the measured width and height.
  for (auto [X, Y] : P) {
    EXPECT_TRUE(X >= 10 && X < 10 + W && Y >= 5 && Y < 5 + H) << X << "," << Y;
  }
  // A larger size at the same resolution gives larger text.
  C.Font().SetSize(24);
  // Doubling the size must more than widen the text by half, not exactly double it.
  EXPECT_GT(C.TextWidth(u"Kyr 123"), W * 3 / 2);
}

// Saving a PNG replaces the file as a whole or not at all: after a failed write (a full
// disk) the old file is still there, byte for byte, with no half-written file beside it.
TEST(Raster, FailedSavesKeepTheOldFile) {
  using KYR_runtime::detail::sys::TFaultPlan;
  using KYR_runtime::detail::sys::TFaultScope;
  using KYR_runtime::detail::sys::TSysOp;
  kyr_test::TempDir Dir;
  const std::string Old = "the old picture";
  Dir.Write("a.png", Old);
  TBitmap B(30, 20);
  B.Canvas().SetPixels(1, 1, clRed);
  {
    TFaultPlan Plan;
    // Every write fails, so no part of the new picture reaches the disk.
    Plan.Fail(TSysOp::Write, ENOSPC, TFaultPlan::Every);
    TFaultScope Scope(Plan);
    EXPECT_TRUE(kyr_test::ThrowsContaining<EWriteError>([&] { B.SaveToFile(Dir.FileS("a.png")); },
                                                        kyr_test::SystemReason(ENOSPC)));
  }
  EXPECT_EQ(Dir.Read("a.png"), Old);
  EXPECT_EQ(Dir.Names(), (std::set<std::string>{"a.png"}));
  // Without the fault the same saves go through.
  B.SaveToFile(Dir.FileS("a.png"));
  TBitmap L;
  L.LoadFromFile(Dir.FileS("a.png"));
  // The saved red pixel reads back, so the replacement holds the new picture.
  EXPECT_EQ(L.Canvas().Pixels(1, 1), clRed);
}

}  // namespace
