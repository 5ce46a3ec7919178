// The drawing canvas of the chart elements: an abstract canvas with a pen, a brush and a
// font, and the value types of those three.
//
// Pixel conventions: coordinates are integer device pixels, x to the right and y
// downward. A line from a to b colours the pixels from a up to, but not including, b; a
// rectangle or ellipse (X1, Y1, X2, Y2) covers X1 to X2 - 1 and Y1 to Y2 - 1.
#pragma once

#include <cstdint>
#include <vector>

#include "KYR_kyrbase_core.h"
#include "KYR_kyrbase_tables.h"

namespace KYR_kyrbase {

using KYR_runtime::String;

// Colours by name (red in the low byte).
inline constexpr TColor clBlack = 0x000000;    // black
inline constexpr TColor clMaroon = 0x000080;   // maroon (dark red)
inline constexpr TColor clGreen = 0x008000;    // green (half intensity)
inline constexpr TColor clOlive = 0x008080;    // olive (dark yellow)
inline constexpr TColor clNavy = 0x800000;     // navy (dark blue)
inline constexpr TColor clPurple = 0x800080;   // purple
inline constexpr TColor clTeal = 0x808000;     // teal (dark cyan)
inline constexpr TColor clGray = 0x808080;     // grey (half intensity)
inline constexpr TColor clSilver = 0xC0C0C0;   // silver (light grey)
inline constexpr TColor clRed = 0x0000FF;      // red
inline constexpr TColor clLime = 0x00FF00;     // lime (full green)
inline constexpr TColor clYellow = 0x00FFFF;   // yellow
inline constexpr TColor clBlue = 0xFF0000;     // blue
inline constexpr TColor clFuchsia = 0xFF00FF;  // fuchsia (magenta)
inline constexpr TColor clAqua = 0xFFFF00;     // aqua (cyan)
inline constexpr TColor clWhite = 0xFFFFFF;    // white

// The resolution of the screen, in pixels per inch.
inline constexpr int32_t ScreenPixelsPerInch = 96;

// How the pen draws: solid, dashed, dotted, dash-dotted, dash-dot-dotted, not at all
// (clear), or solid inside a shape's frame.
enum TPenStyle : uint8_t {
  psSolid,
  psDash,
  psDot,
  psDashDot,
  psDashDotDot,
  psClear,
  psInsideFrame
};
// Whether the brush fills (solid) or leaves the inside as it is (clear).
enum TBrushStyle : uint8_t { bsSolid, bsClear };

// The pen that draws lines and outlines: colour, width in pixels and style.
class TPen {
 public:
  // The line colour.
  [[nodiscard]] TColor Color() const { return FColor; }
  void SetColor(TColor Value) { FColor = Value; }
  // The line width in pixels.
  [[nodiscard]] int32_t Width() const { return FWidth; }
  // Widths below 1 draw as 1.
  void SetWidth(int32_t Value) { FWidth = Value; }
  // The line style.
  [[nodiscard]] TPenStyle Style() const { return FStyle; }
  void SetStyle(TPenStyle Value) { FStyle = Value; }

 private:
  TColor FColor = clBlack;
  int32_t FWidth = 1;
  TPenStyle FStyle = psSolid;
};

// The brush that fills shapes: colour, and solid or clear (no fill).
class TBrush {
 public:
  // The fill colour.
  [[nodiscard]] TColor Color() const { return FColor; }
  void SetColor(TColor Value) { FColor = Value; }
  // Solid fills; clear leaves the inside of a shape as it is.
  [[nodiscard]] TBrushStyle Style() const { return FStyle; }
  void SetStyle(TBrushStyle Value) { FStyle = Value; }

 private:
  TColor FColor = clWhite;
  TBrushStyle FStyle = bsSolid;
};

// A font: family name, height, colour and style flags. The height is kept in pixels as
// the device sees it; a negative height is the character (em) height, a positive one the
// cell height (ascent plus descent). The size in points follows from the height and the
// font's PixelsPerInch: setting Size sets Height = -Size * PixelsPerInch / 72 (rounded),
// and changing PixelsPerInch later keeps the height. A new font is DejaVu Sans, 10
// points at the screen's 96 pixels per inch, black, without styles.
class TFont {
 public:
  // The family name, as fontconfig matches it.
  [[nodiscard]] const String& Name() const { return FName; }
  void SetName(const String& Value) { FName = Value; }
  // The size in points, from the height and PixelsPerInch; setting it sets the height.
  [[nodiscard]] int32_t Size() const;
  void SetSize(int32_t Value);
  // The height in pixels: negative the character (em) height, positive the cell height.
  [[nodiscard]] int32_t Height() const { return FHeight; }
  void SetHeight(int32_t Value) { FHeight = Value; }
  // The resolution the height is measured in.
  [[nodiscard]] int32_t PixelsPerInch() const { return FPixelsPerInch; }
  // Values below 1 are taken as 1.
  void SetPixelsPerInch(int32_t Value) { FPixelsPerInch = Value < 1 ? 1 : Value; }
  // The text colour.
  [[nodiscard]] TColor Color() const { return FColor; }
  void SetColor(TColor Value) { FColor = Value; }
  // The style flags, a TFontStyles bit mask (1 << fsBold, ...).
  [[nodiscard]] TFontStyles Style() const { return FStyle; }
  void SetStyle(TFontStyles Value) { FStyle = Value; }
  // Copies every attribute of Source.
  void Assign(const TFont& Source) { *this = Source; }
  // Equal when every attribute is.
  [[nodiscard]] bool operator==(const TFont&) const = default;

 private:
  String FName = u"DejaVu Sans";
  int32_t FHeight = -13;
  int32_t FPixelsPerInch = ScreenPixelsPerInch;
  TColor FColor = clBlack;
  TFontStyles FStyle = 0;
};

// A drawing surface. The derived canvas supplies the pixels, shapes and text; the canvas
// itself keeps the pen, brush and font and the current pen position.
class TCanvas {
 public:
  TCanvas() = default;
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;
  virtual ~TCanvas() = default;

  // The pen, brush and font the drawing calls use; a change applies from the next call.
  [[nodiscard]] TPen& Pen() { return FPen; }
  // The brush shapes are filled with.
  [[nodiscard]] TBrush& Brush() { return FBrush; }
  // The font text is drawn in.
  [[nodiscard]] TFont& Font() { return FFont; }
  // The pen, read-only.
  [[nodiscard]] const TPen& Pen() const { return FPen; }
  // The brush, read-only.
  [[nodiscard]] const TBrush& Brush() const { return FBrush; }
  // The font, read-only.
  [[nodiscard]] const TFont& Font() const { return FFont; }

  // The point a following LineTo starts from.
  [[nodiscard]] TPoint PenPos() const { return FPenPos; }
  // Sets the pen position without drawing.
  void MoveTo(int32_t X, int32_t Y) { FPenPos = {X, Y}; }
  // A line with the pen from the pen position to (X, Y), without the end point, which
  // becomes the new pen position.
  void LineTo(int32_t X, int32_t Y);
  // Outlined with the pen and filled with the brush (when solid).
  virtual void Rectangle(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) = 0;
  // The ellipse inscribed in the rectangle, outlined with the pen and filled with the
  // brush (when solid).
  virtual void Ellipse(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) = 0;
  // A closed polygon through Points, filled with the brush (when solid) and outlined with
  // the pen.
  virtual void Polygon(const std::vector<TPoint>& Points) = 0;
  // The colour of a pixel (clBlack outside the surface); writing outside does nothing.
  [[nodiscard]] virtual TColor Pixels(int32_t X, int32_t Y) const = 0;
  virtual void SetPixels(int32_t X, int32_t Y, TColor Color) = 0;
  // Text in the font, its top-left corner at (X, Y); with a solid brush the text's cell
  // is filled with the brush colour first.
  virtual void TextOut(int32_t X, int32_t Y, const String& Text) = 0;
  // Width and height in pixels of Text in the font.
  [[nodiscard]] virtual int32_t TextWidth(const String& Text) = 0;
  // The height in pixels of Text in the font.
  [[nodiscard]] virtual int32_t TextHeight(const String& Text) = 0;
  // True when the canvas draws a printer's pages: some marks draw with lines there
  // instead of pixel patterns. A canvas says so itself; by default it is no printer's.
  [[nodiscard]] virtual bool IsPrinter() const { return false; }

 protected:
  // A line with the pen from (X1, Y1) to (X2, Y2), without the end point.
  virtual void DrawLine(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) = 0;

 private:
  TPen FPen;
  TBrush FBrush;
  TFont FFont;
  TPoint FPenPos;
};

// A * B / C rounded to the nearest integer, halves away from zero; C = 0 gives -1.
[[nodiscard]] int32_t MulDiv(int32_t A, int32_t B, int32_t C);

}  // namespace KYR_kyrbase
