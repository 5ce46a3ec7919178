// TStringArray's reading of its cells and string pool, inline for the sorts' innermost
// loops and the CSV writer. A reference holds the pool block (1-based) in its high 16 bits
// and the offset of the text's length byte (1-based) in its low 16 bits; 0 stands for the
// empty text.
#pragma once

#include <string_view>

#include "KYR_dstruct_stringarray.h"
#include "runtime/internal/assert.h"

namespace KYR_dstruct {

inline std::string_view TStringArray::RefBytes(uint32_t ARef) const {
  constexpr uint32_t BlockSize = PoolBlockSize;
  const uint32_t Block = ARef >> 16;
  const uint32_t Offset = ARef & 0xFFFF;
  if (Block == 0 || Offset == 0) return {};
  KYR_ASSERT(Block <= static_cast<uint32_t>(FNumPoolAddr) && Offset <= BlockSize,
             "a text reference lies inside the pool");
  if (Block > static_cast<uint32_t>(FNumPoolAddr) || Offset > BlockSize) return {};
  const uint8_t* P = FStgPool[Block - 1]->data() + (Offset - 1);
  // A text never reaches past its block; the bound only guards the read.
  KYR_ASSERT(P[0] <= BlockSize - Offset, "a text ends inside its block");
  const uint32_t Len = P[0] < BlockSize - Offset ? P[0] : BlockSize - Offset;
  return {reinterpret_cast<const char*>(P + 1), Len};
}

inline uint32_t TStringArray::Ref(int32_t c, int32_t p) const {
  const TColumnRefs& Col = FPoiArray[c];
  const auto At = static_cast<uint32_t>(p - 1 - Col.Lo);  // rows in front wrap to large
  return At < Col.Refs.size() ? Col.Refs[At] : 0;
}

inline std::string_view TStringArray::CellBytes(int32_t c, int32_t p) const {
  return RefBytes(Ref(c, p));
}

}  // namespace KYR_dstruct
