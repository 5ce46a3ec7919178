// TBitmap: pixels, canvas and the PNG form through libpng's simplified interface.
#include "KYR_kyrbase_bitmap.h"

#include <png.h>

#include <algorithm>
#include <cstring>

#include "internal/rasterizer.h"
#include "runtime/internal/assert.h"

using namespace KYR_runtime;

namespace KYR_kyrbase {

namespace {

constexpr int32_t MaxSide = 32768;
constexpr int64_t MaxPixels = int64_t{1} << 28;

// Works in 64 bits so that W * H cannot overflow: 32768 x 8192 = 2^28 passes, 32768 x 8193 raises.
void CheckSize(int64_t W, int64_t H) {
  if (W > MaxSide || H > MaxSide || W * H > MaxPixels)
    throw EKYRError(u"Bitmap size " + IntToStr(W) + u" x " + IntToStr(H) + u" is too large");
}

}  // namespace

TBitmap::TBitmap() : FCanvas(std::make_unique<detail::TRasterCanvas>(*this)) {}

TBitmap::TBitmap(int32_t AWidth, int32_t AHeight) : TBitmap() {
  SetSize(AWidth, AHeight);
}

TBitmap::~TBitmap() = default;

void TBitmap::SetSize(int32_t AWidth, int32_t AHeight) {
  AWidth = std::max(AWidth, 0);
  AHeight = std::max(AHeight, 0);
  // The same size returns before any check or allocation, keeping the raster as it is.
  if (AWidth == FWidth && AHeight == FHeight) return;
  CheckSize(AWidth, AHeight);
  // A new white raster gets the overlapping rows copied one by one, since the row stride changes.
  // For example, 4 x 3 to 2 x 5 copies 2 pixels of each of 3 rows, and rows 3 and 4 stay white.
  std::vector<TColor> Pixels(static_cast<size_t>(AWidth) * AHeight, clWhite);
  const int32_t W = std::min(AWidth, FWidth), H = std::min(AHeight, FHeight);
  for (int32_t Y = 0; Y < H; ++Y)
    std::copy_n(FPixels.begin() + static_cast<ptrdiff_t>(Y) * FWidth, W,
                Pixels.begin() + static_cast<ptrdiff_t>(Y) * AWidth);
  FPixels = std::move(Pixels);
  FWidth = AWidth;
  FHeight = AHeight;
}

TCanvas& TBitmap::Canvas() {
  return *FCanvas;
}

const TColor* TBitmap::ScanLine(int32_t Y) const {
  if (Y < 0 || Y >= FHeight) throw EKYRError(u"Scan line " + IntToStr(Y) + u" out of range");
  KYR_ASSERT(FPixels.size() == static_cast<size_t>(FWidth) * FHeight,
             "the raster holds Width x Height pixels");
  return FPixels.data() + static_cast<size_t>(Y) * FWidth;
}

void TBitmap::Assign(TPersistent* Source) {
  if (auto* B = dynamic_cast<TBitmap*>(Source)) {
    // Only size and pixels are copied; this bitmap keeps its own canvas. Sources that are not
    // bitmaps go to TPersistent::Assign.
    if (B == this) return;
    FPixels = B->FPixels;
    FWidth = B->FWidth;
    FHeight = B->FHeight;
    return;
  }
  TPersistent::Assign(Source);
}

std::string TBitmap::SaveToPng() const {
  if (FWidth == 0 || FHeight == 0) throw EKYRError(u"An empty bitmap cannot be saved as PNG");
  std::vector<uint8_t> Rgb(FPixels.size() * 3);
  for (size_t I = 0; I < FPixels.size(); ++I) {
    // TColor holds red in the low byte, then green, then blue; the top byte is dropped.
    Rgb[3 * I] = FPixels[I] & 0xFF;
    Rgb[3 * I + 1] = (FPixels[I] >> 8) & 0xFF;
    Rgb[3 * I + 2] = (FPixels[I] >> 16) & 0xFF;
  }
  png_image Image;
  std::memset(&Image, 0, sizeof Image);
  Image.version = PNG_IMAGE_VERSION;
  Image.width = static_cast<png_uint_32>(FWidth);
  Image.height = static_cast<png_uint_32>(FHeight);
  Image.format = PNG_FORMAT_RGB;
  png_alloc_size_t Size = 0;
  // The first pass only measures the encoded size. The second pass writes into a buffer of that
  // size and sets Size to the bytes actually used.
  if (!png_image_write_get_memory_size(Image, Size, 0, Rgb.data(), 0, nullptr))
    throw EKYRError(u"PNG encoding failed: " + Utf8ToString(Image.message));
  std::string Out(Size, '\0');
  if (!png_image_write_to_memory(&Image, Out.data(), &Size, 0, Rgb.data(), 0, nullptr))
    throw EKYRError(u"PNG encoding failed: " + Utf8ToString(Image.message));
  Out.resize(Size);
  return Out;
}

void TBitmap::LoadFromPng(std::string_view Bytes) {
  png_image Image;
  std::memset(&Image, 0, sizeof Image);
  Image.version = PNG_IMAGE_VERSION;
  auto Fail = [&](const char* Why) {
    // The reason is copied before png_image_free, because Why may point into Image.
    const String Reason = Utf8ToString(Why);
    png_image_free(&Image);
    throw EReadError(u"Not a readable PNG image (" + Reason + u")");
  };
  if (!png_image_begin_read_from_memory(&Image, Bytes.data(), Bytes.size())) Fail(Image.message);
  // Checked before anything is allocated. FPixels, FWidth and FHeight are assigned only at the
  // end, so every failure leaves the bitmap unchanged.
  if (Image.width > MaxSide || Image.height > MaxSide ||
      int64_t{Image.width} * Image.height > MaxPixels)
    Fail("image too large");
  Image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> Rgb(PNG_IMAGE_SIZE(Image));
  // Transparency is composed onto white.
  png_color White{255, 255, 255};
  if (!png_image_finish_read(&Image, &White, Rgb.data(), 0, nullptr)) Fail(Image.message);
  const int32_t W = static_cast<int32_t>(Image.width), H = static_cast<int32_t>(Image.height);
  std::vector<TColor> Pixels(static_cast<size_t>(W) * H);
  for (size_t I = 0; I < Pixels.size(); ++I)
    Pixels[I] = Rgb[3 * I] | (Rgb[3 * I + 1] << 8) | (TColor{Rgb[3 * I + 2]} << 16);
  FPixels = std::move(Pixels);
  FWidth = W;
  FHeight = H;
}

void detail::WritePngFile(const String& FileName, const std::string& Png) {
  TAtomicFileStream Out(FileName);
  Out.WriteBuffer(Png.data(), static_cast<int32_t>(Png.size()));
  // Commit comes only after every byte has been written.
  Out.Commit();
}

void TBitmap::SaveToFile(const String& FileName) const {
  detail::WritePngFile(FileName, SaveToPng());
}

void TBitmap::LoadFromFile(const String& FileName) {
  TFileStream In(FileName, fmOpenRead);
  const int64_t Size = In.Size();
  // The limit keeps the size within the int32_t count that ReadBuffer takes.
  if (Size > (int64_t{1} << 30)) throw EReadError(FileName + u": PNG file too large");
  std::string Bytes(static_cast<size_t>(Size), '\0');
  In.ReadBuffer(Bytes.data(), static_cast<int32_t>(Size));
  try {
    LoadFromPng(Bytes);
  } catch (const EReadError& E) {
    // The same error is raised again with the file name in front of its message.
    throw EReadError(FileName + u": " + E.Message());
  }
}

}  // namespace KYR_kyrbase
