/*
 * Splits a job between a kept group of threads and the calling thread. run() publishes the job
 * under Mutex and raises Generation; each woken thread copies it in work(), runs its part unlocked
 * and counts Busy down. run() returns once Busy is zero.
 */
#include "BeamWorkers.h"

#include <new>
#include <system_error>

namespace irr
{
namespace scene
{
namespace beam
{

CBeamWorkers::~CBeamWorkers()
{
	{
		const std::lock_guard<std::mutex> lock(Mutex);
		// Set under the lock, so that a thread about to sleep cannot miss it.
		Ending = true;
	}
	Started.notify_all();
	for (std::thread& thread : Threads)
		thread.join();
}

u32 CBeamWorkers::start(u32 count)
{
	try
	{
		// A count below the threads already running ends none of them.
		Threads.reserve(count);
		while (Threads.size() < count)
		{
			// Thread i runs part i; the caller runs part 0.
			const u32 part = static_cast<u32>(Threads.size()) + 1;
			Threads.emplace_back([this, part] { work(part); });
		}
	}
	catch (const std::system_error&)
	{
		// No more threads to be had: the ones running do the work.
	}
	catch (const std::bad_alloc&)
	{
	}
	return getThreadCount();
}

void CBeamWorkers::run(Job job, void* context, u32 parts)
{
	if (Threads.empty() || parts <= 1)
	{
		for (u32 part = 0; part < parts; ++part)
			job(context, part, parts);
		return;
	}
	{
		const std::lock_guard<std::mutex> lock(Mutex);
		CurrentJob = job;
		Context = context;
		Parts = parts;
		// Threads without a part count too, since each one counts itself down.
		Busy = getThreadCount();
		++Generation;
	}
	Started.notify_all();
	job(context, 0, parts);
	// With 2 threads and 5 parts, this runs parts 3 and 4.
	for (u32 part = getThreadCount() + 1; part < parts; ++part)
		job(context, part, parts);
	std::unique_lock<std::mutex> lock(Mutex);
	Finished.wait(lock, [this] { return Busy == 0; });
}

void CBeamWorkers::work(u32 part)
{
	u64 done = 0;
	std::unique_lock<std::mutex> lock(Mutex);
	for (;;)
	{
		Started.wait(lock, [this, done] { return Ending || Generation != done; });
		if (Ending)
			return;
		done = Generation;
		const Job job = CurrentJob;
		void* const context = Context;
		const u32 parts = Parts;
		lock.unlock();
		if (part < parts)
			job(context, part, parts);
		lock.lock();
		if (--Busy == 0)
			Finished.notify_one();
	}
}

} // end namespace beam
} // end namespace scene
} // end namespace irr
