// Beam demo: one camera-facing beam swinging about its start point, seen
// through a first-person camera (mouse and arrow keys). It draws while its
// window has the focus and ends when the window is closed.
#include <irrlicht.h>

#include <cstdio>
#include <cstdlib>

#include "Demo.h"

using namespace irr;

namespace
{

//! Says on standard error what is missing for the demo's window.
void reportNoDevice()
{
	const char* display = std::getenv("DISPLAY");
	if (!display || !*display)
		std::fprintf(stderr, "beam_demo: no X display to open a window on (DISPLAY is not set)\n");
	else
		std::fprintf(stderr, "beam_demo: cannot open a %ux%u OpenGL window on display %s\n",
		    demo::WindowWidth, demo::WindowHeight, display);
}

} // end anonymous namespace

int main()
{
	IrrlichtDevice* device = demo::createDemoDevice();
	if (!device)
	{
		reportNoDevice();
		return 1;
	}

	device->setWindowCaption(demo::StartCaption);
	demo::addDemoScene(device);
	demo::runFrameLoop(device);

	device->drop();
	return 0;
}
