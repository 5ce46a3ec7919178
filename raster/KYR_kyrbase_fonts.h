// The fonts installed on this system ("the screen's font list"), through fontconfig.
#pragma once

#include <cstdint>
#include <vector>

#include "KYR_kyrbase_canvas.h"

namespace KYR_kyrbase {

using KYR_runtime::String;

// The family names of the installed fonts, sorted, each once.
[[nodiscard]] std::vector<String> ScreenFonts();
// The position of Name in ScreenFonts(), compared without regard to ASCII case; -1 when
// no installed family has that name.
[[nodiscard]] int32_t ScreenFontIndex(const String& Name);
// The format of the font file that the family Name (regular style) is drawn from, as
// FreeType names it: "TrueType", "CFF", "Type 1", ...; empty when it has no font file.
[[nodiscard]] String FontFileFormat(const String& Name);

// True when the installed font family Name is drawn from a TrueType font file; raises
// EKYRError when no installed family has that name.
[[nodiscard]] bool FontIsTrueType(const String& Name);

}  // namespace KYR_kyrbase
