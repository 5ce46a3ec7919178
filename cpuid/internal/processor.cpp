/*
 * Turns CPUID register values into text: four characters per register, and the brand text trimmed
 * into a market name.
 */
#include "processor.h"

namespace KYR_cpuid::detail {

String RegisterText(uint32_t Reg) {
  String S(4, u'\0');
  for (int I = 0; I < 4; ++I) S[I] = static_cast<KYR_runtime::Char>((Reg >> (8 * I)) & 0xFF);
  return S;
}

String MarketNameFromBrand(const String& Brand) {
  size_t First = 0;
  size_t Last = Brand.size();
  while (First < Last && Brand[First] <= u' ') ++First;
  while (Last > First && Brand[Last - 1] <= u' ') --Last;
  // Trimming already removed codes up to 32 at both ends, so a code below 32 found here lies
  // inside the name and gives "unknown".
  for (size_t I = First; I < Last; ++I)
    if (Brand[I] < u' ') return u"unknown";
  return Brand.substr(First, Last - First);
}

}  // namespace KYR_cpuid::detail
