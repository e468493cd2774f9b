// Beam demo: one camera-facing beam swinging about its start point, seen
// through a first-person camera (mouse and arrow keys).
#include <irrlicht.h>

#include <cstdio>
#include <cstdlib>

#include "DemoScene.h"

using namespace irr;

namespace
{

// The window.
constexpr video::E_DRIVER_TYPE DriverType = video::EDT_OPENGL;
constexpr u32 WindowWidth = 640;
constexpr u32 WindowHeight = 480;
constexpr u32 ColourBits = 16;
constexpr bool FullScreen = false;
constexpr bool StencilBuffer = false;
constexpr bool VerticalSync = false;
constexpr const wchar_t* StartCaption = L"Beam Node - Irrlicht Engine";

// The frame loop.
constexpr u32 ClearColour = 0x000A0A64;
constexpr s32 CaptionPeriod = 100;

//! Says on standard error what is missing for the demo's window.
void reportNoDevice()
{
	const char* display = std::getenv("DISPLAY");
	if (!display || !*display)
		std::fprintf(stderr, "beam_demo: no X display to open a window on (DISPLAY is not set)\n");
	else
		std::fprintf(stderr, "beam_demo: cannot open a %ux%u OpenGL window on display %s\n",
		    WindowWidth, WindowHeight, display);
}

} // end anonymous namespace

int main()
{
	IrrlichtDevice* device =
	    createDevice(DriverType, core::dimension2d<u32>(WindowWidth, WindowHeight), ColourBits,
	        FullScreen, StencilBuffer, VerticalSync, nullptr);
	if (!device)
	{
		reportNoDevice();
		return 1;
	}

	device->setWindowCaption(StartCaption);
	video::IVideoDriver* driver = device->getVideoDriver();
	scene::ISceneManager* smgr = device->getSceneManager();
	demo::addDemoScene(device);

	// Draws only while the window has the focus; every 100th drawn frame
	// shows the frame rate in the caption.
	s32 frames = 0;
	while (device->run())
	{
		if (!device->isWindowFocused())
			continue;

		driver->beginScene(true, true, video::SColor(ClearColour));
		smgr->drawAll();
		driver->endScene();

		if (++frames == CaptionPeriod)
		{
			core::stringw caption = L"Irrlicht Engine [";
			caption += driver->getName();
			caption += L"] FPS: ";
			caption += driver->getFPS();
			device->setWindowCaption(caption.c_str());
			frames = 0;
		}
	}

	device->drop();
	return 0;
}
