// The resident memory of this process, for tests that bound the memory an operation
// takes: ResetPeakMemory sets the high-water mark to the current size, PeakMemoryGrowth
// tells how far it rose since. It counts the pages really used, whichever allocator serves
// them (the plain one, AddressSanitizer's, valgrind's), so it works in every build; the
// shadow memory of a sanitizer counts too, so bounds should leave room for it. Linux only
// (/proc/self/clear_refs and /proc/self/status).
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

namespace kyr_test {

// A "Name:  N kB" field of /proc/self/status, in bytes; -1 when missing.
inline int64_t ProcStatusBytes(const std::string& Name) {
  std::ifstream Status("/proc/self/status");
  std::string Line;
  while (std::getline(Status, Line))
    if (Line.rfind(Name + ":", 0) == 0) return std::stoll(Line.substr(Name.size() + 1)) * 1024;
  return -1;
}

class TPeakMemory {
 public:
  TPeakMemory() { Reset(); }
  // Makes the current resident size the high-water mark.
  void Reset() {
    std::ofstream("/proc/self/clear_refs") << "5";
    FStart = ProcStatusBytes("VmRSS");
  }
  // How far the resident size rose above its size at the last Reset.
  int64_t Growth() const { return ProcStatusBytes("VmHWM") - FStart; }

 private:
  int64_t FStart = 0;
};

}  // namespace kyr_test
