// The system layer's print-queue calls through libcups. Every call opens its own
// connection to the server (httpConnect2), so that "no server" is told apart from the
// other failures and nothing is kept between calls.
#include "sys_cups.h"

#include <cups/cups.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <system_error>

#include "sys.h"
#include "sys_faults.h"

namespace KYR_runtime::detail::sys {

namespace {

struct THttpClose {
  void operator()(http_t* Http) const { httpClose(Http); }
};
using THttp = std::unique_ptr<http_t, THttpClose>;

struct TDestFree {
  void operator()(cups_dest_t* Dest) const { cupsFreeDests(1, Dest); }
};

// The list cupsGetDests2 hands out, freed at the end of the scope.
struct TDestList {
  int Count = 0;
  cups_dest_t* Dests = nullptr;
  ~TDestList() { cupsFreeDests(Count, Dests); }
};

// Waits up to this long for the server to accept a connection.
constexpr int ConnectTimeoutMs = 30000;

TPrintResult Fail(TPrintStatus Status, std::string Reason) {
  return {Status, std::move(Reason)};
}

std::string LastReason() {
  const char* Text = cupsLastErrorString();
  return Text != nullptr && *Text != '\0' ? Text : "no reason given";
}

std::string ErrnoText(int Err) {
  return std::error_code(Err, std::generic_category()).message();
}

// Why a server on a Unix socket does not answer, in the system's words (libcups reports
// every failed connect as "Host is down"): connects once more by hand.
std::string SocketFailure(const std::string& Path) {
  sockaddr_un Addr{};
  Addr.sun_family = AF_UNIX;
  if (Path.size() >= sizeof Addr.sun_path) return ErrnoText(ENAMETOOLONG);
  Path.copy(Addr.sun_path, Path.size());
  const int Fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (Fd < 0) return ErrnoText(errno);
  const int Rc = ::connect(Fd, reinterpret_cast<const sockaddr*>(&Addr), sizeof Addr);
  const int Err = Rc == 0 ? 0 : errno;
  ::close(Fd);
  return Err != 0 ? ErrnoText(Err) : LastReason();
}

// A connection to the server in Http, or NoServer with the reason.
TPrintResult Connect(THttp& Http) {
  if (const int Err = InjectedFault(TSysOp::Print); Err != 0)
    return Fail(TPrintStatus::NoServer, ErrnoText(Err));
  Http.reset(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                          ConnectTimeoutMs, nullptr));
  if (Http != nullptr) return {};
  const std::string Server = PrintServer();
  return Fail(TPrintStatus::NoServer,
              Server.starts_with('/') ? SocketFailure(Server) : LastReason());
}

std::string DestOption(const cups_dest_t& Dest, const char* Name) {
  const char* Value = cupsGetOption(Name, Dest.num_options, Dest.options);
  return Value != nullptr ? Value : "";
}

std::string StateName(const std::string& Code) {
  if (Code == "3") return "idle";
  if (Code == "4") return "printing";
  if (Code == "5") return "stopped";
  return {};
}

// The destination Queue (the default one when empty) of the server, checked to exist.
TPrintResult FindDest(http_t* Http, const std::string& Queue,
                      std::unique_ptr<cups_dest_t, TDestFree>& Dest) {
  Dest.reset(cupsGetNamedDest(Http, Queue.empty() ? nullptr : Queue.c_str(), nullptr));
  if (Dest != nullptr) return {};
  return Fail(Queue.empty() ? TPrintStatus::NoDefault : TPrintStatus::NoQueue, LastReason());
}

// Streams the open file Fd into the document request. The reason when it stops early:
// the system's for a read, empty when the server stopped taking data (its answer tells).
bool SendFile(http_t* Http, int Fd, std::string& Reason) {
  constexpr int64_t BufferSize = 64 * 1024;
  const std::unique_ptr<char[]> Buffer(new char[BufferSize]);
  for (;;) {
    const TTransfer Got = ReadFull(Fd, Buffer.get(), BufferSize);
    if (Got.Done > 0 && cupsWriteRequestData(Http, Buffer.get(), static_cast<size_t>(Got.Done)) !=
                            HTTP_STATUS_CONTINUE)
      return false;
    if (Got.Error != 0) {
      Reason = ErrnoText(Got.Error);
      return false;
    }
    if (Got.Done < BufferSize) return true;
  }
}

}  // namespace

std::string PrintServer() {
  const char* Server = cupsServer();
  return Server != nullptr ? Server : "";
}

TPrintResult ListPrintDests(std::vector<TPrintDest>& Dests) {
  Dests.clear();
  THttp Http;
  if (TPrintResult R = Connect(Http); R.Status != TPrintStatus::Ok) return R;
  TDestList List;
  List.Count = cupsGetDests2(Http.get(), &List.Dests);
  if (List.Count == 0 && cupsLastError() > IPP_STATUS_OK_CONFLICTING)
    return Fail(TPrintStatus::Failed, LastReason());
  for (int I = 0; I < List.Count; ++I) {
    const cups_dest_t& D = List.Dests[I];
    if (D.instance != nullptr) continue;  // lpoptions instances are option sets, not queues
    Dests.push_back({D.name, D.is_default != 0, DestOption(D, "printer-info"),
                     StateName(DestOption(D, "printer-state"))});
  }
  return {};
}

TPrintResult DefaultPrintDest(std::string& Name) {
  Name.clear();
  THttp Http;
  if (TPrintResult R = Connect(Http); R.Status != TPrintStatus::Ok) return R;
  std::unique_ptr<cups_dest_t, TDestFree> Dest;
  if (TPrintResult R = FindDest(Http.get(), {}, Dest); R.Status != TPrintStatus::Ok) return R;
  Name = Dest->name;
  return {};
}

TPrintResult PrintFile(const std::string& Queue, const std::string& Path, const std::string& Title,
                       const std::string& Format, int32_t& JobId) {
  JobId = 0;
  THttp Http;
  if (TPrintResult R = Connect(Http); R.Status != TPrintStatus::Ok) return R;
  std::unique_ptr<cups_dest_t, TDestFree> Dest;
  if (TPrintResult R = FindDest(Http.get(), Queue, Dest); R.Status != TPrintStatus::Ok) return R;
  const int Fd = OpenExisting(Path, ofRead);
  if (Fd < 0) return Fail(TPrintStatus::Failed, ErrnoText(-Fd));
  const int Job = cupsCreateJob(Http.get(), Dest->name, Title.c_str(), 0, nullptr);
  if (Job == 0) {
    Close(Fd);
    return Fail(TPrintStatus::Failed, LastReason());
  }
  std::string ReadReason;
  bool Sent = false;
  if (cupsStartDocument(Http.get(), Dest->name, Job, Title.c_str(), Format.c_str(), 1) ==
      HTTP_STATUS_CONTINUE)
    Sent = SendFile(Http.get(), Fd, ReadReason);
  Close(Fd);
  // Finishing also reads the server's answer to a document it refused half-way.
  const ipp_status_t Status = cupsFinishDocument(Http.get(), Dest->name);
  if (Sent && Status <= IPP_STATUS_OK_CONFLICTING) {
    JobId = Job;
    return {};
  }
  const std::string Reason = ReadReason.empty() ? LastReason() : ReadReason;
  cupsCancelJob2(Http.get(), Dest->name, Job, 0);
  return Fail(TPrintStatus::Failed, Reason);
}

}  // namespace KYR_runtime::detail::sys
