/*
 * Tests the shared conventions of KYR_kyrbase on a small sample component: the start values of the
 * global hooks, change notification, Assign and AssignTo between kinds, component messages,
 * ownership and rectangle corners. TSample shows how a library class plugs in. Its setter calls
 * Changed(), and Assign copies from its own kind and hands any other source to the base, where a
 * foreign or null source raises EConvertError.
 */
#include "KYR_kyrbase_core.h"

#include <gtest/gtest.h>

#include "core/internal/init.h"

using namespace KYR_runtime;
using namespace KYR_kyrbase;

namespace {

// A small library-style class using the shared conventions.
class TSample : public TComponent, public TChangeNotifier<TSample> {
 public:
  using TComponent::TComponent;
  int Value() const { return FValue; }
  void SetValue(int V) {
    FValue = V;
    Changed();
  }
  void Assign(TPersistent* Source) override {
    if (auto* S = dynamic_cast<TSample*>(Source)) {
      FValue = S->FValue;
      return;
    }
    // Handing anything else to the base is what makes a TOther or null source throw, as the Assign
    // test expects.
    TComponent::Assign(Source);
  }
  void AssignTo(TPersistent* Dest) override {
    // AssignToKindOf is tried first; only when it returns false does the base AssignTo run, which
    // throws for a TOther destination.
    if (!AssignToKindOf(this, Dest)) TComponent::AssignTo(Dest);
  }

 private:
  int FValue = 0;
};

class TOther : public TPersistent {};

TEST(KyrBase, HooksAreZeroAfterLoad) {
  // The hooks are read right after InitializeModule runs.
  detail::InitializeModule();
  EXPECT_EQ(ProcStat, 0);
  EXPECT_EQ(LastProcStat, 0);
  EXPECT_FALSE(AbortMathProc);
  EXPECT_EQ(MathFeedBackProc, nullptr);
  static_assert(sizeof(ProcStat) == 8 && sizeof(LastProcStat) == 8);
}

TEST(KyrBase, ChangedFiresOnlyWhenAssignedWithTheObjectAsSender) {
  TSample S;
  S.SetValue(1);  // no handler: nothing happens
  TObject* Seen = nullptr;
  int Calls = 0;
  S.SetOnChange([&](TObject* Sender) { Seen = Sender, ++Calls; });
  EXPECT_EQ(Calls, 0) << "assigning the handler fires nothing";
  S.SetValue(2);
  EXPECT_EQ(Calls, 1);
  EXPECT_EQ(Seen, &S);
}

TEST(KyrBase, AssignCopiesFromTheSameKindAndRefusesOthers) {
  TSample A, B;
  A.SetValue(7);
  int Calls = 0;
  B.SetOnChange([&](TObject*) { ++Calls; });
  B.Assign(&A);
  EXPECT_EQ(B.Value(), 7);
  EXPECT_EQ(Calls, 0) << "Assign fires no notification";

  TOther O;
  EXPECT_THROW(B.Assign(&O), EConvertError);
  EXPECT_EQ(B.Value(), 7);
  EXPECT_THROW(B.Assign(nullptr), EConvertError);
  // The other direction goes through AssignTo.
  TSample C;
  A.AssignTo(&C);
  EXPECT_EQ(C.Value(), 7);
  EXPECT_THROW(A.AssignTo(&O), EConvertError);
}

TEST(KyrBase, ComponentMessageQuotesTheName) {
  TSample S;
  // An unnamed component still gets its empty name quoted.
  EXPECT_EQ(ComponentMessage(S, u"not enough memory"), u"Component \"\": not enough memory");
  S.SetName(u"Table1");
  EXPECT_EQ(ComponentMessage(S, u"x"), u"Component \"Table1\": x");
  EKYRError E(ComponentMessage(S, u"x"));
  EXPECT_STREQ(E.what(), "Component \"Table1\": x");
}

TEST(KyrBase, OwnerDeletesOwnedComponents) {
  static int Alive = 0;
  struct TCounted : TComponent {
    explicit TCounted(TComponent* Owner) : TComponent(Owner) { ++Alive; }
    ~TCounted() override { --Alive; }
  };
  {
    TComponent Owner;
    auto* A = new TCounted(&Owner);
    new TCounted(&Owner);
    EXPECT_EQ(Owner.ComponentCount(), 2);
    delete A;  // an owned component may still be freed early
    EXPECT_EQ(Owner.ComponentCount(), 1);
    EXPECT_EQ(Alive, 1);
  }
  EXPECT_EQ(Alive, 0);
}

TEST(KyrBase, RectCornersShareTheFields) {
  // The braces fill Left, Top, Right and Bottom in that order. The corner accessors read and write
  // those same fields.
  TRectDouble R{1, 2, 3, 4};
  EXPECT_EQ(R.TopLeft().X, 1);
  EXPECT_EQ(R.BottomRight().Y, 4);
  R.SetBottomRight({5, 6});
  EXPECT_EQ(R.Right, 5);
  EXPECT_EQ(R.Bottom, 6);
}

}  // namespace
