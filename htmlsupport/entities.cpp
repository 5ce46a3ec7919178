// Character entities on the Latin-1 entity table.
#include "KYR_htmlsupport_entities.h"

#include <cstdint>
#include <string_view>

#include "KYR_kyrbase_tables.h"
#include "streams/internal/charref.h"

using namespace KYR_runtime;

namespace KYR_htmlsupport {

namespace {

// The longest reference ResolveHTMLEntities looks at; longer ones stay text. It bounds
// the look-ahead at each "&", so resolving stays linear in the text.
constexpr size_t MaxReferenceLength = 32;

// The code of a whole reference "&...;"; -1 when it is none this module knows.
int32_t EntityCode(std::u16string_view Entity) {
  if (Entity.size() < 3 || Entity.front() != u'&' || Entity.back() != u';') return -1;
  const std::u16string_view Name = Entity.substr(1, Entity.size() - 2);
  if (Name[0] == u'#') return KYR_streams::detail::NumericReferenceCode(Name.substr(1));
  if (const int32_t C = KYR_streams::detail::MarkupEntityChar(Name); C >= 0) return C;
  for (size_t I = 0; I < KYR_kyrbase::HTMLLat1Entities.size(); ++I)
    if (KYR_kyrbase::HTMLLat1Entities[I] == Entity) return static_cast<int32_t>(160 + I);
  return -1;
}

using KYR_runtime::AppendCodePoint;
using KYR_streams::detail::AppendDecimalReference;

// True when Windows-1252 stores C as itself (AnsiCharToChar maps its byte back to C).
bool FitsCodePage(Char C) {
  return C < 128 || AnsiCharToChar(CharToAnsiChar(C)) == C;
}

void AppendEntity(String& Out, Char C) {
  if (const std::u16string_view Markup = KYR_streams::detail::MarkupEntity(C); !Markup.empty()) {
    Out += Markup;
    return;
  }
  if (C == u'\'') {
    AppendDecimalReference(Out, C);
    return;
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

}  // namespace

String AnsiToHTMLEntity(Char C) {
  String Result;
  AppendEntity(Result, C);
  return Result;
}

String MakeStringHTMLCompatible(const String& Text) {
  String Result;
  Result.reserve(Text.size() + Text.size() / 8);
  size_t I = 0;
  while (I < Text.size()) {
    const char32_t C = KYR_runtime::NextCodePoint(Text, I);
    if (C >= KYR_runtime::FirstSupplementary)
      AppendDecimalReference(Result, C);
    else
      AppendEntity(Result, static_cast<Char>(C));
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
