// The tool's command registry, option parser and progress bar.
#include <chrono>
#include <cstdio>

#include "kyr_tool.h"

namespace kyr_tool {
namespace {

// Each table is a function-local static, built on first use, so registration calls made while
// other files' statics are being initialized still find it ready.
CommandTable& Commands() {
  static CommandTable Table;
  return Table;
}

TopicTable& Topics() {
  static TopicTable Table;
  return Table;
}

CallTable& Calls() {
  static CallTable Table;
  return Table;
}

int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

bool RegisterCommands(std::initializer_list<std::pair<const std::string, Command>> List) {
  // Always returns true, whatever the list holds.
  for (const auto& Entry : List) Commands().insert(Entry);
  return true;
}

bool RegisterTopics(std::initializer_list<std::pair<const std::string, std::string>> List) {
  for (const auto& Entry : List) Topics().insert(Entry);
  return true;
}

const TopicTable& AllTopics() {
  return Topics();
}

bool RegisterCalls(void (*Fill)(CallTable& Calls)) {
  Fill(Calls());
  return true;
}

const CommandTable& AllCommands() {
  return Commands();
}
const CallTable& AllCalls() {
  return Calls();
}

Options::Options(const Args& In, std::initializer_list<OptionRule> Rules) {
  auto Find = [&](std::string_view Name) -> const OptionRule* {
    for (const OptionRule& R : Rules)
      if (R.Name == Name) return &R;
    return nullptr;
  };
  for (size_t I = 0; I < In.size(); ++I) {
    const std::string& A = In[I];
    // A bare "--" ends option parsing: every later argument is positional, even one that starts
    // with '-'.
    if (A == "--") {
      FPositional.insert(FPositional.end(), In.begin() + static_cast<std::ptrdiff_t>(I) + 1,
                         In.end());
      return;
    }
    // Plain words and a lone "-" are positional.
    if (A.size() < 2 || A[0] != '-') {
      FPositional.push_back(A);
      continue;
    }
    // Only arguments starting with "--" are split at '=': "--out=a.txt" gives name "--out" and
    // value "a.txt", while "-o=x" is looked up whole.
    const size_t Eq = A.rfind("--", 0) == 0 ? A.find('=') : std::string::npos;
    const std::string Name = A.substr(0, Eq);
    const OptionRule* Rule = Find(Name);
    if (!Rule) throw UsageError("unknown option " + Name);
    if (!Rule->TakesValue) {
      if (Eq != std::string::npos) throw UsageError(Name + " takes no value");
      FGiven.emplace_back(Name, "");
    } else if (Eq != std::string::npos) {
      FGiven.emplace_back(Name, A.substr(Eq + 1));
    } else if (I + 1 < In.size()) {
      // The next argument is consumed as the value even if it begins with '-'.
      FGiven.emplace_back(Name, In[++I]);
    } else {
      throw UsageError(Name + " needs a value");
    }
  }
}

bool Options::Has(std::string_view Name) const {
  for (const auto& [N, V] : FGiven)
    if (N == Name) return true;
  return false;
}

std::string Options::Value(std::string_view Name, std::string Default) const {
  // Scans from the end so the last occurrence wins: "--n=1 --n=2" yields "2".
  for (auto It = FGiven.rbegin(); It != FGiven.rend(); ++It)
    if (It->first == Name) return It->second;
  return Default;
}

// The tool's only look at the terminal; the library itself never asks.
bool StdErrIsTerminal() {
  // Descriptor 2 is standard error.
  constexpr KYR_runtime::THandle StdErr = 2;
  return KYR_runtime::IsTerminal(StdErr);
}

// The bar is enabled only for a positive total on a terminal, which also keeps Update from
// dividing by zero.
Progress::Progress(std::string Label, int64_t Total)
    : FLabel(std::move(Label)),
      FTotal(Total),
      FShown(Total > 0 && StdErrIsTerminal()),
      FStart(FShown ? NowMs() : 0) {}

Progress::~Progress() {
  // Carriage return plus erase-to-end-of-line removes the drawn bar.
  if (FDrawn) std::fprintf(stderr, "\r\033[K");
}

void Progress::Update(int64_t Done) {
  if (!FShown) return;
  const int64_t Now = NowMs();
  // The first draw waits one second, so short operations never show a bar.
  if (!FDrawn && Now - FStart < 1000) return;
  // Redraws at most every 200 ms, but completion is always drawn.
  if (FDrawn && Now - FLastDraw < 200 && Done < FTotal) return;
  FLastDraw = Now;
  FDrawn = true;
  constexpr int Width = 30;
  // Example: 15 of 40 gives Part 0.375, Filled 11 and "37%"; a Done value past the total is
  // clamped to 100%.
  const double Part =
      Done >= FTotal ? 1.0 : static_cast<double>(Done) / static_cast<double>(FTotal);
  const int Filled = static_cast<int>(Part * Width);
  // "%.*s" prints the first Filled '#' characters, and "%*s" pads the rest of the 30 columns with
  // spaces.
  std::fprintf(stderr, "\r%s [%.*s%*s] %3d%%", FLabel.c_str(), Filled,
               "##############################", Width - Filled, "", static_cast<int>(Part * 100));
  std::fflush(stderr);
}

}  // namespace kyr_tool
