// Byte-wise merging by a TLogicOp, shared by TBitFld and TByteMatrix.
#pragma once

#include <cstddef>
#include <cstdint>

#include "KYR_dstruct_logicop.h"

namespace KYR_dstruct::detail {

// A[i] := A[i] op B[i] for i in 0..N-1; an unknown op changes nothing. A and B may be
// the same array.
void CombineBytes(uint8_t* A, const uint8_t* B, size_t N, TLogicOp Operation);

}  // namespace KYR_dstruct::detail
