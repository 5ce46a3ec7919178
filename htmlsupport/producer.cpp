// THtmlProducer: template conversion, template input and result output.
#include "KYR_htmlsupport_producer.h"

#include <utility>

#include "KYR_streams_primitives.h"
#include "KYR_stringl_utils.h"
#include "runtime/internal/assert.h"

using namespace KYR_runtime;

namespace KYR_htmlsupport {

namespace {

// Appends the replacement of the tag whose "<" is at Start and returns the index of its
// closing character: the first ">" after Start, else the template's last character.
size_t ConvertTag(THtmlProducer& Sender, const TOnHTMLTagEvent& Handler, const String& Tpl,
                  size_t Start, String& Out) {
  size_t Close = Tpl.find(u'>', Start);
  if (Close == String::npos) Close = Tpl.size() - 1;
  KYR_ASSERT(Start < Close && Close < Tpl.size(), "a tag's closing character follows its \"<#\"");
  String Replacement = Tpl.substr(Start, Close - Start + 1);
  if (Handler) {
    // The name runs from after "<#" to the first blank or the closing character; when
    // the template ends with "<#" the "#" itself is the closing character.
    const size_t NameStart = Start + 2 < Close ? Start + 2 : Close;
    size_t NameEnd = NameStart;
    while (NameEnd < Close && Tpl[NameEnd] != u' ') ++NameEnd;
    const String Name = LowerCase(Tpl.substr(NameStart, NameEnd - NameStart));
    const String Params =
        NameEnd < Close ? KYR_stringl::StripLTBlanks(Tpl.substr(NameEnd + 1, Close - NameEnd - 1))
                        : String();
    Handler(&Sender, Name, Params, Replacement);
  }
  Out += Replacement;
  return Close;
}

// Converts Text from Pos on into Out: ordinary text is copied, each complete special tag
// replaced. Pos advances over what has been converted. When more of the template may
// follow (!AtEnd), it stops at a "<" whose tag could still continue: a "<" at the very
// end, or a "<#" without its ">" yet.
void ConvertSpan(THtmlProducer& Sender, const TOnHTMLTagEvent& Handler, const String& Text,
                 bool AtEnd, size_t& Pos, String& Out) {
  const size_t Len = Text.size();
  while (Pos < Len) {
    const size_t Lt = Text.find(u'<', Pos);
    if (Lt == String::npos) {
      Out.append(Text, Pos);
      Pos = Len;
      return;
    }
    Out.append(Text, Pos, Lt - Pos);
    Pos = Lt;
    if (Lt + 1 == Len && !AtEnd) return;
    if (Lt + 1 == Len || Text[Lt + 1] != u'#') {
      Out += u'<';
      Pos = Lt + 1;
      continue;
    }
    if (!AtEnd && Text.find(u'>', Lt) == String::npos) return;
    Pos = ConvertTag(Sender, Handler, Text, Lt, Out) + 1;
  }
}

}  // namespace

THtmlProducer::THtmlProducer(TComponent* AOwner) : TComponent(AOwner) {}

THtmlProducer::~THtmlProducer() = default;

void THtmlProducer::ReadTemplateFromFile(const String& FName) {
  IOCheckingOn Checked;
  TextFile F;
  AssignFile(F, FName);
  Reset(F);
  String Text;
  String Line;
  while (!Eof(F)) {
    ReadLn(F, Line);
    Text += Line;
    Text += u"\r\n";
  }
  CloseFile(F);
  FTemplate = std::move(Text);
}

void THtmlProducer::ReadTemplateFromStream(TStream& InStream) {
  InStream.SetPosition(0);
  // One character per byte, decoded as Windows-1252 like a template file, so that
  // ConvertedHTMLAsStream gives the same bytes back.
  String Text = KYR_streams::StreamAsString(InStream);
  for (Char& C : Text) C = AnsiCharToChar(static_cast<uint8_t>(C));
  FTemplate = std::move(Text);
}

String THtmlProducer::Convert() {
  // Copies, so that a handler that changes the template or the handler cannot pull
  // either from under this loop.
  const String Tpl = FTemplate;
  const TOnHTMLTagEvent Handler = FOnHTMLTag;
  String Out;
  Out.reserve(Tpl.size());
  size_t Pos = 0;  // characters consumed
  try {
    ConvertSpan(*this, Handler, Tpl, true, Pos, Out);
  } catch (...) {
    FSPos = static_cast<int64_t>(Pos);
    FConvertedHTML = std::move(Out);
    throw;
  }
  FSPos = static_cast<int64_t>(Pos);
  FConvertedHTML = Out;
  return Out;
}

void THtmlProducer::ConvertPieces(const TTemplatePieces& NextPiece, const TConvertedText& Write) {
  const TOnHTMLTagEvent Handler = FOnHTMLTag;
  String Pending;  // template text not converted yet: from Pos on
  size_t Pos = 0;
  String Piece;
  String Out;
  for (bool More = true; More;) {
    Piece.clear();
    More = NextPiece(Piece);
    // An open tag waits for its ">"; a piece without one changes nothing about it.
    const bool OpenTag = Pending.size() - Pos >= 2 && Pending[Pos + 1] == u'#';
    Pending.erase(0, Pos);
    Pos = 0;
    Pending += Piece;
    if (More && OpenTag && Piece.find(u'>') == String::npos) continue;
    Out.clear();
    try {
      ConvertSpan(*this, Handler, Pending, !More, Pos, Out);
    } catch (...) {
      if (!Out.empty()) Write(Out);  // the text before the tag whose handler failed
      throw;
    }
    if (!Out.empty()) Write(Out);
  }
}

TStringStream& THtmlProducer::ConvertedHTMLAsStream() {
  FStrStream.reset();
  FStrStream = std::make_unique<TStringStream>(FConvertedHTML);
  FStrStream->SetPosition(0);
  return *FStrStream;
}

void THtmlProducer::WriteConvertedHTMLToFile(const String& FName) {
  IOCheckingOn Checked;
  TextFile F;
  AssignFile(F, FName);
  RewriteAtomic(F);
  Write(F, FConvertedHTML);
  Flush(F);
  CloseFile(F);
}

}  // namespace KYR_htmlsupport
