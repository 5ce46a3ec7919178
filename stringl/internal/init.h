// The module's load-time work, run by the shared library's loader (lib/kyr_load.cpp).
#pragma once

namespace KYR_stringl::detail {

// The scrambling tables are built from the default seed: InitScramble(DefaultScrambleSeed).
void InitializeModule();

}  // namespace KYR_stringl::detail
