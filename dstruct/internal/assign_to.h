// The AssignTo half of the copy convention for TBitFld and TByteMatrix: Dest copies from
// Self when Self is an instance of Dest's class (or of a class derived from it).
#pragma once

#include <typeinfo>

#if defined(__GLIBCXX__)
#include <cxxabi.h>
#endif

#include "KYR_runtime.h"

namespace KYR_dstruct::detail {

// True when the class Derived is the class Base or derives from it.
inline bool IsClassOrDerived(const std::type_info& Derived, const std::type_info& Base) {
  if (Derived == Base) return true;
#if defined(__GLIBCXX__)
  // The base classes are read from the type information of the Itanium C++ ABI.
  if (const auto* Single = dynamic_cast<const abi::__si_class_type_info*>(&Derived))
    return IsClassOrDerived(*Single->__base_type, Base);
  if (const auto* Multi = dynamic_cast<const abi::__vmi_class_type_info*>(&Derived)) {
    const abi::__base_class_type_info* Bases = Multi->__base_info;
    for (unsigned I = 0; I < Multi->__base_count; ++I)
      if (IsClassOrDerived(*Bases[I].__base_type, Base)) return true;
  }
#endif
  return false;
}

// When Self is an instance of Dest's class, Dest->Assign(Self) is called; otherwise, and
// when Dest's Assign comes back to Self's AssignTo (a destination of an ancestor class,
// such as a plain TComponent, whose default Assign asks Self again), the runtime's
// default AssignTo raises EConvertError. Busy is Self's guard against that return.
template <class T>
void AssignToInstanceOf(T* Self, KYR_runtime::TPersistent* Dest, bool& Busy) {
  if (Dest == nullptr || Busy || !IsClassOrDerived(typeid(*Self), typeid(*Dest))) {
    Self->KYR_runtime::TPersistent::AssignTo(Dest);
    return;
  }
  struct TGuard {
    bool& Flag;
    explicit TGuard(bool& F) : Flag(F) { Flag = true; }
    ~TGuard() { Flag = false; }
  } Guard(Busy);
  Dest->Assign(Self);
}

}  // namespace KYR_dstruct::detail
