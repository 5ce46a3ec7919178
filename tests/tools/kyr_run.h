// Runs the built kyr tool as a user runs it, for the tool's end-to-end tests.
#pragma once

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

}  // namespace kyr_test
