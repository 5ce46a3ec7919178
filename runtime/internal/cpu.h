// The processor layer: the CPUID and time-stamp counter instructions and the instruction
// set extensions the library's vector code asks for, read once per process. On a
// processor without CPUID (any architecture but x86) no extension is reported, CPUID
// yields zeros and there is no time-stamp counter. Not part of the public interface.
#pragma once

#include <cstdint>

namespace KYR_runtime::detail {

// The four registers a CPUID query yields.
struct TCpuIdRegs {
  uint32_t EAX = 0;
  uint32_t EBX = 0;
  uint32_t ECX = 0;
  uint32_t EDX = 0;
};

// Instruction set extensions, each usable only when the processor has it and, for the
// AVX family, the operating system saves the registers it uses.
enum class TCpuFeature : uint8_t {
  Popcnt,
  Ssse3,
  Sse41,
  Pclmul,
  VPclmulqdq,
  Avx512F,
  Avx512VL,
  Avx512BW,
  Sha,
  Count
};

// True when the processor offers Feature.
[[nodiscard]] bool CpuHas(TCpuFeature Feature);

// True when the processor has CPUID.
[[nodiscard]] bool HasCpuId();
// Executes CPUID for Leaf and SubLeaf with no checks; all zero where there is no CPUID.
[[nodiscard]] TCpuIdRegs RawCpuId(uint32_t Leaf, uint32_t SubLeaf = 0);
// True where the time-stamp counter can be read.
[[nodiscard]] bool HasTimeStampCounter();
// The time-stamp counter; 0 where there is none.
[[nodiscard]] uint64_t ReadTimeStampCounter();

// For tests: while a TNoCpuIdScope lives, this process behaves as on a processor without
// CPUID (and so without a time-stamp counter or any extension), which shows the paths
// taken on other architectures. Scopes nest; not for use while other threads run.
class TNoCpuIdScope {
 public:
  TNoCpuIdScope();
  ~TNoCpuIdScope();
  TNoCpuIdScope(const TNoCpuIdScope&) = delete;
  TNoCpuIdScope& operator=(const TNoCpuIdScope&) = delete;
};

}  // namespace KYR_runtime::detail
