// Draws fixed beam scenes with the OpenGL driver in a real window and reads
// the pixels back, plus image comparison against committed references.
#ifndef BEAM_RENDER_HARNESS_H_INCLUDED
#define BEAM_RENDER_HARNESS_H_INCLUDED

#include <gtest/gtest.h>
#include <irrlicht.h>

#include <ostream>
#include <string>
#include <vector>

namespace beamrender
{

using namespace irr;

//! Side of the default window: square, the size the plain references are drawn at.
constexpr u32 DefaultFrameSize = 256;

//! Clear colour of every frame (the demo's).
const video::SColor ClearColour(0, 10, 10, 100);

//! An RGB image, rows from the top of the window down.
struct SImage
{
	u32 Width = 0;
	u32 Height = 0;
	std::vector<u8> Rgb;

	const u8* at(u32 x, u32 y) const { return &Rgb[(static_cast<size_t>(y) * Width + x) * 3]; }
	u8* at(u32 x, u32 y) { return &Rgb[(static_cast<size_t>(y) * Width + x) * 3]; }
	bool hasColour(u32 x, u32 y, u32 r, u32 g, u32 b) const
	{
		const u8* p = at(x, y);
		return p[0] == r && p[1] == g && p[2] == b;
	}
	bool isClear(u32 x, u32 y) const
	{
		return hasColour(x, y, ClearColour.getRed(), ClearColour.getGreen(), ClearColour.getBlue());
	}
	//! Pixels that are not the clear colour.
	u32 countDrawn() const
	{
		u32 count = 0;
		for (u32 y = 0; y < Height; ++y)
			for (u32 x = 0; x < Width; ++x)
				count += isClear(x, y) ? 0 : 1;
		return count;
	}
};

//! One beam in front of the fixed camera.
struct SBeamScene
{
	const char* Name;
	core::vector3df Start;
	core::vector3df End;
	f32 Size;
	u32 DebugData;
};

//! Names a scene in test output.
inline void PrintTo(const SBeamScene& scene, std::ostream* out)
{
	*out << scene.Name;
}

//! Reads a window size written as WIDTHxHEIGHT (such as 448x252).
/** Returns false, leaving width and height as they are, unless the text is
exactly two positive whole numbers of at most 4096 joined by an x. */
bool parseWindowSize(const char* text, u32& width, u32& height);

//! The OpenGL device shared by all tests: one window, created once.
/** The camera's aspect ratio is the window's, so one pixel is as wide as it is
high in every window shape. */
class CRenderWindow
{
public:
	//! Creates a window of the given size; null when no OpenGL device can be had.
	static CRenderWindow* create(u32 width = DefaultFrameSize, u32 height = DefaultFrameSize);
	~CRenderWindow();
	CRenderWindow(const CRenderWindow&) = delete;
	CRenderWindow& operator=(const CRenderWindow&) = delete;

	IrrlichtDevice* device() const { return Device; }
	video::IVideoDriver* driver() const { return Device->getVideoDriver(); }
	u32 width() const { return Width; }
	u32 height() const { return Height; }

	//! Name of a scene's reference image in this window: the scene's name in
	//! the default window, with "-WIDTHxHEIGHT" added in any other.
	std::string referenceName(const std::string& scene) const;

	//! Clears the scene and sets up the fixed camera and the given beam.
	/** Returns the beam node, owned by the scene. */
	scene::ISceneNode* setScene(const SBeamScene& scene);

	//! Clears the scene and sets up the fixed camera alone.
	void setCamera();

	//! The beam texture of every scene; null when it could not be loaded.
	video::ITexture* texture() const { return Texture; }

	//! Draws one frame of the current scene and returns the back buffer as drawn.
	/** The pixels are read before the buffers are swapped. */
	SImage drawFrame();

	//! Reads what the window shows on the X server (after a frame was presented).
	SImage readWindow();

	//! Window pixel (x to the right, y down, pixel centres at .5) of a world point.
	core::vector2df project(const core::vector3df& world) const;

	//! Half the width and half the height of what the fixed camera sees at a
	//! depth (distance along its viewing direction), in world units.
	core::vector2df halfViewAt(f32 depth) const;

	//! Number of bits per colour channel of the window's frame buffer.
	s32 redBits() const;

private:
	CRenderWindow(IrrlichtDevice* device, u32 width, u32 height);

	IrrlichtDevice* Device;
	u32 Width;
	u32 Height;
	video::ITexture* Texture = nullptr;
	scene::ICameraSceneNode* Camera = nullptr;
};

//! The result of comparing two images of the same size.
struct SImageDifference
{
	bool SameSize = false;
	//! Largest difference of one channel of one pixel, 0-255.
	u32 MaxChannel = 0;
	//! Mean difference over all channels of all pixels.
	f64 Mean = 0;
	//! Pixels with any channel different.
	u32 PixelsDifferent = 0;
};

//! Tolerances of the reference comparison.
/** llvmpipe draws the same pixels run to run, so a frame matches its
reference exactly on the machine that made it; the margins absorb rounding
changes of another Mesa version. A beam one or two pixels off, or missing,
moves whole pixels of its bright core and exceeds MaxChannel at once, even
when the thin beam changes too few pixels to move the mean. */
constexpr u32 MaxChannelTolerance = 24;
constexpr f64 MeanTolerance = 0.25;

SImageDifference compareImages(const SImage& actual, const SImage& expected);
//! True when the difference lies within both tolerances.
bool withinTolerance(const SImageDifference& difference);

//! Path of the committed reference of a scene.
std::string referencePath(const std::string& name);
//! Path in the build tree where a scene's frame is written for inspection.
std::string outputPath(const std::string& name, const char* suffix);

//! Loads a PNG through the engine; empty image when it cannot be read.
SImage loadImage(video::IVideoDriver* driver, const std::string& path);
//! Writes a PNG through the engine.
bool writeImage(video::IVideoDriver* driver, const SImage& image, const std::string& path);

//! Compares a frame with the scene's reference image.
/** With the environment variable BEAM_UPDATE_REFERENCES=1 the frame is
written as the new reference instead. On a mismatch the frame and a
difference image are written into the build tree and named in the message. */
::testing::AssertionResult matchesReference(
    video::IVideoDriver* driver, const std::string& name, const SImage& frame);

//! The one window of a test binary: made before its first test and closed
//! after its last by CWindowEnvironment; null when no OpenGL window could be had.
extern CRenderWindow* Window;

//! Makes Window, of the given size, before the binary's first test and
//! closes it after the last.
class CWindowEnvironment : public ::testing::Environment
{
public:
	explicit CWindowEnvironment(u32 width = DefaultFrameSize, u32 height = DefaultFrameSize)
	    : Width(width), Height(height)
	{
	}
	void SetUp() override { Window = CRenderWindow::create(Width, Height); }
	void TearDown() override
	{
		delete Window;
		Window = nullptr;
	}

private:
	u32 Width;
	u32 Height;
};

//! A pixel test binary's main(): runs its tests in a window of the given size.
int runInWindow(int argc, char** argv, u32 width = DefaultFrameSize, u32 height = DefaultFrameSize);

} // namespace beamrender

#endif
