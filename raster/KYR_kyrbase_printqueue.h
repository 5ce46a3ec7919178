// The print queues of the CUPS print server: the list, the default queue, and sending a
// PDF or PNG file to a queue. The server is the one libcups chooses: $CUPS_SERVER, the
// ServerName of ~/.cups/client.conf or /etc/cups/client.conf, else the local scheduler.
#pragma once

#include <cstdint>
#include <vector>

#include "KYR_kyrbase_core.h"

namespace KYR_kyrbase {

using KYR_runtime::String;

// A print queue (a CUPS printer or class).
struct TPrintQueue {
  // The queue's name, as lp -d takes it.
  String Name;
  // True for the queue `lp` prints to without a name: $LPDEST, $PRINTER, the default of
  // the lpoptions files, else the server's default.
  bool IsDefault = false;
  // The administrator's description; may be empty.
  String Description;
  // "idle", "printing" or "stopped"; empty when the server does not tell.
  String State;
};

// The queues of the print server, in the server's order. Raises EKYRError naming the
// server, with CUPS's reason, when the server cannot be reached.
[[nodiscard]] std::vector<TPrintQueue> PrintQueues();

// The name of the default queue. Raises EKYRError when the server cannot be reached or
// no default queue is set, with CUPS's reason.
[[nodiscard]] String DefaultPrintQueue();

// Sends the file FileName as one print job to the queue QueueName (the default queue
// when empty), under the job name Title (the file's name when empty), and returns the
// job's id. The file must be a PDF or a PNG image (told by its first bytes), and goes as
// application/pdf or image/png. Raises EKYRError naming what is missing (the server, the
// queue, a default queue) or what refused the job, with CUPS's reason; a file of another
// kind raises EKYRError '"FileName": not a PDF file or PNG image', and one that cannot be
// opened the runtime's EFOpenError. A file that fails while it is sent cancels its job:
// nothing is printed in part.
int32_t SubmitPrintFile(const String& FileName, const String& QueueName = {},
                        const String& Title = {});

}  // namespace KYR_kyrbase
