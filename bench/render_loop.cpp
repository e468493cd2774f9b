// Renders one node N times on the null driver: "beam" or "billboard",
// for counting instructions per render() under callgrind.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench_scene.h"

namespace
{

//! Kept out of line so that callgrind can collect exactly these calls.
__attribute__((noinline)) void renderTimes(irr::scene::ISceneNode* node, long count)
{
	for (long i = 0; i < count; ++i)
		node->render();
}

} // end anonymous namespace

int main(int argc, char** argv)
{
	if (argc < 2 || (std::strcmp(argv[1], "beam") != 0 && std::strcmp(argv[1], "billboard") != 0))
	{
		std::fprintf(stderr, "usage: beam_render_loop beam|billboard [count]\n");
		return 2;
	}
	const long count = argc > 2 ? std::atol(argv[2]) : 10000;
	beam_bench::BenchScene scene;
	if (!scene.open())
	{
		std::fprintf(stderr, "beam_render_loop: no null-driver device\n");
		return 1;
	}
	// The scene graph holds the nodes; the analyser cannot follow the
	// engine's reference counts.
	// NOLINTNEXTLINE(clang-analyzer-cplusplus.NewDelete)
	renderTimes(std::strcmp(argv[1], "beam") == 0 ? scene.Beam : scene.Billboard, count);
	std::printf("%s: %ld renders\n", argv[1], count);
	scene.close();
	return 0;
}
