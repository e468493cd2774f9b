// Whole frames of many beams on the null driver, drawn four ways side by
// side in one process: one beam set, one beam node per beam, one engine
// billboard per beam, and the engine's particle system with one particle per
// beam (see beam_set_scene.h). A frame is beginScene, the scene manager's
// drawAll and endScene, with the camera active and every beam in view, so the
// engine's per-node work (animation, registration, culling, the transparent
// sort) counts as well as each node's render().
//
// frame/<drawing>/<N>: one way of drawing alone; per_beam is the time per beam.
// side_by_side/<N>: every way in turn within each timed iteration, so that a
// change in the machine's speed hits them all; its counters are the time per
// beam of each (<drawing>_ns), their ratios (set/single, set/billboard,
// set/particle, sorted/set, looks/set: the set with every look on against
// the default look) and the allocations per frame of each.
// capless/<N>: the set with caps and without in turn.
// threads/<N>/<T>: the set built by one thread and by T worker threads in turn.
// moving_set/<N>: the set standing still and the set with every beam moved
// before each frame, in turn; the setBeam calls are not timed. Counters: the
// time per beam of each (still_ns, moving_ns) and moving/still.
#include <benchmark/benchmark.h>

#include "AllocCounter.h"
#include "beam_set_scene.h"

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{

using namespace irr;
using beam_bench::EBeamDrawing;
using Clock = std::chrono::steady_clock;

//! Beams per scene. The set alone goes on to 100,000, to show how its cost per
//! beam scales; a node per beam stops at 10,000 (the engine's particle system
//! keeps at most 16,250 particles, so that its 16-bit indices reach them all).
constexpr u32 Counts[] = {1, 10, 100, 1000, 10000, 100000};
constexpr u32 MaxNodeCount = 10000;

//! The null driver's material renderers all say they are opaque, so on it
//! the scene manager would put every beam into its solid pass. This one says
//! it is transparent, as the OpenGL driver's renderer of
//! EMT_TRANSPARENT_ALPHA_CHANNEL does, so that the nodes go through the
//! transparent pass and its sort by distance, as they do in a window.
class CTransparentNullMaterial : public video::IMaterialRenderer
{
public:
	bool isTransparent() const override { return true; }
};

//! One null device and one scene manager per way of drawing and count, kept
//! for the whole run so that each is built once.
class CBeamScenes
{
public:
	bool open()
	{
		Device = createDevice(video::EDT_NULL, core::dimension2d<u32>(640, 480));
		if (!Device)
			return false;
		Device->getLogger()->setLogLevel(ELL_NONE);
		video::IVideoDriver* driver = Device->getVideoDriver();
		auto* transparent = new CTransparentNullMaterial;
		Material.Type =
		    static_cast<video::E_MATERIAL_TYPE>(driver->addMaterialRenderer(transparent));
		transparent->drop();
		Material.Texture = driver->getTexture(BEAM_TEXTURE_PATH);
		return Material.Type >= 0;
	}

	void close()
	{
		for (auto& entry : Scenes)
			entry.second->drop();
		Scenes.clear();
		if (Device)
			Device->drop();
		Device = nullptr;
	}

	//! The scene of count beams drawn that way, built and drawn a few times on first use.
	/** Null when there is no device, or when the scene does not draw what it
	should: a scene whose beams were culled or capped would time nothing. */
	scene::ISceneManager* get(EBeamDrawing drawing, u32 count, std::string& error)
	{
		if (!Device)
		{
			error = "no null-driver device";
			return nullptr;
		}
		const auto key = std::make_pair(static_cast<int>(drawing), count);
		const auto found = Scenes.find(key);
		if (found != Scenes.end())
			return found->second;

		scene::ISceneManager* smgr = Device->getSceneManager()->createNewSceneManager(false);
		beam_bench::addFieldCamera(smgr);
		const core::dimension2d<u32> size = Device->getVideoDriver()->getScreenSize();
		beam_bench::addBeams(smgr, drawing,
		    beam_bench::makeBeamField(
		        count, static_cast<f32>(size.Width) / static_cast<f32>(size.Height)),
		    Material);
		Scenes[key] = smgr;
		// The particle system takes its particles once the engine's clock has moved.
		const u32 expected = count * beam_bench::trianglesPerBeam(drawing);
		u32 drawn = 0;
		for (int i = 0; i < 50 && drawn != expected; ++i)
		{
			if (i > 0)
				std::this_thread::sleep_for(std::chrono::milliseconds(2));
			frame(smgr);
			drawn = triangles();
		}
		if (drawn != expected)
		{
			error = std::string(beam_bench::drawingName(drawing)) + ": " + std::to_string(drawn) +
			        " triangles drawn, not " + std::to_string(expected);
			return nullptr;
		}
		return smgr;
	}

	//! One frame as a program's loop draws it: the device's run() moves the
	//! engine's clock, which the particle system needs, then the scene.
	void frame(scene::ISceneManager* smgr)
	{
		Device->run();
		video::IVideoDriver* driver = Device->getVideoDriver();
		driver->beginScene(false, false);
		smgr->drawAll();
		driver->endScene();
	}

	//! Triangles the driver was given in the last frame.
	u32 triangles() const { return Device->getVideoDriver()->getPrimitiveCountDrawn(0); }

private:
	IrrlichtDevice* Device = nullptr;
	beam_bench::SBeamMaterial Material;
	std::map<std::pair<int, u32>, scene::ISceneManager*> Scenes;
};

CBeamScenes& scenes()
{
	static CBeamScenes s;
	return s;
}

void BM_Frame(benchmark::State& state, EBeamDrawing drawing)
{
	const u32 count = static_cast<u32>(state.range(0));
	std::string error;
	scene::ISceneManager* smgr = scenes().get(drawing, count, error);
	if (!smgr)
	{
		state.SkipWithError(error.c_str());
		return;
	}
	const unsigned long allocationsBefore = beamAllocationCount();
	for (auto _ : state) // NOLINT(clang-analyzer-deadcode.DeadStores): the loop variable is unused
	{
		scenes().frame(smgr);
		benchmark::ClobberMemory();
	}
	const unsigned long allocations = beamAllocationCount() - allocationsBefore;
	state.counters["per_beam"] = benchmark::Counter(static_cast<double>(count),
	    benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
	state.counters["allocs_per_frame"] =
	    static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

//! The ways of drawing timed side by side at a count: the set first.
std::vector<EBeamDrawing> drawingsAt(u32 count)
{
	if (count > MaxNodeCount)
		return {EBeamDrawing::Set, EBeamDrawing::SortedSet, EBeamDrawing::LookedSet};
	return {EBeamDrawing::Set, EBeamDrawing::SortedSet, EBeamDrawing::LookedSet,
	    EBeamDrawing::Singles, EBeamDrawing::Billboards, EBeamDrawing::Particles};
}

void BM_SideBySide(benchmark::State& state)
{
	const u32 count = static_cast<u32>(state.range(0));
	const std::vector<EBeamDrawing> drawings = drawingsAt(count);
	std::vector<scene::ISceneManager*> managers;
	for (const EBeamDrawing drawing : drawings)
	{
		std::string error;
		managers.push_back(scenes().get(drawing, count, error));
		if (!managers.back())
		{
			state.SkipWithError(error.c_str());
			return;
		}
	}
	// Enough frames in a row that the clock's cost does not count at small counts.
	const u32 batch = count >= 2000 ? 1 : 2000 / count;
	std::vector<Clock::duration> times(drawings.size());
	std::vector<unsigned long> allocations(drawings.size());
	for (auto _ : state) // NOLINT(clang-analyzer-deadcode.DeadStores): the loop variable is unused
	{
		for (size_t d = 0; d < drawings.size(); ++d)
		{
			const unsigned long allocationsBefore = beamAllocationCount();
			const auto t0 = Clock::now();
			for (u32 i = 0; i < batch; ++i)
			{
				scenes().frame(managers[d]);
				benchmark::ClobberMemory();
			}
			times[d] += Clock::now() - t0;
			allocations[d] += beamAllocationCount() - allocationsBefore;
		}
	}
	const double frames = static_cast<double>(state.iterations()) * batch;
	const auto perBeam = [&](size_t d)
	{
		return std::chrono::duration<double, std::nano>(times[d]).count() / frames /
		       static_cast<double>(count);
	};
	for (size_t d = 0; d < drawings.size(); ++d)
	{
		const std::string name = beam_bench::drawingName(drawings[d]);
		state.counters[name + "_ns"] = perBeam(d);
		state.counters[name + "_allocs"] = static_cast<double>(allocations[d]) / frames;
	}
	// drawings[0] is the set, [1] the sorted set, [2] the set with every look.
	state.counters["sorted/set"] = perBeam(1) / perBeam(0);
	state.counters["looks/set"] = perBeam(2) / perBeam(0);
	for (size_t d = 3; d < drawings.size(); ++d)
		state.counters[std::string("set/") + beam_bench::drawingName(drawings[d])] =
		    perBeam(0) / perBeam(d);
}

//! The scene of count beams in one set (smgr) and its set; null, the
//! benchmark skipped with the reason, when either cannot be had.
scene::CBeamSetSceneNode* getSetScene(
    benchmark::State& state, u32 count, scene::ISceneManager*& smgr)
{
	std::string error;
	smgr = scenes().get(EBeamDrawing::Set, count, error);
	if (smgr)
		for (scene::ISceneNode* node : smgr->getRootSceneNode()->getChildren())
			if (node->getType() == scene::ESNT_BEAM_SET)
				return static_cast<scene::CBeamSetSceneNode*>(node);
	state.SkipWithError(error.empty() ? "no beam set in the scene" : error.c_str());
	return nullptr;
}

void BM_MovingSet(benchmark::State& state)
{
	const u32 count = static_cast<u32>(state.range(0));
	scene::ISceneManager* smgr = nullptr;
	scene::CBeamSetSceneNode* set = getSetScene(state, count, smgr);
	if (!set)
		return;
	// Every beam flies half a unit along itself and back, as tracers move:
	// the beams on the box's faces move inwards as often as outwards.
	std::vector<beam_bench::SBeamLine> lines(count);
	for (u32 i = 0; i < count; ++i)
		lines[i] = {
		    set->getBeamStart(i), set->getBeamEnd(i), set->getBeamSize(i), set->getBeamColor(i)};
	const auto moveAll = [&](f32 along)
	{
		for (u32 i = 0; i < count; ++i)
		{
			const beam_bench::SBeamLine& line = lines[i];
			const core::vector3df step = (line.End - line.Start).normalize() * along;
			set->setBeam(i, line.Start + step, line.End + step, line.Size, line.Colour);
		}
	};
	Clock::duration still{};
	Clock::duration moving{};
	for (auto _ : state) // NOLINT(clang-analyzer-deadcode.DeadStores): the loop variable is unused
	{
		auto t0 = Clock::now();
		scenes().frame(smgr);
		benchmark::ClobberMemory();
		still += Clock::now() - t0;
		for (const f32 along : {0.5f, 0.f})
		{
			moveAll(along);
			t0 = Clock::now();
			scenes().frame(smgr);
			benchmark::ClobberMemory();
			moving += Clock::now() - t0;
		}
	}
	const double frames = static_cast<double>(state.iterations());
	const auto perBeam = [&](Clock::duration time, double timed)
	{
		return std::chrono::duration<double, std::nano>(time).count() / timed /
		       static_cast<double>(count);
	};
	state.counters["still_ns"] = perBeam(still, frames);
	state.counters["moving_ns"] = perBeam(moving, 2 * frames);
	state.counters["moving/still"] = perBeam(moving, 2 * frames) / perBeam(still, frames);
}

//! Frames of the set in turn, each after setting it up as setUp says (the
//! set-up not timed); the time per beam of each.
template <typename SetUp>
std::vector<double> timeSetWays(
    benchmark::State& state, scene::ISceneManager* smgr, u32 ways, u32 count, SetUp setUp)
{
	constexpr u32 Frames = 3;
	std::vector<Clock::duration> times(ways);
	for (auto _ : state) // NOLINT(clang-analyzer-deadcode.DeadStores): the loop variable is unused
		for (u32 way = 0; way < ways; ++way)
		{
			setUp(way);
			scenes().frame(smgr); // the first frame after the change is not timed
			const auto t0 = Clock::now();
			for (u32 i = 0; i < Frames; ++i)
			{
				scenes().frame(smgr);
				benchmark::ClobberMemory();
			}
			times[way] += Clock::now() - t0;
		}
	std::vector<double> perBeam(ways);
	for (u32 way = 0; way < ways; ++way)
		perBeam[way] = std::chrono::duration<double, std::nano>(times[way]).count() /
		               (static_cast<double>(state.iterations()) * Frames) /
		               static_cast<double>(count);
	return perBeam;
}

//! threads/<N>/<T>: the set's frame built by one thread and by T threads
//! (setWorkerThreads), in turn. Counters: one_ns, threads_ns and one/threads,
//! the speed-up.
void BM_Threads(benchmark::State& state)
{
	const u32 count = static_cast<u32>(state.range(0));
	const u32 threads = static_cast<u32>(state.range(1));
	scene::ISceneManager* smgr = nullptr;
	scene::CBeamSetSceneNode* set = getSetScene(state, count, smgr);
	if (!set)
		return;
	const std::vector<double> perBeam = timeSetWays(
	    state, smgr, 2, count, [&](u32 way) { set->setWorkerThreads(way == 0 ? 1 : threads); });
	set->setWorkerThreads(1);
	state.counters["one_ns"] = perBeam[0];
	state.counters["threads_ns"] = perBeam[1];
	state.counters["one/threads"] = perBeam[0] / perBeam[1];
}

//! capless/<N>: the set's frame with caps and without (setCaps), in turn.
//! Counters: capped_ns, capless_ns and capless/capped.
void BM_Capless(benchmark::State& state)
{
	const u32 count = static_cast<u32>(state.range(0));
	scene::ISceneManager* smgr = nullptr;
	scene::CBeamSetSceneNode* set = getSetScene(state, count, smgr);
	if (!set)
		return;
	const std::vector<double> perBeam =
	    timeSetWays(state, smgr, 2, count, [&](u32 way) { set->setCaps(way == 0); });
	set->setCaps(true);
	state.counters["capped_ns"] = perBeam[0];
	state.counters["capless_ns"] = perBeam[1];
	state.counters["capless/capped"] = perBeam[1] / perBeam[0];
}

} // end anonymous namespace

int main(int argc, char** argv)
{
	if (!scenes().open())
		std::fprintf(stderr, "beam_set_bench: no null-driver device\n");
	for (const beam_bench::SDrawingName& entry : beam_bench::DrawingNames)
	{
		benchmark::internal::Benchmark* b = benchmark::RegisterBenchmark(
		    (std::string("frame/") + entry.Name).c_str(), BM_Frame, entry.Drawing);
		for (const u32 count : Counts)
			if (count <= MaxNodeCount || entry.Drawing == EBeamDrawing::Set ||
			    entry.Drawing == EBeamDrawing::SortedSet ||
			    entry.Drawing == EBeamDrawing::LookedSet)
				b->Arg(count);
	}
	benchmark::internal::Benchmark* sideBySide =
	    benchmark::RegisterBenchmark("side_by_side", BM_SideBySide);
	for (const u32 count : Counts)
		sideBySide->Arg(count);
	benchmark::internal::Benchmark* moving =
	    benchmark::RegisterBenchmark("moving_set", BM_MovingSet);
	for (const u32 count : Counts)
		moving->Arg(count);

	benchmark::internal::Benchmark* threads = benchmark::RegisterBenchmark("threads", BM_Threads);
	for (const int count : {10000, 100000})
		for (const int t : {2, 4, 8})
			threads->Args({count, t});

	benchmark::internal::Benchmark* capless = benchmark::RegisterBenchmark("capless", BM_Capless);
	for (const int count : {10000, 100000, 1000000})
		capless->Arg(count);

	benchmark::Initialize(&argc, argv);
	if (benchmark::ReportUnrecognizedArguments(argc, argv))
		return 1;
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	scenes().close();
	return 0;
}
