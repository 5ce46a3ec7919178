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

// Text the stream tag reader read (each byte as the character of its code) in the
// input's encoding.
String Decoded(const String& ByteCodes, TTextEncoding Encoding) {
  std::string Bytes(ByteCodes.size(), '\0');
  for (size_t I = 0; I < ByteCodes.size(); ++I) Bytes[I] = static_cast<char>(ByteCodes[I] & 0xFF);
  return EncodedToString(Bytes, Encoding);
}

// Lists the elements of one input; the stream reader reads the bytes, the text-file
// reader (--text) reads the file itself ("-": /dev/stdin), in the --encoding given.
int RunTags(const Args& Rest) {
  const Options Opts(Rest, {{"--text"}, {"--encoding", true}});
  const TTextEncoding Requested = ParseEncoding(Opts.Value("--encoding"));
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
  TTextEncoding Encoding = Requested;
  if (AsText) {
    SetTextEncoding(Text, Requested);
    AssignFile(Text, NativeToString(Files[0] == "-" ? "/dev/stdin" : Files[0]));
    Reset(Text);
  } else {
    Encoding = ChooseTextEncoding(Bytes, Requested);
  }
  int64_t Count = 0;
  std::printf("%-6s %-24s %10s  %s\n", "kind", "name", "content", "attributes");
  for (;;) {
    KYR_streams::TTagElement E =
        AsText ? KYR_streams::ReadNextTagElement(Text) : KYR_streams::ReadNextTagElement(Stream);
    if (!E.Found) break;
    ++Count;
    if (!AsText) {
      E.Name = Decoded(E.Name, Encoding);
      E.Attributes = Decoded(E.Attributes, Encoding);
      E.Content = Decoded(E.Content, Encoding);
    }
    std::printf("%-6s %-24s %10zu  %s\n", Kind(E), PrintableText(StringToNative(E.Name)).c_str(),
                E.Content.size(), PrintableText(StringToNative(E.Attributes)).c_str());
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
     {"tags [FILE] [--text] [--encoding E]",
      "list the elements of an XML-like file as the tag reader sees them: kind, "
      "name, content length, attributes",
      RunTags,
      "Reads standard input when no FILE (or -) is given. Names are shown in lower case; an\n"
      "end tag keeps its \"/\". The content length counts UTF-16 code units (a character\n"
      "outside the Basic Multilingual Plane counts two). The number of elements goes to\n"
      "standard error. Bytes that are not valid in the encoding are shown as \\xHH.\n\n"
      "options:\n"
      "  --text        read the input as a text file instead of a byte stream\n" +
          EncodingHelp("the input's encoding") +
          "\n"
          "example: kyr tags --encoding utf-8 page.html"}},
    {"lines",
     {"lines [FILE...]", "count the line feeds in each file", RunLines,
      "Reads standard input when no FILE (or -) is given. A last line without a line feed\n"
      "is not counted (as wc -l). With several files each count is followed by the name.\n\n"
      "exit status: 0 success, 2 a file could not be read (the others are counted).\n\n"
      "example: kyr lines *.log"}},
});

}  // namespace kyr_tool
