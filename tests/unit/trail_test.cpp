// The beam trail driven by a fixed clock: OnAnimate() called with times the
// test chooses, a followed node moved by hand, on the real engine with its
// null driver.
#include <gtest/gtest.h>

#include "BeamChainGeometry.h"
#include "BeamTestScene.h"
#include "CBeamTrailSceneNode.h"

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using namespace irr;
using core::vector3df;

namespace
{

//! A recording scene with the test camera, a followed empty node and a trail behind it.
class TrailTest : public ::testing::Test
{
protected:
	TrailTest()
	    : Followed(Scene.Smgr->addEmptySceneNode()),
	      Trail(beamtest::handToParent(
	          new scene::CBeamTrailSceneNode(Scene.Smgr->getRootSceneNode(), Scene.Smgr, Followed)))
	{
		Trail->setSegmentLength(1.f);
		Trail->setLifetime(1000);
	}

	//! Moves the followed node to p and animates the trail at time t.
	void step(const vector3df& p, u32 t)
	{
		Followed->setPosition(p);
		Followed->updateAbsolutePosition();
		Trail->OnAnimate(t);
	}

	//! Moves along +x at 0.5 units every 10 ms from x = 0, for steps steps.
	void fly(u32 steps, u32 from = 0)
	{
		for (u32 k = from; k < from + steps; ++k)
			step(vector3df(0.5f * static_cast<f32>(k), 0, 10), 10 * k);
	}

	beamtest::CBeamRenderScene Scene;
	scene::ISceneNode* Followed;
	scene::CBeamTrailSceneNode* Trail;
};

// A point is left every segment length; the head sits on the followed node.
TEST_F(TrailTest, LeavesAPointEverySegmentLength)
{
	EXPECT_EQ(Trail->getPointCount(), 0u);
	step(vector3df(0, 0, 10), 0);
	// The head, and the first point left where the node is.
	EXPECT_EQ(Trail->getPointCount(), 2u);
	for (u32 k = 1; k <= 20; ++k)
	{
		step(vector3df(0.5f * static_cast<f32>(k), 0, 10), 10 * k);
		SCOPED_TRACE("step " + std::to_string(k));
		// Points at x = 0, 1, 2, ... up to the node, and the head.
		const u32 newest = k / 2;
		EXPECT_EQ(Trail->getPointCount(), newest + 2);
		EXPECT_EQ(Trail->getPointPosition(0), Followed->getAbsolutePosition());
		EXPECT_EQ(Trail->getPointPosition(1), vector3df(static_cast<f32>(newest), 0, 10));
		EXPECT_EQ(Trail->getPointPosition(Trail->getPointCount() - 1), vector3df(0, 0, 10));
	}
}

// Thickness and colour go linearly from the head's at age 0 to the tail's at
// the lifetime.
TEST_F(TrailTest, FadesFromHeadToTail)
{
	Trail->setSize(4.f, 0.f);
	Trail->setColor(video::SColor(0xFFFF0000), video::SColor(0x000000FF));
	fly(41); // the node at x = 20 at 400 ms, points left every 20 ms
	ASSERT_EQ(Trail->getPointCount(), 22u);
	EXPECT_EQ(Trail->getPointSize(0), 4.f);
	EXPECT_EQ(Trail->getPointColor(0), video::SColor(0xFFFF0000));
	for (u32 i = 1; i < Trail->getPointCount(); ++i)
	{
		SCOPED_TRACE("point " + std::to_string(i));
		// Point i was left at x = 21 - i, at 20 (21 - i) ms.
		const f32 age = 400.f - 20.f * static_cast<f32>(21 - i);
		const f32 t = age / 1000.f;
		EXPECT_NEAR(Trail->getPointSize(i), 4.f * (1.f - t), 1e-5f);
		const video::SColor c = Trail->getPointColor(i);
		EXPECT_NEAR(c.getAlpha(), 255.f * (1.f - t), 0.51f);
		EXPECT_NEAR(c.getRed(), 255.f * (1.f - t), 0.51f);
		EXPECT_NEAR(c.getBlue(), 255.f * t, 0.51f);
		EXPECT_EQ(c.getGreen(), 0u);
		EXPECT_LE(Trail->getPointSize(i), Trail->getPointSize(i - 1));
	}
}

// Points older than the lifetime are gone; a node standing still keeps its
// head and one point.
TEST_F(TrailTest, PointsAgeOut)
{
	Trail->setLifetime(100);
	fly(21); // 200 ms, points left every 20 ms
	// Left at 100 ms and later: 100, 120, ..., 200; and the head.
	EXPECT_EQ(Trail->getPointCount(), 7u);
	EXPECT_EQ(Trail->getPointPosition(6), vector3df(5, 0, 10));
	// Standing still: at 300 ms even the point left at 200 ms has age 100, kept.
	step(vector3df(10, 0, 10), 300);
	EXPECT_EQ(Trail->getPointCount(), 2u);
	EXPECT_EQ(Trail->getPointColor(1), Trail->getTailColor());
	step(vector3df(10, 0, 10), 301);
	// It went, and a new one is left under the node.
	EXPECT_EQ(Trail->getPointCount(), 2u);
	EXPECT_EQ(Trail->getPointColor(1), Trail->getHeadColor());
}

// At most the limit of points, head included, the oldest going first; a
// lower limit keeps the newest.
TEST_F(TrailTest, KeepsAtMostTheLimitOfPoints)
{
	ASSERT_TRUE(Trail->setMaxPoints(5));
	fly(41);
	ASSERT_EQ(Trail->getPointCount(), 5u);
	for (u32 i = 1; i < 5; ++i)
		EXPECT_EQ(Trail->getPointPosition(i), vector3df(static_cast<f32>(21 - i), 0, 10));

	ASSERT_TRUE(Trail->setMaxPoints(3));
	fly(1, 41);
	ASSERT_EQ(Trail->getPointCount(), 3u);
	EXPECT_EQ(Trail->getPointPosition(1), vector3df(20, 0, 10));
	EXPECT_EQ(Trail->getPointPosition(2), vector3df(19, 0, 10));

	ASSERT_TRUE(Trail->setMaxPoints(100));
	fly(20, 42);
	EXPECT_EQ(Trail->getPointCount(), 3u + 10u);

	// Refused: the old limit stays.
	EXPECT_FALSE(Trail->setMaxPoints(1));
	EXPECT_FALSE(Trail->setMaxPoints(scene::beam::MaxChainPoints + 1));
	EXPECT_EQ(Trail->getMaxPoints(), 100u);
}

//! Stops the engine's timer, which the whole process shares, so that a test
//! sets its time; gives it back as it was, running, at the end.
class CHeldTimer
{
public:
	explicit CHeldTimer(ITimer* timer) : Timer(timer)
	{
		Timer->stop();
		Saved = Timer->getTime();
	}
	~CHeldTimer()
	{
		Timer->setTime(Saved);
		Timer->start();
	}
	CHeldTimer(const CHeldTimer&) = delete;
	CHeldTimer& operator=(const CHeldTimer&) = delete;

	ITimer* const Timer;
	u32 Saved = 0;
};

//! The last frame before the engine's timer jumps, the next one after, and
//! the age the points gain across it.
struct ClockCase
{
	const char* Name;
	u32 Last;
	u32 Next;
	u32 Gained;
};

void PrintTo(const ClockCase& c, std::ostream* os)
{
	*os << c.Name;
}

class TrailClock : public TrailTest, public ::testing::WithParamInterface<ClockCase>
{
protected:
	//! A frame of the scene at time t of the engine's timer, the followed node moved to p.
	void frame(const vector3df& p, u32 t)
	{
		Timer.Timer->setTime(t);
		Followed->setPosition(p);
		Scene.Smgr->drawAll();
	}

	CHeldTimer Timer{Scene.Device->getTimer()};
};

// The engine's timer set back (a level restarted) restarts the trail's clock:
// the points keep the ages they had and age on from the new time, and the
// trail grows on. Milliseconds wrapping past 2^32 are time going on; a time
// more than 2^31 - 1 ms ahead is one set back.
TEST_P(TrailClock, KeepsAgeingAndGrowingAcrossAJumpOfTheTimer)
{
	const ClockCase& c = GetParam();
	Trail->setSize(1.f, 0.f); // a point's thickness tells its age
	// Every 10 ms up to Last, 0.5 further each time: points left at x = 0 to 5.
	for (u32 k = 0; k <= 10; ++k)
		frame(vector3df(0.5f * static_cast<f32>(k), 0, 10), c.Last - 100 + 10 * k);
	ASSERT_EQ(Trail->getPointCount(), 7u);

	frame(vector3df(6, 0, 10), c.Next);
	ASSERT_EQ(Trail->getPointCount(), 8u);
	EXPECT_EQ(Trail->getPointPosition(0), vector3df(6, 0, 10));
	EXPECT_EQ(Trail->getPointPosition(1), vector3df(6, 0, 10));
	EXPECT_EQ(Trail->getPointSize(1), 1.f);
	for (u32 i = 2; i < 8; ++i)
	{
		SCOPED_TRACE("point " + std::to_string(i));
		// Left at x = m, 20 m ms after the first frame.
		const u32 m = 7 - i;
		EXPECT_EQ(Trail->getPointPosition(i), vector3df(static_cast<f32>(m), 0, 10));
		const f32 age = static_cast<f32>(100 - 20 * m + c.Gained);
		EXPECT_NEAR(Trail->getPointSize(i), 1.f - age / 1000.f, 1e-6f);
	}

	frame(vector3df(7, 0, 10), c.Next + 10);
	EXPECT_EQ(Trail->getPointCount(), 9u);
	// A lifetime on, every point left before has aged out.
	frame(vector3df(7, 0, 10), c.Next + 1001);
	ASSERT_EQ(Trail->getPointCount(), 2u);
	EXPECT_EQ(Trail->getPointPosition(1), vector3df(7, 0, 10));
}

INSTANTIATE_TEST_SUITE_P(Timer, TrailClock,
    ::testing::Values(ClockCase{"TimeGoingOn", 5000, 5050, 50},
        ClockCase{"SetBackToZeroAfterTenMinutes", 600000, 0, 0},
        ClockCase{"SetBackByTenMilliseconds", 5000, 4990, 0},
        ClockCase{"WrappedPast2To32", 0xFFFFFFFF - 40, 60, 101},
        ClockCase{"WrappedFromItsLastMillisecond", 0xFFFFFFFF, 0, 1},
        ClockCase{"MoreThan2To31Ahead", 5000, 5000 + 0x80000000, 0}),
    [](const ::testing::TestParamInfo<ClockCase>& info) { return info.param.Name; });

// The trail grabs the node it follows; a node that leaves the scene is let
// go, the trail stops growing and its points age out.
TEST_F(TrailTest, LetsGoOfANodeThatLeavesTheScene)
{
	const s32 references = Followed->getReferenceCount();
	fly(11);
	Followed->grab();
	Followed->remove();
	EXPECT_EQ(Followed->getReferenceCount(), references); // the parent's gone, ours held
	step(vector3df(20, 0, 10), 120);
	EXPECT_EQ(Trail->getFollowed(), nullptr);
	EXPECT_EQ(Followed->getReferenceCount(), references - 1);
	// No head: the points left, from x = 5 back to 0.
	ASSERT_EQ(Trail->getPointCount(), 6u);
	EXPECT_EQ(Trail->getPointPosition(0), vector3df(5, 0, 10));
	step(vector3df(20, 0, 10), 1090);
	EXPECT_EQ(Trail->getPointCount(), 1u);
	step(vector3df(20, 0, 10), 1200);
	EXPECT_EQ(Trail->getPointCount(), 0u);
	Followed->drop();
}

// Letting go by hand keeps the points; following another node starts anew.
TEST_F(TrailTest, FollowsAnotherNodeFromWhereItIs)
{
	fly(11);
	const s32 references = Followed->getReferenceCount();
	Trail->setFollowed(nullptr);
	EXPECT_EQ(Followed->getReferenceCount(), references - 1);
	Trail->OnAnimate(120);
	EXPECT_EQ(Trail->getPointCount(), 6u);

	scene::ISceneNode* other = Scene.Smgr->addEmptySceneNode();
	other->setPosition(vector3df(-30, 0, 10));
	other->updateAbsolutePosition();
	Trail->setFollowed(other);
	EXPECT_EQ(Trail->getFollowed(), other);
	Trail->OnAnimate(130);
	ASSERT_EQ(Trail->getPointCount(), 2u);
	EXPECT_EQ(Trail->getPointPosition(1), vector3df(-30, 0, 10));
}

// A jump farther than the maximal gap starts a new trail where the node
// lands; without a gap set, the trail stretches across.
TEST_F(TrailTest, AJumpPastTheMaximalGapStartsANewTrail)
{
	EXPECT_EQ(Trail->getMaxGap(), std::numeric_limits<f32>::infinity());
	fly(11);
	step(vector3df(500, 0, 10), 120);
	EXPECT_EQ(Trail->getPointCount(), 8u); // the jump left a point: a streak

	Trail->setMaxGap(10.f);
	step(vector3df(505, 0, 10), 130);
	EXPECT_EQ(Trail->getPointCount(), 9u); // 5 is within the gap
	step(vector3df(-500, 0, 10), 140);
	ASSERT_EQ(Trail->getPointCount(), 2u);
	EXPECT_EQ(Trail->getPointPosition(0), vector3df(-500, 0, 10));
	EXPECT_EQ(Trail->getPointPosition(1), vector3df(-500, 0, 10));

	Trail->setMaxGap(-1.f); // refused
	Trail->setMaxGap(std::numeric_limits<f32>::quiet_NaN());
	EXPECT_EQ(Trail->getMaxGap(), 10.f);
}

// The points are in world coordinates: moving the trail's parent does not drag them.
TEST_F(TrailTest, PointsStayInTheWorldWhenTheTrailMoves)
{
	fly(5);
	Trail->setPosition(vector3df(100, 0, 0));
	Trail->updateAbsolutePosition();
	fly(1, 5);
	EXPECT_EQ(Trail->getPointPosition(Trail->getPointCount() - 1), vector3df(0, 0, 10));
	// The box, in the trail's own space, still holds the points.
	const core::aabbox3df world = Trail->getTransformedBoundingBox();
	for (u32 i = 0; i < Trail->getPointCount(); ++i)
		EXPECT_TRUE(world.isPointInside(Trail->getPointPosition(i))) << "point " << i;
}

// The trail draws its points as a chain does, the head on the followed node
// even when it moved after the trail was animated.
TEST_F(TrailTest, DrawsItsPointsWithTheHeadOnTheNode)
{
	Trail->setSize(2.f, 2.f);
	fly(11);
	Followed->setPosition(vector3df(6, 0, 10));
	Followed->updateAbsolutePosition();
	Scene.Driver->clear();
	Trail->render();
	ASSERT_TRUE(Scene.drewTriangles());
	const u32 n = Trail->getPointCount();
	ASSERT_EQ(Trail->getVertexCount(), 2 * n + 8);
	const video::S3DVertex* v = Trail->getVertices();
	EXPECT_TRUE(beamtest::isNear((v[4].Pos + v[5].Pos) * 0.5f, vector3df(6, 0, 10)));
	EXPECT_TRUE(beamtest::isNear(
	    (v[4 + 2 * (n - 1)].Pos + v[5 + 2 * (n - 1)].Pos) * 0.5f, vector3df(0, 0, 10)));

	// Without caps, the points' vertices alone, the same ones from 0 on.
	const std::vector<video::S3DVertex> capped(v + 4, v + 4 + 2 * n);
	Trail->setCaps(false);
	Scene.Driver->clear();
	Trail->render();
	ASSERT_TRUE(Scene.drewTriangles());
	ASSERT_EQ(Trail->getVertexCount(), 2 * n);
	for (u32 i = 0; i < 2 * n; ++i)
		EXPECT_EQ(Trail->getVertices()[i].Pos, capped[i].Pos) << "vertex " << i;
}

// A node standing still leaves no trail: nothing is drawn on the first
// frame, nor once the points left have aged out, though the head and the
// point under it are kept; moving draws again.
TEST_F(TrailTest, AStillNodeDrawsNothing)
{
	const auto draws = [this]
	{
		Scene.Driver->clear();
		Trail->render();
		return Scene.drewTriangles();
	};
	Trail->setSize(2.f, 2.f);
	step(vector3df(0, 0, 10), 0);
	ASSERT_EQ(Trail->getPointCount(), 2u);
	EXPECT_FALSE(draws());

	fly(11); // moved: drawn
	EXPECT_TRUE(draws());

	step(vector3df(5, 0, 10), 1200); // still past the lifetime: all aged out
	step(vector3df(5, 0, 10), 1300);
	ASSERT_EQ(Trail->getPointCount(), 2u);
	EXPECT_FALSE(draws());
	step(vector3df(5.5f, 0, 10), 1310);
	EXPECT_TRUE(draws());
}

//! A key set and the thickness and colour it gives at some times of the lifetime.
struct SKeyCase
{
	const char* Name;
	std::vector<scene::SBeamKey> Keys;
	//! Time (a tenth of the lifetime each), thickness, colour.
	std::vector<std::tuple<u32, f32, u32>> Expected;
};

class TrailKeys : public TrailTest, public ::testing::WithParamInterface<SKeyCase>
{
};

// Points a tenth of the lifetime apart take the curve's values at their ages.
TEST_P(TrailKeys, PointsFollowTheCurve)
{
	const SKeyCase& c = GetParam();
	ASSERT_TRUE(Trail->setKeys(c.Keys.data(), static_cast<u32>(c.Keys.size())));
	ASSERT_EQ(Trail->getKeyCount(), c.Keys.size());
	Trail->setLifetime(100);
	// A point left every 10 ms; at 100 ms point i (after the head) is 10 (i - 1) ms old.
	for (u32 k = 0; k <= 10; ++k)
		step(vector3df(static_cast<f32>(k), 0, 10), 10 * k);
	ASSERT_EQ(Trail->getPointCount(), 12u);
	for (const auto& [tenths, size, colour] : c.Expected)
	{
		SCOPED_TRACE("time " + std::to_string(tenths) + " tenths");
		EXPECT_NEAR(Trail->getPointSize(tenths + 1), size, 1e-5f);
		const video::SColor expected(colour);
		const video::SColor drawn = Trail->getPointColor(tenths + 1);
		EXPECT_NEAR(drawn.getAlpha(), expected.getAlpha(), 1.f);
		EXPECT_NEAR(drawn.getRed(), expected.getRed(), 1.f);
		EXPECT_NEAR(drawn.getGreen(), expected.getGreen(), 1.f);
		EXPECT_NEAR(drawn.getBlue(), expected.getBlue(), 1.f);
	}
	EXPECT_EQ(Trail->getPointSize(0), Trail->getHeadSize());
	EXPECT_EQ(Trail->getPointColor(0), Trail->getHeadColor());
}

INSTANTIATE_TEST_SUITE_P(Table, TrailKeys,
    ::testing::Values(
        SKeyCase{"TwoKeys", {{0.f, 4.f, video::SColor(0xFFFF0000)}, {1.f, 0.f, video::SColor(0)}},
            {{0, 4.f, 0xFFFF0000}, {5, 2.f, 0x80800000}, {10, 0.f, 0}}},
        SKeyCase{"RiseAndFall",
            {{0.f, 1.f, video::SColor(0xFF0000FF)}, {0.5f, 5.f, video::SColor(0xFFFFFFFF)},
                {1.f, 1.f, video::SColor(0x00FF0000)}},
            {{2, 2.6f, 0xFF6666FF}, {5, 5.f, 0xFFFFFFFF}, {8, 2.6f, 0x66FF6666},
                {10, 1.f, 0x00FF0000}}},
        // Before the first key and after the last the curve stays at their values.
        SKeyCase{"KeysInside",
            {{0.2f, 2.f, video::SColor(0xFF00FF00)}, {0.6f, 6.f, video::SColor(0x0000FF00)}},
            {{0, 2.f, 0xFF00FF00}, {1, 2.f, 0xFF00FF00}, {4, 4.f, 0x8000FF00},
                {9, 6.f, 0x0000FF00}}},
        SKeyCase{"EightKeys",
            {{0.f, 0.f, video::SColor(0xFF000000)}, {0.1f, 1.f, video::SColor(0xFF000000)},
                {0.2f, 2.f, video::SColor(0xFF000000)}, {0.3f, 3.f, video::SColor(0xFF000000)},
                {0.4f, 4.f, video::SColor(0xFF000000)}, {0.6f, 5.f, video::SColor(0xFF000000)},
                {0.8f, 6.f, video::SColor(0xFF000000)}, {1.f, 7.f, video::SColor(0x00000000)}},
            {{1, 1.f, 0xFF000000}, {3, 3.f, 0xFF000000}, {5, 4.5f, 0xFF000000},
                {7, 5.5f, 0xFF000000}, {9, 6.5f, 0x80000000}, {10, 7.f, 0}}}),
    [](const ::testing::TestParamInfo<SKeyCase>& info) { return info.param.Name; });

// Refused key sets change nothing.
// Between two keys each channel is its exact value rounded to the nearest
// (to within the curve's fixed point), and the keys' own colours come out as
// they are.
TEST_F(TrailTest, KeyColoursRoundToTheNearest)
{
	const video::SColor head(0x00FF7F01);
	const video::SColor tail(0xFF00803E);
	const scene::SBeamKey keys[] = {{0.f, 1.f, head}, {1.f, 1.f, tail}};
	ASSERT_TRUE(Trail->setKeys(keys, 2));
	ASSERT_TRUE(Trail->setMaxPoints(128));
	// A point every 10 ms for a lifetime: point i (after the head) is 10 (i - 1) ms old.
	for (u32 k = 0; k <= 100; ++k)
		step(vector3df(static_cast<f32>(k), 0, 10), 10 * k);
	ASSERT_EQ(Trail->getPointCount(), 102u);
	EXPECT_EQ(Trail->getPointColor(0), head);
	EXPECT_EQ(Trail->getPointColor(101), tail);
	const auto channels = [](video::SColor c) {
		return std::vector<u32>{c.getAlpha(), c.getRed(), c.getGreen(), c.getBlue()};
	};
	const std::vector<u32> from = channels(head);
	const std::vector<u32> to = channels(tail);
	for (u32 i = 1; i < 102; ++i)
	{
		const double f = static_cast<double>(10 * (i - 1)) / 1000.0;
		const std::vector<u32> drawn = channels(Trail->getPointColor(i));
		for (u32 c = 0; c < 4; ++c)
		{
			const double exact = from[c] + (static_cast<double>(to[c]) - from[c]) * f;
			EXPECT_NEAR(drawn[c], exact, 0.5 + 1.0 / 256) << "point " << i << ", channel " << c;
		}
	}
}

TEST_F(TrailTest, RefusedKeysChangeNothing)
{
	const scene::SBeamKey good[] = {{0.f, 3.f, video::SColor(0xFF102030)},
	    {0.4f, 2.f, video::SColor(0x80405060)}, {1.f, 1.f, video::SColor(0)}};
	ASSERT_TRUE(Trail->setKeys(good, 3));
	const f32 nan = std::numeric_limits<f32>::quiet_NaN();
	const f32 inf = std::numeric_limits<f32>::infinity();
	const video::SColor c(0xFFFFFFFF);
	const std::vector<std::pair<const char*, std::vector<scene::SBeamKey>>> refused = {
	    {"one key", {{0.f, 1.f, c}}},
	    {"nine keys", std::vector<scene::SBeamKey>(9, scene::SBeamKey{0.5f, 1.f, c})},
	    {"time below 0", {{-0.1f, 1.f, c}, {1.f, 1.f, c}}},
	    {"time above 1", {{0.f, 1.f, c}, {1.1f, 1.f, c}}},
	    {"times equal", {{0.f, 1.f, c}, {0.5f, 1.f, c}, {0.5f, 2.f, c}}},
	    {"times decreasing", {{0.f, 1.f, c}, {0.7f, 1.f, c}, {0.3f, 2.f, c}}},
	    {"time NaN", {{0.f, 1.f, c}, {nan, 1.f, c}}},
	    {"size infinite", {{0.f, inf, c}, {1.f, 1.f, c}}},
	    {"size NaN", {{0.f, 1.f, c}, {1.f, nan, c}}}};
	for (const auto& [name, keys] : refused)
	{
		SCOPED_TRACE(name);
		EXPECT_FALSE(Trail->setKeys(keys.data(), static_cast<u32>(keys.size())));
		ASSERT_EQ(Trail->getKeyCount(), 3u);
		for (u32 i = 0; i < 3; ++i)
		{
			EXPECT_EQ(Trail->getKey(i).Time, good[i].Time);
			EXPECT_EQ(Trail->getKey(i).Size, good[i].Size);
			EXPECT_EQ(Trail->getKey(i).Color, good[i].Color);
		}
	}
	EXPECT_FALSE(Trail->setKeys(nullptr, 2));
	Trail->setSize(inf, 1.f);
	EXPECT_EQ(Trail->getKeyCount(), 3u);
	EXPECT_EQ(Trail->getKey(3).Size, 0.f);
	EXPECT_EQ(Trail->getKey(3).Color, video::SColor(0));
}

// The two-key forms replace the curve by its ends, keeping the other quantity's.
TEST_F(TrailTest, TwoKeyFormsKeepTheCurvesEnds)
{
	const scene::SBeamKey keys[] = {{0.2f, 3.f, video::SColor(0xFF102030)},
	    {0.5f, 9.f, video::SColor(0x80405060)}, {0.9f, 1.f, video::SColor(0x10203040)}};
	ASSERT_TRUE(Trail->setKeys(keys, 3));
	EXPECT_EQ(Trail->getHeadSize(), 3.f);
	EXPECT_EQ(Trail->getTailSize(), 1.f);
	Trail->setSize(4.f, 2.f);
	ASSERT_EQ(Trail->getKeyCount(), 2u);
	EXPECT_EQ(Trail->getKey(0).Time, 0.f);
	EXPECT_EQ(Trail->getKey(1).Time, 1.f);
	EXPECT_EQ(Trail->getHeadColor(), video::SColor(0xFF102030));
	EXPECT_EQ(Trail->getTailColor(), video::SColor(0x10203040));
	ASSERT_TRUE(Trail->setKeys(keys, 3));
	Trail->setColor(video::SColor(0xFFFFFFFF), video::SColor(0));
	ASSERT_EQ(Trail->getKeyCount(), 2u);
	EXPECT_EQ(Trail->getHeadSize(), 3.f);
	EXPECT_EQ(Trail->getTailSize(), 1.f);
	EXPECT_EQ(Trail->getTailColor(), video::SColor(0));
}

// Along the followed node's axis: each point spans its thickness along the
// axis as the node was turned when the point was left (a sword's blade
// turning as it moves), the node's scale taken out; no caps.
TEST_F(TrailTest, FollowedAxisKeepsEachPointsAxis)
{
	ASSERT_TRUE(Trail->setFacing(scene::EBF_FOLLOWED_AXIS, vector3df(0, 1, 0)));
	Trail->setSize(2.f, 2.f);
	Followed->setScale(vector3df(3, 0.5f, 2));
	constexpr u32 Steps = 8;
	for (u32 k = 0; k <= Steps; ++k)
	{
		Followed->setRotation(vector3df(10.f * static_cast<f32>(k), 0, 0));
		step(vector3df(static_cast<f32>(k), 0, 10), 10 * k);
	}
	Scene.Driver->clear();
	Trail->render();
	ASSERT_TRUE(Scene.drewTriangles());
	const u32 n = Trail->getPointCount();
	ASSERT_EQ(n, Steps + 2);
	const video::S3DVertex* v = Trail->getVertices();
	for (u32 i = 0; i < n; ++i)
	{
		SCOPED_TRACE("point " + std::to_string(i));
		// The head and the newest point were left at the last step.
		const u32 k = i == 0 ? Steps : Steps + 1 - i;
		const f32 angle = 10.f * static_cast<f32>(k) * core::DEGTORAD;
		const vector3df axis(0, std::cos(angle), std::sin(angle));
		EXPECT_TRUE(beamtest::isNear(v[5 + 2 * i].Pos - v[4 + 2 * i].Pos, axis * 2.f, 1e-4f));
	}
	for (const video::SRecordedCall& call : Scene.Driver->getCalls())
	{
		if (call.Kind == video::SRecordedCall::PRIMITIVES)
		{
			EXPECT_EQ(call.PrimitiveCount, 2 * (n - 1));
		}
	}
}

// Flat on the ground: each width at right angles to the normal and to the
// way the node went.
TEST_F(TrailTest, FixedNormalLiesFlat)
{
	ASSERT_TRUE(Trail->setFacing(scene::EBF_FIXED_NORMAL, vector3df(0, 1, 0)));
	Trail->setSize(1.5f, 1.5f);
	for (u32 k = 0; k <= 10; ++k)
	{
		const f32 a = 0.3f * static_cast<f32>(k);
		step(vector3df(5.f * std::cos(a), 0, 10.f + 5.f * std::sin(a)), 10 * k);
	}
	Scene.Driver->clear();
	Trail->render();
	ASSERT_TRUE(Scene.drewTriangles());
	const video::S3DVertex* v = Trail->getVertices();
	const u32 n = Trail->getPointCount();
	for (u32 i = 0; i < n; ++i)
	{
		const vector3df width = v[5 + 2 * i].Pos - v[4 + 2 * i].Pos;
		EXPECT_NEAR(width.Y, 0.f, 1e-5f) << "point " << i;
		EXPECT_GE(width.getLength(), 1.5f - 1e-4f) << "point " << i;
	}
	const vector3df last = v[5 + 2 * (n - 1)].Pos - v[4 + 2 * (n - 1)].Pos;
	EXPECT_NEAR(last.dotProduct(Trail->getPointPosition(n - 1) - Trail->getPointPosition(n - 2)),
	    0.f, 1e-4f);
}

//! The triangle lists drawn since the driver was last cleared.
std::vector<video::SRecordedCall> drawnLists(const video::CRecordingVideoDriver& driver)
{
	std::vector<video::SRecordedCall> lists;
	for (const video::SRecordedCall& call : driver.getCalls())
		if (call.Kind == video::SRecordedCall::PRIMITIVES)
			lists.push_back(call);
	return lists;
}

// Off, the trail leaves no points and draws no head: it ends where the node
// was when it went off, and ages out. On again, the new points make a ribbon
// of their own, apart from the old ones still ageing out.
TEST_F(TrailTest, EmittingOffKeepsThePointsAndOnStartsAnew)
{
	EXPECT_TRUE(Trail->isEmitting());
	fly(10); // the node at x = 4.5 at 90 ms: points at 0 to 4 and the head
	ASSERT_EQ(Trail->getPointCount(), 6u);
	Trail->setEmitting(false);
	EXPECT_FALSE(Trail->isEmitting());
	// The head stays behind as the last point.
	ASSERT_EQ(Trail->getPointCount(), 6u);
	EXPECT_EQ(Trail->getPointPosition(0), vector3df(4.5f, 0, 10));
	fly(10, 10); // on to x = 9.5: nothing new
	ASSERT_EQ(Trail->getPointCount(), 6u);
	EXPECT_EQ(Trail->getPointPosition(0), vector3df(4.5f, 0, 10));
	EXPECT_EQ(Trail->getPointPosition(5), vector3df(0, 0, 10));
	Scene.Driver->clear();
	Trail->render();
	ASSERT_EQ(drawnLists(*Scene.Driver).size(), 1u);
	EXPECT_EQ(Trail->getVertexCount(), 2u * 6u + 8u);

	Trail->setEmitting(true);
	step(vector3df(20, 0, 10), 200);
	step(vector3df(21, 0, 10), 210);
	// The head, points at 21 and 20, then the old six.
	ASSERT_EQ(Trail->getPointCount(), 9u);
	EXPECT_EQ(Trail->getPointPosition(2), vector3df(20, 0, 10));
	EXPECT_EQ(Trail->getPointPosition(3), vector3df(4.5f, 0, 10));
	Scene.Driver->clear();
	Trail->render();
	const std::vector<video::SRecordedCall> lists = drawnLists(*Scene.Driver);
	ASSERT_EQ(lists.size(), 2u) << "two ribbons, none across the gap";
	EXPECT_EQ(lists[0].VertexCount, 2u * 3u + 8u);
	EXPECT_EQ(lists[1].VertexCount, 2u * 6u + 8u);
	// Off with the old points gone: they age out, as before.
	Trail->setEmitting(false);
	step(vector3df(30, 0, 10), 1150);
	EXPECT_EQ(Trail->getPointCount(), 2u); // left at 200 and 210 ms
	step(vector3df(30, 0, 10), 1300);
	EXPECT_EQ(Trail->getPointCount(), 0u);
}

// clear() removes every point; the trail starts anew from the node.
TEST_F(TrailTest, ClearStartsAnew)
{
	fly(11);
	ASSERT_GT(Trail->getPointCount(), 2u);
	Trail->clear();
	EXPECT_EQ(Trail->getPointCount(), 0u);
	EXPECT_EQ(Trail->getBoundingBox(), core::aabbox3df(0, 0, 0, 0, 0, 0));
	Scene.Driver->clear();
	Trail->render();
	EXPECT_FALSE(Scene.drewTriangles());
	step(vector3df(40, 0, 10), 120);
	ASSERT_EQ(Trail->getPointCount(), 2u);
	EXPECT_EQ(Trail->getPointPosition(1), vector3df(40, 0, 10));
}

//! The centre of the ribbon at the i-th drawn point.
vector3df drawnCentre(const scene::CBeamTrailSceneNode* trail, u32 i)
{
	const video::S3DVertex* v = trail->getVertices();
	return (v[4 + 2 * i].Pos + v[5 + 2 * i].Pos) * 0.5f;
}

// Smoothing draws a curve through every point with the extra points between
// them: evenly spaced points on a line stay on it, evenly; at a turn the
// curve stays near its legs and inside the box; extra points take their
// thickness by their age.
TEST_F(TrailTest, SmoothingDrawsACurveThroughThePoints)
{
	constexpr u32 Extra = 3;
	ASSERT_TRUE(Trail->setSmoothing(Extra));
	EXPECT_EQ(Trail->getSmoothing(), Extra);
	Trail->setSize(4.f, 0.f);
	Trail->setLifetime(100);
	// A straight line at a point every 10 ms, then a right turn.
	for (u32 k = 0; k <= 4; ++k)
		step(vector3df(static_cast<f32>(k), 0, 10), 10 * k);
	for (u32 k = 1; k <= 4; ++k)
		step(vector3df(4, static_cast<f32>(k), 10), 40 + 10 * k);
	const u32 n = Trail->getPointCount();
	ASSERT_EQ(n, 10u); // the head on the newest point, and nine left
	Scene.Driver->clear();
	Trail->render();
	ASSERT_TRUE(Scene.drewTriangles());
	const u32 drawn = (n - 1) * (Extra + 1) + 1;
	ASSERT_EQ(Trail->getVertexCount(), 2 * drawn + 8);
	for (u32 i = 0; i < n; ++i)
	{
		SCOPED_TRACE("point " + std::to_string(i));
		EXPECT_TRUE(beamtest::isNear(
		    drawnCentre(Trail, (Extra + 1) * i), Trail->getPointPosition(i), 1e-5f));
	}
	// The oldest three segments, along x from 3 back to 0: evenly on the line.
	for (u32 j = (Extra + 1) * 6; j < drawn; ++j)
	{
		SCOPED_TRACE("drawn point " + std::to_string(j));
		const f32 x = 9.f - static_cast<f32>(j) / static_cast<f32>(Extra + 1);
		EXPECT_TRUE(beamtest::isNear(drawnCentre(Trail, j), vector3df(x, 0, 10), 1e-4f));
		// Thickness by age (80 - 10 x ms of a lifetime of 100): 4 (1 - age / 100);
		// the first is mitred with the curve coming out of the turn.
		const vector3df width =
		    Trail->getVertices()[5 + 2 * j].Pos - Trail->getVertices()[4 + 2 * j].Pos;
		if (j > (Extra + 1) * 6)
		{
			EXPECT_NEAR(width.getLength(), 0.8f + 0.4f * x, 1e-4f);
		}
	}
	// Coming down to the corner at (4, 0) the curve swings out a little, to
	// leave the corner towards the next point: near the leg, between its ends.
	for (u32 j = (Extra + 1) * 4 + 1; j < (Extra + 1) * 5; ++j)
	{
		const vector3df c = drawnCentre(Trail, j);
		EXPECT_GT(c.X, 4.f) << "drawn point " << j;
		EXPECT_LT(c.X, 4.1f) << "drawn point " << j;
		EXPECT_GT(c.Y, 0.f) << "drawn point " << j;
		EXPECT_LT(c.Y, 1.f) << "drawn point " << j;
		EXPECT_LT(c.Y, drawnCentre(Trail, j - 1).Y) << "drawn point " << j;
	}
	// The box holds the curve.
	const core::aabbox3df box = Trail->getTransformedBoundingBox();
	for (u32 j = 0; j < drawn; ++j)
		EXPECT_TRUE(box.isPointInside(drawnCentre(Trail, j))) << "drawn point " << j;
}

// A curve of more points than a chain may hold is refused, the setting kept,
// and so is a point limit that would make one.
TEST_F(TrailTest, SmoothingWithinTheChainsLimit)
{
	ASSERT_TRUE(Trail->setSmoothing(2));
	EXPECT_FALSE(Trail->setSmoothing(1000)); // 63 segments of 1,001 points
	EXPECT_EQ(Trail->getSmoothing(), 2u);
	EXPECT_FALSE(Trail->setMaxPoints(5000)); // 4,999 segments of 3 points
	EXPECT_EQ(Trail->getMaxPoints(), 64u);
	ASSERT_TRUE(Trail->setSmoothing(0));
	EXPECT_TRUE(Trail->setMaxPoints(scene::beam::MaxChainPoints));
	EXPECT_FALSE(Trail->setSmoothing(1));
	// Without points, and with a point alone, smoothing draws nothing.
	ASSERT_TRUE(Trail->setMaxPoints(64));
	ASSERT_TRUE(Trail->setSmoothing(4));
	Scene.Driver->clear();
	Trail->render();
	EXPECT_FALSE(Scene.drewTriangles());
}

} // end anonymous namespace
