// TStringArray: the XML form (the format is described in KYR_dstruct_stringarray.h).
//
// Reading finds the opening line of the table line by line (cell texts never hold a raw
// "<", so no cell can look like one), then reads the elements with the tag reader of
// KYR_streams up to the closing tag. Everything is staged first and built into a scratch
// table at the end, so a damaged file leaves the table as it was, and the memory a file
// makes the reader take follows what the file holds, not what its header declares.
#include "KYR_dstruct_stringarray.h"

#include <algorithm>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "KYR_streams.h"
#include "KYR_stringl_utils.h"
#include "internal/stringarray_pool.h"
#include "internal/stringarray_text.h"
#include "internal/xml_text.h"

namespace KYR_dstruct {

using namespace KYR_runtime;

namespace {

using detail::AnsiChars;
using detail::ConvertThrough;

const char16_t* const XmlHeader = u"<?xml version=\"1.0\" encoding=\"US-ASCII\"?>";
// What a table's file counts for the reader's memory budget: a base for the dimensions
// and the closing tag, and for each non-empty cell and non-zero attribute a little less
// than the shortest line it is written as, plus the cell's text. Reader and writer count
// alike, so a table that could be saved can be loaded again.
constexpr int64_t XMLBaseBytes = 80;
constexpr int64_t XMLElementBytes = 20;
const char16_t* const OpeningTag = u"<strarray";

// A decimal count without sign, blanks at both ends allowed.
bool ParseNumber(const String& Text, int32_t& Value) {
  const String S = KYR_stringl::StripLTBlanks(Text);
  if (S.empty() || S.size() > 10) return false;
  int64_t V = 0;
  for (Char C : S) {
    if (C < u'0' || C > u'9') return false;
    V = V * 10 + (C - u'0');
  }
  if (V > std::numeric_limits<int32_t>::max()) return false;
  Value = static_cast<int32_t>(V);
  return true;
}

bool ParseAttribute(const String& Attributes, const char16_t* Name, int32_t& Value) {
  return ParseNumber(KYR_streams::ScanForXMLAttrib(Attributes, Name), Value);
}

// True when Line opens a table whose identifier is DataID.
bool IsOpeningLine(const String& Line, const String& DataID) {
  const size_t At = Line.find(OpeningTag);
  if (At == String::npos) return false;
  const size_t After = At + std::char_traits<char16_t>::length(OpeningTag);
  if (After < Line.size() && Line[After] != u' ' && Line[After] != u'>') return false;
  const size_t Close = Line.find(u'>', After);
  if (Close == String::npos) return false;
  const String Attributes = KYR_stringl::StripLTBlanks(Line.substr(After, Close - After));
  String ID;
  return detail::UnescapeXmlText(KYR_streams::ScanForXMLAttrib(Attributes, u"id"),
                                 detail::TRawChars::AsIs, ID) &&
         ID == DataID;
}

// What a table read from XML holds before it is built: cell texts in one buffer and the
// attributes.
struct TXMLStage {
  struct TCell {
    int32_t c;
    int32_t r;
    uint64_t At;  // offset of the text in Texts
    uint8_t Length;
  };
  using TAttrib = std::pair<int32_t, uint8_t>;  // column or row, value
  std::vector<TCell> Cells;
  std::string Texts;
  std::vector<TAttrib> ColAttribs;
  std::vector<TAttrib> RowAttribs;

  void AddCell(int32_t c, int32_t r, std::string_view Text) {
    Cells.push_back({c, r, Texts.size(), static_cast<uint8_t>(Text.size())});
    Texts.append(Text);
  }
  std::string_view TextOf(const TCell& Cell) const {
    return std::string_view(Texts).substr(Cell.At, Cell.Length);
  }
  // A later element for the same cell or attribute replaces an earlier one: keeps only
  // the last of each.
  void KeepLast() {
    KeepLastOf(Cells, [](const TCell& A) { return std::pair(A.c, A.r); });
    KeepLastOf(ColAttribs, [](const TAttrib& A) { return A.first; });
    KeepLastOf(RowAttribs, [](const TAttrib& A) { return A.first; });
  }
  // The number of columns that receive a text (each costs a reference per row).
  int64_t TextColumns() const {
    int64_t Count = 0;
    for (size_t I = 0; I < Cells.size(); ++I) Count += I == 0 || Cells[I].c != Cells[I - 1].c;
    return Count;
  }
  // What the elements of the table count for the memory budget (after KeepLast).
  int64_t PaidBytes() const {
    int64_t Bytes = XMLBaseBytes;
    for (const TCell& Cell : Cells)
      if (Cell.Length > 0) Bytes += XMLElementBytes + Cell.Length;
    for (const auto* List : {&ColAttribs, &RowAttribs})
      for (const TAttrib& A : *List)
        if (A.second != 0) Bytes += XMLElementBytes;
    return Bytes;
  }

 private:
  // Sorts V by Key, keeping the file order among equal keys, and drops all but the last
  // of each key.
  template <class T, class F>
  static void KeepLastOf(std::vector<T>& V, F Key) {
    std::stable_sort(V.begin(), V.end(), [&](const T& A, const T& B) { return Key(A) < Key(B); });
    size_t Out = 0;
    for (size_t I = 0; I < V.size(); ++I)
      if (I + 1 == V.size() || Key(V[I]) != Key(V[I + 1])) V[Out++] = V[I];
    V.resize(Out);
  }
};

}  // namespace

int64_t TStringArray::XMLFootprint(int32_t Cols, int64_t RowCapacity, int64_t TextColumns) {
  const int64_t PerColumn = sizeof(std::vector<uint32_t>) + 1;  // references, attribute
  const int64_t PerRow = sizeof(int32_t) + 1;                   // sort index, row attribute
  const int64_t PerTextCell = sizeof(uint32_t);                 // a reference (at most)
  return (int64_t{Cols} + 1) * PerColumn + RowCapacity * (PerRow + TextColumns * PerTextCell);
}

int64_t TStringArray::XMLMemoryBudget(int64_t PaidBytes) {
  return XMLMemoryFloor + XMLMemoryPerByte * PaidBytes;
}

// Besides the dimensions, the reader's memory budget, counted as the reader counts the
// file written: a table saved within it loads again (into a table with the same
// AllocRowsBy).
void TStringArray::CheckFitsXMLForm() const {
  auto WithinBudget = [&] {
    int64_t Bytes = XMLBaseBytes;
    int64_t TextColumns = 0;
    for (int32_t c = 0; c <= FNCol; ++c) {
      bool HasText = false;
      for (int32_t p = 1; p <= FNRow; ++p) {
        const std::string_view Text = CellBytes(c, p);
        if (Text.empty()) continue;
        HasText = true;
        Bytes += XMLElementBytes + static_cast<int64_t>(Text.size());
      }
      TextColumns += HasText;
      if (c >= 1 && FColAttrib[c - 1] != 0) Bytes += XMLElementBytes;
    }
    for (int32_t p = 1; p <= FNRow; ++p) Bytes += FRowAttrib[p - 1] != 0 ? XMLElementBytes : 0;
    bool Ok = true;
    const int64_t Cap = CapacityFor(FNRow, Ok);
    return Ok && XMLFootprint(FNCol, Cap, TextColumns) <= XMLMemoryBudget(Bytes);
  };
  if (FNCol <= MaxXMLDimension && FNRow <= MaxXMLDimension &&
      int64_t{FNRow} * (int64_t{FNCol} + 1) <= MaxXMLCells && WithinBudget())
    return;
  throw EKYRDStructError(u"Class TStringArray: the table is too large for the XML form (" +
                         IntToStr(FNCol) + u" x " + IntToStr(FNRow) + u")");
}

void TStringArray::WriteToOpenXMLFile(TextFile& F, bool CreateHeader, const String& DataID) {
  CheckFitsXMLForm();
  if (CreateHeader) WriteLn(F, XmlHeader);
  WriteLn(F, String(OpeningTag) + u" id=\"" + detail::EscapeXmlText(DataID) + u"\">");
  WriteLn(F, u" <numcols>" + IntToStr(FNCol) + u"</numcols>");
  WriteLn(F, u" <numrows>" + IntToStr(FNRow) + u"</numrows>");
  for (int32_t c = 1; c <= FNCol; ++c)
    if (FColAttrib[c - 1] != 0)
      WriteLn(F, u" <colattr c=\"" + IntToStr(c) + u"\">" + IntToStr(FColAttrib[c - 1]) +
                     u"</colattr>");
  for (int32_t r = 1; r <= FNRow; ++r)
    if (GetRowAttrib(r) != 0)
      WriteLn(F,
              u" <rowattr r=\"" + IntToStr(r) + u"\">" + IntToStr(GetRowAttrib(r)) + u"</rowattr>");
  String Text;
  for (int32_t r = 1; r <= FNRow; ++r) {
    const int32_t P = PhysRow(r);
    if (P == 0) continue;
    for (int32_t c = 0; c <= FNCol; ++c) {
      const std::string_view Bytes = CellBytes(c, P);
      if (Bytes.empty()) continue;
      ConvertThrough(Bytes, AnsiChars(), Text);
      WriteLn(F, u" <cell c=\"" + IntToStr(c) + u"\" r=\"" + IntToStr(r) + u"\">" +
                     detail::EscapeXmlText(Text) + u"</cell>");
    }
  }
  WriteLn(F, u"</strarray>");
}

void TStringArray::SaveAsXMLFile(const String& FName, const String& DataID) {
  CheckFitsXMLForm();  // before the file is created or truncated
  TextFile F;
  SetTextEncoding(F, KYR_runtime::teCp1252);  // a stored format: never the default's bytes
  AssignFile(F, FName);
  // The old file is replaced only by a complete new one: any failure leaves it intact.
  RewriteAtomic(F);
  WriteToOpenXMLFile(F, true, DataID);
  CloseFile(F);
}

bool TStringArray::ReadFromOpenXMLFile(TextFile& F, const String& DataID) {
  CheckNotSorting();
  bool Opened = false;
  while (!Opened && !Eof(F)) Opened = IsOpeningLine(ReadLn(F), DataID);
  if (!Opened) return false;

  // What the file holds is staged first, in memory proportional to the elements read; the
  // table takes the declared dimensions only at the closing tag, when it is known what
  // they cost and what the file has paid for.
  TXMLStage Stage;
  int32_t Cols = 0;
  int32_t Rows = 0;
  bool Sized = false;
  // Dimensions come first; they are fixed before the first cell or attribute.
  auto Size = [&]() {
    if (!Sized && Cols >= 1 && Rows >= 1 && int64_t{Rows} * (int64_t{Cols} + 1) <= MaxXMLCells)
      Sized = true;
    return Sized;
  };
  String Text;
  for (;;) {
    const KYR_streams::TTagElement E = KYR_streams::ReadNextTagElement(F);
    if (!E.Found) return false;
    int32_t c = 0;
    int32_t r = 0;
    int32_t Value = 0;
    if (E.Name == u"numcols" || E.Name == u"numrows") {
      if (Sized || !ParseNumber(E.Content, Value) || Value < 1 || Value > MaxXMLDimension)
        return false;
      (E.Name == u"numcols" ? Cols : Rows) = Value;
    } else if (E.Name == u"cell") {
      if (!Size() || !ParseAttribute(E.Attributes, u"c", c) ||
          !ParseAttribute(E.Attributes, u"r", r) || c > Cols || r < 1 || r > Rows ||
          !detail::UnescapeXmlText(E.Content, detail::TRawChars::AsIs, Text) || Text.size() > 255)
        return false;
      Stage.AddCell(c, r, ShortString(Text).Bytes());
    } else if (E.Name == u"colattr") {
      if (!Size() || !ParseAttribute(E.Attributes, u"c", c) || c < 1 || c > Cols ||
          !ParseNumber(E.Content, Value) || Value > 255)
        return false;
      Stage.ColAttribs.push_back({c, static_cast<uint8_t>(Value)});
    } else if (E.Name == u"rowattr") {
      if (!Size() || !ParseAttribute(E.Attributes, u"r", r) || r < 1 || r > Rows ||
          !ParseNumber(E.Content, Value) || Value > 255)
        return false;
      Stage.RowAttribs.push_back({r, static_cast<uint8_t>(Value)});
    } else if (E.Name == u"/strarray") {
      if (!Size()) return false;
      break;
    } else if (E.Name == u"strarray") {
      return false;  // the next table began before this one ended
    }
    // Other elements are skipped.
  }
  Stage.KeepLast();
  bool CapOk = true;
  const int64_t Cap = CapacityFor(Rows, CapOk);
  if (!CapOk || XMLFootprint(Cols, Cap, Stage.TextColumns()) > XMLMemoryBudget(Stage.PaidBytes()))
    return false;

  TStringArray Table;
  Table.SetAllocRowsBy(FAllocRowsBy);
  if (!Table.Resize(Cols, Rows)) return false;
  for (const TXMLStage::TCell& Cell : Stage.Cells)
    Table.StoreText(Cell.c, Cell.r, Stage.TextOf(Cell));
  for (const auto& [c, Attrib] : Stage.ColAttribs) Table.FColAttrib[c - 1] = Attrib;
  for (const auto& [r, Attrib] : Stage.RowAttribs) Table.FRowAttrib[r - 1] = Attrib;
  SwapContents(Table);
  Changed();
  return true;
}

bool TStringArray::LoadFromXMLFile(const String& FName, const String& DataID) {
  try {
    TextFile F;
    SetTextEncoding(F, KYR_runtime::teCp1252);  // a stored format: never the default's bytes
    AssignFile(F, FName);
    Reset(F);
    const bool Ok = ReadFromOpenXMLFile(F, DataID);
    CloseFile(F);
    return Ok;
  } catch (const EInOutError&) {
    return false;
  }
}

}  // namespace KYR_dstruct
