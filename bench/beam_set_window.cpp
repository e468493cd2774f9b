// beam_set_window DRAWING COUNT [SECONDS]: the frame rate of COUNT beams in
// the demo's 640 x 480 OpenGL window, drawn one way (set, sorted, single,
// billboard or particle; see beam_set_scene.h) in front of a still camera.
//
// It draws as fast as it can whether or not the window has the focus, for
// half a second and at least two frames of warm-up (llvmpipe compiles its
// shaders on the first blended draws), then counts the frames drawn in
// SECONDS (default 3) of the steady clock, and at least ten, and prints
//   fps <frames per second> frames <n> seconds <s>
// on standard output, and exits. The caption shows the engine's frame rate
// as it goes. It opens "beam.png" from the folder it runs in.
#include <irrlicht.h>

#include <cstdio>
#include <cstdlib>

#include "Demo.h"
#include "beam_set_scene.h"
#include "window_frame_count.h"

using namespace irr;

namespace
{

constexpr u32 WarmUpFrames = 2;
constexpr f64 DefaultSeconds = 3.0;
constexpr u32 ClearColour = 0x000A0A64;
constexpr u32 CaptionPeriod = 100;

int usage()
{
	std::fprintf(stderr, "usage: beam_set_window set|sorted|single|billboard|particle COUNT "
	                     "[SECONDS]\n");
	return 2;
}

} // end anonymous namespace

int main(int argc, char** argv)
{
	beam_bench::EBeamDrawing drawing = beam_bench::EBeamDrawing::Set;
	if (argc < 3 || argc > 4 || !beam_bench::findDrawing(argv[1], drawing))
		return usage();
	char* end = nullptr;
	const unsigned long count = std::strtoul(argv[2], &end, 10);
	if (*end || count == 0 || count > 1000000)
		return usage();
	const f64 seconds = argc == 4 ? std::strtod(argv[3], &end) : DefaultSeconds;
	if (argc == 4 && (*end || !(seconds > 0.0)))
		return usage();

	IrrlichtDevice* device = demo::createDemoDevice();
	if (!device)
	{
		std::fprintf(stderr, "beam_set_window: cannot open an OpenGL window\n");
		return 1;
	}
	device->setWindowCaption(demo::StartCaption);
	video::IVideoDriver* driver = device->getVideoDriver();
	scene::ISceneManager* smgr = device->getSceneManager();
	beam_bench::addFieldCamera(smgr);
	beam_bench::SBeamMaterial material;
	material.Texture = driver->getTexture(demo::TextureFile);
	beam_bench::addBeams(smgr, drawing,
	    beam_bench::makeBeamField(static_cast<u32>(count),
	        static_cast<f32>(demo::WindowWidth) / static_cast<f32>(demo::WindowHeight)),
	    material);

	beam_bench::CWindowFrameCount frameCount(seconds, WarmUpFrames);
	u32 sinceCaption = 0;
	while (device->run())
	{
		driver->beginScene(true, true, video::SColor(ClearColour));
		smgr->drawAll();
		driver->endScene();
		if (frameCount.countFrame())
			break;

		if (++sinceCaption == CaptionPeriod)
		{
			core::stringw caption = L"Irrlicht Engine [";
			caption += driver->getName();
			caption += L"] FPS: ";
			caption += driver->getFPS();
			device->setWindowCaption(caption.c_str());
			sinceCaption = 0;
		}
	}
	device->drop();
	if (!frameCount.isComplete())
	{
		std::fprintf(stderr, "beam_set_window: the window closed before the count ended\n");
		return 1;
	}
	std::printf("fps %.2f frames %u seconds %.3f\n", frameCount.getFramesPerSecond(),
	    frameCount.getFrames(), frameCount.getSeconds());
	return 0;
}
