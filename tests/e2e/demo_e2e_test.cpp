// End-to-end tests of the demo executable. Each case starts beam_demo in a
// fresh folder of its own on the test's X display ($DISPLAY, given by
// xvfb-run) and drives its window as a person and a window manager would:
// focus, caption, pixels, close. Every wait has a time limit, and a demo
// still running at the end of a case is killed.
#include "TempFolder.h"
#include "XWindowTools.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace
{

const std::string StartCaption = "Beam Node - Irrlicht Engine";
const std::regex FrameRateCaption(R"(Irrlicht Engine \[OpenGL [^\]]+\] FPS: (0|[1-9][0-9]*))");
constexpr std::uint32_t ClearColour = 0x0A0A64;
constexpr unsigned WindowWidth = 640;
constexpr unsigned WindowHeight = 480;

// Time limits in seconds; generous for a loaded machine with a software renderer.
constexpr double WindowTimeout = 15.0;
constexpr double FrameRateTimeout = 15.0;
constexpr double ExitTimeout = 10.0;
//! The beam swings out of view and back within a few seconds.
constexpr double BeamTimeout = 10.0;

using Clock = std::chrono::steady_clock;

//! Polls until the condition holds or the time is up; true if it held.
bool waitUntil(const std::function<bool()>& condition, double seconds)
{
	const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
	                                    std::chrono::duration<double>(seconds));
	for (;;)
	{
		if (condition())
			return true;
		if (Clock::now() >= end)
			return false;
		std::this_thread::sleep_for(20ms);
	}
}

std::string readFile(const fs::path& path)
{
	std::ifstream in(path);
	std::stringstream text;
	text << in.rdbuf();
	return text.str();
}

//! The texture the build puts beside the demo.
fs::path builtTexture()
{
	return fs::path(BEAM_DEMO_PATH).parent_path() / "beam.png";
}

//! How a run of the demo is set up.
struct RunSetup
{
	bool WithTexture = true;
	std::vector<std::string> Args;
	//! DISPLAY for the demo: inherited when unset here.
	std::optional<std::string> Display;
	bool UnsetDisplay = false;
};

//! One run of the demo as a child process in its own folder; its standard
//! output and error go to files there.
class DemoRun
{
public:
	explicit DemoRun(const RunSetup& setup)
	{
		if (Folder.path().empty())
			return;
		if (setup.WithTexture)
			fs::copy_file(builtTexture(), Folder.path() / "beam.png");
		const std::string out = (Folder.path() / "stdout.txt").string();
		const std::string err = (Folder.path() / "stderr.txt").string();
		std::vector<std::string> args{BEAM_DEMO_PATH};
		args.insert(args.end(), setup.Args.begin(), setup.Args.end());
		std::vector<char*> argv;
		argv.reserve(args.size() + 1);
		for (std::string& a : args)
			argv.push_back(a.data());
		argv.push_back(nullptr);

		Pid = fork();
		if (Pid == 0)
		{
			// The child: its environment, output files and folder, then the demo.
			if (setup.UnsetDisplay)
				unsetenv("DISPLAY");
			else if (setup.Display)
				setenv("DISPLAY", setup.Display->c_str(), 1);
			const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
			const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
			if (outFd < 0 || errFd < 0 || dup2(outFd, 1) < 0 || dup2(errFd, 2) < 0 ||
			    chdir(Folder.path().c_str()) != 0)
				_exit(126);
			execv(argv[0], argv.data());
			_exit(127);
		}
	}
	~DemoRun()
	{
		if (Pid > 0 && !Status)
		{
			kill(Pid, SIGKILL);
			waitpid(Pid, nullptr, 0);
		}
	}
	DemoRun(const DemoRun&) = delete;
	DemoRun& operator=(const DemoRun&) = delete;

	bool started() const { return Pid > 0; }
	pid_t pid() const { return Pid; }
	const fs::path& folder() const { return Folder.path(); }

	//! The raw wait status once the demo has ended; none if it runs on after the time.
	std::optional<int> waitExit(double seconds)
	{
		waitUntil(
		    [this]
		    {
			    int status = 0;
			    if (!Status && waitpid(Pid, &status, WNOHANG) == Pid)
				    Status = status;
			    return Status.has_value();
		    },
		    seconds);
		return Status;
	}

	std::string stdOut() const { return readFile(Folder.path() / "stdout.txt"); }
	std::string stdErr() const { return readFile(Folder.path() / "stderr.txt"); }
	//! The demo's output, for failure messages.
	std::string output() const
	{
		return "--- demo stdout:\n" + stdOut() + "--- demo stderr:\n" + stdErr();
	}

private:
	beamtest::TempFolder Folder{"beam-e2e"};
	pid_t Pid = -1;
	std::optional<int> Status;
};

std::string describeStatus(int status)
{
	if (WIFEXITED(status))
		return "exit status " + std::to_string(WEXITSTATUS(status));
	if (WIFSIGNALED(status))
		return "killed by signal " + std::to_string(WTERMSIG(status));
	return "wait status " + std::to_string(status);
}

//! Pixels of a capture that are not the clear colour, and how many colours they have.
struct BeamPixels
{
	std::size_t Count = 0;
	std::size_t Colours = 0;
	bool ClearColourSeen = false;
};

BeamPixels beamPixels(const beamx::Image& image)
{
	BeamPixels result;
	beamx::Image beam;
	for (const std::uint32_t p : image.Pixels)
	{
		if (p == ClearColour)
			result.ClearColourSeen = true;
		else
			beam.Pixels.push_back(p);
	}
	result.Count = beam.Pixels.size();
	result.Colours = beam.countColours();
	return result;
}

//! The test's one connection to the display, open for the whole run: a bare
//! X server resets itself whenever its last client goes, and refuses
//! connections meanwhile.
const beamx::XConnection& display()
{
	static const beamx::XConnection connection;
	return connection;
}

//! Starts the demo and drives its window; the demo is killed at the end if
//! still running.
class DemoWindowTest : public ::testing::Test
{
protected:
	void SetUp() override { ASSERT_TRUE(X.isOpen()) << "needs an X display: run under xvfb-run"; }

	//! Starts the demo and waits until its window shows a caption.
	void start(const RunSetup& setup = {})
	{
		Demo = std::make_unique<DemoRun>(setup);
		ASSERT_TRUE(Demo->started());
		Window = X.waitForWindowOfProcess(Demo->pid(), WindowTimeout);
		ASSERT_NE(Window, 0u) << "no window after " << WindowTimeout << " s\n" << Demo->output();
		ASSERT_TRUE(waitUntil([this] { return !caption().empty(); }, 2.0));
	}

	std::string caption() const { return X.caption(Window).value_or(""); }
	bool showsFrameRate() const { return std::regex_match(caption(), FrameRateCaption); }

	//! Gives the window the focus and waits for the first frame-rate caption.
	void focusUntilFrameRateShows()
	{
		ASSERT_TRUE(X.focus(Window)) << Demo->output();
		ASSERT_TRUE(waitUntil([this] { return showsFrameRate(); }, FrameRateTimeout))
		    << "caption after " << FrameRateTimeout << " s with focus: \"" << caption() << "\"\n"
		    << Demo->output();
	}

	//! Closes the window as a window manager does; expects a normal end with status 0.
	void closeExpectingZero()
	{
		ASSERT_TRUE(X.close(Window));
		const std::optional<int> status = Demo->waitExit(ExitTimeout);
		ASSERT_TRUE(status) << "still running " << ExitTimeout << " s after the close\n"
		                    << Demo->output();
		EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
		    << describeStatus(*status) << "\n"
		    << Demo->output();
	}

	//! Saves the image beside the test run, for a look after a failure.
	static void keep(const beamx::Image& image, const std::string& name)
	{
		const std::string file = "e2e-" + name + ".png";
		if (beamx::writePng(image, file))
			std::cerr << "saved " << (fs::current_path() / file).string() << "\n";
	}

	const beamx::XConnection& X = display();
	std::unique_ptr<DemoRun> Demo;
	beamx::WindowId Window = 0;
};

// Arguments are ignored: whatever is given, the window is the same and
// closing it right after it appeared (before any frame) ends the demo with 0.
struct ArgumentsCase
{
	const char* Name;
	std::vector<std::string> Args;
};

void PrintTo(const ArgumentsCase& c, std::ostream* out)
{
	*out << c.Name;
}

class DemoArgumentsTest : public DemoWindowTest, public ::testing::WithParamInterface<ArgumentsCase>
{
};

TEST_P(DemoArgumentsTest, OpensItsWindowAndEndsWithZeroWhenClosedAtOnce)
{
	ASSERT_NO_FATAL_FAILURE(start(RunSetup{true, GetParam().Args, std::nullopt, false}));
	EXPECT_EQ(caption(), StartCaption);
	const auto size = X.size(Window);
	ASSERT_TRUE(size);
	EXPECT_EQ(size->Width, WindowWidth);
	EXPECT_EQ(size->Height, WindowHeight);
	closeExpectingZero();
}

const ArgumentsCase ArgumentsCases[] = {
    {"None", {}},
    {"Unknown", {"--foo", "bar", "-x"}},
    {"Help", {"--help"}},
    {"FileName", {"missing.png"}},
};

INSTANTIATE_TEST_SUITE_P(Args, DemoArgumentsTest, ::testing::ValuesIn(ArgumentsCases),
    [](const ::testing::TestParamInfo<ArgumentsCase>& info)
    { return std::string(info.param.Name); });

TEST_F(DemoWindowTest, DrawsNothingAndKeepsItsCaptionWithoutFocus)
{
	ASSERT_NO_FATAL_FAILURE(start());
	ASSERT_TRUE(X.watchCaption(Window));
	X.takeCaptionWrites(Window);

	std::this_thread::sleep_for(2s);
	EXPECT_EQ(caption(), StartCaption);
	EXPECT_EQ(X.takeCaptionWrites(Window), 0u);
	// A drawn frame would show the clear colour.
	const auto image = X.capture(Window);
	ASSERT_TRUE(image);
	EXPECT_FALSE(beamPixels(*image).ClearColourSeen);

	closeExpectingZero();
	EXPECT_EQ(X.takeCaptionWrites(Window), 0u) << "the caption changed while the demo ended";
}

TEST_F(DemoWindowTest, ShowsDriverAndFrameRateWhileFocusedAndStopsWithoutFocus)
{
	ASSERT_NO_FATAL_FAILURE(start());
	ASSERT_TRUE(X.watchCaption(Window));
	ASSERT_NO_FATAL_FAILURE(focusUntilFrameRateShows());

	// Renewed again and again while the window has the focus.
	X.takeCaptionWrites(Window);
	unsigned writes = 0;
	EXPECT_TRUE(waitUntil(
	    [&]
	    {
		    writes += X.takeCaptionWrites(Window);
		    return writes >= 3;
	    },
	    10.0))
	    << writes << " caption writes in 10 s with focus";
	EXPECT_TRUE(showsFrameRate()) << caption();

	// Without the focus no frame is drawn, so the caption stays as it is.
	ASSERT_TRUE(X.unfocus());
	std::this_thread::sleep_for(300ms);
	X.takeCaptionWrites(Window);
	const std::string before = caption();
	std::this_thread::sleep_for(1500ms);
	EXPECT_EQ(X.takeCaptionWrites(Window), 0u);
	EXPECT_EQ(caption(), before);

	closeExpectingZero();
}

// The demo draws the beam over the clear colour, textured with beam.png
// from the folder it runs in, or untextured (one flat colour) without it.
struct DrawingCase
{
	const char* Name;
	bool WithTexture;
};

void PrintTo(const DrawingCase& c, std::ostream* out)
{
	*out << c.Name;
}

class DemoDrawingTest : public DemoWindowTest, public ::testing::WithParamInterface<DrawingCase>
{
};

TEST_P(DemoDrawingTest, DrawsTheBeamAndEndsWithZero)
{
	const DrawingCase& c = GetParam();
	ASSERT_NO_FATAL_FAILURE(start(RunSetup{c.WithTexture, {}, std::nullopt, false}));
	ASSERT_TRUE(X.focus(Window));

	// The beam swings in and out of view: watch for a moment it is seen.
	beamx::Image last;
	BeamPixels seen;
	const bool drawn = waitUntil(
	    [&]
	    {
		    if (auto image = X.capture(Window))
		    {
			    last = std::move(*image);
			    seen = beamPixels(last);
		    }
		    return seen.ClearColourSeen && seen.Count >= 500;
	    },
	    BeamTimeout);
	if (!drawn)
		keep(last, c.Name);
	ASSERT_TRUE(drawn) << "no beam in " << BeamTimeout << " s; last capture: " << seen.Count
	                   << " pixels off the clear colour\n"
	                   << Demo->output();
	if (c.WithTexture)
	{
		EXPECT_GE(seen.Colours, 16u) << "the beam looks untextured";
	}
	else
	{
		EXPECT_LE(seen.Colours, 4u) << "the beam looks textured";
	}
	if (HasFailure())
		keep(last, c.Name);

	EXPECT_TRUE(waitUntil([this] { return showsFrameRate(); }, FrameRateTimeout)) << caption();
	closeExpectingZero();
}

INSTANTIATE_TEST_SUITE_P(Texture, DemoDrawingTest,
    ::testing::Values(DrawingCase{"WithTexture", true}, DrawingCase{"WithoutTexture", false}),
    [](const ::testing::TestParamInfo<DrawingCase>& info) { return std::string(info.param.Name); });

// Without a display to open the window on, the demo says so on one line of
// standard error and ends at once with a status that is not 0.
struct NoDisplayCase
{
	const char* Name;
	bool Unset;
	std::string Display;
};

void PrintTo(const NoDisplayCase& c, std::ostream* out)
{
	*out << c.Name;
}

class DemoNoDisplayTest : public ::testing::TestWithParam<NoDisplayCase>
{
};

//! A display name no X server answers to.
std::string absentDisplay()
{
	for (int n = 917;; ++n)
		if (!fs::exists("/tmp/.X11-unix/X" + std::to_string(n)) &&
		    !fs::exists("/tmp/.X" + std::to_string(n) + "-lock"))
			return ":" + std::to_string(n);
}

TEST_P(DemoNoDisplayTest, SaysWhatIsMissingAndFails)
{
	const NoDisplayCase& c = GetParam();
	const std::string display = c.Display == "absent" ? absentDisplay() : c.Display;
	DemoRun demo(RunSetup{true, {}, c.Unset ? std::nullopt : std::optional(display), c.Unset});
	ASSERT_TRUE(demo.started());
	const std::optional<int> status = demo.waitExit(ExitTimeout);
	ASSERT_TRUE(status) << "still running after " << ExitTimeout << " s\n" << demo.output();
	ASSERT_TRUE(WIFEXITED(*status)) << describeStatus(*status) << "\n" << demo.output();
	EXPECT_NE(WEXITSTATUS(*status), 0);

	const std::string err = demo.stdErr();
	ASSERT_FALSE(err.empty());
	EXPECT_EQ(err.find('\n'), err.size() - 1) << "not one line:\n" << err;
	EXPECT_NE(err.find("display"), std::string::npos) << err;
	if (!display.empty())
	{
		EXPECT_NE(err.find(display), std::string::npos) << err;
	}
}

INSTANTIATE_TEST_SUITE_P(Display, DemoNoDisplayTest,
    ::testing::Values(NoDisplayCase{"Unset", true, ""}, NoDisplayCase{"Empty", false, ""},
        NoDisplayCase{"NoServer", false, "absent"}),
    [](const ::testing::TestParamInfo<NoDisplayCase>& info)
    { return std::string(info.param.Name); });

} // namespace
