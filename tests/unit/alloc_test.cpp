// Drawing a beam allocates nothing: every global operator new and every
// malloc of the process is counted while render() runs.
#include <gtest/gtest.h>

#include "BeamTestScene.h"
#include "CBeamSceneNode.h"
#include "CBeamSetSceneNode.h"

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

struct SetAllocationCase
{
	const char* Name;
	u32 DebugData;
	bool Sorted;
	//! A driver that takes 16-bit indices only: the set draws in batches.
	bool ShortIndices;
};

void PrintTo(const SetAllocationCase& c, std::ostream* os)
{
	*os << c.Name;
}

//! The null driver, claiming to be one that takes 16-bit indices only.
class CShortIndexDriver : public video::CRecordingVideoDriver
{
public:
	explicit CShortIndexDriver(video::IVideoDriver* inner) : CRecordingVideoDriver(inner) {}
	video::E_DRIVER_TYPE getDriverType() const override { return video::EDT_BURNINGSVIDEO; }
	void drawVertexPrimitiveList(const void*, u32, const void*, u32, video::E_VERTEX_TYPE,
	    scene::E_PRIMITIVE_TYPE, video::E_INDEX_TYPE) override
	{
		// Not recorded: recording the vertices allocates.
	}
};

class BeamSetAllocations : public ::testing::TestWithParam<SetAllocationCase>
{
};

// Drawing a set allocates nothing, nor does changing, removing and adding
// beams again within the memory it holds.
TEST_P(BeamSetAllocations, NoneWhileRenderingOrReusingItsMemory)
{
	const SetAllocationCase& c = GetParam();
	IrrlichtDevice* device = beamtest::createQuietNullDevice();
	video::IVideoDriver* driver = device->getVideoDriver();
	CShortIndexDriver* shortDriver = nullptr;
	if (c.ShortIndices)
		driver = shortDriver = new CShortIndexDriver(driver);
	scene::ISceneManager* smgr = scene::createSceneManager(
	    driver, device->getFileSystem(), device->getCursorControl(), device->getGUIEnvironment());
	beamtest::addTestCamera(smgr, core::vector3df(0, 0, 0), core::vector3df(0, 0, 1));
	auto* set =
	    beamtest::handToParent(new scene::CBeamSetSceneNode(smgr->getRootSceneNode(), smgr));
	constexpr u32 Beams = 7000; // more than one batch of 16-bit indices
	for (u32 i = 0; i < Beams; ++i)
	{
		const f32 x = static_cast<f32>(i % 100) - 50.f;
		const u32 row = i / 100;
		const f32 z = 20.f + static_cast<f32>(row);
		set->addBeam(core::vector3df(x, -1, z), core::vector3df(x, 1, z + 5), 0.5f,
		    video::SColor(0xFF000000 | i));
	}
	set->setDebugDataVisible(c.DebugData);
	set->setSortedBackToFront(c.Sorted);
	set->updateAbsolutePosition();

	for (int i = 0; i < 10; ++i) // warm-up
		set->render();

	const unsigned long before = Allocations;
	for (int i = 0; i < 200; ++i)
	{
		// New geometry and a new order each time.
		set->setPosition(core::vector3df(0, 0, static_cast<f32>(i % 7) * 3.f));
		set->setRotation(core::vector3df(0, static_cast<f32>(i), 0));
		set->updateAbsolutePosition();
		set->setBeam(static_cast<u32>(i), core::vector3df(0, 0, 30), core::vector3df(1, 1, 31), 2.f,
		    video::SColor(0xFFFF0000));
		set->removeBeam(static_cast<u32>(i) * 3);
		set->addBeam(core::vector3df(0, 2, 40), core::vector3df(0, 3, 41), 1.f);
		set->getBoundingBox();
		if (shortDriver)
			shortDriver->clear(); // keeps the memory of its record of calls
		set->render();
	}
	const unsigned long during = Allocations - before;

	EXPECT_EQ(during, 0u);
	EXPECT_EQ(set->getBeamCount(), Beams);
	EXPECT_NE(set->getVertices()[0].Pos, core::vector3df(0, 0, 0)) << "the set was drawn";
	smgr->drop();
	if (c.ShortIndices)
		driver->drop();
	device->drop();
}

INSTANTIATE_TEST_SUITE_P(Settings, BeamSetAllocations,
    ::testing::Values(SetAllocationCase{"InIndexOrder", 0u, false, false},
        SetAllocationCase{"BackToFrontWithOverlays", 9u, true, false},
        SetAllocationCase{"ShortIndicesBackToFront", 9u, true, true},
        SetAllocationCase{"ShortIndicesInIndexOrder", 0u, false, true}),
    [](const ::testing::TestParamInfo<SetAllocationCase>& info) { return info.param.Name; });

} // end anonymous namespace

int main(int argc, char** argv)
{
	::testing::InitGoogleTest(&argc, argv);
	return RUN_ALL_TESTS();
}
