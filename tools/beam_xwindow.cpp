// beam_xwindow: drives a program's X window from the shell, as a person and
// a window manager would. Window ids are printed in decimal and accepted in
// decimal or as 0x... hexadecimal.
#include "XWindowTools.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace
{

const char* const Usage =
    "usage: beam_xwindow [--display NAME] COMMAND ...\n"
    "  wait --pid PID [--timeout S]      wait for the process's window, print its id\n"
    "  wait --name CAPTION [--timeout S] wait for a window with that caption, print its id\n"
    "  list                              print id, pid, size and caption of every window\n"
    "                                    that has a caption\n"
    "  caption ID                        print the window's caption (UTF-8)\n"
    "  captions ID [--for S] [--interval MS]\n"
    "                                    print each new caption until the window goes or\n"
    "                                    S seconds (default 10) have passed\n"
    "  size ID                           print WIDTHxHEIGHT\n"
    "  pid ID                            print the process that owns the window\n"
    "  focus ID [--timeout S]            give the window the input focus (waits until mapped)\n"
    "  close ID                          send WM_DELETE_WINDOW, as a window manager does\n"
    "  shot ID FILE.png                  save the window's pixels as a PNG file\n"
    "Exit status: 0 on success, 1 if the window is not there or the action failed,\n"
    "2 on wrong usage, 3 if the display cannot be opened.\n";

// Goes to stderr, so text read from stdout holds only results. It returns the wrong-usage status,
// which lets a caller end with return usage().
int usage()
{
	std::fputs(Usage, stderr);
	return 2;
}

//! Reads "--name value" pairs after the positional arguments.
class Options
{
public:
	// Takes everything after the command word, so for commands on a window the id, and for shot
	// the file name, are in the list too. They are simply never looked up.
	Options(std::vector<std::string> args) : Args(std::move(args)) {}

	bool has(const std::string& name) const { return find(name) != Args.size(); }
	// A missing name gives i = Args.size(), so i + 1 is out of range and the fallback is returned.
	// A name that stands last without a value gives the fallback too, although has() is true for
	// it. With {"--pid", "42"}, "--pid" is found at 0 and 1 < 2 yields "42".
	std::string get(const std::string& name, const std::string& fallback) const
	{
		const std::size_t i = find(name);
		return i + 1 < Args.size() ? Args[i + 1] : fallback;
	}
	// Text that is not a number becomes 0 through atof, not the fallback; only an absent or empty
	// value gives the fallback.
	double number(const std::string& name, double fallback) const
	{
		const std::string text = get(name, "");
		return text.empty() ? fallback : std::atof(text.c_str());
	}

private:
	// The first match wins when an option is repeated. Args.size() means not found, and has() and
	// get() both rely on that.
	std::size_t find(const std::string& name) const
	{
		for (std::size_t i = 0; i < Args.size(); ++i)
			if (Args[i] == name)
				return i;
		return Args.size();
	}
	std::vector<std::string> Args;
};

int waitCommand(const beamx::XConnection& x, const Options& options)
{
	const double timeout = options.number("--timeout", 10.0);
	// The seconds stay a double until the cast, so a timeout of 0.5 gives 500 ms instead of being
	// cut to 0. The steady clock keeps the deadline unaffected by changes to the system time.
	const auto end = std::chrono::steady_clock::now() +
	                 std::chrono::duration_cast<std::chrono::steady_clock::duration>(
	                     std::chrono::duration<double>(timeout));
	// When both options are given, --pid decides and --name is ignored.
	const bool byPid = options.has("--pid");
	if (!byPid && !options.has("--name"))
		return usage();
	const long pid = std::atol(options.get("--pid", "0").c_str());
	const std::string name = options.get("--name", "");
	for (;;)
	{
		// The search comes before the deadline check, so even a timeout of 0 looks once.
		const beamx::WindowId w = byPid ? x.findWindowOfProcess(pid) : x.findWindowByCaption(name);
		if (w)
		{
			std::printf("%lu\n", w);
			return 0;
		}
		if (std::chrono::steady_clock::now() >= end)
			break;
		std::this_thread::sleep_for(std::chrono::milliseconds(20));
	}
	std::fprintf(stderr, "beam_xwindow: no window of %s %s after %g s\n",
	    byPid ? "process" : "caption", byPid ? std::to_string(pid).c_str() : name.c_str(), timeout);
	return 1;
}

int listCommand(const beamx::XConnection& x)
{
	for (const beamx::WindowId w : x.allWindows())
	{
		const auto caption = x.caption(w);
		if (!caption)
			continue;
		// A window can go away between the two queries; its size is then printed as 0x0 and the
		// listing carries on.
		const auto size = x.size(w);
		std::printf("%lu pid=%ld %ux%u %s\n", w, x.windowPid(w), size ? size->Width : 0,
		    size ? size->Height : 0, caption->c_str());
	}
	return 0;
}

int gone(beamx::WindowId w)
{
	std::fprintf(stderr, "beam_xwindow: window %lu is not there\n", w);
	return 1;
}

int captionsCommand(const beamx::XConnection& x, beamx::WindowId w, const Options& options)
{
	const double seconds = options.number("--for", 10.0);
	const auto interval =
	    std::chrono::milliseconds(static_cast<long>(options.number("--interval", 50.0)));
	const auto end = std::chrono::steady_clock::now() +
	                 std::chrono::duration_cast<std::chrono::steady_clock::duration>(
	                     std::chrono::duration<double>(seconds));
	std::string last;
	// Tells "nothing printed yet" from "the last caption was empty", so an empty first caption is
	// printed as well.
	bool any = false;
	while (std::chrono::steady_clock::now() < end)
	{
		const auto caption = x.caption(w);
		// A window that exists but has no caption yet keeps the loop going; only one that is gone
		// ends it early.
		if (!caption && !x.exists(w))
			break;
		if (caption && (!any || *caption != last))
		{
			std::printf("%s\n", caption->c_str());
			// Into a pipe or file stdout is buffered, so without the flush a reader would not see
			// each caption as it changes.
			std::fflush(stdout);
			last = *caption;
			any = true;
		}
		std::this_thread::sleep_for(interval);
	}
	// A window that closes while being watched counts as success once a caption has been printed.
	return any || x.exists(w) ? 0 : gone(w);
}

} // namespace

int main(int argc, char** argv)
{
	std::vector<std::string> args(argv + 1, argv + argc);
	const char* displayName = nullptr;
	std::string displayArg;
	if (args.size() >= 2 && (args[0] == "--display" || args[0] == "-d"))
	{
		// Copied before the erase below, which would leave a pointer into args[1] invalid.
		// displayArg must outlive the use of displayName.
		displayArg = args[1];
		displayName = displayArg.c_str();
		args.erase(args.begin(), args.begin() + 2);
	}
	if (args.empty() || args[0] == "--help" || args[0] == "-h")
		return usage();

	beamx::XConnection x(displayName);
	if (!x.isOpen())
	{
		const char* name = displayName ? displayName : std::getenv("DISPLAY");
		std::fprintf(stderr, "beam_xwindow: cannot open display %s\n",
		    name && *name ? name : "(DISPLAY is not set)");
		return 3;
	}

	const std::string command = args[0];
	const Options options(std::vector<std::string>(args.begin() + 1, args.end()));
	if (command == "wait")
		return waitCommand(x, options);
	if (command == "list")
		return listCommand(x);

	// wait and list have already returned, since they take no window id; every command from here
	// on needs one in args[1].
	if (args.size() < 2)
		return usage();
	const beamx::WindowId w = beamx::parseWindowId(args[1]);
	if (!w)
		return usage();

	if (command == "caption")
	{
		const auto caption = x.caption(w);
		if (!caption)
			return gone(w);
		std::printf("%s\n", caption->c_str());
		return 0;
	}
	if (command == "captions")
		return captionsCommand(x, w, options);
	if (command == "size")
	{
		const auto size = x.size(w);
		if (!size)
			return gone(w);
		std::printf("%ux%u\n", size->Width, size->Height);
		return 0;
	}
	if (command == "pid")
	{
		// Existence is tested separately, so that a missing window is reported as an error and not
		// printed as some process number.
		if (!x.exists(w))
			return gone(w);
		std::printf("%ld\n", x.windowPid(w));
		return 0;
	}
	if (command == "focus")
	{
		if (x.focus(w, options.number("--timeout", 5.0)))
			return 0;
		std::fprintf(stderr, "beam_xwindow: cannot give window %lu the focus\n", w);
		return 1;
	}
	if (command == "close")
		return x.close(w) ? 0 : gone(w);
	if (command == "shot")
	{
		if (args.size() < 3)
			return usage();
		const auto image = x.capture(w);
		if (!image)
		{
			std::fprintf(stderr, "beam_xwindow: cannot read the pixels of window %lu\n", w);
			return 1;
		}
		if (!beamx::writePng(*image, args[2]))
		{
			std::fprintf(stderr, "beam_xwindow: cannot write %s\n", args[2].c_str());
			return 1;
		}
		return 0;
	}
	return usage();
}
