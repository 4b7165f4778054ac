/* x_late_class_window: a stand-in for the game on a virtual X display whose window gets its
 * class only some time after it is shown, as a busy machine may show the game's; it draws
 * eight colours, and ends with exit code 0 when the window is closed. The smoke script must
 * wait for the class rather than read it once (tests/smoke).
 *   x_late_class_window [CLASS [DELAY_MS]]   the title is the game's, "Tublo v0.1 BETA"; the
 *                                            class the game's (TUBLO_APP_ID), 1500 ms late */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/select.h>
#include <sys/time.h>

static long now_ms(void) {
    struct timeval tv;
    gettimeofday(&tv, NULL);
    return tv.tv_sec * 1000L + tv.tv_usec / 1000;
}

static void draw(Display* display, Window window, GC gc) {
    /* A 24-bit TrueColor screen (Xvfb's) takes 0xRRGGBB as the pixel value. */
    static const unsigned long colours[8] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00,
                                             0xFF00FF, 0x00FFFF, 0xFFFFFF, 0x808080};
    for (int i = 0; i < 8; ++i) {
        XSetForeground(display, gc, colours[i]);
        XFillRectangle(display, window, gc, i * 80, 0, 80, 480);
    }
    XFlush(display);
}

int main(int argc, char** argv) {
    if (argc > 3) {
        fprintf(stderr, "usage: x_late_class_window [CLASS [DELAY_MS]]\n");
        return 2;
    }
    char* class_name = argc >= 2 ? argv[1] : TUBLO_APP_ID;
    const long delay = argc == 3 ? atol(argv[2]) : 1500;
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "x_late_class_window: no display\n");
        return 1;
    }
    const int screen = DefaultScreen(display);
    Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 640, 480, 0, 0, 0);
    XStoreName(display, window, "Tublo v0.1 BETA");
    Atom delete_window = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, window, &delete_window, 1);
    XSelectInput(display, window, ExposureMask);
    XMapWindow(display, window);
    GC gc = XCreateGC(display, window, 0, NULL);
    XFlush(display);
    const long class_due = now_ms() + delay;
    int classed = 0;
    for (;;) {
        while (XPending(display)) {
            XEvent e;
            XNextEvent(display, &e);
            if (e.type == Expose) draw(display, window, gc);
            if (e.type == ClientMessage && (Atom)e.xclient.data.l[0] == delete_window) {
                XCloseDisplay(display);
                return 0;
            }
        }
        if (!classed && now_ms() >= class_due) {
            XClassHint hint = {"tublo", class_name};
            XSetClassHint(display, window, &hint);
            XFlush(display);
            classed = 1;
        }
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(ConnectionNumber(display), &fds);
        struct timeval wait = {0, 20000};
        select(ConnectionNumber(display) + 1, &fds, NULL, NULL, &wait);
    }
}
