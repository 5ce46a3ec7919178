#include "mime_assoc.h"

#include <gio/gio.h>

#include <memory>

namespace KYR_filesys::detail {

namespace {

struct TGFree {
  void operator()(gchar* P) const { g_free(P); }
};
struct TUnref {
  void operator()(gpointer P) const { g_object_unref(P); }
};

}  // namespace

std::string ContentTypeOfExtension(const std::string& Extension) {
  const std::string Name = "x." + Extension;
  gboolean Uncertain = FALSE;
  const std::unique_ptr<gchar, TGFree> Type(
      g_content_type_guess(Name.c_str(), nullptr, 0, &Uncertain));
  // Without data to look at, a name that matches no glob gives the unknown type.
  if (Type == nullptr || g_content_type_is_unknown(Type.get())) return {};
  return Type.get();
}

std::string DefaultCommandLine(const std::string& ContentType) {
  const std::unique_ptr<GAppInfo, TUnref> App(
      g_app_info_get_default_for_type(ContentType.c_str(), FALSE));
  if (App == nullptr) return {};
  const char* Command = g_app_info_get_commandline(App.get());  // owned by App
  return Command != nullptr ? Command : "";
}

}  // namespace KYR_filesys::detail
