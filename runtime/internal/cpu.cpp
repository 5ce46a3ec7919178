// CPUID, the time-stamp counter and the extension flags, with the x86 and other
// processors told apart at compile time.
#include "cpu.h"

#include <atomic>
#include <bitset>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#include <x86intrin.h>
#endif

namespace KYR_runtime::detail {

namespace {

// The number of live TNoCpuIdScope objects.
std::atomic<int> NoCpuIdScopes{0};

bool CpuIdHidden() {
  return NoCpuIdScopes.load(std::memory_order_relaxed) > 0;
}

using TFeatureSet = std::bitset<static_cast<size_t>(TCpuFeature::Count)>;

#if defined(__i386__) || defined(__x86_64__)

constexpr bool IsX86 = true;

bool ProcessorHasCpuId() {
  // On 32-bit x86 the compiler's helper first flips the ID flag (bit 21) of EFLAGS and
  // reports 0 when it does not stick; every processor with CPUID offers leaf 1, so 0
  // means no CPUID.
  return __get_cpuid_max(0, nullptr) != 0;
}

TCpuIdRegs ExecuteCpuId(uint32_t Leaf, uint32_t SubLeaf) {
  TCpuIdRegs R;
  __cpuid_count(Leaf, SubLeaf, R.EAX, R.EBX, R.ECX, R.EDX);
  return R;
}

// The register state the operating system saves (XCR0); 0 without OSXSAVE.
uint64_t SavedStates(const TCpuIdRegs& Leaf1) {
  constexpr uint32_t OsXsave = 1u << 27;
  if ((Leaf1.ECX & OsXsave) == 0) return 0;
  uint32_t Low = 0, High = 0;
  __asm__("xgetbv" : "=a"(Low), "=d"(High) : "c"(0));
  return (uint64_t{High} << 32) | Low;
}

// The extensions, decided as the compiler's own runtime test decides them: the AVX
// family only where the operating system saves the vector registers.
TFeatureSet ReadFeatures() {
  TFeatureSet F;
  if (!ProcessorHasCpuId()) return F;
  auto Set = [&F](TCpuFeature Feature, uint32_t Reg, int Bit) {
    if ((Reg >> Bit) & 1u) F.set(static_cast<size_t>(Feature));
  };
  const uint32_t MaxLeaf = ExecuteCpuId(0, 0).EAX;
  const TCpuIdRegs L1 = ExecuteCpuId(1, 0);
  Set(TCpuFeature::Ssse3, L1.ECX, 9);
  Set(TCpuFeature::Pclmul, L1.ECX, 1);
  Set(TCpuFeature::Sse41, L1.ECX, 19);
  Set(TCpuFeature::Popcnt, L1.ECX, 23);
  if (MaxLeaf < 7) return F;
  const TCpuIdRegs L7 = ExecuteCpuId(7, 0);
  Set(TCpuFeature::Sha, L7.EBX, 29);
  const uint64_t States = SavedStates(L1);
  constexpr uint64_t SseYmm = 0x6;   // XMM and YMM state
  constexpr uint64_t Avx512 = 0xE0;  // opmask, ZMM0-15 upper halves, ZMM16-31
  if ((States & SseYmm) != SseYmm) return F;
  Set(TCpuFeature::VPclmulqdq, L7.ECX, 10);
  if ((States & Avx512) != Avx512) return F;
  Set(TCpuFeature::Avx512F, L7.EBX, 16);
  Set(TCpuFeature::Avx512BW, L7.EBX, 30);
  Set(TCpuFeature::Avx512VL, L7.EBX, 31);
  return F;
}

#else

constexpr bool IsX86 = false;

bool ProcessorHasCpuId() {
  return false;
}

TCpuIdRegs ExecuteCpuId(uint32_t, uint32_t) {
  return {};
}

TFeatureSet ReadFeatures() {
  return {};
}

#endif

const TFeatureSet& Features() {
  static const TFeatureSet F = ReadFeatures();
  return F;
}

}  // namespace

bool CpuHas(TCpuFeature Feature) {
  return !CpuIdHidden() && Features().test(static_cast<size_t>(Feature));
}

bool HasCpuId() {
  static const bool Has = ProcessorHasCpuId();
  return Has && !CpuIdHidden();
}

TCpuIdRegs RawCpuId(uint32_t Leaf, uint32_t SubLeaf) {
  if (!HasCpuId()) return {};
  return ExecuteCpuId(Leaf, SubLeaf);
}

bool HasTimeStampCounter() {
  return IsX86 && !CpuIdHidden();
}

uint64_t ReadTimeStampCounter() {
#if defined(__i386__) || defined(__x86_64__)
  if (HasTimeStampCounter()) return __rdtsc();
#endif
  return 0;
}

TNoCpuIdScope::TNoCpuIdScope() {
  NoCpuIdScopes.fetch_add(1, std::memory_order_relaxed);
}

TNoCpuIdScope::~TNoCpuIdScope() {
  NoCpuIdScopes.fetch_sub(1, std::memory_order_relaxed);
}

}  // namespace KYR_runtime::detail
