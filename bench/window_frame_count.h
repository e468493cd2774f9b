// The count of frames behind the window benchmarks' frame rates: a warm-up
// first, of at least half a second and some frames (llvmpipe compiles its
// shaders on the first blended draws), then the frames drawn in some seconds
// of the steady clock, and at least ten, so that a slow scene still gives a
// rate.
#pragma once

#include <irrlicht.h>

#include <chrono>

namespace beam_bench
{

class CWindowFrameCount
{
public:
	//! Counts for seconds after warmUpFrames frames and half a second.
	CWindowFrameCount(irr::f64 seconds, irr::u32 warmUpFrames)
	    : Seconds(seconds), WarmUpFrames(warmUpFrames), Opened(Clock::now())
	{
	}

	//! Takes one frame drawn; true once the count is complete.
	bool countFrame()
	{
		++Frames;
		const Clock::time_point now = Clock::now();
		if (!Warm)
		{
			if (Frames >= WarmUpFrames && secondsBetween(Opened, now) >= WarmUpSeconds)
			{
				Warm = true;
				Counting = now;
				Frames = 0;
			}
			return false;
		}
		Elapsed = secondsBetween(Counting, now);
		return isComplete();
	}

	//! Whether the warm-up and the count have both ended.
	bool isComplete() const { return Warm && Elapsed >= Seconds && Frames >= MinFrames; }

	//! The frames counted after the warm-up, and the seconds they took.
	irr::u32 getFrames() const { return Frames; }
	irr::f64 getSeconds() const { return Elapsed; }
	irr::f64 getFramesPerSecond() const { return Frames / Elapsed; }

private:
	using Clock = std::chrono::steady_clock;
	static constexpr irr::f64 WarmUpSeconds = 0.5;
	static constexpr irr::u32 MinFrames = 10;

	static irr::f64 secondsBetween(Clock::time_point from, Clock::time_point to)
	{
		return std::chrono::duration<irr::f64>(to - from).count();
	}

	const irr::f64 Seconds;
	const irr::u32 WarmUpFrames;
	const Clock::time_point Opened;
	Clock::time_point Counting;
	bool Warm = false;
	irr::u32 Frames = 0;
	irr::f64 Elapsed = 0.0;
};

} // end namespace beam_bench
