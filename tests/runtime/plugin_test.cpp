// Plug-ins: loaded on first use from the plug-in folder; missing ones and missing entry
// points are reported, never fatal.
#include "runtime/sys/plugin.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using namespace KYR_runtime::detail::sys;

// The plug-in folder is process-wide state. Each test points it at the build's test directory and
// sets it empty again afterwards.
class PluginTest : public ::testing::Test {
 protected:
  void SetUp() override { SetPluginDir(KYR_TEST_PLUGIN_DIR); }
  void TearDown() override { SetPluginDir(""); }
};

TEST_F(PluginTest, EntryPointOfALoadedPlugin) {
  std::string Error;
  void* Entry = PluginSymbol("probe", "KyrPluginProbe", Error);
  ASSERT_NE(Entry, nullptr) << Error;
  // The entry comes back untyped, so it is called through the probe's own signature, int with no
  // arguments, which returns 42.
  EXPECT_EQ(reinterpret_cast<int (*)()>(Entry)(), 42);
  // The second lookup finds the loaded plug-in.
  EXPECT_EQ(PluginSymbol("probe", "KyrPluginProbe", Error), Entry);
}

TEST_F(PluginTest, MissingPluginOrEntryPointIsReported) {
  std::string Error;
  EXPECT_EQ(PluginSymbol("absent", "KyrPluginProbe", Error), nullptr);
  // The error names the file that was searched for: libkyr_ followed by the plug-in name and .so.
  EXPECT_NE(Error.find("libkyr_absent.so"), std::string::npos) << Error;
  Error.clear();
  EXPECT_EQ(PluginSymbol("probe", "NoSuchEntry", Error), nullptr);
  EXPECT_NE(Error.find("NoSuchEntry"), std::string::npos) << Error;
}

// Four threads ask for the same entry at once. All must receive one identical non-null pointer, so
// concurrent first loads must settle on a single result.
TEST_F(PluginTest, ThreadsLoadingAtOnceGetTheSameEntry) {
  std::vector<void*> Found(4);
  std::vector<std::thread> Threads;
  for (size_t I = 0; I < Found.size(); ++I)
    Threads.emplace_back([&Found, I] {
      std::string Error;
      Found[I] = PluginSymbol("probe", "KyrPluginProbe", Error);
    });
  for (std::thread& T : Threads) T.join();
  for (void* F : Found) EXPECT_EQ(F, Found[0]);
  EXPECT_NE(Found[0], nullptr);
}

// This test runs outside the fixture, so it sees the folder chosen when no test directory is set.
// That path must end in /kyr.
TEST(PluginDir, BesideTheLibraryByDefault) {
  const std::string Dir = PluginDir();
  ASSERT_GE(Dir.size(), 4u);
  EXPECT_EQ(Dir.substr(Dir.size() - 4), "/kyr");
}

}  // namespace
