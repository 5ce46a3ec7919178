// The freedesktop trash through GIO's g_file_trash, which handles names of any length,
// the .trashinfo records and trash directories on other file systems.
#include "trash.h"

#include <gio/gio.h>

namespace KYR_filesys::detail {

bool MoveToTrash(const std::string& Path) {
  GFile* File = g_file_new_for_path(Path.c_str());
  GError* Error = nullptr;
  const bool Moved = g_file_trash(File, nullptr, &Error) != FALSE;
  if (Error != nullptr) g_error_free(Error);
  g_object_unref(File);
  return Moved;
}

}  // namespace KYR_filesys::detail
