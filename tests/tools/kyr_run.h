// Runs the built kyr tool as a user runs it, for the tool's end-to-end tests.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "TempDir.h"

namespace kyr_test {

struct RunResult {
  int Status;
  std::string Out;
  std::string Err;
};

// Runs `kyr ARGS` in Dir through the shell; standard output and error are captured
// unless ARGS redirects them (its redirections come later and win).
inline RunResult Kyr(const TempDir& Dir, const std::string& ArgsText) {
  const std::string Command = "cd '" + Dir.Path() + "' && '" KYR_TOOL_PATH "' >" +
                              Dir.File(".out") + " 2>" + Dir.File(".err") + " " + ArgsText;
  const int Raw = std::system(Command.c_str());
  return {WIFEXITED(Raw) ? WEXITSTATUS(Raw) : -1, Dir.Read(".out"), Dir.Read(".err")};
}

// One run of the tool and what it must give.
struct ToolCase {
  std::string Args;
  int Status;
  std::string Out;      // the exact standard output, or with a trailing "..." its beginning
  std::string ErrPart;  // a part of standard error; "" when it must be empty
};

// Runs C in Dir and checks status, output and error text.
inline void ExpectRun(const TempDir& Dir, const ToolCase& C) {
  SCOPED_TRACE(C.Args);
  const RunResult R = Kyr(Dir, C.Args);
  EXPECT_EQ(R.Status, C.Status) << R.Err;
  const bool Prefix = C.Out.size() >= 3 && C.Out.compare(C.Out.size() - 3, 3, "...") == 0;
  if (Prefix) {
    EXPECT_EQ(R.Out.substr(0, C.Out.size() - 3), C.Out.substr(0, C.Out.size() - 3));
  } else {
    EXPECT_EQ(R.Out, C.Out);
  }
  if (C.ErrPart.empty()) {
    EXPECT_EQ(R.Err, "");
  } else {
    EXPECT_NE(R.Err.find(C.ErrPart), std::string::npos) << R.Err;
  }
}

}  // namespace kyr_test
