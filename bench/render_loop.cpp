// Renders one node N times on the null driver: "beam", "beam-in-view" (a
// beam wholly in view, which the clip leaves as it is) or "billboard", for
// counting instructions per render() under callgrind; "beam-moving" renders
// the beam with two cameras taking turns, so that each render() has a camera
// other than the last one's, as when the camera moves every frame.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench_scene.h"

namespace
{

//! Kept out of line so that callgrind can collect exactly these calls.
/** cameras, when not null, are made active in turns between the renders. */
__attribute__((noinline)) void renderTimes(irr::scene::ISceneManager* smgr,
    irr::scene::ISceneNode* node, long count, irr::scene::ICameraSceneNode* const* cameras)
{
	for (long i = 0; i < count; ++i)
	{
		if (cameras)
			smgr->setActiveCamera(cameras[i % 2]);
		node->render();
	}
}

} // end anonymous namespace

int main(int argc, char** argv)
{
	const bool moving = argc >= 2 && std::strcmp(argv[1], "beam-moving") == 0;
	const bool inView = argc >= 2 && std::strcmp(argv[1], "beam-in-view") == 0;
	const bool billboard = argc >= 2 && std::strcmp(argv[1], "billboard") == 0;
	if (argc < 2 || (std::strcmp(argv[1], "beam") != 0 && !billboard && !moving && !inView))
	{
		std::fprintf(
		    stderr, "usage: beam_render_loop beam|beam-in-view|beam-moving|billboard [count]\n");
		return 2;
	}
	const long count = argc > 2 ? std::atol(argv[2]) : 10000;
	beam_bench::BenchScene scene;
	if (!scene.open())
	{
		std::fprintf(stderr, "beam_render_loop: no null-driver device\n");
		return 1;
	}
	// The second camera a step to the side of the first, looking at the same point.
	irr::scene::ICameraSceneNode* cameras[2] = {scene.Smgr->getActiveCamera(), nullptr};
	if (moving)
	{
		cameras[1] = scene.Smgr->addCameraSceneNode(
		    nullptr, irr::core::vector3df(1.f, 0.f, 0.f), cameras[0]->getTarget());
		cameras[1]->updateAbsolutePosition();
		cameras[1]->render();
	}
	irr::scene::ISceneNode* node =
	    billboard ? scene.Billboard : (inView ? scene.InViewBeam : scene.Beam);
	// The scene graph holds the nodes; the analyser cannot follow the
	// engine's reference counts.
	// NOLINTNEXTLINE(clang-analyzer-cplusplus.NewDelete)
	renderTimes(scene.Smgr, node, count, moving ? cameras : nullptr);
	std::printf("%s: %ld renders\n", argv[1], count);
	scene.close();
	return 0;
}
