// TStringArray: the CSV form, read from text and files and written to streams and files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KYR_dstruct.h"
#include "TempDir.h"

using namespace KYR_dstruct;
using KYR_runtime::ShortString;
using kyr_test::TempDir;

namespace {

// Every cell of columns 1..NrOfColumns, cells joined by "|" and rows by "/".
std::string Cells(const TStringArray& T) {
  std::string Out;
  for (int32_t r = 1; r <= T.NrOfRows(); ++r) {
    if (r > 1) Out += "/";
    for (int32_t c = 1; c <= T.NrOfColumns(); ++c)
      Out += (c > 1 ? "|" : "") + std::string(T.Elem(c, r).Bytes());
  }
  return Out;
}

std::string Saved(const TStringArray& T, KYR_runtime::TTextEncoding Enc,
                  const std::vector<std::string>& Header = {}) {
  KYR_runtime::TMemoryStream S;
  T.SaveToCSVStream(S, Enc, Header);
  return std::string(reinterpret_cast<const char*>(S.Memory()), static_cast<size_t>(S.Size()));
}

TCSVReadOptions Utf8(bool Header = false) {
  TCSVReadOptions O;
  O.Header = Header;
  return O;
}

TEST(StringArrayCsv, ReadsRecordsQuotesLineBreaksAndRaggedRows) {
  const struct {
    const char* Name;
    std::string Text;
    int32_t Columns, Rows;
    std::string Cells;
  } Cases[] = {
      {"line ends CR LF, LF and CR; an empty line is an empty record", "a,b\r\nc\rd,e,f\n\nlast", 3,
       5, "a|b|/c||/d|e|f/||/last||"},
      {"quoted fields hold commas, doubled quotes and line breaks",
       "\"x,\ny\",\"say \"\"hi\"\"\"\n\"\",\n", 2, 2, "x,\ny|say \"hi\"/|"},
      {"text after a closing quote belongs to the field", "\"ab\"c,d\n", 2, 1, "abc|d"},
      {"a missing last line end, trailing comma", "1,\n2", 2, 2, "1|/2|"},
      {"no records", "", 1, 1, ""},
      // Fields longer than a vector block, and separators on each side of a block's edge.
      {"long fields and separators at block edges",
       "0123456789abcdefghij,0123456789abcde\n0123456789abcdef,x\r\nend", 2, 3,
       "0123456789abcdefghij|0123456789abcde/0123456789abcdef|x/end|"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    TStringArray T;
    const TCSVInfo Info = T.LoadFromCSV(C.Text, Utf8());
    EXPECT_EQ(Info.Rows, C.Text.empty() ? 0 : C.Rows);
    EXPECT_EQ(Info.Columns, C.Text.empty() ? 0 : C.Columns);
    EXPECT_EQ(T.NrOfColumns(), C.Columns);
    EXPECT_EQ(T.NrOfRows(), C.Rows);
    EXPECT_EQ(Cells(T), C.Cells);
  }
}

TEST(StringArrayCsv, RoundTripThroughStreamAndFile) {
  TStringArray T;
  ASSERT_TRUE(T.Resize(3, 3));
  const char* Texts[3][3] = {
      {"plain", "with,comma", "say \"hi\""}, {"two\nlines", "", "cr\r\nlf"}, {"", "", ""}};
  for (int32_t r = 1; r <= 3; ++r)
    for (int32_t c = 1; c <= 3; ++c) T.SetString(c, r, ShortString::FromBytes(Texts[r - 1][c - 1]));
  const std::string Expected =
      "name,\"a,b\"\n"
      "plain,\"with,comma\",\"say \"\"hi\"\"\"\n"
      "\"two\nlines\",,\"cr\r\nlf\"\n"
      ",,\n";
  EXPECT_EQ(Saved(T, KYR_runtime::teUtf8, {"name", "a,b"}), Expected);

  TempDir D;
  D.Write("t.csv", "old contents");
  T.SaveAsCSVFile(D.FileS("t.csv"), KYR_runtime::teUtf8, {"name", "a,b"});
  EXPECT_EQ(D.Read("t.csv"), Expected);
  TStringArray Back;
  const TCSVInfo Info = Back.LoadFromCSVFile(D.FileS("t.csv"), Utf8(true));
  EXPECT_EQ(Info.Header, (std::vector<std::string>{"name", "a,b"}));
  EXPECT_EQ(Cells(Back), Cells(T));
  EXPECT_EQ(Info.Rows, 3);

  // A one-column row with an empty cell is written as "", which reads back as a row.
  TStringArray One;
  (void)One.LoadFromCSV("a\n\"\"\nb\n", Utf8());
  EXPECT_EQ(One.NrOfRows(), 3);
  EXPECT_EQ(Saved(One, KYR_runtime::teUtf8), "a\n\"\"\nb\n");

  // A save into a missing directory raises and creates nothing.
  EXPECT_THROW(T.SaveAsCSVFile(D.FileS("none/t.csv"), KYR_runtime::teUtf8), KYR_runtime::Exception);
}

TEST(StringArrayCsv, EncodingsByteOrderMarkAndCellLimits) {
  // UTF-8: the mark is skipped, e acute and the euro sign become their Windows-1252
  // bytes, a check mark has none ('?'), a 300-letter cell is cut to 255.
  const std::string Long(300, 'x');
  const std::string Text =
      "\xEF\xBB\xBF"
      "caf\xC3\xA9,\xE2\x82\xAC,\xE2\x9C\x93?\n" +
      Long + "\n";
  TStringArray T;
  const TCSVInfo Info = T.LoadFromCSV(Text, Utf8());
  EXPECT_EQ(std::string(T.Elem(1, 1).Bytes()), "caf\xE9");
  EXPECT_EQ(std::string(T.Elem(2, 1).Bytes()), "\x80");
  EXPECT_EQ(std::string(T.Elem(3, 1).Bytes()), "??");
  EXPECT_EQ(T.Elem(1, 2).Length(), 255);
  EXPECT_EQ(Info.ReplacedChars, 1);
  EXPECT_EQ(Info.CutCells, 1);
  EXPECT_EQ(Saved(T, KYR_runtime::teUtf8).substr(0, 13), "caf\xC3\xA9,\xE2\x82\xAC,??\n");
  EXPECT_EQ(Saved(T, KYR_runtime::teCp1252).substr(0, 11), "caf\xE9,\x80,??\nx");

  // Windows-1252: bytes kept as they are, the mark too.
  TCSVReadOptions Ansi;
  Ansi.Encoding = KYR_runtime::teCp1252;
  (void)T.LoadFromCSV("\xEF\xBB\xBFn\xE9", Ansi);
  EXPECT_EQ(std::string(T.Elem(1, 1).Bytes()), "\xEF\xBB\xBFn\xE9");
}

TEST(StringArrayCsv, RefusedTextsLeaveTheTableAsItWas) {
  TempDir D;
  const std::string Open = "a,b\n\"x,\ny\",2\nc,\"open\nlast,row\n";
  D.Write("open.csv", Open);
  TStringArray T;
  (void)T.LoadFromCSV("keep,me\n", Utf8());
  try {
    (void)T.LoadFromCSV(Open, Utf8());
    ADD_FAILURE() << "no error";
  } catch (const EKYRDStructError& E) {
    EXPECT_EQ(std::string(E.what()), "line 4: quoted field without its closing quote");
  }
  try {
    (void)T.LoadFromCSVFile(D.FileS("open.csv"), Utf8());
    ADD_FAILURE() << "no error";
  } catch (const EKYRDStructError& E) {
    EXPECT_EQ(std::string(E.what()),
              D.File("open.csv") + ": line 4: quoted field without its closing quote");
  }
  // Two rows of 1,000 cells with 12,000 one-cell rows between them: every column spans
  // 12,002 rows, 6 * 1,000 * 12,002 + 50 * 1,000 + 5 * 12,002 = 72,122,010 bytes (68 MiB),
  // more than 64 MiB + 8 bytes for each of the 28,000 bytes of text.
  std::string Wide = "c";
  for (int I = 1; I < 1000; ++I) Wide += ",c";
  Wide += "\n";
  std::string Ragged = Wide;
  for (int I = 0; I < 12000; ++I) Ragged += "r\n";
  Ragged += Wide;
  try {
    (void)T.LoadFromCSV(Ragged, Utf8());
    ADD_FAILURE() << "no error";
  } catch (const EKYRDStructError& E) {
    EXPECT_EQ(
        std::string(E.what()).rfind("a string table of 1000 columns x 12002 rows would take 68 "
                                    "MiB for 28000 bytes of CSV",
                                    0),
        0u)
        << E.what();
  }
  EXPECT_EQ(Cells(T), "keep|me");
  // One wide row among short ones spans nothing and is read.
  (void)T.LoadFromCSV(Wide + Ragged.substr(Wide.size(), 24000), Utf8());
  EXPECT_EQ(T.NrOfRows(), 12001);
}

}  // namespace
