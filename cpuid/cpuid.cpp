#include "KYR_cpuid.h"

#include <cstdint>

#include "internal/processor.h"
#include "runtime/sys/sys.h"

using namespace KYR_runtime;

namespace KYR_cpuid {

namespace {

using detail::TCpuIdRegs;

constexpr uint32_t SignatureLeaf = 1;
constexpr uint32_t ExtendedFeatureLeaf = 0x80000001u;
constexpr uint32_t FirstBrandLeaf = 0x80000002u;

[[noreturn]] void RaiseNoCpuId() {
  throw EKYRCpuIdError(u"Cannot acquire CPU information (CPUID not supported)");
}

// Executes CPUID for Leaf after the support test and the level check. Every value lives
// on the stack, so that queries from several threads cannot disturb each other.
TCpuIdRegs QueryLeaf(uint32_t Leaf) {
  if (!detail::HasCpuId()) RaiseNoCpuId();
  const uint32_t MaxStandard = detail::RawCpuId(0).EAX;
  const uint32_t MaxExtended =
      Leaf >= detail::FirstExtendedLeaf ? detail::RawCpuId(detail::FirstExtendedLeaf).EAX : 0;
  if (!detail::LeafAccepted(Leaf, MaxStandard, MaxExtended))
    throw EKYRCpuIdError(u"CPUID: execution level not supported");
  return detail::RawCpuId(Leaf);
}

detail::TSignatureFields SignatureFields() {
  return detail::DecodeSignature(CPU_Signature());
}

String Hex8(uint32_t Value) {
  return IntToHex(static_cast<int64_t>(Value), 8);
}

// Gives the calling thread the highest priority the process may and takes it back when
// the scope ends, also when it ends by an exception.
class TRaisedPriority {
 public:
  TRaisedPriority() : FSaved(KYR_runtime::detail::sys::RaiseThreadPriority()) {}
  ~TRaisedPriority() { KYR_runtime::detail::sys::RestoreThreadPriority(FSaved); }
  TRaisedPriority(const TRaisedPriority&) = delete;
  TRaisedPriority& operator=(const TRaisedPriority&) = delete;

 private:
  KYR_runtime::detail::sys::TThreadPriority FSaved;
};

// A reading of the time-stamp counter with the monotonic time it was taken at. The
// counter is read between two clock readings; a reading that took long (the thread was
// preempted, or its virtual processor stalled) is taken again, so that a stall at either
// end of a measurement does not distort it.
struct TStamp {
  uint64_t Cycles = 0;
  int64_t Nanos = 0;
};

TStamp Stamp() {
  using KYR_runtime::detail::sys::MonotonicNanoseconds;
  constexpr int64_t Close = 20'000;  // ns
  TStamp Best;
  int64_t BestWidth = INT64_MAX;
  for (int Try = 0; Try < 100 && BestWidth > Close; ++Try) {
    const int64_t Before = MonotonicNanoseconds();
    const uint64_t Cycles = detail::ReadTimeStampCounter();
    const int64_t Width = MonotonicNanoseconds() - Before;
    if (Width < BestWidth) {
      Best = {Cycles, Before + Width / 2};
      BestWidth = Width;
    }
  }
  return Best;
}

}  // namespace

bool CPU_IDSupport() {
  return detail::HasCpuId();
}

String CPU_VendorString() {
  const TCpuIdRegs R = QueryLeaf(0);
  return detail::RegisterText(R.EBX) + detail::RegisterText(R.EDX) + detail::RegisterText(R.ECX);
}

uint32_t CPU_Signature() {
  return QueryLeaf(SignatureLeaf).EAX;
}

uint32_t CPU_FeatureSet() {
  return QueryLeaf(SignatureLeaf).EDX;
}

uint32_t CPU_ExtendedFeatureSet() {
  return QueryLeaf(ExtendedFeatureLeaf).EDX;
}

int32_t CPU_BrandID() {
  return static_cast<int32_t>(QueryLeaf(SignatureLeaf).EBX & 0xFF);
}

int32_t CPU_Type() {
  return SignatureFields().Type;
}

bool CPU_OverDrive() {
  return CPU_Type() == 1;
}

int32_t CPU_Family() {
  return SignatureFields().Family;
}

int32_t CPU_ExFamily() {
  return SignatureFields().ExFamily;
}

int32_t CPU_Model() {
  return SignatureFields().Model;
}

int32_t CPU_ExModel() {
  return SignatureFields().ExModel;
}

int32_t CPU_Stepping() {
  return SignatureFields().Stepping;
}

bool CPU_FDIVBugPresent() {
  // volatile, so that the division runs on the processor and is not folded at compile time.
  volatile double x = 4195835.0;
  volatile double y = 3145727.0;
  const double Quotient = x / y;
  return Quotient * y - x != 0.0;
}

String CPU_SerialNumber() {
  const uint32_t Signature = QueryLeaf(SignatureLeaf).EAX;
  const TCpuIdRegs R = QueryLeaf(SignatureLeaf);
  return Hex8(Signature) + Hex8(R.EDX) + Hex8(R.ECX);
}

String CPU_MarketName() {
  String Brand;
  for (uint32_t Leaf = FirstBrandLeaf; Leaf < FirstBrandLeaf + 3; ++Leaf) {
    const TCpuIdRegs R = QueryLeaf(Leaf);
    for (uint32_t Reg : {R.EAX, R.EBX, R.ECX, R.EDX}) Brand += detail::RegisterText(Reg);
  }
  return detail::MarketNameFromBrand(Brand);
}

int32_t CPU_Count() {
  return KYR_runtime::detail::sys::ProcessorCount();
}

float CPU_Speed(uint32_t MilliSecs) {
  if (MilliSecs == 0) throw EKYRCpuIdError(u"CPU_Speed: the measuring time must be above 0");
  if (!detail::HasTimeStampCounter()) RaiseNoCpuId();
  const int64_t Span = static_cast<int64_t>(MilliSecs) * 1'000'000;
  TStamp First, Last;
  {
    const TRaisedPriority Raised;
    First = Stamp();
    do Last = Stamp();
    while (Last.Nanos - First.Nanos < Span);
  }
  // Cycles per microsecond of the time actually measured.
  const double Micros = static_cast<double>(Last.Nanos - First.Nanos) / 1000.0;
  return static_cast<float>(static_cast<double>(Last.Cycles - First.Cycles) / Micros);
}

}  // namespace KYR_cpuid
