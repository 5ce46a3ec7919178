// The system layer's GIO calls: trash and MIME associations. GIO needs no session bus
// for these: it reads the shared MIME database and the mimeapps.list files itself.
#include "sys_gio.h"

#include <gio/gio.h>

#include <cerrno>
#include <memory>

#include "sys_faults.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace KYR_runtime::detail::sys {

namespace {

struct TGFree {
  void operator()(gchar* P) const { g_free(P); }
};
struct TUnref {
  void operator()(gpointer P) const { g_object_unref(P); }
};
struct TErrorFree {
  void operator()(GError* E) const { g_error_free(E); }
};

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

int MoveToTrash(const std::string& Path, std::string& Message) {
  Message.clear();
  if (BadPath(Path)) return -EILSEQ;
  if (const int Err = InjectedFault(TSysOp::Trash); Err != 0) return -Err;
  [[maybe_unused]] const TGioLeaksIgnored Ignored;
  const std::unique_ptr<GFile, TUnref> File(g_file_new_for_path(Path.c_str()));
  GError* Raw = nullptr;
  const bool Moved = g_file_trash(File.get(), nullptr, &Raw) != FALSE;
  const std::unique_ptr<GError, TErrorFree> Error(Raw);
  if (Moved) return 0;
  if (Error != nullptr && Error->message != nullptr) Message = Error->message;
  return -EIO;
}

std::string ContentTypeOfName(const std::string& Name) {
  if (InjectedFault(TSysOp::MimeQuery) != 0) return {};
  gboolean Uncertain = FALSE;
  const std::unique_ptr<gchar, TGFree> Type(
      g_content_type_guess(Name.c_str(), nullptr, 0, &Uncertain));
  // Without data to look at, a name that matches no glob gives the unknown type.
  if (Type == nullptr || g_content_type_is_unknown(Type.get())) return {};
  return Type.get();
}

std::string DefaultCommandLine(const std::string& ContentType) {
  if (InjectedFault(TSysOp::MimeQuery) != 0) return {};
  const std::unique_ptr<GAppInfo, TUnref> App(
      g_app_info_get_default_for_type(ContentType.c_str(), FALSE));
  if (App == nullptr) return {};
  const char* Command = g_app_info_get_commandline(App.get());  // owned by App
  return Command != nullptr ? Command : "";
}

}  // namespace KYR_runtime::detail::sys
