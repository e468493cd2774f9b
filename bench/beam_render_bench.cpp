// Time of one render() of the demo's beam beside the engine's own billboard
// node, both on the null driver with the same camera, in one process; and of
// the same beam with every look on (BM_LookedBeamRender) and of a beam wholly
// in view, which the clip leaves as it is (BM_InViewBeamRender).
// scripts/bench-render.sh runs it with repetitions in random interleaving
// (--benchmark_enable_random_interleaving), so that a slow drift of the
// machine's speed falls on both alike.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "bench_scene.h"

namespace
{

beam_bench::BenchScene& scene()
{
	static beam_bench::BenchScene s;
	return s;
}

void renderLoop(benchmark::State& state, irr::scene::ISceneNode* node)
{
	if (!node)
	{
		state.SkipWithError("no scene");
		return;
	}
	for (auto _ : state) // NOLINT(clang-analyzer-deadcode.DeadStores): the loop variable is unused
	{
		node->render();
		benchmark::ClobberMemory();
	}
}

void BM_BeamRender(benchmark::State& state)
{
	renderLoop(state, scene().Beam);
}

void BM_LookedBeamRender(benchmark::State& state)
{
	renderLoop(state, scene().LookedBeam);
}

void BM_InViewBeamRender(benchmark::State& state)
{
	renderLoop(state, scene().InViewBeam);
}

void BM_BillboardRender(benchmark::State& state)
{
	renderLoop(state, scene().Billboard);
}

} // end anonymous namespace

BENCHMARK(BM_BeamRender);
BENCHMARK(BM_LookedBeamRender);
BENCHMARK(BM_InViewBeamRender);
BENCHMARK(BM_BillboardRender);

int main(int argc, char** argv)
{
	if (!scene().open())
		std::fprintf(stderr, "beam_render_bench: no null-driver device\n");
	benchmark::Initialize(&argc, argv);
	if (benchmark::ReportUnrecognizedArguments(argc, argv))
		return 1;
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	scene().close();
	return 0;
}
