// TCairoCanvas: the canvas over Cairo, for GTK windows (a caller's cairo_t) and for PNG,
// PDF and SVG files.
//
// libkyr.so links Cairo (never GTK): the printer's pages are to be drawn through this
// canvas into a PDF, and the printer lives in the library, so Cairo must be there too.
// Cairo itself draws no windows and needs no display; an application that shows a
// window brings GTK and hands the canvas the cairo_t of its draw handler. This header
// names Cairo's context type only, so it needs no Cairo headers.
//
// Two ways of drawing:
// - Pixel-exact, on raster surfaces (an image surface, a window) drawn at scale 1 (an
//   identity transform but for a whole-pixel translation): shapes are painted as the
//   bitmap canvas paints them, pixel for pixel, by the same rules; a mark on this canvas
//   and on a TBitmap covers the same pixels.
// - Vector, on PDF and SVG surfaces and on any scaled or rotated context: canvas pixel
//   (X, Y) is the unit square from (X, Y) to (X + 1, Y + 1). A level or upright line from
//   a to b covers the squares from a up to b without b (a slanted one is a stroke of the
//   pen's width along those squares), a rectangle (X1, Y1, X2, Y2) the area from
//   (X1, Y1) to (X2, Y2), its outline inside that area; a pixel written with SetPixels is
//   a filled unit square, so pattern marks stay crisp at any zoom.
//
// Text uses the fonts and sizes of the bitmap canvas (the same fontconfig match, the same
// FreeType sizes and advances), so TextWidth and TextHeight give the same numbers on both
// canvases; glyphs are drawn through Cairo's FreeType font faces, anti-aliased.
//
// Drawing is handed to the cairo_t in batches: runs of pixels and lines of one colour
// and pen are collected and painted together when anything else is drawn, on Flush, on a
// new page, on Finish and when the canvas is destroyed. The canvas leaves the cairo_t's
// state (source, line width, dashes, path, font) as it found it. On an image surface
// drawn on directly (no group pushed, the operator OVER or SOURCE, a clip of one
// whole-pixel rectangle, as at construction) runs of pixels are written into the image's
// memory, which is what Cairo would paint, only faster.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "KYR_kyrbase_canvas.h"

// Cairo's drawing context, declared as cairo.h declares it.
typedef struct _cairo cairo_t;
// Cairo's surface, declared as cairo.h declares it.
typedef struct _cairo_surface cairo_surface_t;
// Cairo's font face, declared as cairo.h declares it.
typedef struct _cairo_font_face cairo_font_face_t;

namespace KYR_runtime {
class TAtomicFileStream;
}

namespace KYR_kyrbase {

using KYR_runtime::String;

namespace detail {
struct TCairoCanvasAccess;
}

// The files a Cairo canvas writes.
enum TCairoFileFormat : uint8_t { cfPng, cfPdf, cfSvg };

// The format named by FileName's extension (.png, .pdf, .svg in any case); false for any
// other name.
[[nodiscard]] bool CairoFileFormatOf(const String& FileName, TCairoFileFormat& Format);

// How a canvas that writes a file is set up.
struct TCairoCanvasOptions {
  // The size of one canvas pixel in the surface's units, points (1/72 inch) for PDF and
  // SVG: 1 makes a pixel a point; a printer's page at PixelsPerInch takes
  // 72.0 / PixelsPerInch, so that one canvas pixel is one printer pixel. Values of 0 or
  // below are taken as 1. A PNG file is always drawn at scale 1.
  double Scale = 1.0;
  // The canvas draws a printer's pages (IsPrinter()).
  bool IsPrinter = false;
};

// The canvas over a Cairo context: the caller's, or one drawing into a PNG, PDF or SVG
// file (see the top of this header for how it paints).
class TCairoCanvas : public TCanvas {
 public:
  // Draws on Context, which the caller owns and keeps alive longer than the canvas. The
  // way of drawing (pixel-exact or vector) is chosen from Context's target and transform
  // as they are now. Raises EKYRError when Context is null or in an error state.
  explicit TCairoCanvas(cairo_t* Context, bool AIsPrinter = false);
  // Draws a new Width x Height pixel picture that Finish writes to FileName in Format
  // (PNG: white at the start; PDF and SVG: transparent, the page's own colour). The file
  // is replaced as a whole by Finish or not at all: a canvas destroyed without Finish, or
  // a Finish that fails, leaves no file and an existing file as it was. Raises EKYRError
  // with Cairo's reason when the surface cannot be made (a size below 1 or beyond Cairo's
  // limits) or the file cannot be created (the reason from the system follows).
  TCairoCanvas(const String& FileName, TCairoFileFormat Format, int32_t Width, int32_t Height,
               const TCairoCanvasOptions& Options = {});
  ~TCairoCanvas() override;

  void Rectangle(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) override;
  void Ellipse(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) override;
  void Polygon(const std::vector<TPoint>& Points) override;
  // The colour of a pixel of a raster surface (an image surface in ARGB32 or RGB24; a
  // translucent pixel gives its colour without the alpha). Nothing can be read back from
  // a vector surface or a window: there, and outside the surface, the answer is clBlack.
  [[nodiscard]] TColor Pixels(int32_t X, int32_t Y) const override;
  void SetPixels(int32_t X, int32_t Y, TColor Color) override;
  void TextOut(int32_t X, int32_t Y, const String& Text) override;
  // The width of Text in the canvas' font, in pixels, as the bitmap canvas measures it.
  [[nodiscard]] int32_t TextWidth(const String& Text) override;
  // The height of Text in the canvas' font, in pixels, as the bitmap canvas measures it.
  [[nodiscard]] int32_t TextHeight(const String& Text) override;
  [[nodiscard]] bool IsPrinter() const override { return FIsPrinter; }

  // The Cairo context drawn on (the caller's, or the canvas' own).
  [[nodiscard]] cairo_t* Context() const { return FContext; }
  // True when shapes are painted pixel for pixel as on a bitmap (see above).
  [[nodiscard]] bool PixelExact() const { return FPixelExact; }
  // The picture's size in pixels; for a caller's context the part its clip leaves.
  [[nodiscard]] int32_t Width() const { return FBox.Right - FBox.Left; }
  // The picture's height in pixels (see Width).
  [[nodiscard]] int32_t Height() const { return FBox.Bottom - FBox.Top; }
  // The number of pages begun: 1 at the start, one more after each NewPage.
  [[nodiscard]] int32_t PageCount() const { return FPageCount; }

  // Paints what the canvas has collected onto the cairo_t. Call it before drawing on a
  // caller's cairo_t directly between calls of the canvas.
  void Flush();
  // PDF: ends the page and starts a blank one of the same size; a last page left empty
  // is not written (Cairo drops it). Other surfaces have one page: raises EKYRError.
  void NewPage();
  // Ends the picture and replaces the file with it as a whole; raises EKYRError with
  // Cairo's reason (and the system's, after a write error) and leaves no file when that
  // fails. Afterwards the canvas draws nothing; a second Finish does nothing. A canvas
  // over a caller's context has no file: Finish only flushes.
  void Finish();

 protected:
  void DrawLine(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) override;

 private:
  friend struct detail::TCairoCanvasAccess;
  struct TRun {
    double X1, Y1, X2, Y2;
  };

  enum TBatchKind : uint8_t { bkNone, bkPixels, bkLines };

  void ChooseWay();
  void ChooseDirect();
  void PaintDirect();
  // Raises EKYRError naming the file (if any) and Cairo's reason for Status.
  [[noreturn]] void Fail(int Status) const;
  // Collects Kind in Color (and, for lines, the pen), painting what was collected
  // before when that differs.
  void Collect(TBatchKind Kind, TColor Color);
  // A run of pixels XA to XB of row Y in Color.
  void PaintPixels(int32_t Y, int32_t XA, int32_t XB, TColor Color);
  // Sets the pen's width, dashes and colour as the context's stroke.
  void UsePen(const TPen& P);
  void SetColor(TColor Color);
  // The Cairo face of the font's family and style, made once per canvas.
  [[nodiscard]] cairo_font_face_t* FontFace();

  cairo_t* FContext = nullptr;
  cairo_surface_t* FSurface = nullptr;  // the canvas' own surface, null over a caller's
  bool FOwnsContext = false;
  bool FPixelExact = false;
  bool FDirect = false;                // runs of pixels written into the image's memory
  int64_t FDeviceX = 0, FDeviceY = 0;  // canvas pixel (0, 0) on the image
  bool FIsPrinter = false;
  bool FFinished = false;
  TCairoFileFormat FFormat = cfPng;
  int32_t FPageCount = 1;
  struct {
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  } FBox;
  String FFileName;
  std::unique_ptr<KYR_runtime::TAtomicFileStream> FOut;
  String FWriteError;  // the system's reason for a failed write, for the error message

  // What is collected: runs of pixels (X1, Y1, X2, Y2 a rectangle) or lines.
  TBatchKind FKind = bkNone;
  TColor FColor = 0;
  TPen FBatchPen;
  std::vector<TRun> FRuns;
  std::map<std::string, cairo_font_face_t*> FFaces;
};

}  // namespace KYR_kyrbase
