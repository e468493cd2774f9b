// The demo's device, camera and frame loop without the beam: the reference
// for the demo's frame rate. With the argument "billboard" the scene also
// holds one engine billboard of the beam's thickness and length, with the
// beam's texture and material type: the cost of drawing any transparent
// textured quad of that size, for comparison.
#include <irrlicht.h>

#include <cstdio>
#include <cstring>

#include "Demo.h"

using namespace irr;

int main(int argc, char** argv)
{
	const bool billboard = argc > 1 && std::strcmp(argv[1], "billboard") == 0;
	IrrlichtDevice* device = demo::createDemoDevice();
	if (!device)
	{
		std::fprintf(stderr, "beam_empty_scene: cannot open an OpenGL window\n");
		return 1;
	}

	device->setWindowCaption(demo::StartCaption);
	video::IVideoDriver* driver = device->getVideoDriver();
	scene::ISceneManager* smgr = device->getSceneManager();
	// The demo's camera, and nothing else in the scene.
	demo::addDemoCamera(smgr);
	if (billboard)
	{
		// Halfway along the demo's beam, as wide and as long as it is.
		scene::ISceneNode* node = smgr->addBillboardSceneNode(
		    nullptr, core::dimension2d<f32>(10.f, 300.f), core::vector3df(25.f, 10.f, 150.f));
		node->setMaterialFlag(video::EMF_LIGHTING, false);
		node->setMaterialType(video::EMT_TRANSPARENT_ALPHA_CHANNEL);
		node->setMaterialTexture(0, driver->getTexture(demo::TextureFile));
	}

	demo::runFrameLoop(device);
	device->drop();
	return 0;
}
