// Character entities on the Latin-1 entity table.
#include "KYR_htmlsupport_entities.h"

#include <cstdint>
#include <string_view>

#include "KYR_kyrbase_tables.h"
#include "KYR_stringl_utils.h"

using namespace KYR_runtime;

namespace KYR_htmlsupport {

namespace {

// The longest reference ResolveHTMLEntities looks at; longer ones stay text. It bounds
// the look-ahead at each "&", so resolving stays linear in the text.
constexpr size_t MaxReferenceLength = 32;
constexpr int32_t MaxCodePoint = 0x10FFFF;

struct TMarkupEntity {
  std::u16string_view Name;
  Char Code;
};
constexpr TMarkupEntity MarkupEntities[] = {
    {u"&amp;", u'&'}, {u"&lt;", u'<'}, {u"&gt;", u'>'}, {u"&quot;", u'"'}, {u"&apos;", u'\''}};

// The code of the digits of a numeric reference ("228" or "xE4"); -1 when they are no
// number or the code lies above MaxCodePoint.
int32_t NumericCode(std::u16string_view Digits) {
  int32_t Base = 10;
  if (!Digits.empty() && (Digits[0] == u'x' || Digits[0] == u'X')) {
    Base = 16;
    Digits.remove_prefix(1);
  }
  if (Digits.empty()) return -1;
  int32_t Code = 0;
  for (Char C : Digits) {
    const int32_t Digit =
        Base == 16 ? KYR_stringl::HexDigitValue(C) : (KYR_stringl::IsDigit(C) ? C - u'0' : -1);
    if (Digit < 0) return -1;
    Code = Code * Base + Digit;
    if (Code > MaxCodePoint) return -1;
  }
  return Code;
}

// The code of a whole reference "&...;"; -1 when it is none this module knows.
int32_t EntityCode(std::u16string_view Entity) {
  if (Entity.size() < 3 || Entity.front() != u'&' || Entity.back() != u';') return -1;
  if (Entity[1] == u'#') return NumericCode(Entity.substr(2, Entity.size() - 3));
  for (const TMarkupEntity& E : MarkupEntities)
    if (E.Name == Entity) return E.Code;
  for (size_t I = 0; I < KYR_kyrbase::HTMLLat1Entities.size(); ++I)
    if (KYR_kyrbase::HTMLLat1Entities[I] == Entity) return static_cast<int32_t>(160 + I);
  return -1;
}

void AppendCodePoint(String& Out, int32_t Code) {
  if (Code <= 0xFFFF) {
    Out += static_cast<Char>(Code);
    return;
  }
  Code -= 0x10000;
  Out += static_cast<Char>(0xD800 + (Code >> 10));
  Out += static_cast<Char>(0xDC00 + (Code & 0x3FF));
}

void AppendDecimalReference(String& Out, int32_t Code) {
  Out += u"&#";
  for (Char C : IntToStr(Code)) Out += C;
  Out += u';';
}

// True when Windows-1252 stores C as itself (AnsiCharToChar maps its byte back to C).
bool FitsCodePage(Char C) {
  return C < 128 || AnsiCharToChar(CharToAnsiChar(C)) == C;
}

void AppendEntity(String& Out, Char C) {
  switch (C) {
    case u'&':
      Out += u"&amp;";
      return;
    case u'<':
      Out += u"&lt;";
      return;
    case u'>':
      Out += u"&gt;";
      return;
    case u'"':
      Out += u"&quot;";
      return;
    case u'\'':
      Out += u"&#39;";
      return;
    default:
      break;
  }
  if (C >= 160 && C <= 255) {
    Out += KYR_kyrbase::HTMLLat1Entity(C);
    return;
  }
  if (!FitsCodePage(C)) {
    AppendDecimalReference(Out, C);
    return;
  }
  Out += C;
}

bool IsHighSurrogate(Char C) {
  return C >= 0xD800 && C <= 0xDBFF;
}
bool IsLowSurrogate(Char C) {
  return C >= 0xDC00 && C <= 0xDFFF;
}

}  // namespace

String AnsiToHTMLEntity(Char C) {
  String Result;
  AppendEntity(Result, C);
  return Result;
}

String MakeStringHTMLCompatible(const String& Text) {
  String Result;
  Result.reserve(Text.size() + Text.size() / 8);
  const size_t N = Text.size();
  for (size_t I = 0; I < N; ++I) {
    const Char C = Text[I];
    if (IsHighSurrogate(C) && I + 1 < N && IsLowSurrogate(Text[I + 1])) {
      AppendDecimalReference(Result, 0x10000 + ((C - 0xD800) << 10) + (Text[I + 1] - 0xDC00));
      ++I;
      continue;
    }
    AppendEntity(Result, C);
  }
  return Result;
}

String ResolveHTMLEntities(const String& Text) {
  const std::u16string_view View(Text);
  String Result;
  Result.reserve(Text.size());
  size_t I = 0;
  while (I < View.size()) {
    const size_t Amp = View.find(u'&', I);
    if (Amp == std::u16string_view::npos) break;
    Result.append(View.substr(I, Amp - I));
    const size_t Semi = View.substr(Amp, MaxReferenceLength).find(u';');
    const int32_t Code =
        Semi == std::u16string_view::npos ? -1 : EntityCode(View.substr(Amp, Semi + 1));
    if (Code < 0) {
      Result += u'&';
      I = Amp + 1;
      continue;
    }
    AppendCodePoint(Result, Code);
    I = Amp + Semi + 1;
  }
  if (I < View.size()) Result.append(View.substr(I));
  return Result;
}

String HTMLEntityToAnsi(const String& Entity) {
  const int32_t Code = EntityCode(Entity);
  String Result;
  if (Code >= 0) AppendCodePoint(Result, Code);
  return Result;
}

}  // namespace KYR_htmlsupport
