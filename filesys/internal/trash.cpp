// The freedesktop trash through the system layer's GIO call (g_file_trash), which
// handles names of any length, the .trashinfo records and trash directories on other
// file systems.
#include "trash.h"

#include <cerrno>

#include "runtime/internal/io.h"
#include "runtime/sys/sys_gio.h"

namespace KYR_filesys::detail {

KYR_runtime::String MoveToTrash(const std::string& Path) {
  std::string Message;
  const int Rc = KYR_runtime::detail::sys::MoveToTrash(Path, Message);
  if (Rc == 0) return {};
  // GIO's messages are UTF-8; a failure without one still needs a reason.
  if (!Message.empty()) return KYR_runtime::Utf8ToString(Message);
  return Rc == -EIO ? KYR_runtime::String(u"cannot move to the trash")
                    : KYR_runtime::detail::SystemReason(-Rc);
}

}  // namespace KYR_filesys::detail
