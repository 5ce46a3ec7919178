// The standard output of a shell command, for tests that read files with other programs
// (pdfinfo, pdftoppm).
#pragma once

#include <cstdio>
#include <string>

namespace kyr_test {

// What Command writes to standard output; "" when it cannot run or exits non-zero.
inline std::string CommandOutput(const std::string& Command) {
  std::string Out;
  FILE* P = popen(Command.c_str(), "r");
  if (P == nullptr) return Out;
  char Buf[4096];
  for (size_t N; (N = fread(Buf, 1, sizeof Buf, P)) > 0;) Out.append(Buf, N);
  return pclose(P) == 0 ? Out : std::string();
}

}  // namespace kyr_test
