// Text through FreeType with fonts found by fontconfig. Each thread keeps its own
// FreeType library and the faces it opened, released when the thread ends.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "KYR_kyrbase_canvas.h"

namespace KYR_kyrbase::detail {

struct TFontMetrics {
  int32_t Ascent = 0;        // pixels above the baseline
  int32_t Descent = 0;       // pixels below it
  int32_t UnderlinePos = 0;  // offset of the underline below the baseline
  int32_t LineThickness = 1;
  double EmHeight = 0;  // the em square's height in pixels the face is set to
};

// A glyph of laid-out text: its index in the font file and its pen position from the
// text's start, in pixels.
struct TGlyphPlace {
  uint32_t Index = 0;
  int32_t X = 0;
};

// Called for each pixel a glyph covers, with the coverage 1 to 255.
using TGlyphPlot = std::function<void(int32_t X, int32_t Y, uint8_t Coverage)>;

// Metrics of the font; false (and zeros) when no font file serves it.
bool FontMetrics(const TFont& Font, TFontMetrics& Metrics);
// The advance width of Text in pixels.
[[nodiscard]] int32_t TextAdvance(const TFont& Font, const String& Text);
// The glyphs of Text one after another, as TextAdvance and DrawGlyphs place them.
[[nodiscard]] std::vector<TGlyphPlace> LayoutGlyphs(const TFont& Font, const String& Text);
// The font file and face index that fontconfig picks for Family in Style, the file the
// text of the canvases is drawn from (another family when Family is not installed);
// false when there is none.
bool MatchFontFile(const String& Family, TFontStyles Style, std::string& File, int& Index);
// Draws Text with its baseline at Y, starting at X.
void DrawGlyphs(const TFont& Font, const String& Text, int32_t X, int32_t Y,
                const TGlyphPlot& Plot);
// The installed families, sorted and unique.
[[nodiscard]] std::vector<String> FontFamilies();
// FreeType's name of the format of the file serving Family; empty when none does.
[[nodiscard]] String FontFormatOf(const String& Family);

}  // namespace KYR_kyrbase::detail
