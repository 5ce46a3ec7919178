// Escaping of the text in the data structures' XML forms.
#include "internal/xml_text.h"

#include "streams/internal/charref.h"

using namespace KYR_runtime;

namespace KYR_dstruct::detail {
namespace {

using KYR_runtime::Char;

// Appends the character of an entity or reference name ("lt", "#233", "#xE9") to Out;
// false when the name is none of them.
bool AppendEntity(std::u16string_view Name, String& Out) {
  if (const int32_t C = KYR_streams::detail::MarkupEntityChar(Name); C >= 0) {
    Out += static_cast<Char>(C);
    return true;
  }
  if (Name.empty() || Name[0] != u'#') return false;
  const int32_t Code = KYR_streams::detail::NumericReferenceCode(Name.substr(1));
  if (Code < 0) return false;
  KYR_runtime::AppendCodePoint(Out, static_cast<char32_t>(Code));
  return true;
}

}  // namespace

String EscapeXmlText(const String& S) {
  String Out;
  Out.reserve(S.size());
  size_t I = 0;
  while (I < S.size()) {
    const char32_t C = KYR_runtime::NextCodePoint(S, I);
    if (const std::u16string_view Entity = KYR_streams::detail::MarkupEntity(C); !Entity.empty())
      Out += Entity;
    else if (C >= 32 && C <= 126)
      Out += static_cast<Char>(C);
    else
      KYR_streams::detail::AppendDecimalReference(Out, C);
  }
  return Out;
}

bool UnescapeXmlText(const String& S, TRawChars Raw, String& Out) {
  Out.clear();
  for (size_t I = 0; I < S.size(); ++I) {
    const Char C = S[I];
    if (C == u'<') return false;
    if (C != u'&') {
      const bool Byte = Raw == TRawChars::AnsiBytes && C >= 128 && C <= 255;
      Out += Byte ? KYR_runtime::AnsiCharToChar(static_cast<uint8_t>(C)) : C;
      continue;
    }
    const size_t End = S.find(u';', I + 1);
    if (End == String::npos || End - I > 12) return false;
    if (!AppendEntity(std::u16string_view(S).substr(I + 1, End - I - 1), Out)) return false;
    I = End;
  }
  return true;
}

}  // namespace KYR_dstruct::detail
