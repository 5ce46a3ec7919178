// The canvas' pixel rules, shared by every canvas that paints device pixels (the bitmap's,
// and the Cairo canvas on an image surface): lines, rectangles, ellipses and polygons
// become runs of pixels of one row, clipped to the surface and handed to a sink.
#pragma once

#include <cstdint>
#include <vector>

#include "KYR_kyrbase_canvas.h"

namespace KYR_kyrbase::detail {

// Receives the runs of pixels a shape covers, already clipped to the surface.
class TPixelSink {
 public:
  // Pixels XA to XB (inclusive, XA <= XB) of row Y in Color.
  virtual void Span(int32_t Y, int32_t XA, int32_t XB, TColor Color) = 0;

 protected:
  ~TPixelSink() = default;
};

// The pixels of a surface: X from Left to Right - 1, Y from Top to Bottom - 1.
struct TPixelBox {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// Draws shapes with a pen and a brush in the canvas' pixel conventions.
class TPixelPainter {
 public:
  TPixelPainter(const TPixelBox& Box, TPixelSink& Sink) : FBox(Box), FSink(Sink) {}

  // Bresenham's line from (X1, Y1) towards (X2, Y2), without the end point.
  void Line(const TPen& Pen, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2);
  void Rectangle(const TPen& Pen, const TBrush& Brush, int32_t X1, int32_t Y1, int32_t X2,
                 int32_t Y2);
  void Ellipse(const TPen& Pen, const TBrush& Brush, int32_t X1, int32_t Y1, int32_t X2,
               int32_t Y2);
  void Polygon(const TPen& Pen, const TBrush& Brush, const std::vector<TPoint>& Points);
  // A run of row Y from XA to XB (inclusive), clipped; nothing when XA > XB.
  void Span(int32_t Y, int32_t XA, int32_t XB, TColor Color);

 private:
  // A pixel in the pen colour, as wide as the pen.
  void PenDot(const TPen& Pen, int32_t X, int32_t Y);

  TPixelBox FBox;
  TPixelSink& FSink;
};

}  // namespace KYR_kyrbase::detail
