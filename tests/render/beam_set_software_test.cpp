// A beam set larger than one batch drawn by the engine's two software drivers
// in a real window: every beam must be on the screen. They take 16-bit
// indices, and the software driver drops the triangles of a call beyond
// 65,535 indices, so the set must keep each call within the MaxIndices
// those drivers publish.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include "CBeamSetSceneNode.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cmath>
#include <string>
#include <vector>

using namespace irr;

namespace
{

constexpr u32 Width = 640;
constexpr u32 Height = 480;
//! One beam in each cell of a grid of Columns x Rows, 6.4 x 6.9 pixels each:
//! 7,000 beams, one batch of 3,640 and most of another (and more than the
//! 5,461 that 16-bit indices reach).
constexpr u32 Columns = 100;
constexpr u32 Rows = 70;
const video::SColor Clear(255, 0, 0, 0);
constexpr f32 Depth = 100.f;
const f32 FieldOfView = core::PI / 3;

//! Where the cell's centre lies at the depth of the beams, in world units.
core::vector3df cellCentre(u32 column, u32 row)
{
	const f32 halfHeight = Depth * std::tan(FieldOfView / 2);
	const f32 halfWidth = halfHeight * static_cast<f32>(Width) / static_cast<f32>(Height);
	const f32 x = (static_cast<f32>(column) + 0.5f) / Columns * 2.f - 1.f;
	const f32 y = 1.f - (static_cast<f32>(row) + 0.5f) / Rows * 2.f;
	return core::vector3df(x * halfWidth, y * halfHeight, Depth);
}

//! The window's pixel of a cell's centre.
void cellPixel(u32 column, u32 row, u32& x, u32& y)
{
	x = static_cast<u32>((static_cast<f32>(column) + 0.5f) * Width / Columns);
	y = static_cast<u32>((static_cast<f32>(row) + 0.5f) * Height / Rows);
}

//! The one top-level window of the private server, read back from it; empty
//! when there is none. The software drivers draw into memory and put the
//! image into the window, so the server holds what is shown.
std::vector<unsigned long> readTheWindow(u32& width, u32& height)
{
	std::vector<unsigned long> pixels;
	Display* display = XOpenDisplay(nullptr);
	if (!display)
		return pixels;
	Window root = 0, parent = 0;
	Window* children = nullptr;
	unsigned int count = 0;
	XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
	for (unsigned int i = 0; i < count && pixels.empty(); ++i)
	{
		XWindowAttributes attributes;
		if (!XGetWindowAttributes(display, children[i], &attributes) ||
		    attributes.map_state != IsViewable)
			continue;
		width = static_cast<u32>(attributes.width);
		height = static_cast<u32>(attributes.height);
		XImage* image = XGetImage(display, children[i], 0, 0, width, height, AllPlanes, ZPixmap);
		if (!image)
			continue;
		for (u32 y = 0; y < height; ++y)
			for (u32 x = 0; x < width; ++x)
				pixels.push_back(
				    XGetPixel(image, static_cast<int>(x), static_cast<int>(y)) & 0xFFFFFF);
		XDestroyImage(image);
	}
	if (children)
		XFree(children);
	XCloseDisplay(display);
	return pixels;
}

class SoftwareDrivers : public ::testing::TestWithParam<video::E_DRIVER_TYPE>
{
};

TEST_P(SoftwareDrivers, DrawEveryBeamOfASetLargerThanABatch)
{
	SIrrlichtCreationParameters params;
	params.DriverType = GetParam();
	params.WindowSize = core::dimension2d<u32>(Width, Height);
	params.Bits = 32;
	params.LoggingLevel = ELL_ERROR;
	IrrlichtDevice* device = createDeviceEx(params);
	ASSERT_NE(device, nullptr) << "no window: run under Xvfb";
	video::IVideoDriver* driver = device->getVideoDriver();
	scene::ISceneManager* smgr = device->getSceneManager();
	scene::ICameraSceneNode* camera =
	    smgr->addCameraSceneNode(nullptr, core::vector3df(0, 0, 0), core::vector3df(0, 0, 1));
	camera->setFOV(FieldOfView);
	camera->setAspectRatio(static_cast<f32>(Width) / static_cast<f32>(Height));
	camera->setNearValue(1.f);
	camera->setFarValue(1000.f);

	auto* set = new scene::CBeamSetSceneNode(smgr->getRootSceneNode(), smgr);
	set->setMaterialType(video::EMT_SOLID);
	set->setMaterialFlag(video::EMF_BACK_FACE_CULLING, false);
	const f32 cellWidth = (cellCentre(1, 0) - cellCentre(0, 0)).getLength();
	ASSERT_TRUE(set->reserve(Columns * Rows));
	for (u32 row = 0; row < Rows; ++row)
		for (u32 column = 0; column < Columns; ++column)
		{
			const core::vector3df c = cellCentre(column, row);
			const core::vector3df half(cellWidth * 0.25f, 0, 0);
			set->addBeam(c - half, c + half, cellWidth * 0.4f, video::SColor(0xFFFFFFFF));
		}
	set->drop();

	std::vector<unsigned long> pixels;
	u32 width = 0, height = 0;
	for (int frame = 0; frame < 3 && device->run(); ++frame)
	{
		driver->beginScene(true, true, Clear);
		smgr->drawAll();
		driver->endScene();
	}
	pixels = readTheWindow(width, height);
	ASSERT_EQ(width, Width);
	ASSERT_EQ(height, Height);
	ASSERT_EQ(pixels.size(), static_cast<size_t>(Width) * Height);

	std::vector<u32> missing;
	for (u32 row = 0; row < Rows; ++row)
		for (u32 column = 0; column < Columns; ++column)
		{
			u32 x = 0, y = 0;
			cellPixel(column, row, x, y);
			if (pixels[static_cast<size_t>(y) * Width + x] == 0)
				missing.push_back(row * Columns + column);
		}
	std::string first;
	for (size_t k = 0; k < missing.size() && k < 10; ++k)
		first += " " + std::to_string(missing[k]);
	EXPECT_TRUE(missing.empty()) << missing.size() << " of " << Columns * Rows
	                             << " beams missing on the screen, the first:" << first;

	// Between the cells nothing is drawn: the beams are where they belong.
	u32 drawnBetween = 0;
	for (u32 row = 0; row < Rows; ++row)
	{
		const u32 y = static_cast<u32>(static_cast<f32>(row) * Height / Rows);
		for (u32 x = 0; x < Width; ++x)
			drawnBetween += pixels[static_cast<size_t>(y) * Width + x] != 0 ? 1 : 0;
	}
	EXPECT_EQ(drawnBetween, 0u);
	device->closeDevice();
	device->run();
	device->drop();
}

INSTANTIATE_TEST_SUITE_P(Drivers, SoftwareDrivers,
    ::testing::Values(video::EDT_SOFTWARE, video::EDT_BURNINGSVIDEO),
    [](const ::testing::TestParamInfo<video::E_DRIVER_TYPE>& info)
    { return std::string(info.param == video::EDT_SOFTWARE ? "Software" : "BurningsVideo"); });

} // end anonymous namespace

int main(int argc, char** argv)
{
	::testing::InitGoogleTest(&argc, argv);
	return RUN_ALL_TESTS();
}
