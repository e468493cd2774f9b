// The lightning bolt on the real engine with its null driver, driven by a
// fixed clock: its points against its ends and jitter, its seed, its
// interval, its branches drawn with it in one call as chains, the nodes it
// follows, its settings and its attributes.
#include <gtest/gtest.h>

#include "BeamBolt.h"
#include "BeamTestScene.h"
#include "CBeamChainSceneNode.h"
#include "CBeamLightningSceneNode.h"

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

using namespace irr;
using core::vector3df;
using scene::CBeamLightningSceneNode;
using video::SRecordedCall;

namespace
{

class LightningTest : public ::testing::Test
{
protected:
	LightningTest()
	    : Bolt(beamtest::handToParent(
	          new CBeamLightningSceneNode(Scene.Smgr->getRootSceneNode(), Scene.Smgr)))
	{
	}

	CBeamLightningSceneNode* addBolt()
	{
		return beamtest::handToParent(
		    new CBeamLightningSceneNode(Scene.Smgr->getRootSceneNode(), Scene.Smgr));
	}

	//! The bolt's points as they are.
	static std::vector<scene::SBeamPoint> pointsOf(const CBeamLightningSceneNode* bolt)
	{
		std::vector<scene::SBeamPoint> points;
		for (u32 i = 0; i < bolt->getPointCount(); ++i)
			points.push_back(bolt->getPoint(i));
		return points;
	}

	//! A float's bits.
	static u32 bits(f32 value)
	{
		u32 b;
		std::memcpy(&b, &value, sizeof(b));
		return b;
	}

	//! Whether two lists of points hold the same bits.
	static bool sameBits(
	    const std::vector<scene::SBeamPoint>& a, const std::vector<scene::SBeamPoint>& b)
	{
		if (a.size() != b.size())
			return false;
		for (size_t i = 0; i < a.size(); ++i)
		{
			const vector3df& p = a[i].Position;
			const vector3df& q = b[i].Position;
			if (bits(p.X) != bits(q.X) || bits(p.Y) != bits(q.Y) || bits(p.Z) != bits(q.Z) ||
			    bits(a[i].Size) != bits(b[i].Size) || a[i].Color != b[i].Color)
				return false;
		}
		return true;
	}

	beamtest::CBeamRenderScene Scene;
	CBeamLightningSceneNode* Bolt;
};

//! The distance of p from the line through a and b.
f32 distanceFromLine(const vector3df& p, const vector3df& a, const vector3df& b)
{
	const vector3df d = b - a;
	const f32 lengthSq = d.getLengthSQ();
	if (lengthSq == 0.f)
		return (p - a).getLength();
	return (p - a).crossProduct(d).getLength() / std::sqrt(lengthSq);
}

struct BoltCase
{
	const char* Name;
	vector3df Start;
	vector3df End;
	u32 Segments;
	f32 Jitter;
	u32 Branches;
	f32 BranchLength;
};

void PrintTo(const BoltCase& c, std::ostream* os)
{
	*os << c.Name;
}

class LightningShape : public LightningTest, public ::testing::WithParamInterface<BoltCase>
{
};

TEST_P(LightningShape, EndsOnItsEndsAndEveryPointWithinTheJittersReach)
{
	const BoltCase& c = GetParam();
	ASSERT_TRUE(Bolt->setSegments(c.Segments));
	ASSERT_TRUE(Bolt->setJitter(c.Jitter));
	ASSERT_TRUE(Bolt->setBranches(c.Branches, c.BranchLength));
	Bolt->setEnds(c.Start, c.End);
	Bolt->setInterval(10);
	const f32 length = (c.End - c.Start).getLength();
	const u32 main = c.Segments + 1;
	const u32 branchPoints = Bolt->getBranchSegments() + 1;
	ASSERT_EQ(Bolt->getPointCount(), main + c.Branches * branchPoints);
	// A little for the rounding of the sums that place a point.
	const f32 slack = 1e-5f * (length + 1.f);
	f32 farthest = 0.f;
	for (u32 seed = 0; seed < 8; ++seed)
	{
		Bolt->setSeed(seed);
		for (u32 t = 0; t < 200; t += 10)
		{
			Bolt->OnAnimate(t);
			EXPECT_EQ(Bolt->getPoint(0).Position, c.Start);
			EXPECT_EQ(Bolt->getPoint(c.Segments).Position, c.End);
			for (u32 i = 0; i < main; ++i)
			{
				const f32 away = distanceFromLine(Bolt->getPoint(i).Position, c.Start, c.End);
				EXPECT_LE(away, c.Jitter * length + slack) << "point " << i;
				farthest = std::max(farthest, away);
			}
			for (u32 b = 0; b < c.Branches; ++b)
			{
				const u32 first = main + b * branchPoints;
				const vector3df root = Bolt->getPoint(first).Position;
				const vector3df tip = Bolt->getPoint(first + branchPoints - 1).Position;
				// From an inner point, or the start of a bolt without one.
				bool onTheBolt = c.Segments == 1 && root == c.Start;
				for (u32 i = 1; i < c.Segments; ++i)
					onTheBolt = onTheBolt || Bolt->getPoint(i).Position == root;
				EXPECT_TRUE(onTheBolt) << "branch " << b;
				const f32 branchLength = (tip - root).getLength();
				EXPECT_LE(branchLength, c.BranchLength * length + slack);
				EXPECT_EQ(Bolt->getPoint(first + branchPoints - 1).Size, 0.f);
				for (u32 j = 0; j < branchPoints; ++j)
					EXPECT_LE(distanceFromLine(Bolt->getPoint(first + j).Position, root, tip),
					    c.Jitter * branchLength + slack);
			}
		}
	}
	if (c.Jitter > 0.f && c.Segments > 1 && length > 0.f)
	{
		EXPECT_GT(farthest, 0.3f * c.Jitter * length) << "the jitter is used";
	}
}

INSTANTIATE_TEST_SUITE_P(Bolts, LightningShape,
    ::testing::Values(
        BoltCase{"Straight", vector3df(0, 0, 20), vector3df(0, 10, 20), 16, 0.f, 0, 0.5f},
        BoltCase{"Jagged", vector3df(-5, 0, 20), vector3df(5, 3, 30), 16, 0.1f, 0, 0.5f},
        BoltCase{"OneSegment", vector3df(1, 2, 3), vector3df(4, 5, 6), 1, 0.3f, 2, 0.5f},
        BoltCase{"AlongAnAxis", vector3df(0, 0, 10), vector3df(0, 0, 50), 64, 0.2f, 4, 0.3f},
        BoltCase{"ManyBranches", vector3df(-100, 50, 0), vector3df(100, -50, 400), 64, 0.05f,
            CBeamLightningSceneNode::MaxBranches, 1.f},
        BoltCase{"MostSegments", vector3df(0, 0, 0), vector3df(1, 1, 1),
            CBeamLightningSceneNode::MaxSegments, 0.5f, 3, 0.25f},
        BoltCase{"OfNoLength", vector3df(3, 3, 3), vector3df(3, 3, 3), 8, 0.5f, 2, 0.5f}),
    [](const ::testing::TestParamInfo<BoltCase>& info) { return info.param.Name; });

TEST_F(LightningTest, TheSameSeedGivesTheSameBitsAtTheSameTime)
{
	CBeamLightningSceneNode* other = addBolt();
	for (CBeamLightningSceneNode* bolt : {Bolt, other})
	{
		bolt->setEnds(vector3df(-5, 0, 20), vector3df(5, 3, 30));
		bolt->setSegments(64);
		bolt->setJitter(0.15f);
		bolt->setBranches(4, 0.4f);
		bolt->setInterval(50);
		bolt->setSeed(1234);
	}
	// One bolt animated every frame, the other only now: the bolt of a time
	// is the same at every frame rate.
	for (u32 t = 0; t < 1000; t += 7)
		Bolt->OnAnimate(t);
	Bolt->OnAnimate(1000);
	other->OnAnimate(1000);
	EXPECT_TRUE(sameBits(pointsOf(Bolt), pointsOf(other)));

	// Another seed, another bolt; the seed again, the bolt again.
	const std::vector<scene::SBeamPoint> bolt1234 = pointsOf(other);
	other->setSeed(1235);
	EXPECT_FALSE(sameBits(bolt1234, pointsOf(other)));
	other->setSeed(1234);
	EXPECT_TRUE(sameBits(bolt1234, pointsOf(other)));

	// Within an interval the bolt stays; the next interval rolls another.
	other->OnAnimate(1049);
	EXPECT_TRUE(sameBits(bolt1234, pointsOf(other)));
	other->OnAnimate(1050);
	EXPECT_FALSE(sameBits(bolt1234, pointsOf(other)));

	// An interval of 0: one bolt, whatever the time.
	other->setInterval(0);
	const std::vector<scene::SBeamPoint> still = pointsOf(other);
	other->OnAnimate(123456);
	EXPECT_TRUE(sameBits(still, pointsOf(other)));
}

// The engine's clock set back (a level restarted) or wrapped past 2^32 ms: the
// bolt goes on being rolled again every interval, each the bolt of its time.
TEST_F(LightningTest, RolledAgainAfterTheClockIsSetBackOrWraps)
{
	const std::vector<std::pair<u32, u32>> jumps = {
	    {600000, 0}, {5000, 4990}, {0xFFFFFFFF - 20, 30}, {0xFFFFFFFF, 0}};
	for (const auto& [last, next] : jumps)
	{
		SCOPED_TRACE("from " + std::to_string(last) + " to " + std::to_string(next));
		Bolt->OnAnimate(last);
		std::vector<scene::SBeamPoint> before = pointsOf(Bolt);
		for (u32 t = next; t < next + 200; t += 50)
		{
			Bolt->OnAnimate(t);
			EXPECT_FALSE(sameBits(before, pointsOf(Bolt))) << "at " << t;
			before = pointsOf(Bolt);
			CBeamLightningSceneNode* fresh = addBolt();
			fresh->OnAnimate(t);
			EXPECT_TRUE(sameBits(before, pointsOf(fresh))) << "at " << t;
			fresh->remove();
		}
	}
}

// The generator's numbers and a bolt's points, pinned: the same on every
// machine and with every compiler, so a bolt seen once is the bolt seen
// everywhere (and a change to either shows here).
TEST(LightningRandom, NumbersAndPointsArePinned)
{
	scene::beam::CBoltRandom random(1, 2);
	const u32 numbers[] = {random.next(), random.next(), random.next(), random.next()};
	const u32 pinned[] = {1848790003u, 2472881517u, 2425087403u, 1437044733u};
	for (u32 i = 0; i < 4; ++i)
		EXPECT_EQ(numbers[i], pinned[i]) << i;

	scene::beam::SBoltLayout layout{64, 4, 26};
	std::vector<core::vector2df> offsets(layout.getPointCount());
	std::vector<scene::beam::SBoltBranch> branches(layout.Branches);
	scene::beam::CBoltRandom bolt(1234, 5);
	scene::beam::rollBolt(bolt, layout, 0.4f, offsets.data(), branches.data());
	std::vector<scene::SBeamPoint> points(layout.getPointCount());
	scene::beam::placeBolt(vector3df(-5, 0, 20), vector3df(5, 3, 30), 0.15f, layout, offsets.data(),
	    branches.data(), 2.f, video::SColor(0xFF80C0FF), points.data());
	// FNV-1a over every bit of every point.
	u32 hash = 2166136261u;
	for (const scene::SBeamPoint& p : points)
	{
		unsigned char bytes[sizeof(f32) * 4 + sizeof(u32)];
		const f32 values[] = {p.Position.X, p.Position.Y, p.Position.Z, p.Size};
		std::memcpy(bytes, values, sizeof(values));
		const u32 color = p.Color.color;
		std::memcpy(bytes + sizeof(values), &color, sizeof(color));
		for (const unsigned char byte : bytes)
			hash = (hash ^ byte) * 16777619u;
	}
	EXPECT_EQ(hash, 554186140u);
}

TEST_F(LightningTest, MainBoltAndBranchesAreChainsDrawnInOneCall)
{
	Bolt->setEnds(vector3df(-5, -2, 20), vector3df(5, 3, 30));
	Bolt->setSegments(12);
	Bolt->setBranches(3, 0.5f);
	Bolt->setSize(0.5f);
	Bolt->setColor(video::SColor(0xFF80C0FF));
	Bolt->updateAbsolutePosition();
	Bolt->OnAnimate(0);
	for (const bool caps : {true, false})
	{
		Bolt->setCaps(caps);
		Scene.Driver->clear();
		Bolt->render();
		u32 calls = 0;
		for (const SRecordedCall& call : Scene.Driver->getCalls())
			if (call.Kind == SRecordedCall::PRIMITIVES)
			{
				++calls;
				EXPECT_EQ(call.VertexCount, Bolt->getVertexCount());
				// Each chain of n points: 2 (n - 1) triangles, and 4 for its caps.
				const u32 chains = 4;
				const u32 points = Bolt->getPointCount();
				EXPECT_EQ(call.PrimitiveCount, 2 * (points - chains) + (caps ? 4 * chains : 0));
			}
		EXPECT_EQ(calls, 1u);
	}

	// Each chain's vertices are those a beam chain of the same points draws,
	// with caps and without (no cap vertices then).
	const u32 counts[] = {13, Bolt->getBranchSegments() + 1, Bolt->getBranchSegments() + 1,
	    Bolt->getBranchSegments() + 1};
	for (const bool caps : {true, false})
	{
		SCOPED_TRACE(caps ? "caps" : "no caps");
		Bolt->setCaps(caps);
		Bolt->render();
		u32 point = 0;
		u32 vertex = 0;
		for (const u32 count : counts)
		{
			auto* chain = beamtest::handToParent(
			    new scene::CBeamChainSceneNode(Scene.Smgr->getRootSceneNode(), Scene.Smgr));
			for (u32 i = 0; i < count; ++i)
			{
				const scene::SBeamPoint p = Bolt->getPoint(point + i);
				chain->addPoint(p.Position, p.Size, p.Color);
			}
			chain->setCaps(caps);
			chain->updateAbsolutePosition();
			chain->render();
			ASSERT_EQ(chain->getVertexCount(), 2 * count + (caps ? 8 : 0));
			for (u32 k = 0; k < chain->getVertexCount(); ++k)
				EXPECT_EQ(Bolt->getVertices()[vertex + k], chain->getVertices()[k])
				    << "chain from point " << point << ", vertex " << k;
			point += count;
			vertex += chain->getVertexCount();
			chain->remove();
		}
		EXPECT_EQ(vertex, Bolt->getVertexCount());
	}
}

TEST_F(LightningTest, FollowsTwoNodesAndLetsGoOfThoseThatLeave)
{
	scene::ISceneNode* a = Scene.Smgr->addEmptySceneNode();
	scene::ISceneNode* b = Scene.Smgr->addEmptySceneNode();
	a->setPosition(vector3df(-3, 0, 20));
	b->setPosition(vector3df(4, 1, 25));
	a->updateAbsolutePosition();
	b->updateAbsolutePosition();
	Bolt->setEndNodes(a, b);
	EXPECT_EQ(a->getReferenceCount(), 2);
	EXPECT_EQ(Bolt->getStartNode(), a);
	EXPECT_EQ(Bolt->getEndNode(), b);
	Bolt->OnAnimate(0);
	EXPECT_EQ(Bolt->getPoint(0).Position, vector3df(-3, 0, 20));
	EXPECT_EQ(Bolt->getPoint(Bolt->getSegments()).Position, vector3df(4, 1, 25));

	// The ends follow the nodes when they move, even after the bolt was animated.
	b->setPosition(vector3df(6, 1, 25));
	b->updateAbsolutePosition();
	Bolt->updateAbsolutePosition();
	Scene.Driver->clear();
	Bolt->render();
	EXPECT_EQ(Bolt->getPoint(Bolt->getSegments()).Position, vector3df(6, 1, 25));

	// A node that leaves the scene is let go of; its end stays where it was.
	b->grab();
	b->remove();
	Bolt->OnAnimate(10);
	EXPECT_EQ(Bolt->getEndNode(), nullptr);
	EXPECT_EQ(b->getReferenceCount(), 1);
	EXPECT_EQ(Bolt->getEnd(), vector3df(6, 1, 25));
	EXPECT_EQ(Bolt->getPoint(Bolt->getSegments()).Position, vector3df(6, 1, 25));
	b->drop();

	// Letting go of the other; the bolt dropped drops what it follows.
	Bolt->setEndNodes(nullptr, nullptr);
	EXPECT_EQ(a->getReferenceCount(), 1);
	CBeamLightningSceneNode* other = addBolt();
	other->setEndNodes(a, a);
	EXPECT_EQ(a->getReferenceCount(), 3);
	other->remove();
	EXPECT_EQ(a->getReferenceCount(), 1);
}

TEST_F(LightningTest, RefusedSettingsChangeNothing)
{
	ASSERT_TRUE(Bolt->setSegments(20));
	ASSERT_TRUE(Bolt->setJitter(0.2f));
	ASSERT_TRUE(Bolt->setBranches(2, 0.5f));
	const std::vector<scene::SBeamPoint> before = pointsOf(Bolt);
	EXPECT_FALSE(Bolt->setSegments(0));
	EXPECT_FALSE(Bolt->setSegments(CBeamLightningSceneNode::MaxSegments + 1));
	for (const f32 jitter : {-0.1f, std::nanf(""), INFINITY})
		EXPECT_FALSE(Bolt->setJitter(jitter));
	EXPECT_FALSE(Bolt->setBranches(CBeamLightningSceneNode::MaxBranches + 1, 0.5f));
	for (const f32 length : {-0.1f, 1.5f, std::nanf("")})
		EXPECT_FALSE(Bolt->setBranches(3, length));
	EXPECT_EQ(Bolt->getSegments(), 20u);
	EXPECT_EQ(Bolt->getJitter(), 0.2f);
	EXPECT_EQ(Bolt->getBranchCount(), 2u);
	EXPECT_EQ(Bolt->getBranchLength(), 0.5f);
	EXPECT_TRUE(sameBits(before, pointsOf(Bolt)));
	EXPECT_EQ(Bolt->getPoint(Bolt->getPointCount()).Size, 0.f);
}

TEST_F(LightningTest, SavedAndLoadedWithoutTheFollowedNodes)
{
	scene::ISceneNode* a = Scene.Smgr->addEmptySceneNode();
	Bolt->setEnds(vector3df(1.1f, 2.2f, 1e-7f), vector3df(-4.4f, 5.5f, 1.2345678e9f));
	Bolt->setEndNodes(a, nullptr);
	Bolt->setSegments(33);
	Bolt->setJitter(0.123456789f);
	Bolt->setBranches(5, 0.3333333f);
	Bolt->setInterval(77);
	Bolt->setSeed(0xDEADBEEF);
	Bolt->setSize(0.7654321f);
	Bolt->setColor(video::SColor(0x8040C0FF));
	Bolt->setTextureMode(scene::EBTM_TILE);
	Bolt->setCaps(false);

	io::IAttributes* attributes = Scene.Device->getFileSystem()->createEmptyAttributes();
	Bolt->serializeAttributes(attributes);
	CBeamLightningSceneNode* copy = addBolt();
	copy->deserializeAttributes(attributes);
	attributes->drop();
	EXPECT_EQ(copy->getStart(), Bolt->getStart());
	EXPECT_EQ(copy->getEnd(), Bolt->getEnd());
	EXPECT_EQ(copy->getStartNode(), nullptr);
	EXPECT_EQ(copy->getSegments(), 33u);
	EXPECT_EQ(copy->getJitter(), 0.123456789f);
	EXPECT_EQ(copy->getBranchCount(), 5u);
	EXPECT_EQ(copy->getBranchLength(), 0.3333333f);
	EXPECT_EQ(copy->getInterval(), 77u);
	EXPECT_EQ(copy->getSeed(), 0xDEADBEEFu);
	EXPECT_EQ(copy->getSize(), 0.7654321f);
	EXPECT_EQ(copy->getColor(), video::SColor(0x8040C0FF));
	EXPECT_EQ(copy->getTextureMode(), scene::EBTM_TILE);
	EXPECT_FALSE(copy->hasCaps());

	// Without the followed node both draw the same bolts.
	Bolt->setEndNodes(nullptr, nullptr);
	Bolt->OnAnimate(500);
	copy->OnAnimate(500);
	EXPECT_TRUE(sameBits(pointsOf(Bolt), pointsOf(copy)));
}

} // end anonymous namespace
