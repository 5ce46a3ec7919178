// kyr: puts the library's functions to work from a shell.
#include <cstdio>
#include <iostream>
#include <new>
#include <stdexcept>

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
  if (Rest.size() > 1) throw UsageError("help takes at most one command or topic");
  if (!Rest.empty()) {
    // The help texts as a manual page or a completion script, for the build.
    if (Rest[0] == "--man") {
      std::cout << ManPage(Version);
      return 0;
    }
    if (Rest[0] == "--bash-completion") {
      std::cout << BashCompletion();
      return 0;
    }
    if (auto It = AllCommands().find(Rest[0]); It != AllCommands().end()) {
      PrintCommandHelp(It->second);
      return 0;
    }
    if (auto It = AllTopics().find(Rest[0]); It != AllTopics().end()) {
      std::cout << It->second << "\n";
      return 0;
    }
    throw UsageError("no help on '" + Rest[0] + "'; `kyr help` lists commands and topics");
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
  std::printf("\nhelp topics (kyr help TOPIC):");
  for (const auto& [Name, Text] : AllTopics()) std::printf(" %s", Name.c_str());
  std::printf("\n\nexit status: 0 success (or a match), 1 no match, 2 an error\n");
  return 0;
}

const bool Registered = RegisterCommands({
    {"help",
     {"help [COMMAND|TOPIC]", "list the commands, or explain a command or a topic", RunHelp,
      "Without an argument lists the commands and the help topics. `kyr COMMAND --help`\n"
      "shows the same as `kyr help COMMAND`.\n\n"
      "example: kyr help patterns"}},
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

// Runs the command and checks that everything written to standard output arrived;
// returns the exit status.
int RunCommand(const std::string& Name, const Command& C, const Args& Rest) {
  try {
    const int Status = AsksForHelp(Rest) ? (PrintCommandHelp(C), 0) : C.Run(Rest);
    CheckStdout();
    return Status;
  } catch (const UsageError& E) {
    ReportError(Name, E.what());
    std::cerr << "usage: kyr " << C.Usage << "\n";
  } catch (const std::bad_alloc&) {
    ReportError(Name, "out of memory");
  } catch (const std::length_error&) {  // a string or array beyond what memory can address
    ReportError(Name, "out of memory");
  } catch (const KYR_runtime::Exception& E) {
    ReportError(Name, NameFirst(E));
  } catch (const std::exception& E) {
    ReportError(Name, E.what());
  }
  // Whatever was left in the buffers goes now, so that it cannot fail again at exit.
  std::cout.clear();
  std::fflush(stdout);
  std::clearerr(stdout);
  return 2;
}

}  // namespace
}  // namespace kyr_tool

int main(int argc, char** argv) {
  using namespace kyr_tool;
  Args All(argv + 1, argv + argc);
  if (All.empty()) {
    // No command is a mistake: the usage goes where errors go.
    std::cerr
        << "usage: kyr COMMAND [ARG...]\n"
           "`kyr help` lists the commands and help topics; `kyr COMMAND --help` explains one\n";
    return 2;
  }
  std::string Name = All[0];
  if (Name == "--help" || Name == "-h") Name = "help";
  const Args Rest(All.begin() + 1, All.end());
  if (Name == "--version") {
    std::cout << Version << "\n";
    try {
      CheckStdout();
    } catch (const std::exception& E) {
      std::cerr << "kyr: " << E.what() << "\n";
      return 2;
    }
    return 0;
  }
  auto It = AllCommands().find(Name);
  if (It == AllCommands().end()) {
    std::cerr << "kyr: unknown command '" << PrintableText(Name)
              << "'; `kyr help` lists the commands\n";
    return 2;
  }
  return RunCommand(Name, It->second, Rest);
}
