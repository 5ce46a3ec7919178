// Plug-in libraries: back-ends that pull in large platform libraries (the GTK dialog)
// live in shared objects of their own that the library loads the first time they are
// needed, so that libkyr.so itself never loads them.
//
// A plug-in named NAME is the file libkyr_NAME.so in the folder kyr/ beside libkyr.so
// (where the build and the installation put it). Not installed; internal to the library.
#pragma once

#include <string>
#include <string_view>

namespace KYR_runtime::detail::sys {

// The address of the entry point Symbol of plug-in Name, loading the plug-in on first
// use (it stays loaded for the life of the process). nullptr when the plug-in or the
// symbol cannot be found or loaded; Error then says why. Safe to call from several
// threads.
[[nodiscard]] void* PluginSymbol(std::string_view Name, const char* Symbol, std::string& Error);

// The folder plug-ins are loaded from: kyr/ beside the object that holds this code, or
// the folder set by SetPluginDir.
[[nodiscard]] std::string PluginDir();

// Makes later loads look in Dir instead (tests, which link the modules statically).
void SetPluginDir(std::string Dir);

}  // namespace KYR_runtime::detail::sys
