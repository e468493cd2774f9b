// The demo's window, cleared to the demo's colour frame after frame and
// nothing else: the reference for the demo's start-up time.
#include <irrlicht.h>

#include <cstdio>

#include "Demo.h"

using namespace irr;

int main()
{
	IrrlichtDevice* device = demo::createDemoDevice();
	if (!device)
	{
		std::fprintf(stderr, "beam_empty_window: cannot open an OpenGL window\n");
		return 1;
	}
	device->setWindowCaption(demo::StartCaption);

	// The demo's loop over a scene with nothing in it: like the demo, draws
	// only while focused.
	demo::runFrameLoop(device);
	device->drop();
	return 0;
}
