// Commands that put the system information of KYR_filesys and the CPU identification of
// KYR_cpuid to work: drives, env, assoc, password and cpu.
#include <cstdio>
#include <string>

#include "KYR_cpuid.h"
#include "KYR_filesys.h"
#include "kyr_tool.h"

namespace kyr_tool {
namespace {

using namespace KYR_runtime;

// Prints S with its native bytes and a line break.
void PrintLine(const String& S) {
  std::printf("%s\n", StringToNative(S).c_str());
}

// The one positional argument of a command, or a usage error naming What.
const std::string& OnlyArgument(const Options& Opts, const char* Command, const char* What) {
  // Zero and two positionals give the same error, e.g. "env needs exactly one variable name".
  if (Opts.Positional().size() != 1)
    throw UsageError(std::string(Command) + " needs exactly one " + What);
  return Opts.Positional()[0];
}

void NoArguments(const Options& Opts, const char* Command) {
  // Only positional arguments are checked; options were already checked by Options.
  if (!Opts.Positional().empty()) throw UsageError(std::string(Command) + " takes no arguments");
}

// A whole number from Lo to Hi, or a usage error naming What.
int64_t NumberArg(const std::string& Text, int64_t Lo, int64_t Hi, const char* What) {
  // Digits are accumulated as they are checked, e.g. "42" gives 4 then 42 and "007" gives 7. A
  // non-digit still adds to Value, but it sets Digits to false, so the text is rejected.
  int64_t Value = 0;
  // At most 18 digits, which cannot overflow; the rest of the text is not looked at.
  bool Digits = !Text.empty() && Text.size() <= 18;
  for (size_t I = 0; Digits && I < Text.size(); ++I) {
    Digits = Text[I] >= '0' && Text[I] <= '9';
    Value = Value * 10 + (Text[I] - '0');
  }
  // Empty text, a sign ("-1"), any other non-digit, or a value outside Lo..Hi all give the same
  // usage error.
  if (!Digits || Value < Lo || Value > Hi)
    throw UsageError(std::string(What) + " must be a whole number from " + std::to_string(Lo) +
                     " to " + std::to_string(Hi));
  return Value;
}

// --- drives, env, assoc ----------------------------------------------------------------

const char* DriveTypeName(int32_t Type) {
  // Indexed by the drive-type code from GetDiskDriveType; any code outside 0..6 prints "unknown".
  static constexpr const char* Names[] = {"unknown", "no root", "removable", "fixed",
                                          "remote",  "cd-rom",  "ram disk"};
  return Type >= 0 && Type <= 6 ? Names[Type] : "unknown";
}

int RunDrives(const Args& Rest) {
  NoArguments(Options(Rest, {}), "drives");
  TStringList Drives;
  KYR_filesys::BuildDriveList(Drives);
  for (const String& Drive : Drives) {
    // The drive letter minus 'A' gives the drive number (C gives 2) used by both queries; Drive
    // must not be empty.
    const auto Number = static_cast<uint8_t>(Drive[0] - u'A');
    const double Free = KYR_filesys::DiskFreeExtended(Number);
    std::printf("%s  %-9s  ", StringToNative(Drive).c_str(),
                DriveTypeName(KYR_filesys::GetDiskDriveType(Number)));
    // A negative result from DiskFreeExtended stands for free space that could not be found.
    if (Free < 0) {
      std::printf("free space unknown\n");
    } else {
      std::printf("%.0f bytes free\n", Free);
    }
  }
  // Exit status 1 when the list is empty, 0 otherwise.
  return Drives.Count() > 0 ? 0 : 1;
}

int RunEnv(const Args& Rest) {
  const Options Opts(Rest, {});
  const std::string& Name = OnlyArgument(Opts, "env", "variable name");
  const String Value = KYR_filesys::GetEnviroVar(NativeToString(Name));
  // An unset variable and an empty one both return 1 without output, so a caller cannot tell them
  // apart.
  if (Value.empty()) return 1;
  PrintLine(Value);
  return 0;
}

int RunAssoc(const Args& Rest) {
  const Options Opts(Rest, {});
  const std::string& Ext = OnlyArgument(Opts, "assoc", "extension");
  const String Command = KYR_filesys::GetProgAssoc(NativeToString(Ext));
  // Nothing goes to standard output here; the message goes to standard error and the status is 1.
  if (Command.empty()) {
    std::fprintf(stderr, "no file type known for extension %s\n", PrintableText(Ext).c_str());
    return 1;
  }
  PrintLine(Command);
  return 0;
}

// --- password ---------------------------------------------------------------------------

int RunPassword(const Args& Rest) {
  const Options Opts(Rest, {{"--mixed"}, {"--special"}, {"--seed", true}});
  if (Opts.Positional().size() > 1) throw UsageError("password takes at most one LENGTH");
  // Defaults to 8; any length from 0 to INT32_MAX passes here and is handed on unchanged.
  const int32_t Length =
      Opts.Positional().empty()
          ? 8
          : static_cast<int32_t>(NumberArg(Opts.Positional()[0], 0, INT32_MAX, "LENGTH"));
  // Setting the global RandSeed makes the same --seed give the same password; otherwise Randomize
  // seeds the generator.
  if (Opts.Has("--seed")) {
    RandSeed = static_cast<uint32_t>(NumberArg(Opts.Value("--seed"), 0, UINT32_MAX, "--seed"));
  } else {
    Randomize();
  }
  PrintLine(KYR_filesys::InventPassword(Length, Opts.Has("--mixed"), Opts.Has("--special")));
  return 0;
}

// --- cpu ----------------------------------------------------------------------------------

// F's text, or "(not offered)" when the processor lacks the leaf it needs.
template <class F>
std::string Offered(F Query) {
  // Only EKYRCpuIdError is caught; any other exception passes through.
  try {
    return Query();
  } catch (const KYR_cpuid::EKYRCpuIdError&) {
    // When the processor has no CPUID at all, the error is rethrown, so "(not offered)" appears
    // only when CPUID works but the particular query failed.
    if (!KYR_cpuid::CPU_IDSupport()) throw;
    return "(not offered)";
  }
}

std::string Hex(uint32_t Value) {
  // Always eight hex digits, so register values line up.
  return StringToNative(IntToHex(Value, 8));
}

int RunCpu(const Args& Rest) {
  using namespace KYR_cpuid;
  const Options Opts(Rest, {{"--ms", true}});
  NoArguments(Opts, "cpu");
  // 200 ms unless --ms gives a value from 1 to 60000.
  const auto MilliSecs =
      static_cast<uint32_t>(NumberArg(Opts.Value("--ms", "200"), 1, 60000, "--ms"));

  std::printf("vendor      %s\n", StringToNative(CPU_VendorString()).c_str());
  std::printf("brand       %s\n", Offered([] { return StringToNative(CPU_MarketName()); }).c_str());
  std::printf(
      "signature   %s (family %d, model %d, stepping %d, type %d%s, extended family %d, "
      "extended model %d)\n",
      Hex(CPU_Signature()).c_str(), CPU_Family(), CPU_Model(), CPU_Stepping(), CPU_Type(),
      CPU_OverDrive() ? " OverDrive" : "", CPU_ExFamily(), CPU_ExModel());
  std::printf("brand id    %d\n", CPU_BrandID());
  const uint32_t Features = CPU_FeatureSet();
  std::printf("features    %s\n", Hex(Features).c_str());
  // Prints each set bit of the standard feature register with its number and its name from
  // CPUFeatureNames.
  for (int Bit = 0; Bit < 32; ++Bit) {
    if ((Features >> Bit) & 1)
      std::printf("  %2d  %s\n", Bit, StringToUtf8(String(CPUFeatureNames[Bit])).c_str());
  }
  std::printf("extended    %s\n", Offered([] { return Hex(CPU_ExtendedFeatureSet()); }).c_str());
  std::printf("serial      %s\n", StringToNative(CPU_SerialNumber()).c_str());
  std::printf("processors  %d\n", CPU_Count());
  std::printf("fdiv bug    %s\n", CPU_FDIVBugPresent() ? "present" : "absent");
  // The earlier lines are flushed first, so they show while CPU_Speed spends MilliSecs measuring.
  std::fflush(stdout);
  std::printf("speed       %.1f MHz (time-stamp counter, measured over %u ms)\n",
              CPU_Speed(MilliSecs), MilliSecs);
  return 0;
}

}  // namespace

[[maybe_unused]] const bool Registered = RegisterCommands({
    {"drives",
     {"drives", "list the drives with their type and free space", RunDrives,
      "On Linux the only drive is C:, the root file system; its free space is what\n"
      "unprivileged users may still fill.\n\n"
      "example: kyr drives"}},
    {"env",
     {"env NAME", "print an environment variable, its name matched without regard to case", RunEnv,
      "When several variables match (Path and PATH), the last in the environment wins.\n\n"
      "exit status: 0 printed, 1 unset or empty, 2 an error.\n\n"
      "example: kyr env path"}},
    {"assoc",
     {"assoc EXT", "print the command line that opens files with extension EXT", RunAssoc,
      "EXT is given without its dot. The command is the Exec line of the desktop's default\n"
      "application for the extension's MIME type; with no default application the MIME\n"
      "type itself is printed.\n\n"
      "exit status: 0 printed, 1 no type known for EXT, 2 an error.\n\n"
      "example: kyr assoc pdf"}},
    {"password",
     {"password [LENGTH] [--mixed] [--special] [--seed N]",
      "invent a pronounceable password of LENGTH (4 to 14, default 8) characters", RunPassword,
      "Consonants and vowels alternate, with two digits before the seventh letter.\n"
      "Lengths outside 4..14 are clamped. --mixed turns about half the letters upper case,\n"
      "--special replaces about a fifth of the characters by _!$%#= or digits. --seed N\n"
      "seeds the generator (the same N gives the same password); without it the clock does.\n\n"
      "example: kyr password 12 --mixed --special"}},
    {"cpu",
     {"cpu [--ms N]", "identify the processor and measure its clock rate", RunCpu,
      "Prints vendor, brand, signature and its fields, feature bits with their names, the\n"
      "extended feature bits, the serial-number text (signature and feature registers),\n"
      "the number of processors, the division-fault check and the time-stamp counter's\n"
      "rate measured over N milliseconds (1 to 60000, default 200).\n\n"
      "example: kyr cpu --ms 1000"}},
});

}  // namespace kyr_tool
