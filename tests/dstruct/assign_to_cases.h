// The AssignTo rule the data structures share, as one table: AssignTo copies when the
// source is an instance of the destination's class, and raises EConvertError otherwise; a
// destination whose own Assign asks the source again (a plain TComponent) gets the error
// too, not an endless recursion, and a destination not copied to stays as it was made.
#pragma once

#include <gtest/gtest.h>

#include "Expect.h"
#include "KYR_runtime.h"

namespace kyr_test {

// T: the class under test; TDerived: a class derived from it. Fill gives a source
// contents; Contents reads them in a comparable form.
template <class T, class TDerived, class FFill, class FContents>
void ExpectAssignToFollowsTheDestinationClass(FFill Fill, FContents Contents) {
  class TUnrelatedPersistent : public KYR_runtime::TPersistent {};
  struct Case {
    const char* Name;
    bool DerivedSource;  // the source is a TDerived instead of a T
    int DestKind;        // 0 T, 1 TDerived, 2 TComponent, 3 unrelated
    bool Copied;
  } Cases[] = {
      {"same class", false, 0, true},
      {"same derived class", true, 1, true},
      {"destination of a derived class", false, 1, false},
      {"destination of the source's ancestor class", true, 0, true},
      {"destination of the ancestor TComponent", false, 2, false},
      {"destination of the ancestor TComponent, derived source", true, 2, false},
      {"destination of an unrelated class", false, 3, false},
  };
  const auto Fresh = Contents(T());
  for (const Case& C : Cases) {
    T PlainSource;
    TDerived DerivedSource;
    T& Source = C.DerivedSource ? DerivedSource : PlainSource;
    Fill(Source);
    T PlainDest;
    TDerived DerivedDest;
    KYR_runtime::TComponent Component;
    TUnrelatedPersistent Unrelated;
    KYR_runtime::TPersistent* Dests[] = {&PlainDest, &DerivedDest, &Component, &Unrelated};
    KYR_runtime::TPersistent* Dest = Dests[C.DestKind];
    if (C.Copied) {
      Source.AssignTo(Dest);
      EXPECT_EQ(Contents(*dynamic_cast<T*>(Dest)), Contents(Source)) << C.Name;
      continue;
    }
    EXPECT_TRUE(ThrowsContaining<KYR_runtime::EConvertError>([&] { Source.AssignTo(Dest); },
                                                             u"Cannot assign a "))
        << C.Name;
    if (auto* Same = dynamic_cast<T*>(Dest)) {
      EXPECT_EQ(Contents(*Same), Fresh) << C.Name;
    }
  }
}

}  // namespace kyr_test
