// Asks a window to close as a desktop's close box does: the WM_PROTOCOLS
// client message WM_DELETE_WINDOW, sent to the window on the display in
// DISPLAY (the xdotool here has no command for it).
//
// usage: close_window <window id, decimal or 0x hexadecimal>
// Exit code 0 when the message was sent, 1 when it could not be, 2 for bad
// arguments.
#include <X11/Xlib.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 2 || argv[1][0] < '0' || argv[1][0] > '9') {
    std::fprintf(stderr, "usage: close_window <window id>\n");
    return 2;
  }
  errno = 0;
  char* end = nullptr;
  const unsigned long id = std::strtoul(argv[1], &end, 0);
  if (errno != 0 || *end != '\0' || id == 0 || id > 0xFFFFFFFFul) {
    std::fprintf(stderr, "close_window: not a window id: %s\n", argv[1]);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "close_window: no display\n");
    return 1;
  }
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = (Window)id;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
  event.xclient.data.l[1] = CurrentTime;
  // A window that is not there is a protocol error: Xlib's default handler
  // says so and ends this program with exit code 1.
  const Status sent = XSendEvent(display, (Window)id, False, NoEventMask, &event);
  XSync(display, False);
  XCloseDisplay(display);
  return sent ? 0 : 1;
}
