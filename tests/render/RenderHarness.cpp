/*
 * Draws beams in an OpenGL window and compares the pixels with reference images on disk. A window
 * owns its device: a scene is set first, which also makes the camera, then a frame is drawn and
 * read back, and world points can be projected onto it. Every image is held as RGB bytes with the
 * top row first, wherever it came from, so a frame, a reference and a copy of the window can be
 * compared byte by byte. When a comparison fails, the frame and an amplified difference are
 * written out beside the message.
 */
#include "RenderHarness.h"

#include "CBeamSceneNode.h"

#include <GL/gl.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace beamrender
{

namespace
{

// The camera stands at the origin and looks along +Z, so the Z of a world point is also its depth,
// the value halfViewAt takes.
const core::vector3df CameraPosition(0, 0, 0);
const core::vector3df CameraTarget(0, 0, 1);
const core::vector3df CameraUp(0, 1, 0);
const f32 CameraFieldOfView = core::PI / 3; // 60 degrees vertically
constexpr f32 CameraNear = 1.f;
constexpr f32 CameraFar = 1000.f;

//! Scale of the difference image, so that small differences can be seen.
constexpr u32 DifferenceGain = 4;

//! Index of the lowest set bit of a colour mask of the X visual.
u32 maskShift(unsigned long mask)
{
	u32 shift = 0;
	// A mask of 0xFF0000 gives 16. An empty mask gives 0, and without the first test it would keep
	// the loop running for ever.
	while (mask && !(mask & 1u))
	{
		mask >>= 1;
		++shift;
	}
	return shift;
}

//! Largest window side parseWindowSize accepts.
constexpr u32 MaxWindowSide = 4096;

//! Reads a positive whole number of at most MaxWindowSide from text, up to the
//! first character that is no digit; returns the position after it, or null.
const char* readSide(const char* text, u32& side)
{
	u32 value = 0;
	const char* p = text;
	for (; *p >= '0' && *p <= '9'; ++p)
	{
		value = value * 10 + static_cast<u32>(*p - '0');
		// Tested after each digit, so value never passes 4096 * 10 + 9 = 40969 and cannot
		// overflow, however long the number is.
		if (value > MaxWindowSide)
			return nullptr;
	}
	// Refuses text that does not start with a digit, and zero in any spelling, such as 000.
	if (p == text || value == 0)
		return nullptr;
	side = value;
	return p;
}

} // namespace

// Accepts the form 640x480 and nothing around it: 640x, 640X480 and 640x480x all fail. The results
// are written at the end only, so the caller's values survive a text that is refused.
bool parseWindowSize(const char* text, u32& width, u32& height)
{
	u32 w = 0, h = 0;
	const char* p = text ? readSide(text, w) : nullptr;
	if (!p || *p != 'x')
		return false;
	p = readSide(p + 1, h);
	if (!p || *p != '\0')
		return false;
	width = w;
	height = h;
	return true;
}

// Returns null if no OpenGL device can be made. Otherwise the caller owns the window, whose
// destructor closes the device.
CRenderWindow* CRenderWindow::create(u32 width, u32 height)
{
	SIrrlichtCreationParameters params;
	params.DriverType = video::EDT_OPENGL;
	params.WindowSize = core::dimension2d<u32>(width, height);
	params.Bits = 32;
	params.Fullscreen = false;
	params.Stencilbuffer = false;
	params.Vsync = false;
	// Multisampling blends edge pixels in ways that vary between drivers, which would show up as
	// differences from the references.
	params.AntiAlias = 0;
	IrrlichtDevice* device = createDeviceEx(params);
	if (!device)
		return nullptr;
	device->getLogger()->setLogLevel(ELL_ERROR);
	return new CRenderWindow(device, width, height);
}

CRenderWindow::CRenderWindow(IrrlichtDevice* device, u32 width, u32 height)
    : Device(device), Width(width), Height(height)
{
	// The driver owns the texture, so it is not dropped here. Clearing the scene leaves it loaded,
	// and setScene puts it on each new beam.
	Texture = driver()->getTexture(BEAM_TEXTURE_PATH);
}

// The default size keeps the bare scene name and any other size is added to it, so each size has
// its own reference: scene "a" at 640x480 becomes "a-640x480".
std::string CRenderWindow::referenceName(const std::string& scene) const
{
	if (Width == DefaultFrameSize && Height == DefaultFrameSize)
		return scene;
	return scene + "-" + std::to_string(Width) + "x" + std::to_string(Height);
}

CRenderWindow::~CRenderWindow()
{
	// closeDevice only marks the device as closing; run lets it handle the events still waiting
	// before the reference is dropped.
	Device->closeDevice();
	Device->run();
	Device->drop();
}

// Replaces the whole scene, camera included, so a node returned by an earlier call must not be
// used afterwards unless the caller grabbed it.
scene::ISceneNode* CRenderWindow::setScene(const SBeamScene& scene)
{
	setCamera();
	scene::ISceneManager* smgr = Device->getSceneManager();
	scene::ISceneNode* beam = new scene::CBeamSceneNode(
	    smgr->getRootSceneNode(), smgr, 1, scene.Start, scene.End, scene.Size);
	beam->setMaterialType(video::EMT_TRANSPARENT_ALPHA_CHANNEL);
	beam->setMaterialTexture(0, Texture);
	beam->setDebugDataVisible(scene.DebugData);
	beam->drop();
	// The root node holds the other reference.
	return beam; // NOLINT(clang-analyzer-cplusplus.NewDelete)
}

void CRenderWindow::setCamera()
{
	scene::ISceneManager* smgr = Device->getSceneManager();
	// This deletes the previous camera as well, so Camera dangles until the next statement sets
	// it.
	smgr->clear();

	Camera = smgr->addCameraSceneNode(nullptr, CameraPosition, CameraTarget, -1, true);
	Camera->setUpVector(CameraUp);
	Camera->setFOV(CameraFieldOfView);
	// Follows the window's shape, 4/3 for 640x480, so that a pixel covers as much across as it
	// does down; halfViewAt relies on the same ratio.
	Camera->setAspectRatio(static_cast<f32>(Width) / static_cast<f32>(Height));
	Camera->setNearValue(CameraNear);
	Camera->setFarValue(CameraFar);
}

SImage CRenderWindow::drawFrame()
{
	video::IVideoDriver* drv = driver();
	Device->run();
	drv->beginScene(true, true, ClearColour);
	Device->getSceneManager()->drawAll();

	SImage image;
	image.Width = Width;
	image.Height = Height;
	image.Rgb.resize(static_cast<size_t>(Width) * Height * 3);
	std::vector<u8> rows(image.Rgb.size());
	// The pixels are read before endScene, because that swaps the buffers and leaves the content
	// of the back buffer undefined.
	glFinish();
	glReadBuffer(GL_BACK);
	// Packs the rows without padding. With the default alignment of 4, a row of 5 pixels would
	// take 16 bytes instead of 15 and the read would run past the end of rows.
	glPixelStorei(GL_PACK_ALIGNMENT, 1);
	glReadPixels(0, 0, static_cast<GLsizei>(Width), static_cast<GLsizei>(Height), GL_RGB,
	    GL_UNSIGNED_BYTE, rows.data());
	const size_t stride = static_cast<size_t>(Width) * 3;
	for (u32 y = 0; y < Height; ++y) // OpenGL's rows run from the bottom up
		std::memcpy(&image.Rgb[y * stride], &rows[(Height - 1 - y) * stride], stride);

	drv->endScene();
	return image;
}

// Asks the X server for the window's content, where drawFrame reads OpenGL's back buffer. Without
// a display, a window or an answer from the server it returns an image without pixels, which
// compareImages does not accept as the same size.
SImage CRenderWindow::readWindow()
{
	const video::SExposedVideoData& data = driver()->getExposedVideoData();
	auto* display = static_cast<Display*>(data.OpenGLLinux.X11Display);
	const ::Window window = data.OpenGLLinux.X11Window;
	SImage image;
	if (!display || !window)
		return image;
	// Waits until the server has handled the requests already sent on this connection, so that the
	// image is not taken ahead of them.
	XSync(display, False);
	XImage* x = XGetImage(display, window, 0, 0, Width, Height, AllPlanes, ZPixmap);
	if (!x)
		return image;
	image.Width = Width;
	image.Height = Height;
	image.Rgb.resize(static_cast<size_t>(Width) * Height * 3);
	const u32 redShift = maskShift(x->red_mask);
	const u32 greenShift = maskShift(x->green_mask);
	const u32 blueShift = maskShift(x->blue_mask);
	for (u32 y = 0; y < Height; ++y)
		for (u32 px = 0; px < Width; ++px)
		{
			// The visual's masks say where each channel lies: with a green mask of 0xFF00, the
			// pixel 0x204060 gives 0x40.
			const unsigned long pixel = XGetPixel(x, static_cast<int>(px), static_cast<int>(y));
			u8* out = image.at(px, y);
			out[0] = static_cast<u8>((pixel & x->red_mask) >> redShift);
			out[1] = static_cast<u8>((pixel & x->green_mask) >> greenShift);
			out[2] = static_cast<u8>((pixel & x->blue_mask) >> blueShift);
		}
	XDestroyImage(x);
	return image;
}

core::vector2df CRenderWindow::project(const core::vector3df& world) const
{
	const core::matrix4& view = Camera->getViewMatrix();
	const core::matrix4& proj = Camera->getProjectionMatrix();
	f32 eye[4];
	// Component i is made of elements i, i + 4, i + 8 and i + 12, the last being the translation.
	// The world point counts as having a w of 1, so that element is added unscaled.
	for (u32 i = 0; i < 4; ++i)
		eye[i] = view[i] * world.X + view[i + 4] * world.Y + view[i + 8] * world.Z + view[i + 12];
	f32 clip[4];
	for (u32 i = 0; i < 4; ++i)
		clip[i] =
		    proj[i] * eye[0] + proj[i + 4] * eye[1] + proj[i + 8] * eye[2] + proj[i + 12] * eye[3];
	// clip[3] is the depth in front of the camera. It is 0 level with the camera and negative
	// behind it, so the result has a meaning only for points in front.
	const f32 ndcX = clip[0] / clip[3];
	const f32 ndcY = clip[1] / clip[3];
	// Maps -1 to 1 onto the window and turns Y round, since pixel rows count downwards: at a
	// height of 480, an ndcY of 0.5 gives row 120.
	return core::vector2df((ndcX + 1.f) * 0.5f * static_cast<f32>(Width),
	    (1.f - ndcY) * 0.5f * static_cast<f32>(Height));
}

// Half the width and height of what the camera sees at that depth. At depth 100 half the height is
// 100 * tan(30°) = 57.7, and in a 640x480 window half the width is 77.0.
core::vector2df CRenderWindow::halfViewAt(f32 depth) const
{
	const f32 halfHeight = depth * std::tan(0.5f * CameraFieldOfView);
	return core::vector2df(
	    halfHeight * static_cast<f32>(Width) / static_cast<f32>(Height), halfHeight);
}

s32 CRenderWindow::redBits() const
{
	GLint bits = 0;
	glGetIntegerv(GL_RED_BITS, &bits);
	return bits;
}

SImageDifference compareImages(const SImage& actual, const SImage& expected)
{
	SImageDifference result;
	// Two empty images do not count as equal either, so a reference that could not be loaded never
	// passes. The other fields mean nothing unless SameSize is set.
	if (actual.Width != expected.Width || actual.Height != expected.Height ||
	    actual.Rgb.size() != expected.Rgb.size() || actual.Rgb.empty())
		return result;
	result.SameSize = true;
	u64 sum = 0;
	for (size_t i = 0; i < actual.Rgb.size(); i += 3)
	{
		bool different = false;
		for (size_t c = 0; c < 3; ++c)
		{
			// The bytes are promoted to int before the subtraction, so 10 - 20 is -10 and does not
			// wrap round.
			const u32 d = static_cast<u32>(std::abs(actual.Rgb[i + c] - expected.Rgb[i + c]));
			result.MaxChannel = std::max(result.MaxChannel, d);
			sum += d;
			different |= d != 0;
		}
		result.PixelsDifferent += different ? 1 : 0;
	}
	// The mean is taken over channels, not pixels: one channel off by 30 in an image of 100 pixels
	// gives 30 / 300 = 0.1.
	result.Mean = static_cast<f64>(sum) / static_cast<f64>(actual.Rgb.size());
	return result;
}

// Both limits have to hold. The largest difference catches a few pixels that are far off, the mean
// a slight change spread over the whole frame.
bool withinTolerance(const SImageDifference& difference)
{
	return difference.SameSize && difference.MaxChannel <= MaxChannelTolerance &&
	       difference.Mean <= MeanTolerance;
}

std::string referencePath(const std::string& name)
{
	return std::string(BEAM_RENDER_REFERENCE_DIR) + "/" + name + ".png";
}

std::string outputPath(const std::string& name, const char* suffix)
{
	return std::string(BEAM_RENDER_OUTPUT_DIR) + "/" + name + suffix + ".png";
}

// A file that cannot be loaded gives an image without pixels and no error of its own; the caller
// sees it through compareImages.
SImage loadImage(video::IVideoDriver* driver, const std::string& path)
{
	SImage image;
	video::IImage* loaded = driver->createImageFromFile(path.c_str());
	if (!loaded)
		return image;
	const core::dimension2d<u32> size = loaded->getDimension();
	image.Width = size.Width;
	image.Height = size.Height;
	image.Rgb.resize(static_cast<size_t>(size.Width) * size.Height * 3);
	for (u32 y = 0; y < size.Height; ++y)
		for (u32 x = 0; x < size.Width; ++x)
		{
			const video::SColor c = loaded->getPixel(x, y);
			u8* out = image.at(x, y);
			out[0] = static_cast<u8>(c.getRed());
			out[1] = static_cast<u8>(c.getGreen());
			out[2] = static_cast<u8>(c.getBlue());
		}
	loaded->drop();
	return image;
}

bool writeImage(video::IVideoDriver* driver, const SImage& image, const std::string& path)
{
	video::IImage* out =
	    driver->createImage(video::ECF_R8G8B8, core::dimension2d<u32>(image.Width, image.Height));
	if (!out)
		return false;
	for (u32 y = 0; y < image.Height; ++y)
		for (u32 x = 0; x < image.Width; ++x)
		{
			const u8* p = image.at(x, y);
			out->setPixel(x, y, video::SColor(255, p[0], p[1], p[2]));
		}
	// The driver picks the file format by the extension of the path, which is .png for the paths
	// built above.
	const bool written = driver->writeImageToFile(out, path.c_str());
	out->drop();
	return written;
}

::testing::AssertionResult matchesReference(
    video::IVideoDriver* driver, const std::string& name, const SImage& frame)
{
	// Only the exact value 1 turns updating on. The frame then replaces the reference without
	// being compared, and the test passes if the file could be written.
	const char* update = std::getenv("BEAM_UPDATE_REFERENCES");
	if (update && std::strcmp(update, "1") == 0)
	{
		if (!writeImage(driver, frame, referencePath(name)))
			return ::testing::AssertionFailure() << "cannot write " << referencePath(name);
		std::printf("wrote reference %s\n", referencePath(name).c_str());
		return ::testing::AssertionSuccess();
	}

	const SImage expected = loadImage(driver, referencePath(name));
	const SImageDifference difference = compareImages(frame, expected);
	if (withinTolerance(difference))
		return ::testing::AssertionSuccess();

	std::ostringstream message;
	message << name << ": frame differs from its reference " << referencePath(name);
	if (!difference.SameSize)
		message << " (missing, unreadable or of another size)";
	else
		message << ": largest channel difference " << difference.MaxChannel << " (allowed "
		        << MaxChannelTolerance << "), mean " << difference.Mean << " (allowed "
		        << MeanTolerance << "), " << difference.PixelsDifferent << " pixels differ";

	// The frame is written even when there is no reference, so that it can be looked at before it
	// is accepted.
	const std::string actualPath = outputPath(name, "-actual");
	if (writeImage(driver, frame, actualPath))
		message << "\n  frame written to " << actualPath;
	if (difference.SameSize)
	{
		// Needs equal sizes, because frame and expected are read with the same index. The gain of
		// 4 turns a difference of 10 into 40, and from 64 up the result is held at 255 so that it
		// does not wrap in a byte.
		SImage diff = frame;
		for (size_t i = 0; i < diff.Rgb.size(); ++i)
			diff.Rgb[i] = static_cast<u8>(std::min<u32>(
			    255, DifferenceGain * static_cast<u32>(std::abs(frame.Rgb[i] - expected.Rgb[i]))));
		const std::string diffPath = outputPath(name, "-difference");
		if (writeImage(driver, diff, diffPath))
			message << "\n  difference (x" << DifferenceGain << ") written to " << diffPath;
	}
	message << "\n  to accept the frame as the new reference, run with BEAM_UPDATE_REFERENCES=1";
	return ::testing::AssertionFailure() << message.str();
}

CRenderWindow* Window = nullptr;

// InitGoogleTest removes the options it knows from argv. The environment has to be added before
// the tests run, and googletest takes ownership of it, so it is not deleted here. The result
// serves as the exit status, 0 when every test passed.
int runInWindow(int argc, char** argv, u32 width, u32 height)
{
	::testing::InitGoogleTest(&argc, argv);
	::testing::AddGlobalTestEnvironment(new CWindowEnvironment(width, height));
	return RUN_ALL_TESTS();
}

} // namespace beamrender
