// kyr drives, env, assoc, password and cpu as a user runs them.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <string>

#include "../filesys/mime_desktop.h"
#include "TempDir.h"
#include "kyr_run.h"

namespace {

using kyr_test::Kyr;
using kyr_test::RunResult;
using kyr_test::ScopedEnv;
using kyr_test::TempDir;
using kyr_test::ToolCase;

// Each case gives the command line, the exit status and the text expected on standard output and
// standard error. env finds the variable by a name in another letter case, while a name one letter
// short gives status 1 and no output.
TEST(KyrSysinfo, DrivesEnvAndArguments) {
  TempDir D;
  ScopedEnv Var("KyrToolSysinfoVar", "v\xC3\xA4lue");
  const ToolCase Cases[] = {
      {"drives", 0, "C:  fixed      ...", ""},
      {"drives C:", 2, "", "drives takes no arguments"},
      {"env kyrtoolsysinfovar", 0, "v\xC3\xA4lue\n", ""},
      {"env KYRTOOLSYSINFOVA", 1, "", ""},
      {"env", 2, "", "usage: kyr env NAME"},
      {"env A B", 2, "", "env needs exactly one variable name"},
      {"assoc", 2, "", "assoc needs exactly one extension"},
      {"assoc --help", 0, "usage: kyr assoc EXT...", ""},
  };
  for (const ToolCase& C : Cases) kyr_test::ExpectRun(D, C);
}

TEST(KyrSysinfo, AssocUsesTheDesktopsDefaults) {
  const kyr_test::MimeDesktop Desktop;
  // The desktop fixture needs the MIME database tool, so without it the test is skipped rather
  // than failed.
  if (!Desktop.Ready()) GTEST_SKIP() << "update-mime-database (shared-mime-info) is missing";
  // Both XDG homes point into the fixture until the test ends, so assoc sees the fixture's file
  // types and defaults and not the user's.
  ScopedEnv Data("XDG_DATA_HOME", Desktop.DataHome());
  ScopedEnv Config("XDG_CONFIG_HOME", Desktop.ConfigHome());
  TempDir D;
  const ToolCase Cases[] = {
      {"assoc kyrtest", 0, std::string(kyr_test::MimeDesktop::Command) + "\n", ""},
      {"assoc kyrnoapp", 0, "application/x-kyrnoapp\n", ""},
      {"assoc kyr-no-such-extension", 1, "", "no file type known for extension"},
  };
  for (const ToolCase& C : Cases) kyr_test::ExpectRun(D, C);
}

TEST(KyrSysinfo, PasswordShapeSeedAndUsage) {
  TempDir D;
  const ToolCase Cases[] = {
      {"password 30 --seed 1", 0, "...", ""},
      {"password abc", 2, "", "LENGTH must be a whole number"},
      {"password 8 9", 2, "", "password takes at most one LENGTH"},
      {"password --seed x", 2, "", "--seed must be a whole number"},
      // Too many digits for any number: refused without computing one.
      {"password 99999999999999999999", 2, "", "LENGTH must be a whole number"},
      {"password --seed 99999999999999999999x", 2, "", "--seed must be a whole number"},
      {"password --bogus", 2, "", "usage: kyr password"},
  };
  for (const ToolCase& C : Cases) kyr_test::ExpectRun(D, C);

  // The output must not depend on the order of LENGTH and --seed. It holds nine characters plus a
  // newline, and the characters at indexes 6 and 7 are expected to be digits.
  const std::string Seeded = Kyr(D, "password 9 --seed 77").Out;
  EXPECT_EQ(Kyr(D, "password --seed 77 9").Out, Seeded);  // the seed decides
  ASSERT_EQ(Seeded.size(), 10u);
  EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(Seeded[6])) &&
              std::isdigit(static_cast<unsigned char>(Seeded[7])))
      << Seeded;
  // A length of 30 yields 14 characters plus the newline. With no LENGTH, --mixed --special yields
  // 8.
  EXPECT_EQ(Kyr(D, "password 30 --seed 1").Out.size(), 15u);  // clamped to 14
  EXPECT_EQ(Kyr(D, "password --mixed --special --seed 3").Out.size(), 9u);
}

// The output checks run only on x86, where the vendor is matched against /proc/cpuinfo; the
// argument checks after the #endif run on every architecture.
TEST(KyrSysinfo, CpuIdentifiesTheProcessor) {
#if defined(__i386__) || defined(__x86_64__)
  TempDir D;
  const RunResult R = Kyr(D, "cpu --ms 20");
  ASSERT_EQ(R.Status, 0) << R.Err;
  std::ifstream Info("/proc/cpuinfo");
  std::string Vendor;
  for (std::string Line; std::getline(Info, Line);)
    if (Line.rfind("vendor_id", 0) == 0) {
      // The value starts two characters past the colon, after the blank that follows it.
      Vendor = Line.substr(Line.find(':') + 2);
      break;
    }
  EXPECT_NE(R.Out.find("vendor      " + Vendor + "\n"), std::string::npos) << R.Out;
  EXPECT_NE(R.Out.find("   0  Floating Point Unit\n"), std::string::npos) << R.Out;
  EXPECT_NE(R.Out.find(" MHz (time-stamp counter, measured over 20 ms)"), std::string::npos);
#endif
  TempDir E;
  for (const ToolCase& C : {ToolCase{"cpu --ms 0", 2, "", "--ms must be a whole number from 1"},
                            ToolCase{"cpu now", 2, "", "cpu takes no arguments"}})
    kyr_test::ExpectRun(E, C);
}

}  // namespace
