#include "processor.h"

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#include <x86intrin.h>
#endif

namespace KYR_cpuid::detail {

#if defined(__i386__) || defined(__x86_64__)

// On 32-bit x86 the compiler's helper first flips the ID flag (bit 21) of EFLAGS and
// reports 0 when it does not stick; every processor with CPUID offers leaf 1, so 0 means
// no CPUID.
bool HasCpuId() {
  return __get_cpuid_max(0, nullptr) != 0;
}

TCpuIdRegs RawCpuId(uint32_t Leaf) {
  TCpuIdRegs R;
  __cpuid_count(Leaf, 0, R.EAX, R.EBX, R.ECX, R.EDX);
  return R;
}

bool HasTimeStampCounter() {
  return true;
}

uint64_t ReadTimeStampCounter() {
  return __rdtsc();
}

#else

bool HasCpuId() {
  return false;
}

TCpuIdRegs RawCpuId(uint32_t) {
  return {};
}

bool HasTimeStampCounter() {
  return false;
}

uint64_t ReadTimeStampCounter() {
  return 0;
}

#endif

String RegisterText(uint32_t Reg) {
  String S(4, u'\0');
  for (int I = 0; I < 4; ++I) S[I] = static_cast<KYR_runtime::Char>((Reg >> (8 * I)) & 0xFF);
  return S;
}

String MarketNameFromBrand(const String& Brand) {
  size_t First = 0;
  size_t Last = Brand.size();
  while (First < Last && Brand[First] <= u' ') ++First;
  while (Last > First && Brand[Last - 1] <= u' ') --Last;
  for (size_t I = First; I < Last; ++I)
    if (Brand[I] < u' ') return u"unknown";
  return Brand.substr(First, Last - First);
}

}  // namespace KYR_cpuid::detail
