// Small Xlib helpers for driving a program's window from scripts and tests:
// finding the window of a process, reading its caption and size, giving it
// the input focus, closing it as a window manager does, and reading its
// pixels back from the X server.
//
// The header keeps Xlib out (its macros None, Bool, Status, ... clash with
// other code); window ids are plain XIDs.
#ifndef BEAM_X_WINDOW_TOOLS_H_INCLUDED
#define BEAM_X_WINDOW_TOOLS_H_INCLUDED

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace beamx
{

//! An X window id (XID).
using WindowId = unsigned long;

//! Width and height of a window in pixels.
struct WindowSize
{
	unsigned Width = 0;
	unsigned Height = 0;
};

//! Pixels read from a window, row by row from the top, each 0xRRGGBB.
struct Image
{
	unsigned Width = 0;
	unsigned Height = 0;
	std::vector<std::uint32_t> Pixels;

	std::uint32_t pixel(unsigned x, unsigned y) const { return Pixels[y * Width + x]; }
	//! Number of pixels whose colour differs from the given one.
	std::size_t countOther(std::uint32_t rgb) const;
	//! Number of distinct colours.
	std::size_t countColours() const;
};

//! One connection to an X display. Errors of single requests (a window that
//! has gone, say) do not end the process: the operations report them.
class XConnection
{
public:
	//! Opens the display of that name; null: the one $DISPLAY names.
	explicit XConnection(const char* displayName = nullptr);
	~XConnection();
	XConnection(const XConnection&) = delete;
	XConnection& operator=(const XConnection&) = delete;

	bool isOpen() const { return Handle != nullptr; }

	//! Every window below the root window, parents before their children.
	std::vector<WindowId> allWindows() const;
	//! Windows that are direct children of the root window.
	std::vector<WindowId> topLevelWindows() const;

	//! The process that owns the window: its _NET_WM_PID, otherwise what the
	//! server's X-Resource extension knows of the window's client; 0 if unknown.
	long windowPid(WindowId window) const;
	//! The first window owned by the process that is a child of the root
	//! window or carries a caption, or 0.
	WindowId findWindowOfProcess(long pid) const;
	//! The first window whose caption is exactly that text, or 0.
	WindowId findWindowByCaption(const std::string& caption) const;
	//! Polls findWindowOfProcess until it finds one or the time is up; 0 then.
	WindowId waitForWindowOfProcess(long pid, double timeoutSeconds) const;

	//! Whether the window still exists.
	bool exists(WindowId window) const;
	//! Whether the window is mapped and all its ancestors are.
	bool isViewable(WindowId window) const;
	//! Polls isViewable until true or the time is up.
	bool waitViewable(WindowId window, double timeoutSeconds) const;

	//! The caption in UTF-8: _NET_WM_NAME, else WM_NAME; none if the window
	//! has none or has gone.
	std::optional<std::string> caption(WindowId window) const;
	std::optional<WindowSize> size(WindowId window) const;

	//! Gives the window the input focus once it is viewable; true if the
	//! server then reports it as the focus window.
	bool focus(WindowId window, double timeoutSeconds = 5.0) const;
	//! Whether the window has the input focus.
	bool hasFocus(WindowId window) const;
	//! Moves the input focus to the root window, away from every program.
	bool unfocus() const;

	//! Starts counting writes of the window's caption (WM_NAME), also those
	//! that leave the text as it was. Meant for one watched window per
	//! connection: events of other windows are dropped.
	bool watchCaption(WindowId window) const;
	//! Caption writes of the watched window since the last call.
	unsigned takeCaptionWrites(WindowId window) const;
	//! Sends the window a WM_PROTOCOLS / WM_DELETE_WINDOW client message, as a
	//! window manager does when the user closes it.
	bool close(WindowId window) const;
	//! Reads the window's pixels (XGetImage); it must be viewable and on screen.
	std::optional<Image> capture(WindowId window) const;

private:
	void* Handle = nullptr;
};

//! Writes the image as a PNG file through the engine's image writer.
bool writePng(const Image& image, const std::string& path);

//! Parses a window id written in decimal or as 0x... hexadecimal; 0 if not one.
WindowId parseWindowId(const std::string& text);

} // namespace beamx

#endif
