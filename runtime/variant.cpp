// Variant conversions.
#include "KYR_runtime_variant.h"

#include <cmath>

#include "KYR_runtime_numbers.h"
#include "KYR_runtime_objects.h"

namespace KYR_runtime {

Variant Variant::Null() {
  Variant V;
  V.FType = varNull;
  return V;
}

Variant Variant::Currency(double V) {
  // Rounds to four decimal places before retagging. For example, 1.23456 becomes 12345.6, which
  // rounds to 12346 and gives 1.2346.
  Variant R(std::round(V * 10000.0) / 10000.0);
  R.FType = varCurrency;
  return R;
}

String Variant::ToString() const {
  if (FType == varNull)
    throw EVariantError(u"Could not convert variant of type (Null) into type (String)");
  return std::visit(
      [](const auto& V) -> String {
        using T = std::decay_t<decltype(V)>;
        // A non-null variant holding no value converts to an empty string. The final else branch
        // is the String alternative, returned as it is.
        if constexpr (std::is_same_v<T, std::monostate>)
          return String();
        else if constexpr (std::is_same_v<T, bool>)
          return V ? u"True" : u"False";
        else if constexpr (std::is_same_v<T, int64_t>)
          return IntToStr(V);
        else if constexpr (std::is_same_v<T, double>)
          return FloatToStr(V);
        else
          return V;
      },
      FValue);
}

double Variant::ToDouble() const {
  if (FType == varNull)
    throw EVariantError(u"Could not convert variant of type (Null) into type (Double)");
  return std::visit(
      [](const auto& V) -> double {
        using T = std::decay_t<decltype(V)>;
        // A non-null variant holding no value converts to 0.0; only the varNull tag raises.
        if constexpr (std::is_same_v<T, std::monostate>) {
          return 0.0;
        } else if constexpr (std::is_same_v<T, bool>) {
          return V ? -1.0 : 0.0;  // True is -1 as an ordinal variant
        } else if constexpr (std::is_same_v<T, String>) {
          double D = 0;
          int32_t Code = 0;
          // A nonzero Code from Val means the text was not a number. The partial D is then
          // discarded and the conversion raises.
          Val(V, D, Code);
          if (Code != 0)
            throw EVariantError(u"Could not convert variant of type (String) into type (Double)");
          return D;
        } else {
          // The remaining int64_t or double alternative is cast. An int64_t beyond 2^53 may lose
          // low digits.
          return static_cast<double>(V);
        }
      },
      FValue);
}

bool Variant::operator==(const Variant& Other) const {
  // Both the tag and the stored alternative must match, and no conversion is tried. An int64_t 1
  // and a double 1.0 compare unequal, because std::variant compares the alternative index first.
  return FType == Other.FType && FValue == Other.FValue;
}

}  // namespace KYR_runtime
