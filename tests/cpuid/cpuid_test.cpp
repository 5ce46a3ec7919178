// CPU identification against what the kernel reports of the same processor
// (/proc/cpuinfo, the kernel log), the pure rules on fixed register values, and the
// clock-rate estimate against the time-stamp counter's known rate.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "Expect.h"
#include "KYR_cpuid.h"
#include "cpuid/internal/processor.h"
#include "runtime/sys/sys.h"

namespace {

using namespace KYR_cpuid;
using kyr_test::ThrowsWithMessage;
namespace cpu = KYR_cpuid::detail;
namespace sys = KYR_runtime::detail::sys;

#if defined(__i386__) || defined(__x86_64__)
constexpr bool OnX86 = true;
#else
constexpr bool OnX86 = false;
#endif

// The fields of the first processor in /proc/cpuinfo, by name.
std::map<std::string, std::string> CpuInfo() {
  std::map<std::string, std::string> Fields;
  std::ifstream In("/proc/cpuinfo");
  for (std::string Line; std::getline(In, Line) && !Line.empty();) {
    const size_t Colon = Line.find(':');
    if (Colon == std::string::npos) continue;
    std::string Key = Line.substr(0, Colon);
    while (!Key.empty() && (Key.back() == ' ' || Key.back() == '\t')) Key.pop_back();
    Fields[Key] = Line.substr(std::min(Line.size(), Colon + 2));
  }
  return Fields;
}

std::string Utf8(const KYR_runtime::String& S) {
  return KYR_runtime::StringToUtf8(S);
}

TEST(CpuIdRules, SignatureFieldsAreRaw) {
  const struct {
    uint32_t Signature;
    cpu::TSignatureFields Expected;  // stepping, model, family, type, ex model, ex family
  } Cases[] = {
      {0x000306C3, {3, 12, 6, 0, 3, 0}},   // Haswell: no field is combined with its extension
      {0x00A20F10, {0, 1, 15, 0, 2, 10}},  // Zen 3: family 15 plus extended family 10
      {0x00001632, {2, 3, 6, 1, 0, 0}},    // an OverDrive processor (type 1)
      {0xFFFFFFFF, {15, 15, 15, 3, 15, 255}}, {0, {}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Signature);
    const cpu::TSignatureFields F = cpu::DecodeSignature(C.Signature);
    EXPECT_EQ(F.Stepping, C.Expected.Stepping);
    EXPECT_EQ(F.Model, C.Expected.Model);
    EXPECT_EQ(F.Family, C.Expected.Family);
    EXPECT_EQ(F.Type, C.Expected.Type);
    EXPECT_EQ(F.ExModel, C.Expected.ExModel);
    EXPECT_EQ(F.ExFamily, C.Expected.ExFamily);
  }
}

TEST(CpuIdRules, LeavesBeyondWhatTheProcessorOffersAreRefused) {
  const struct {
    uint32_t Leaf, MaxStandard, MaxExtended;
    bool Accepted;
  } Cases[] = {
      {0, 0, 0, true},
      {1, 0x16, 0x80000008, true},
      {0x16, 0x16, 0x80000008, true},
      {0x17, 0x16, 0x80000008, false},
      {0x80000004, 0x16, 0x80000008, true},
      {0x80000008, 0x16, 0x80000008, true},
      // A signed comparison with the standard maximum would let every extended leaf pass.
      {0x80000009, 0x16, 0x80000008, false},
      {0xFFFFFFFF, 0x16, 0x80000008, false},
      // No extended leaves at all: leaf 80000000 hex reports something below it.
      {0x80000002, 0x0D, 0x0D, false},
      {0x80000000, 0x0D, 0x0D, false},
      // A standard leaf above the standard maximum is not rescued by the extended one.
      {2, 1, 0x80000004, false},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Leaf);
    EXPECT_EQ(cpu::LeafAccepted(C.Leaf, C.MaxStandard, C.MaxExtended), C.Accepted);
  }
}

TEST(CpuIdRules, MarketNameIsTrimmedAndRejectsControlCharacters) {
  using namespace std::string_view_literals;
  const struct {
    std::u16string_view Brand, Name;
  } Cases[] = {
      {u"       Intel(R) Core(TM) i7-4770 CPU @ 3.40GHz",
       u"Intel(R) Core(TM) i7-4770 CPU @ 3.40GHz"},
      {u"AMD Ryzen 7 5800X 8-Core Processor  \0\0\0\0"sv, u"AMD Ryzen 7 5800X 8-Core Processor"},
      {u"\0\0 \t Name\x01 \0"sv, u"Name"},  // codes up to 32 are cut at both ends
      {u"\0\0\0\0"sv, u""},
      {u"A\tB", u"unknown"},
      {u"Nul\0inside"sv, u"unknown"},
      {u"Inner  blanks stay", u"Inner  blanks stay"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(Utf8(KYR_runtime::String(C.Brand)));
    EXPECT_EQ(cpu::MarketNameFromBrand(KYR_runtime::String(C.Brand)), C.Name);
  }
  EXPECT_EQ(cpu::RegisterText(0x756E6547), u"Genu");
  EXPECT_EQ(cpu::RegisterText(0x00FF2041), u"A \u00FF\0"sv);
}

TEST(CpuId, AgreesWithTheKernel) {
  if (!OnX86) GTEST_SKIP() << "no CPUID on this architecture";
  auto Info = CpuInfo();
  ASSERT_TRUE(CPU_IDSupport());
  EXPECT_EQ(Utf8(CPU_VendorString()), Info["vendor_id"]);
  // A hypervisor may give the kernel another brand text at boot than it gives programs
  // later (seen: "AMD EPYC" in /proc/cpuinfo, "Oxide Virtual Turin-like Processor" from
  // CPUID): the text is compared on real processors only, and is a name everywhere.
  const std::string Name = Utf8(CPU_MarketName());
  EXPECT_FALSE(Name.empty());
  EXPECT_NE(Name, "unknown");
  if (Info["flags"].find(" hypervisor") == std::string::npos) {
    EXPECT_EQ(Name, Info["model name"]);
  }

  // The kernel combines the fields the way the processor makers prescribe.
  int Family = CPU_Family();
  if (Family == 15) Family += CPU_ExFamily();
  int Model = CPU_Model();
  if (CPU_Family() >= 6) Model += CPU_ExModel() << 4;
  EXPECT_EQ(std::to_string(Family), Info["cpu family"]);
  EXPECT_EQ(std::to_string(Model), Info["model"]);
  EXPECT_EQ(std::to_string(CPU_Stepping()), Info["stepping"]);
  EXPECT_EQ(CPU_OverDrive(), CPU_Type() == 1);

  std::istringstream Flags(Info["flags"]);
  std::vector<std::string> Have;
  for (std::string F; Flags >> F;) Have.push_back(F);
  const struct {
    const char* Flag;
    TCPUFeatures Bit;
  } Features[] = {{"fpu", cpuft_fpu},   {"tsc", cpuft_tsc},   {"cx8", cpuft_cx8},
                  {"cmov", cpuft_cmov}, {"mmx", cpuft_mmx},   {"fxsr", cpuft_xsr},
                  {"sse", cpuft_simd},  {"sse2", cpuft_simd2}};
  const uint32_t Set = CPU_FeatureSet();
  for (const auto& F : Features) {
    SCOPED_TRACE(F.Flag);
    const bool Listed = std::find(Have.begin(), Have.end(), F.Flag) != Have.end();
    EXPECT_EQ((Set >> F.Bit) & 1, Listed ? 1u : 0u);
  }
  // Long mode (bit 29 of the extended features) is what the kernel calls lm.
  const bool LongMode = std::find(Have.begin(), Have.end(), "lm") != Have.end();
  EXPECT_EQ((CPU_ExtendedFeatureSet() >> 29) & 1, LongMode ? 1u : 0u);

  int Processors = 0;
  std::ifstream In("/proc/cpuinfo");
  for (std::string Line; std::getline(In, Line);) Processors += Line.rfind("processor", 0) == 0;
  EXPECT_EQ(CPU_Count(), Processors);
  EXPECT_FALSE(CPU_FDIVBugPresent());
}

TEST(CpuId, SerialNumberIsSignatureAndFeatureRegisters) {
  if (!OnX86) GTEST_SKIP() << "no CPUID on this architecture";
  const KYR_runtime::String Serial = CPU_SerialNumber();
  ASSERT_EQ(Serial.size(), 24u);
  const cpu::TCpuIdRegs Leaf1 = cpu::RawCpuId(1);
  EXPECT_EQ(Serial.substr(0, 8), KYR_runtime::IntToHex(CPU_Signature(), 8));
  EXPECT_EQ(Serial.substr(8, 8), KYR_runtime::IntToHex(CPU_FeatureSet(), 8));
  EXPECT_EQ(Serial.substr(16), KYR_runtime::IntToHex(Leaf1.ECX, 8));
  EXPECT_EQ(CPU_BrandID(), static_cast<int32_t>(Leaf1.EBX & 0xFF));
}

TEST(CpuId, QueriesFromSeveralThreadsAgree) {
  if (!OnX86) GTEST_SKIP() << "no CPUID on this architecture";
  const KYR_runtime::String Vendor = CPU_VendorString();
  const KYR_runtime::String Name = CPU_MarketName();
  const uint32_t Signature = CPU_Signature();
  std::vector<std::thread> Threads;
  std::vector<int> Mismatches(4, 0);
  for (int T = 0; T < 4; ++T)
    Threads.emplace_back([&, T] {
      for (int I = 0; I < 100; ++I)
        Mismatches[T] += CPU_VendorString() != Vendor || CPU_MarketName() != Name ||
                         CPU_Signature() != Signature;
    });
  for (auto& T : Threads) T.join();
  EXPECT_EQ(Mismatches, std::vector<int>(4, 0));
}

// A processor without CPUID (any but x86): the runtime's processor layer is made to
// report none, as it does on other architectures.
TEST(CpuId, WithoutCpuIdEveryQueryRaises) {
  const KYR_runtime::String Message = u"Cannot acquire CPU information (CPUID not supported)";
  {
    const KYR_runtime::detail::TNoCpuIdScope NoCpuId;
    EXPECT_FALSE(CPU_IDSupport());
    const std::vector<std::pair<const char*, void (*)()>> Queries = {
        {"VendorString", [] { (void)CPU_VendorString(); }},
        {"Signature", [] { (void)CPU_Signature(); }},
        {"FeatureSet", [] { (void)CPU_FeatureSet(); }},
        {"ExtendedFeatureSet", [] { (void)CPU_ExtendedFeatureSet(); }},
        {"BrandID", [] { (void)CPU_BrandID(); }},
        {"Type", [] { (void)CPU_Type(); }},
        {"OverDrive", [] { (void)CPU_OverDrive(); }},
        {"Family", [] { (void)CPU_Family(); }},
        {"ExFamily", [] { (void)CPU_ExFamily(); }},
        {"Model", [] { (void)CPU_Model(); }},
        {"ExModel", [] { (void)CPU_ExModel(); }},
        {"Stepping", [] { (void)CPU_Stepping(); }},
        {"SerialNumber", [] { (void)CPU_SerialNumber(); }},
        {"MarketName", [] { (void)CPU_MarketName(); }},
        {"Speed", [] { (void)CPU_Speed(10); }},
    };
    for (const auto& [Name, Query] : Queries)
      EXPECT_TRUE(ThrowsWithMessage<EKYRCpuIdError>(Query, Message)) << Name;
    // What needs no CPUID still answers.
    EXPECT_FALSE(CPU_FDIVBugPresent());
    EXPECT_GE(CPU_Count(), 1);
  }
  if (!OnX86) return;
  // The real processor again once the scope ends.
  EXPECT_TRUE(CPU_IDSupport());
  EXPECT_EQ(CPU_VendorString().size(), 12u);
}

// The extensions the library's vector code chooses by agree with the kernel's flags
// (which, like the library, leave out what the system does not save the registers of) and
// with the compiler's own runtime test.
TEST(CpuFeatures, AgreeWithTheKernelAndTheCompiler) {
  if (!OnX86) GTEST_SKIP() << "no CPUID on this processor";
#if defined(__i386__) || defined(__x86_64__)
  using KYR_runtime::detail::CpuHas;
  using KYR_runtime::detail::TCpuFeature;
  std::istringstream Flags(" " + CpuInfo()["flags"] + " ");
  std::vector<std::string> Kernel;
  for (std::string F; Flags >> F;) Kernel.push_back(F);
  auto KernelHas = [&](const char* F) {
    return std::find(Kernel.begin(), Kernel.end(), F) != Kernel.end();
  };
  const struct {
    TCpuFeature Feature;
    const char* KernelFlag;
    bool Compiler;
  } Cases[] = {
      {TCpuFeature::Popcnt, "popcnt", __builtin_cpu_supports("popcnt") != 0},
      {TCpuFeature::Ssse3, "ssse3", __builtin_cpu_supports("ssse3") != 0},
      {TCpuFeature::Sse41, "sse4_1", __builtin_cpu_supports("sse4.1") != 0},
      {TCpuFeature::Pclmul, "pclmulqdq", __builtin_cpu_supports("pclmul") != 0},
      {TCpuFeature::VPclmulqdq, "vpclmulqdq", __builtin_cpu_supports("vpclmulqdq") != 0},
      {TCpuFeature::Avx512F, "avx512f", __builtin_cpu_supports("avx512f") != 0},
      {TCpuFeature::Avx512VL, "avx512vl", __builtin_cpu_supports("avx512vl") != 0},
      {TCpuFeature::Avx512BW, "avx512bw", __builtin_cpu_supports("avx512bw") != 0},
      {TCpuFeature::Sha, "sha_ni", KernelHas("sha_ni")},
  };
  for (const auto& C : Cases) {
    EXPECT_EQ(CpuHas(C.Feature), KernelHas(C.KernelFlag)) << C.KernelFlag;
    EXPECT_EQ(CpuHas(C.Feature), C.Compiler) << C.KernelFlag;
  }
  const KYR_runtime::detail::TNoCpuIdScope NoCpuId;
  for (const auto& C : Cases) EXPECT_FALSE(CpuHas(C.Feature)) << C.KernelFlag;
#endif
}

// --- Clock rate -------------------------------------------------------------------------

// The output of a command ("" when it cannot run).
std::string CommandOutput(const char* Command) {
  std::string Out;
  if (FILE* P = ::popen(Command, "r")) {
    char Buffer[4096];
    for (size_t N; (N = std::fread(Buffer, 1, sizeof Buffer, P)) > 0;) Out.append(Buffer, N);
    ::pclose(P);
  }
  return Out;
}

// The number between Marker and Suffix on the last line of Log that has them; 0 if none.
double LastLogValue(const std::string& Log, const std::string& Marker, const std::string& Suffix) {
  double Value = 0;
  for (size_t At = Log.find(Marker); At != std::string::npos; At = Log.find(Marker, At + 1)) {
    const char* From = Log.c_str() + At + Marker.size();
    char* End = nullptr;
    const double V = std::strtod(From, &End);
    if (End != From && std::string_view(End).substr(0, Suffix.size()) == Suffix) Value = V;
  }
  return Value;
}

// The time-stamp counter's rate in MHz as the system knows it, with where it comes from;
// 0 when no source tells it. /proc/cpuinfo's "cpu MHz" is the current core clock, not
// the counter's rate, and does not count.
double KnownTscMHz(std::string& Source) {
  if (std::ifstream In("/sys/devices/system/cpu/cpu0/tsc_freq_khz"); In) {
    double KHz = 0;
    if (In >> KHz && KHz > 0) return Source = "tsc_freq_khz", KHz / 1000;
  }
  const uint32_t MaxStandard = cpu::RawCpuId(0).EAX;
  if (MaxStandard >= 0x15) {
    const cpu::TCpuIdRegs R = cpu::RawCpuId(0x15);  // crystal Hz × EBX / EAX
    if (R.EAX != 0 && R.EBX != 0 && R.ECX != 0)
      return Source = "CPUID leaf 15h", double(R.ECX) * R.EBX / R.EAX / 1e6;
  }
  if ((cpu::RawCpuId(1).ECX >> 31) & 1) {  // a hypervisor: its timing leaf, in kHz
    if (cpu::RawCpuId(0x40000000).EAX >= 0x40000010) {
      const uint32_t KHz = cpu::RawCpuId(0x40000010).EAX;
      if (KHz != 0) return Source = "hypervisor leaf 40000010h", KHz / 1000.0;
    }
  }
  // The kernel's calibration: a refined value wins; "MHz processor" is the counter's rate
  // unless the kernel printed a separate "MHz TSC" line.
  const std::string Log = CommandOutput("dmesg 2>/dev/null");
  const struct {
    const char* Marker;
    const char* Suffix;
  } Lines[] = {{"Refined TSC clocksource calibration: ", " MHz"},
               {"tsc: Detected ", " MHz TSC"},
               {"tsc: Detected ", " MHz processor"}};
  for (const auto& L : Lines) {
    if (const double MHz = LastLogValue(Log, L.Marker, L.Suffix); MHz > 0)
      return Source = std::string("kernel log: ") + L.Marker + "..." + L.Suffix, MHz;
  }
  return 0;
}

TEST(CpuSpeed, MatchesTheTimeStampCounterRate) {
  if (!OnX86) GTEST_SKIP() << "no time-stamp counter on this architecture";
  std::string Source;
  const double Known = KnownTscMHz(Source);
  if (Known <= 0) GTEST_SKIP() << "the system does not tell the time-stamp counter's rate";
  const float Measured = CPU_Speed(1000);
  EXPECT_NEAR(Measured, Known, Known * 0.03) << "reference from " << Source;
  // A short measurement is not biased low: it divides by the time actually measured.
  EXPECT_NEAR(CPU_Speed(10), Known, Known * 0.05) << "reference from " << Source;
  // The shortest measuring time still gives a sound estimate, neither 0 nor infinite.
  EXPECT_NEAR(CPU_Speed(1), Known, Known * 0.1) << "reference from " << Source;
}

// Whether this process may give a thread real-time scheduling (tried on a thread of its
// own).
bool FifoPermitted() {
  bool Permitted = false;
  std::thread([&] {
    sched_param Param{};
    Param.sched_priority = 1;
    Permitted = ::pthread_setschedparam(::pthread_self(), SCHED_FIFO, &Param) == 0;
  }).join();
  return Permitted;
}

TEST(CpuSpeed, RaisesThePriorityAndGivesItBack) {
  if (!OnX86) GTEST_SKIP() << "no time-stamp counter on this architecture";
  // In a thread of its own, so that its nice value does not stay with the test runner.
  std::thread([] {
    // A nice value of 3 can be taken by anyone, and lowered from by those who may.
    ASSERT_EQ(::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 3), 0);
    const sys::TThreadPriority Before = sys::CurrentThreadPriority();
    ASSERT_EQ(Before.Nice, 3);

    const sys::TThreadPriority Saved = sys::RaiseThreadPriority();
    const sys::TThreadPriority Raised = sys::CurrentThreadPriority();
    EXPECT_EQ(Saved.Nice, 3);
    if (FifoPermitted()) {
      EXPECT_EQ(Raised.Policy, SCHED_FIFO);
      EXPECT_EQ(Raised.RtPriority, ::sched_get_priority_max(SCHED_FIFO));
    } else {
      EXPECT_LE(Raised.Nice, Before.Nice);
    }
    sys::RestoreThreadPriority(Saved);
    const sys::TThreadPriority After = sys::CurrentThreadPriority();
    EXPECT_EQ(After.Policy, Before.Policy);
    EXPECT_EQ(After.Nice, Before.Nice);

    EXPECT_GT(CPU_Speed(5), 0.0f);
    const sys::TThreadPriority AfterSpeed = sys::CurrentThreadPriority();
    EXPECT_EQ(AfterSpeed.Policy, Before.Policy);
    EXPECT_EQ(AfterSpeed.RtPriority, Before.RtPriority);
    EXPECT_EQ(AfterSpeed.Nice, Before.Nice);
  }).join();
}

TEST(CpuSpeed, ZeroMeasuringTimeRaises) {
  EXPECT_TRUE(ThrowsWithMessage<EKYRCpuIdError>([] { (void)CPU_Speed(0); },
                                                u"CPU_Speed: the measuring time must be above 0"));
}

}  // namespace
