// Default head and foot of a page, the body of a page and its body as plain text.
#include "KYR_htmlsupport_page.h"

#include <string_view>

#include "KYR_htmlsupport_entities.h"
#include "KYR_stringl_utils.h"

using namespace KYR_runtime;

namespace KYR_htmlsupport {

namespace {

using View = std::u16string_view;
constexpr size_t npos = View::npos;
constexpr View CRLF = u"\r\n";

bool IsHtmlSpace(Char C) {
  return C == u' ' || C == u'\t' || C == u'\r' || C == u'\n' || C == u'\f';
}

// True when Text holds LowerName at Pos, ASCII letters compared without regard to case.
bool MatchesAt(View Text, size_t Pos, View LowerName) {
  if (Text.size() - Pos < LowerName.size()) return false;
  for (size_t I = 0; I < LowerName.size(); ++I)
    if (LoCase(Text[Pos + I]) != LowerName[I]) return false;
  return true;
}

// The position of the first "<" + LowerName (such as "body" or "/body") at or after From
// that is a whole tag name (no letter or digit follows it); npos when there is none.
size_t FindTag(View Text, View LowerName, size_t From) {
  for (size_t Lt = Text.find(u'<', From); Lt != npos; Lt = Text.find(u'<', Lt + 1)) {
    const size_t End = Lt + 1 + LowerName.size();
    if (MatchesAt(Text, Lt + 1, LowerName) &&
        (End == Text.size() || !KYR_stringl::IsDigitLetter(Text[End])))
      return Lt;
  }
  return npos;
}

void AppendMeta(String& Out, View Name, const String& Content) {
  if (Content.empty()) return;
  Out.append(u"<meta name=\"").append(Name).append(u"\" content=\"");
  Out.append(MakeStringHTMLCompatible(Content)).append(u"\">").append(CRLF);
}

// Elements that begin and end a block of text.
bool IsBlockElement(View Name) {
  constexpr View Blocks[] = {u"p",  u"div", u"h1", u"h2",    u"h3",         u"h4",     u"h5",
                             u"h6", u"li",  u"tr", u"table", u"ul",         u"ol",     u"dl",
                             u"dt", u"dd",  u"hr", u"pre",   u"blockquote", u"address"};
  for (View B : Blocks)
    if (B == Name) return true;
  return false;
}

// Collects the plain text: collapses white space, starts lines and drops the blanks at
// their ends.
class TTextBuilder {
 public:
  explicit TTextBuilder(Char LineBreak) : FLineBreak(LineBreak) {}

  void AppendText(View Text) {
    for (Char C : Text) {
      if (IsHtmlSpace(C)) {
        FBlankPending = !FAtLineStart;
        continue;
      }
      if (FBlankPending) FResult += u' ';
      FBlankPending = false;
      FResult += C;
      FAtLineStart = false;
      FTrailingBreaks = 0;
    }
  }
  // A line break; unless Always, only where a line has text.
  void Break(bool Always) {
    FBlankPending = false;
    if (!Always && FAtLineStart) return;
    FResult += FLineBreak;
    FAtLineStart = true;
    ++FTrailingBreaks;
  }
  String Finish() {
    FResult.resize(FResult.size() - FTrailingBreaks);
    return std::move(FResult);
  }

 private:
  Char FLineBreak;
  String FResult;
  bool FAtLineStart = true;
  bool FBlankPending = false;
  size_t FTrailingBreaks = 0;
};

// The lower-cased name of the tag whose "<" is at Lt (after a "/" of an end tag).
String TagName(View Text, size_t Lt) {
  size_t I = Lt + 1;
  if (I < Text.size() && Text[I] == u'/') ++I;
  String Name;
  for (; I < Text.size() && KYR_stringl::IsDigitLetter(Text[I]); ++I) Name += LoCase(Text[I]);
  return Name;
}

// True when the "<" at Lt opens a tag, an end tag, a comment or a declaration.
bool OpensTag(View Text, size_t Lt) {
  if (Lt + 1 >= Text.size()) return false;
  const Char Next = Text[Lt + 1];
  return KYR_stringl::IsLetter(Next) || Next == u'/' || Next == u'!' || Next == u'?';
}

// The position after the end tag of a script or style element whose content starts at
// From; the end of Text when the element is not closed.
size_t SkipRawElement(View Text, View LowerName, size_t From) {
  // Appended rather than u"/" + String(...), which trips GCC 12's -Wrestrict false positive.
  String EndName(1, u'/');
  EndName += LowerName;
  const size_t EndTag = FindTag(Text, EndName, From);
  if (EndTag == npos) return Text.size();
  const size_t Gt = Text.find(u'>', EndTag);
  return Gt == npos ? Text.size() : Gt + 1;
}

}  // namespace

String DefaultHTMLHead(const String& Title, const String& Author, const String& Description,
                       const String& Keywords, bool OpenBody) {
  String Head;
  Head.append(
          u"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" "
          u"\"http://www.w3.org/TR/html4/loose.dtd\">")
      .append(CRLF);
  Head.append(u"<html>").append(CRLF).append(u"<head>").append(CRLF);
  Head.append(u"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">")
      .append(CRLF);
  Head.append(u"<title>").append(MakeStringHTMLCompatible(Title)).append(u"</title>").append(CRLF);
  AppendMeta(Head, u"author", Author);
  AppendMeta(Head, u"description", Description);
  AppendMeta(Head, u"keywords", Keywords);
  Head.append(u"</head>").append(CRLF);
  if (OpenBody) Head.append(u"<body>").append(CRLF);
  return Head;
}

String DefaultHTMLFoot(bool CloseBody) {
  String Foot;
  if (CloseBody) Foot.append(u"</body>").append(CRLF);
  Foot.append(u"</html>").append(CRLF);
  return Foot;
}

String ExtractHTMLBody(const String& Page) {
  const View Text(Page);
  const size_t Start = FindTag(Text, u"body", 0);
  if (Start == npos) return Page;
  const size_t Gt = Text.find(u'>', Start);
  if (Gt == npos) return String();
  const size_t End = FindTag(Text, u"/body", Gt + 1);
  return String(Text.substr(Gt + 1, End == npos ? npos : End - Gt - 1));
}

String ConvertHTMLBodyToText(const String& Page, Char LineBreak) {
  const String Body = ExtractHTMLBody(Page);
  const View Text(Body);
  TTextBuilder Out(LineBreak);
  size_t I = 0;
  while (I < Text.size()) {
    if (Text[I] == u'<' && Text.substr(I, 4) == u"<!--") {
      const size_t Close = Text.find(u"-->", I + 4);
      I = Close == npos ? Text.size() : Close + 3;
      continue;
    }
    if (Text[I] == u'<' && OpensTag(Text, I)) {
      const size_t Gt = Text.find(u'>', I);
      if (Gt == npos) break;
      const bool EndTag = Text[I + 1] == u'/';
      const String Name = TagName(Text, I);
      I = Gt + 1;
      if (!EndTag && (Name == u"script" || Name == u"style")) I = SkipRawElement(Text, Name, I);
      if (Name == u"br") Out.Break(true);
      if (IsBlockElement(Name)) Out.Break(false);
      continue;
    }
    // Text up to the next "<" (a "<" that opens no tag is part of it).
    const size_t Next = Text.find(u'<', I + 1);
    const size_t RunEnd = Next == npos ? Text.size() : Next;
    Out.AppendText(ResolveHTMLEntities(String(Text.substr(I, RunEnd - I))));
    I = RunEnd;
  }
  return Out.Finish();
}

}  // namespace KYR_htmlsupport
