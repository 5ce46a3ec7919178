// A FIFO whose writer comes late, for tests of readers that must wait for their writer
// as cat does. The constructor makes the FIFO Path; a thread waits a moment, so that the
// reader opens first, then opens the FIFO for writing as soon as a reader has it open,
// writes Data and closes it. A reader that does not wait sees an empty FIFO and is gone
// before the writer comes: the writer then finds no reader and gives up after a while,
// so that such a reader fails the test instead of hanging it.
#pragma once

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>

namespace kyr_test {

class LateFifoWriter {
 public:
  LateFifoWriter(const std::string& Path, std::string Data)
      : FMade(::mkfifo(Path.c_str(), 0600) == 0),
        FThread([this, Path, Data = std::move(Data)] { Run(Path, Data); }) {}
  ~LateFifoWriter() { FThread.join(); }
  LateFifoWriter(const LateFifoWriter&) = delete;
  LateFifoWriter& operator=(const LateFifoWriter&) = delete;

  // Whether the FIFO was made.
  [[nodiscard]] bool Made() const { return FMade; }
  // Whether a reader took all of Data (valid once the reader is done).
  [[nodiscard]] bool Delivered() const { return FDelivered.load(); }

 private:
  void Run(const std::string& Path, const std::string& Data) {
    using namespace std::chrono_literals;
    if (!FMade) return;
    // A reader that leaves early makes the write fail (EPIPE), not end the process.
    sigset_t Set;
    sigemptyset(&Set);
    sigaddset(&Set, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &Set, nullptr);
    std::this_thread::sleep_for(200ms);
    int Fd = -1;
    // Without O_NONBLOCK the open would wait for a reader for ever.
    for (int Try = 0; Try < 1000 && Fd < 0; ++Try) {
      Fd = ::open(Path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (Fd < 0) std::this_thread::sleep_for(20ms);
    }
    if (Fd < 0) return;
    ::fcntl(Fd, F_SETFL, 0);
    FDelivered = ::write(Fd, Data.data(), Data.size()) == static_cast<ssize_t>(Data.size());
    ::close(Fd);
  }

  bool FMade;
  std::atomic<bool> FDelivered{false};
  std::thread FThread;
};

}  // namespace kyr_test
