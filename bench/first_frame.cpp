// Measures the time from a program's start to its first drawn frame, seen
// from outside on the X display. The program is started, closed and waited
// for by scripts/private-window.sh like every other run; this tool only
// watches, because that needs a fast look: xdotool searches twice a second,
// and a screenshot with ImageMagick takes longer than the whole start-up.
//
// START is the time the program was started, in seconds since the epoch
// (bash's $EPOCHREALTIME, which pw_start records). The tool polls the display
// every 0.5 ms: as soon as a viewable top-level window of 640 x 480 exists
// it gives it the input focus, again whenever it has lost it (the demo draws
// only while focused, and bare Xvfb has no window manager to do it), and
// reads one pixel near the window's top-left corner with XGetImage, where
// the scene shows only the clear colour. The first time that pixel has the
// clear colour 0x0A0A64 (within a few steps per channel, for a 16-bit
// visual) is the first drawn frame.
//
// Usage: beam_first_frame START
// Prints the milliseconds from START to the first frame; exit 1 if none
// within 20 s.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

namespace
{

constexpr unsigned WindowWidth = 640;
constexpr unsigned WindowHeight = 480;
constexpr int ProbeX = 4;
constexpr int ProbeY = 4;
constexpr int ClearRed = 0x0A;
constexpr int ClearGreen = 0x0A;
constexpr int ClearBlue = 0x64;
constexpr int Tolerance = 8;
constexpr double TimeoutSeconds = 20.0;

int silentErrors(Display*, XErrorEvent*)
{
	return 0; // the window may go away or change between two calls
}

//! A viewable top-level window of the program's size, or 0.
Window findWindow(Display* display)
{
	Window root = DefaultRootWindow(display);
	Window parent = 0;
	Window* children = nullptr;
	unsigned count = 0;
	Window found = 0;
	if (!XQueryTree(display, root, &root, &parent, &children, &count))
		return 0;
	for (unsigned i = 0; i < count && !found; ++i)
	{
		XWindowAttributes attributes;
		if (XGetWindowAttributes(display, children[i], &attributes) &&
		    attributes.map_state == IsViewable &&
		    static_cast<unsigned>(attributes.width) == WindowWidth &&
		    static_cast<unsigned>(attributes.height) == WindowHeight)
			found = children[i];
	}
	if (children)
		XFree(children);
	return found;
}

bool near(int value, int wanted)
{
	return value >= wanted - Tolerance && value <= wanted + Tolerance;
}

//! True when the probe pixel shows the clear colour.
bool showsClearColour(Display* display, Window window)
{
	XImage* image = XGetImage(display, window, ProbeX, ProbeY, 1, 1, AllPlanes, ZPixmap);
	if (!image)
		return false;
	const unsigned long pixel = XGetPixel(image, 0, 0);
	const int red = static_cast<int>((pixel & image->red_mask) * 255 / image->red_mask);
	const int green = static_cast<int>((pixel & image->green_mask) * 255 / image->green_mask);
	const int blue = static_cast<int>((pixel & image->blue_mask) * 255 / image->blue_mask);
	XDestroyImage(image);
	return near(red, ClearRed) && near(green, ClearGreen) && near(blue, ClearBlue);
}

//! Seconds since the epoch, as $EPOCHREALTIME gives them.
double now()
{
	timespec t{};
	clock_gettime(CLOCK_REALTIME, &t);
	return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

} // end anonymous namespace

int main(int argc, char** argv)
{
	char* end = nullptr;
	const double start = argc == 2 ? std::strtod(argv[1], &end) : 0.0;
	if (start <= 0.0 || !end || *end != '\0')
	{
		std::fprintf(stderr, "usage: beam_first_frame START-SECONDS\n");
		return 2;
	}
	Display* display = XOpenDisplay(nullptr);
	if (!display)
	{
		std::fprintf(stderr, "beam_first_frame: cannot open the display\n");
		return 3;
	}
	XSetErrorHandler(silentErrors);

	int result = 1;
	while (now() - start < TimeoutSeconds)
	{
		if (const Window window = findWindow(display))
		{
			Window focused = 0;
			int revert = 0;
			XGetInputFocus(display, &focused, &revert);
			if (focused != window)
			{
				XSetInputFocus(display, window, RevertToParent, CurrentTime);
				XSync(display, False);
			}
			if (showsClearColour(display, window))
			{
				std::printf("%.1f\n", (now() - start) * 1000.0);
				result = 0;
				break;
			}
		}
		usleep(500);
	}
	if (result != 0)
		std::fprintf(stderr, "beam_first_frame: no frame within %.0f s\n", TimeoutSeconds);
	XCloseDisplay(display);
	return result;
}
