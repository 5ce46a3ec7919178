// Loading plug-ins with the dynamic loader.
#include "plugin.h"

#include <dlfcn.h>

#include <map>
#include <mutex>

namespace KYR_runtime::detail::sys {
namespace {

std::mutex& PluginLock() {
  static std::mutex Lock;
  return Lock;
}

// Loaded plug-ins by path; they stay loaded for the life of the process.
std::map<std::string, void*>& Loaded() {
  static std::map<std::string, void*> Handles;
  return Handles;
}

std::string& PluginDirOverride() {
  static std::string Dir;
  return Dir;
}

// The folder of the shared object (or executable) this function is linked into.
std::string OwnFolder() {
  Dl_info Info{};
  if (dladdr(reinterpret_cast<void*>(&OwnFolder), &Info) == 0 || !Info.dli_fname) return ".";
  const std::string Path = Info.dli_fname;
  const size_t Slash = Path.rfind('/');
  return Slash == std::string::npos ? "." : Path.substr(0, Slash);
}

}  // namespace

std::string PluginDir() {
  std::lock_guard<std::mutex> Guard(PluginLock());
  if (!PluginDirOverride().empty()) return PluginDirOverride();
  return OwnFolder() + "/kyr";
}

void SetPluginDir(std::string Dir) {
  std::lock_guard<std::mutex> Guard(PluginLock());
  PluginDirOverride() = std::move(Dir);
}

void* PluginSymbol(std::string_view Name, const char* Symbol, std::string& Error) {
  const std::string Path = PluginDir() + "/libkyr_" + std::string(Name) + ".so";
  std::lock_guard<std::mutex> Guard(PluginLock());
  void*& Handle = Loaded()[Path];
  if (!Handle) Handle = dlopen(Path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!Handle) {
    const char* Why = dlerror();
    Error = Why ? Why : "cannot load " + Path;
    return nullptr;
  }
  dlerror();
  void* Address = dlsym(Handle, Symbol);
  if (!Address) {
    const char* Why = dlerror();
    Error = Why ? Why : std::string(Symbol) + " not found in " + Path;
  }
  return Address;
}

}  // namespace KYR_runtime::detail::sys
