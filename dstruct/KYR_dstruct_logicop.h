// TLogicOp: how the bit field and the byte matrix merge a second operand into their data.
#pragma once

#include <cstdint>

namespace KYR_dstruct {

// Merges a second operand B into the object's own data A, byte by byte. Any other value
// (cast from an integer) leaves A unchanged.
enum TLogicOp : uint8_t {
  loAND = 0,     // A and B
  loOR = 1,      // A or B
  loXOR = 2,     // A xor B
  loANDNot = 3,  // A and (not B)
  loORNot = 4,   // A or (not B)
  loXORNot = 5,  // A xor (not B)
};

}  // namespace KYR_dstruct
