// kyr save-dialog without a display: help, bad arguments, and the dialog's error when no
// display can be opened. The dialog itself is driven under Xvfb by
// tests/filesys/savedialog_gui_test.sh.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "TempDir.h"
#include "kyr_run.h"

namespace {

using kyr_test::Kyr;
using kyr_test::RunResult;
using kyr_test::TempDir;

// Sets (or, with no value, removes) an environment variable for the commands run in its
// scope.
class EnvVar {
 public:
  EnvVar(const char* Name, std::optional<std::string> Value) : FName(Name) {
    if (const char* Old = std::getenv(Name)) FOld = Old;
    Set(Value);
  }
  ~EnvVar() { Set(FOld); }
  EnvVar(const EnvVar&) = delete;
  EnvVar& operator=(const EnvVar&) = delete;

 private:
  void Set(const std::optional<std::string>& Value) {
    if (Value)
      ::setenv(FName.c_str(), Value->c_str(), 1);
    else
      ::unsetenv(FName.c_str());
  }
  std::string FName;
  std::optional<std::string> FOld;
};

TEST(KyrSaveDialog, HelpAndBadArguments) {
  TempDir D;
  const RunResult Help = Kyr(D, "save-dialog --help");
  EXPECT_EQ(Help.Status, 0);
  EXPECT_NE(Help.Out.find("usage: kyr save-dialog PARAMETERS"), std::string::npos) << Help.Out;
  EXPECT_NE(Help.Out.find("--overwrite R"), std::string::npos) << Help.Out;

  const struct {
    std::string Args;
    std::string ErrPart;
  } Cases[] = {
      {"save-dialog", "takes one PARAMETERS text"},
      {"save-dialog a=1 b=2", "takes one PARAMETERS text"},
      {"save-dialog a=1 --index 0", "--index takes a type number from 1 to 100, not '0'"},
      {"save-dialog a=1 --index 2x", "not '2x'"},
      {"save-dialog a=1 --overwrite maybe", "--overwrite takes yes, no or cancel, not 'maybe'"},
      {"save-dialog a=1 --name", "--name"},
      {"save-dialog a=1 --colour red", "--colour"},
  };
  for (const auto& C : Cases) {
    const RunResult R = Kyr(D, C.Args);
    EXPECT_EQ(R.Status, 2) << C.Args;
    EXPECT_EQ(R.Out, "") << C.Args;
    EXPECT_NE(R.Err.find(C.ErrPart), std::string::npos) << C.Args << ": " << R.Err;
    EXPECT_NE(R.Err.find("usage: kyr save-dialog"), std::string::npos) << C.Args << ": " << R.Err;
  }
}

TEST(KyrSaveDialog, NoDisplayIsAnErrorNotACrash) {
  TempDir D;
  const EnvVar NoX("DISPLAY", std::nullopt);
  const EnvVar NoWayland("WAYLAND_DISPLAY", std::nullopt);
  // The tool loads GTK, whose allocations outlive the process: no leak check there.
  const EnvVar NoLeakCheck("ASAN_OPTIONS", "detect_leaks=0");
  const RunResult R = Kyr(D, "save-dialog 'filter=\"Text|*.txt\"' --name x.txt");
  EXPECT_EQ(R.Status, 2);
  EXPECT_EQ(R.Out, "");
  EXPECT_EQ(R.Err,
            "kyr save-dialog: Error in standard dialog "
            "(errnum = $0002). No display: DISPLAY is not set.\n");
}

TEST(KyrSaveDialog, ADisplayThatCannotBeOpenedIsNamed) {
  TempDir D;
  const EnvVar NoLeakCheck("ASAN_OPTIONS", "detect_leaks=0");
  const EnvVar BadX("DISPLAY", ":4711");  // no X server listens there
  const EnvVar NoWayland("WAYLAND_DISPLAY", std::nullopt);
  const RunResult R = Kyr(D, "save-dialog ext=txt");
  EXPECT_EQ(R.Status, 2);
  EXPECT_EQ(R.Out, "");
  EXPECT_EQ(R.Err,
            "kyr save-dialog: Error in standard dialog "
            "(errnum = $0002). Cannot open the display ':4711'.\n");
}

}  // namespace
