// Helpers of the GUI tests on $DISPLAY:
//   kyr_test_screenshot OUT.png      saves the whole screen as a PNG file once the picture
//                                    has stopped changing (at most 5 s), for the record
//   kyr_test_screenshot --clipboard  prints the text on the clipboard (nothing when it is
//                                    empty), so that a script can read what a widget shows
//   kyr_test_screenshot --pixel IN.png X Y
//                                    prints the colour of a pixel of a picture as RRGGBB
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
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

int PrintPixel(const char* Program, const char* Path, int X, int Y) {
  GError* Error = nullptr;
  GdkPixbuf* Picture = gdk_pixbuf_new_from_file(Path, &Error);
  if (!Picture) {
    std::fprintf(stderr, "%s: %s\n", Program, Error->message);
    return 2;
  }
  const int Result =
      X >= 0 && Y >= 0 && X < gdk_pixbuf_get_width(Picture) && Y < gdk_pixbuf_get_height(Picture);
  if (Result) {
    const guchar* P = gdk_pixbuf_read_pixels(Picture) + Y * gdk_pixbuf_get_rowstride(Picture) +
                      X * gdk_pixbuf_get_n_channels(Picture);
    std::printf("%02X%02X%02X\n", P[0], P[1], P[2]);
  }
  g_object_unref(Picture);
  return Result ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--pixel") == 0)
    return PrintPixel(argv[0], argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUT.png | --clipboard | --pixel IN.png X Y\n", argv[0]);
    return 2;
  }
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "%s: cannot open the display\n", argv[0]);
    return 2;
  }
  if (std::strcmp(argv[1], "--clipboard") == 0) return PrintClipboard();
  return SaveScreen(argv[0], argv[1]);
}
