// Threads kept for a node's frames: each frame hands them the parts of one
// job and waits until every part is done.
#ifndef BEAM_BEAM_WORKERS_H_INCLUDED
#define BEAM_BEAM_WORKERS_H_INCLUDED

#include <irrlicht.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace irr
{
namespace scene
{
namespace beam
{

//! A fixed group of threads that run the parts of one job at a time.
/** The threads are started by start() and kept until the group ends; between
jobs they sleep on a condition variable, so an idle group costs no processor
time. Handing out a job takes no memory: the job is a plain function and a
pointer to what it works on. */
class CBeamWorkers
{
public:
	//! Runs part part of parts of a job on what context points to.
	using Job = void (*)(void* context, u32 part, u32 parts);

	CBeamWorkers() = default;
	//! Wakes every thread to end and waits for it.
	~CBeamWorkers();
	CBeamWorkers(const CBeamWorkers&) = delete;
	CBeamWorkers& operator=(const CBeamWorkers&) = delete;

	//! Starts threads until count run beside the caller; returns how many run.
	/** Fewer run where the system refuses one (no exception leaves it). */
	u32 start(u32 count);
	//! Number of threads running beside the caller.
	u32 getThreadCount() const { return static_cast<u32>(Threads.size()); }

	//! Runs parts 0 to parts - 1 of job and returns when all are done.
	/** Part 0 runs on the calling thread, part i on thread i; parts beyond
	the threads and the caller run on the caller after its own. */
	void run(Job job, void* context, u32 parts);

private:
	void work(u32 part);

	std::vector<std::thread> Threads;
	std::mutex Mutex;
	//! Signalled when a job is handed out, or the group ends.
	std::condition_variable Started;
	//! Signalled when the last thread has finished its part.
	std::condition_variable Finished;
	Job CurrentJob = nullptr;
	void* Context = nullptr;
	u32 Parts = 0;
	//! Counts the jobs handed out, so that a thread runs each once.
	u64 Generation = 0;
	//! Threads still working on the current job.
	u32 Busy = 0;
	bool Ending = false;
};

} // end namespace beam
} // end namespace scene
} // end namespace irr

#endif
