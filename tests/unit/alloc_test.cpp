// Drawing a beam allocates nothing: every global operator new and every
// malloc of the process is counted (tools/alloc_counter.cpp, linked into
// this test) while render() runs. And where memory cannot be had (the
// counter fails large allocations on request) the set keeps what it had.
#include <gtest/gtest.h>

#include "AllocCounter.h"
#include "BeamTestScene.h"
#include "CBeamChainSceneNode.h"
#include "CBeamLightningSceneNode.h"
#include "CBeamSceneNode.h"
#include "CBeamSetSceneNode.h"
#include "CBeamTrailSceneNode.h"

#include <cmath>

#include <string>
#include <vector>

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
	if (GetParam() != 0) // every look with the overlays
	{
		beam->setEndSize(0.5f);
		beam->setColor(video::SColor(0xFFFF0000), video::SColor(0x200000FF));
		beam->setTextureMode(scene::EBTM_TILE);
		beam->setCaps(false);
		beam->setSizeInPixels(true);
	}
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
		beam->setTextureOffset(beam->getTextureOffset() + 0.01f);
		beam->render();
	}
	const unsigned long during = beamAllocationCount() - before;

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
	//! Every look on, and the caps switched off and on again while drawing.
	bool Looks = false;
	//! Threads that build the vertices (setWorkerThreads).
	u32 Threads = 1;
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
	set->setWorkerThreads(c.Threads);
	if (c.Looks)
	{
		set->setTextureMode(scene::EBTM_TILE);
		set->setSizeInPixels(true);
		set->setBeam(1,
		    scene::SBeamPoint{core::vector3df(0, 0, 30), 4.f, video::SColor(0xFFFF0000)},
		    scene::SBeamPoint{core::vector3df(1, 1, 31), 1.f, video::SColor(0x200000FF)});
	}
	set->updateAbsolutePosition();

	for (int i = 0; i < 10; ++i) // warm-up
		set->render();

	const unsigned long before = beamAllocationCount();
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
		set->setBeamVisible(static_cast<u32>(i) * 5 + 1, i % 4 != 0);
		EXPECT_EQ(set->getBeamIndex(set->getBeamHandle(static_cast<u32>(i))), static_cast<u32>(i));
		set->getBoundingBox();
		if (c.Looks)
		{
			set->setCaps(i % 3 != 0);
			set->setTextureOffset(set->getTextureOffset() + 0.01f);
		}
		if (shortDriver)
			shortDriver->clear(); // keeps the memory of its record of calls
		set->render();
	}
	const unsigned long during = beamAllocationCount() - before;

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
        SetAllocationCase{"ShortIndicesInIndexOrder", 0u, false, true},
        SetAllocationCase{"EveryLookBackToFront", 9u, true, false, true},
        SetAllocationCase{"EveryLookShortIndicesInIndexOrder", 0u, false, true, true},
        SetAllocationCase{"FourThreadsEveryLookBackToFront", 9u, true, false, true, 4u}),
    [](const ::testing::TestParamInfo<SetAllocationCase>& info) { return info.param.Name; });

class ChainAllocations : public ::testing::TestWithParam<u32>
{
};

//! The allocations that frames calls of frame() make, after warmUps calls
//! that are not counted.
template <typename Frame> unsigned long countAllocations(int warmUps, int frames, Frame&& frame)
{
	for (int i = 0; i < warmUps; ++i)
		frame();
	const unsigned long before = beamAllocationCount();
	for (int i = 0; i < frames; ++i)
		frame();
	return beamAllocationCount() - before;
}

// Drawing a chain allocates nothing, nor does moving its points, removing
// them and adding them again within the memory it holds.
TEST_P(ChainAllocations, NoneWhileRenderingOrReusingItsMemory)
{
	IrrlichtDevice* device = beamtest::createQuietNullDevice();
	scene::ISceneManager* smgr = device->getSceneManager();
	beamtest::addTestCamera(smgr, core::vector3df(0, 0, 0), core::vector3df(0, 0, 1));
	auto* chain =
	    beamtest::handToParent(new scene::CBeamChainSceneNode(smgr->getRootSceneNode(), smgr));
	constexpr u32 Points = 300;
	for (u32 i = 0; i < Points; ++i)
		chain->addPoint(core::vector3df(static_cast<f32>(i) * 0.1f, 0, 20), 0.5f);
	chain->setDebugDataVisible(GetParam());
	chain->setTextureMode(scene::EBTM_TILE);
	chain->updateAbsolutePosition();
	for (int i = 0; i < 10; ++i) // warm-up
		chain->render();

	const unsigned long before = beamAllocationCount();
	for (u32 i = 0; i < 200; ++i)
	{
		for (u32 k = 0; k < Points; ++k)
			chain->setPoint(k,
			    core::vector3df(static_cast<f32>(k) * 0.1f, std::sin(static_cast<f32>(i + k)), 20),
			    0.5f, video::SColor(0xFFFFFFFF));
		chain->removePoint(i % Points);
		chain->addPoint(core::vector3df(0, 1, 20), 1.f);
		chain->getBoundingBox();
		chain->render();
	}
	const unsigned long during = beamAllocationCount() - before;

	EXPECT_EQ(during, 0u);
	EXPECT_EQ(chain->getVertexCount(), 2 * Points + 8);
	device->drop();
}

// A trail behind a moving node allocates nothing in steady state: animating,
// leaving and dropping points and drawing; nor, with the overlays, does a
// trail of eight keys, smoothed, along the node's axis, going off and on.
TEST_P(ChainAllocations, NoneWhileATrailFollowsANode)
{
	IrrlichtDevice* device = beamtest::createQuietNullDevice();
	scene::ISceneManager* smgr = device->getSceneManager();
	beamtest::addTestCamera(smgr, core::vector3df(0, 0, 0), core::vector3df(0, 0, 1));
	scene::ISceneNode* ship = smgr->addEmptySceneNode();
	auto* trail = beamtest::handToParent(
	    new scene::CBeamTrailSceneNode(smgr->getRootSceneNode(), smgr, ship));
	trail->setLifetime(500);
	trail->setSegmentLength(0.5f);
	trail->setDebugDataVisible(GetParam());
	const bool everything = GetParam() != 0;
	if (everything)
	{
		scene::SBeamKey keys[scene::CBeamTrailSceneNode::MaxKeys];
		for (u32 k = 0; k < scene::CBeamTrailSceneNode::MaxKeys; ++k)
			keys[k] = {static_cast<f32>(k) / 7.f, 1.f + static_cast<f32>(k % 3),
			    video::SColor(0xFF000000 | (k * 0x1F1F1F))};
		ASSERT_TRUE(trail->setKeys(keys, scene::CBeamTrailSceneNode::MaxKeys));
		ASSERT_TRUE(trail->setSmoothing(4));
		ASSERT_TRUE(trail->setFacing(scene::EBF_FOLLOWED_AXIS, core::vector3df(0, 1, 0)));
	}
	u32 time = 0;
	const auto frame = [&]()
	{
		time += 16;
		if (everything && time % 1600 == 800)
			trail->setEmitting(!trail->isEmitting());
		ship->setRotation(core::vector3df(static_cast<f32>(time % 360), 0, 0));
		const f32 a = static_cast<f32>(time) * 0.002f;
		ship->setPosition(core::vector3df(10.f * std::cos(a), 5.f * std::sin(a), 30));
		ship->updateAbsolutePosition();
		trail->OnAnimate(time);
		trail->render();
	};
	// The warm-up fills the ring, and its points age.
	EXPECT_EQ(countAllocations(100, 500, frame), 0u);
	EXPECT_GE(trail->getPointCount(), 8u) << "the trail grew";
	device->drop();
}

// Nor does a bolt with branches between two moving nodes, rolled again every frame.
TEST_P(ChainAllocations, NoneWhileABoltFollowsTwoNodes)
{
	IrrlichtDevice* device = beamtest::createQuietNullDevice();
	scene::ISceneManager* smgr = device->getSceneManager();
	beamtest::addTestCamera(smgr, core::vector3df(0, 0, 0), core::vector3df(0, 0, 1));
	scene::ISceneNode* a = smgr->addEmptySceneNode();
	scene::ISceneNode* b = smgr->addEmptySceneNode();
	auto* bolt =
	    beamtest::handToParent(new scene::CBeamLightningSceneNode(smgr->getRootSceneNode(), smgr));
	bolt->setEndNodes(a, b);
	bolt->setSegments(64);
	bolt->setBranches(4, 0.4f);
	bolt->setInterval(16);
	bolt->setDebugDataVisible(GetParam());
	bolt->setSizeInPixels(GetParam() != 0);
	u32 time = 0;
	const auto frame = [&]()
	{
		time += 16;
		const f32 t = static_cast<f32>(time) * 0.002f;
		a->setPosition(core::vector3df(-10.f * std::cos(t), 2, 30));
		b->setPosition(core::vector3df(10.f, 5.f * std::sin(t), 35));
		a->updateAbsolutePosition();
		b->updateAbsolutePosition();
		bolt->OnAnimate(time);
		bolt->render();
	};
	EXPECT_EQ(countAllocations(10, 500, frame), 0u);
	EXPECT_GT(bolt->getVertexCount(), 0u) << "the bolt was drawn";
	device->drop();
}

INSTANTIATE_TEST_SUITE_P(DebugData, ChainAllocations, ::testing::Values(0u, 9u));

//! A null device that logs warnings into a log, and a set of beams.
class BeamSetWithoutMemory : public ::testing::Test
{
protected:
	void SetUp() override
	{
		Device = beamtest::createNullDeviceLoggingTo(Log);
		scene::ISceneManager* smgr = Device->getSceneManager();
		beamtest::addTestCamera(smgr, core::vector3df(0, 0, 0), core::vector3df(0, 0, 1));
		Set = beamtest::handToParent(new scene::CBeamSetSceneNode(smgr->getRootSceneNode(), smgr));
		for (u32 i = 0; i < 3; ++i)
			Set->addBeam(
			    core::vector3df(static_cast<f32>(i), 0, 20), core::vector3df(0, 1, 20), 1.f);
		Log.Warnings.clear();
	}

	void TearDown() override
	{
		beamFailAllocationsAbove(0);
		if (Device)
			Device->drop();
	}

	//! Whether the set holds its three beams of SetUp, as they were.
	void expectTheFirstBeams() const
	{
		ASSERT_EQ(Set->getBeamCount(), 3u);
		for (u32 i = 0; i < 3; ++i)
			EXPECT_EQ(Set->getBeamStart(i), core::vector3df(static_cast<f32>(i), 0, 20));
	}

	beamtest::CWarningLog Log;
	IrrlichtDevice* Device = nullptr;
	scene::CBeamSetSceneNode* Set = nullptr;
};

//! More than any list of 200 beams takes; less than a list of 1000 beams' vertices.
constexpr size_t Limit = 64 * 1024;

TEST_F(BeamSetWithoutMemory, ReserveSaysSoAndChangesNothing)
{
	const video::S3DVertex* vertices = Set->getVertices();
	beamFailAllocationsAbove(Limit);
	EXPECT_FALSE(Set->reserve(1000));
	EXPECT_TRUE(Set->reserve(100)) << "what can be had is taken";
	beamFailAllocationsAbove(0);
	expectTheFirstBeams();
	EXPECT_NE(Set->getVertices(), vertices);
	Set->updateAbsolutePosition();
	Set->render();
	EXPECT_TRUE(Log.Warnings.empty()) << "the caller is told, not the log";
	EXPECT_TRUE(Set->reserve(1000));
}

TEST_F(BeamSetWithoutMemory, AddBeamAddsNothingAndReturnsInvalidBeam)
{
	ASSERT_TRUE(Set->reserve(1000));
	while (Set->getBeamCount() < 1000)
		Set->addBeam(core::vector3df(0, 0, 30), core::vector3df(1, 0, 30), 1.f);
	beamFailAllocationsAbove(Limit);
	EXPECT_EQ(Set->addBeam(core::vector3df(0, 0, 30), core::vector3df(1, 0, 30), 1.f),
	    scene::CBeamSetSceneNode::InvalidBeam);
	EXPECT_EQ(Set->getBeamCount(), 1000u);
	Set->updateAbsolutePosition();
	Set->render();
	beamFailAllocationsAbove(0);
	EXPECT_EQ(Set->addBeam(core::vector3df(0, 0, 30), core::vector3df(1, 0, 30), 1.f), 1000u);
}

// A scene file's beams that cannot be held leave the set's own; the engine's
// logger says so once, and the call returns to the engine.
TEST_F(BeamSetWithoutMemory, ReadingKeepsTheBeamsAndWarnsOnce)
{
	io::IAttributes* in = Device->getFileSystem()->createEmptyAttributes();
	std::string text;
	for (int i = 0; i < 5000; ++i)
		text += "0 0 0 0 0 1 1 ffffffff;";
	in->addString("Beams", text.c_str());
	beamFailAllocationsAbove(1024 * 1024); // the text's copy, not the beams' vertices
	Set->deserializeAttributes(in);
	beamFailAllocationsAbove(0);
	expectTheFirstBeams();
	ASSERT_EQ(Log.Warnings.size(), 1u);
	EXPECT_NE(Log.Warnings[0].find("CBeamSetSceneNode"), std::string::npos) << Log.Warnings[0];

	// When even the text cannot be copied, the same.
	Log.Warnings.clear();
	beamFailAllocationsAbove(Limit);
	Set->deserializeAttributes(in);
	beamFailAllocationsAbove(0);
	expectTheFirstBeams();
	EXPECT_EQ(Log.Warnings.size(), 1u);

	Set->deserializeAttributes(in);
	EXPECT_EQ(Set->getBeamCount(), 5000u);
	in->drop();
}

// The same for a chain: the points of a scene file that cannot be held leave
// the chain's own, and the logger says so once.
TEST_F(BeamSetWithoutMemory, ChainReadingKeepsThePointsAndWarnsOnce)
{
	scene::ISceneManager* smgr = Device->getSceneManager();
	auto* chain =
	    beamtest::handToParent(new scene::CBeamChainSceneNode(smgr->getRootSceneNode(), smgr));
	chain->addPoint(core::vector3df(0, 0, 20), 1.f);
	chain->addPoint(core::vector3df(1, 0, 20), 1.f);
	io::IAttributes* in = Device->getFileSystem()->createEmptyAttributes();
	std::string text;
	for (int i = 0; i < 9000; ++i)
		text += "0 0 0 1 000000ff;";
	in->addString("Points", text.c_str());
	beamFailAllocationsAbove(512 * 1024); // the text's copy, not the points' vertices
	chain->deserializeAttributes(in);
	beamFailAllocationsAbove(0);
	EXPECT_EQ(chain->getPointCount(), 2u);
	ASSERT_EQ(Log.Warnings.size(), 1u);
	EXPECT_NE(Log.Warnings[0].find("CBeamChainSceneNode"), std::string::npos) << Log.Warnings[0];
	chain->deserializeAttributes(in);
	EXPECT_EQ(chain->getPointCount(), 9000u);
	in->drop();
}

} // end anonymous namespace

int main(int argc, char** argv)
{
	::testing::InitGoogleTest(&argc, argv);
	return RUN_ALL_TESTS();
}
