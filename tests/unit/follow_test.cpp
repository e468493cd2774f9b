// The nodes that follow other nodes, the trail and the lightning bolt's two
// ends: the nodes they refuse to follow (themselves, and those they lie under,
// which would hold them for ever), and letting go of a node they lie under
// without being freed in the middle of their own call. On the real engine
// with its null driver; run under AddressSanitizer, a use after free or a
// leak fails the run.
#include <gtest/gtest.h>

#include "BeamTestScene.h"
#include "SceneOwnership.h"
#include "CBeamLightningSceneNode.h"
#include "CBeamTrailSceneNode.h"

#include <ostream>
#include <string>

using namespace irr;
using core::vector3df;

namespace
{

//! A trail that says when it is destroyed.
class CWatchedTrail : public scene::CBeamTrailSceneNode
{
public:
	CWatchedTrail(scene::ISceneNode* parent, scene::ISceneManager* smgr,
	    scene::ISceneNode* followed, bool& gone)
	    : CBeamTrailSceneNode(parent, smgr, -1, followed), Gone(gone)
	{
	}
	~CWatchedTrail() override { Gone = true; }

private:
	bool& Gone;
};

//! A bolt that says when it is destroyed.
class CWatchedBolt : public scene::CBeamLightningSceneNode
{
public:
	CWatchedBolt(scene::ISceneNode* parent, scene::ISceneManager* smgr, bool& gone)
	    : CBeamLightningSceneNode(parent, smgr), Gone(gone)
	{
	}
	~CWatchedBolt() override { Gone = true; }

private:
	bool& Gone;
};

//! A kind of follower: how it is made, follows a node and tells what it follows.
struct Follower
{
	const char* Name;
	//! A new follower under parent, following followed (maybe null); its
	//! creator's reference is the caller's.
	scene::ISceneNode* (*Create)(scene::ISceneNode* parent, scene::ISceneManager* smgr,
	    scene::ISceneNode* followed, bool& gone);
	//! Follows node with the follower's own call, returning what it returns.
	bool (*Follow)(scene::ISceneNode* follower, scene::ISceneNode* node);
	scene::ISceneNode* (*Followed)(scene::ISceneNode* follower);
};

void PrintTo(const Follower& f, std::ostream* os)
{
	*os << f.Name;
}

scene::CBeamTrailSceneNode* asTrail(scene::ISceneNode* node)
{
	return static_cast<scene::CBeamTrailSceneNode*>(node);
}

scene::CBeamLightningSceneNode* asBolt(scene::ISceneNode* node)
{
	return static_cast<scene::CBeamLightningSceneNode*>(node);
}

const Follower Trail{"Trail",
    [](scene::ISceneNode* parent, scene::ISceneManager* smgr, scene::ISceneNode* followed,
        bool& gone) -> scene::ISceneNode*
    { return new CWatchedTrail(parent, smgr, followed, gone); },
    [](scene::ISceneNode* follower, scene::ISceneNode* node)
    { return asTrail(follower)->setFollowed(node); },
    [](scene::ISceneNode* follower) { return asTrail(follower)->getFollowed(); }};

//! The bolt's start follows the node, its end another node kept as it is.
const Follower BoltStart{"BoltStart",
    [](scene::ISceneNode* parent, scene::ISceneManager* smgr, scene::ISceneNode* followed,
        bool& gone) -> scene::ISceneNode*
    {
	    auto* bolt = new CWatchedBolt(parent, smgr, gone);
	    bolt->setEndNodes(followed, nullptr);
	    return bolt;
    },
    [](scene::ISceneNode* follower, scene::ISceneNode* node)
    { return asBolt(follower)->setEndNodes(node, asBolt(follower)->getEndNode()); },
    [](scene::ISceneNode* follower) { return asBolt(follower)->getStartNode(); }};

const Follower BoltEnd{"BoltEnd",
    [](scene::ISceneNode* parent, scene::ISceneManager* smgr, scene::ISceneNode* followed,
        bool& gone) -> scene::ISceneNode*
    {
	    auto* bolt = new CWatchedBolt(parent, smgr, gone);
	    bolt->setEndNodes(nullptr, followed);
	    return bolt;
    },
    [](scene::ISceneNode* follower, scene::ISceneNode* node)
    { return asBolt(follower)->setEndNodes(asBolt(follower)->getStartNode(), node); },
    [](scene::ISceneNode* follower) { return asBolt(follower)->getEndNode(); }};

class Following : public ::testing::TestWithParam<Follower>
{
protected:
	void SetUp() override
	{
		Device = beamtest::createNullDeviceLoggingTo(Log);
		Smgr = Device->getSceneManager();
		Root = Smgr->getRootSceneNode();
		Log.Warnings.clear();
	}
	void TearDown() override { Device->drop(); }

	//! A follower under parent, following followed, held by its parent alone.
	scene::ISceneNode* create(scene::ISceneNode* parent, scene::ISceneNode* followed = nullptr)
	{
		return beamtest::handToParent(GetParam().Create(parent, Smgr, followed, Gone));
	}
	bool follow(scene::ISceneNode* follower, scene::ISceneNode* node)
	{
		return GetParam().Follow(follower, node);
	}
	scene::ISceneNode* followed(scene::ISceneNode* follower)
	{
		return GetParam().Followed(follower);
	}

	beamtest::CWarningLog Log; // outlives the device
	IrrlichtDevice* Device = nullptr;
	scene::ISceneManager* Smgr = nullptr;
	scene::ISceneNode* Root = nullptr;
	bool Gone = false;
};

// The follower itself and every node above it are refused: each would hold
// the follower, and it them, so that neither is ever freed. The node followed
// before is kept, and the log says why.
TEST_P(Following, RefusesItselfAndTheNodesItLiesUnder)
{
	scene::ISceneNode* grandparent = Smgr->addEmptySceneNode();
	scene::ISceneNode* parent = Smgr->addEmptySceneNode(grandparent);
	scene::ISceneNode* sibling = Smgr->addEmptySceneNode(parent);
	scene::ISceneNode* follower = create(parent);
	scene::ISceneNode* child = Smgr->addEmptySceneNode(follower);
	ASSERT_TRUE(follow(follower, sibling));
	const s32 followerReferences = follower->getReferenceCount();
	const struct
	{
		const char* Name;
		scene::ISceneNode* Node;
	} refused[] = {{"itself", follower}, {"its parent", parent}, {"its grandparent", grandparent},
	    {"the root", Root}};
	for (const auto& r : refused)
	{
		SCOPED_TRACE(r.Name);
		const s32 references = r.Node->getReferenceCount();
		Log.Warnings.clear();
		EXPECT_FALSE(follow(follower, r.Node));
		EXPECT_EQ(followed(follower), sibling);
		EXPECT_EQ(r.Node->getReferenceCount(), references);
		EXPECT_EQ(Log.Warnings.size(), 1u);
	}
	EXPECT_EQ(follower->getReferenceCount(), followerReferences);

	// A node below it, or beside it, is followed; so is none.
	for (scene::ISceneNode* node : {child, sibling, static_cast<scene::ISceneNode*>(nullptr)})
	{
		Log.Warnings.clear();
		EXPECT_TRUE(follow(follower, node));
		EXPECT_EQ(followed(follower), node);
		EXPECT_TRUE(Log.Warnings.empty());
	}

	// Nothing holds the follower but its parent: it goes with the scene.
	grandparent->remove();
	EXPECT_TRUE(Gone);
}

// Made under the node it is to follow: the follower follows nothing, so that
// the two go when that node leaves the scene.
TEST_P(Following, MadeUnderTheNodeItFollowsFollowsNothing)
{
	scene::ISceneNode* ship = Smgr->addEmptySceneNode();
	scene::ISceneNode* follower = create(ship, ship);
	EXPECT_EQ(followed(follower), nullptr);
	EXPECT_EQ(Log.Warnings.size(), 1u);
	EXPECT_EQ(ship->getReferenceCount(), 1); // its parent's
	ship->remove();
	EXPECT_TRUE(Gone);
}

// Put under the node it follows after it began to follow it: the follower
// lets go of it when next animated, and says so.
TEST_P(Following, PutUnderTheNodeItFollowsLetsGoOfIt)
{
	scene::ISceneNode* ship = Smgr->addEmptySceneNode();
	scene::ISceneNode* follower = create(Root, ship);
	ASSERT_EQ(followed(follower), ship);
	ship->addChild(follower);
	follower->OnAnimate(10);
	EXPECT_EQ(followed(follower), nullptr);
	EXPECT_EQ(Log.Warnings.size(), 1u);
	EXPECT_EQ(ship->getReferenceCount(), 1);
	ship->remove();
	EXPECT_TRUE(Gone);
}

// A follower under the node it follows, held by that node alone, that node
// out of the scene and held by the follower alone: letting go of it frees
// both, the follower only once its own call has ended (animated, or let go of
// by hand).
TEST_P(Following, LettingGoOfTheNodeItLiesUnderFreesItAfterItsCall)
{
	for (const bool byHand : {false, true})
	{
		SCOPED_TRACE(byHand ? "let go of by hand" : "animated");
		Gone = false;
		scene::ISceneNode* ship = Smgr->addEmptySceneNode();
		ship->setPosition(vector3df(1, 2, 3));
		scene::ISceneNode* follower = create(Root, ship);
		follower->OnAnimate(0);
		// Put there behind its back, between two frames, as a game might.
		ship->addChild(follower);
		ship->remove();
		ASSERT_EQ(ship->getReferenceCount(), 1);
		ASSERT_EQ(follower->getReferenceCount(), 1);
		if (byHand)
			EXPECT_TRUE(follow(follower, nullptr));
		else
			follower->OnAnimate(10);
		EXPECT_TRUE(Gone);
	}
}

INSTANTIATE_TEST_SUITE_P(Nodes, Following, ::testing::Values(Trail, BoltStart, BoltEnd),
    [](const ::testing::TestParamInfo<Follower>& info) { return info.param.Name; });

} // end anonymous namespace
