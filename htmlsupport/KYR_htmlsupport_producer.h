// THtmlProducer: HTML pages from a template whose special tags an event handler replaces.
//
// A special tag starts at a "<" immediately followed by "#" and ends at the first ">"
// after it; any other "<" is ordinary text. The tag name is the text after "<#" up to the
// first blank or the closing ">", passed with ASCII letters lower-cased; the parameters
// are the text between that blank and the ">", blanks stripped at both ends, passed
// uninterpreted ("<#link  href=x.html  >" gives "link" and "href=x.html"). Tags do not
// nest: in "<#a <#b>>" the tag is "<#a <#b>" (name "a", parameters "<#b") and the last
// ">" is text.
//
// A tag without a closing ">" ends at the last character of the template, which then
// counts as its closing character and is therefore missing from the name or parameters:
// "x<#open" passes the name "ope" and the whole rest of the template is the tag. A "<#"
// at the very end is a tag with an empty name. Any character, NUL and other control
// characters included, is copied or passed as it stands; tags have no length limit.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "KYR_runtime.h"

namespace KYR_htmlsupport {

using KYR_runtime::String;
using KYR_runtime::TComponent;
using KYR_runtime::TObject;
using KYR_runtime::TStream;
using KYR_runtime::TStringStream;

// Supplies the replacement of a tag: Replacement arrives holding the tag's text as it
// stands in the template and is inserted as the handler leaves it.
using TOnHTMLTagEvent = std::function<void(TObject* Sender, const String& TagName,
                                           const String& Params, String& Replacement)>;

// Hands ConvertPieces the next piece of a template: false when there is none left.
using TTemplatePieces = std::function<bool(String& Piece)>;
// Receives the converted text of ConvertPieces, a piece at a time.
using TConvertedText = std::function<void(const String& Text)>;

// Produces HTML from a template, replacing its special tags through OnHTMLTag.
class THtmlProducer : public TComponent {
 public:
  // An empty producer: no template, no result, no stream, no handler.
  explicit THtmlProducer(TComponent* AOwner = nullptr);
  ~THtmlProducer() override;

  // The handler that supplies the replacement of each special tag.
  [[nodiscard]] const TOnHTMLTagEvent& OnHTMLTag() const { return FOnHTMLTag; }
  void SetOnHTMLTag(TOnHTMLTagEvent Value) { FOnHTMLTag = std::move(Value); }
  // The template text.
  [[nodiscard]] const String& Template() const { return FTemplate; }
  // Stores the template text, of any length.
  void SetTemplate(const String& Value) { FTemplate = Value; }
  // The result of the last Convert (empty before the first).
  [[nodiscard]] const String& ConvertedHTML() const { return FConvertedHTML; }

  // Reads the template from a Windows-1252 text file: each line followed by CR LF (the
  // last line too), whatever line breaks the file uses. Raises EInOutError when the file
  // cannot be opened or read; the template is then left as it was. An I/O error code the
  // caller left pending is set aside and is pending again afterwards.
  void ReadTemplateFromFile(const String& FName);
  // Takes the whole content of InStream, from position 0, as the template, each byte one
  // character decoded as Windows-1252 like a template file (the five bytes the code page
  // leaves undefined keep their code), so that ConvertedHTMLAsStream and
  // WriteConvertedHTMLToFile give the bytes back. The stream is left at its end.
  void ReadTemplateFromStream(TStream& InStream);

  // Replaces every special tag of the template by what OnHTMLTag supplies (without a
  // handler, or where the handler leaves Replacement alone, the tag stays as it is) and
  // returns the result, which ConvertedHTML keeps. A handler may change the template or
  // the handler, or convert again; this call goes on with the template and the handler
  // it started with. An exception of
  // the handler leaves Convert, with ConvertedHTML holding the text converted before the
  // tag that raised it.
  String Convert();

  // Converts a template that arrives in pieces exactly as Convert converts the whole:
  // NextPiece is called for piece after piece until it returns false (pieces may be cut
  // anywhere, in a tag too), and Write receives the result as it is produced. Neither
  // the template nor the result is kept: Template and ConvertedHTML stay as they are, and
  // the memory taken is that of a piece, the longest tag and the longest replacement,
  // not that of the page. OnHTMLTag is called with this producer as the sender; an
  // exception of the handler leaves ConvertPieces after the text before its tag has been
  // written; one of NextPiece or Write leaves it at once.
  void ConvertPieces(const TTemplatePieces& NextPiece, const TConvertedText& Write);

  // ConvertedHTML as a string stream of its Windows-1252 bytes (a character outside the
  // code page becomes "?"), positioned at 0. The producer owns the stream: it is valid
  // until the next call or the producer's destruction, and the caller does not free it.
  [[nodiscard]] TStringStream& ConvertedHTMLAsStream();

  // Creates or replaces the file with ConvertedHTML as Windows-1252 text (a character
  // outside the code page becomes "?"), without adding a line break. The file is
  // replaced only when it was written completely: on failure EInOutError is raised and an
  // existing file stays as it was. A pending I/O error code is set aside as in
  // ReadTemplateFromFile.
  void WriteConvertedHTMLToFile(const String& FName);

 private:
  String FTemplate;
  TOnHTMLTagEvent FOnHTMLTag;
  int64_t FSPos = 0;  // 1-based position of the last character Convert consumed
  String FConvertedHTML;
  std::unique_ptr<TStringStream> FStrStream;
};

}  // namespace KYR_htmlsupport
