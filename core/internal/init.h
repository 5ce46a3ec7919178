// The module's load-time work, run by the shared library's loader (lib/kyr_load.cpp).
#pragma once

namespace KYR_kyrbase::detail {

// The hooks start at zero.
void InitializeModule();

}  // namespace KYR_kyrbase::detail
