// A null-driver device with the demo's beam, the same beam with every look on,
// a beam wholly in view and an engine billboard, all in view of one camera,
// for timing their render() side by side.
#ifndef BEAM_BENCH_SCENE_H_INCLUDED
#define BEAM_BENCH_SCENE_H_INCLUDED

#include <irrlicht.h>

#include "CBeamSceneNode.h"

namespace beam_bench
{

using namespace irr;

//! One device, one camera, the demo's beam, the beam with every look, a beam
//! wholly in view and a billboard of the same size.
/** The demo's beam starts beside the camera, outside the picture: its line
is clipped by a side plane of the view. The beam in view lies within every
plane, as beams between two points of a scene seen from afar do. */
struct BenchScene
{
	IrrlichtDevice* Device = nullptr;
	scene::ISceneManager* Smgr = nullptr;
	scene::ISceneNode* Beam = nullptr;
	scene::ISceneNode* LookedBeam = nullptr;
	scene::ISceneNode* InViewBeam = nullptr;
	scene::ISceneNode* Billboard = nullptr;

	//! Builds the scene and draws it once so that every transform is current.
	bool open()
	{
		Device = createDevice(video::EDT_NULL, core::dimension2d<u32>(640, 480));
		if (!Device)
			return false;
		Device->getLogger()->setLogLevel(ELL_NONE);
		Smgr = Device->getSceneManager();

		// Where the demo's camera starts, looking at the middle of the beam.
		const core::vector3df start(50.f, 0.f, 0.f);
		const core::vector3df end(0.f, 20.f, 300.f);
		const core::vector3df middle = (start + end) * 0.5f;
		Smgr->addCameraSceneNode(nullptr, core::vector3df(0.f, 0.f, 0.f), middle);

		Beam = new scene::CBeamSceneNode(Smgr->getRootSceneNode(), Smgr, 666, start, end, 10.f);
		Beam->setMaterialType(video::EMT_TRANSPARENT_ALPHA_CHANNEL);
		Beam->drop();
		// Tiled and scrolled, tapered and faded, without caps, in pixels.
		auto* looked =
		    new scene::CBeamSceneNode(Smgr->getRootSceneNode(), Smgr, 667, start, end, 12.f);
		looked->setEndSize(3.f);
		looked->setColor(video::SColor(0xFFFFFFFF), video::SColor(0x20FF0000));
		looked->setTextureMode(scene::EBTM_TILE);
		looked->setTextureLength(20.f);
		looked->setTextureOffset(0.3f);
		looked->setCaps(false);
		looked->setSizeInPixels(true);
		looked->setMaterialType(video::EMT_TRANSPARENT_ALPHA_CHANNEL);
		looked->drop();
		LookedBeam = looked;
		InViewBeam = new scene::CBeamSceneNode(Smgr->getRootSceneNode(), Smgr, 668,
		    core::vector3df(0.f, 0.f, 100.f), core::vector3df(50.f, 20.f, 200.f), 10.f);
		InViewBeam->setMaterialType(video::EMT_TRANSPARENT_ALPHA_CHANNEL);
		InViewBeam->drop();
		Billboard =
		    Smgr->addBillboardSceneNode(nullptr, core::dimension2d<f32>(10.f, 10.f), middle);
		Billboard->setMaterialType(video::EMT_TRANSPARENT_ALPHA_CHANNEL);

		video::IVideoDriver* driver = Device->getVideoDriver();
		driver->beginScene(true, true, video::SColor(0xFF0A0A64));
		Smgr->drawAll();
		driver->endScene();
		return true;
	}

	void close()
	{
		if (Device)
			Device->drop();
		Device = nullptr;
	}
};

} // namespace beam_bench

#endif
