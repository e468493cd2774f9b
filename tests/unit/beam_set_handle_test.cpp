// The beam set's handles, which name a beam whatever else is removed, and its
// hidden beams, which keep their place but draw nothing.
#include <gtest/gtest.h>

#include "BeamTestScene.h"
#include "CBeamSetSceneNode.h"

#include <random>
#include <vector>

using namespace irr;
using core::vector3df;
using scene::CBeamSetSceneNode;

namespace
{

constexpr u32 Vertices = scene::beam::BeamVertexCount;

class BeamSetHandleTest : public ::testing::Test
{
protected:
	BeamSetHandleTest()
	    : Set(beamtest::handToParent(
	          new CBeamSetSceneNode(Scene.Smgr->getRootSceneNode(), Scene.Smgr)))
	{
	}

	//! A beam in front of the camera that tells which it is by its start's x.
	u32 addNumbered(u32 number)
	{
		const f32 x = static_cast<f32>(number);
		return Set->addBeam(vector3df(x, 0, 20), vector3df(x, 1, 20), 0.5f);
	}

	u32 numberAt(u32 index) const { return static_cast<u32>(Set->getBeamStart(index).X); }

	void renderSet()
	{
		Set->updateAbsolutePosition();
		Scene.Driver->clear();
		Set->render();
	}

	beamtest::CBeamRenderScene Scene;
	CBeamSetSceneNode* Set;
};

TEST_F(BeamSetHandleTest, HandlesNameTheirBeamsThroughInterleavedRemovals)
{
	// The model: each beam's number and handle, by index, with the set's
	// swap-with-last removal; and every handle of a beam removed.
	struct SModelBeam
	{
		u32 Number;
		u64 Handle;
	};
	std::vector<SModelBeam> model;
	std::vector<u64> removed;
	std::mt19937 random(7);
	u32 next = 0;
	for (int step = 0; step < 3000; ++step)
	{
		const bool add = model.size() < 4 || random() % 5 < 3;
		if (add)
		{
			const u32 index = addNumbered(next);
			ASSERT_EQ(index, model.size());
			model.push_back({next++, Set->getBeamHandle(index)});
		}
		else
		{
			const u32 index = static_cast<u32>(random() % model.size());
			removed.push_back(model[index].Handle);
			Set->removeBeam(index);
			model[index] = model.back();
			model.pop_back();
		}
		if (step % 100 != 99)
			continue;
		ASSERT_EQ(Set->getBeamCount(), model.size());
		for (u32 i = 0; i < model.size(); ++i)
		{
			EXPECT_EQ(numberAt(i), model[i].Number);
			EXPECT_EQ(Set->getBeamHandle(i), model[i].Handle);
			EXPECT_EQ(Set->getBeamIndex(model[i].Handle), i);
		}
		for (const u64 handle : removed)
			EXPECT_EQ(Set->getBeamIndex(handle), CBeamSetSceneNode::InvalidBeam);
	}

	// A stale handle's index changes nothing.
	const u32 count = Set->getBeamCount();
	const u32 stale = Set->getBeamIndex(removed.front());
	Set->setBeam(stale, vector3df(9, 9, 9), vector3df(9, 9, 9), 1.f, video::SColor(0));
	Set->removeBeam(stale);
	Set->setBeamVisible(stale, false);
	EXPECT_EQ(Set->getBeamCount(), count);
	for (u32 i = 0; i < count; ++i)
	{
		EXPECT_EQ(numberAt(i), model[i].Number);
		EXPECT_TRUE(Set->isBeamVisible(i));
	}

	// Clearing lets go of every handle; the beams added after have new ones.
	Set->clear();
	for (const SModelBeam& beam : model)
		EXPECT_EQ(Set->getBeamIndex(beam.Handle), CBeamSetSceneNode::InvalidBeam);
	addNumbered(0);
	for (const SModelBeam& beam : model)
		EXPECT_NE(Set->getBeamHandle(0), beam.Handle);
}

TEST_F(BeamSetHandleTest, WhatNamesNoBeam)
{
	EXPECT_EQ(Set->getBeamHandle(0), CBeamSetSceneNode::InvalidHandle);
	EXPECT_EQ(Set->getBeamIndex(CBeamSetSceneNode::InvalidHandle), CBeamSetSceneNode::InvalidBeam);
	addNumbered(1);
	addNumbered(2);
	EXPECT_EQ(Set->getBeamHandle(CBeamSetSceneNode::InvalidBeam), CBeamSetSceneNode::InvalidHandle);
	EXPECT_EQ(Set->getBeamHandle(2), CBeamSetSceneNode::InvalidHandle);
	EXPECT_FALSE(Set->isBeamVisible(CBeamSetSceneNode::InvalidBeam));
	// An index taken for a handle names nothing.
	for (u64 index = 0; index < 4; ++index)
		EXPECT_EQ(Set->getBeamIndex(index), CBeamSetSceneNode::InvalidBeam);
	EXPECT_EQ(Set->getBeamIndex(CBeamSetSceneNode::InvalidHandle), CBeamSetSceneNode::InvalidBeam);
}

TEST_F(BeamSetHandleTest, ARemovedHandleNamesNothingFor2To24AdditionsInItsPlace)
{
#ifdef BEAM_SANITIZED
	constexpr u32 Additions = 1u << 20; // the full count takes minutes under the sanitizers
#else
	constexpr u32 Additions = 1u << 24;
#endif
	addNumbered(0); // a beam that stays, so the place below is not the first
	const u64 first = Set->getBeamHandle(addNumbered(1));
	Set->removeBeam(1);
	for (u32 i = 0; i < Additions; ++i)
	{
		const u64 handle = Set->getBeamHandle(addNumbered(2));
		if (handle == first)
			FAIL() << "the handle came back after " << i << " additions";
		Set->removeBeam(1);
	}
	EXPECT_EQ(Set->getBeamIndex(first), CBeamSetSceneNode::InvalidBeam);
	EXPECT_EQ(Set->getBeamCount(), 1u);
}

TEST_F(BeamSetHandleTest, HiddenBeamsKeepTheirPlaceDrawNothingAndLeaveTheBox)
{
	for (u32 i = 0; i < 5; ++i)
		addNumbered(i);
	renderSet();
	const std::vector<video::S3DVertex> shown(
	    Set->getVertices(), Set->getVertices() + Vertices * 5);
	const core::aabbox3df allBox = Set->getBoundingBox();
	const u64 handle = Set->getBeamHandle(4);

	// Hiding the beams at both ends of the row shrinks the box to the others.
	Set->setBeamVisible(0, false);
	Set->setBeamVisible(4, false);
	Set->setBeamVisible(4, false); // twice is once
	EXPECT_FALSE(Set->isBeamVisible(0));
	EXPECT_TRUE(Set->isBeamVisible(1));
	EXPECT_EQ(Set->getBeamCount(), 5u);
	EXPECT_EQ(Set->getBeamIndex(handle), 4u);
	const core::aabbox3df box = Set->getBoundingBox();
	EXPECT_FLOAT_EQ(box.MinEdge.X, 1.f - 0.5f * 0.70710678f);
	EXPECT_FLOAT_EQ(box.MaxEdge.X, 3.f + 0.5f * 0.70710678f);

	renderSet();
	const video::S3DVertex* v = Set->getVertices();
	for (u32 k = 0; k < Vertices * 5; ++k)
	{
		const u32 beam = k / Vertices;
		if (beam == 0 || beam == 4)
			EXPECT_EQ(v[k].Pos, Scene.Camera->getAbsolutePosition()) << "vertex " << k;
		else
			EXPECT_EQ(v[k], shown[k]) << "vertex " << k;
	}

	// Moving a hidden beam keeps it hidden and out of the box.
	Set->setBeam(0, vector3df(-50, 0, 20), vector3df(-50, 1, 20), 1.f, video::SColor(0xFFFFFFFF));
	EXPECT_FALSE(Set->isBeamVisible(0));
	EXPECT_EQ(Set->getBoundingBox(), box);

	// Removing moves the hidden last beam into the removed one's place, hidden.
	Set->removeBeam(1);
	EXPECT_FALSE(Set->isBeamVisible(1));
	EXPECT_EQ(Set->getBeamIndex(handle), 1u);
	EXPECT_EQ(numberAt(1), 4u);

	// Shown again, the beams draw and the box holds them.
	Set->setBeamVisible(0, true);
	Set->setBeamVisible(1, true);
	const core::aabbox3df back = Set->getBoundingBox();
	EXPECT_FLOAT_EQ(back.MinEdge.X, -50.f - 0.70710678f);
	EXPECT_FLOAT_EQ(back.MaxEdge.X, allBox.MaxEdge.X);
	renderSet();
	for (u32 k = Vertices; k < 2 * Vertices; ++k)
		EXPECT_EQ(Set->getVertices()[k], shown[4 * Vertices + k - Vertices]);

	// With every beam hidden the box is the empty set's.
	for (u32 i = 0; i < Set->getBeamCount(); ++i)
		Set->setBeamVisible(i, false);
	EXPECT_EQ(Set->getBoundingBox(), core::aabbox3df(vector3df(0, 0, 0)));
	Set->setSortedBackToFront(true);
	renderSet();
	for (u32 k = 0; k < Vertices * Set->getBeamCount(); ++k)
		EXPECT_EQ(Set->getVertices()[k].Pos, Scene.Camera->getAbsolutePosition());
}

// Without caps a beam has four vertices; a hidden one's lie on the eye too,
// and its neighbours are drawn as before.
TEST_F(BeamSetHandleTest, HiddenBeamsWithoutCapsDrawNothing)
{
	Set->setCaps(false);
	for (u32 i = 0; i < 3; ++i)
		addNumbered(i);
	renderSet();
	const u32 perBeam = Set->getBeamVertexCount();
	ASSERT_EQ(perBeam, 4u);
	const std::vector<video::S3DVertex> shown(Set->getVertices(), Set->getVertices() + perBeam * 3);
	Set->setBeamVisible(1, false);
	renderSet();
	for (u32 k = 0; k < perBeam * 3; ++k)
	{
		if (k / perBeam == 1)
			EXPECT_EQ(Set->getVertices()[k].Pos, Scene.Camera->getAbsolutePosition());
		else
			EXPECT_EQ(Set->getVertices()[k], shown[k]) << "vertex " << k;
	}
}

// A scene file keeps which beams are hidden, by index.
TEST_F(BeamSetHandleTest, HiddenBeamsStayHiddenThroughAttributes)
{
	for (u32 i = 0; i < 6; ++i)
		addNumbered(i);
	Set->setBeamVisible(1, false);
	Set->setBeamVisible(4, false);
	io::IAttributes* attributes = Scene.Device->getFileSystem()->createEmptyAttributes();
	Set->serializeAttributes(attributes);
	EXPECT_EQ(attributes->getAttributeAsString("HiddenBeams"), core::stringc("1 4"));
	auto* read =
	    beamtest::handToParent(new CBeamSetSceneNode(Scene.Smgr->getRootSceneNode(), Scene.Smgr));
	read->deserializeAttributes(attributes);
	attributes->drop();
	ASSERT_EQ(read->getBeamCount(), 6u);
	for (u32 i = 0; i < 6; ++i)
		EXPECT_EQ(read->isBeamVisible(i), i != 1 && i != 4) << "beam " << i;
	EXPECT_EQ(read->getBoundingBox(), Set->getBoundingBox());

	// A set without hidden beams writes no list.
	read->setBeamVisible(1, true);
	read->setBeamVisible(4, true);
	io::IAttributes* plain = Scene.Device->getFileSystem()->createEmptyAttributes();
	read->serializeAttributes(plain);
	EXPECT_FALSE(plain->existsAttribute("HiddenBeams"));
	plain->drop();
}

struct HiddenListCase
{
	const char* Name;
	const wchar_t* List;
	//! The beams hidden after reading, one bit each for beams 0 to 4.
	u32 Hidden;
};

void PrintTo(const HiddenListCase& c, std::ostream* os)
{
	*os << c.Name;
}

class HiddenLists : public BeamSetHandleTest, public ::testing::WithParamInterface<HiddenListCase>
{
};

TEST_P(HiddenLists, OnlyIndicesOfBeamsAreRead)
{
	const HiddenListCase& c = GetParam();
	io::IAttributes* attributes = Scene.Device->getFileSystem()->createEmptyAttributes();
	attributes->addString("Beams", L"0 0 20 0 1 20 1 ffffffff;1 0 20 1 1 20 1 ffffffff;"
	                               L"2 0 20 2 1 20 1 ffffffff;3 0 20 3 1 20 1 ffffffff;"
	                               L"4 0 20 4 1 20 1 ffffffff");
	attributes->addString("HiddenBeams", c.List);
	Set->deserializeAttributes(attributes);
	attributes->drop();
	ASSERT_EQ(Set->getBeamCount(), 5u);
	for (u32 i = 0; i < 5; ++i)
		EXPECT_EQ(Set->isBeamVisible(i), (c.Hidden >> i & 1u) == 0) << "beam " << i;
}

INSTANTIATE_TEST_SUITE_P(Table, HiddenLists,
    ::testing::Values(HiddenListCase{"Empty", L"", 0}, HiddenListCase{"Two", L"0 3", 0b01001},
        HiddenListCase{"WhiteSpaceAround", L"\t 2\n  4 ", 0b10100},
        HiddenListCase{"Repeated", L"1 1 1", 0b00010},
        HiddenListCase{"PastTheBeams", L"5 4 4294967295 99999999999", 0b10000},
        HiddenListCase{"NotDigits", L"-1 +2 1.0 0x3 3a 2", 0b00100},
        HiddenListCase{"LeadingZeros", L"0003", 0b01000},
        HiddenListCase{"Separators", L"1;2,3", 0}),
    [](const ::testing::TestParamInfo<HiddenListCase>& info) { return info.param.Name; });

} // end anonymous namespace
