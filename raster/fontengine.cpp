// Text through FreeType, fonts found through fontconfig.
#include "internal/fontengine.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_FONT_FORMATS_H

#include <algorithm>
#include <map>
#include <memory>
#include <string>

using namespace KYR_runtime;

namespace KYR_kyrbase::detail {

// Fontconfig is asked for a scalable face of the family, bold weight when fsBold is set and
// regular otherwise, italic slant when fsItalic is set and roman otherwise. It returns false when
// the pattern cannot be made, nothing matches or the match names no file. File is then left as it
// was. Index becomes 0 when the match gives no face index.
bool MatchFontFile(const String& Family, TFontStyles Style, std::string& File, int& Index) {
  FcPattern* Pattern = FcPatternCreate();
  if (Pattern == nullptr) return false;
  const std::string Name = StringToUtf8(Family);
  FcPatternAddString(Pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(Name.c_str()));
  FcPatternAddInteger(Pattern, FC_WEIGHT,
                      Style & FontStyleBit(fsBold) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(Pattern, FC_SLANT,
                      Style & FontStyleBit(fsItalic) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(Pattern, FC_SCALABLE, FcTrue);
  // Substitution has to run before FcFontMatch, so that the configuration's rules and the defaults
  // fill in the properties the match compares.
  FcConfigSubstitute(nullptr, Pattern, FcMatchPattern);
  FcDefaultSubstitute(Pattern);
  FcResult Result = FcResultNoMatch;
  FcPattern* Found = FcFontMatch(nullptr, Pattern, &Result);
  // The query is no longer needed once matched; Found is a separate pattern and is destroyed
  // below.
  FcPatternDestroy(Pattern);
  if (Found == nullptr) return false;
  FcChar8* Path = nullptr;
  const bool Ok = FcPatternGetString(Found, FC_FILE, 0, &Path) == FcResultMatch;
  // Path points into Found, so it is copied into File before Found is destroyed.
  if (Ok) File = reinterpret_cast<const char*>(Path);
  if (FcPatternGetInteger(Found, FC_INDEX, 0, &Index) != FcResultMatch) Index = 0;
  FcPatternDestroy(Found);
  return Ok;
}

namespace {

// The faces this thread opened, by font file and face index, and their FreeType library.
class TFaceCache {
 public:
  // When FreeType cannot start, FLibrary stays null and Face hands back an entry with a null face,
  // so every lookup fails instead of opening files.
  TFaceCache() {
    if (FT_Init_FreeType(&FLibrary) != 0) FLibrary = nullptr;
  }
  ~TFaceCache() {
    // Faces are released before the library they were created from.
    for (auto& [Key, Entry] : FFaces)
      if (Entry.Face != nullptr) FT_Done_Face(Entry.Face);
    if (FLibrary != nullptr) FT_Done_FreeType(FLibrary);
  }
  TFaceCache(const TFaceCache&) = delete;
  TFaceCache& operator=(const TFaceCache&) = delete;

  // A face with the size last requested of it (-1: none yet), so that a repeated request
  // for the same size costs nothing (a TrueType size change runs the font's programs).
  struct TEntry {
    FT_Face Face = nullptr;
    int64_t SizeKey = -1;
  };

  // The face of the file fontconfig picks for the family and style; Face is null when
  // there is none.
  TEntry& Face(const String& Family, TFontStyles Style) {
    // None is returned by reference when FreeType is unavailable; it is reset on each call so a
    // SizeKey written into it by a caller cannot linger.
    thread_local TEntry None;
    if (FLibrary == nullptr) return None = TEntry{};
    // The newline keeps family and style apart, so "Sans" in style 0 becomes "Sans\n0".
    const std::string Key = StringToUtf8(Family) + '\n' + std::to_string(Style);
    auto It = FFaces.find(Key);
    if (It != FFaces.end()) return It->second;
    // A failed open is cached as well, with a null Face, so a missing family does not query
    // fontconfig again on each call.
    return FFaces.emplace(Key, TEntry{Open(Family, Style), -1}).first->second;
  }

 private:
  FT_Face Open(const String& Family, TFontStyles Style) {
    std::string File;
    int Index = 0;
    if (!MatchFontFile(Family, Style, File, Index)) return nullptr;
    FT_Face Face = nullptr;
    // A file FreeType cannot open yields null, just as a failed match does.
    if (FT_New_Face(FLibrary, File.c_str(), Index, &Face) != 0) return nullptr;
    return Face;
  }

  FT_Library FLibrary = nullptr;
  std::map<std::string, TEntry> FFaces;
};

TFaceCache& Cache() {
  // Each thread builds its own cache on first use and destroys it at thread exit, so no FreeType
  // face is shared between threads.
  thread_local TFaceCache C;
  return C;
}

// The face of Font at its pixel size; null when no font file serves it.
FT_Face SizedFace(const TFont& Font) {
  // Entry refers into a std::map, whose references stay valid as later faces are inserted.
  auto& Entry = Cache().Face(Font.Name(), Font.Style());
  if (Entry.Face == nullptr) return nullptr;
  const int32_t Height = Font.Height();
  // A negative height is the em height, a positive one the cell height; 0 the default.
  const bool Cell = Height > 0;
  // Height -12 gives 12 pixels on the em, 16 gives 16 on the cell and 0 gives 13 on the em. The
  // value is capped at 4096, and llabs works in 64 bits so INT32_MIN cannot overflow.
  const int64_t Pixels = Height == 0 ? 13 : std::min<int64_t>(std::llabs(int64_t{Height}), 4096);
  // The key packs the size and the request type: 12 nominal gives 24 and 12 cell gives 25, so the
  // same number with a different type forces a new request.
  const int64_t SizeKey = Pixels * 2 + Cell;
  if (Entry.SizeKey == SizeKey) return Entry.Face;
  FT_Size_RequestRec Request{};
  Request.type = Cell ? FT_SIZE_REQUEST_TYPE_CELL : FT_SIZE_REQUEST_TYPE_NOMINAL;
  // FreeType takes 26.6 fixed point, so 12 pixels becomes 768.
  Request.height = static_cast<FT_Long>(Pixels * 64);
  // The key is cleared first, so a failed request leaves the face marked as unsized and the next
  // call tries again.
  Entry.SizeKey = -1;
  if (FT_Request_Size(Entry.Face, &Request) != 0) return nullptr;
  Entry.SizeKey = SizeKey;
  return Entry.Face;
}

// The code points of UTF-16 text; unpaired surrogates stand for themselves.
template <class F>
void ForEachCodePoint(const String& Text, F&& Do) {
  for (size_t I = 0; I < Text.size();) Do(KYR_runtime::NextCodePoint(Text, I));
}

// Rounds a 26.6 value to whole pixels, halves upward: 96 (1.5 px) gives 2 and 95 gives 1.
int32_t Round26_6(FT_Pos V) {
  return static_cast<int32_t>((V + 32) >> 6);
}

}  // namespace

bool FontMetrics(const TFont& Font, TFontMetrics& Metrics) {
  Metrics = {};
  FT_Face Face = SizedFace(Font);
  if (Face == nullptr) return false;
  const FT_Size_Metrics& S = Face->size->metrics;
  // Both round up so the line box holds the whole extent, e.g. ascender 700 gives 763 >> 6 = 11.
  // FreeType's descender is negative, hence the sign.
  Metrics.Ascent = static_cast<int32_t>((S.ascender + 63) >> 6);
  Metrics.Descent = static_cast<int32_t>((-S.descender + 63) >> 6);
  const FT_Fixed Scale = S.y_scale;
  // The underline values are in font units; FT_MulFix with the y scale turns them into 26.6
  // pixels. FreeType puts the position below the baseline as negative, so it is negated, and both
  // results are held at least 1 pixel.
  Metrics.UnderlinePos = std::max(1, Round26_6(-FT_MulFix(Face->underline_position, Scale)));
  Metrics.LineThickness = std::max(1, Round26_6(FT_MulFix(Face->underline_thickness, Scale)));
  // EmHeight keeps the fraction: units_per_EM is scaled to 26.6 and divided by 64.
  Metrics.EmHeight = static_cast<double>(FT_MulFix(Face->units_per_EM, Scale)) / 64;
  return true;
}

int32_t TextAdvance(const TFont& Font, const String& Text) {
  FT_Face Face = SizedFace(Font);
  if (Face == nullptr) return 0;
  int64_t Width = 0;
  ForEachCodePoint(Text, [&](char32_t C) {
    // A character whose glyph fails to load adds nothing. Each advance is rounded on its own, as
    // in LayoutGlyphs and DrawGlyphs, so the three agree.
    if (FT_Load_Char(Face, C, FT_LOAD_DEFAULT) == 0) Width += Round26_6(Face->glyph->advance.x);
  });
  // The sum is kept in 64 bits and capped at INT32_MAX.
  return static_cast<int32_t>(std::min<int64_t>(Width, INT32_MAX));
}

std::vector<TGlyphPlace> LayoutGlyphs(const TFont& Font, const String& Text) {
  std::vector<TGlyphPlace> Glyphs;
  FT_Face Face = SizedFace(Font);
  if (Face == nullptr) return Glyphs;
  int64_t PenX = 0;
  ForEachCodePoint(Text, [&](char32_t C) {
    // A character the font lacks gets index 0 and is still placed when that glyph loads.
    const FT_UInt Index = FT_Get_Char_Index(Face, C);
    if (FT_Load_Glyph(Face, Index, FT_LOAD_DEFAULT) != 0) return;
    // X is the pen before this glyph's advance, clamped into int32.
    Glyphs.push_back(
        {Index, static_cast<int32_t>(std::clamp<int64_t>(PenX, INT32_MIN, INT32_MAX))});
    PenX += Round26_6(Face->glyph->advance.x);
  });
  return Glyphs;
}

void DrawGlyphs(const TFont& Font, const String& Text, int32_t X, int32_t Y,
                const TGlyphPlot& Plot) {
  FT_Face Face = SizedFace(Font);
  if (Face == nullptr) return;
  int64_t PenX = X;
  ForEachCodePoint(Text, [&](char32_t C) {
    if (FT_Load_Char(Face, C, FT_LOAD_RENDER) != 0) return;
    const FT_GlyphSlot G = Face->glyph;
    const FT_Bitmap& B = G->bitmap;
    // Only 8-bit grey bitmaps are plotted; a glyph rendered in any other mode still moves the pen.
    if (B.pixel_mode == FT_PIXEL_MODE_GRAY) {
      for (unsigned Row = 0; Row < B.rows; ++Row)
        for (unsigned Col = 0; Col < B.width; ++Col) {
          // The offset is computed in ptrdiff_t because pitch is signed. bitmap_left is the offset
          // from the pen and bitmap_top the height above the baseline, so row 0 lands at Y -
          // bitmap_top. Zero coverage is skipped, so Plot sees only 1 to 255.
          const uint8_t Coverage = B.buffer[static_cast<ptrdiff_t>(Row) * B.pitch + Col];
          if (Coverage != 0)
            Plot(static_cast<int32_t>(PenX + G->bitmap_left + Col),
                 static_cast<int32_t>(Y - G->bitmap_top + static_cast<int32_t>(Row)), Coverage);
        }
    }
    PenX += Round26_6(G->advance.x);
  });
}

std::vector<String> FontFamilies() {
  std::vector<String> Names;
  FcPattern* Pattern = FcPatternCreate();
  FcObjectSet* Objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  // FcFontList runs only when both allocations succeeded; the empty pattern matches every font,
  // and the object set limits each result to its family names.
  FcFontSet* Set = Pattern && Objects ? FcFontList(nullptr, Pattern, Objects) : nullptr;
  if (Set != nullptr) {
    for (int I = 0; I < Set->nfont; ++I) {
      FcChar8* Family = nullptr;
      // A font can carry several family names, indexed by N, and all of them are collected.
      for (int N = 0; FcPatternGetString(Set->fonts[I], FC_FAMILY, N, &Family) == FcResultMatch;
           ++N)
        Names.push_back(Utf8ToString(reinterpret_cast<const char*>(Family)));
    }
    FcFontSetDestroy(Set);
  }
  if (Objects != nullptr) FcObjectSetDestroy(Objects);
  if (Pattern != nullptr) FcPatternDestroy(Pattern);
  // Sorting and then std::unique removes the repeats that the many faces of one family produce.
  std::sort(Names.begin(), Names.end());
  Names.erase(std::unique(Names.begin(), Names.end()), Names.end());
  return Names;
}

String FontFormatOf(const String& Family) {
  // Style 0 asks for the plain face of the family, the same cache entry text in the plain style
  // uses.
  FT_Face Face = Cache().Face(Family, 0).Face;
  if (Face == nullptr) return String();
  const char* Format = FT_Get_Font_Format(Face);
  // FreeType names the format, for instance "TrueType" or "CFF", or returns null.
  return Format == nullptr ? String() : Utf8ToString(Format);
}

}  // namespace KYR_kyrbase::detail
