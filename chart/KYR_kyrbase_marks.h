// Plot marks, rectangle outlines and 3D frames drawn on a canvas, and font sizes by
// screen resolution. They know only the abstract canvas; a mark as a bitmap
// (CreateMarkAsBitmap) and the TrueType test (FontIsTrueType) belong to the raster
// back-end, bitmaps on the printer (PrintBitmap) to the printer (KYR_kyrbase_printer.h).
#pragma once

#include <cstdint>

#include "KYR_kyrbase_canvas.h"
#include "KYR_kyrbase_tables.h"

namespace KYR_kyrbase {

using KYR_runtime::String;

// Draws mark Code centred at (X, Y) in the pen colour: codes 0 to 51 are geometric marks
// (a dot, plus signs, crosses, squares, diamonds, circles, triangles, ...), codes 200 to
// 209 the digits 0 to 9, every other code the character with that code in the canvas'
// font. Filled shapes use the pen colour as brush colour; the brush colour is restored
// afterwards, the brush style is left as the mark set it (clear after a character). On
// a printer's canvas (Canvas.IsPrinter()) the small crosses (1 to 6), the checkerboard
// (18) and the bold cross (25) are drawn with lines, elsewhere as pixel patterns.
void DrawMarkOnCanvas(TCanvas& Canvas, uint8_t Code, int32_t X, int32_t Y);
// The outline of the rectangle with corners (X1, Y1) and (X2, Y2) with the current pen,
// drawn from (X1, Y1) down, across, up and back.
void DrawRectangle(TCanvas& Canvas, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2);
// A frame around Left, Top, Right, Bottom: fsSimple an outline in Color5; fsRaised,
// fsLowered, fsEmbossed and fsEngraved two rings whose top-left and bottom-right halves
// take Color1 to Color4 by style; fsNone and other values nothing. The pen keeps the last
// colour set.
void DrawFrame(TCanvas& Canvas, TFrameStyle Style, int32_t Left, int32_t Top, int32_t Right,
               int32_t Bottom, TColor Color1, TColor Color2, TColor Color3, TColor Color4,
               TColor Color5);
// Sets the canvas font's size in points as if the canvas had the screen's resolution, so
// the font has the same pixel height on every canvas.
void SetCanvasFontSizeScaled(TCanvas& Canvas, int32_t Size);

}  // namespace KYR_kyrbase
