// A private desktop for the association tests: a temporary XDG data and configuration
// home with two MIME types of its own, *.kyrtest (whose default application runs
// "cat -n %f") and *.kyrnoapp (with no application), and a scoped environment variable.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "TempDir.h"

namespace kyr_test {

// Sets (or, with no value, unsets) an environment variable for the scope's lifetime.
class ScopedEnv {
 public:
  ScopedEnv(const char* Name, const std::optional<std::string>& Value) : FName(Name) {
    if (const char* Old = std::getenv(Name)) FOld = Old;
    Set(Value);
  }
  ~ScopedEnv() { Set(FOld); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  void Set(const std::optional<std::string>& Value) {
    if (Value) {
      ::setenv(FName.c_str(), Value->c_str(), 1);
    } else {
      ::unsetenv(FName.c_str());
    }
  }
  std::string FName;
  std::optional<std::string> FOld;
};

class MimeDesktop {
 public:
  static constexpr const char* Command = "cat -n %f";

  // Writes the MIME package, the desktop entry and mimeapps.list, and builds the MIME
  // database with update-mime-database. GIO reads the XDG directories once per process:
  // point XDG_DATA_HOME and XDG_CONFIG_HOME at DataHome() and ConfigHome() before the
  // first association is looked up.
  MimeDesktop() {
    for (const char* Sub : {"data/mime/packages", "data/applications", "config"})
      std::filesystem::create_directories(FDir.File(Sub));
    FDir.Write("data/mime/packages/kyr-test.xml",
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
               "  <mime-type type=\"application/x-kyrtest\">\n"
               "    <comment>KYR test file</comment><glob pattern=\"*.kyrtest\"/>\n"
               "  </mime-type>\n"
               "  <mime-type type=\"application/x-kyrnoapp\">\n"
               "    <comment>KYR file without application</comment>"
               "<glob pattern=\"*.kyrnoapp\"/>\n"
               "  </mime-type>\n"
               "</mime-info>\n");
    FDir.Write("data/applications/kyr-test-viewer.desktop",
               std::string("[Desktop Entry]\nType=Application\nName=KYR test viewer\nExec=") +
                   Command + "\nMimeType=application/x-kyrtest;\n");
    FDir.Write("config/mimeapps.list",
               "[Default Applications]\napplication/x-kyrtest=kyr-test-viewer.desktop\n");
    const std::string Build =
        "update-mime-database '" + FDir.File("data/mime") + "' >/dev/null 2>&1";
    FReady = std::system(Build.c_str()) == 0;
  }

  // False when update-mime-database is missing (Debian package shared-mime-info).
  [[nodiscard]] bool Ready() const { return FReady; }
  [[nodiscard]] std::string DataHome() const { return FDir.File("data"); }
  [[nodiscard]] std::string ConfigHome() const { return FDir.File("config"); }

 private:
  TempDir FDir;
  bool FReady = false;
};

}  // namespace kyr_test
