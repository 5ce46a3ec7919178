// Assertions shared by the test suites: an exception's class and message (and, through
// Latin1.h, library strings made from raw bytes).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "KYR_runtime.h"
#include "Latin1.h"

namespace kyr_test {

// The system's text for errno Err, as the library's error messages quote it.
inline KYR_runtime::String SystemReason(int Err) {
  return KYR_runtime::Utf8ToString(std::generic_category().message(Err));
}

// Checks that Call raises exactly an E (or a class derived from it) whose message is
// Message; returns the failure so that EXPECT_TRUE(ThrowsWithMessage<E>(...)) names it.
template <typename E, typename F>
::testing::AssertionResult ThrowsWithMessage(F&& Call, const KYR_runtime::String& Message) {
  try {
    std::forward<F>(Call)();
  } catch (const E& Raised) {
    if (Raised.Message() == Message) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "message \"" << KYR_runtime::StringToUtf8(Raised.Message()) << "\", expected \""
           << KYR_runtime::StringToUtf8(Message) << "\"";
  } catch (const std::exception& Other) {
    return ::testing::AssertionFailure() << "another exception: " << Other.what();
  }
  return ::testing::AssertionFailure() << "no exception";
}

// As ThrowsWithMessage, but the message only has to contain Part.
template <typename E, typename F>
::testing::AssertionResult ThrowsContaining(F&& Call, const KYR_runtime::String& Part) {
  try {
    std::forward<F>(Call)();
  } catch (const E& Raised) {
    if (Raised.Message().find(Part) != KYR_runtime::String::npos)
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "message \"" << KYR_runtime::StringToUtf8(Raised.Message()) << "\" lacks \""
           << KYR_runtime::StringToUtf8(Part) << "\"";
  } catch (const std::exception& Other) {
    return ::testing::AssertionFailure() << "another exception: " << Other.what();
  }
  return ::testing::AssertionFailure() << "no exception";
}

// The message (what()) of the E that Call raises; fails the test when it raises none.
template <typename E, typename F>
std::string MessageOf(F&& Call) {
  try {
    std::forward<F>(Call)();
  } catch (const E& Raised) {
    return Raised.what();
  }
  ADD_FAILURE() << "no exception raised";
  return {};
}

}  // namespace kyr_test
