// kyr: puts the library's functions to work from a shell.
#include <cstdio>
#include <iostream>

#include "kyr_tool.h"

namespace kyr_tool {
namespace {

constexpr const char* Version = "kyr " KYR_VERSION;

int RunCall(const Args& Rest) {
  if (Rest.empty()) throw UsageError("call needs a function name; `kyr call list` shows them");
  const CallTable& Calls = AllCalls();
  if (Rest[0] == "list") {
    for (const auto& [Name, C] : Calls) std::cout << C.Signature << "\n";
    return 0;
  }
  auto It = Calls.find(Rest[0]);
  if (It == Calls.end()) throw UsageError("no function named " + Rest[0]);
  std::vector<String> In;
  for (size_t I = 1; I < Rest.size(); ++I) In.push_back(KYR_runtime::Utf8ToString(Rest[I]));
  const Call& C = It->second;
  if (C.Arity != SIZE_MAX && In.size() != C.Arity)
    throw UsageError(C.Signature + " takes " + std::to_string(C.Arity) + " argument(s)");
  std::cout << C.Invoke(In) << "\n";
  return 0;
}

void PrintCommandHelp(const Command& C) {
  std::cout << "usage: kyr " << C.Usage << "\n\n" << C.Help << "\n";
  if (!C.Details.empty()) std::cout << "\n" << C.Details << "\n";
}

int RunHelp(const Args& Rest) {
  if (!Rest.empty()) {
    auto It = AllCommands().find(Rest[0]);
    if (It == AllCommands().end()) throw UsageError("no help on '" + Rest[0] + "'");
    PrintCommandHelp(It->second);
    return 0;
  }
  std::cout << "usage: kyr COMMAND [ARG...]   (kyr help COMMAND, kyr COMMAND --help: details)"
               "\n\ncommands:\n";
  for (const auto& [Name, C] : AllCommands()) {
    // Long usages get their help on the next line.
    if (C.Usage.size() > 30) {
      std::printf("  %s\n  %-30s %s\n", C.Usage.c_str(), "", C.Help.c_str());
    } else {
      std::printf("  %-30s %s\n", C.Usage.c_str(), C.Help.c_str());
    }
  }
  return 0;
}

const bool Registered = RegisterCommands({
    {"help", {"help [COMMAND]", "list the commands, or explain one", RunHelp}},
    {"call",
     {"call FUNCTION ARG...",
      "call a library function with text arguments (`call list` lists them)", RunCall,
      "Arguments are converted from text to the function's parameter types; a trailing\n"
      "list parameter takes all remaining arguments.\n\n"
      "example: kyr call strff 3.14159 10 3"}},
});

// True when the command's arguments, before any "--", ask for help.
bool AsksForHelp(const Args& Rest) {
  for (const std::string& A : Rest) {
    if (A == "--") return false;
    if (A == "--help") return true;
  }
  return false;
}

}  // namespace
}  // namespace kyr_tool

int main(int argc, char** argv) {
  using namespace kyr_tool;
  Args All(argv + 1, argv + argc);
  std::string Name = All.empty() ? "help" : All[0];
  if (Name == "--help" || Name == "-h") Name = "help";
  if (Name == "--version") {
    std::cout << Version << "\n";
    return 0;
  }
  const Args Rest(All.begin() + (All.empty() ? 0 : 1), All.end());
  auto It = AllCommands().find(Name);
  if (It == AllCommands().end()) {
    std::cerr << "kyr: unknown command '" << Name << "'; `kyr help` lists the commands\n";
    return 2;
  }
  if (AsksForHelp(Rest)) {
    PrintCommandHelp(It->second);
    return 0;
  }
  try {
    return It->second.Run(Rest);
  } catch (const UsageError& E) {
    std::cerr << "kyr " << Name << ": " << E.what() << "\nusage: kyr " << It->second.Usage << "\n";
    return 2;
  } catch (const std::exception& E) {
    std::cerr << "kyr " << Name << ": " << E.what() << "\n";
    return 2;
  }
}
