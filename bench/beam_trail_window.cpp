// beam_trail_window curved|plain|dense COUNT [SECONDS]: the frame rate of
// COUNT trails of one kind (see beam_trail_scene.h) in the demo's 640 x 480
// OpenGL window, each behind its own node flying a circle in front of a still
// camera, with the demo's texture and the beams' transparent material.
//
// Each frame moves every node one step of its circle, so that every frame
// leaves a point and the oldest goes, as on the null driver
// (beam_chain_bench.cpp, BM_CurvedTrailVsPlain). It draws as fast as it can,
// warms up until the trails are full and half a second has gone (llvmpipe
// compiles its shaders on the first blended draws), then counts the frames
// drawn in SECONDS (default 3) of the steady clock, and at least ten, and
// prints
//   fps <frames per second> frames <n> seconds <s> points <the first trail's points>
// on standard output, and exits. It opens "beam.png" from the folder it runs in.
#include <irrlicht.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Demo.h"
#include "beam_set_scene.h"
#include "beam_trail_scene.h"
#include "window_frame_count.h"

using namespace irr;

namespace
{

//! Frames before the count: the densest trail fills twice over.
constexpr u32 WarmUpFrames = 2 * beam_bench::CurvePointsDrawn;
constexpr f64 DefaultSeconds = 3.0;
constexpr u32 ClearColour = 0x000A0A64;
constexpr u32 MaxTrails = 10000;
//! Trails after the first lie on a grid of circles this many units apart, eight
//! across and six high, and further back every 48.
constexpr f32 GridStep = 9.f;

int usage()
{
	std::fprintf(stderr, "usage: beam_trail_window curved|plain|dense COUNT [SECONDS]\n");
	return 2;
}

core::vector3df circleCentre(u32 index, u32 count)
{
	if (count == 1)
		return beam_bench::trailCentre();
	const u32 column = index % 8;
	const u32 row = index / 8 % 6;
	const u32 layer = index / 48;
	return beam_bench::trailCentre() + core::vector3df(static_cast<f32>(column) - 3.5f,
	                                       static_cast<f32>(row) - 2.5f, static_cast<f32>(layer)) *
	                                       GridStep;
}

} // end anonymous namespace

int main(int argc, char** argv)
{
	beam_bench::ETrailKind kind = beam_bench::ETrailKind::Curved;
	if (argc < 3 || argc > 4 || !beam_bench::findTrailKind(argv[1], kind))
		return usage();
	char* end = nullptr;
	const unsigned long count = std::strtoul(argv[2], &end, 10);
	if (*end || count == 0 || count > MaxTrails)
		return usage();
	const f64 seconds = argc == 4 ? std::strtod(argv[3], &end) : DefaultSeconds;
	if (argc == 4 && (*end || !(seconds > 0.0)))
		return usage();

	IrrlichtDevice* device = demo::createDemoDevice();
	if (!device)
	{
		std::fprintf(stderr, "beam_trail_window: cannot open an OpenGL window\n");
		return 1;
	}
	device->setWindowCaption(demo::StartCaption);
	video::IVideoDriver* driver = device->getVideoDriver();
	scene::ISceneManager* smgr = device->getSceneManager();
	beam_bench::addFieldCamera(smgr);
	beam_bench::SBeamMaterial material;
	material.Texture = driver->getTexture(demo::TextureFile);

	const u32 trails = static_cast<u32>(count);
	std::vector<scene::ISceneNode*> ships(trails);
	std::vector<core::vector3df> centres(trails);
	scene::CBeamTrailSceneNode* first = nullptr;
	for (u32 i = 0; i < trails; ++i)
	{
		scene::CBeamTrailSceneNode* trail = beam_bench::addCircleTrail(smgr, kind, ships[i]);
		if (!trail)
		{
			std::fprintf(stderr, "beam_trail_window: the curve was refused\n");
			device->drop();
			return 1;
		}
		beam_bench::setBeamMaterial(trail, material);
		centres[i] = circleCentre(i, trails);
		if (!first)
			first = trail;
	}
	const f32 perStep = beam_bench::trailStep(kind);

	beam_bench::CWindowFrameCount frameCount(seconds, WarmUpFrames);
	u32 step = 0;
	while (device->run())
	{
		for (u32 i = 0; i < trails; ++i)
			beam_bench::flyCircle(ships[i], step + 7 * i, perStep, centres[i]);
		++step;
		driver->beginScene(true, true, video::SColor(ClearColour));
		smgr->drawAll();
		driver->endScene();
		if (frameCount.countFrame())
			break;
	}
	const u32 points = first->getPointCount();
	device->drop();
	if (!frameCount.isComplete())
	{
		std::fprintf(stderr, "beam_trail_window: the window closed before the count ended\n");
		return 1;
	}
	std::printf("fps %.2f frames %u seconds %.3f points %u\n", frameCount.getFramesPerSecond(),
	    frameCount.getFrames(), frameCount.getSeconds(), points);
	return 0;
}
