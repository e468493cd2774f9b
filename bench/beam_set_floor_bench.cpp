// The beam set's costs beside the memory floor, on the null driver: a still
// frame, a moving frame, setBeam and addBeam with removeBeam. It uses only
// calls that every version of the set has had, so that one program can be
// built against two versions of the library and the two take turns
// (scripts/compare-commits.sh).
//
// BM_Floor/<N>: in each timed iteration, a whole frame of the set (beginScene,
// drawAll, endScene), a memset over as many bytes as the set's vertices
// (432 a beam) and a loop of streaming (non-temporal) stores over the same
// bytes, in turn. Counters: the time per beam of each (set_ns, memset_ns,
// stream_ns) and the set's ratio to each (set/memset, set/stream).
// BM_Moving/<N>: the set standing still and the set with every beam moved
// before each frame, in turn; the setBeam calls are not timed. Counters:
// still_ns, moving_ns and moving/still.
// BM_SetBeam/<N>: setBeam over every beam of a set of N; ns a call.
// BM_AddRemove/<N>: addBeam then removeBeam of the first beam, on a set of N;
// ns a pair.
// The context line "processor" names the processor the figures come from.
#include <benchmark/benchmark.h>

#include <irrlicht.h>

#include "CBeamSetSceneNode.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace
{

using namespace irr;
using Clock = std::chrono::steady_clock;

//! Bytes of one beam's twelve vertices.
constexpr size_t BeamBytes = 12 * sizeof(video::S3DVertex);

//! The processor's model name, as the kernel reports it.
std::string processorName()
{
	std::ifstream cpuinfo("/proc/cpuinfo");
	std::string line;
	while (std::getline(cpuinfo, line))
		if (line.rfind("model name", 0) == 0)
		{
			const size_t colon = line.find(':');
			if (colon != std::string::npos && colon + 2 <= line.size())
				return line.substr(colon + 2);
		}
	return "unknown";
}

//! Fractional part of x, in [0, 1).
f32 fraction(f64 x)
{
	return static_cast<f32>(x - std::floor(x));
}

//! A set of count beams in front of a camera at the origin looking along +z,
//! every beam in view: 3 units long, 0.6 thick, 40 to 140 units away.
class CSetScene
{
public:
	explicit CSetScene(u32 count)
	{
		Device = createDevice(video::EDT_NULL, core::dimension2d<u32>(640, 480));
		if (!Device)
			return;
		Device->getLogger()->setLogLevel(ELL_NONE);
		scene::ISceneManager* smgr = Device->getSceneManager();
		smgr->addCameraSceneNode(nullptr, core::vector3df(0, 0, 0), core::vector3df(0, 0, 1));
		// Our reference is dropped before the device, which drops the scene.
		Set = new scene::CBeamSetSceneNode(smgr->getRootSceneNode(), smgr, -1);
		Set->reserve(count);
		const f32 tanHalf = std::tan(core::PI / 2.5f * 0.5f);
		for (u32 i = 0; i < count; ++i)
		{
			const f64 n = static_cast<f64>(i) + 1.0;
			const f32 u = fraction(n * 0.7548776662466927) * 2.f - 1.f;
			const f32 v = fraction(n * 0.5698402909980532) * 2.f - 1.f;
			const f32 depth = 40.f + 100.f * fraction(n * 0.6180339887498949);
			const f32 angle = 2.f * core::PI * fraction(n * 0.4142135623730950);
			const core::vector3df middle(
			    u * 0.8f * tanHalf * depth * (4.f / 3.f), v * 0.8f * tanHalf * depth, depth);
			const core::vector3df half(std::cos(angle) * 1.5f, std::sin(angle) * 1.5f, 0.3f);
			Starts.push_back(middle - half);
			Ends.push_back(middle + half);
			Set->addBeam(Starts.back(), Ends.back(), 0.6f, video::SColor(0xFFFFFFFF));
		}
		frame();
	}
	~CSetScene()
	{
		if (Set)
			Set->drop();
		if (Device)
			Device->drop();
	}
	CSetScene(const CSetScene&) = delete;
	CSetScene& operator=(const CSetScene&) = delete;

	bool isOpen() const { return Device && Set; }

	void frame()
	{
		video::IVideoDriver* driver = Device->getVideoDriver();
		driver->beginScene(false, false);
		Device->getSceneManager()->drawAll();
		driver->endScene();
	}

	//! Moves every beam along itself by along.
	void moveAll(f32 along)
	{
		for (u32 i = 0; i < Starts.size(); ++i)
		{
			const core::vector3df step = (Ends[i] - Starts[i]).normalize() * along;
			Set->setBeam(i, Starts[i] + step, Ends[i] + step, 0.6f, video::SColor(0xFFFFFFFF));
		}
	}

	IrrlichtDevice* Device = nullptr;
	scene::CBeamSetSceneNode* Set = nullptr;
	std::vector<core::vector3df> Starts;
	std::vector<core::vector3df> Ends;
};

//! A buffer of the vertices' size, aligned for 16-byte stores.
struct SFloorBuffer
{
	struct alignas(16) SBlock
	{
		f32 Floats[4];
	};

	explicit SFloorBuffer(size_t bytes) : Bytes(bytes), Data(new SBlock[(bytes + 15) / 16]) {}
	size_t Bytes;
	std::unique_ptr<SBlock[]> Data;

	void fill() { std::memset(Data.get(), 0x3F, Bytes); }

	//! Writes every byte with stores that bypass the caches (a memset where
	//! the processor has none).
	void stream()
	{
#if defined(__SSE2__) || defined(_M_X64)
		const __m128 value = _mm_set1_ps(0.75f);
		for (size_t i = 0, n = Bytes / 16; i < n; ++i)
			_mm_stream_ps(Data[i].Floats, value);
		_mm_sfence();
#else
		fill();
#endif
	}
};

double nanosecondsPerBeam(Clock::duration time, double repeats, u32 count)
{
	return std::chrono::duration<double, std::nano>(time).count() / repeats /
	       static_cast<double>(count);
}

void BM_Floor(benchmark::State& state)
{
	const u32 count = static_cast<u32>(state.range(0));
	CSetScene scene(count);
	if (!scene.isOpen())
	{
		state.SkipWithError("no null-driver device");
		return;
	}
	SFloorBuffer buffer(count * BeamBytes);
	buffer.fill();
	Clock::duration set{}, fill{}, stream{};
	for (auto _ : state) // NOLINT(clang-analyzer-deadcode.DeadStores): the loop variable is unused
	{
		auto t0 = Clock::now();
		scene.frame();
		benchmark::ClobberMemory();
		auto t1 = Clock::now();
		set += t1 - t0;
		buffer.fill();
		benchmark::ClobberMemory();
		t0 = Clock::now();
		fill += t0 - t1;
		buffer.stream();
		benchmark::ClobberMemory();
		stream += Clock::now() - t0;
	}
	const double frames = static_cast<double>(state.iterations());
	const double setNs = nanosecondsPerBeam(set, frames, count);
	const double fillNs = nanosecondsPerBeam(fill, frames, count);
	const double streamNs = nanosecondsPerBeam(stream, frames, count);
	state.counters["set_ns"] = setNs;
	state.counters["memset_ns"] = fillNs;
	state.counters["stream_ns"] = streamNs;
	state.counters["set/memset"] = setNs / fillNs;
	state.counters["set/stream"] = setNs / streamNs;
}

void BM_Moving(benchmark::State& state)
{
	const u32 count = static_cast<u32>(state.range(0));
	CSetScene scene(count);
	if (!scene.isOpen())
	{
		state.SkipWithError("no null-driver device");
		return;
	}
	Clock::duration still{}, moving{};
	for (auto _ : state) // NOLINT(clang-analyzer-deadcode.DeadStores): the loop variable is unused
	{
		auto t0 = Clock::now();
		scene.frame();
		benchmark::ClobberMemory();
		still += Clock::now() - t0;
		for (const f32 along : {0.5f, 0.f})
		{
			state.PauseTiming();
			scene.moveAll(along);
			state.ResumeTiming();
			t0 = Clock::now();
			scene.frame();
			benchmark::ClobberMemory();
			moving += Clock::now() - t0;
		}
	}
	const double frames = static_cast<double>(state.iterations());
	state.counters["still_ns"] = nanosecondsPerBeam(still, frames, count);
	state.counters["moving_ns"] = nanosecondsPerBeam(moving, 2 * frames, count);
	state.counters["moving/still"] =
	    nanosecondsPerBeam(moving, 2 * frames, count) / nanosecondsPerBeam(still, frames, count);
}

void BM_SetBeam(benchmark::State& state)
{
	const u32 count = static_cast<u32>(state.range(0));
	CSetScene scene(count);
	if (!scene.isOpen())
	{
		state.SkipWithError("no null-driver device");
		return;
	}
	f32 along = 0.f;
	Clock::duration time{};
	for (auto _ : state) // NOLINT(clang-analyzer-deadcode.DeadStores): the loop variable is unused
	{
		along = along == 0.f ? 0.5f : 0.f;
		const auto t0 = Clock::now();
		scene.moveAll(along);
		benchmark::ClobberMemory();
		time += Clock::now() - t0;
	}
	// The direction's normalisation in moveAll is timed too; it is a few
	// nanoseconds of every call on every version alike.
	state.counters["set_beam_ns"] =
	    nanosecondsPerBeam(time, static_cast<double>(state.iterations()), count);
}

void BM_AddRemove(benchmark::State& state)
{
	const u32 count = static_cast<u32>(state.range(0));
	CSetScene scene(count);
	if (!scene.isOpen())
	{
		state.SkipWithError("no null-driver device");
		return;
	}
	constexpr u32 Pairs = 1000;
	Clock::duration time{};
	for (auto _ : state) // NOLINT(clang-analyzer-deadcode.DeadStores): the loop variable is unused
	{
		const auto t0 = Clock::now();
		for (u32 i = 0; i < Pairs; ++i)
		{
			const u32 k = i % count;
			scene.Set->addBeam(scene.Starts[k], scene.Ends[k], 0.6f, video::SColor(0xFFFFFFFF));
			scene.Set->removeBeam(k);
		}
		benchmark::ClobberMemory();
		time += Clock::now() - t0;
	}
	state.counters["add_remove_ns"] = std::chrono::duration<double, std::nano>(time).count() /
	                                  (static_cast<double>(state.iterations()) * Pairs);
}

BENCHMARK(BM_Floor)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000);
BENCHMARK(BM_Moving)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000);
BENCHMARK(BM_SetBeam)->Arg(10000);
BENCHMARK(BM_AddRemove)->Arg(10000);

} // end anonymous namespace

int main(int argc, char** argv)
{
	benchmark::AddCustomContext("processor", processorName());
	benchmark::Initialize(&argc, argv);
	if (benchmark::ReportUnrecognizedArguments(argc, argv))
		return 1;
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	return 0;
}
