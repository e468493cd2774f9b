// Counts every heap allocation of the benchmark process, so that the frames
// it times can be shown to allocate nothing. The allocators are replaced in
// this executable and pass on to glibc's own; frees are not counted.
#include "beam_set_alloc.h"

#include <atomic>
#include <cstdlib>
#include <new>

// glibc's own allocator, under the names it exports for wrappers like these.
extern "C" void* __libc_malloc(size_t size);                 // NOLINT(bugprone-reserved-identifier)
extern "C" void* __libc_calloc(size_t count, size_t size);   // NOLINT(bugprone-reserved-identifier)
extern "C" void* __libc_realloc(void* pointer, size_t size); // NOLINT(bugprone-reserved-identifier)
extern "C" void __libc_free(void* pointer);                  // NOLINT(bugprone-reserved-identifier)

namespace
{
std::atomic<unsigned long> Allocations{0};
} // end anonymous namespace

unsigned long beam_bench::allocationCount()
{
	return Allocations.load(std::memory_order_relaxed);
}

extern "C" void* malloc(size_t size)
{
	Allocations.fetch_add(1, std::memory_order_relaxed);
	return __libc_malloc(size);
}

extern "C" void* calloc(size_t count, size_t size)
{
	Allocations.fetch_add(1, std::memory_order_relaxed);
	return __libc_calloc(count, size);
}

extern "C" void* realloc(void* pointer, size_t size)
{
	Allocations.fetch_add(1, std::memory_order_relaxed);
	return __libc_realloc(pointer, size);
}

extern "C" void free(void* pointer)
{
	__libc_free(pointer);
}

void* operator new(std::size_t size)
{
	Allocations.fetch_add(1, std::memory_order_relaxed);
	if (void* pointer = __libc_malloc(size ? size : 1))
		return pointer;
	throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
	return operator new(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
	Allocations.fetch_add(1, std::memory_order_relaxed);
	return __libc_malloc(size ? size : 1);
}

void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
	return operator new(size, tag);
}

void operator delete(void* pointer) noexcept
{
	__libc_free(pointer);
}

void operator delete[](void* pointer) noexcept
{
	__libc_free(pointer);
}

void operator delete(void* pointer, std::size_t) noexcept
{
	__libc_free(pointer);
}

void operator delete[](void* pointer, std::size_t) noexcept
{
	__libc_free(pointer);
}
