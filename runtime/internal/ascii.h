// ASCII case folding and hexadecimal digits, for bytes and UTF-16 characters alike: only
// A-Z, a-z, 0-9 are touched, whatever the locale. Header-only and constexpr, so that
// every module (plug-ins included) folds the same way. Not part of the public interface.
#pragma once

#include <concepts>
#include <cstdint>

namespace KYR_runtime::detail {

template <class T>
concept AsciiUnit = std::integral<T> && !std::same_as<T, bool>;

[[nodiscard]] constexpr bool IsAsciiUpper(AsciiUnit auto C) {
  return C >= 'A' && C <= 'Z';
}
[[nodiscard]] constexpr bool IsAsciiLower(AsciiUnit auto C) {
  return C >= 'a' && C <= 'z';
}
[[nodiscard]] constexpr bool IsAsciiLetter(AsciiUnit auto C) {
  return IsAsciiUpper(C) || IsAsciiLower(C);
}

// C with A-Z turned into a-z; every other value stays.
template <AsciiUnit T>
[[nodiscard]] constexpr T AsciiLower(T C) {
  return IsAsciiUpper(C) ? static_cast<T>(C + ('a' - 'A')) : C;
}
// C with a-z turned into A-Z; every other value stays.
template <AsciiUnit T>
[[nodiscard]] constexpr T AsciiUpper(T C) {
  return IsAsciiLower(C) ? static_cast<T>(C - ('a' - 'A')) : C;
}

// The value of hexadecimal digit C (0-9, A-F, a-f); -1 for any other character.
[[nodiscard]] constexpr int32_t HexDigitValue(AsciiUnit auto C) {
  if (C >= '0' && C <= '9') return static_cast<int32_t>(C - '0');
  if (C >= 'A' && C <= 'F') return static_cast<int32_t>(C - 'A' + 10);
  if (C >= 'a' && C <= 'f') return static_cast<int32_t>(C - 'a' + 10);
  return -1;
}

}  // namespace KYR_runtime::detail
