// The XML form of the text label: the writer and the two-phase reader.
#include "KYR_kyrbase_labels.h"

#include <array>

#include "KYR_streams_tags.h"
#include "KYR_stringl_utils.h"
#include "internal/xmlattrib.h"
#include "streams/internal/tagsyntax.h"

using namespace KYR_runtime;

namespace KYR_kyrbase {

namespace {

// Texts longer than this (a line searched for the opening element, an element's tag or
// content) are cut: a damaged or hostile file cannot make the reader hold more.
constexpr size_t MaxText = size_t{1} << 20;

// The 12-character exponent form: sign position, d.dddE, exponent sign, four digits.
String ExponentForm(double X) {
  return Str(X, 12, -1);
}

String Hex6(TColor C) {
  return IntToHex(static_cast<uint32_t>(C & 0xFFFFFF), 6);
}

String StyleList(TFontStyles Style) {
  String Out;
  for (uint8_t S = fsBold; S <= fsStrikeOut; ++S) {
    if (!(Style & FontStyleBit(static_cast<TFontStyle>(S)))) continue;
    if (!Out.empty()) Out += u' ';
    Out += xmlFontStyle[S];
  }
  return Out;
}

TFontStyles ParseStyleList(const String& List) {
  TFontStyles Style = 0;
  size_t Start = 0;
  while (Start <= List.size()) {
    size_t End = List.find(u' ', Start);
    if (End == String::npos) End = List.size();
    const int32_t Index =
        XmlNameIndex(xmlFontStyle, std::u16string_view(List).substr(Start, End - Start));
    if (Index > 0) Style |= FontStyleBit(static_cast<TFontStyle>(Index - 1));
    Start = End + 1;
  }
  return Style;
}

// The keywords of the child elements, by position; a name not listed gets kwDummy.
enum TKeyword {
  kwPosXY,
  kwColors,
  kwShadowOfs,
  kwLayer,
  kwTransparent,
  kwVisible,
  kwAlignment,
  kwAttachMode,
  kwFont,
  kwStyle,
  kwCaption,
  kwClose,
  kwDummy
};
constexpr std::array<std::u16string_view, 13> Keywords = {
    u"posxy",      u"colors", u"shadowofs", u"layer",   u"transparent",  u"visible", u"alignment",
    u"attachmode", u"font",   u"style",     u"caption", u"/custtextlbl", u"dummy"};

int32_t KeywordOf(const String& Name) {
  const String Lower = LowerCase(Name);
  for (size_t I = 0; I < Keywords.size(); ++I)
    if (Keywords[I] == Lower) return static_cast<int32_t>(I);
  return kwDummy;
}

// Characters of an open text file, one at a time, never past its end.
using TCharReader = KYR_streams::detail::TTextFileChars;

// The next line of F without its line break, cut at MaxText characters; false at the end.
bool ReadLineCut(TextFile& F, String& S) {
  if (Eof(F)) return false;
  S.clear();
  while (!Eoln(F)) {
    const Char C = ReadChar(F);
    if (S.size() < MaxText) S += C;
  }
  (void)ReadLn(F);
  return true;
}

// Phase 1: true when the line opens a label element whose identifier matches.
bool IsOpeningLine(const String& Line, const String& WantedId) {
  const String L = LowerCase(Line);
  if (L.find(u"<custtextlbl") == String::npos || L.find(u"kyrbundle") == String::npos) return false;
  if (WantedId.empty()) return true;
  const size_t IdPos = L.find(u"id=\"");
  if (IdPos == String::npos) return false;
  const size_t Start = IdPos + 4;
  const size_t End = L.find(u'"', Start);
  if (End == String::npos) return false;
  return KYR_stringl::StripLTBlanks(L.substr(Start, End - Start)) == WantedId;
}

// One element of phase 2: its name, attribute text and, for an element with content, the
// content. False when the file ends before the element's ">".
struct TElement {
  String Name, Attributes, Content;
};

bool ReadElement(TCharReader& In, TElement& E) {
  // The tag with its ">", cut at MaxText characters: a cut tag keeps its end. Tags
  // beginning with "!" are elements like any other here.
  String T;
  if (!KYR_streams::detail::NextTagText(In, T,
                                        {.SkipDeclarations = false, .MaxLength = MaxText - 1}))
    return false;
  T += u'>';
  Char C = 0;
  const size_t Blank = T.find(u' ');
  E = {};
  if (T.find(u"/>") != String::npos) {
    if (Blank == String::npos) {
      E.Name = T;
      E.Attributes = T.substr(0, T.size() - 2);
    } else {
      E.Name = T.substr(0, Blank);
      const size_t End = T.size() - 2;
      if (End > Blank + 1)
        E.Attributes = KYR_stringl::StripLTBlanks(T.substr(Blank + 1, End - Blank - 1));
    }
    return true;
  }
  if (Blank == String::npos) {
    E.Name = T.substr(0, T.size() - 1);
  } else {
    E.Name = T.substr(0, Blank);
    E.Attributes = KYR_stringl::StripLTBlanks(T.substr(Blank + 1, T.size() - 2 - Blank));
  }
  // The content: up to and including the next ">" (or the end of the file), cut at "</".
  // Content cut at MaxText keeps what it has: its end lies beyond the cut.
  String Content;
  bool Cut = false;
  while (In.Next(C)) {
    if (Content.size() < MaxText)
      Content += C;
    else
      Cut = true;
    if (C == u'>') break;
  }
  const size_t Close = Content.find(u"</");
  if (Close != String::npos)
    Content.resize(Close);
  else if (!Content.empty() && !Cut)
    Content.pop_back();
  E.Content = std::move(Content);
  return true;
}

}  // namespace

void TCustomTextLabel::WriteToOpenXMLFile(TextFile& F, bool XmlDeclaration, const String& Id,
                                          int32_t Indent) {
  const String In = KYR_stringl::MultiChar(u' ', Indent);
  const String Child = In + u"  ";
  if (XmlDeclaration) WriteLn(F, In + u"<?xml version=\"1.0\"?>");
  WriteLn(F, String());
  WriteLn(F, In + u"<!-- TCustomTextLabel / Kyrbundle -->");
  WriteLn(F, In + u"<custtextlbl sig=\"Kyrbundle\" vers=\"1.0\" id=\"" + Id + u"\">");
  WriteLn(F, Child + u"<posxy x=" + ExponentForm(FPosX) + u" y=" + ExponentForm(FPosY) + u" />");
  WriteLn(F, Child + u"<caption>" + FCaption + u"</caption>");
  WriteLn(F, Child + u"<colors brd=$" + Hex6(FColorBrd) + u" bg=$" + Hex6(FColorBkg) + u" shdw=$" +
                 Hex6(FColorShadow) + u" />");
  WriteLn(F,
          Child + u"<shadowofs dx=" + IntToStr(FXShadow) + u" dy=" + IntToStr(FYShadow) + u" />");
  WriteLn(F, Child + u"<layer val=" + IntToStr(FLayer) + u" />");
  WriteLn(F, Child + u"<transparent val=" + KYR_stringl::BoolToStr(FTransPar, 3) + u" />");
  WriteLn(F, Child + u"<visible val=" + KYR_stringl::BoolToStr(FVisible, 3) + u" />");
  WriteLn(F, Child + u"<alignment horiz=" + String(xmlAlignment[FAlignment]) + u" vert=" +
                 String(xmlVerticalAlignment[FVertAlign]) + u" />");
  WriteLn(F, Child + u"<attachmode val=" + String(xmlTxtLblAttachMode[FAttachDat]) + u" />");
  WriteLn(F, Child + u"<font name=\"" + FFont.Name() + u"\" size=" + IntToStr(FFont.Size()) +
                 u" color=$" + Hex6(FFont.Color()) + u" style=\"" + StyleList(FFont.Style()) +
                 u"\" />");
  WriteLn(F, Child + u"<style val=" + String(xmlTxtLblMode[FMode]) + u" />");
  WriteLn(F, In + u"</custtextlbl>");
}

void TCustomTextLabel::ApplyElement(int32_t Keyword, const String& A, const String& Content) {
  using detail::ScanFloatText;
  using detail::ScanHexText;
  using detail::ScanIntText;
  using KYR_streams::ScanForXMLAttrib;
  auto Float = [&](const char16_t* Name) { return ScanFloatText(ScanForXMLAttrib(A, Name)); };
  auto Int = [&](const char16_t* Name) { return ScanIntText(ScanForXMLAttrib(A, Name)); };
  auto Hex = [&](const char16_t* Name) {
    return static_cast<TColor>(ScanHexText(ScanForXMLAttrib(A, Name)));
  };
  switch (Keyword) {
    case kwPosXY:
      FPosX = Float(u"x");
      FPosY = Float(u"y");
      break;
    case kwColors:
      FColorBrd = Hex(u"brd");
      FColorBkg = Hex(u"bg");
      FColorShadow = Hex(u"shdw");
      break;
    case kwShadowOfs:
      FXShadow = Int(u"dx");
      FYShadow = Int(u"dy");
      break;
    case kwLayer:
      FLayer = Int(u"val");
      break;
    case kwTransparent:
      FTransPar = Int(u"val") == 1;
      break;
    case kwVisible:
      FVisible = Int(u"val") == 1;
      break;
    case kwAlignment: {
      if (int32_t I = XmlNameIndex(xmlAlignment, ScanForXMLAttrib(A, u"horiz")); I > 0)
        FAlignment = static_cast<TAlignment>(I - 1);
      if (int32_t I = XmlNameIndex(xmlVerticalAlignment, ScanForXMLAttrib(A, u"vert")); I > 0)
        FVertAlign = static_cast<TVerticalAlignment>(I - 1);
      break;
    }
    case kwAttachMode:
      if (int32_t I = XmlNameIndex(xmlTxtLblAttachMode, ScanForXMLAttrib(A, u"val")); I > 0)
        FAttachDat = static_cast<TTxtLblAttachMode>(I - 1);
      break;
    case kwStyle:
      if (int32_t I = XmlNameIndex(xmlTxtLblMode, ScanForXMLAttrib(A, u"val")); I > 0)
        FMode = static_cast<TTxtLblMode>(I - 1);
      break;
    case kwFont: {
      // An empty name or a size below 1 is no font setting and keeps the current one.
      if (const String Name = ScanForXMLAttrib(A, u"name"); !Name.empty()) FFont.SetName(Name);
      if (const int32_t Size = Int(u"size"); Size > 0) FFont.SetSize(Size);
      FFont.SetColor(Hex(u"color"));
      FFont.SetStyle(ParseStyleList(ScanForXMLAttrib(A, u"style")));
      break;
    }
    case kwCaption:
      FCaption = Content;
      break;
    default:
      break;
  }
}

bool TCustomTextLabel::ReadFromOpenXMLFile(TextFile& F, const String& Id) {
  TCharReader In(F);
  const String WantedId = LowerCase(Id);
  String Line;
  bool Found = false;
  while (!Found && ReadLineCut(F, Line)) Found = IsOpeningLine(Line, WantedId);
  if (!Found) return false;
  // The elements are stored into a copy, which replaces the label only when the closing
  // element is reached.
  TCustomTextLabel Read;
  Read.Assign(this);
  TElement E;
  while (ReadElement(In, E)) {
    const int32_t Keyword = KeywordOf(E.Name);
    if (Keyword == kwClose) {
      Assign(&Read);
      Changed();
      return true;
    }
    Read.ApplyElement(Keyword, E.Attributes, E.Content);
  }
  return false;
}

}  // namespace KYR_kyrbase
