// The installed font list.
#include "KYR_kyrbase_fonts.h"

#include "internal/fontengine.h"

using namespace KYR_runtime;

namespace KYR_kyrbase {

std::vector<String> ScreenFonts() {
  return detail::FontFamilies();
}

// Matching is case-insensitive against the sorted, unique family list, and the result is a
// position in that list or -1. The list is rebuilt on every call.
int32_t ScreenFontIndex(const String& Name) {
  const std::vector<String> Fonts = ScreenFonts();
  const String Wanted = LowerCase(Name);
  for (size_t I = 0; I < Fonts.size(); ++I)
    if (LowerCase(Fonts[I]) == Wanted) return static_cast<int32_t>(I);
  return -1;
}

String FontFileFormat(const String& Name) {
  return detail::FontFormatOf(Name);
}

}  // namespace KYR_kyrbase
