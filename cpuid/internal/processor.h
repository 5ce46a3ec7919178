// The processor-query layer of KYR_cpuid: the runtime's CPUID and time-stamp counter
// access, and the pure rules the public functions apply to what they return (leaf
// acceptance, signature fields, brand text).
#pragma once

#include <cstdint>

#include "KYR_runtime.h"
#include "runtime/internal/cpu.h"

namespace KYR_cpuid::detail {

using KYR_runtime::String;

// The instructions, from the runtime's processor layer.
using KYR_runtime::detail::HasCpuId;
using KYR_runtime::detail::HasTimeStampCounter;
using KYR_runtime::detail::RawCpuId;
using KYR_runtime::detail::ReadTimeStampCounter;
using KYR_runtime::detail::TCpuIdRegs;

inline constexpr uint32_t FirstExtendedLeaf = 0x80000000u;

// Whether a processor whose highest standard leaf is MaxStandard and highest extended
// leaf is MaxExtended offers Leaf. A processor without extended leaves reports a value
// below 80000000 hex for MaxExtended.
[[nodiscard]] constexpr bool LeafAccepted(uint32_t Leaf, uint32_t MaxStandard,
                                          uint32_t MaxExtended) {
  if (Leaf < FirstExtendedLeaf) return Leaf <= MaxStandard;
  return MaxExtended >= FirstExtendedLeaf && Leaf <= MaxExtended;
}

// The fields of a processor signature (EAX of leaf 1), raw.
struct TSignatureFields {
  int32_t Stepping = 0;  // bits 0-3
  int32_t Model = 0;     // bits 4-7
  int32_t Family = 0;    // bits 8-11
  int32_t Type = 0;      // bits 12-13
  int32_t ExModel = 0;   // bits 16-19
  int32_t ExFamily = 0;  // bits 20-27
};

[[nodiscard]] constexpr TSignatureFields DecodeSignature(uint32_t Signature) {
  TSignatureFields F;
  F.Stepping = static_cast<int32_t>(Signature & 15);
  F.Model = static_cast<int32_t>((Signature >> 4) & 15);
  F.Family = static_cast<int32_t>((Signature >> 8) & 15);
  F.Type = static_cast<int32_t>((Signature >> 12) & 3);
  F.ExModel = static_cast<int32_t>((Signature >> 16) & 15);
  F.ExFamily = static_cast<int32_t>((Signature >> 20) & 255);
  return F;
}

// The four bytes of a register as characters, lowest byte first.
[[nodiscard]] String RegisterText(uint32_t Reg);

// The market name from the 48-character brand text: characters with codes up to 32 cut
// from the start and then from the end; "unknown" when a control character remains.
[[nodiscard]] String MarketNameFromBrand(const String& Brand);

}  // namespace KYR_cpuid::detail
