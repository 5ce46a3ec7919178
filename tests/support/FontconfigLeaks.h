// fontconfig keeps a few blocks allocated while it parses its configuration and never
// frees them; LeakSanitizer is told to ignore what that library allocates. Included once
// by each test program that draws text.
#pragma once

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
