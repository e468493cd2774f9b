// Counts heap allocations: linked into the unit test that checks that
// render() allocates nothing (beamAllocationCount, AllocCounter.h), and
// preloaded into the demo (LD_PRELOAD) to count them per drawn frame.
//
// malloc, calloc, realloc and every form of operator new are counted and
// passed on to glibc; glXSwapBuffers marks the end of each drawn frame. The
// allocations made between two swaps belong to the frame that the second
// swap ends; those after the last swap (tear-down) are dropped.
// The first ALLOC_COUNTER_WARMUP frames (default 300) are not counted.
// An allocation is "ours" when its caller's return address lies in the main
// executable (the program and the beam node it links statically), not in
// the engine, libstdc++ or the OpenGL driver. Frames right after every
// 100th swap are where the demo builds its caption; they are counted apart.
//
// At exit, when ALLOC_COUNTER_OUT names a file, it writes there:
//   frames N
//   all-per-frame X       (every thread, every library)
//   ours-per-frame Y
//   ours-caption-frames C, ours-in-caption-frames A
//   ours-other-frames-total B
//
// A test may also make the Nth operator new from some moment throw
// std::bad_alloc (beamFailNthNew), to walk through every allocation of a
// call. Built with BEAM_ALLOC_NEW_ONLY, for a test linking it into its
// executable under AddressSanitizer, whose allocator must stay the process's,
// the file keeps operator new and delete alone, on malloc and free.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <new>
#include <unistd.h>

#include "AllocCounter.h"

namespace
{

//! Operator new calls left before the one that fails; 0 while none is to fail.
std::atomic<unsigned long> NewsBeforeFailure{0};
std::atomic<bool> NewFailed{false};

//! Whether this call of operator new is the one beamFailNthNew named.
bool failsNow()
{
	unsigned long left = NewsBeforeFailure.load(std::memory_order_relaxed);
	while (left != 0)
		if (NewsBeforeFailure.compare_exchange_weak(left, left - 1, std::memory_order_relaxed))
		{
			if (left != 1)
				return false;
			NewFailed.store(true);
			return true;
		}
	return false;
}

} // end anonymous namespace

extern "C"
{

	void beamFailNthNew(unsigned long n)
	{
		NewsBeforeFailure.store(n);
		if (n != 0)
			NewFailed.store(false);
	}

	bool beamNthNewFailed()
	{
		return NewFailed.load();
	}

} // extern "C"

#ifdef BEAM_ALLOC_NEW_ONLY

namespace
{

void* allocate(size_t size)
{
	if (failsNow())
		throw std::bad_alloc();
	if (void* p = std::malloc(size ? size : 1))
		return p;
	throw std::bad_alloc();
}

} // end anonymous namespace

void* operator new(size_t size)
{
	return allocate(size);
}

void* operator new[](size_t size)
{
	return allocate(size);
}

void operator delete(void* p) noexcept
{
	std::free(p);
}

void operator delete[](void* p) noexcept
{
	std::free(p);
}

void operator delete(void* p, size_t) noexcept
{
	std::free(p);
}

void operator delete[](void* p, size_t) noexcept
{
	std::free(p);
}

#else

// glibc's own allocator entry points, under their real names.
// NOLINTBEGIN(bugprone-reserved-identifier)
extern "C" void* __libc_malloc(size_t size);
extern "C" void* __libc_calloc(size_t count, size_t size);
extern "C" void* __libc_realloc(void* p, size_t size);
extern "C" void __libc_free(void* p);
// NOLINTEND(bugprone-reserved-identifier)

namespace
{

constexpr long CaptionPeriod = 100;

std::atomic<unsigned long> Allocations{0};
std::atomic<long> Frames{0};
std::atomic<long> PendingAll{0};
std::atomic<long> PendingOurs{0};
std::atomic<long> CountedFrames{0};
std::atomic<long> TotalAll{0};
std::atomic<long> TotalOurs{0};
std::atomic<long> CaptionFrames{0};
std::atomic<long> OursInCaptionFrames{0};
long Warmup = 300;
std::atomic<size_t> LargestAllowed{0};

//! Whether an allocation of size must fail, as beamFailAllocationsAbove asked.
bool refused(size_t size)
{
	const size_t largest = LargestAllowed.load(std::memory_order_relaxed);
	return largest != 0 && size > largest;
}
std::uintptr_t ExeBegin = 0;
std::uintptr_t ExeEnd = 0;

int findExecutable(dl_phdr_info* info, size_t, void*)
{
	// The first object is the main program.
	std::uintptr_t begin = ~std::uintptr_t(0);
	std::uintptr_t end = 0;
	for (int i = 0; i < info->dlpi_phnum; ++i)
	{
		const ElfW(Phdr)& segment = info->dlpi_phdr[i];
		if (segment.p_type != PT_LOAD)
			continue;
		const std::uintptr_t from = info->dlpi_addr + segment.p_vaddr;
		if (from < begin)
			begin = from;
		if (from + segment.p_memsz > end)
			end = from + segment.p_memsz;
	}
	ExeBegin = begin;
	ExeEnd = end;
	return 1;
}

void count(void* caller)
{
	Allocations.fetch_add(1, std::memory_order_relaxed);
	PendingAll.fetch_add(1, std::memory_order_relaxed);
	const auto address = reinterpret_cast<std::uintptr_t>(caller);
	if (address >= ExeBegin && address < ExeEnd)
		PendingOurs.fetch_add(1, std::memory_order_relaxed);
}

__attribute__((constructor)) void start()
{
	if (const char* warmup = std::getenv("ALLOC_COUNTER_WARMUP"))
		Warmup = std::atol(warmup);
	dl_iterate_phdr(findExecutable, nullptr);
}

__attribute__((destructor)) void report()
{
	const char* out = std::getenv("ALLOC_COUNTER_OUT");
	if (!out)
		return;
	const long frames = CountedFrames.load();
	const double perFrame =
	    frames ? static_cast<double>(TotalAll.load()) / static_cast<double>(frames) : 0.0;
	const double oursPerFrame =
	    frames ? static_cast<double>(TotalOurs.load()) / static_cast<double>(frames) : 0.0;
	char text[512];
	const int length = std::snprintf(text, sizeof text,
	    "frames %ld\nall-per-frame %.3f\nours-per-frame %.4f\nours-caption-frames %ld\n"
	    "ours-in-caption-frames %ld\nours-other-frames-total %ld\n",
	    frames, perFrame, oursPerFrame, CaptionFrames.load(), OursInCaptionFrames.load(),
	    TotalOurs.load() - OursInCaptionFrames.load());
	const int fd = open(out, O_WRONLY | O_CREAT | O_TRUNC, 0644);
	if (fd < 0)
		return;
	if (length > 0)
	{
		const ssize_t written = write(fd, text, static_cast<size_t>(length));
		(void)written;
	}
	close(fd);
}

//! Ends a frame: the allocations since the last swap belong to it.
void endFrame()
{
	const long frame = Frames.fetch_add(1) + 1; // this swap ends frame `frame`
	const long all = PendingAll.exchange(0);
	const long ours = PendingOurs.exchange(0);
	// Allocations since the previous swap were made during frame `frame`,
	// after the caption of frame `frame - 1` when that was a 100th.
	if (frame <= Warmup)
		return;
	CountedFrames.fetch_add(1);
	TotalAll.fetch_add(all);
	TotalOurs.fetch_add(ours);
	if ((frame - 1) % CaptionPeriod == 0)
	{
		CaptionFrames.fetch_add(1);
		OursInCaptionFrames.fetch_add(ours);
	}
}

using SwapBuffers = void (*)(void*, unsigned long);

} // end anonymous namespace

extern "C"
{

	unsigned long beamAllocationCount()
	{
		return Allocations.load();
	}

	void beamFailAllocationsAbove(size_t bytes)
	{
		LargestAllowed.store(bytes);
	}

	void* malloc(size_t size)
	{
		count(__builtin_return_address(0));
		return refused(size) ? nullptr : __libc_malloc(size);
	}

	void* calloc(size_t n, size_t size)
	{
		count(__builtin_return_address(0));
		return n != 0 && refused(n * size) ? nullptr : __libc_calloc(n, size);
	}

	void* realloc(void* p, size_t size)
	{
		count(__builtin_return_address(0));
		return refused(size) ? nullptr : __libc_realloc(p, size);
	}

	void glXSwapBuffers(void* display, unsigned long drawable)
	{
		static SwapBuffers real = reinterpret_cast<SwapBuffers>(dlsym(RTLD_NEXT, "glXSwapBuffers"));
		endFrame();
		if (real)
			real(display, drawable);
	}

} // extern "C"

// operator new goes straight to glibc so that it is counted once, with its
// own caller.
void* operator new(size_t size)
{
	count(__builtin_return_address(0));
	if (void* p = refused(size) || failsNow() ? nullptr : __libc_malloc(size ? size : 1))
		return p;
	throw std::bad_alloc();
}

void* operator new[](size_t size)
{
	count(__builtin_return_address(0));
	if (void* p = refused(size) || failsNow() ? nullptr : __libc_malloc(size ? size : 1))
		return p;
	throw std::bad_alloc();
}

void* operator new(size_t size, const std::nothrow_t&) noexcept
{
	count(__builtin_return_address(0));
	return refused(size) ? nullptr : __libc_malloc(size ? size : 1);
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
	count(__builtin_return_address(0));
	return refused(size) ? nullptr : __libc_malloc(size ? size : 1);
}

void operator delete(void* p) noexcept
{
	__libc_free(p);
}

void operator delete[](void* p) noexcept
{
	__libc_free(p);
}

void operator delete(void* p, size_t) noexcept
{
	__libc_free(p);
}

void operator delete[](void* p, size_t) noexcept
{
	__libc_free(p);
}

#endif
