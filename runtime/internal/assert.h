// KYR_ASSERT(Condition): checks an invariant that the code relies on (a window or offset
// inside its buffer, a reference inside its pool). It is active in the sanitizer and fuzz
// builds (KYR_ENABLE_ASSERTS), where a broken invariant reports its place and aborts, so
// that tests and fuzzers stop at the cause rather than at a later symptom. Elsewhere the
// condition is not evaluated.
#pragma once

namespace KYR_runtime::detail {

// Reports a failed assertion on standard error and aborts.
[[noreturn]] void AssertFailed(const char* Condition, const char* File, int Line) noexcept;

}  // namespace KYR_runtime::detail

#if defined(KYR_ENABLE_ASSERTS)
#define KYR_ASSERT(Condition) \
  ((Condition) ? void(0) : ::KYR_runtime::detail::AssertFailed(#Condition, __FILE__, __LINE__))
#else
#define KYR_ASSERT(Condition) static_cast<void>(sizeof(static_cast<bool>(Condition)))
#endif
