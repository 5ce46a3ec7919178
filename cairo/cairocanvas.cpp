// The canvas over Cairo.
#include "KYR_kyrbase_cairo.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "raster/internal/fontengine.h"
#include "raster/internal/pixelpainter.h"

using namespace KYR_runtime;

namespace KYR_kyrbase {

namespace {

// On and off runs of the dashed pen styles, in pixels, as the bitmap canvas has them.
constexpr double DashRuns[] = {18, 6};
constexpr double DotRuns[] = {3, 3};
constexpr double DashDotRuns[] = {9, 6, 3, 6};
constexpr double DashDotDotRuns[] = {9, 3, 3, 3, 3, 3};

// Cairo's dash offset 0 starts each pattern with an on run. Any style not listed, solid and clear
// among them, turns dashing off, so an earlier pen's dashes do not carry into a later solid
// stroke.
void SetDashes(cairo_t* C, TPenStyle Style) {
  // std::size gives the number of runs. For DashDotRuns that is 4: on 9, off 6, on 3, off 6, a
  // period of 24 pixels.
  auto Use = [C](const auto& Runs) { cairo_set_dash(C, Runs, std::size(Runs), 0); };
  switch (Style) {
    case psDash:
      return Use(DashRuns);
    case psDot:
      return Use(DotRuns);
    case psDashDot:
      return Use(DashDotRuns);
    case psDashDotDot:
      return Use(DashDotDotRuns);
    default:
      cairo_set_dash(C, nullptr, 0, 0);
  }
}

// Pens with equal colour, width and style stroke alike, so their lines can share one batch.
// Collect uses this to decide whether a new line must flush the batch.
bool SamePen(const TPen& A, const TPen& B) {
  return A.Color() == B.Color() && A.Width() == B.Width() && A.Style() == B.Style();
}

// Surfaces that keep shapes as shapes: nothing there is a device pixel.
bool IsVectorSurface(cairo_surface_t* Surface) {
  // For these types FPixelExact is false whatever the matrix, so the canvas draws true shapes
  // instead of painting pixel runs.
  switch (cairo_surface_get_type(Surface)) {
    case CAIRO_SURFACE_TYPE_PDF:
    case CAIRO_SURFACE_TYPE_PS:
    case CAIRO_SURFACE_TYPE_SVG:
    case CAIRO_SURFACE_TYPE_RECORDING:
    case CAIRO_SURFACE_TYPE_SCRIPT:
    case CAIRO_SURFACE_TYPE_WIN32_PRINTING:
      return true;
    default:
      return false;
  }
}

// The system's reason in a runtime file error ('What "NAME". Reason'), or all of it.
String SystemPart(const String& Message) {
  // rfind takes the last quote-dot-space, so only the trailing reason is kept. For example,
  // 'Cannot open "a.pdf". Permission denied' gives 'Permission denied'. A message without that
  // separator comes back whole.
  const size_t At = Message.rfind(u"\". ");
  return At == String::npos ? Message : Message.substr(At + 3);
}

// Clip extents can lie far outside int32 range. Clamping to plus or minus 2^30 before the cast
// keeps the conversion defined; for example, 1e12 becomes 1073741824.
int32_t ClampToInt(double V) {
  constexpr double Limit = 1 << 30;
  return static_cast<int32_t>(std::clamp(V, -Limit, Limit));
}

}  // namespace

// Saves the context's state and path for the canvas' own drawing and puts them back
// afterwards (the path only on a caller's context that has one: the state does not hold
// it; without a current point the path is empty).
class TContextScope {
 public:
  // The path is copied before cairo_save, and then cleared, so the canvas' drawing starts from an
  // empty path. Callers pass KeepPath as !FOwnsContext: a context the canvas made itself holds no
  // caller's path.
  TContextScope(cairo_t* C, bool KeepPath)
      : FContext(C), FPath(KeepPath && cairo_has_current_point(C) ? cairo_copy_path(C) : nullptr) {
    cairo_save(C);
    cairo_new_path(C);
  }
  // cairo_restore brings back source, line settings, clip and matrix, but not the path. The path
  // is therefore cleared and re-appended by hand. A copy whose status is an error is destroyed
  // without being appended.
  ~TContextScope() {
    cairo_restore(FContext);
    cairo_new_path(FContext);
    if (FPath == nullptr) return;
    if (FPath->status == CAIRO_STATUS_SUCCESS) cairo_append_path(FContext, FPath);
    cairo_path_destroy(FPath);
  }
  // A copy would restore the context twice and destroy the saved path twice.
  TContextScope(const TContextScope&) = delete;
  TContextScope& operator=(const TContextScope&) = delete;

 private:
  cairo_t* FContext;
  cairo_path_t* FPath;
};

namespace detail {

// The pieces Cairo and the pixel painter call back into.
struct TCairoCanvasAccess {
  // Cairo's output goes into the atomic file; a failed write keeps the system's reason.
  static cairo_status_t Write(void* Closure, const unsigned char* Data, unsigned int Length) {
    // Closure is the canvas given when the surface was made. Once FOut is gone (destroyed, or
    // reset after a failure), every further write is refused, so Cairo's last bytes never reach a
    // dropped file.
    auto& C = *static_cast<TCairoCanvas*>(Closure);
    if (C.FOut == nullptr) return CAIRO_STATUS_WRITE_ERROR;
    try {
      while (Length > 0) {
        // WriteBuffer takes an int32_t count, so Length is cut into pieces of at most 2^30 bytes.
        // For example, 3 GiB is written as three 1 GiB chunks.
        const unsigned int Chunk = std::min(Length, 1u << 30);
        C.FOut->WriteBuffer(Data, static_cast<int32_t>(Chunk));
        Data += Chunk;
        Length -= Chunk;
      }
      return CAIRO_STATUS_SUCCESS;
    } catch (const Exception& E) {
      // Only the first failure's reason is kept, and Fail appends it to its message. Any other
      // std::exception still reports a write error, but with no reason.
      if (C.FWriteError.empty()) C.FWriteError = SystemPart(E.Message());
    } catch (const std::exception&) {
    }
    return CAIRO_STATUS_WRITE_ERROR;
  }

  struct TSink final : detail::TPixelSink {
    explicit TSink(TCairoCanvas& C) : Canvas(C) {}
    // Each span from the pixel painter, XA to XB inclusive, becomes a collected run through
    // PaintPixels.
    void Span(int32_t Y, int32_t XA, int32_t XB, TColor Color) override {
      Canvas.PaintPixels(Y, XA, XB, Color);
    }
    TCairoCanvas& Canvas;
  };

  // Runs Draw with a painter over the canvas' pixels.
  template <class F>
  static void Paint(TCairoCanvas& C, F&& Draw) {
    // Draw runs at once, but its spans are only batched. They reach the surface at the next Flush.
    TSink Sink(C);
    detail::TPixelPainter Painter({C.FBox.Left, C.FBox.Top, C.FBox.Right, C.FBox.Bottom}, Sink);
    Draw(Painter);
  }
};

}  // namespace detail

using detail::TCairoCanvasAccess;

bool CairoFileFormatOf(const String& FileName, TCairoFileFormat& Format) {
  // The extension is compared in lower case, so "Report.PDF" gives cfPdf. Any other extension, or
  // none, returns false and leaves Format untouched.
  const String Ext = LowerCase(ExtractFileExt(FileName));
  if (Ext == u".png")
    Format = cfPng;
  else if (Ext == u".pdf")
    Format = cfPdf;
  else if (Ext == u".svg")
    Format = cfSvg;
  else
    return false;
  return true;
}

// This canvas draws on a caller's context. It creates no surface and no file of its own. A context
// already in error raises here at once.
TCairoCanvas::TCairoCanvas(cairo_t* Context, bool AIsPrinter)
    : FContext(Context), FIsPrinter(AIsPrinter) {
  if (Context == nullptr) throw EKYRError(u"Cairo canvas: no Cairo context given");
  if (const cairo_status_t S = cairo_status(Context); S != CAIRO_STATUS_SUCCESS) Fail(S);
  ChooseWay();
}

TCairoCanvas::TCairoCanvas(const String& FileName, TCairoFileFormat Format, int32_t Width,
                           int32_t Height, const TCairoCanvasOptions& Options)
    : FIsPrinter(Options.IsPrinter), FFormat(Format), FFileName(FileName) {
  if (Width < 1 || Height < 1) Fail(CAIRO_STATUS_INVALID_SIZE);
  // Scale sizes the PDF or SVG page while drawing stays in Width x Height units, through
  // cairo_scale below. PNG always uses 1. !(Scale > 0) also sends zero, negative and NaN to 1. For
  // example, Width 2480 at Scale 0.24 makes a page 595.2 points wide.
  const double Scale = Format == cfPng || !(Options.Scale > 0) ? 1.0 : Options.Scale;
  auto OpenFile = [&] {
    try {
      // The file is opened before the surface, so an unwritable path fails with the system's
      // reason before anything else exists.
      FOut = std::make_unique<TAtomicFileStream>(FileName);
    } catch (const Exception& E) {
      FWriteError = SystemPart(E.Message());
      Fail(CAIRO_STATUS_WRITE_ERROR);
    }
  };
  OpenFile();
  if (Format == cfPng) {
    // RGB24 has no alpha, so the picture is opaque. ChooseDirect accepts this format for direct
    // writing.
    FSurface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, Width, Height);
  } else {
    // Cairo takes these sizes in points. The stream callback gets this canvas as its closure, so
    // every byte Cairo produces passes through Write into FOut.
    const double W = Width * Scale, H = Height * Scale;
    FSurface = Format == cfPdf
                   ? cairo_pdf_surface_create_for_stream(TCairoCanvasAccess::Write, this, W, H)
                   : cairo_svg_surface_create_for_stream(TCairoCanvasAccess::Write, this, W, H);
  }
  // Cairo returns error objects rather than null, so both the surface status and the context
  // status are checked before either is used.
  cairo_status_t S = cairo_surface_status(FSurface);
  if (S == CAIRO_STATUS_SUCCESS) {
    FContext = cairo_create(FSurface);
    FOwnsContext = true;
    S = cairo_status(FContext);
  }
  // FOut is reset first, so whatever Cairo writes while the surface is destroyed is refused. The
  // destructor does not run for an object whose constructor throws, so everything made so far is
  // released here before Fail raises.
  if (S != CAIRO_STATUS_SUCCESS) {
    FOut.reset();
    if (FOwnsContext) cairo_destroy(FContext);
    cairo_surface_destroy(FSurface);
    Fail(S);
  }
  if (Format == cfPng) {
    // A new image surface is transparent black; painting it white makes the page start white.
    cairo_set_source_rgb(FContext, 1, 1, 1);
    cairo_paint(FContext);
  }
  // With a scale other than 1, ChooseWay sees a non-unit matrix, so pixel-exact drawing is off.
  if (Scale != 1.0) cairo_scale(FContext, Scale, Scale);
  ChooseWay();
  // The box of an own surface is the picture, whatever Cairo's clip extents round to.
  FBox = {0, 0, Width, Height};
}

// Pending runs are flushed, but the surface is never finished here. Without Finish, the file is
// dropped below, so an unfinished document leaves no file. Flush errors are swallowed because a
// destructor must not throw.
TCairoCanvas::~TCairoCanvas() {
  if (!FFinished) {
    try {
      Flush();
    } catch (...) {
    }
  }
  // An unfinished file is dropped before the surface goes: what Cairo still writes while
  // it ends the surface is refused.
  FOut.reset();
  // The context goes before the surface it draws on. Cached font faces are released last; null
  // entries stand for fonts that were not found.
  if (FOwnsContext) cairo_destroy(FContext);
  if (FSurface != nullptr) cairo_surface_destroy(FSurface);
  for (auto& [Key, Face] : FFaces)
    if (Face != nullptr) cairo_font_face_destroy(Face);
}

// Messages name the file as the runtime's file errors do: 'What "NAME". Reason'.
void TCairoCanvas::Fail(int Status) const {
  // Reason is Cairo's text for the status. Without a file name, the message is only that. With
  // one, it names the file and adds the system's reason kept by Write or by the open.
  const String Reason = Utf8ToString(cairo_status_to_string(static_cast<cairo_status_t>(Status)));
  if (FFileName.empty()) throw EKYRError(u"Cairo canvas: " + Reason);
  String Message = u"Cairo canvas cannot write \"" + FFileName + u"\". " + Reason;
  if (!FWriteError.empty()) Message += u": " + FWriteError;
  throw EKYRError(Message);
}
// Pixel-exact on raster targets at scale 1 (a whole-pixel translation allowed); the box is
// the part of the user space the clip leaves.
void TCairoCanvas::ChooseWay() {
  // The group target is used so that drawing inside a pushed group judges that group's surface.
  // Whole accepts only an identity matrix with a whole-pixel translation and device scale 1: x0 =
  // 10 passes, x0 = 10.5 fails. The box is the clip extents rounded outwards, so 0.3..99.6 becomes
  // 0..100.
  cairo_surface_t* Target = cairo_get_group_target(FContext);
  cairo_matrix_t M;
  cairo_get_matrix(FContext, &M);
  double SX = 1, SY = 1;
  cairo_surface_get_device_scale(Target, &SX, &SY);
  const bool Whole = M.xx == 1 && M.yy == 1 && M.xy == 0 && M.yx == 0 && M.x0 == std::floor(M.x0) &&
                     M.y0 == std::floor(M.y0) && SX == 1 && SY == 1;
  FPixelExact = Whole && !IsVectorSurface(Target);
  double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  cairo_clip_extents(FContext, &X1, &Y1, &X2, &Y2);
  FBox = {ClampToInt(std::floor(X1)), ClampToInt(std::floor(Y1)), ClampToInt(std::ceil(X2)),
          ClampToInt(std::ceil(Y2))};
  ChooseDirect();
}

// Runs of pixels go straight into the image's memory when that is what Cairo would
// paint: an RGB image drawn on directly (no group), a colour put over or in place of what
// is there, a clip that is one whole-pixel rectangle (the box then lies on the image).
void TCairoCanvas::ChooseDirect() {
  // Writing memory directly needs the context drawing on its target itself, because a pushed group
  // would get pixels written behind it. Other pixel formats have another layout. Operators other
  // than OVER and SOURCE would not simply replace pixels with an opaque colour.
  FDirect = false;
  cairo_surface_t* Target = cairo_get_target(FContext);
  if (!FPixelExact || cairo_surface_get_type(Target) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_get_group_target(FContext) != Target)
    return;
  const cairo_format_t Format = cairo_image_surface_get_format(Target);
  const cairo_operator_t Op = cairo_get_operator(FContext);
  if ((Format != CAIRO_FORMAT_ARGB32 && Format != CAIRO_FORMAT_RGB24) ||
      (Op != CAIRO_OPERATOR_OVER && Op != CAIRO_OPERATOR_SOURCE))
    return;
  // The clip must be one rectangle equal to FBox. Otherwise filling runs inside the box could
  // touch pixels a non-rectangular clip excludes. A clip that cannot be listed as rectangles has
  // an error status and fails the test.
  cairo_rectangle_list_t* Clip = cairo_copy_clip_rectangle_list(FContext);
  const bool OneRect = Clip->status == CAIRO_STATUS_SUCCESS && Clip->num_rectangles == 1 &&
                       Clip->rectangles[0].x == FBox.Left && Clip->rectangles[0].y == FBox.Top &&
                       Clip->rectangles[0].x + Clip->rectangles[0].width == FBox.Right &&
                       Clip->rectangles[0].y + Clip->rectangles[0].height == FBox.Bottom;
  cairo_rectangle_list_destroy(Clip);
  if (!OneRect) return;
  cairo_matrix_t M;
  cairo_get_matrix(FContext, &M);
  double OX = 0, OY = 0;
  cairo_surface_get_device_offset(Target, &OX, &OY);
  // A fractional device offset would split pixels. User (x, y) then maps to device (x + FDeviceX,
  // y + FDeviceY); M.x0 is whole here because FPixelExact holds.
  if (OX != std::floor(OX) || OY != std::floor(OY)) return;
  FDeviceX = static_cast<int64_t>(M.x0 + OX);
  FDeviceY = static_cast<int64_t>(M.y0 + OY);
  // The box in device pixels must lie on the image.
  const int64_t W = cairo_image_surface_get_width(Target),
                H = cairo_image_surface_get_height(Target);
  // For example, a box 0..100 with FDeviceX 20 needs an image at least 120 pixels wide.
  FDirect = FBox.Left + FDeviceX >= 0 && FBox.Top + FDeviceY >= 0 && FBox.Right + FDeviceX <= W &&
            FBox.Bottom + FDeviceY <= H;
}

// Writes the collected runs into the image: opaque pixels in the batch's colour.
void TCairoCanvas::PaintDirect() {
  cairo_surface_t* Target = cairo_get_target(FContext);
  // Flushing lets Cairo finish its pending drawing before memory is touched. mark_dirty afterwards
  // tells Cairo the memory changed. Flush calls this only with runs present, so FRuns[0] exists.
  cairo_surface_flush(Target);
  unsigned char* Data = cairo_image_surface_get_data(Target);
  if (Data == nullptr) return;
  const int Stride = cairo_image_surface_get_stride(Target);
  // TColor holds red in the low byte, while Cairo's pixel holds it in bits 16-23. Red and blue
  // therefore swap and alpha is made full: 0x0000FF (red) becomes 0xFFFF0000.
  const uint32_t Pixel =
      0xFF000000u | ((FColor & 0xFF) << 16) | (FColor & 0xFF00) | ((FColor >> 16) & 0xFF);
  // The dirty rectangle grows to the union of all runs. Pixel runs are whole pixels, so the int
  // casts are exact.
  double L = FRuns[0].X1, T = FRuns[0].Y1, R = FRuns[0].X2, B = FRuns[0].Y2;
  for (const TRun& Run : FRuns) {
    const int64_t X1 = static_cast<int64_t>(Run.X1) + FDeviceX,
                  X2 = static_cast<int64_t>(Run.X2) + FDeviceX;
    for (int64_t Y = static_cast<int64_t>(Run.Y1); Y < static_cast<int64_t>(Run.Y2); ++Y) {
      auto* Row = reinterpret_cast<uint32_t*>(Data + (Y + FDeviceY) * Stride);
      std::fill(Row + X1, Row + X2, Pixel);
    }
    L = std::min(L, Run.X1), T = std::min(T, Run.Y1), R = std::max(R, Run.X2),
    B = std::max(B, Run.Y2);
  }
  cairo_surface_mark_dirty_rectangle(Target, static_cast<int>(L + FDeviceX),
                                     static_cast<int>(T + FDeviceY), static_cast<int>(R - L),
                                     static_cast<int>(B - T));
}

void TCairoCanvas::SetColor(TColor Color) {
  // TColor is read as 0x00BBGGRR. For example, 0x0080FF gives red 1.0, green about 0.5 and blue 0.
  cairo_set_source_rgb(FContext, (Color & 0xFF) / 255.0, ((Color >> 8) & 0xFF) / 255.0,
                       ((Color >> 16) & 0xFF) / 255.0);
}

void TCairoCanvas::UsePen(const TPen& P) {
  SetColor(P.Color());
  // Widths below 1, such as 0, stroke one pixel wide. Butt caps end a stroke exactly at its
  // endpoints.
  cairo_set_line_width(FContext, std::max(P.Width(), 1));
  cairo_set_line_cap(FContext, CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(FContext, CAIRO_LINE_JOIN_MITER);
  SetDashes(FContext, P.Style());
}

void TCairoCanvas::Collect(TBatchKind Kind, TColor Color) {
  // A batch holds runs of one kind and colour. A new kind, a new colour or, for lines, a changed
  // pen flushes the batch first. The pen is copied so that later changes to Pen() cannot alter how
  // pending lines look.
  const bool Same =
      FKind == Kind && FColor == Color && (Kind != bkLines || SamePen(FBatchPen, Pen()));
  if (Same) return;
  Flush();
  FKind = Kind;
  FColor = Color;
  if (Kind == bkLines) FBatchPen = Pen();
}

void TCairoCanvas::Flush() {
  // This is also the reset path: an empty batch, or a finished surface, only clears the state.
  if (FKind == bkNone || FRuns.empty() || FFinished) {
    FKind = bkNone;
    FRuns.clear();
    return;
  }
  if (FKind == bkPixels && FDirect) {
    PaintDirect();
    FKind = bkNone;
    FRuns.clear();
    return;
  }
  cairo_t* C = FContext;
  // The caller's path is saved only on a caller's context, since Flush builds its own path.
  const TContextScope Scope(C, !FOwnsContext);
  if (FKind == bkPixels) {
    // Without antialiasing, whole-pixel rectangles cover exact pixels. On vector targets the
    // antialias setting is left as it is.
    if (FPixelExact) cairo_set_antialias(C, CAIRO_ANTIALIAS_NONE);
    for (const TRun& R : FRuns) cairo_rectangle(C, R.X1, R.Y1, R.X2 - R.X1, R.Y2 - R.Y1);
    // With the winding rule, overlapping rectangles of one batch stay filled. Under even-odd they
    // would cancel.
    cairo_set_fill_rule(C, CAIRO_FILL_RULE_WINDING);
    SetColor(FColor);
    cairo_fill(C);
  } else {
    UsePen(FBatchPen);
    for (const TRun& R : FRuns) {
      cairo_move_to(C, R.X1, R.Y1);
      cairo_line_to(C, R.X2, R.Y2);
    }
    // One stroke draws every line of the batch, each a separate subpath, all with FBatchPen.
    cairo_stroke(C);
  }
  FKind = bkNone;
  FRuns.clear();
}

void TCairoCanvas::PaintPixels(int32_t Y, int32_t XA, int32_t XB, TColor Color) {
  Collect(bkPixels, Color);
  // XB is inclusive, so Span(5, 2, 4) gives the rectangle x 2..5, y 5..6.
  const double X1 = XA, X2 = double(XB) + 1;
  // A run below one of the same columns extends it: a filled square is one rectangle.
  if (!FRuns.empty()) {
    TRun& Last = FRuns.back();
    // Only the previous run can be extended. With rows 5 and 6 over columns 2..4, the first run's
    // bottom is 6, so the two become one rectangle, y 5..7.
    if (Last.X1 == X1 && Last.X2 == X2 && Last.Y2 == Y) {
      Last.Y2 = double(Y) + 1;
      return;
    }
  }
  FRuns.push_back({X1, double(Y), X2, double(Y) + 1});
}

// Points outside the box are dropped only when pixel-exact; elsewhere the clip cuts them. Masking
// to 0xFFFFFF lets equal colours share a batch.
void TCairoCanvas::SetPixels(int32_t X, int32_t Y, TColor Color) {
  if (FFinished) return;
  if (FPixelExact && (X < FBox.Left || X >= FBox.Right || Y < FBox.Top || Y >= FBox.Bottom)) return;
  PaintPixels(Y, X, X, Color & 0xFFFFFF);
}

TColor TCairoCanvas::Pixels(int32_t X, int32_t Y) const {
  // clBlack is returned whenever nothing can be read: a finished canvas, a vector or scaled
  // target, a non-image surface or other format, a point off the image, or a fully transparent
  // pixel.
  if (FFinished || !FPixelExact) return clBlack;
  cairo_surface_t* Target = cairo_get_group_target(FContext);
  if (cairo_surface_get_type(Target) != CAIRO_SURFACE_TYPE_IMAGE) return clBlack;
  // What is collected must be on the surface before it is read.
  const_cast<TCairoCanvas*>(this)->Flush();
  cairo_surface_flush(Target);
  // The pixel's centre, through the matrix and the device offset, picks the device pixel. For
  // example, (3, 4) under a translation of 10 reads pixel (13, 14).
  double DX = X + 0.5, DY = Y + 0.5, OX = 0, OY = 0;
  cairo_user_to_device(FContext, &DX, &DY);
  cairo_surface_get_device_offset(Target, &OX, &OY);
  const double PX = std::floor(DX + OX), PY = std::floor(DY + OY);
  const cairo_format_t Format = cairo_image_surface_get_format(Target);
  const unsigned char* Data = cairo_image_surface_get_data(Target);
  if (Data == nullptr || (Format != CAIRO_FORMAT_ARGB32 && Format != CAIRO_FORMAT_RGB24))
    return clBlack;
  if (PX < 0 || PY < 0 || PX >= cairo_image_surface_get_width(Target) ||
      PY >= cairo_image_surface_get_height(Target))
    return clBlack;
  const auto* Row = reinterpret_cast<const uint32_t*>(
      Data + static_cast<ptrdiff_t>(PY) * cairo_image_surface_get_stride(Target));
  const uint32_t P = Row[static_cast<ptrdiff_t>(PX)];
  uint32_t R = (P >> 16) & 0xFF, G = (P >> 8) & 0xFF, B = P & 0xFF;
  if (Format == CAIRO_FORMAT_ARGB32) {
    const uint32_t A = P >> 24;
    if (A == 0) return clBlack;
    // ARGB32 stores premultiplied colour, and dividing by alpha with rounding undoes that. Red 64
    // at alpha 128 gives (64*255 + 64)/128 = 128.
    R = (R * 255 + A / 2) / A, G = (G * 255 + A / 2) / A, B = (B * 255 + A / 2) / A;
  }
  return R | (G << 8) | (B << 16);
}

// In vector form a line covers the unit squares of its pixels: from a's square to b's,
// both ends moved back half a step along the line, so that a's square is in and b's out.
void TCairoCanvas::DrawLine(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
  // HX and HY are half a step along the major axis. For (0,0) to (4,2): Major is 4, HX 0.5 and HY
  // 0.25, giving the segment (0, 0.25) to (4, 2.25). A zero-length line draws nothing.
  if (FFinished || Pen().Style() == psClear) return;
  if (FPixelExact) {
    TCairoCanvasAccess::Paint(*this,
                              [&](detail::TPixelPainter& P) { P.Line(Pen(), X1, Y1, X2, Y2); });
    return;
  }
  const double DX = double(X2) - X1, DY = double(Y2) - Y1;
  const double Major = std::max(std::fabs(DX), std::fabs(DY));
  if (Major == 0) return;
  const double HX = DX / (2 * Major), HY = DY / (2 * Major);
  Collect(bkLines, Pen().Color());
  FRuns.push_back({X1 + 0.5 - HX, Y1 + 0.5 - HY, X2 + 0.5 - HX, Y2 + 0.5 - HY});
}

void TCairoCanvas::Rectangle(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
  if (FFinished) return;
  if (FPixelExact) {
    TCairoCanvasAccess::Paint(
        *this, [&](detail::TPixelPainter& P) { P.Rectangle(Pen(), Brush(), X1, Y1, X2, Y2); });
    return;
  }
  // X2 and Y2 are exclusive, so W is the width in pixels. Flushing first keeps earlier batched
  // drawing underneath.
  if (X2 < X1) std::swap(X1, X2);
  if (Y2 < Y1) std::swap(Y1, Y2);
  const double W = double(X2) - X1, H = double(Y2) - Y1;
  if (W == 0 || H == 0) return;
  Flush();
  const bool Outline = Pen().Style() != psClear;
  cairo_t* C = FContext;
  const TContextScope Scope(C, !FOwnsContext);
  if (Brush().Style() == bsSolid) {
    // With an outline, the fill is inset by one pixel: a box 0..10 fills 1..9.
    const double Inset = Outline ? 1 : 0;
    if (W > 2 * Inset && H > 2 * Inset) {
      cairo_rectangle(C, X1 + Inset, Y1 + Inset, W - 2 * Inset, H - 2 * Inset);
      SetColor(Brush().Color());
      cairo_fill(C);
    }
  }
  if (Outline) {
    // A bar one pixel wide or high is filled, since stroking its centre line would give a
    // zero-size path. Otherwise the path runs through pixel centres, so for a one-pixel pen the
    // box 0..10 is stroked along 0.5..9.5.
    if (W == 1 || H == 1) {
      cairo_rectangle(C, X1, Y1, W, H);
      SetColor(Pen().Color());
      cairo_fill(C);
    } else {
      cairo_rectangle(C, X1 + 0.5, Y1 + 0.5, W - 1, H - 1);
      UsePen(Pen());
      cairo_stroke(C);
    }
  }
}

void TCairoCanvas::Ellipse(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
  if (FFinished) return;
  if (FPixelExact) {
    TCairoCanvasAccess::Paint(
        *this, [&](detail::TPixelPainter& P) { P.Ellipse(Pen(), Brush(), X1, Y1, X2, Y2); });
    return;
  }
  if (X2 < X1) std::swap(X1, X2);
  if (Y2 < Y1) std::swap(Y1, Y2);
  // As for Rectangle, X2 and Y2 are exclusive, and an empty box draws nothing.
  if (X2 == X1 || Y2 == Y1) return;
  Flush();
  const bool Outline = Pen().Style() != psClear, Filled = Brush().Style() == bsSolid;
  // The outline runs half a pixel inside the box, so that its outer edge is the box.
  const double Inset = Outline ? 0.5 : 0;
  // For example, a box 0..10 with an outline gives RX 4.5 around centre 5, so a one-pixel stroke
  // reaches 0..10.
  const double RX = (double(X2) - X1) / 2 - Inset, RY = (double(Y2) - Y1) / 2 - Inset;
  cairo_t* C = FContext;
  const TContextScope Scope(C, !FOwnsContext);
  if (RX <= 0 || RY <= 0) {  // one pixel wide or high: a bar
    cairo_rectangle(C, X1, Y1, double(X2) - X1, double(Y2) - Y1);
    SetColor(Outline ? Pen().Color() : Brush().Color());
    cairo_fill(C);
    return;
  }
  // The scale is used only to build the arc. Restoring before stroking keeps the pen round instead
  // of stretched by RX and RY, while the path already built stays as it is.
  cairo_save(C);
  cairo_translate(C, (double(X1) + X2) / 2, (double(Y1) + Y2) / 2);
  cairo_scale(C, RX, RY);
  cairo_arc(C, 0, 0, 1, 0, 2 * std::numbers::pi);
  cairo_restore(C);
  cairo_close_path(C);
  // fill_preserve keeps the path, so the outline is stroked over the fill.
  if (Filled) {
    SetColor(Brush().Color());
    cairo_fill_preserve(C);
  }
  if (Outline) {
    UsePen(Pen());
    cairo_stroke(C);
  }
}

void TCairoCanvas::Polygon(const std::vector<TPoint>& Points) {
  if (FFinished) return;
  if (FPixelExact) {
    TCairoCanvasAccess::Paint(*this,
                              [&](detail::TPixelPainter& P) { P.Polygon(Pen(), Brush(), Points); });
    return;
  }
  // Fewer than two points draw nothing, and two points are only outlined. The first cairo_line_to,
  // with no current point yet, acts as a move.
  if (Points.size() < 2) return;
  Flush();
  cairo_t* C = FContext;
  const TContextScope Scope(C, !FOwnsContext);
  // Vertices are pixel centres.
  for (const TPoint& P : Points) cairo_line_to(C, P.X + 0.5, P.Y + 0.5);
  cairo_close_path(C);
  if (Brush().Style() == bsSolid && Points.size() >= 3) {
    // Under even-odd, the parts where a polygon crosses itself twice stay unfilled.
    cairo_set_fill_rule(C, CAIRO_FILL_RULE_EVEN_ODD);
    SetColor(Brush().Color());
    cairo_fill_preserve(C);
  }
  if (Pen().Style() != psClear) {
    UsePen(Pen());
    cairo_stroke(C);
  }
}

cairo_font_face_t* TCairoCanvas::FontFace() {
  // Faces are cached by name plus the bold and italic bits; underline and strike-out are drawn as
  // bands, so they are not part of the key. A font without a matching file is cached as null, so
  // it is not looked up again and TextOut draws no glyphs for it.
  const TFontStyles Shape = Font().Style() & (FontStyleBit(fsBold) | FontStyleBit(fsItalic));
  const std::string Key = StringToUtf8(Font().Name()) + '\n' + std::to_string(Shape);
  if (auto It = FFaces.find(Key); It != FFaces.end()) return It->second;
  cairo_font_face_t* Face = nullptr;
  std::string File;
  int Index = 0;
  // The very file the bitmap canvas draws from, so that glyph indices and metrics agree.
  if (detail::MatchFontFile(Font().Name(), Shape, File, Index)) {
    if (FcPattern* Pattern = FcPatternCreate()) {
      FcPatternAddString(Pattern, FC_FILE, reinterpret_cast<const FcChar8*>(File.c_str()));
      FcPatternAddInteger(Pattern, FC_INDEX, Index);
      Face = cairo_ft_font_face_create_for_pattern(Pattern);
      FcPatternDestroy(Pattern);
      // A face in error is destroyed and stored as null, so later calls give up at once.
      if (cairo_font_face_status(Face) != CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(Face);
        Face = nullptr;
      }
    }
  }
  FFaces.emplace(Key, Face);
  return Face;
}

void TCairoCanvas::TextOut(int32_t X, int32_t Y, const String& Text) {
  if (FFinished) return;
  detail::TFontMetrics M;
  // Glyph positions come from LayoutGlyphs, not from Cairo's shaping. The background spans the
  // text's advance and ascent plus descent from Y.
  if (!detail::FontMetrics(Font(), M)) return;
  const int32_t Width = detail::TextAdvance(Font(), Text);
  // A run of rows in Color: the cell's background, the underline, the strike-out line.
  auto Band = [&](int32_t Top, int32_t Rows, TColor Color) {
    if (Width <= 0) return;
    // On pixel-exact targets a band goes through the painter; elsewhere it is one collected
    // rectangle, Width wide and Rows high.
    if (FPixelExact) {
      TCairoCanvasAccess::Paint(*this, [&](detail::TPixelPainter& P) {
        for (int32_t Row = Top; Row < Top + Rows; ++Row) P.Span(Row, X, X + Width - 1, Color);
      });
      return;
    }
    Collect(bkPixels, Color & 0xFFFFFF);
    FRuns.push_back({double(X), double(Top), double(X) + Width, double(Top) + Rows});
  };
  if (Brush().Style() == bsSolid) Band(Y, M.Ascent + M.Descent, Brush().Color());
  const int32_t Baseline = Y + M.Ascent;
  const std::vector<detail::TGlyphPlace> Places = detail::LayoutGlyphs(Font(), Text);
  cairo_font_face_t* Face = Places.empty() ? nullptr : FontFace();
  if (Face != nullptr) {
    // Flushing here puts the background band under the glyphs.
    Flush();
    std::vector<cairo_glyph_t> Glyphs;
    Glyphs.reserve(Places.size());
    for (const detail::TGlyphPlace& G : Places)
      Glyphs.push_back({G.Index, double(X) + G.X, double(Baseline)});
    cairo_t* C = FContext;
    const TContextScope Scope(C, !FOwnsContext);
    cairo_set_font_face(C, Face);
    cairo_set_font_size(C, M.EmHeight);
    cairo_font_options_t* Options = cairo_font_options_create();
    cairo_font_options_set_antialias(Options, CAIRO_ANTIALIAS_GRAY);
    // With hint metrics off, Cairo does not round advances. Positions are given per glyph anyway.
    cairo_font_options_set_hint_metrics(Options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(C, Options);
    cairo_font_options_destroy(Options);
    SetColor(Font().Color());
    cairo_show_glyphs(C, Glyphs.data(), static_cast<int>(Glyphs.size()));
  }
  if (Font().Style() & FontStyleBit(fsUnderline))
    Band(Baseline + M.UnderlinePos, M.LineThickness, Font().Color());
  // The strike-out band sits a third of the ascent above the baseline: an ascent of 30 puts it 10
  // rows up.
  if (Font().Style() & FontStyleBit(fsStrikeOut))
    Band(Baseline - M.Ascent / 3, M.LineThickness, Font().Color());
}

int32_t TCairoCanvas::TextWidth(const String& Text) {
  return detail::TextAdvance(Font(), Text);
}

// The text is not used: every string has the font's ascent plus descent as its height.
int32_t TCairoCanvas::TextHeight(const String&) {
  detail::TFontMetrics M;
  detail::FontMetrics(Font(), M);
  return M.Ascent + M.Descent;
}

void TCairoCanvas::NewPage() {
  // Only a PDF canvas on its own file can start a new page. Pending runs go onto the old page
  // before it is shown.
  if (FSurface == nullptr || FFormat != cfPdf)
    throw EKYRError(u"Cairo canvas" + (FFileName.empty() ? String() : u" \"" + FFileName + u"\"") +
                    u": only a PDF file has more than one page");
  if (FFinished) throw EKYRError(u"Cairo canvas \"" + FFileName + u"\": the file is finished");
  Flush();
  cairo_show_page(FContext);
  if (const cairo_status_t S = cairo_status(FContext); S != CAIRO_STATUS_SUCCESS) Fail(S);
  ++FPageCount;
}

void TCairoCanvas::Finish() {
  // The order matters: flush runs, write the PNG from the image, finish the surface (PDF and SVG
  // write their last bytes through Write), then commit the file. FFinished is set before any
  // failure, so later drawing is ignored and the destructor does not flush again. On error the
  // file is dropped before Fail raises.
  if (FFinished) return;
  Flush();
  if (FSurface == nullptr) return;
  FFinished = true;
  cairo_status_t S = cairo_status(FContext);
  if (S == CAIRO_STATUS_SUCCESS && FFormat == cfPng)
    S = cairo_surface_write_to_png_stream(FSurface, TCairoCanvasAccess::Write, this);
  cairo_surface_finish(FSurface);
  if (S == CAIRO_STATUS_SUCCESS) S = cairo_surface_status(FSurface);
  if (S != CAIRO_STATUS_SUCCESS) {
    FOut.reset();
    Fail(S);
  }
  try {
    FOut->Commit();
  } catch (const Exception& E) {
    FWriteError = SystemPart(E.Message());
    FOut.reset();
    Fail(CAIRO_STATUS_WRITE_ERROR);
  }
  FOut.reset();
}

}  // namespace KYR_kyrbase
