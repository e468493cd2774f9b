// Beam demo: one camera-facing beam swinging about its start point, seen
// through a first-person camera (mouse and arrow keys).
#include <irrlicht.h>

#include <cstdio>
#include <cstdlib>

#include "CBeamSceneNode.h"

using namespace irr;

namespace
{

// Every setting of the demo.
constexpr video::E_DRIVER_TYPE DriverType = video::EDT_OPENGL;
constexpr u32 WindowWidth = 640;
constexpr u32 WindowHeight = 480;
constexpr u32 ColourBits = 16;
constexpr bool FullScreen = false;
constexpr bool StencilBuffer = false;
constexpr bool VerticalSync = false;
constexpr const wchar_t* StartCaption = L"Beam Node - Irrlicht Engine";

constexpr f32 CameraRotateSpeed = 100.f;
constexpr f32 CameraMoveSpeed = 0.5f;
constexpr s32 CameraId = -1;
constexpr bool CameraNoVerticalMovement = false;
constexpr f32 CameraJumpSpeed = 0.f;
constexpr bool CameraInvertMouse = false;

constexpr s32 BeamId = 666;
constexpr f32 BeamStart[3] = {50.f, 0.f, 0.f};
constexpr f32 BeamEnd[3] = {0.f, 20.f, 300.f};
constexpr f32 BeamSize = 10.f;
constexpr const char* TextureFile = "beam.png";
constexpr video::E_MATERIAL_TYPE BeamMaterialType = video::EMT_TRANSPARENT_ALPHA_CHANNEL;
constexpr u32 TextureLayer = 0;
constexpr f32 BeamRotation[3] = {0.8f, 0.f, 0.8f};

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

	smgr->addCameraSceneNodeFPS(nullptr, CameraRotateSpeed, CameraMoveSpeed, CameraId, nullptr, 0,
	    CameraNoVerticalMovement, CameraJumpSpeed, CameraInvertMouse);

	scene::ISceneNode* beam = new scene::CBeamSceneNode(smgr->getRootSceneNode(), smgr, BeamId,
	    core::vector3df(BeamStart[0], BeamStart[1], BeamStart[2]),
	    core::vector3df(BeamEnd[0], BeamEnd[1], BeamEnd[2]), BeamSize);

	video::ITexture* texture = driver->getTexture(TextureFile);
	beam->setMaterialType(BeamMaterialType);
	beam->setMaterialTexture(TextureLayer, texture);

	if (scene::ISceneNodeAnimator* spin = smgr->createRotationAnimator(
	        core::vector3df(BeamRotation[0], BeamRotation[1], BeamRotation[2])))
	{
		beam->addAnimator(spin);
		spin->drop();
	}
	beam->drop(); // the root node owns the beam from here on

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
