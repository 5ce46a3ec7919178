// `kyr printers` and `kyr print`: the CUPS print queues, and a PDF or PNG file or a label
// sent to one.
#include <iostream>
#include <string>
#include <vector>

#include "KYR_kyrbase_labels.h"
#include "KYR_kyrbase_printer.h"
#include "KYR_kyrbase_printqueue.h"
#include "kyr_tool.h"

namespace kyr_tool {
namespace {

using namespace KYR_runtime;
using namespace KYR_kyrbase;

int RunPrinters(const Args& Rest) {
  const Options Opts(Rest, {});
  if (!Opts.Positional().empty()) throw UsageError("printers takes no arguments");
  const std::vector<TPrintQueue> Queues = PrintQueues();
  size_t Width = 0;
  for (const TPrintQueue& Q : Queues) Width = std::max(Width, StringToUtf8(Q.Name).size());
  for (const TPrintQueue& Q : Queues) {
    std::string Line = Q.IsDefault ? "* " : "  ";
    const std::string Name = PrintableText(StringToUtf8(Q.Name));
    Line += Name + std::string(Width - std::min(Width, Name.size()), ' ');
    Line += "  " + StringToUtf8(Q.State.empty() ? String(u"-") : Q.State);
    if (!Q.Description.empty()) Line += "  " + PrintableText(StringToUtf8(Q.Description));
    std::cout << Line << "\n";
  }
  return 0;
}

// The label of a label file drawn through the printer on a page of its own, half an inch
// from the top-left corner, as a 96 dpi screen shows it; the printer's job id.
int32_t PrintLabel(const std::string& File, const String& Queue, const String& Title) {
  TCustomTextLabel L;
  if (!ReadLabelFile(File, {}, L)) throw EKYRError(u"no complete label in the file");
  TPrinter& P = Printer();
  P.SetPixelsPerInch(ScreenPixelsPerInch);
  P.SetPrintQueue(Queue);
  P.SetTitle(Title.empty() ? ExtractFileName(NativeToString(File)) : Title);
  P.BeginDoc();
  const int32_t Margin = ScreenPixelsPerInch / 2;
  const TTextLabelBox Box = TextLabelBox(P.Canvas(), L, 0, 0);
  DrawTextLabel(P.Canvas(), L, Margin - Box.Left, Margin - Box.Top);
  (void)P.EndDoc();
  return P.JobId();
}

// A label file is told by its extension, .xml in any case.
bool IsLabelFile(const std::string& File) {
  return LowerCase(ExtractFileExt(NativeToString(File))) == u".xml";
}

int RunPrint(const Args& Rest) {
  const Options Opts(Rest, {{"--printer", true}, {"--title", true}});
  const Args& P = Opts.Positional();
  if (P.size() != 1) throw UsageError("print takes one FILE");
  const String File = NativeToString(P[0]);
  String Queue = Utf8ToString(Opts.Value("--printer"));
  const String Title = Utf8ToString(Opts.Value("--title"));
  try {
    const int32_t Job =
        IsLabelFile(P[0]) ? PrintLabel(P[0], Queue, Title) : SubmitPrintFile(File, Queue, Title);
    // The job's id names its queue, as lp names it.
    if (Queue.empty()) Queue = DefaultPrintQueue();
    std::cout << StringToUtf8(Queue) << "-" << Job << "\n";
  } catch (const EKYRError& E) {
    // The file first, as every error of the tool reads; a message that names the file
    // already starts with it in quotes.
    std::string Message = E.what();
    const std::string Quoted = "\"" + P[0] + "\": ";
    if (Message.starts_with(Quoted)) Message.erase(0, Quoted.size());
    throw InputError(PrintableName(P[0]) + ": " + Message);
  }
  return 0;
}

[[maybe_unused]] const bool Registered = RegisterCommands({
    {"printers",
     {"printers", "list the print queues of the CUPS server, the default one marked with *",
      RunPrinters,
      "One line per queue: \"*\" for the default queue (the one `kyr print` and `lp` use\n"
      "without --printer), the name, the state (idle, printing, stopped) and the\n"
      "description. The server is the one CUPS clients use: $CUPS_SERVER, client.conf,\n"
      "else the local scheduler.\n\n"
      "example: kyr printers"}},
    {"print",
     {"print FILE [--printer NAME] [--title TEXT]",
      "print a PDF or PNG file or a label file on a CUPS queue; prints the job's id (QUEUE-N)",
      RunPrint,
      "The file goes unchanged to the queue NAME, or to the default queue, as one job\n"
      "named TEXT (default: the file's name). Its first bytes tell whether it is a PDF\n"
      "(sent as application/pdf) or a PNG image (image/png); any other file is refused.\n"
      "A label file (.xml, as kyr label write makes) is drawn through the printer: its\n"
      "first label, as a 96 dpi screen shows it, half an inch from the top-left corner of\n"
      "an A4 page, sent as a PDF. No server, no such queue or no default queue is an error\n"
      "that names what is missing (exit status 2); a label's PDF is then kept in a\n"
      "temporary file that the error names.\n\n"
      "example: kyr print report.pdf --printer office\n"
      "         kyr print peak.xml"}},
});

}  // namespace
}  // namespace kyr_tool
