// The tool's help texts in other forms: the kyr(1) manual page and the bash completion
// script. Both are built from the same command table as `kyr help`, so that they cannot
// drift from what `kyr COMMAND --help` says.
// GCC 12 reports std::function members inside <regex> as maybe uninitialized when it
// optimises with sanitizers: a known false positive in the library header.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "kyr_tool.h"

namespace kyr_tool {
namespace {

std::vector<std::string> SplitLines(std::string_view Text) {
  std::vector<std::string> Lines;
  std::istringstream In{std::string(Text)};
  for (std::string Line; std::getline(In, Line);) Lines.push_back(Line);
  return Lines;
}

// Text as roff reads it literally: backslashes and minus signs escaped, and a line that
// would start with a control character ('.' or ') protected.
std::string Roff(std::string_view Text) {
  std::string Out;
  if (!Text.empty() && (Text[0] == '.' || Text[0] == '\'')) Out += "\\&";
  for (char C : Text) {
    if (C == '\\') {
      Out += "\\e";
    } else if (C == '-') {
      Out += "\\-";
    } else {
      Out += C;
    }
  }
  return Out;
}

size_t Indent(std::string_view Line) {
  const size_t N = Line.find_first_not_of(' ');
  return N == std::string_view::npos ? Line.size() : N;
}

// A help text as man(7) markup. The texts are laid out for a terminal: prose lines at
// the margin, and indented lines that either are items ("  -i   ignore case", a term and
// its description two or more spaces apart, continued by deeper lines) or stand as they
// are (examples). Prose is filled, items become tagged paragraphs, the rest no-fill.
void AppendHelpText(std::ostringstream& Out, std::string_view Text) {
  static const std::regex Item(R"(^  (\S(?:.*?\S)?)  +(\S.*)$)");
  enum class Mode { Prose, Item, Verbatim } Current = Mode::Prose;
  auto Leave = [&] {
    if (Current == Mode::Verbatim) Out << ".fi\n";
    Current = Mode::Prose;
  };
  bool PendingPara = false;
  for (const std::string& Line : SplitLines(Text)) {
    std::smatch M;
    if (Line.find_first_not_of(' ') == std::string::npos) {
      Leave();
      PendingPara = true;
    } else if (Indent(Line) == 2 && std::regex_match(Line, M, Item)) {
      Leave();
      const std::string Term = M[1];
      Out << ".TP\n"
          << (Term[0] == '-' ? "\\fB" + Roff(Term) + "\\fR" : Roff(Term)) << "\n"
          << Roff(M[2].str()) << "\n";
      Current = Mode::Item;
      PendingPara = false;
    } else if (Current == Mode::Item && Indent(Line) > 2) {
      Out << Roff(Line.substr(Indent(Line))) << "\n";
    } else if (Indent(Line) > 0) {
      if (Current != Mode::Verbatim) {
        Leave();
        Out << (PendingPara ? ".PP\n" : ".br\n") << ".nf\n";
        Current = Mode::Verbatim;
        PendingPara = false;
      }
      Out << Roff(Line) << "\n";
    } else {
      if (Current != Mode::Prose || PendingPara) {
        Leave();
        Out << ".PP\n";
        PendingPara = false;
      }
      Out << Roff(Line) << "\n";
    }
  }
  Leave();
}

// The options a command names in its usage and details: every word that starts with
// "-" or "--" followed by a letter, and --help.
std::set<std::string> OptionsOf(const Command& C) {
  static const std::regex Option(R"((?:^|[\s\[(|,])(--?[A-Za-z][A-Za-z0-9-]*))");
  std::set<std::string> Found = {"--help"};
  const std::string Text = C.Usage + "\n" + C.Details;
  for (auto It = std::sregex_iterator(Text.begin(), Text.end(), Option);
       It != std::sregex_iterator(); ++It) {
    Found.insert((*It)[1]);
  }
  return Found;
}

std::string Joined(const std::set<std::string>& Words) {
  std::string Out;
  for (const std::string& W : Words) Out += (Out.empty() ? "" : " ") + W;
  return Out;
}

}  // namespace

std::string ManPage(std::string_view Version) {
  std::ostringstream Out;
  Out << ".TH KYR 1 \"\" \"" << Roff(Version) << "\" \"User Commands\"\n"
      << ".ad l\n.nh\n.SH NAME\nkyr \\- put the KYR base library to work from a shell\n"
      << ".SH SYNOPSIS\n.B kyr\n.I COMMAND\n[\\fIARG\\fR...]\n.br\n"
      << ".B kyr help\n[\\fICOMMAND\\fR|\\fITOPIC\\fR]\n.br\n"
      << ".B kyr\n.I COMMAND\n.B \\-\\-help\n.br\n.B kyr \\-\\-version\n"
      << ".SH DESCRIPTION\n"
         "Each command puts a part of the KYR base library (libkyr) to work: strings, files\n"
         "and trees, CSV tables, colours, plot marks and labels, HTML templates, checksums\n"
         "and the processor. The tool parses its arguments and prints; the library does the\n"
         "work. Data goes to standard output, summaries and progress to standard error.\n"
         ".PP\nEvery command answers \\fB\\-\\-help\\fR with the text of its section below.\n"
         "Options may come before or after the other arguments; \\fB\\-\\-\\fR ends them,\n"
         "and \\fB\\-\\fR alone stands for standard input.\n"
      << ".SH COMMANDS\n";
  for (const auto& [Name, C] : AllCommands()) {
    Out << ".SS \\fBkyr " << Roff(C.Usage) << "\\fR\n" << Roff(C.Help) << ".\n";
    if (!C.Details.empty()) AppendHelpText(Out, C.Details);
  }
  Out << ".SH HELP TOPICS\n"
         "These texts are also shown by \\fBkyr help\\fR \\fITOPIC\\fR.\n";
  for (const auto& [Name, Text] : AllTopics()) {
    Out << ".SS " << Roff(Name) << "\n";
    AppendHelpText(Out, Text);
  }
  Out << ".SH EXIT STATUS\n"
         ".TP\n0\nsuccess, or a match was found\n"
         ".TP\n1\nno match, or nothing found (each command's section says when)\n"
         ".TP\n2\nan error: bad arguments, an unreadable input, a failed write; the message on\n"
         "standard error reads \\fIkyr COMMAND: OBJECT: reason\\fR\n"
      << ".SH EXAMPLES\n.nf\n"
         "kyr grep \\-i 'err[a\\-z]*' /var/log/dpkg.log\n"
         "kyr table data.csv \\-\\-sort 2,1 \\-\\-desc\n"
         "kyr copytree project backup/project\n"
         "kyr marks sheet.png \\-\\-scale 4\n"
         "kyr call StripLTBlanks \"  a b  \"\n"
         ".fi\n"
         ".PP\nEach command's section above ends with examples of its own.\n"
      << ".SH SEE ALSO\n"
         "The library's reference documentation (\\fBscripts/docs.sh\\fR in its sources) and\n"
         "its README.\n";
  return Out.str();
}

std::string BashCompletion() {
  std::set<std::string> Names;
  for (const auto& [Name, C] : AllCommands()) Names.insert(Name);
  std::set<std::string> HelpWords = Names;
  for (const auto& [Name, Text] : AllTopics()) HelpWords.insert(Name);
  std::set<std::string> Functions;
  for (const auto& [Name, C] : AllCalls()) Functions.insert(Name);
  Functions.insert("list");

  std::ostringstream Out;
  Out << "# bash completion for kyr; generated by `kyr help --bash-completion`.\n"
         "_kyr() {\n"
         "  local cur=${COMP_WORDS[COMP_CWORD]}\n"
         "  if ((COMP_CWORD == 1)); then\n"
         "    COMPREPLY=($(compgen -W '"
      << Joined(Names)
      << " --help --version' -- \"$cur\"))\n"
         "    return\n"
         "  fi\n"
         "  local opts=--help\n"
         "  case ${COMP_WORDS[1]} in\n"
         "    help)\n"
         "      ((COMP_CWORD == 2)) && COMPREPLY=($(compgen -W '"
      << Joined(HelpWords)
      << "' -- \"$cur\"))\n"
         "      return ;;\n"
         "    call)\n"
         "      if ((COMP_CWORD == 2)); then\n"
         "        COMPREPLY=($(compgen -W '"
      << Joined(Functions)
      << "' -- \"$cur\"))\n"
         "        return\n"
         "      fi ;;\n";
  for (const auto& [Name, C] : AllCommands()) {
    if (Name == "help") continue;
    Out << "    " << Name << ") opts='" << Joined(OptionsOf(C)) << "' ;;\n";
  }
  Out << "  esac\n"
         "  if [[ $cur == -* ]]; then\n"
         "    COMPREPLY=($(compgen -W \"$opts\" -- \"$cur\"))\n"
         "    return\n"
         "  fi\n"
         "  compopt -o filenames 2>/dev/null\n"
         "  COMPREPLY=($(compgen -f -- \"$cur\"))\n"
         "}\n"
         "complete -F _kyr kyr\n";
  return Out.str();
}

}  // namespace kyr_tool
