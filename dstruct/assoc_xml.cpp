// TAssocArray: the XML form (the format is described in KYR_dstruct_assoc.h).
//
// Reading looks for the opening tag of the array byte by byte (keys and texts never hold
// a raw "<", so no entry can look like one), then reads the elements with the tag reader
// of KYR_streams up to the closing tag. The entries go into a scratch array that replaces
// the entries only at the end, so a damaged stream leaves the array as it was.
#include "KYR_dstruct_assoc.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "KYR_streams_tags.h"
#include "internal/xml_text.h"

using namespace KYR_runtime;

namespace KYR_dstruct {

namespace {

constexpr std::string_view XmlHeader = "<?xml version=\"1.0\" encoding=\"US-ASCII\"?>";
constexpr std::string_view LineEnd = "\r\n";

struct TKind {
  uint16_t Type;
  const char16_t* Name;
};

constexpr std::array<TKind, 14> Kinds{{{varEmpty, u"empty"},
                                       {varNull, u"null"},
                                       {varSmallint, u"smallint"},
                                       {varInteger, u"integer"},
                                       {varSingle, u"single"},
                                       {varDouble, u"double"},
                                       {varCurrency, u"currency"},
                                       {varBoolean, u"boolean"},
                                       {varShortInt, u"shortint"},
                                       {varByte, u"byte"},
                                       {varWord, u"word"},
                                       {varLongWord, u"longword"},
                                       {varInt64, u"int64"},
                                       {varUString, u"ustring"}}};

// The name a kind is written under; a kind without a name of its own (an 8-bit string)
// is written as text.
const char16_t* KindName(uint16_t Type) {
  for (const TKind& K : Kinds)
    if (K.Type == Type) return K.Name;
  return u"ustring";
}

// The kind written under Name (ASCII case ignored).
bool KindOf(const String& Name, uint16_t& Type) {
  const String Folded = LowerCase(Name);
  for (const TKind& K : Kinds)
    if (Folded == K.Name) {
      Type = K.Type;
      return true;
    }
  return false;
}

// --- Escaping --------------------------------------------------------------------------

// Appends S to Out escaped (all ASCII, so each character is one byte).
void AppendEscaped(const String& S, std::string& Out) {
  for (const Char C : detail::EscapeXmlText(S)) Out += static_cast<char>(C);
}

// --- Numbers -----------------------------------------------------------------------------

// S without blanks at both ends as ASCII bytes; false when it holds anything else.
bool AsciiTrimmed(const String& S, std::string& Out) {
  size_t First = 0;
  size_t Last = S.size();
  while (First < Last && S[First] == u' ') ++First;
  while (Last > First && S[Last - 1] == u' ') --Last;
  Out.clear();
  for (size_t I = First; I < Last; ++I) {
    if (S[I] > 127) return false;
    Out += static_cast<char>(S[I]);
  }
  return true;
}

template <class T>
bool ParseWhole(const String& S, T& Value) {
  std::string Text;
  if (!AsciiTrimmed(S, Text) || Text.empty()) return false;
  const char* End = Text.data() + Text.size();
  const auto [Ptr, Ec] = std::from_chars(Text.data(), End, Value);
  return Ec == std::errc() && Ptr == End;
}

template <class T>
std::string ShortestText(T Value) {
  std::array<char, 64> Buf{};
  const auto Res = std::to_chars(Buf.data(), Buf.data() + Buf.size(), Value);
  return std::string(Buf.data(), Res.ptr);
}

bool SameDouble(double A, double B) {
  if (std::isnan(A) && std::isnan(B)) return true;
  return std::memcmp(&A, &B, sizeof A) == 0;
}

// The currency value D. Variant::Currency rounds to four decimals in double arithmetic,
// which beyond about 2^51 / 10^4 can move an already rounded value by a unit in the last
// place; the value written was such a result, so a neighbour of D reproduces it exactly.
// A value that no neighbour reproduces (not written by this library) is rounded as given.
Variant CurrencyValue(double D) {
  double Up = D;
  double Down = D;
  for (int Step = 0; Step <= 2; ++Step) {
    for (const double X : {Up, Down}) {
      const Variant V = Variant::Currency(X);
      if (SameDouble(V.ToDouble(), D)) return V;
    }
    Up = std::nextafter(Up, std::numeric_limits<double>::infinity());
    Down = std::nextafter(Down, -std::numeric_limits<double>::infinity());
  }
  return Variant::Currency(D);
}

template <class T>
bool ParseInteger(const String& S, Variant& Out) {
  int64_t V = 0;
  if (!ParseWhole(S, V) || V < std::numeric_limits<T>::min() || V > std::numeric_limits<T>::max())
    return false;
  Out = Variant(static_cast<T>(V));
  return true;
}

// The value of an entry of kind Type written as Content; false when it is none.
bool ParseValue(uint16_t Type, const String& Content, Variant& Out) {
  std::string Text;
  switch (Type) {
    case varEmpty:
    case varNull:
      if (!AsciiTrimmed(Content, Text) || !Text.empty()) return false;
      Out = Type == varNull ? Variant::Null() : Variant();
      return true;
    case varBoolean: {
      if (!AsciiTrimmed(Content, Text)) return false;
      const String B = LowerCase(Utf8ToString(Text));
      if (B != u"true" && B != u"false") return false;
      Out = Variant(B == u"true");
      return true;
    }
    case varSmallint:
      return ParseInteger<int16_t>(Content, Out);
    case varInteger:
      return ParseInteger<int32_t>(Content, Out);
    case varShortInt:
      return ParseInteger<int8_t>(Content, Out);
    case varByte:
      return ParseInteger<uint8_t>(Content, Out);
    case varWord:
      return ParseInteger<uint16_t>(Content, Out);
    case varLongWord:
      return ParseInteger<uint32_t>(Content, Out);
    case varInt64:
      return ParseInteger<int64_t>(Content, Out);
    case varSingle: {
      float F = 0;
      if (!ParseWhole(Content, F)) return false;
      Out = Variant(F);
      return true;
    }
    case varDouble:
    case varCurrency: {
      double D = 0;
      if (!ParseWhole(Content, D)) return false;
      Out = Type == varDouble ? Variant(D) : CurrencyValue(D);
      return true;
    }
    default: {
      String S;
      if (!detail::UnescapeXmlText(Content, detail::TRawChars::AnsiBytes, S)) return false;
      Out = Variant(S);
      return true;
    }
  }
}

// Appends the content an entry's value is written as.
void AppendValue(const Variant& V, std::string& Out) {
  switch (V.VarType()) {
    case varEmpty:
    case varNull:
      return;
    case varSingle:
      Out += ShortestText(static_cast<float>(V.ToDouble()));
      return;
    case varDouble:
    case varCurrency:
      Out += ShortestText(V.ToDouble());
      return;
    default:
      AppendEscaped(V.ToString(), Out);  // booleans, integers, texts
      return;
  }
}

// --- Stream access ---------------------------------------------------------------------

void WriteText(TStream& Stream, std::string_view Text) {
  constexpr size_t Chunk = size_t{1} << 30;
  while (!Text.empty()) {
    const size_t N = Text.size() < Chunk ? Text.size() : Chunk;
    Stream.WriteBuffer(Text.data(), static_cast<int32_t>(N));
    Text.remove_prefix(N);
  }
}

bool ReadChar(TStream& Stream, Char& C) {
  uint8_t B = 0;
  if (Stream.Read(&B, 1) != 1) return false;
  C = B;
  return true;
}

// The value of attribute Name (ASCII case ignored) in an attribute text; false when it
// is missing or the text is malformed before it.
bool FindAttribute(const String& Text, const String& Name, String& Value) {
  int32_t Position = 1;
  String N;
  for (;;) {
    if (KYR_streams::ScanNextXMLAttrib(Text, Position, N, Value) != KYR_streams::xaRead)
      return false;
    if (LowerCase(N) == Name) return true;
  }
}

// Reads tags until the opening tag of an array with identifier ID has been read (true)
// or the stream ends (false). Tags follow the tag reader's rules: a tag ends at its first
// ">", the name is the text before the first blank, folded to lower case.
bool FindOpening(TStream& Stream, const String& ID) {
  Char C = 0;
  String Tag;
  String Value;
  String Found;
  for (;;) {
    do
      if (!ReadChar(Stream, C)) return false;
    while (C != u'<');
    Tag.clear();
    for (;;) {
      if (!ReadChar(Stream, C)) return false;
      if (C == u'>') break;
      Tag += C;
    }
    const size_t Blank = Tag.find(u' ');
    if (Tag.empty() || Tag.back() == u'/' || LowerCase(Tag.substr(0, Blank)) != u"assocarray")
      continue;
    // A tag without attributes has the empty identifier.
    const String Attributes = Blank == String::npos ? String() : Tag.substr(Blank + 1);
    Value.clear();
    if (Attributes.find_first_not_of(u' ') != String::npos &&
        !FindAttribute(Attributes, u"id", Value))
      continue;
    if (detail::UnescapeXmlText(Value, detail::TRawChars::AnsiBytes, Found) && Found == ID)
      return true;
  }
}

// A decimal count without sign, blanks at both ends allowed.
bool ParseCount(const String& S, int32_t& Value) {
  std::string Text;
  if (!AsciiTrimmed(S, Text) || Text.empty() || Text[0] == '-' || Text[0] == '+') return false;
  return ParseWhole(S, Value) && Value >= 0;
}

}  // namespace

void TAssocArray::WriteToXMLStream(TStream& OutStream, bool CreateHeader,
                                   const String& DataID) const {
  std::string Line;
  if (CreateHeader) {
    Line.assign(XmlHeader);
    Line += LineEnd;
    WriteText(OutStream, Line);
  }
  Line = "<assocarray id=\"";
  AppendEscaped(DataID.empty() ? FDataID : DataID, Line);
  Line += "\">";
  Line += LineEnd;
  Line += " <numentries>" + std::to_string(FNEntries) + "</numentries>";
  Line += LineEnd;
  WriteText(OutStream, Line);
  for (int32_t I = 0; I < FNEntries; ++I) {
    const Variant& V = FDataArray[I];
    Line = " <assoc key=\"";
    AppendEscaped(FKeyArray[I], Line);
    Line += "\" type=\"";
    AppendEscaped(KindName(V.VarType()), Line);
    Line += "\">";
    AppendValue(V, Line);
    Line += "</assoc>";
    Line += LineEnd;
    WriteText(OutStream, Line);
  }
  Line = "</assocarray>";
  Line += LineEnd;
  WriteText(OutStream, Line);
}

bool TAssocArray::ReadFromXMLStream(TStream& InStream, const String& DataID) {
  if (!FindOpening(InStream, DataID.empty() ? FDataID : DataID)) return false;

  // Entries read so far go straight into a scratch array, which grows as Add would; the
  // declared count is only compared, so memory follows what the stream holds.
  TAssocArray Scratch;
  Scratch.SetGranularity(FGranularity);
  Scratch.Clear();
  std::unordered_set<String> Seen;  // keys as the comparison in use sees them
  int64_t Declared = -1;
  String Text;
  String Key;
  for (;;) {
    const KYR_streams::TTagElement E = KYR_streams::ReadNextTagElement(InStream);
    if (!E.Found) return false;
    if (E.Name == u"numentries") {
      int32_t Count = 0;
      if (Declared >= 0 || Scratch.FNEntries > 0 || !ParseCount(E.Content, Count)) return false;
      Declared = Count;
    } else if (E.Name == u"assoc") {
      uint16_t Type = 0;
      Variant Value;
      if (Declared < 0 || Scratch.FNEntries >= Declared) return false;
      if (!FindAttribute(E.Attributes, u"type", Text) || !KindOf(Text, Type)) return false;
      if (!FindAttribute(E.Attributes, u"key", Text) ||
          !detail::UnescapeXmlText(Text, detail::TRawChars::AnsiBytes, Key))
        return false;
      if (!ParseValue(Type, E.Content, Value) || !Seen.insert(Folded(Key)).second) return false;
      Scratch.Append(std::move(Key), std::move(Value));
      Key = String();
    } else if (E.Name == u"/assocarray") {
      break;
    } else if (E.Name == u"assocarray") {
      return false;  // the next array began before this one ended
    }
    // Other elements are skipped.
  }
  if (Declared != Scratch.FNEntries) return false;
  SwapEntries(Scratch);
  return true;
}

int32_t TAssocArray::AddXMLAttributes(const String& Attributes) {
  // Blanks at the end would read as one more attribute with an empty name.
  size_t Last = Attributes.size();
  while (Last > 0 && Attributes[Last - 1] == u' ') --Last;
  const String Text = Attributes.substr(0, Last);

  std::vector<std::pair<String, String>> Pairs;
  int32_t Position = 1;
  String Name;
  String Value;
  for (;;) {
    const int32_t Code = KYR_streams::ScanNextXMLAttrib(Text, Position, Name, Value);
    if (Code == KYR_streams::xaNothingLeft) break;
    if (Code != KYR_streams::xaRead || Name.empty()) return -1;
    std::pair<String, String> Pair;
    if (!detail::UnescapeXmlText(Name, detail::TRawChars::AsIs, Pair.first) ||
        !detail::UnescapeXmlText(Value, detail::TRawChars::AsIs, Pair.second))
      return -1;
    Pairs.push_back(std::move(Pair));
  }
  for (const auto& [K, V] : Pairs) Add(K, Variant(V));
  return static_cast<int32_t>(Pairs.size());
}

}  // namespace KYR_dstruct
