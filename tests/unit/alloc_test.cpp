// Drawing a beam allocates nothing: every global operator new and every
// malloc of the process is counted while render() runs.
#include <gtest/gtest.h>

#include "BeamTestScene.h"
#include "CBeamSceneNode.h"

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

// The C allocator, counted and passed on to glibc's own.
extern "C" void* malloc(size_t size)
{
	++Allocations;
	return __libc_malloc(size);
}

extern "C" void* calloc(size_t count, size_t size)
{
	++Allocations;
	return __libc_calloc(count, size);
}

extern "C" void* realloc(void* pointer, size_t size)
{
	++Allocations;
	return __libc_realloc(pointer, size);
}

extern "C" void free(void* pointer)
{
	__libc_free(pointer);
}

// The C++ allocator, counted on its own path too (it need not use malloc).
void* operator new(std::size_t size)
{
	++Allocations;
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
	++Allocations;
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

namespace
{

using namespace irr;

class BeamAllocations : public ::testing::TestWithParam<u32>
{
};

TEST_P(BeamAllocations, NoneWhileRendering)
{
	// The null driver of a plain device: nothing records, nothing grows.
	IrrlichtDevice* device = beamtest::createQuietNullDevice();
	scene::ISceneManager* smgr = device->getSceneManager();
	beamtest::addTestCamera(smgr, core::vector3df(0, 0, 0), core::vector3df(0, 0, 1));
	auto* beam = beamtest::handToParent(new scene::CBeamSceneNode(smgr->getRootSceneNode(), smgr,
	    -1, core::vector3df(-3, 1, 20), core::vector3df(4, -2, 30), 2.f));
	beam->setDebugDataVisible(GetParam());
	beam->updateAbsolutePosition();

	// Counting works at all.
	const unsigned long probe = Allocations;
	int* volatile allocated = new int(1); // volatile: the pair must not be elided
	delete allocated;
	ASSERT_GT(Allocations.load(), probe);

	for (int i = 0; i < 10; ++i) // warm-up
		beam->render();

	const unsigned long before = Allocations;
	for (int i = 0; i < 1000; ++i)
	{
		beam->setPosition(core::vector3df(
		    -3.f + static_cast<f32>(i) * 0.01f, 1.f, 20.f)); // new geometry each time
		beam->updateAbsolutePosition();
		beam->render();
	}
	const unsigned long during = Allocations - before;

	EXPECT_EQ(during, 0u);
	EXPECT_NE(beam->getVertices()[0].Pos, core::vector3df(0, 0, 0)) << "the beam was drawn";
	device->drop();
}

INSTANTIATE_TEST_SUITE_P(DebugData, BeamAllocations, ::testing::Values(0u, 9u));

} // end anonymous namespace

int main(int argc, char** argv)
{
	::testing::InitGoogleTest(&argc, argv);
	return RUN_ALL_TESTS();
}
