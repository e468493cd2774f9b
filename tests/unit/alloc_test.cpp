// Drawing a beam allocates nothing: every global operator new and every
// malloc of the process is counted (tools/alloc_counter.cpp, linked into
// this test) while render() runs.
#include <gtest/gtest.h>

#include "AllocCounter.h"
#include "BeamTestScene.h"
#include "CBeamSceneNode.h"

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
	const unsigned long probe = beamAllocationCount();
	int* volatile allocated = new int(1); // volatile: the pair must not be elided
	delete allocated;
	ASSERT_GT(beamAllocationCount(), probe);

	for (int i = 0; i < 10; ++i) // warm-up
		beam->render();

	const unsigned long before = beamAllocationCount();
	for (int i = 0; i < 1000; ++i)
	{
		beam->setPosition(core::vector3df(
		    -3.f + static_cast<f32>(i) * 0.01f, 1.f, 20.f)); // new geometry each time
		beam->updateAbsolutePosition();
		beam->render();
	}
	const unsigned long during = beamAllocationCount() - before;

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
