// Whole frames of beam chains and trails on the null driver, side by side in
// one process with the beam set (see beam_set_bench.cpp), so that the ratios
// survive a busy machine:
//
// BM_ChainVsSet/<N>: a chain of N points beside a set of N beams, each frame
//   in turn within each timed iteration; counters: the time per point of the
//   chain and per beam of the set (chain_ns, set_ns) and their ratio
//   (chain/set). A chain writes two vertices per point, the set twelve per
//   beam; both clip and project every segment.
// BM_TrailVsChain: a trail of 64 points behind a node that moves every frame,
//   beside a chain of the same 64 points standing still; counters: the time
//   per frame of each and their ratio (trail/chain), and the allocations per
//   frame of each.
// BM_CurvedTrailVsPlain: a trail of 64 points with a curve of eight keys and
//   smoothing 4 (five drawn points a segment) beside a plain trail of the same
//   64 points, and beside a plain trail whose segments are a fifth as long, so
//   that it draws as many points as the curved one (316); each behind its own
//   node flying the same circle, every frame in turn; counters: the time per
//   frame of each (curved_ns, plain_ns, dense_ns), the ratios curved/plain and
//   curved/dense, and the allocations per frame of the curved trail.
// BM_LightningVsChain/<R>: a lightning bolt of 64 segments and 4 branches,
//   rolled again every R-th frame (a new seed; 1: every frame, 3: every 50 ms
//   at 60 frames a second), beside one chain through all its points standing
//   still; counters: the time per frame of each, their ratio
//   (lightning/chain) and the allocations per frame of each.
#include <benchmark/benchmark.h>

#include "AllocCounter.h"
#include "CBeamChainSceneNode.h"
#include "CBeamLightningSceneNode.h"
#include "CBeamTrailSceneNode.h"
#include "beam_set_scene.h"
#include "beam_trail_scene.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace
{

using namespace irr;
using Clock = std::chrono::steady_clock;

constexpr u32 TrailPoints = 64;

//! A null device and a scene manager for each scene of a run.
class CChainScenes
{
public:
	bool open()
	{
		Device = createDevice(video::EDT_NULL, core::dimension2d<u32>(640, 480));
		if (!Device)
			return false;
		Device->getLogger()->setLogLevel(ELL_NONE);
		return true;
	}

	void close()
	{
		for (scene::ISceneManager* smgr : Managers)
			smgr->drop();
		Managers.clear();
		if (Device)
			Device->drop();
		Device = nullptr;
	}

	//! A new scene with the field's camera.
	scene::ISceneManager* newScene()
	{
		scene::ISceneManager* smgr = Device->getSceneManager()->createNewSceneManager(false);
		beam_bench::addFieldCamera(smgr);
		Managers.push_back(smgr);
		return smgr;
	}

	f32 aspect() const
	{
		const core::dimension2d<u32> size = Device->getVideoDriver()->getScreenSize();
		return static_cast<f32>(size.Width) / static_cast<f32>(size.Height);
	}

	void frame(scene::ISceneManager* smgr)
	{
		video::IVideoDriver* driver = Device->getVideoDriver();
		driver->beginScene(false, false);
		smgr->drawAll();
		driver->endScene();
	}

	u32 triangles() const { return Device->getVideoDriver()->getPrimitiveCountDrawn(0); }

	bool isOpen() const { return Device != nullptr; }

private:
	IrrlichtDevice* Device = nullptr;
	std::vector<scene::ISceneManager*> Managers;
};

CChainScenes& scenes()
{
	static CChainScenes s;
	return s;
}

//! A chain through the middles of the field's first count beams, each point
//! as thick as the field's beams: its segments cross the view as the beams
//! lie in it, all in front of the camera.
scene::CBeamChainSceneNode* addFieldChain(scene::ISceneManager* smgr, u32 count)
{
	const std::vector<beam_bench::SBeamLine> lines =
	    beam_bench::makeBeamField(count, scenes().aspect());
	auto* chain = new scene::CBeamChainSceneNode(smgr->getRootSceneNode(), smgr);
	chain->reserve(count);
	for (const beam_bench::SBeamLine& line : lines)
		chain->addPoint((line.Start + line.End) * 0.5f, line.Size, line.Colour);
	chain->drop();
	return chain; // NOLINT(clang-analyzer-cplusplus.NewDelete): the root node holds it
}

void addFieldSet(scene::ISceneManager* smgr, u32 count)
{
	beam_bench::addBeams(smgr, beam_bench::EBeamDrawing::Set,
	    beam_bench::makeBeamField(count, scenes().aspect()), beam_bench::SBeamMaterial());
}

//! Runs each frame function in turn, batch frames a time, and sums their times.
template <size_t N>
void timeSideBySide(benchmark::State& state, u32 batch, const std::function<void()> (&frames)[N],
    Clock::duration (&times)[N], unsigned long (&allocations)[N])
{
	for (auto _ : state) // NOLINT(clang-analyzer-deadcode.DeadStores): the loop variable is unused
		for (size_t d = 0; d < N; ++d)
		{
			const unsigned long before = beamAllocationCount();
			const auto t0 = Clock::now();
			for (u32 i = 0; i < batch; ++i)
			{
				frames[d]();
				benchmark::ClobberMemory();
			}
			times[d] += Clock::now() - t0;
			allocations[d] += beamAllocationCount() - before;
		}
}

void BM_ChainVsSet(benchmark::State& state)
{
	const u32 count = static_cast<u32>(state.range(0));
	if (!scenes().isOpen())
	{
		state.SkipWithError("no null-driver device");
		return;
	}
	scene::ISceneManager* chainScene = scenes().newScene();
	addFieldChain(chainScene, count);
	scene::ISceneManager* setScene = scenes().newScene();
	addFieldSet(setScene, count);
	scenes().frame(chainScene);
	if (scenes().triangles() != 4 + 2 * (count - 1))
	{
		state.SkipWithError("the chain was not drawn whole");
		return;
	}
	scenes().frame(setScene);
	if (scenes().triangles() != 6 * count)
	{
		state.SkipWithError("the set was not drawn whole");
		return;
	}
	const u32 batch = count >= 2000 ? 1 : 2000 / count;
	const std::function<void()> frames[] = {
	    [&] { scenes().frame(chainScene); }, [&] { scenes().frame(setScene); }};
	Clock::duration times[2] = {};
	unsigned long allocations[2] = {};
	timeSideBySide(state, batch, frames, times, allocations);
	const double perFrame = static_cast<double>(state.iterations()) * batch * count;
	const double chain = std::chrono::duration<double, std::nano>(times[0]).count() / perFrame;
	const double set = std::chrono::duration<double, std::nano>(times[1]).count() / perFrame;
	state.counters["chain_ns"] = chain;
	state.counters["set_ns"] = set;
	state.counters["chain/set"] = chain / set;
	state.counters["chain_allocs"] =
	    static_cast<double>(allocations[0]) / (static_cast<double>(state.iterations()) * batch);
}

void BM_TrailVsChain(benchmark::State& state)
{
	if (!scenes().isOpen())
	{
		state.SkipWithError("no null-driver device");
		return;
	}
	// The trail: a node flying a circle through the field, far enough each
	// frame that every frame leaves a point and the oldest goes.
	scene::ISceneManager* trailScene = scenes().newScene();
	scene::ISceneNode* ship = trailScene->addEmptySceneNode();
	auto* trail = new scene::CBeamTrailSceneNode(trailScene->getRootSceneNode(), trailScene, ship);
	trail->setMaxPoints(TrailPoints);
	trail->setSegmentLength(0.5f);
	trail->setLifetime(0x7FFFFFFF); // the points go by the limit, not by age
	trail->setSize(0.6f, 0.6f);
	u32 step = 0;
	const auto fly = [&]
	{
		const f32 a = static_cast<f32>(step++) * 0.05f;
		ship->setPosition(core::vector3df(20.f * std::cos(a), 12.f * std::sin(a), 80.f));
	};
	for (u32 i = 0; i < 2 * TrailPoints; ++i)
	{
		fly();
		scenes().frame(trailScene);
	}
	if (trail->getPointCount() != TrailPoints)
	{
		state.SkipWithError("the trail did not fill");
		trail->drop();
		return;
	}
	// The chain: the trail's points as they stand, still.
	scene::ISceneManager* chainScene = scenes().newScene();
	auto* chain = new scene::CBeamChainSceneNode(chainScene->getRootSceneNode(), chainScene);
	for (u32 i = 0; i < TrailPoints; ++i)
		chain->addPoint(trail->getPointPosition(i), 0.6f);
	chain->drop();

	constexpr u32 Batch = 100;
	const std::function<void()> frames[] = {[&]
	    {
		    fly();
		    scenes().frame(trailScene);
	    },
	    [&] { scenes().frame(chainScene); }};
	Clock::duration times[2] = {};
	unsigned long allocations[2] = {};
	timeSideBySide(state, Batch, frames, times, allocations);
	const double count = static_cast<double>(state.iterations()) * Batch;
	const double trailNs = std::chrono::duration<double, std::nano>(times[0]).count() / count;
	const double chainNs = std::chrono::duration<double, std::nano>(times[1]).count() / count;
	state.counters["trail_ns"] = trailNs;
	state.counters["chain_ns"] = chainNs;
	state.counters["trail/chain"] = trailNs / chainNs;
	state.counters["trail_allocs"] = static_cast<double>(allocations[0]) / count;
	state.counters["chain_allocs"] = static_cast<double>(allocations[1]) / count;
	trail->drop(); // the root node holds it too
}

void BM_CurvedTrailVsPlain(benchmark::State& state)
{
	if (!scenes().isOpen())
	{
		state.SkipWithError("no null-driver device");
		return;
	}
	using beam_bench::ETrailKind;
	constexpr u32 Drawn = beam_bench::CurvePointsDrawn;
	constexpr ETrailKind Kinds[3] = {ETrailKind::Curved, ETrailKind::Plain, ETrailKind::Dense};
	scene::ISceneNode* ships[3] = {};
	scene::ISceneManager* smgrs[3] = {};
	f32 perStep[3] = {};
	for (u32 d = 0; d < 3; ++d)
	{
		smgrs[d] = scenes().newScene();
		perStep[d] = beam_bench::trailStep(Kinds[d]);
		if (!beam_bench::addCircleTrail(smgrs[d], Kinds[d], ships[d]))
		{
			state.SkipWithError("the curve was refused");
			return;
		}
	}
	u32 steps[3] = {};
	// Each frame the node moves one segment of the trail: every frame leaves a point.
	const auto frame = [&](u32 d)
	{
		beam_bench::flyCircle(ships[d], steps[d]++, perStep[d], beam_bench::trailCentre());
		scenes().frame(smgrs[d]);
	};
	for (u32 i = 0; i < 2 * Drawn; ++i)
		for (u32 d = 0; d < 3; ++d)
			frame(d);
	scenes().frame(smgrs[0]);
	const u32 curvedTriangles = scenes().triangles();
	scenes().frame(smgrs[2]);
	if (curvedTriangles != 4 + 2 * (Drawn - 1) || scenes().triangles() != curvedTriangles)
	{
		state.SkipWithError("the trails did not fill");
		return;
	}

	constexpr u32 Batch = 50;
	const std::function<void()> frames[] = {
	    [&] { frame(0); }, [&] { frame(1); }, [&] { frame(2); }};
	Clock::duration times[3] = {};
	unsigned long allocations[3] = {};
	timeSideBySide(state, Batch, frames, times, allocations);
	const double count = static_cast<double>(state.iterations()) * Batch;
	double ns[3];
	for (u32 d = 0; d < 3; ++d)
		ns[d] = std::chrono::duration<double, std::nano>(times[d]).count() / count;
	state.counters["curved_ns"] = ns[0];
	state.counters["plain_ns"] = ns[1];
	state.counters["dense_ns"] = ns[2];
	state.counters["curved/plain"] = ns[0] / ns[1];
	state.counters["curved/dense"] = ns[0] / ns[2];
	state.counters["curved_allocs"] = static_cast<double>(allocations[0]) / count;
}

void BM_LightningVsChain(benchmark::State& state)
{
	if (!scenes().isOpen())
	{
		state.SkipWithError("no null-driver device");
		return;
	}
	scene::ISceneManager* boltScene = scenes().newScene();
	auto* bolt = new scene::CBeamLightningSceneNode(boltScene->getRootSceneNode(), boltScene);
	bolt->setEnds(core::vector3df(-20, 6, 80), core::vector3df(20, -6, 90));
	bolt->setSegments(64);
	bolt->setBranches(4, 0.4f);
	bolt->setJitter(0.1f);
	bolt->setSize(0.6f);
	u32 seed = 0;
	scenes().frame(boltScene);
	const u32 points = bolt->getPointCount();
	if (scenes().triangles() != 2 * (points - 5) + 4 * 5)
	{
		state.SkipWithError("the bolt was not drawn whole");
		bolt->drop();
		return;
	}
	// The chain: every point of the bolt, its thickness and colour, in one chain.
	scene::ISceneManager* chainScene = scenes().newScene();
	auto* chain = new scene::CBeamChainSceneNode(chainScene->getRootSceneNode(), chainScene);
	for (u32 i = 0; i < points; ++i)
	{
		const scene::SBeamPoint p = bolt->getPoint(i);
		chain->addPoint(p.Position, p.Size, p.Color);
	}
	chain->drop();

	const u32 rollEvery = static_cast<u32>(state.range(0));
	u32 frame = 0;
	constexpr u32 Batch = 100;
	const std::function<void()> frames[] = {[&]
	    {
		    if (++frame % rollEvery == 0)
			    bolt->setSeed(++seed);
		    scenes().frame(boltScene);
	    },
	    [&] { scenes().frame(chainScene); }};
	Clock::duration times[2] = {};
	unsigned long allocations[2] = {};
	timeSideBySide(state, Batch, frames, times, allocations);
	const double count = static_cast<double>(state.iterations()) * Batch;
	const double boltNs = std::chrono::duration<double, std::nano>(times[0]).count() / count;
	const double chainNs = std::chrono::duration<double, std::nano>(times[1]).count() / count;
	state.counters["lightning_ns"] = boltNs;
	state.counters["chain_ns"] = chainNs;
	state.counters["lightning/chain"] = boltNs / chainNs;
	state.counters["lightning_allocs"] = static_cast<double>(allocations[0]) / count;
	state.counters["chain_allocs"] = static_cast<double>(allocations[1]) / count;
	bolt->drop(); // the root node holds it too
}

} // end anonymous namespace

BENCHMARK(BM_ChainVsSet)->Arg(64)->Arg(1000)->Arg(10000);
BENCHMARK(BM_TrailVsChain);
BENCHMARK(BM_CurvedTrailVsPlain);
BENCHMARK(BM_LightningVsChain)->Arg(1)->Arg(3);

int main(int argc, char** argv)
{
	if (!scenes().open())
		std::fprintf(stderr, "beam_chain_bench: no null-driver device\n");
	benchmark::Initialize(&argc, argv);
	if (benchmark::ReportUnrecognizedArguments(argc, argv))
		return 1;
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	scenes().close();
	return 0;
}
