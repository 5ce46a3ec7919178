// The freedesktop trash through GIO's g_file_trash, which handles names of any length,
// the .trashinfo records and trash directories on other file systems.
#include "trash.h"

#include <gio/gio.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace KYR_filesys::detail {

namespace {

using KYR_runtime::String;

// GIO 2.74 loses two strings each time it fails to move a file (after writing the
// .trashinfo record, when the rename is refused). Not ours to free: a build with
// LeakSanitizer ignores what the calling thread allocates while this lives.
class TGioLeaksIgnored {
 public:
#if defined(__SANITIZE_ADDRESS__)
  TGioLeaksIgnored() {
    __lsan_disable();
  }
  ~TGioLeaksIgnored() {
    __lsan_enable();
  }
#endif
};

}  // namespace

String MoveToTrash(const std::string& Path) {
  [[maybe_unused]] const TGioLeaksIgnored Ignored;
  GFile* File = g_file_new_for_path(Path.c_str());
  GError* Error = nullptr;
  const bool Moved = g_file_trash(File, nullptr, &Error) != FALSE;
  String Reason;
  if (!Moved) {
    // GIO's messages are UTF-8; a failure without one still needs a reason.
    Reason = Error != nullptr && Error->message != nullptr && Error->message[0] != '\0'
                 ? KYR_runtime::Utf8ToString(Error->message)
                 : String(u"cannot move to the trash");
  }
  if (Error != nullptr) g_error_free(Error);
  g_object_unref(File);
  return Reason;
}

}  // namespace KYR_filesys::detail
