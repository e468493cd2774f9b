// beam_wm_close WINDOW: asks an X window to close, the way a window manager
// does when the user clicks its close button: a WM_PROTOCOLS client message
// carrying WM_DELETE_WINDOW. The program that owns the window then ends as
// it would on a desktop.
//
// Why a program of our own: no standard tool sends this message. `xdotool
// windowclose` and `xkill` destroy the window or cut the client's
// connection instead, so the program never sees a close request and cannot
// end on its own; under a bare Xvfb there is no window manager to ask.
//
// WINDOW is an X window id in decimal or 0x... hexadecimal, as xdotool and
// xwininfo print it. Exit status: 0 when the message was sent, 1 when the
// window is not there, 2 on wrong usage, 3 when the display cannot be opened.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

namespace
{

bool WindowMissing = false;

int noteError(Display*, XErrorEvent* error)
{
	if (error->error_code == BadWindow)
		WindowMissing = true;
	return 0;
}

} // end anonymous namespace

int main(int argc, char** argv)
{
	char* end = nullptr;
	const unsigned long window = argc == 2 ? std::strtoul(argv[1], &end, 0) : 0;
	if (window == 0 || !end || *end != '\0')
	{
		std::fprintf(stderr, "usage: beam_wm_close WINDOW-ID\n");
		return 2;
	}
	Display* display = XOpenDisplay(nullptr);
	if (!display)
	{
		const char* name = std::getenv("DISPLAY");
		std::fprintf(stderr, "beam_wm_close: cannot open display %s\n", name ? name : "(unset)");
		return 3;
	}
	XSetErrorHandler(noteError);

	XEvent event{};
	event.xclient.type = ClientMessage;
	event.xclient.window = window;
	event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
	event.xclient.format = 32;
	event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
	event.xclient.data.l[1] = CurrentTime;
	XSendEvent(display, window, False, NoEventMask, &event);
	// Waits for the server's answer, so that an error for a missing window
	// arrives before the connection closes.
	XSync(display, False);
	XCloseDisplay(display);
	if (WindowMissing)
	{
		std::fprintf(stderr, "beam_wm_close: no window %s\n", argv[1]);
		return 1;
	}
	return 0;
}
