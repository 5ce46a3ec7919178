// TStringAccu: the list of distinct strings and their counts.
#include "KYR_dstruct_accu.h"

#include <algorithm>
#include <limits>
#include <new>
#include <stdexcept>

#include "runtime/internal/assert.h"

using namespace KYR_runtime;

namespace KYR_dstruct {

TStringAccu::TStringAccu(TComponent* AOwner) : TComponent(AOwner) {}

// Add searches linearly, so each call costs time in proportion to the number of distinct strings.
// A string already present only raises its count. A new string is appended with a count of 1.
void TStringAccu::Add(const String& AString) {
  const auto Found = std::find(FStrArray.begin(), FStrArray.end(), AString);
  if (Found != FStrArray.end()) {
    int32_t& Cnt = FCntArray[static_cast<size_t>(Found - FStrArray.begin())];
    // The count saturates at the largest int32_t instead of wrapping to a negative value.
    if (Cnt < std::numeric_limits<int32_t>::max()) ++Cnt;
    return;
  }
  try {
    // Reserving the count slot before pushing the string means the push_back of the count below
    // cannot reallocate or throw. The two arrays therefore always keep the same length.
    FCntArray.reserve(FCntArray.size() + 1);
    FStrArray.push_back(AString);
  } catch (const std::bad_alloc&) {
    throw EKYRDStructError(KYR_kyrbase::ComponentMessage(*this, u"not enough memory on heap"));
  } catch (const std::length_error&) {
    throw EKYRDStructError(KYR_kyrbase::ComponentMessage(*this, u"not enough memory on heap"));
  }
  FCntArray.push_back(1);
  ++FSize;
}

void TStringAccu::Clear() {
  FStrArray.clear();
  FCntArray.clear();
  FSize = 0;
}

// Indices run from 1 to FSize; any other index yields an empty string.
String TStringAccu::GetString(int32_t ix) const {
  if (ix < 1 || ix > FSize) return String();
  KYR_ASSERT(FStrArray.size() >= static_cast<size_t>(FSize) && FCntArray.size() == FStrArray.size(),
             "texts and counts are stored side by side for every entry");
  return FStrArray[static_cast<size_t>(ix - 1)];
}

int32_t TStringAccu::GetCount(int32_t ix) const {
  // An index out of range counts as 0.
  if (ix < 1 || ix > FSize) return 0;
  return FCntArray[static_cast<size_t>(ix - 1)];
}

}  // namespace KYR_dstruct
