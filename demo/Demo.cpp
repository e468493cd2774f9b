#include "Demo.h"

#include "CBeamSceneNode.h"

namespace irr
{
namespace demo
{

namespace
{

// The window.
constexpr video::E_DRIVER_TYPE DriverType = video::EDT_OPENGL;
constexpr u32 ColourBits = 16;
constexpr bool FullScreen = false;
constexpr bool StencilBuffer = false;
constexpr bool VerticalSync = false;

// The camera.
constexpr f32 CameraRotateSpeed = 100.f;
constexpr f32 CameraMoveSpeed = 0.5f;
constexpr s32 CameraId = -1;
constexpr bool CameraNoVerticalMovement = false;
constexpr f32 CameraJumpSpeed = 0.f;
constexpr bool CameraInvertMouse = false;

// The beam.
constexpr f32 BeamStart[3] = {50.f, 0.f, 0.f};
constexpr f32 BeamEnd[3] = {0.f, 20.f, 300.f};
constexpr f32 BeamSize = 10.f;
constexpr video::E_MATERIAL_TYPE BeamMaterialType = video::EMT_TRANSPARENT_ALPHA_CHANNEL;
constexpr u32 TextureLayer = 0;
//! Degrees added to the beam's rotation every 10 ms of the engine's clock.
constexpr f32 BeamRotation[3] = {0.8f, 0.f, 0.8f};

// The frame loop.
constexpr u32 ClearColour = 0x000A0A64;
constexpr s32 CaptionPeriod = 100;

core::vector3df toVector(const f32 (&v)[3])
{
	return core::vector3df(v[0], v[1], v[2]);
}

} // end anonymous namespace

IrrlichtDevice* createDemoDevice()
{
	return createDevice(DriverType, core::dimension2d<u32>(WindowWidth, WindowHeight), ColourBits,
	    FullScreen, StencilBuffer, VerticalSync, nullptr);
}

void addDemoCamera(scene::ISceneManager* smgr)
{
	// The engine's default key bindings: arrow keys move, the mouse looks.
	smgr->addCameraSceneNodeFPS(nullptr, CameraRotateSpeed, CameraMoveSpeed, CameraId, nullptr, 0,
	    CameraNoVerticalMovement, CameraJumpSpeed, CameraInvertMouse);
}

void addDemoBeam(IrrlichtDevice* device)
{
	video::IVideoDriver* driver = device->getVideoDriver();
	scene::ISceneManager* smgr = device->getSceneManager();

	scene::ISceneNode* beam = new scene::CBeamSceneNode(
	    smgr->getRootSceneNode(), smgr, BeamId, toVector(BeamStart), toVector(BeamEnd), BeamSize);

	// Without the texture the beam is drawn untextured.
	video::ITexture* texture = driver->getTexture(TextureFile);
	beam->setMaterialType(BeamMaterialType);
	beam->setMaterialTexture(TextureLayer, texture);

	if (scene::ISceneNodeAnimator* spin = smgr->createRotationAnimator(toVector(BeamRotation)))
	{
		beam->addAnimator(spin);
		spin->drop();
	}
	beam->drop(); // the root node owns the beam from here on
}

void addDemoScene(IrrlichtDevice* device)
{
	addDemoCamera(device->getSceneManager());
	addDemoBeam(device);
}

void runFrameLoop(IrrlichtDevice* device)
{
	video::IVideoDriver* driver = device->getVideoDriver();
	scene::ISceneManager* smgr = device->getSceneManager();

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
}

} // end namespace demo
} // end namespace irr
