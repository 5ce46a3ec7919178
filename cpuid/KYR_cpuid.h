// CPU identification: whether the processor has the identification instruction (CPUID),
// its vendor, signature and signature fields, feature bits, brand name, a serial-number
// text, the number of processors, the historic floating-point division fault, and an
// estimate of the clock rate from the time-stamp counter.
//
// Platform: the queries use the compiler's CPUID and time-stamp intrinsics on x86 and
// x86-64. Elsewhere the module builds, CPU_IDSupport is false and every query (CPU_Speed
// included) raises EKYRCpuIdError with "Cannot acquire CPU information (CPUID not
// supported)"; CPU_Count and CPU_FDIVBugPresent work everywhere.
//
// Threads: the functions keep no state between or during calls, so any thread may call
// them at any time.
//
// Leaves: a standard leaf (below 80000000 hex) is accepted up to the highest standard
// leaf (EAX of leaf 0), an extended leaf up to the highest extended leaf (EAX of leaf
// 80000000 hex); any other leaf raises "CPUID: execution level not supported". The
// sub-leaf register ECX is 0 for every query.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "KYR_kyrbase_core.h"

namespace KYR_cpuid {

using KYR_runtime::String;

// Raised when CPU identification is not available: no CPUID instruction, or a leaf the
// processor does not offer.
class EKYRCpuIdError : public KYR_kyrbase::EKYRError {
 public:
  using EKYRError::EKYRError;
};

// The feature bits of CPU_FeatureSet (EDX of leaf 1); the ordinal is the bit number.
enum TCPUFeatures : uint8_t {
  cpuft_fpu,
  cpuft_vme,
  cpuft_de,
  cpuft_pse,
  cpuft_tsc,
  cpuft_msr,
  cpuft_pae,
  cpuft_mce,
  cpuft_cx8,
  cpuft_apic,
  cpuft_sepamd,
  cpuft_sep,
  cpuft_mtrr,
  cpuft_pge,
  cpuft_mca,
  cpuft_cmov,
  cpuft_pat,
  cpuft_pse36,
  cpuft_serial,
  cpuft_clflush,
  cpuft_reserved1,
  cpuft_dts,
  cpuft_acpi,
  cpuft_mmx,
  cpuft_xsr,
  cpuft_simd,
  cpuft_simd2,
  cpuft_ss,
  cpuft_reserved2,
  cpuft_tm,
  cpuft_ia64,
  cpuft_3dnow,
};

// The description of each feature bit, indexed by TCPUFeatures.
inline constexpr std::array<std::u16string_view, 32> CPUFeatureNames = {
    u"Floating Point Unit",
    u"V86 Mode Extensions",
    u"Debug Extensions - I/O breakpoints supported",
    u"Page Size Extensions (4 MB pages supported)",
    u"Time Stamp Counter and RDTSC instruction are available",
    u"Model Specific Registers",
    u"Physical Address Extensions (36-bit address, 2MB pages)",
    u"Machine Check Exception supported",
    u"Compare Exchange Eight Byte instruction available",
    u"Local APIC present (multiprocessor operation support)",
    u"Fast system calls (AMD only)",
    u"Fast system calls",
    u"Memory Type Range Registers",
    u"Page Global Enable",
    u"Machine Check Architecture",
    u"Conditional MOVe instructions",
    u"Page Attribute Table",
    u"36 bit Page Size Extensions",
    u"Processor Serial Number",
    u"Cache Flush",
    u"reserved",
    u"Debug Trace Store",
    u"ACPI support",
    u"MultiMedia Extensions",
    u"FXSAVE and FXRSTOR instructions",
    u"SSE instructions",
    u"SSE2 (WNI) instructions",
    u"self snoop",
    u"reserved",
    u"Automatic clock control",
    u"IA64 instructions",
    u"3DNow! instructions available",
};

// True when the processor has the CPUID instruction (always on x86-64, never elsewhere
// than on x86).
[[nodiscard]] bool CPU_IDSupport();

// The 12-character vendor text of leaf 0 (EBX, EDX, ECX), e.g. GenuineIntel.
[[nodiscard]] String CPU_VendorString();

// The processor signature: EAX of leaf 1.
[[nodiscard]] uint32_t CPU_Signature();
// The feature bits: EDX of leaf 1 (bit numbers as TCPUFeatures).
[[nodiscard]] uint32_t CPU_FeatureSet();
// The extended feature bits: EDX of leaf 80000001 hex.
[[nodiscard]] uint32_t CPU_ExtendedFeatureSet();
// The brand index: bits 0 to 7 of EBX of leaf 1.
[[nodiscard]] int32_t CPU_BrandID();

// The signature's fields, raw (family and extended family, model and extended model are
// never combined); each reads the signature anew. Type: bits 12-13 (0..3).
[[nodiscard]] int32_t CPU_Type();
// True when the processor type is 1 (an OverDrive processor).
[[nodiscard]] bool CPU_OverDrive();
// Family: bits 8-11 (0..15).
[[nodiscard]] int32_t CPU_Family();
// Extended family: bits 20-27 (0..255).
[[nodiscard]] int32_t CPU_ExFamily();
// Model: bits 4-7 (0..15).
[[nodiscard]] int32_t CPU_Model();
// Extended model: bits 16-19 (0..15).
[[nodiscard]] int32_t CPU_ExModel();
// Stepping: bits 0-3 (0..15).
[[nodiscard]] int32_t CPU_Stepping();

// True when the floating-point unit divides wrongly: ((x / y) * y) - x for x = 4195835
// and y = 3145727 is not 0 (the historic Pentium division fault).
[[nodiscard]] bool CPU_FDIVBugPresent();

// 24 upper-case hexadecimal digits: EAX, EDX and ECX of leaf 1, 8 digits each. This is
// the signature followed by the feature registers, not a number unique to the processor.
[[nodiscard]] String CPU_SerialNumber();

// The brand name of leaves 80000002 to 80000004 hex, without the blanks and NUL
// characters around it; "unknown" when it holds a control character.
[[nodiscard]] String CPU_MarketName();

// The number of processors online.
[[nodiscard]] int32_t CPU_Count();

// The rate of the time-stamp counter in MHz (the nominal clock rate on processors with a
// constant-rate counter), measured against the monotonic clock over MilliSecs
// milliseconds and divided by the time actually measured. The calling thread runs at the
// highest priority the process may give it (real-time where permitted, else the lowest
// nice value allowed) and gets its scheduling back before the function returns. Blocks
// for MilliSecs; MilliSecs = 0 raises EKYRCpuIdError.
[[nodiscard]] float CPU_Speed(uint32_t MilliSecs);

}  // namespace KYR_cpuid
