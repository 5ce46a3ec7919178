// libFuzzer target for THtmlProducer's conversion: arbitrary templates (read from a
// stream, each byte a Windows-1252 character) are converted with a handler that echoes
// the name and parameters of each tag, and compared with a model that follows the tag
// rules one character at a time. Checks that a template converts to itself without a
// handler and gives its bytes back as a stream, that the handler sees names and
// parameters of the documented form, and that the other text routines of the module
// (body as text, entities) hold their promises on the same text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "KYR_htmlsupport.h"
#include "fuzz_support.h"

using namespace KYR_runtime;
using namespace KYR_htmlsupport;

namespace {

using kyr_fuzz::Check;

String Echoed(const String& Name, const String& Params) {
  return u"{" + Name + u"|" + Params + u"}";
}

// The conversion with the echoing handler, step by step over 1-based positions.
String Model(const String& T) {
  const size_t Len = T.size();
  String Out;
  size_t Pos = 0;
  while (Pos < Len) {
    ++Pos;
    const Char C = T[Pos - 1];
    if (C != u'<' || Pos == Len || T[Pos] != u'#') {
      Out += C;
      continue;
    }
    size_t E = Pos;
    while (E < Len && T[E - 1] != u'>') ++E;
    if (T[E - 1] != u'>') E = Len;
    String Name, Params;
    size_t I = Pos + 2;
    for (; I < E && T[I - 1] != u' '; ++I) Name += LoCase(T[I - 1]);
    if (I < E) {
      size_t From = I + 1, To = E - 1;
      while (From <= To && T[From - 1] == u' ') ++From;
      while (To >= From && T[To - 1] == u' ') --To;
      if (From <= To) Params = T.substr(From - 1, To - From + 1);
    }
    Out += Echoed(Name, Params);
    Pos = E;
  }
  return Out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string_view Bytes(reinterpret_cast<const char*>(Data), Size);
  auto Stream = TStringStream::FromBytes(Bytes);
  THtmlProducer P;
  P.ReadTemplateFromStream(*Stream);
  const String Template = P.Template();
  Check(Template == AnsiToString(Bytes));

  Check(P.Convert() == Template);
  Check(P.ConvertedHTMLAsStream().Bytes() == Bytes);  // every byte comes back
  P.SetOnHTMLTag([](TObject*, const String& Name, const String& Params, String& Replacement) {
    Check(Replacement.size() >= 2 && Replacement.compare(0, 2, u"<#") == 0);
    for (Char C : Name) Check(C != u' ' && !(C >= u'A' && C <= u'Z'));
    Check(Params.empty() || (Params.front() != u' ' && Params.back() != u' '));
    Replacement = Echoed(Name, Params);
  });
  Check(P.Convert() == Model(Template));
  Check(P.ConvertedHTML() == Model(Template));

  // The same text through the module's other parsers.
  Check(ResolveHTMLEntities(MakeStringHTMLCompatible(Template)) == Template);
  const String Text = ConvertHTMLBodyToText(Template, u'\n');
  Check(Text.empty() || (Text.back() != u' ' && Text.back() != u'\n'));
  Check(ExtractHTMLBody(Template).size() <= Template.size());
  return 0;
}
