// KYR_ASSERT(Condition, Message): checks an invariant that the code relies on (a window or
// offset inside its buffer, a reference inside its pool, a state a state machine can be
// in). It is not input validation: bad input raises the library's errors. It is active in
// the sanitizer and fuzz builds (KYR_ENABLE_ASSERTS), where a broken invariant reports its
// message, the condition and its place on standard error and aborts, so that tests and
// fuzzers stop at the cause rather than at a later symptom. Elsewhere neither the
// condition nor the message is evaluated. Message is a string literal saying what should
// hold.
#pragma once

namespace KYR_runtime::detail {

// Reports a failed assertion on standard error and aborts.
[[noreturn]] void AssertFailed(const char* Condition, const char* Message, const char* File,
                               int Line) noexcept;

}  // namespace KYR_runtime::detail

#if defined(KYR_ENABLE_ASSERTS)
#define KYR_ASSERT(Condition, Message) \
  ((Condition) ? void(0)               \
               : ::KYR_runtime::detail::AssertFailed(#Condition, Message, __FILE__, __LINE__))
#else
#define KYR_ASSERT(Condition, Message) static_cast<void>(sizeof(static_cast<bool>(Condition)))
#endif
