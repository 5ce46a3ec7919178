// A private CUPS print server for tests: cupsd runs as a child process with its whole
// configuration, spool, state and logs in a temporary directory, listening on a Unix
// socket there only (no network port). While the fixture lives, libcups clients of this
// process and of its children (CUPS_SERVER, CUPS_SERVERROOT) talk to it; at the end it
// stops cupsd and restores the environment; a test process that dies takes its cupsd
// with it.
//
// Queues print to a file: their device is file://PATH and their PPD passes PDF and PNG
// documents through unchanged (the gziptoany filter copies its input). A raw queue
// (lpadmin -m raw) would not do: CUPS 2.4 runs no process for a single document on a raw
// queue with a file device, and the job "completes" without writing anything.
//
// Needs cupsd and lpadmin (Debian cups, cups-client). Started by root, cupsd runs its
// filters as the user lp, so the directory is opened to others for reading (0755);
// started by another user, it runs them as that user, and needs no User or Group setting.
#pragma once

#include <cups/cups.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "TempDir.h"

namespace kyr_test {

class CupsServer {
 public:
  // Starts cupsd and waits until its socket accepts connections; Error() tells why not.
  CupsServer() {
    ::chmod(FDir.Path().c_str(), 0755);
    for (const char* Sub : {"spool", "cache", "state", "tmp", "log"}) FDir.MakeDir(Sub);
    FDir.Write("cupsd.conf", CupsdConf());
    FDir.Write("cups-files.conf", CupsFilesConf());
    FDir.Write("file-printer.ppd", FilePrinterPpd());
    SaveEnv();
    ::setenv("CUPS_SERVER", Socket().c_str(), 1);
    // No client.conf or lpoptions of the machine, and no default from the environment.
    ::setenv("CUPS_SERVERROOT", FDir.File("client").c_str(), 1);
    ::unsetenv("PRINTER");
    ::unsetenv("LPDEST");
    // libcups keeps the server it found first; forget it.
    cupsSetServer(nullptr);
    Start();
  }

  ~CupsServer() {
    Stop();
    RestoreEnv();
    cupsSetServer(nullptr);
  }
  CupsServer(const CupsServer&) = delete;
  CupsServer& operator=(const CupsServer&) = delete;

  // Empty when the server runs; else what went wrong, with the end of its log.
  const std::string& Error() const { return FError; }
  const TempDir& Dir() const { return FDir; }
  std::string Socket() const { return FDir.File("cupsd.sock"); }

  // Adds the enabled queue Name whose device writes OutputFile (replaced by each job),
  // described as Info, and makes it the default one when asked. Empty, or lpadmin's
  // complaint.
  std::string AddQueue(const std::string& Name, const std::string& OutputFile,
                       bool MakeDefault = false, const std::string& Info = "") {
    std::string Command = "lpadmin -h '" + Socket() + "' -p '" + Name + "' -E -v 'file://" +
                          OutputFile + "' -P '" + FDir.File("file-printer.ppd") + "'";
    if (!Info.empty()) Command += " -D '" + Info + "'";
    std::string Failure = Run(Command);
    // lpadmin takes -d before it creates the queue: a call of its own.
    if (Failure.empty() && MakeDefault)
      Failure = Run("lpadmin -h '" + Socket() + "' -d '" + Name + "'");
    return Failure;
  }

  // Makes the queue Name refuse new jobs (cupsreject). Empty, or the complaint.
  std::string RejectJobs(const std::string& Name) {
    return Run("cupsreject -h '" + Socket() + "' '" + Name + "'");
  }

  // Waits (up to 30 s) until the job has ended; its final state (IPP_JSTATE_COMPLETED
  // when it printed), or nothing when it did not end in time.
  std::optional<ipp_jstate_t> WaitForJob(int JobId) const {
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < Deadline) {
      if (const auto State = JobState(JobId); State && *State >= IPP_JSTATE_CANCELED) return State;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return std::nullopt;
  }

  // The last lines of cupsd's error log, for failure messages.
  std::string LogTail() const {
    const std::string Log = FDir.Read("log/error_log");
    return Log.size() > 3000 ? Log.substr(Log.size() - 3000) : Log;
  }

 private:
  std::string CupsdConf() const {
    return "Listen " + Socket() +
           "\n"
           "LogLevel debug\n"
           "Browsing No\n"
           "WebInterface No\n"
           "DefaultAuthType None\n"
           "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
           // Every operation open to every local client: nothing to authenticate.
           "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
  }

  std::string CupsFilesConf() const {
    return "ServerRoot " + FDir.Path() + "\nRequestRoot " + FDir.File("spool") + "\nCacheDir " +
           FDir.File("cache") + "\nStateDir " + FDir.File("state") + "\nTempDir " +
           FDir.File("tmp") + "\nAccessLog " + FDir.File("log/access_log") + "\nErrorLog " +
           FDir.File("log/error_log") + "\nPageLog " + FDir.File("log/page_log") + "\nPrintcap " +
           FDir.File("printcap") + "\nFileDevice Yes\n";
  }

  static std::string FilePrinterPpd() {
    return R"PPD(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "KYRFILE.PPD"
*Manufacturer: "KYR"
*Product: "(KYR file printer)"
*ModelName: "KYR file printer"
*ShortNickName: "KYR file printer"
*NickName: "KYR file printer"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: True
*DefaultColorSpace: RGB
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsVersion: 2.4
*cupsFilter2: "application/pdf application/pdf 0 gziptoany"
*cupsFilter2: "image/png image/png 0 gziptoany"
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4/A4: "0 0 595 842"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
)PPD";
  }

  void Start() {
    const std::string Out = FDir.File("log/cupsd.out");
    const std::string Conf = FDir.File("cupsd.conf"), Files = FDir.File("cups-files.conf");
    FPid = ::fork();
    if (FPid < 0) {
      FError = std::string("fork: ") + std::strerror(errno);
      return;
    }
    if (FPid == 0) {
      // A test that crashes takes its server with it.
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      const int Fd = ::open(Out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (Fd >= 0) {
        ::dup2(Fd, 1);
        ::dup2(Fd, 2);
      }
      ::execlp("cupsd", "cupsd", "-f", "-c", Conf.c_str(), "-s", Files.c_str(), nullptr);
      ::_exit(127);
    }
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < Deadline) {
      int Status = 0;
      if (::waitpid(FPid, &Status, WNOHANG) == FPid) {
        FPid = -1;
        FError = "cupsd ended at start (status " + std::to_string(Status) +
                 "): " + FDir.Read("log/cupsd.out") + LogTail();
        return;
      }
      if (Accepts()) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    FError = "cupsd did not open " + Socket() + " within 20 s: " + LogTail();
  }

  void Stop() {
    if (FPid <= 0) return;
    ::kill(FPid, SIGTERM);
    for (int I = 0; I < 500; ++I) {
      if (::waitpid(FPid, nullptr, WNOHANG) == FPid) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(FPid, SIGKILL);
    ::waitpid(FPid, nullptr, 0);
  }

  bool Accepts() const {
    const int Fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (Fd < 0) return false;
    sockaddr_un Addr{};
    Addr.sun_family = AF_UNIX;
    const std::string Path = Socket();
    std::strncpy(Addr.sun_path, Path.c_str(), sizeof Addr.sun_path - 1);
    const bool Ok = ::connect(Fd, reinterpret_cast<const sockaddr*>(&Addr), sizeof Addr) == 0;
    ::close(Fd);
    return Ok;
  }

  std::optional<ipp_jstate_t> JobState(int JobId) const {
    http_t* Http = httpConnect2(Socket().c_str(), ippPort(), nullptr, AF_UNSPEC,
                                HTTP_ENCRYPTION_NEVER, 1, 5000, nullptr);
    if (Http == nullptr) return std::nullopt;
    cups_job_t* Jobs = nullptr;
    const int Count = cupsGetJobs2(Http, &Jobs, nullptr, 0, CUPS_WHICHJOBS_ALL);
    std::optional<ipp_jstate_t> State;
    for (int I = 0; I < Count; ++I)
      if (Jobs[I].id == JobId) State = Jobs[I].state;
    cupsFreeJobs(Count, Jobs);
    httpClose(Http);
    return State;
  }

  // Runs a shell command; empty on success, else its output and status.
  std::string Run(const std::string& Command) const {
    const std::string Out = FDir.File("log/command.out");
    const int Raw = std::system((Command + " >'" + Out + "' 2>&1").c_str());
    if (WIFEXITED(Raw) && WEXITSTATUS(Raw) == 0) return "";
    return Command + " failed (" + std::to_string(Raw) + "): " + FDir.Read("log/command.out");
  }

  void SaveEnv() {
    for (const char* Name : {"CUPS_SERVER", "CUPS_SERVERROOT", "PRINTER", "LPDEST"}) {
      const char* Value = std::getenv(Name);
      FSavedEnv.push_back({Name, Value ? std::optional<std::string>(Value) : std::nullopt});
    }
  }

  void RestoreEnv() {
    for (const auto& [Name, Value] : FSavedEnv) {
      if (Value)
        ::setenv(Name.c_str(), Value->c_str(), 1);
      else
        ::unsetenv(Name.c_str());
    }
  }

  TempDir FDir;
  pid_t FPid = -1;
  std::string FError;
  std::vector<std::pair<std::string, std::optional<std::string>>> FSavedEnv;
};

}  // namespace kyr_test
