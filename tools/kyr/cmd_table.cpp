// `kyr table`: loads a CSV file into a TStringArray, sorts or searches it, prints CSV.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "KYR_dstruct.h"
#include "kyr_tool.h"

namespace kyr_tool {
namespace {

using namespace KYR_runtime;
using KYR_dstruct::TStringArray;

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// RFC 4180 records: fields separated by commas; a field that starts with a double quote
// runs to the next lone quote and may hold commas, doubled quotes and line breaks
// (characters after its closing quote are kept as they are). Records end with CR LF, LF
// or CR; an empty text has no records, an empty line is a record of one empty field.
// OnField(Row, Column, Text) receives every field, rows and columns counted from 0.
// A quoted field without its closing quote raises InputError naming the line it starts
// on. Returns the number of records.
template <class F>
size_t ParseCsv(std::string_view Text, const std::string& Name, F&& OnField) {
  static const auto Stops = [] {
    std::array<bool, 256> T{};
    T[','] = T['\r'] = T['\n'] = true;
    return T;
  }();
  auto NextStop = [&](size_t I) {
    while (I < Text.size() && !Stops[static_cast<unsigned char>(Text[I])]) ++I;
    return I;
  };
  auto Breaks = [&](size_t From, size_t To) {
    int64_t N = 0;
    for (size_t I = From; I < To; ++I)
      N += Text[I] == '\n' || (Text[I] == '\r' && (I + 1 >= To || Text[I + 1] != '\n'));
    return N;
  };
  if (Text.empty()) return 0;
  std::string Quoted;
  size_t Row = 0, Col = 0, I = 0;
  int64_t Line = 1;
  for (;;) {
    std::string_view Field;
    if (I < Text.size() && Text[I] == '"') {
      const int64_t StartLine = Line;
      Quoted.clear();
      for (++I;;) {
        const void* Q = std::memchr(Text.data() + I, '"', Text.size() - I);
        if (Q == nullptr)
          throw InputError(Name + ": line " + std::to_string(StartLine) +
                           ": quoted field without its closing quote");
        const size_t At = static_cast<size_t>(static_cast<const char*>(Q) - Text.data());
        Line += Breaks(I, At);
        Quoted.append(Text.substr(I, At - I));
        I = At + 1;
        if (I >= Text.size() || Text[I] != '"') break;
        Quoted += '"';
        ++I;
      }
      const size_t End = NextStop(I);
      Quoted.append(Text.substr(I, End - I));
      I = End;
      Field = Quoted;
    } else {
      const size_t End = NextStop(I);
      Field = Text.substr(I, End - I);
      I = End;
    }
    OnField(Row, Col, Field);
    if (I >= Text.size()) return Row + 1;
    if (Text[I] == ',') {
      ++I;
      ++Col;
      continue;
    }
    I += Text[I] == '\r' && I + 1 < Text.size() && Text[I + 1] == '\n' ? 2 : 1;
    ++Line;
    ++Row;
    Col = 0;
    if (I >= Text.size()) return Row;
  }
}

void AppendCsvField(std::string& Out, std::string_view S) {
  if (S.find_first_of(",\"\r\n") == std::string_view::npos) {
    Out.append(S);
    return;
  }
  Out += '"';
  for (char C : S) {
    if (C == '"') Out += '"';
    Out += C;
  }
  Out += '"';
}

// A column given as a 1-based number or, with a header line, as a header name.
int32_t ColumnIndex(const std::string& Text, const std::vector<std::string>* Header,
                    size_t Columns) {
  int64_t N = 0;
  const auto [End, Err] = std::from_chars(Text.data(), Text.data() + Text.size(), N);
  if (!Text.empty() && Err == std::errc() && End == Text.data() + Text.size()) {
    if (N < 1 || N > static_cast<int64_t>(Columns))
      throw UsageError("no column " + Text + " (the table has " + std::to_string(Columns) +
                       (Columns == 1 ? " column)" : " columns)"));
    return static_cast<int32_t>(N);
  }
  if (Header != nullptr)
    for (size_t I = 0; I < Header->size(); ++I)
      if ((*Header)[I] == Text) return static_cast<int32_t>(I + 1);
  throw UsageError("no column " + Text + (Header ? "" : " (names need --header)"));
}

// The cell as a number for --numeric: blanks around dropped, a comma read as a point;
// false for text that is no number. "nan" is no number: it has no place in an order.
bool CellNumber(std::string_view Cell, double& Value) {
  const size_t B = Cell.find_first_not_of(' ');
  if (B == std::string_view::npos) return false;
  Cell = Cell.substr(B, Cell.find_last_not_of(' ') - B + 1);
  char S[256];  // cells hold at most 255 bytes
  const size_t N = std::min(Cell.size(), sizeof S);
  std::replace_copy(Cell.begin(), Cell.begin() + static_cast<std::ptrdiff_t>(N), S, ',', '.');
  const char* First = S + (S[0] == '+' ? 1 : 0);
  const auto [End, Err] = std::from_chars(First, S + N, Value);
  return Err == std::errc() && End == S + N && !std::isnan(Value);
}

// The sorts keep the key texts of all rows in one block and address them by 32-bit
// offsets; a row's keys (two cells of at most 255 bytes) must start below this.
constexpr size_t MaxKeyText = UINT32_MAX - 2 * 255;

void CheckKeyText(const std::string& Texts) {
  if (Texts.size() > MaxKeyText) throw InputError("the sort keys take more than 4 GiB");
}

// Sorts by the numeric value of the key columns: numbers first, in numeric order, then
// the other cells in the table's text order; rows with equal keys keep their order.
void SortNumeric(TStringArray& T, int32_t Col, int32_t ColSec, bool Ascending) {
  // Row i's key k is Slots[i * Keys + k]: a number, or text (lower-cased ASCII) in Texts.
  struct Slot {
    double Number;
    uint32_t Text;  // the text's start and end in Texts
    uint32_t TextEnd;
    bool IsNumber;
  };
  const int32_t Rows = T.NrOfRows();
  const int32_t Keys = ColSec >= 1 ? 2 : 1;
  std::vector<Slot> Slots;
  Slots.reserve(static_cast<size_t>(Rows) * Keys);
  std::string Texts;
  std::vector<int32_t> Physical(static_cast<size_t>(Rows));
  for (int32_t r = 1; r <= Rows; ++r) {
    Physical[static_cast<size_t>(r - 1)] = T.SortOrder(r);
    CheckKeyText(Texts);
    for (int32_t k = 0; k < Keys; ++k) {
      const ShortString Cell = T.Elem(k == 0 ? Col : ColSec, r);
      Slot S{0, static_cast<uint32_t>(Texts.size()), 0, false};
      S.IsNumber = CellNumber(Cell.Bytes(), S.Number);
      if (!S.IsNumber)
        for (char Ch : Cell.Bytes())
          Texts += Ch >= 'A' && Ch <= 'Z' ? static_cast<char>(Ch + 32) : Ch;
      S.TextEnd = static_cast<uint32_t>(Texts.size());
      Slots.push_back(S);
    }
  }
  auto Compare = [&](const Slot& A, const Slot& B) {
    if (A.IsNumber != B.IsNumber) return A.IsNumber ? -1 : 1;
    if (A.IsNumber) return A.Number < B.Number ? -1 : A.Number > B.Number ? 1 : 0;
    const std::string_view TA(Texts.data() + A.Text, A.TextEnd - A.Text);
    const std::string_view TB(Texts.data() + B.Text, B.TextEnd - B.Text);
    const int C = TA.compare(TB);
    return C < 0 ? -1 : C > 0 ? 1 : 0;
  };
  std::vector<int32_t> Index(static_cast<size_t>(Rows));
  for (int32_t I = 0; I < Rows; ++I) Index[static_cast<size_t>(I)] = I;
  std::stable_sort(Index.begin(), Index.end(), [&](int32_t A, int32_t B) {
    const size_t KA = static_cast<size_t>(A) * Keys, KB = static_cast<size_t>(B) * Keys;
    int C = Compare(Slots[KA], Slots[KB]);
    if (C == 0 && Keys == 2) C = Compare(Slots[KA + 1], Slots[KB + 1]);
    return Ascending ? C < 0 : C > 0;
  });
  for (int32_t I = 0; I < Rows; ++I)
    T.SetSortOrder(I + 1, Physical[static_cast<size_t>(Index[static_cast<size_t>(I)])]);
  // Rows are then read in physical order, which keeps the cell lookups in the cache.
  T.CommitSorting();
}

// Sorts in the table's text order (Windows-1252 characters compared by code after ASCII
// lower-casing, as TStringArray::Sort compares) by column Col and then ColSec (below 1:
// none). Unlike Sort's comb sort this is stable: rows with equal keys keep their order,
// so the output does not depend on how the passes happen to fall.
void SortText(TStringArray& T, int32_t Col, int32_t ColSec, bool Ascending) {
  // Each byte is replaced by the rank of its weight among all weights, so that plain
  // byte comparison (memcmp, shorter text first on a common start) gives the table's order.
  static const auto Rank = [] {
    std::array<uint16_t, 256> W{};
    for (int B = 0; B < 256; ++B) {
      const Char C = AnsiCharToChar(static_cast<uint8_t>(B));
      W[static_cast<size_t>(B)] = C >= u'A' && C <= u'Z' ? C + 32 : C;
    }
    std::array<uint16_t, 256> Sorted = W;
    std::sort(Sorted.begin(), Sorted.end());
    const auto End = std::unique(Sorted.begin(), Sorted.end());
    std::array<char, 256> R{};
    for (size_t B = 0; B < 256; ++B)
      R[B] = static_cast<char>(std::lower_bound(Sorted.begin(), End, W[B]) - Sorted.begin());
    return R;
  }();
  const int32_t Rows = T.NrOfRows();
  const int32_t Keys = ColSec >= 1 ? 2 : 1;
  // The ranked key texts side by side in one block: row i's key k at Start[i * Keys + k].
  std::string Texts;
  std::vector<uint32_t> Start;
  Start.reserve(static_cast<size_t>(Rows) * Keys + 1);
  // Per row: the first eight ranked bytes of its first key, big-endian, so that most
  // comparisons are one integer comparison; the row number breaks ties, which keeps rows
  // with equal keys in their order.
  struct Entry {
    uint64_t Prefix;
    int32_t Row;
  };
  std::vector<Entry> Order(static_cast<size_t>(Rows));
  std::vector<int32_t> Physical(static_cast<size_t>(Rows));
  for (int32_t r = 1; r <= Rows; ++r) {
    Physical[static_cast<size_t>(r - 1)] = T.SortOrder(r);
    CheckKeyText(Texts);
    for (int32_t k = 0; k < Keys; ++k) {
      Start.push_back(static_cast<uint32_t>(Texts.size()));
      const ShortString Cell = T.Elem(k == 0 ? Col : ColSec, r);
      for (char Ch : Cell.Bytes()) Texts += Rank[static_cast<unsigned char>(Ch)];
    }
    const size_t First = Start[static_cast<size_t>(r - 1) * Keys];
    uint64_t Prefix = 0;
    for (size_t I = 0; I < 8; ++I) {
      const size_t At = First + I;
      const bool In = At < Texts.size() && (Keys == 1 || At < Start.back());
      Prefix = Prefix << 8 | (In ? static_cast<unsigned char>(Texts[At]) : 0u);
    }
    Order[static_cast<size_t>(r - 1)] = {Prefix, r - 1};
  }
  Start.push_back(static_cast<uint32_t>(Texts.size()));
  auto Key = [&](size_t Index) {
    return std::string_view(Texts).substr(Start[Index], Start[Index + 1] - Start[Index]);
  };
  auto Compare = [&](const Entry& A, const Entry& B) {
    if (A.Prefix != B.Prefix) return A.Prefix < B.Prefix ? -1 : 1;
    const size_t KA = static_cast<size_t>(A.Row) * Keys, KB = static_cast<size_t>(B.Row) * Keys;
    int C = Key(KA).compare(Key(KB));
    if (C == 0 && Keys == 2) C = Key(KA + 1).compare(Key(KB + 1));
    return C;
  };
  std::sort(Order.begin(), Order.end(), [&](const Entry& A, const Entry& B) {
    const int C = Compare(A, B);
    if (C != 0) return Ascending ? C < 0 : C > 0;
    return A.Row < B.Row;
  });
  for (int32_t I = 0; I < Rows; ++I)
    T.SetSortOrder(I + 1, Physical[static_cast<size_t>(Order[static_cast<size_t>(I)].Row)]);
  // Rows are then read in physical order, which keeps the cell lookups in the cache.
  T.CommitSorting();
}

struct TableOptions {
  std::string SortColumns, Find, XmlOut, Encoding;
  bool Descending, HasHeader, HasFind, Numeric;
};

// The table read from one input, with its header and how it was decoded.
struct LoadedTable {
  TStringArray T;
  std::vector<std::string> HeaderBytes;  // as in the input
  std::vector<std::string> HeaderNames;  // as UTF-8, for --sort NAME
  size_t Columns = 0;
  size_t Rows = 0;
  TextEncoding Enc = TextEncoding::Utf8;
};

// The memory a table may take: a generous multiple of its CSV text, and a floor.
constexpr double TableBytesPerInputByte = 8;
constexpr double TableBytesFloor = 64.0 * (1 << 20);

// A string table column holds a reference (4 bytes, 6 with its growth) for every row
// from its first text to its last, and a table takes about 50 bytes per column and 5 per
// row besides. A column with one text costs one reference, but one with two texts may
// span every row once the rows are sorted: so a few rows of many cells far apart among
// many short rows would turn kilobytes of CSV into gigabytes of memory. Such a table is
// refused with the reason before it is built; one wide row among short ones is not.
void CheckTableMemory(const InputBytes& In, size_t TextBytes, size_t Columns, size_t Rows,
                      size_t SpanningColumns) {
  const double Need = 6.0 * static_cast<double>(SpanningColumns) * static_cast<double>(Rows) +
                      50.0 * static_cast<double>(Columns) + 5.0 * static_cast<double>(Rows);
  if (Need <= TableBytesFloor + TableBytesPerInputByte * static_cast<double>(TextBytes)) return;
  const auto MiB = static_cast<long long>(Need / (1 << 20));
  throw InputError(In.Name() + ": a string table of " + std::to_string(Columns) + " columns x " +
                   std::to_string(Rows) + " rows would take " + std::to_string(MiB) + " MiB for " +
                   std::to_string(TextBytes) +
                   " bytes of CSV (a column with texts in two rows has a cell in every row "
                   "between them, and sorting may move them apart)");
}

// Reads the CSV straight into the table: one pass counts the records and columns, the
// second stores each field as a cell.
void LoadTable(const InputBytes& In, const TableOptions& O, LoadedTable& Out) {
  std::string_view Text = In.View();
  Out.Enc = ChooseEncoding(O.Encoding, Text);
  const size_t Skip = Out.Enc == TextEncoding::Utf8 && Text.starts_with(kUtf8Bom) ? 3 : 0;
  Text.remove_prefix(Skip);
  const size_t HeaderRows = O.HasHeader ? 1 : 0;
  size_t Columns = 0;
  std::vector<uint8_t> Texts;  // per column: data rows holding a text there (0, 1, 2: more)
  const size_t Records = ParseCsv(Text, In.Name(), [&](size_t r, size_t c, std::string_view F) {
    Columns = std::max(Columns, c + 1);
    if (r < HeaderRows || F.empty()) return;
    if (Texts.size() <= c) Texts.resize(c + 1);
    Texts[c] = static_cast<uint8_t>(std::min(Texts[c] + 1, 2));
  });
  Out.Columns = Columns;
  Out.Rows = Records > HeaderRows ? Records - HeaderRows : 0;
  if (Out.Rows > static_cast<size_t>(INT32_MAX) - 1 || Columns > static_cast<size_t>(INT32_MAX))
    throw InputError(In.Name() + ": too many rows or columns");
  CheckTableMemory(In, Text.size(), Columns, Out.Rows,
                   static_cast<size_t>(std::count(Texts.begin(), Texts.end(), uint8_t{2})));
  if (Out.Rows == 0) {
    ParseCsv(Text, In.Name(),
             [&](size_t, size_t, std::string_view F) { Out.HeaderBytes.emplace_back(F); });
    if (!O.HasHeader) Out.HeaderBytes.clear();
    return;
  }
  if (!Out.T.Resize(static_cast<int32_t>(Columns), static_cast<int32_t>(Out.Rows)))
    throw std::runtime_error("not enough memory for " + std::to_string(Out.Rows) + " rows");

  Progress Bar("reading", static_cast<int64_t>(Text.size()));
  int64_t Cut = 0, Replaced = 0;
  size_t LastRow = 0;
  const char* Base = In.View().data();
  ParseCsv(Text, In.Name(), [&](size_t r, size_t c, std::string_view F) {
    if (r < HeaderRows) {
      Out.HeaderBytes.emplace_back(F);
      std::string Name;
      AppendAsUtf8(Name, F, Out.Enc);
      Out.HeaderNames.push_back(std::move(Name));
      return;
    }
    if (r != LastRow && (r & 0xFFFF) == 0) {
      // Every 64k rows: the bytes read so far are no longer needed in memory.
      const size_t At = static_cast<size_t>(F.data() - Base);
      if (F.data() >= Base && At <= In.View().size()) {
        In.Release(0, At);
        Bar.Update(static_cast<int64_t>(At));
      }
    }
    LastRow = r;
    const auto Row = static_cast<int32_t>(r - HeaderRows + 1), Col = static_cast<int32_t>(c + 1);
    if (Out.Enc == TextEncoding::Cp1252 || IsAscii(F)) {
      Cut += F.size() > 255;
      if (!F.empty()) Out.T.SetString(Col, Row, ShortString::FromBytes(F));
      return;
    }
    const String Cell = Utf8ToString(F);
    Cut += Cell.size() > 255;
    const ShortString Stored(Cell);
    Replaced += std::count(Stored.Bytes().begin(), Stored.Bytes().end(), '?') -
                std::count(Cell.begin(), Cell.end(), u'?');
    Out.T.SetString(Col, Row, Stored);
  });
  if (Cut > 0) std::cerr << "kyr table: " << Cut << " cell(s) cut to 255 characters\n";
  if (Replaced > 0)
    std::cerr
        << "kyr table: " << Replaced
        << " character(s) outside Windows-1252 stored as '?' (cells hold Windows-1252 text)\n";
}

// Ends the record that starts at From in Out. A record of one empty cell is written as
// "" (a quoted empty field): an empty line would read as a blank line, which CSV readers
// skip or read as no cells at all.
void EndCsvRecord(std::string& Out, size_t From) {
  if (Out.size() == From) Out += "\"\"";
  Out += '\n';
}

void AppendRow(std::string& Out, const std::vector<std::string_view>& Cells) {
  const size_t From = Out.size();
  for (size_t c = 0; c < Cells.size(); ++c) {
    if (c > 0) Out += ',';
    AppendCsvField(Out, Cells[c]);
  }
  EndCsvRecord(Out, From);
}

// One row as CSV, in the input's encoding.
void AppendTableRow(OutputBuffer& Out, const LoadedTable& L, int32_t r) {
  thread_local std::string S, Cell;
  S.clear();
  for (int32_t c = 1; c <= L.T.NrOfColumns(); ++c) {
    if (c > 1) S += ',';
    const ShortString Stored = L.T.Elem(c, r);
    if (L.Enc == TextEncoding::Cp1252) {
      AppendCsvField(S, Stored.Bytes());
      continue;
    }
    Cell.clear();
    AppendAsUtf8(Cell, Stored.Bytes(), TextEncoding::Cp1252);
    AppendCsvField(S, Cell);
  }
  EndCsvRecord(S, 0);
  Out.Append(S);
}

int RunTable(const Args& Rest) {
  const Options Opts(Rest, {{"--sort", true},
                            {"--desc"},
                            {"--numeric"},
                            {"--find", true},
                            {"--header"},
                            {"--xml", true},
                            {"--encoding", true}});
  if (Opts.Positional().size() > 1) throw UsageError("table reads one CSV file");
  const TableOptions O{Opts.Value("--sort"),     Opts.Value("--find"), Opts.Value("--xml"),
                       Opts.Value("--encoding"), Opts.Has("--desc"),   Opts.Has("--header"),
                       Opts.Has("--find"),       Opts.Has("--numeric")};
  if (!O.Encoding.empty()) (void)ChooseEncoding(O.Encoding, {});
  const std::string Path = InputsOrStdin(Opts.Positional()).front();

  LoadedTable L;
  {
    const InputBytes In(Path);
    LoadTable(In, O, L);
  }
  OutputBuffer Out;
  if (O.HasHeader && !L.HeaderBytes.empty()) {
    std::vector<std::string_view> Cells(L.HeaderBytes.begin(), L.HeaderBytes.end());
    std::string Line;
    AppendRow(Line, Cells);
    Out.Append(Line);
  }
  if (L.Rows == 0) {
    if (!O.SortColumns.empty()) (void)ColumnIndex(O.SortColumns, &L.HeaderNames, L.Columns);
    if (O.HasFind) std::cerr << "0 matching row(s)\n";
    return O.HasFind ? 1 : 0;
  }

  if (!O.SortColumns.empty()) {
    const size_t Comma = O.SortColumns.find(',');
    const std::vector<std::string>* Names = O.HasHeader ? &L.HeaderNames : nullptr;
    const int32_t Col = ColumnIndex(O.SortColumns.substr(0, Comma), Names, L.Columns);
    const int32_t ColSec = Comma == std::string::npos
                               ? 0
                               : ColumnIndex(O.SortColumns.substr(Comma + 1), Names, L.Columns);
    if (O.Numeric) {
      SortNumeric(L.T, Col, ColSec, !O.Descending);
    } else {
      SortText(L.T, Col, ColSec, !O.Descending);
    }
  } else if (O.Numeric) {
    throw UsageError("--numeric needs --sort");
  }

  int32_t Hits = 0;
  if (O.HasFind) {
    const String Wanted = Utf8ToString(O.Find);
    for (int32_t From = 1; From <= L.T.NrOfRows();) {
      int32_t Col = 0, Row = 0;
      if (!L.T.FindCell(Wanted, false, 1, L.T.NrOfColumns(), From, L.T.NrOfRows(), Col, Row)) break;
      AppendTableRow(Out, L, Row);
      ++Hits;
      From = Row + 1;
    }
  } else {
    for (int32_t r = 1; r <= L.T.NrOfRows(); ++r) AppendTableRow(Out, L, r);
  }
  Out.Flush();
  if (O.HasFind) std::cerr << Hits << " matching row(s)\n";
  if (!O.XmlOut.empty()) L.T.SaveAsXMLFile(NativeToString(O.XmlOut), u"table");
  return O.HasFind && Hits == 0 ? 1 : 0;
}

const char* const CsvHelp =
    "CSV as `kyr table` reads it:\n"
    "  - fields are separated by commas; records end with CR LF, LF or CR\n"
    "  - a field that starts with \" is quoted: it runs to the next lone \" and may hold\n"
    "    commas, line breaks and doubled quotes (\"\" for one \"); a quoted field without\n"
    "    its closing quote is an error naming the line where it starts\n"
    "  - an empty line is a row of empty cells; short rows are padded with empty cells\n"
    "  - rows may differ in length: a row costs memory for the cells it has; but a table\n"
    "    with a few wide rows far apart among many short ones, which would take far more\n"
    "    memory than its text (a column has a cell in every row between its first and\n"
    "    last text, and sorting may move those apart), is refused\n"
    "  - a UTF-8 byte order mark at the start is skipped\n"
    "  - the text is UTF-8 when it is valid UTF-8, Windows-1252 otherwise (--encoding\n"
    "    chooses); cells hold Windows-1252 text of at most 255 characters, so longer\n"
    "    cells are cut and other characters become '?' (both are reported)\n"
    "  - output fields are quoted when they hold a comma, a quote or a line break, in the\n"
    "    input's encoding; a row of one empty cell is written as \"\"";

}  // namespace

[[maybe_unused]] const bool Registered = RegisterCommands({
    {"table",
     {"table [FILE.csv] [--header] [--sort COL[,COL2] [--desc] [--numeric]] [--find TEXT] "
      "[--xml OUT] [--encoding E]",
      "load a CSV file into a string table, sort it or list the rows holding TEXT, print CSV",
      RunTable,
      std::string("Reads standard input when no FILE (or -) is given.\n\n"
                  "options:\n"
                  "  --header        the first record names the columns; it is printed first\n"
                  "  --sort COL      sort by column COL (a number from 1 or, with --header, a\n"
                  "                  name), then by COL2; case-insensitive text order\n"
                  "  --desc          sort in descending order\n"
                  "  --numeric       sort numbers by value (numbers first, then other text;\n"
                  "                  equal keys keep their order)\n"
                  "  --find TEXT     print only the rows with a cell containing TEXT (case\n"
                  "                  ignored); the count goes to standard error\n"
                  "  --xml OUT       also save the table in the library's XML form\n"
                  "  --encoding E    utf-8 or cp1252 (default: detected)\n\n"
                  "exit status: 0 success, 1 --find found nothing, 2 an error.\n\n") +
          CsvHelp + "\n\nexample: kyr table --header --sort price --numeric --desc shop.csv"}},
});

[[maybe_unused]] const bool RegisteredTopics = RegisterTopics({{"csv", CsvHelp}});

}  // namespace kyr_tool
