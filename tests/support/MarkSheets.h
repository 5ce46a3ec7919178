// The hand-drawn sheets of the geometric marks (tests/data/marks/*.txt) and the check of a
// canvas against them. Each sheet draws the expected pixels of a mark, "#" painted and
// "." untouched, columns x = -4 to 4 and the last row y = 4 (offsets from the centre).
// Each entry is a line "<code> <name>" followed by its rows; lines starting "//" are
// comments.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "KYR_kyrbase_canvas.h"

namespace kyr_test {

struct TSheet {
  int Code = 0;
  std::string Name;
  std::vector<std::string> Rows;
  int32_t Top() const { return 5 - static_cast<int32_t>(Rows.size()); }
};

inline std::vector<TSheet> ReadSheets(const std::string& File) {
  std::ifstream In(std::string(KYR_TEST_DATA_DIR) + "/marks/" + File);
  EXPECT_TRUE(In) << File;
  std::vector<TSheet> Sheets;
  for (std::string Line; std::getline(In, Line);) {
    if (Line.empty() || Line.starts_with("//")) continue;
    if (Line[0] == '.' || Line[0] == '#') {
      Sheets.back().Rows.push_back(Line);
      continue;
    }
    const size_t Blank = Line.find(' ');
    Sheets.push_back({std::stoi(Line.substr(0, Blank)), Line.substr(Blank + 1), {}});
  }
  return Sheets;
}

// The canvas' pixels in the 24 x 24 square around (CX, CY), the sheet's rows and columns
// as ASCII art; a painted (not white) pixel outside them is listed below the art.
inline std::string Drawn(const KYR_kyrbase::TCanvas& C, const TSheet& Sheet, int32_t CX,
                         int32_t CY) {
  std::string Art;
  std::string Outside;
  for (int32_t Y = -12; Y < 12; ++Y) {
    for (int32_t X = -12; X < 12; ++X) {
      const bool Painted = C.Pixels(CX + X, CY + Y) != KYR_kyrbase::clWhite;
      const bool In = X >= -4 && X <= 4 && Y >= Sheet.Top() && Y <= 4;
      if (In) Art += Painted ? '#' : '.';
      if (In && X == 4) Art += '\n';
      if (Painted && !In) Outside += " (" + std::to_string(X) + "," + std::to_string(Y) + ")";
    }
  }
  return Outside.empty() ? Art : Art + "also painted:" + Outside + "\n";
}

inline std::string Expected(const TSheet& Sheet) {
  std::string Art;
  for (const std::string& Row : Sheet.Rows) Art += Row + "\n";
  return Art;
}

// The mark drawn around (CX, CY) on C paints its sheet and nothing else nearby.
inline void ExpectSheet(const KYR_kyrbase::TCanvas& C, const TSheet& Sheet, const char* Where,
                        int32_t CX = 12, int32_t CY = 12) {
  const std::string Got = Drawn(C, Sheet, CX, CY), Want = Expected(Sheet);
  EXPECT_TRUE(Got == Want) << "mark " << Sheet.Code << " (" << Sheet.Name << ") " << Where
                           << "\nexpected:\n"
                           << Want << "drawn:\n"
                           << Got;
}

}  // namespace kyr_test
