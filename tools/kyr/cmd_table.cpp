// `kyr table`: loads a CSV file into a TStringArray, sorts or searches it, prints CSV.
#include <charconv>
#include <cstdint>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "KYR_dstruct.h"
#include "kyr_tool.h"

namespace kyr_tool {
namespace {

using namespace KYR_runtime;
using KYR_dstruct::TStringArray;

// A column given as a 1-based number or, with a header line, as a header name.
int32_t ColumnIndex(const std::string& Text, const std::vector<std::string>* Header,
                    size_t Columns) {
  int64_t N = 0;
  // The number must use up the whole text: "2" is column 2, while "2x" is not a number and is
  // looked up as a header name instead.
  const auto [End, Err] = std::from_chars(Text.data(), Text.data() + Text.size(), N);
  if (!Text.empty() && Err == std::errc() && End == Text.data() + Text.size()) {
    // For example, "5" in a 3-column table gives "no column 5 (the table has 3 columns)"; "0" and
    // "-1" also fail here.
    if (N < 1 || N > static_cast<int64_t>(Columns))
      throw UsageError("no column " + Text + " (the table has " + std::to_string(Columns) +
                       (Columns == 1 ? " column)" : " columns)"));
    return static_cast<int32_t>(N);
  }
  // Header names match exactly and with case; the first equal name wins, returned as a 1-based
  // index.
  if (Header != nullptr)
    for (size_t I = 0; I < Header->size(); ++I)
      if ((*Header)[I] == Text) return static_cast<int32_t>(I + 1);
  throw UsageError("no column " + Text + (Header ? "" : " (names need --header)"));
}

// RunTable fills these fields by position in a brace list, so changing their order would silently
// swap option values.
struct TableOptions {
  std::string SortColumns, Find, XmlOut, Encoding;
  bool Descending, HasHeader, HasFind, Numeric;
};

// The table read from one input, with its header and how it was decoded.
struct LoadedTable {
  TStringArray T;
  // Raw header fields, written back out unchanged.
  std::vector<std::string> HeaderBytes;  // as in the input
  // UTF-8 copies of the header, so they compare with a UTF-8 --sort argument.
  std::vector<std::string> HeaderNames;  // as UTF-8, for --sort NAME
  size_t Columns = 0;
  size_t Rows = 0;
  // Overwritten by LoadTable with the encoding it chose.
  KYR_runtime::TTextEncoding Enc = KYR_runtime::teUtf8;
};

// Reads the CSV straight into the table (the table reports errors in the text without
// the input's name, which is put in front here).
void LoadTable(const InputBytes& In, const TableOptions& O, LoadedTable& Out) {
  const std::string_view Text = In.View();
  Out.Enc = ChooseEncoding(O.Encoding, Text);
  Progress Bar("reading", static_cast<int64_t>(Text.size()));
  KYR_dstruct::TCSVReadOptions Read;
  Read.Encoding = Out.Enc;
  Read.Header = O.HasHeader;
  // The bytes read so far are no longer needed in memory.
  Read.OnProgress = [&](size_t Done) {
    In.Release(0, Done);
    Bar.Update(static_cast<int64_t>(Done));
  };
  KYR_dstruct::TCSVInfo Info;
  try {
    Info = Out.T.LoadFromCSV(Text, Read);
  } catch (const KYR_dstruct::EKYRDStructError& E) {
    // Rethrown as an input error with the input's name in front, e.g. "data.csv: reason".
    throw InputError(In.Name() + ": " + E.what());
  }
  Out.Columns = static_cast<size_t>(Info.Columns);
  Out.Rows = static_cast<size_t>(Info.Rows);
  Out.HeaderBytes = std::move(Info.Header);
  for (const std::string& F : Out.HeaderBytes) {
    std::string Name;
    AppendAsUtf8(Name, F, Out.Enc);
    Out.HeaderNames.push_back(std::move(Name));
  }
  // Cut and replaced cells are reported on standard error; loading still succeeds.
  if (Info.CutCells > 0)
    std::cerr << "kyr table: " << Info.CutCells << " cell(s) cut to 255 characters\n";
  if (Info.ReplacedChars > 0)
    std::cerr
        << "kyr table: " << Info.ReplacedChars
        << " character(s) outside Windows-1252 stored as '?' (cells hold Windows-1252 text)\n";
}

// One row as CSV, in the input's encoding.
void AppendTableRow(OutputBuffer& Out, const LoadedTable& L, int32_t r) {
  // One buffer per thread is reused for every row; clearing it first keeps the previous row out.
  thread_local std::string S;
  S.clear();
  L.T.AppendCSVRecord(S, r, L.Enc);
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
  // A bad --encoding name is checked against empty text, so it fails before any input is read.
  if (!O.Encoding.empty()) (void)ChooseEncoding(O.Encoding, {});
  // At most one positional argument passed the check above, so front() is either that file or the
  // standard-input default.
  const std::string Path = InputsOrStdin(Opts.Positional()).front();

  LoadedTable L;
  {
    // The inner block destroys InputBytes once the table is loaded, so the input's memory is freed
    // before the output is built.
    const InputBytes In(Path);
    LoadTable(In, O, L);
  }
  OutputBuffer Out;
  // The header line is written first, even when --find filters the rows.
  if (O.HasHeader && !L.HeaderBytes.empty()) {
    std::string Line;
    TStringArray::AppendCSVFields(Line, L.HeaderBytes);
    Out.Append(Line);
  }
  if (L.Rows == 0) {
    // An empty table still checks --sort, so a bad column is an error; --find reports 0 matches
    // and exits 1.
    if (!O.SortColumns.empty()) (void)ColumnIndex(O.SortColumns, &L.HeaderNames, L.Columns);
    if (O.HasFind) std::cerr << "0 matching row(s)\n";
    return O.HasFind ? 1 : 0;
  }

  if (!O.SortColumns.empty()) {
    // Splits at the first comma: "2,1" sorts by column 2, then column 1. Without a comma ColSec is
    // 0, which StableSort receives when there is no second column.
    const size_t Comma = O.SortColumns.find(',');
    const std::vector<std::string>* Names = O.HasHeader ? &L.HeaderNames : nullptr;
    const int32_t Col = ColumnIndex(O.SortColumns.substr(0, Comma), Names, L.Columns);
    const int32_t ColSec = Comma == std::string::npos
                               ? 0
                               : ColumnIndex(O.SortColumns.substr(Comma + 1), Names, L.Columns);
    // Ascending unless --desc is given; the key is numeric only with --numeric.
    L.T.StableSort(Col, ColSec, !O.Descending,
                   O.Numeric ? KYR_dstruct::TSortKey::Numeric : KYR_dstruct::TSortKey::Text);
    // Rows are then read in physical order, which keeps the cell lookups in the cache.
    L.T.CommitSorting();
  } else if (O.Numeric) {
    // --numeric only changes how sorting works, so it is refused without --sort.
    throw UsageError("--numeric needs --sort");
  }

  int32_t Hits = 0;
  if (O.HasFind) {
    const String Wanted = Utf8ToString(O.Find);
    // Each search starts one row after the last hit, so a row with several matching cells is
    // printed and counted once.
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
  // The count goes to standard error after the rows are flushed, so it stays out of the CSV
  // output.
  if (O.HasFind) std::cerr << Hits << " matching row(s)\n";
  // The XML holds the table as sorted above, whether or not --find was used.
  if (!O.XmlOut.empty()) L.T.SaveAsXMLFile(NativeToString(O.XmlOut), u"table");
  // Exit status 1 only when --find matched no row.
  return O.HasFind && Hits == 0 ? 1 : 0;
}

// Shared by the table command's details and the "csv" help topic.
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
                  "  --encoding E    utf-8, cp1252 or auto (the default: detected); the XML\n"
                  "                  file keeps its own Windows-1252 bytes\n\n"
                  "exit status: 0 success, 1 --find found nothing, 2 an error.\n\n") +
          CsvHelp + "\n\nexample: kyr table --header --sort price --numeric --desc shop.csv"}},
});

// Makes the CSV rules available as the topic "csv" under `kyr help`.
[[maybe_unused]] const bool RegisteredTopics = RegisterTopics({{"csv", CsvHelp}});

}  // namespace kyr_tool
