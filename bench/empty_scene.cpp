// The demo's device, camera and frame loop without the beam: the reference
// for the demo's frame rate. With the argument "billboard" the scene also
// holds one engine billboard of the beam's thickness and length, with the
// beam's texture and material type: the cost of drawing any transparent
// textured quad of that size, for comparison.
#include <irrlicht.h>

#include <cstdio>
#include <cstring>

using namespace irr;

namespace
{

// The same window and loop settings as the demo.
constexpr video::E_DRIVER_TYPE DriverType = video::EDT_OPENGL;
constexpr u32 WindowWidth = 640;
constexpr u32 WindowHeight = 480;
constexpr u32 ColourBits = 16;
constexpr bool FullScreen = false;
constexpr bool StencilBuffer = false;
constexpr bool VerticalSync = false;
constexpr const wchar_t* StartCaption = L"Beam Node - Irrlicht Engine";
constexpr u32 ClearColour = 0x000A0A64;
constexpr s32 CaptionPeriod = 100;

} // end anonymous namespace

int main(int argc, char** argv)
{
	const bool billboard = argc > 1 && std::strcmp(argv[1], "billboard") == 0;
	IrrlichtDevice* device =
	    createDevice(DriverType, core::dimension2d<u32>(WindowWidth, WindowHeight), ColourBits,
	        FullScreen, StencilBuffer, VerticalSync, nullptr);
	if (!device)
	{
		std::fprintf(stderr, "beam_empty_scene: cannot open an OpenGL window\n");
		return 1;
	}

	device->setWindowCaption(StartCaption);
	video::IVideoDriver* driver = device->getVideoDriver();
	scene::ISceneManager* smgr = device->getSceneManager();
	// The demo's camera, and nothing else in the scene.
	smgr->addCameraSceneNodeFPS(nullptr, 100.f, 0.5f, -1, nullptr, 0, false, 0.f, false);
	if (billboard)
	{
		// Halfway along the demo's beam, as wide and as long as it is.
		scene::ISceneNode* node = smgr->addBillboardSceneNode(
		    nullptr, core::dimension2d<f32>(10.f, 300.f), core::vector3df(25.f, 10.f, 150.f));
		node->setMaterialFlag(video::EMF_LIGHTING, false);
		node->setMaterialType(video::EMT_TRANSPARENT_ALPHA_CHANNEL);
		node->setMaterialTexture(0, driver->getTexture("beam.png"));
	}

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
