// Variant: a value of one of the runtime's simple types, tagged with its type code.
#pragma once

#include <cstdint>
#include <variant>

#include "KYR_runtime_strings.h"

namespace KYR_runtime {

// Type codes as VarType reports them.
// No value assigned (Unassigned).
inline constexpr uint16_t varEmpty = 0;
// Null.
inline constexpr uint16_t varNull = 1;
// 16-bit signed integer.
inline constexpr uint16_t varSmallint = 2;
// 32-bit signed integer.
inline constexpr uint16_t varInteger = 3;
// Single-precision floating point.
inline constexpr uint16_t varSingle = 4;
// Double-precision floating point.
inline constexpr uint16_t varDouble = 5;
// Currency: fixed point with four decimals.
inline constexpr uint16_t varCurrency = 6;
// Boolean.
inline constexpr uint16_t varBoolean = 11;
// 8-bit signed integer.
inline constexpr uint16_t varShortInt = 16;
// 8-bit unsigned integer.
inline constexpr uint16_t varByte = 17;
// 16-bit unsigned integer.
inline constexpr uint16_t varWord = 18;
// 32-bit unsigned integer.
inline constexpr uint16_t varLongWord = 19;
// 64-bit signed integer.
inline constexpr uint16_t varInt64 = 20;
// 8-bit string.
inline constexpr uint16_t varString = 256;
// UTF-16 string.
inline constexpr uint16_t varUString = 258;

// A value of one of the runtime's simple types, tagged with its type code (VarType).
class Variant {
 public:
  Variant() = default;  // Unassigned (varEmpty)
  // A value of the argument's type: integers keep their width and signedness, a float
  // is varSingle, strings are varUString.
  Variant(bool V) : FType(varBoolean), FValue(V) {}
  Variant(int8_t V) : FType(varShortInt), FValue(int64_t{V}) {}
  Variant(uint8_t V) : FType(varByte), FValue(int64_t{V}) {}
  Variant(int16_t V) : FType(varSmallint), FValue(int64_t{V}) {}
  Variant(uint16_t V) : FType(varWord), FValue(int64_t{V}) {}
  Variant(int32_t V) : FType(varInteger), FValue(int64_t{V}) {}
  Variant(uint32_t V) : FType(varLongWord), FValue(int64_t{V}) {}
  Variant(int64_t V) : FType(varInt64), FValue(V) {}
  Variant(float V) : FType(varSingle), FValue(double{V}) {}
  Variant(double V) : FType(varDouble), FValue(V) {}
  Variant(const String& V) : FType(varUString), FValue(V) {}
  Variant(const Char* V) : FType(varUString), FValue(String(V)) {}
  // The Null value (varNull).
  [[nodiscard]] static Variant Null();
  // A currency value (fixed point, four decimals) from a double.
  [[nodiscard]] static Variant Currency(double V);

  // The type code (varEmpty, varInteger, ...).
  [[nodiscard]] uint16_t VarType() const { return FType; }
  // Whether the value is Null.
  [[nodiscard]] bool IsNull() const { return FType == varNull; }
  // Whether no value is assigned.
  [[nodiscard]] bool IsEmpty() const { return FType == varEmpty; }
  // Text of the value: "" for Unassigned, "True"/"False", numbers as FloatToStr.
  // Raises EVariantError for Null.
  [[nodiscard]] String ToString() const;
  // Numeric value; strings are converted with Val. Raises EVariantError for Null or
  // text that is no number; Unassigned gives 0.
  [[nodiscard]] double ToDouble() const;
  // Same type and same value; Null equals Null.
  [[nodiscard]] bool operator==(const Variant& Other) const;

 private:
  uint16_t FType = varEmpty;
  std::variant<std::monostate, bool, int64_t, double, String> FValue;
};

}  // namespace KYR_runtime
