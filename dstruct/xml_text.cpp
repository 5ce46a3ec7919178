// Escaping of the text in the data structures' XML forms.
#include "internal/xml_text.h"

using namespace KYR_runtime;

namespace KYR_dstruct::detail {
namespace {

using KYR_runtime::Char;

// Appends the code point of a reference ("#233", "#xE9") to Out; false when malformed.
bool AppendReference(std::u16string_view Ref, String& Out) {
  if (Ref.size() < 2 || Ref[0] != u'#') return false;
  const bool Hex = Ref[1] == u'x' || Ref[1] == u'X';
  const size_t First = Hex ? 2 : 1;
  if (First >= Ref.size()) return false;
  uint32_t Code = 0;
  for (size_t I = First; I < Ref.size(); ++I) {
    const Char C = Ref[I];
    uint32_t Digit;
    if (C >= u'0' && C <= u'9')
      Digit = C - u'0';
    else if (Hex && C >= u'a' && C <= u'f')
      Digit = C - u'a' + 10;
    else if (Hex && C >= u'A' && C <= u'F')
      Digit = C - u'A' + 10;
    else
      return false;
    Code = Code * (Hex ? 16 : 10) + Digit;
    if (Code > 0x10FFFF) return false;
  }
  if (Code <= 0xFFFF) {
    Out += static_cast<Char>(Code);
    return true;
  }
  Code -= 0x10000;
  Out += static_cast<Char>(0xD800 + (Code >> 10));
  Out += static_cast<Char>(0xDC00 + (Code & 0x3FF));
  return true;
}

}  // namespace

String EscapeXmlText(const String& S) {
  String Out;
  Out.reserve(S.size());
  for (size_t I = 0; I < S.size(); ++I) {
    const Char C = S[I];
    switch (C) {
      case u'<':
        Out += u"&lt;";
        continue;
      case u'>':
        Out += u"&gt;";
        continue;
      case u'&':
        Out += u"&amp;";
        continue;
      case u'"':
        Out += u"&quot;";
        continue;
      default:
        break;
    }
    if (C >= 32 && C <= 126) {
      Out += C;
      continue;
    }
    uint32_t Code = C;
    if (C >= 0xD800 && C <= 0xDBFF && I + 1 < S.size() && S[I + 1] >= 0xDC00 &&
        S[I + 1] <= 0xDFFF) {
      Code = 0x10000 + ((C - 0xD800) << 10) + (S[I + 1] - 0xDC00);
      ++I;
    }
    Out += u"&#" + KYR_runtime::IntToStr(Code) + u";";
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
    const std::u16string_view Name = std::u16string_view(S).substr(I + 1, End - I - 1);
    if (Name == u"lt")
      Out += u'<';
    else if (Name == u"gt")
      Out += u'>';
    else if (Name == u"amp")
      Out += u'&';
    else if (Name == u"quot")
      Out += u'"';
    else if (Name == u"apos")
      Out += u'\'';
    else if (!AppendReference(Name, Out))
      return false;
    I = End;
  }
  return true;
}

}  // namespace KYR_dstruct::detail
