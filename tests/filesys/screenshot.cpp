// Saves the whole screen of $DISPLAY as a PNG file, for the record of the GUI tests.
// Usage: kyr_test_screenshot OUT.png
#include <gtk/gtk.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUT.png\n", argv[0]);
    return 2;
  }
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "%s: cannot open the display\n", argv[0]);
    return 2;
  }
  GdkWindow* Root = gdk_get_default_root_window();
  GdkPixbuf* Shot = gdk_pixbuf_get_from_window(Root, 0, 0, gdk_window_get_width(Root),
                                               gdk_window_get_height(Root));
  GError* Error = nullptr;
  if (!Shot || !gdk_pixbuf_save(Shot, argv[1], "png", &Error, nullptr)) {
    std::fprintf(stderr, "%s: %s\n", argv[0], Error ? Error->message : "no picture taken");
    return 2;
  }
  g_object_unref(Shot);
  return 0;
}
