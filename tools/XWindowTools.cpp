/*
 * Finds windows on an X display, reads their properties, geometry and pixels, and sends them focus
 * changes and close messages. XConnection owns the display; its methods hand the handle to the
 * free helpers above them and return empty, 0 or false when there is no connection. Requests that
 * a vanished window could fail run under an ErrorTrap, which turns an X error into a result by way
 * of the shared LastError. Pixels flow from capture() through channel() into an Image, which
 * writePng() saves without needing the connection.
 */
#include "XWindowTools.h"

// The engine and the standard library first: Xlib's macros (None, Status,
// min, max, ...) would break them.
#include <irrlicht.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <set>
#include <thread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xlibint.h> // raw requests of the X-Resource extension
#include <X11/Xutil.h>
#include <X11/extensions/XResproto.h>
#undef min
#undef max

namespace beamx
{

namespace
{

using Clock = std::chrono::steady_clock;

// Pause between two looks in the wait loops, so that waiting does not flood the X server with
// requests.
constexpr auto PollInterval = std::chrono::milliseconds(20);

//! The error code of the last failed request; 0 if none since it was reset.
int LastError = 0;

// Xlib calls this when it reads an error from the server and ignores the value returned. A later
// error overwrites an earlier one, which is enough because ok() asks only whether there was one.
// Xlib's default handler would end the process here.
int recordError(Display*, XErrorEvent* error)
{
	LastError = error->error_code;
	return 0;
}

//! Runs requests with errors recorded instead of ending the process.
class ErrorTrap
{
public:
	explicit ErrorTrap(Display* display) : Dpy(display)
	{
		// Requests sent earlier may still fail, so they are flushed out first and their errors go
		// to the previous handler instead of being blamed on this trap. False keeps queued events,
		// which takeCaptionWrites() still has to count.
		XSync(Dpy, False);
		LastError = 0;
		Previous = XSetErrorHandler(recordError);
	}
	// There is no sync here, so ok() has to be called while the trap lives: an error arriving
	// afterwards would reach the previous handler.
	~ErrorTrap() { XSetErrorHandler(Previous); }
	ErrorTrap(const ErrorTrap&) = delete;
	ErrorTrap& operator=(const ErrorTrap&) = delete;

	//! Waits for the requests so far; true if none of them failed.
	bool ok()
	{
		// Xlib buffers requests and errors come back asynchronously, so LastError means something
		// only after this round trip. LastError is shared by all traps and a new one resets it, so
		// an outer trap must be asked before an inner one starts.
		XSync(Dpy, False);
		return LastError == 0;
	}

private:
	Display* Dpy;
	XErrorHandler Previous = nullptr;
};

Display* display(void* handle)
{
	return static_cast<Display*>(handle);
}

// The cast turns fractional seconds into whole clock ticks, so that the sum has the clock's own
// time_point type.
Clock::time_point deadline(double seconds)
{
	return Clock::now() +
	       std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

void appendLatin1AsUtf8(std::string& out, const unsigned char* text, std::size_t length)
{
	for (std::size_t i = 0; i < length; ++i)
	{
		const unsigned char c = text[i];
		if (c < 0x80)
		{
			out += static_cast<char>(c);
		}
		else
		{
			// Latin-1 codes equal the first 256 Unicode code points, so two UTF-8 bytes suffice
			// from 0x80 up. For example 0xE9 gives 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
			out += static_cast<char>(0xC0 | (c >> 6));
			out += static_cast<char>(0x80 | (c & 0x3F));
		}
	}
}

//! The window's attributes, or none when it is gone.
std::optional<XWindowAttributes> windowAttributes(Display* dpy, Window window)
{
	XWindowAttributes attributes{};
	ErrorTrap trap(dpy);
	const Status got = XGetWindowAttributes(dpy, window, &attributes);
	if (!trap.ok() || !got)
		return std::nullopt;
	return attributes;
}

//! The text of a window property in UTF-8, whatever its encoding.
std::optional<std::string> textProperty(Display* dpy, Window window, Atom property)
{
	// Returns none when the property or the window is missing, but an empty string when the
	// property exists and its text cannot be converted.
	XTextProperty prop{};
	{
		ErrorTrap trap(dpy);
		const Status got = XGetTextProperty(dpy, window, &prop, property);
		if (!trap.ok() || !got || !prop.value)
		{
			if (prop.value)
				XFree(prop.value);
			return std::nullopt;
		}
	}
	std::string text;
	const Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
	const std::size_t length = prop.nitems;
	if (prop.format == 8 && prop.encoding == utf8)
	{
		text.assign(reinterpret_cast<const char*>(prop.value), length);
	}
	else if (prop.format == 8 && prop.encoding == XA_STRING)
	{
		appendLatin1AsUtf8(text, prop.value, length);
	}
	else
	{
		char** list = nullptr;
		int count = 0;
		// Negative results are errors; a positive one counts characters that could not be
		// converted, and the list is still usable then. Several strings in one property are joined
		// without a separator.
		if (Xutf8TextPropertyToTextList(dpy, &prop, &list, &count) >= Success && list)
		{
			for (int i = 0; i < count; ++i)
				text += list[i];
			XFreeStringList(list);
		}
	}
	XFree(prop.value);
	return text;
}

//! The window's _NET_WM_PID; 0 if it has none.
long netWmPid(Display* dpy, Window window)
{
	const Atom pidAtom = XInternAtom(dpy, "_NET_WM_PID", False);
	Atom type = 0;
	int format = 0;
	unsigned long count = 0;
	unsigned long after = 0;
	unsigned char* data = nullptr;
	long pid = 0;
	ErrorTrap trap(dpy);
	if (XGetWindowProperty(dpy, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count,
	        &after, &data) == Success &&
	    data)
	{
		// Xlib hands out format 32 data as an array of longs, even where a long has 64 bits, hence
		// the read through unsigned long. A property of another format or without a value leaves
		// pid at 0.
		if (format == 32 && count == 1)
			pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
		XFree(data);
	}
	return trap.ok() ? pid : 0;
}

//! The process id the X server knows for the client owning the resource,
//! through the X-Resource extension's QueryClientIds request; 0 if unknown.
long clientPid(Display* dpy, XID resource)
{
	int opcode = 0;
	int firstEvent = 0;
	int firstError = 0;
	if (!XQueryExtension(dpy, "X-Resource", &opcode, &firstEvent, &firstError))
		return 0;

	ErrorTrap trap(dpy);
	long pid = 0;
	// The request is built by hand in Xlib's output buffer, so the display stays locked until its
	// reply has been read completely. GetReq and the macros after it work on the variable named
	// dpy.
	LockDisplay(dpy);
	xXResQueryClientIdsReq* req = nullptr;
	GetReq(XResQueryClientIds, req);
	req->reqType = static_cast<CARD8>(opcode);
	req->XResReqType = X_XResQueryClientIds;
	// GetReq set the length of the fixed part only. Request lengths count 4-byte units, so the one
	// spec of two 32-bit words adds 8 >> 2 = 2.
	req->length += sz_xXResClientIdSpec >> 2;
	req->numSpecs = 1;
	// Data32 takes longs and sends each as 32 bits.
	const long clientIds[2] = {static_cast<long>(resource), X_XResLocalClientPIDMask};
	Data32(dpy, clientIds, sz_xXResClientIdSpec);

	xXResQueryClientIdsReply rep{};
	if (_XReply(dpy, reinterpret_cast<xReply*>(&rep), 0, xFalse))
	{
		// The reply's length also counts 4-byte units. An answer with one process id has a 12-byte
		// header and a 4-byte value: length 4, so left starts at 16 and ends at 0. Every one of
		// these bytes must be read or discarded, or Xlib would take the remainder for the start of
		// the next message.
		unsigned long left = static_cast<unsigned long>(rep.length) * 4;
		for (CARD32 i = 0; i < rep.numIds && left >= sz_xResClientIdValue; ++i)
		{
			// Each id on the wire: the client, the kind of id (mask), and the
			// length of the value that follows.
			CARD32 idWords[3] = {};
			static_assert(sizeof idWords == sz_xResClientIdValue, "one id's header");
			_XRead(dpy, reinterpret_cast<char*>(idWords), sz_xResClientIdValue);
			left -= sz_xResClientIdValue;
			const CARD32 idMask = idWords[1];
			const unsigned long bytes = idWords[2]; // in bytes, despite the name
			// A value said to be longer than the rest of the reply ends the parsing; what is left
			// is discarded to keep the stream in step.
			if (bytes > left)
			{
				_XEatData(dpy, left);
				left = 0;
				break;
			}
			if (idMask == X_XResLocalClientPIDMask && bytes == 4)
			{
				CARD32 id = 0;
				_XRead(dpy, reinterpret_cast<char*>(&id), 4);
				pid = static_cast<long>(id);
			}
			else if (bytes)
			{
				_XEatData(dpy, bytes);
			}
			left -= bytes;
		}
		if (left)
			_XEatData(dpy, left);
	}
	UnlockDisplay(dpy);
	SyncHandle();
	return trap.ok() ? pid : 0;
}

// Appends the windows below parent in depth-first order, each before its own children. A window
// that disappears during the walk contributes no children, and the walk goes on with its siblings.
void collectChildren(Display* dpy, Window parent, std::vector<WindowId>& out, bool recurse)
{
	Window root = 0;
	Window up = 0;
	Window* children = nullptr;
	unsigned count = 0;
	ErrorTrap trap(dpy);
	const Status got = XQueryTree(dpy, parent, &root, &up, &children, &count);
	if (!trap.ok() || !got)
		return;
	// The ids are copied so that Xlib's list can be freed before the recursion. The trap has been
	// checked by now, so the traps of the deeper calls may reset LastError.
	std::vector<WindowId> level(children, children + count);
	if (children)
		XFree(children);
	for (const WindowId w : level)
	{
		out.push_back(w);
		if (recurse)
			collectChildren(dpy, w, out, true);
	}
}

// Number of zero bits below the mask's lowest set bit: 0x00FF0000 gives 16. An empty mask gives 0
// instead of looping forever.
unsigned maskShift(unsigned long mask)
{
	unsigned shift = 0;
	while (mask && !(mask & 1))
	{
		mask >>= 1;
		++shift;
	}
	return shift;
}

//! One channel of a pixel scaled to 8 bits.
std::uint32_t channel(unsigned long pixel, unsigned long mask)
{
	if (!mask)
		return 0;
	const unsigned shift = maskShift(mask);
	const unsigned long max = mask >> shift;
	const unsigned long value = (pixel & mask) >> shift;
	// Adding max / 2 rounds to the nearest value. With the 5-bit mask 0xF800, max is 31, and a
	// value of 16 becomes (4080 + 15) / 31 = 132, where plain division would give 131. A full
	// channel always becomes 255.
	return static_cast<std::uint32_t>((value * 255 + max / 2) / max);
}

} // namespace

// The comparison covers all 32 bits, so rgb must have a zero top byte, as the pixels from
// capture() do.
std::size_t Image::countOther(std::uint32_t rgb) const
{
	std::size_t n = 0;
	for (const std::uint32_t p : Pixels)
		n += (p != rgb) ? 1 : 0;
	return n;
}

std::size_t Image::countColours() const
{
	return std::set<std::uint32_t>(Pixels.begin(), Pixels.end()).size();
}

XConnection::XConnection(const char* displayName) : Handle(XOpenDisplay(displayName)) {}

XConnection::~XConnection()
{
	if (Handle)
		XCloseDisplay(display(Handle));
}

std::vector<WindowId> XConnection::allWindows() const
{
	std::vector<WindowId> out;
	if (Handle)
		collectChildren(display(Handle), DefaultRootWindow(display(Handle)), out, true);
	return out;
}

std::vector<WindowId> XConnection::topLevelWindows() const
{
	std::vector<WindowId> out;
	if (Handle)
		collectChildren(display(Handle), DefaultRootWindow(display(Handle)), out, false);
	return out;
}

long XConnection::windowPid(WindowId window) const
{
	if (!Handle)
		return 0;
	const long pid = netWmPid(display(Handle), window);
	return pid ? pid : clientPid(display(Handle), window);
}

WindowId XConnection::findWindowOfProcess(long pid) const
{
	// Without a window manager the program's window is a child of the root
	// window; under one it sits in a frame, and carries a caption.
	const std::vector<WindowId> top = topLevelWindows();
	// The owner is checked first, so captions are read only for the process's own windows.
	// caption(w) tests whether there is a caption at all; an empty one counts too.
	for (const WindowId w : allWindows())
		if (windowPid(w) == pid &&
		    (std::find(top.begin(), top.end(), w) != top.end() || caption(w)))
			return w;
	return 0;
}

WindowId XConnection::findWindowByCaption(const std::string& text) const
{
	// A window without a caption compares unequal to any text, even an empty one.
	for (const WindowId w : allWindows())
		if (caption(w) == text)
			return w;
	return 0;
}

WindowId XConnection::waitForWindowOfProcess(long pid, double timeoutSeconds) const
{
	const auto end = deadline(timeoutSeconds);
	for (;;)
	{
		// The search comes before the time check, so a timeout of 0 still looks once.
		if (const WindowId w = findWindowOfProcess(pid))
			return w;
		if (Clock::now() >= end)
			return 0;
		std::this_thread::sleep_for(PollInterval);
	}
}

bool XConnection::exists(WindowId window) const
{
	return Handle && windowAttributes(display(Handle), window);
}

bool XConnection::isViewable(WindowId window) const
{
	if (!Handle)
		return false;
	const auto attributes = windowAttributes(display(Handle), window);
	return attributes && attributes->map_state == IsViewable;
}

bool XConnection::waitViewable(WindowId window, double timeoutSeconds) const
{
	const auto end = deadline(timeoutSeconds);
	for (;;)
	{
		if (isViewable(window))
			return true;
		// A window that has gone cannot become viewable again, so the wait ends early. Without a
		// connection exists() is false as well, and the call returns at once.
		if (Clock::now() >= end || !exists(window))
			return false;
		std::this_thread::sleep_for(PollInterval);
	}
}

std::optional<std::string> XConnection::caption(WindowId window) const
{
	if (!Handle)
		return std::nullopt;
	Display* dpy = display(Handle);
	if (auto text = textProperty(dpy, window, XInternAtom(dpy, "_NET_WM_NAME", False)))
		return text;
	return textProperty(dpy, window, XA_WM_NAME);
}

std::optional<WindowSize> XConnection::size(WindowId window) const
{
	if (!Handle)
		return std::nullopt;
	const auto attributes = windowAttributes(display(Handle), window);
	if (!attributes)
		return std::nullopt;
	return WindowSize{
	    static_cast<unsigned>(attributes->width), static_cast<unsigned>(attributes->height)};
}

bool XConnection::focus(WindowId window, double timeoutSeconds) const
{
	// The server refuses the focus to a window that is not viewable, hence the wait. It also fails
	// without a connection, so the handle below is not null.
	if (!waitViewable(window, timeoutSeconds))
		return false;
	ErrorTrap trap(display(Handle));
	XSetInputFocus(display(Handle), window, RevertToPointerRoot, CurrentTime);
	// The order matters: ok() waits until the server has handled the focus request, and only then
	// is it asked who has the focus.
	return trap.ok() && hasFocus(window);
}

bool XConnection::hasFocus(WindowId window) const
{
	if (!Handle)
		return false;
	Window focused = 0;
	int revert = 0;
	XGetInputFocus(display(Handle), &focused, &revert);
	return focused == window;
}

bool XConnection::unfocus() const
{
	if (!Handle)
		return false;
	ErrorTrap trap(display(Handle));
	// The root window itself: with PointerRoot the window under the pointer
	// would have the focus.
	XSetInputFocus(display(Handle), DefaultRootWindow(display(Handle)), RevertToNone, CurrentTime);
	return trap.ok();
}

bool XConnection::watchCaption(WindowId window) const
{
	if (!Handle)
		return false;
	ErrorTrap trap(display(Handle));
	// This replaces whatever events this connection had selected on the window before; other
	// clients' selections are untouched.
	XSelectInput(display(Handle), window, PropertyChangeMask);
	return trap.ok();
}

unsigned XConnection::takeCaptionWrites(WindowId window) const
{
	if (!Handle)
		return 0;
	Display* dpy = display(Handle);
	// The round trip brings in the notifications of all writes the server has handled so far;
	// False keeps them in the queue.
	XSync(dpy, False);
	unsigned writes = 0;
	// XNextEvent blocks on an empty queue, so it is called only while something is pending.
	// Deleting the property is not counted as a write.
	while (XPending(dpy) > 0)
	{
		XEvent event{};
		XNextEvent(dpy, &event);
		if (event.type == PropertyNotify && event.xproperty.window == window &&
		    event.xproperty.atom == XA_WM_NAME && event.xproperty.state == PropertyNewValue)
			++writes;
	}
	return writes;
}

bool XConnection::close(WindowId window) const
{
	if (!Handle)
		return false;
	Display* dpy = display(Handle);
	XEvent event{};
	event.xclient.type = ClientMessage;
	event.xclient.window = window;
	event.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
	event.xclient.format = 32;
	event.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
	event.xclient.data.l[1] = CurrentTime;
	ErrorTrap trap(dpy);
	// With an empty event mask the server delivers the event to the client that created the
	// window. True means only that the message was sent; the program decides whether to close, so
	// callers have to watch exists().
	const Status sent = XSendEvent(dpy, window, False, NoEventMask, &event);
	return trap.ok() && sent;
}

std::optional<Image> XConnection::capture(WindowId window) const
{
	const auto extent = size(window);
	if (!extent || !extent->Width || !extent->Height)
		return std::nullopt;
	Display* dpy = display(Handle);
	XImage* shot = nullptr;
	{
		ErrorTrap trap(dpy);
		// The window can shrink, be unmapped or vanish after its size was read; the request then
		// fails and the trap turns that into an empty result.
		shot = XGetImage(dpy, window, 0, 0, extent->Width, extent->Height, AllPlanes, ZPixmap);
		if (!trap.ok() || !shot)
		{
			if (shot)
				XDestroyImage(shot);
			return std::nullopt;
		}
	}
	Image image;
	image.Width = static_cast<unsigned>(shot->width);
	image.Height = static_cast<unsigned>(shot->height);
	image.Pixels.reserve(static_cast<std::size_t>(image.Width) * image.Height);
	for (unsigned y = 0; y < image.Height; ++y)
	{
		for (unsigned x = 0; x < image.Width; ++x)
		{
			// XGetPixel hides the image's byte order and bits per pixel; the masks then tell where
			// each colour lies, so visuals of other depths also end up as 0xRRGGBB.
			const unsigned long p = XGetPixel(shot, static_cast<int>(x), static_cast<int>(y));
			image.Pixels.push_back((channel(p, shot->red_mask) << 16) |
			                       (channel(p, shot->green_mask) << 8) |
			                       channel(p, shot->blue_mask));
		}
	}
	XDestroyImage(shot);
	return image;
}

bool writePng(const Image& image, const std::string& path)
{
	if (!image.Width || !image.Height)
		return false;
	// A device with the null driver opens no window, yet supplies the engine's image writers. The
	// engine picks the writer by the file name's extension, so path should end in .png.
	irr::SIrrlichtCreationParameters params;
	params.DriverType = irr::video::EDT_NULL;
	params.LoggingLevel = irr::ELL_ERROR;
	irr::IrrlichtDevice* device = irr::createDeviceEx(params);
	if (!device)
		return false;
	std::vector<std::uint32_t> argb(image.Pixels.size());
	// The pixels have a zero top byte, which as alpha would make the picture fully transparent.
	for (std::size_t i = 0; i < argb.size(); ++i)
		argb[i] = 0xFF000000u | image.Pixels[i];
	irr::video::IVideoDriver* driver = device->getVideoDriver();
	// With the first false the image copies the pixels, so argb keeps its own memory. The image is
	// dropped before the device that made it.
	irr::video::IImage* out = driver->createImageFromData(irr::video::ECF_A8R8G8B8,
	    irr::core::dimension2d<irr::u32>(image.Width, image.Height), argb.data(), false, false);
	bool written = false;
	if (out)
	{
		written = driver->writeImageToFile(out, irr::io::path(path.c_str()));
		out->drop();
	}
	device->drop();
	return written;
}

WindowId parseWindowId(const std::string& text)
{
	if (text.empty())
		return 0;
	char* end = nullptr;
	// Base 0 lets the prefix choose: "0x1a" gives 26, and a leading 0 means octal. The whole text
	// must be consumed, so "12ab" stops at the a and gives 0.
	const unsigned long id = std::strtoul(text.c_str(), &end, 0);
	return (end && *end == '\0') ? id : 0;
}

} // namespace beamx
