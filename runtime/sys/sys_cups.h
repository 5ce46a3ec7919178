// The system layer's print-queue calls, through libcups: the destinations a CUPS server
// offers, its default one, and print jobs. Connecting to the server goes through the
// fault plan (TSysOp::Print), so that tests can make the server unreachable.
//
// Not installed; internal to the library.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace KYR_runtime::detail::sys {

// What went wrong with a print-queue call.
enum class TPrintStatus : uint8_t {
  Ok,
  NoServer,   // the print server cannot be reached
  NoQueue,    // the server has no destination of that name
  NoDefault,  // no default destination is set
  Failed      // the server or the file refused the request
};

// The outcome of a call: the status and, unless Ok, the reason as CUPS (or the system)
// gives it, in UTF-8.
struct TPrintResult {
  TPrintStatus Status = TPrintStatus::Ok;
  std::string Reason;
};

// A print destination (a CUPS queue or class).
struct TPrintDest {
  std::string Name;
  bool IsDefault = false;
  std::string Info;   // the description the administrator gave (printer-info)
  std::string State;  // "idle", "printing" or "stopped"; empty when the server tells none
};

// The print server libcups talks to: $CUPS_SERVER, the ServerName of client.conf, or
// the local default (a path for a Unix socket, else a host name).
[[nodiscard]] std::string PrintServer();

// The destinations of the print server, in its order; the default one (as `lp` chooses
// it: $LPDEST, $PRINTER, lpoptions, else the server's) is marked.
[[nodiscard]] TPrintResult ListPrintDests(std::vector<TPrintDest>& Dests);

// The name of the default destination in Name.
[[nodiscard]] TPrintResult DefaultPrintDest(std::string& Name);

// Sends the file at Path to the destination Queue (the default one when empty) as one
// job named Title, with the document format Format (a MIME type such as
// "application/pdf"), and returns its id in JobId. A file that cannot be read fails
// with the system's reason, and the job created for it is cancelled.
[[nodiscard]] TPrintResult PrintFile(const std::string& Queue, const std::string& Path,
                                     const std::string& Title, const std::string& Format,
                                     int32_t& JobId);

}  // namespace KYR_runtime::detail::sys
