// Helpers of the GUI tests on $DISPLAY:
//   kyr_test_screenshot OUT.png      saves the whole screen as a PNG file once the picture
//                                    has stopped changing (at most 5 s), for the record
//   kyr_test_screenshot --clipboard  prints the text on the clipboard (nothing when it is
//                                    empty), so that a script can read what a widget shows
#include <gtk/gtk.h>

#include <cstdio>
#include <cstring>

namespace {

GdkPixbuf* TakePicture() {
  GdkWindow* Root = gdk_get_default_root_window();
  return gdk_pixbuf_get_from_window(Root, 0, 0, gdk_window_get_width(Root),
                                    gdk_window_get_height(Root));
}

bool SamePicture(GdkPixbuf* A, GdkPixbuf* B) {
  const gsize Size = gdk_pixbuf_get_byte_length(A);
  return Size == gdk_pixbuf_get_byte_length(B) &&
         std::memcmp(gdk_pixbuf_read_pixels(A), gdk_pixbuf_read_pixels(B), Size) == 0;
}

// A picture of the screen taken when two in a row, 100 ms apart, are the same: a window
// still drawing (slow under load) is not caught half done.
GdkPixbuf* SettledPicture() {
  GdkPixbuf* Last = TakePicture();
  for (int Try = 0; Last && Try < 50; ++Try) {
    g_usleep(100'000);
    GdkPixbuf* Next = TakePicture();
    if (!Next) break;
    const bool Settled = SamePicture(Last, Next);
    g_object_unref(Last);
    Last = Next;
    if (Settled) break;
  }
  return Last;
}

int SaveScreen(const char* Program, const char* Path) {
  GdkPixbuf* Shot = SettledPicture();
  GError* Error = nullptr;
  if (!Shot || !gdk_pixbuf_save(Shot, Path, "png", &Error, nullptr)) {
    std::fprintf(stderr, "%s: %s\n", Program, Error ? Error->message : "no picture taken");
    return 2;
  }
  g_object_unref(Shot);
  return 0;
}

int PrintClipboard() {
  gchar* Text = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
  if (Text) std::fputs(Text, stdout);
  g_free(Text);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUT.png | --clipboard\n", argv[0]);
    return 2;
  }
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "%s: cannot open the display\n", argv[0]);
    return 2;
  }
  if (std::strcmp(argv[1], "--clipboard") == 0) return PrintClipboard();
  return SaveScreen(argv[0], argv[1]);
}
