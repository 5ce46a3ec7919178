// Library strings from raw bytes, for tests and fuzz targets.
#pragma once

#include <string_view>

#include "KYR_runtime.h"

namespace kyr_test {

// A library string from raw bytes, each byte its own character (U+0000..U+00FF).
inline KYR_runtime::String Latin1(std::string_view Bytes) {
  KYR_runtime::String S;
  S.reserve(Bytes.size());
  for (unsigned char C : Bytes) S.push_back(C);
  return S;
}

}  // namespace kyr_test
