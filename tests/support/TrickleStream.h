// A memory stream that delivers at most a few bytes per read, as a pipe may: readers
// must not take a short read for the end of the data. Shared by tests and fuzz targets.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "KYR_runtime.h"

namespace kyr_test {

class TTrickleStream : public KYR_runtime::TMemoryStream {
 public:
  TTrickleStream(std::string_view Bytes, int32_t Step) : FStep(Step) {
    WriteBuffer(Bytes.data(), static_cast<int32_t>(Bytes.size()));
    SetPosition(0);
  }
  int32_t Read(void* Buffer, int32_t Count) override {
    return TMemoryStream::Read(Buffer, std::min(Count, FStep));
  }

 private:
  int32_t FStep;
};

}  // namespace kyr_test
