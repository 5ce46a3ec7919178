// The fault plan of the system layer: which calls fail or run short.
#include "sys_faults.h"

#include <algorithm>

namespace KYR_runtime::detail::sys {

// constinit keeps the pointer statically null, and the initial-exec model keeps InjectedFault's
// check to one load.
constinit thread_local TFaultPlan* tFaultPlan [[gnu::tls_model("initial-exec")]] = nullptr;

namespace {

size_t Index(TSysOp Op) {
  return static_cast<size_t>(Op);
}

}  // namespace

// First counts from the calls seen so far; a negative Skip counts as 0. After 3 Open calls,
// Fail(Open, EIO, 2, 1) skips call index 3 and fails indexes 4 and 5.
TFaultPlan& TFaultPlan::Fail(TSysOp Op, int Error, int32_t Times, int32_t Skip) {
  FRules.push_back({Op, Error, 0, FCalls[Index(Op)] + std::max(Skip, 0), Times});
  return *this;
}

TFaultPlan& TFaultPlan::Short(TSysOp Op, int64_t MaxBytes, int32_t Times, int32_t Skip) {
  FRules.push_back(
      {Op, 0, std::max<int64_t>(MaxBytes, 1), FCalls[Index(Op)] + std::max(Skip, 0), Times});
  return *this;
}

int32_t TFaultPlan::Calls(TSysOp Op) const {
  return FCalls[Index(Op)];
}

int32_t TFaultPlan::Injected(TSysOp Op) const {
  return FInjected[Index(Op)];
}

// A short rule whose limit the transfer already meets stops the search without counting an
// injection.
int TFaultPlan::Decide(TSysOp Op, int64_t* Count) {
  const int32_t Call = FCalls[Index(Op)]++;
  // The first rule that covers this call decides it.
  for (const TRule& R : FRules) {
    if (R.Op != Op || Call < R.First) continue;
    if (R.Times != Every && Call - R.First >= R.Times) continue;
    if (R.Error == 0 && (Count == nullptr || *Count <= R.MaxBytes)) return 0;
    ++FInjected[Index(Op)];
    if (R.Error != 0) return R.Error;
    *Count = R.MaxBytes;
    return 0;
  }
  return 0;
}

TFaultScope::TFaultScope(TFaultPlan& Plan) : FPrevious(tFaultPlan) {
  tFaultPlan = &Plan;
}

TFaultScope::~TFaultScope() {
  tFaultPlan = FPrevious;
}

}  // namespace KYR_runtime::detail::sys
