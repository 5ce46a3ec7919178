// Commands that put the stream readers to work on files.
#include <cstdio>
#include <iostream>
#include <optional>

#include "KYR_streams.h"
#include "kyr_tool.h"

namespace kyr_tool {
namespace {

using namespace KYR_runtime;

const char* Kind(const KYR_streams::TTagElement& E) {
  if (E.EmptyElement) return "empty";
  return !E.Name.empty() && E.Name[0] == u'/' ? "end" : "start";
}

// Lists the elements of one input; the stream reader reads the bytes, the text-file
// reader (--text) reads the file itself ("-": /dev/stdin).
int RunTags(const Args& Rest) {
  const Options Opts(Rest, {{"--text"}});
  const Args Files = InputsOrStdin(Opts.Positional());
  const bool AsText = Opts.Has("--text");
  if (Files.size() != 1) throw UsageError("tags reads one file");
  // The text-file reader reads standard input itself; every other input is read here
  // first, which also reports a directory or an unreadable file.
  std::optional<InputBytes> In;
  if (!AsText || Files[0] != "-") In.emplace(Files[0]);
  const std::string_view Bytes = In ? In->View() : std::string_view();
  Progress Bar("tags", static_cast<int64_t>(Bytes.size()));
  ByteViewStream Stream(Bytes, &Bar);
  TextFile Text;
  if (AsText) {
    AssignFile(Text, NativeToString(Files[0] == "-" ? "/dev/stdin" : Files[0]));
    Reset(Text);
  }
  int64_t Count = 0;
  std::printf("%-6s %-24s %10s  %s\n", "kind", "name", "content", "attributes");
  for (;;) {
    KYR_streams::TTagElement E =
        AsText ? KYR_streams::ReadNextTagElement(Text) : KYR_streams::ReadNextTagElement(Stream);
    if (!E.Found) break;
    ++Count;
    std::printf("%-6s %-24s %10zu  %s\n", Kind(E), StringToUtf8(E.Name).c_str(), E.Content.size(),
                StringToUtf8(E.Attributes).c_str());
  }
  if (AsText) CloseFile(Text);
  CheckStdout();
  std::fprintf(stderr, "%lld %s\n", static_cast<long long>(Count),
               Count == 1 ? "element" : "elements");
  return 0;
}

// Counts the line feeds of each input with the library's stream line counter.
int RunLines(const Args& Rest) {
  const Options Opts(Rest, {});
  const Args Files = InputsOrStdin(Opts.Positional());
  bool AnyError = false;
  for (const std::string& File : Files) {
    try {
      const InputBytes In(File);
      Progress Bar("lines", static_cast<int64_t>(In.View().size()));
      ByteViewStream Stream(In.View(), &Bar);
      const int32_t Lines = KYR_streams::CountLinesInStream(Stream);
      if (Files.size() == 1)
        std::printf("%d\n", Lines);
      else
        std::printf("%10d  %s\n", Lines, In.Name().c_str());
    } catch (const InputError& E) {
      ReportError("lines", E.what());
      AnyError = true;
    }
  }
  return AnyError ? 2 : 0;
}

}  // namespace

[[maybe_unused]] const bool Registered = RegisterCommands({
    {"tags",
     {"tags [FILE] [--text]",
      "list the elements of an XML-like file as the tag reader sees them: kind, "
      "name, content length, attributes",
      RunTags,
      "Reads standard input when no FILE (or -) is given. Names are shown in lower case; an\n"
      "end tag keeps its \"/\". The number of elements goes to standard error.\n\n"
      "options:\n"
      "  --text   read the input as a Windows-1252 text file instead of a byte stream\n\n"
      "example: kyr tags page.html"}},
    {"lines",
     {"lines [FILE...]", "count the line feeds in each file", RunLines,
      "Reads standard input when no FILE (or -) is given. A last line without a line feed\n"
      "is not counted (as wc -l). With several files each count is followed by the name.\n\n"
      "exit status: 0 success, 2 a file could not be read (the others are counted).\n\n"
      "example: kyr lines *.log"}},
});

}  // namespace kyr_tool
