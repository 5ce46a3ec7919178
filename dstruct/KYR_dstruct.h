// Data structures: the string table TStringArray (storage, access, sorting, searching
// and its XML form), the associative array TAssocArray, the bit field and byte matrix,
// the FIFO, string accumulator and run-length coder, checksums and encodings, and
// combinatorics.
#pragma once

#include "KYR_dstruct_accu.h"
#include "KYR_dstruct_assoc.h"
#include "KYR_dstruct_bitfld.h"
#include "KYR_dstruct_bytematrix.h"
#include "KYR_dstruct_checksums.h"
#include "KYR_dstruct_combinatorics.h"
#include "KYR_dstruct_error.h"
#include "KYR_dstruct_fifo.h"
#include "KYR_dstruct_logicop.h"
#include "KYR_dstruct_rle.h"
#include "KYR_dstruct_stringarray.h"
