// What every beam node promises alike, tried on each of them: a look read back
// as it was written, a box that holds what is drawn, no exception out of the
// engine's calls and no memory taken while animating and drawing.
#include <gtest/gtest.h>

#include "BeamTestScene.h"
#include "CBeamChainSceneNode.h"
#include "CBeamLightningSceneNode.h"
#include "CBeamSceneNode.h"
#include "CBeamSetSceneNode.h"
#include "CBeamTrailSceneNode.h"
#include "SceneOwnership.h"

#ifdef BEAM_COUNTS_ALLOCATIONS
#include "AllocCounter.h"
#endif

#include <cmath>
#include <stdexcept>
#include <string>

namespace
{

using namespace irr;
using core::vector3df;

//! A node with something to draw in front of the test camera, which looks
//! along +z from the origin, and a frame of it at a given time.
template <typename Node> struct SNodeKind;

template <> struct SNodeKind<scene::CBeamSceneNode>
{
	//! The beam's box holds its line without the thickness.
	static constexpr bool BoxHoldsThickness = false;

	static scene::CBeamSceneNode* add(scene::ISceneManager* smgr)
	{
		return new scene::CBeamSceneNode(
		    smgr->getRootSceneNode(), smgr, -1, vector3df(-3, 1, 20), vector3df(4, -2, 30), 2.f);
	}
	static void animate(scene::CBeamSceneNode* beam, u32 frame)
	{
		beam->setPosition(vector3df(-3.f + 0.01f * static_cast<f32>(frame), 1, 20));
	}
	static u32 getVertexCount(const scene::CBeamSceneNode&) { return scene::beam::BeamVertexCount; }
};

template <> struct SNodeKind<scene::CBeamSetSceneNode>
{
	static constexpr bool BoxHoldsThickness = true;

	static scene::CBeamSetSceneNode* add(scene::ISceneManager* smgr)
	{
		auto* set = new scene::CBeamSetSceneNode(smgr->getRootSceneNode(), smgr);
		set->addBeam(vector3df(-3, 1, 20), vector3df(4, -2, 30), 2.f);
		set->addBeam({vector3df(2, 2, 25), 3.f, video::SColor(0xFFFF0000)},
		    {vector3df(-2, 5, 40), 0.5f, video::SColor(0x400000FF)});
		return set;
	}
	static void animate(scene::CBeamSetSceneNode* set, u32 frame)
	{
		set->setBeam(0, vector3df(-3.f + 0.01f * static_cast<f32>(frame), 1, 20),
		    vector3df(4, -2, 30), 2.f, video::SColor(0xFFFFFFFF));
	}
	static u32 getVertexCount(const scene::CBeamSetSceneNode& set)
	{
		return set.getBeamCount() * scene::beam::BeamVertexCount;
	}
};

template <> struct SNodeKind<scene::CBeamChainSceneNode>
{
	static constexpr bool BoxHoldsThickness = true;

	static scene::CBeamChainSceneNode* add(scene::ISceneManager* smgr)
	{
		auto* chain = new scene::CBeamChainSceneNode(smgr->getRootSceneNode(), smgr);
		chain->addPoint(vector3df(-3, 1, 20), 2.f);
		chain->addPoint({vector3df(4, -2, 30), 3.f, video::SColor(0xFFFF0000)});
		chain->addPoint(vector3df(-4, -1, 25), 1.f); // a sharp turn: a long mitre
		return chain;
	}
	static void animate(scene::CBeamChainSceneNode* chain, u32 frame)
	{
		chain->setPoint(0, vector3df(-3.f + 0.01f * static_cast<f32>(frame), 1, 20), 2.f,
		    video::SColor(0xFFFFFFFF));
	}
	static u32 getVertexCount(const scene::CBeamChainSceneNode& chain)
	{
		return chain.getVertexCount();
	}
};

template <> struct SNodeKind<scene::CBeamTrailSceneNode>
{
	static constexpr bool BoxHoldsThickness = true;

	//! The trail follows a node of its own, moved along a curve.
	static scene::CBeamTrailSceneNode* add(scene::ISceneManager* smgr)
	{
		scene::ISceneNode* followed = smgr->addEmptySceneNode();
		auto* trail = new scene::CBeamTrailSceneNode(smgr->getRootSceneNode(), smgr, -1, followed);
		trail->setSize(3.f, 0.5f);
		trail->setLifetime(100000);
		trail->setMaxPoints(16);
		for (u32 frame = 0; frame < 40; ++frame)
			animate(trail, frame);
		return trail;
	}
	static void animate(scene::CBeamTrailSceneNode* trail, u32 frame)
	{
		scene::ISceneNode* followed = trail->getFollowed();
		const f32 t = static_cast<f32>(frame);
		followed->setPosition(vector3df(std::sin(t * 0.3f) * 5.f, std::cos(t * 0.2f) * 3.f, 25.f));
		followed->updateAbsolutePosition();
		trail->OnAnimate(frame * 16);
	}
	static u32 getVertexCount(const scene::CBeamTrailSceneNode& trail)
	{
		return trail.getVertexCount();
	}
};

template <> struct SNodeKind<scene::CBeamLightningSceneNode>
{
	static constexpr bool BoxHoldsThickness = true;

	//! A bolt with branches, rolled again every frame, one end moving.
	static scene::CBeamLightningSceneNode* add(scene::ISceneManager* smgr)
	{
		auto* bolt = new scene::CBeamLightningSceneNode(smgr->getRootSceneNode(), smgr);
		bolt->setEnds(vector3df(-3, 1, 20), vector3df(4, -2, 30));
		bolt->setSegments(24);
		bolt->setJitter(0.2f);
		bolt->setBranches(3, 0.5f);
		bolt->setInterval(16);
		bolt->setSize(2.f);
		return bolt;
	}
	static void animate(scene::CBeamLightningSceneNode* bolt, u32 frame)
	{
		bolt->setEnds(vector3df(-3.f + 0.01f * static_cast<f32>(frame), 1, 20), bolt->getEnd());
	}
	static u32 getVertexCount(const scene::CBeamLightningSceneNode& bolt)
	{
		return bolt.getVertexCount();
	}
};

template <typename Node> class NodeContract : public ::testing::Test
{
protected:
	using Kind = SNodeKind<Node>;

	NodeContract()
	    : Device(beamtest::createNullDeviceWithFactory()), Smgr(Device->getSceneManager()),
	      Camera(beamtest::addTestCamera(Smgr, vector3df(0, 0, 0), vector3df(0, 0, 1))),
	      Subject(beamtest::handToParent(Kind::add(Smgr)))
	{
	}
	~NodeContract() override { Device->drop(); }

	//! One frame of the subject: it changes, is animated and drawn.
	void drawFrame(u32 frame)
	{
		Kind::animate(Subject, frame);
		Subject->OnAnimate(frame * 16);
		Subject->OnRegisterSceneNode();
		Subject->render();
	}

	IrrlichtDevice* Device;
	scene::ISceneManager* Smgr;
	scene::ICameraSceneNode* Camera;
	Node* Subject;
};

using BeamNodes = ::testing::Types<scene::CBeamSceneNode, scene::CBeamSetSceneNode,
    scene::CBeamChainSceneNode, scene::CBeamTrailSceneNode, scene::CBeamLightningSceneNode>;

TYPED_TEST_SUITE(NodeContract, BeamNodes);

// A look set on one node reaches another through attributes whole, as
// setLook() gives it; the engine's attributes and the type come along.
TYPED_TEST(NodeContract, LookRoundTrip)
{
	scene::beam::SBeamLook look;
	look.TextureMode = scene::EBTM_TILE;
	look.TextureLength = 2.5f;
	look.TextureOffset = 0.25f;
	look.Caps = false;
	look.SizeInPixels = true;
	this->Subject->setLook(look);
	this->Subject->setName("written");
	EXPECT_EQ(this->Subject->getTextureMode(), scene::EBTM_TILE);
	EXPECT_EQ(this->Subject->getTextureLength(), 2.5f);
	EXPECT_EQ(this->Subject->getTextureOffset(), 0.25f);
	EXPECT_FALSE(this->Subject->hasCaps());
	EXPECT_TRUE(this->Subject->isSizeInPixels());

	io::IAttributes* attributes = this->Device->getFileSystem()->createEmptyAttributes();
	this->Subject->serializeAttributes(attributes);
	scene::ISceneNode* read = this->Smgr->addSceneNode(
	    this->Smgr->getSceneNodeTypeName(this->Subject->getType()), this->Smgr->getRootSceneNode());
	ASSERT_NE(read, nullptr);
	ASSERT_EQ(read->getType(), this->Subject->getType());
	read->deserializeAttributes(attributes);
	attributes->drop();

	auto* node = static_cast<TypeParam*>(read);
	const scene::beam::SBeamLook& got = node->getLook();
	EXPECT_EQ(got.TextureMode, look.TextureMode);
	EXPECT_EQ(got.TextureLength, look.TextureLength);
	EXPECT_EQ(got.TextureOffset, look.TextureOffset);
	EXPECT_EQ(got.Caps, look.Caps);
	EXPECT_EQ(got.SizeInPixels, look.SizeInPixels);
	EXPECT_STREQ(node->getName(), "written");
}

// The engine culls a node by its box: every vertex drawn lies in it (the
// beam's box holds its line alone, as the beam node always had it).
TYPED_TEST(NodeContract, BoxHoldsWhatIsDrawn)
{
	if (!TestFixture::Kind::BoxHoldsThickness)
		GTEST_SKIP() << "the box holds the line without its thickness";
	this->Subject->updateAbsolutePosition();
	this->drawFrame(0);
	const video::S3DVertex* vertices = this->Subject->getVertices();
	const u32 count = TestFixture::Kind::getVertexCount(*this->Subject);
	ASSERT_NE(vertices, nullptr);
	ASSERT_GT(count, 0u);
	core::aabbox3d<f32> box = this->Subject->getBoundingBox();
	this->Subject->getAbsoluteTransformation().transformBoxEx(box);
	for (u32 i = 0; i < count; ++i)
	{
		SCOPED_TRACE("vertex " + std::to_string(i));
		const vector3df& p = vertices[i].Pos;
		EXPECT_TRUE(box.isPointInside(p)) << p.X << ", " << p.Y << ", " << p.Z;
	}
}

//! An animator that throws, as a game's may.
class CThrowingAnimator : public scene::ISceneNodeAnimator
{
public:
	void animateNode(scene::ISceneNode*, u32) override { throw std::runtime_error("animator"); }
	scene::ISceneNodeAnimator* createClone(scene::ISceneNode*, scene::ISceneManager*) override
	{
		return nullptr;
	}
};

// What is thrown under an engine's call into a node stays in the node.
TYPED_TEST(NodeContract, NoExceptionLeavesTheEnginesCalls)
{
	scene::ISceneNodeAnimator* animator = new CThrowingAnimator;
	this->Subject->addAnimator(animator);
	animator->drop();
	EXPECT_NO_THROW(this->Subject->OnAnimate(1000));
	this->Subject->removeAnimators();

#ifdef BEAM_COUNTS_ALLOCATIONS
	// Memory that cannot be had, anywhere under the calls.
	io::IAttributes* attributes = this->Device->getFileSystem()->createEmptyAttributes();
	this->Subject->serializeAttributes(attributes);
	beamFailAllocationsAbove(1);
	EXPECT_NO_THROW(this->Subject->serializeAttributes(attributes));
	EXPECT_NO_THROW(this->Subject->deserializeAttributes(attributes));
	EXPECT_NO_THROW(this->Subject->OnRegisterSceneNode());
	EXPECT_NO_THROW(this->Subject->render());
	beamFailAllocationsAbove(0);
	attributes->drop();
#endif
}

// Animating and drawing take no memory, frame after frame.
TYPED_TEST(NodeContract, NoAllocationsAFrame)
{
#ifdef BEAM_COUNTS_ALLOCATIONS
	this->Subject->setDebugDataVisible(scene::EDS_BBOX | scene::EDS_MESH_WIRE_OVERLAY);
	for (u32 frame = 0; frame < 10; ++frame) // warm-up
	{
		this->drawFrame(frame);
		this->Smgr->drawAll(); // empties the render lists the node was put in
	}
	const unsigned long before = beamAllocationCount();
	for (u32 frame = 10; frame < 110; ++frame)
	{
		TestFixture::Kind::animate(this->Subject, frame);
		this->Subject->OnAnimate(frame * 16);
		this->Subject->render();
	}
	EXPECT_EQ(beamAllocationCount(), before);
#else
	GTEST_SKIP() << "the sanitizers count allocations themselves";
#endif
}

} // end anonymous namespace
