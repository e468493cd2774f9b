// Time of one render() of the demo's beam beside the engine's own billboard
// node, both on the null driver with the same camera.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include "bench_scene.h"

namespace
{

using Clock = std::chrono::steady_clock;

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

void BM_BillboardRender(benchmark::State& state)
{
	renderLoop(state, scene().Billboard);
}

//! Both in turn within one timed iteration, so the ratio comes from one run.
void BM_BeamOverBillboard(benchmark::State& state)
{
	irr::scene::ISceneNode* beamNode = scene().Beam;
	irr::scene::ISceneNode* billboard = scene().Billboard;
	if (!beamNode || !billboard)
	{
		state.SkipWithError("no scene");
		return;
	}
	constexpr int Batch = 256;
	Clock::duration beamTime{};
	Clock::duration billboardTime{};
	for (auto _ : state) // NOLINT(clang-analyzer-deadcode.DeadStores): the loop variable is unused
	{
		const auto t0 = Clock::now();
		for (int i = 0; i < Batch; ++i)
		{
			beamNode->render();
			benchmark::ClobberMemory();
		}
		const auto t1 = Clock::now();
		for (int i = 0; i < Batch; ++i)
		{
			billboard->render();
			benchmark::ClobberMemory();
		}
		const auto t2 = Clock::now();
		beamTime += t1 - t0;
		billboardTime += t2 - t1;
	}
	state.counters["ratio"] =
	    billboardTime.count() > 0
	        ? static_cast<double>(beamTime.count()) / static_cast<double>(billboardTime.count())
	        : 0.0;
}

} // end anonymous namespace

BENCHMARK(BM_BeamRender);
BENCHMARK(BM_BillboardRender);
BENCHMARK(BM_BeamOverBillboard);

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
