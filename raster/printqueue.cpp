// Print queues over the system layer's libcups calls.
#include "KYR_kyrbase_printqueue.h"

#include <array>

#include "runtime/sys/sys.h"
#include "runtime/sys/sys_cups.h"

using namespace KYR_runtime;
namespace sys = KYR_runtime::detail::sys;

namespace KYR_kyrbase {

namespace {

String Quoted(const String& S) {
  return u"\"" + S + u"\"";
}

String ServerName() {
  return Quoted(Utf8ToString(sys::PrintServer()));
}

// Raises the error of a failed call; Queue names the queue asked for (empty: the
// default one), Action says what was being done for a refused request.
void Check(const sys::TPrintResult& R, const String& Queue, const String& Action) {
  const String Reason = Utf8ToString(R.Reason);
  switch (R.Status) {
    case sys::TPrintStatus::Ok:
      return;
    case sys::TPrintStatus::NoServer:
      throw EKYRError(u"Print server " + ServerName() + u" cannot be reached: " + Reason);
    case sys::TPrintStatus::NoQueue:
      throw EKYRError(u"Print queue " + Quoted(Queue) + u" does not exist on print server " +
                      ServerName() + u": " + Reason);
    case sys::TPrintStatus::NoDefault:
      throw EKYRError(u"No default print queue is set on print server " + ServerName() + u": " +
                      Reason);
    case sys::TPrintStatus::Failed:
      throw EKYRError(Action + u": " + Reason);
  }
}

// The document format of the file, told by its first bytes: "application/pdf" or
// "image/png"; raises EKYRError for any other file.
std::string DocumentFormat(const String& FileName) {
  std::array<uint8_t, 8> Head{};
  int32_t Got = 0;
  {
    TFileStream File(FileName, fmOpenRead | fmShareDenyNone);
    Got = File.Read(Head.data(), static_cast<int32_t>(Head.size()));
  }
  constexpr std::array<uint8_t, 8> Png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (Got == 8 && Head == Png) return "image/png";
  if (Got >= 5 && std::string_view(reinterpret_cast<const char*>(Head.data()), 5) == "%PDF-")
    return "application/pdf";
  throw EKYRError(Quoted(FileName) + u": not a PDF file or PNG image");
}

}  // namespace

std::vector<TPrintQueue> PrintQueues() {
  std::vector<sys::TPrintDest> Dests;
  Check(sys::ListPrintDests(Dests), {}, u"Listing the print queues failed");
  std::vector<TPrintQueue> Queues;
  Queues.reserve(Dests.size());
  for (const sys::TPrintDest& D : Dests)
    Queues.push_back(
        {Utf8ToString(D.Name), D.IsDefault, Utf8ToString(D.Info), Utf8ToString(D.State)});
  return Queues;
}

String DefaultPrintQueue() {
  std::string Name;
  Check(sys::DefaultPrintDest(Name), {}, u"Asking for the default print queue failed");
  return Utf8ToString(Name);
}

int32_t SubmitPrintFile(const String& FileName, const String& QueueName, const String& Title) {
  const std::string Format = DocumentFormat(FileName);
  const String JobName = Title.empty() ? ExtractFileName(FileName) : Title;
  int32_t JobId = 0;
  const String Target =
      QueueName.empty() ? String(u"the default print queue") : u"print queue " + Quoted(QueueName);
  Check(sys::PrintFile(StringToUtf8(QueueName), sys::NativeName(FileName), StringToUtf8(JobName),
                       Format, JobId),
        QueueName, u"Printing " + Quoted(FileName) + u" on " + Target + u" failed");
  return JobId;
}

}  // namespace KYR_kyrbase
