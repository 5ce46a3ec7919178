// TBitmap: a raster of 32-bit pixels with its own canvas, saved to and loaded from PNG.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "KYR_kyrbase_canvas.h"

namespace KYR_kyrbase {

using KYR_runtime::String;
using KYR_runtime::TPersistent;

namespace detail {
class TRasterCanvas;
}

// A bitmap of Width x Height pixels, each an RGB TColor (red in the low byte; the top
// byte of a colour drawn is dropped). New pixels are white. Bitmaps are limited to 32768
// pixels a side and 2^28 pixels in all; a larger size raises EKYRError.
class TBitmap : public TPersistent {
 public:
  TBitmap();
  // A bitmap of AWidth x AHeight white pixels; raises EKYRError when too large.
  TBitmap(int32_t AWidth, int32_t AHeight);
  ~TBitmap() override;

  // The width in pixels.
  [[nodiscard]] int32_t Width() const { return FWidth; }
  // The height in pixels.
  [[nodiscard]] int32_t Height() const { return FHeight; }
  // Sets the width, keeping the height. Resizing keeps the pixels of the part both sizes
  // share; negative sizes count as 0.
  void SetWidth(int32_t Value) { SetSize(Value, FHeight); }
  // Sets the height, keeping the width.
  void SetHeight(int32_t Value) { SetSize(FWidth, Value); }
  // Sets both sizes at once, with the same rules.
  void SetSize(int32_t AWidth, int32_t AHeight);
  // The canvas drawing on this bitmap; it stays the same object for the bitmap's life.
  [[nodiscard]] TCanvas& Canvas();
  // The pixels of row Y (0 to Height - 1), Width of them.
  [[nodiscard]] const TColor* ScanLine(int32_t Y) const;

  // Saves as an 8-bit RGB PNG file, replacing the file as a whole: after a failure
  // (raised as the runtime's stream errors) an existing file stays as it was.
  void SaveToFile(const String& FileName) const;
  // Loads a PNG file of any colour type (transparency is dropped); a file that is no
  // readable PNG raises EReadError naming the file, and the bitmap stays as it was.
  void LoadFromFile(const String& FileName);
  // The same with the PNG bytes in memory.
  [[nodiscard]] std::string SaveToPng() const;
  // Loads PNG bytes in memory as LoadFromFile; bytes that are no readable PNG
  // raise EReadError and leave the bitmap as it was.
  void LoadFromPng(std::string_view Bytes);

  // Copies size and pixels of another bitmap.
  void Assign(TPersistent* Source) override;

 private:
  friend class detail::TRasterCanvas;
  int32_t FWidth = 0;
  int32_t FHeight = 0;
  std::vector<TColor> FPixels;
  std::unique_ptr<detail::TRasterCanvas> FCanvas;
};

// A new bitmap of side 2 * Margin + 7 (Margin clamped into 0 to 255) filled with
// BkgColor, with mark Code (DrawMarkOnCanvas) drawn in MarkColor at its centre
// (Margin + 3, Margin + 3).
[[nodiscard]] std::unique_ptr<TBitmap> CreateMarkAsBitmap(uint8_t Code, TColor MarkColor,
                                                          TColor BkgColor, int32_t Margin);

}  // namespace KYR_kyrbase
