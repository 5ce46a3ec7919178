// TStringArray's XML reader on tiny files that declare huge tables: the memory it takes
// follows what the file holds, not what its header declares. Memory is measured as the
// rise of the process's resident size (PeakMemory.h).
#include <gtest/gtest.h>

#include <string>

#include "KYR_dstruct.h"
#include "PeakMemory.h"
#include "TempDir.h"

using namespace KYR_dstruct;

// Under AddressSanitizer freed blocks wait in a quarantine (256 MB by default) before they
// are reused, which would count here as memory the reader took: keep it small.
extern "C" const char* __asan_default_options() {
  return "quarantine_size_mb=4";
}

namespace {

std::string Table(int64_t Cols, int64_t Rows, const std::string& Body) {
  return "<strarray id=\"t\">\r\n <numcols>" + std::to_string(Cols) + "</numcols>\r\n <numrows>" +
         std::to_string(Rows) + "</numrows>\r\n" + Body + "</strarray>\r\n";
}

std::string CellLine(int64_t c, int64_t r, const std::string& Text) {
  return " <cell c=\"" + std::to_string(c) + "\" r=\"" + std::to_string(r) + "\">" + Text +
         "</cell>\r\n";
}

// Loads Bytes into T and returns the result; Peak receives the most memory the load took
// beyond what was in use before it.
bool Load(const std::string& Bytes, TStringArray& T, int64_t& Peak) {
  kyr_test::TempDir Dir;
  Dir.Write("t.xml", Bytes);
  const KYR_runtime::String Name = Dir.FileS("t.xml");
  kyr_test::TPeakMemory Memory;
  const bool Ok = T.LoadFromXMLFile(Name, u"t");
  Peak = Memory.Growth();
  return Ok;
}

TEST(StringArrayXMLHostile, DeclaredSizesTheFileDoesNotPayForAreRefused) {
  std::string ManyColumns;  // a text in each of 13 columns, at the last of 2^24 rows
  for (int c = 0; c <= 12; ++c) ManyColumns += CellLine(c, 16777216, "x");
  const std::string Files[] = {
      // 16 texts columns of 2^24 rows: 1.1 GB of references from 500 bytes.
      Table(15, 16777216, ManyColumns),
      // 2^24 columns of 16 rows: 400 MB of column headers from 100 bytes.
      Table(16777216, 16, CellLine(1, 1, "x")),
      // An empty table of 2^24 rows: 80 MB of sort index and attributes.
      Table(1, 16777216, ""),
      // One text far down: 64 MB of references for one column.
      Table(1, 16777216, CellLine(1, 16777216, "x")),
  };
  for (const std::string& File : Files) {
    SCOPED_TRACE(File.substr(0, 80));
    ASSERT_LT(File.size(), 600u);
    TStringArray T;
    T.SetString(1, 1, u"kept");
    int64_t Peak = 0;
    EXPECT_FALSE(Load(File, T, Peak));
    EXPECT_EQ(T.NrOfColumns(), 1);
    EXPECT_EQ(T.NrOfRows(), 1);
    EXPECT_EQ(T.Elem(1, 1).ToString(), u"kept");
    // The reader's own buffers (text file, line, elements), nothing per declared row.
    EXPECT_LT(Peak, 8 << 20);
  }
}

TEST(StringArrayXMLHostile, MemoryFollowsTheFile) {
  // Within the budget without cells: a sparse table of a million rows loads.
  {
    TStringArray T;
    int64_t Peak = 0;
    ASSERT_TRUE(Load(Table(2, 1000000, CellLine(2, 1000000, "end")), T, Peak));
    EXPECT_EQ(T.NrOfRows(), 1000000);
    EXPECT_EQ(T.Elem(2, 1000000).ToString(), u"end");
    EXPECT_LT(Peak, 2 * TStringArray::XMLMemoryFloor);
  }
  // Beyond the floor, a file that holds its rows pays for them: every row has a cell.
  std::string Body;
  const int32_t Rows = 600000;
  for (int32_t r = 1; r <= Rows; ++r) Body += CellLine(r % 7, r, std::to_string(r));
  const std::string File = Table(6, Rows, Body);
  TStringArray T;
  int64_t Peak = 0;
  ASSERT_TRUE(Load(File, T, Peak));
  EXPECT_EQ(T.Elem(Rows % 7, Rows).ToString(), u"600000");
  EXPECT_EQ(T.Elem(3, 3).ToString(), u"3");
  // Staging and building take a small multiple of the file.
  EXPECT_LT(Peak, 6 * static_cast<int64_t>(File.size()));
  EXPECT_LT(T.AllocatedBytes(), 2 * static_cast<int64_t>(File.size()));
}

}  // namespace
