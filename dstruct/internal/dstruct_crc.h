// The CRC engines behind the public CRC functions. CRC-32 has several paths that give
// the same register: byte by byte through the table, slicing by 16 (the portable
// path), and folding with carry-less multiplication on x86-64 (PCLMULQDQ over 128-bit
// lanes, VPCLMULQDQ over 512-bit lanes with AVX-512). Tests name a path to check each.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace KYR_dstruct::detail {

enum class TCrc32Path {
  Auto,      // the fastest path the processor has
  Bytewise,  // one table lookup per byte
  Slicing,   // slicing by 16: the portable path
  Clmul,     // PCLMULQDQ (x86-64 with SSE4.1)
  VClmul,    // VPCLMULQDQ on 512-bit registers (AVX-512)
};

// True when this processor (and build) can run Path.
bool Crc32PathAvailable(TCrc32Path Path);
// The register after N bytes at P, starting from Reg. An unavailable path falls back to
// the portable one.
uint32_t Crc32Update(uint32_t Reg, const uint8_t* P, size_t N, TCrc32Path Path);

// The register after N bytes at P, starting from Reg (polynomial 1021, MSB first).
uint16_t Crc16Update(uint16_t Reg, const uint8_t* P, size_t N);

// The 256-entry tables: CRC-16 (polynomial 1021, MSB first) and CRC-32 (reflected
// polynomial EDB88320).
const std::array<uint16_t, 256>& Crc16Table();
const std::array<uint32_t, 256>& Crc32Table();

#if defined(__x86_64__)
// Folding paths; each takes a multiple of 16 bytes, at least 64 (Clmul) or 256
// (VClmul), and returns the register after them.
uint32_t Crc32Clmul(uint32_t Reg, const uint8_t* P, size_t N);
uint32_t Crc32VClmul(uint32_t Reg, const uint8_t* P, size_t N);
#endif

}  // namespace KYR_dstruct::detail
