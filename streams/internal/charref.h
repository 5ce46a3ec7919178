// Internal: the character references of XML and HTML text, shared by the modules that
// escape and resolve them: the markup entities and numeric references ("&#233;",
// "&#xE9;").
#pragma once

#include <cstdint>
#include <string_view>

#include "KYR_runtime.h"
#include "runtime/internal/ascii.h"

namespace KYR_streams::detail {

// The highest code a numeric reference may give.
inline constexpr int32_t MaxReferenceCode = 0x10FFFF;

// The entity that stands for markup character C ("&amp;", "&lt;", "&gt;", "&quot;");
// empty for any other character.
[[nodiscard]] constexpr std::u16string_view MarkupEntity(char32_t C) {
  switch (C) {
    case u'&':
      return u"&amp;";
    case u'<':
      return u"&lt;";
    case u'>':
      return u"&gt;";
    case u'"':
      return u"&quot;";
    default:
      return {};
  }
}

// The character of a markup entity's name ("amp", "lt", "gt", "quot", "apos"); -1 for
// any other name.
[[nodiscard]] constexpr int32_t MarkupEntityChar(std::u16string_view Name) {
  constexpr struct {
    std::u16string_view Name;
    char16_t Char;
  } Entities[] = {{u"amp", u'&'}, {u"lt", u'<'}, {u"gt", u'>'}, {u"quot", u'"'}, {u"apos", u'\''}};
  for (const auto& E : Entities)
    if (E.Name == Name) return E.Char;
  return -1;
}

// The code of the digits of a numeric reference, "233" or "xE9" (x of either case, hex
// digits of either case); -1 when they are no number or the code lies above
// MaxReferenceCode.
[[nodiscard]] constexpr int32_t NumericReferenceCode(std::u16string_view Digits) {
  int32_t Base = 10;
  if (!Digits.empty() && (Digits[0] == u'x' || Digits[0] == u'X')) {
    Base = 16;
    Digits.remove_prefix(1);
  }
  if (Digits.empty()) return -1;
  int32_t Code = 0;
  for (const char16_t C : Digits) {
    const int32_t Digit = KYR_runtime::detail::HexDigitValue(C);
    if (Digit < 0 || Digit >= Base) return -1;
    Code = Code * Base + Digit;
    if (Code > MaxReferenceCode) return -1;
  }
  return Code;
}

// Appends the decimal reference "&#" Code ";" to Out.
inline void AppendDecimalReference(KYR_runtime::String& Out, uint32_t Code) {
  Out += u"&#";
  Out += KYR_runtime::IntToStr(static_cast<int64_t>(Code));
  Out += u';';
}

}  // namespace KYR_streams::detail
