// The beam chain on the real engine with its null driver: two points against
// the beam node, the joins at inner points, texture coordinates along the
// chain, its list of points, its box and its driver calls.
#include <gtest/gtest.h>

#include "BeamTestScene.h"
#include "CBeamChainSceneNode.h"
#include "CBeamSceneNode.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace irr;
using core::vector3df;
using scene::E_BEAM_TEXTURE_MODE;
using scene::EBTM_MIDDLE_COLUMN;
using scene::EBTM_STRETCH;
using scene::EBTM_TILE;
using video::SRecordedCall;

namespace
{

//! A recording scene with the test camera at the origin looking along +z, and one chain.
class ChainTest : public ::testing::Test
{
protected:
	ChainTest()
	    : Chain(beamtest::handToParent(
	          new scene::CBeamChainSceneNode(Scene.Smgr->getRootSceneNode(), Scene.Smgr)))
	{
	}

	//! Brings the chain up to date, forgets the calls and draws it; whether it drew.
	bool renderChain()
	{
		Chain->updateAbsolutePosition();
		Scene.Driver->clear();
		Chain->render();
		return Scene.drewTriangles();
	}

	const SRecordedCall* primitives() const
	{
		for (const SRecordedCall& call : Scene.Driver->getCalls())
			if (call.Kind == SRecordedCall::PRIMITIVES)
				return &call;
		return nullptr;
	}

	//! The two edge vertices of point i.
	vector3df edge(u32 point, u32 side) const
	{
		return Chain->getVertices()[4 + 2 * point + side].Pos;
	}

	beamtest::CBeamRenderScene Scene;
	scene::CBeamChainSceneNode* Chain;
};

struct TwoPointCase
{
	const char* Name;
	vector3df Start;
	vector3df End;
	f32 Size;
	vector3df Camera;
	vector3df Target;
	//! The look, the same on the beam and on the chain; the end's thickness
	//! and both colours go to the beam's ends and the chain's points.
	f32 EndSize = 0.f;
	E_BEAM_TEXTURE_MODE Mode = EBTM_MIDDLE_COLUMN;
	f32 Offset = 0.f;
	bool Caps = true;
	bool SizeInPixels = false;
	u32 StartColor = 0xFFFFFFFF;
	u32 EndColor = 0xFFFFFFFF;
};

TwoPointCase withLook(TwoPointCase c, const char* name, f32 endSize, E_BEAM_TEXTURE_MODE mode,
    f32 offset, bool caps, bool inPixels, u32 startColor, u32 endColor)
{
	c.Name = name;
	c.EndSize = endSize;
	c.Mode = mode;
	c.Offset = offset;
	c.Caps = caps;
	c.SizeInPixels = inPixels;
	c.StartColor = startColor;
	c.EndColor = endColor;
	return c;
}

void PrintTo(const TwoPointCase& c, std::ostream* os)
{
	*os << c.Name;
}

class ChainOfTwo : public ChainTest, public ::testing::WithParamInterface<TwoPointCase>
{
};

// A chain of two points is a beam: the same twelve vertices (four without
// caps), texture coordinates and colours, bit for bit, in every view.
TEST_P(ChainOfTwo, DrawsTheBeamNodesTwelveVertices)
{
	const TwoPointCase& c = GetParam();
	beamtest::aimCamera(Scene.Camera, c.Camera, c.Target, vector3df(0, 1, 0));
	const f32 endSize = c.EndSize != 0.f ? c.EndSize : c.Size;
	scene::CBeamSceneNode* beam = Scene.addBeam(c.Start, c.End, c.Size);
	if (c.EndSize != 0.f)
		beam->setEndSize(c.EndSize); // which would take a thickness at or below 0 as 1
	beam->setColor(video::SColor(c.StartColor), video::SColor(c.EndColor));
	beam->setTextureMode(c.Mode);
	beam->setTextureOffset(c.Offset);
	beam->setTextureLength(2.f);
	beam->setCaps(c.Caps);
	beam->setSizeInPixels(c.SizeInPixels);
	ASSERT_TRUE(Scene.renderBeam(beam));
	Chain->addPoint(c.Start, c.Size, video::SColor(c.StartColor));
	Chain->addPoint(c.End, endSize, video::SColor(c.EndColor));
	Chain->setTextureMode(c.Mode);
	Chain->setTextureOffset(c.Offset);
	Chain->setTextureLength(2.f);
	Chain->setCaps(c.Caps);
	Chain->setSizeInPixels(c.SizeInPixels);
	ASSERT_TRUE(renderChain());
	// Without caps, the beam's strip alone: its vertices 4-7 as 0-3.
	const u32 vertices = c.Caps ? 12u : 4u;
	const u32 first = c.Caps ? 0u : 4u;
	ASSERT_EQ(Chain->getVertexCount(), vertices);
	for (u32 i = 0; i < vertices; ++i)
	{
		SCOPED_TRACE("vertex " + std::to_string(i));
		const video::S3DVertex& a = Chain->getVertices()[i];
		const video::S3DVertex& b = beam->getVertices()[first + i];
		EXPECT_EQ(a.Pos, b.Pos);
		EXPECT_EQ(a.Normal, b.Normal);
		EXPECT_EQ(a.TCoords, b.TCoords);
		EXPECT_EQ(a.Color, b.Color);
	}
	const SRecordedCall* call = primitives();
	ASSERT_NE(call, nullptr);
	EXPECT_EQ(call->VertexCount, vertices);
	EXPECT_EQ(call->PrimitiveCount, c.Caps ? 6u : 2u);
}

INSTANTIATE_TEST_SUITE_P(Views, ChainOfTwo,
    ::testing::Values(TwoPointCase{"Across", vector3df(0, 0, 10), vector3df(5, 0, 10), 2.f,
                          vector3df(), vector3df(0, 0, 1)},
        TwoPointCase{"Slanted", vector3df(-3, 1, 20), vector3df(4, -2, 30), 1.5f, vector3df(),
            vector3df(0, 0, 1)},
        TwoPointCase{"ZeroLength", vector3df(1, 2, 10), vector3df(1, 2, 10), 2.f, vector3df(),
            vector3df(0, 0, 1)},
        TwoPointCase{"BehindTheCamera", vector3df(0, 0, 10), vector3df(3, 2, -40), 2.f, vector3df(),
            vector3df(0, 0, 1)},
        TwoPointCase{"AcrossTheView", vector3df(-500, 3, 20), vector3df(500, -3, 20), 4.f,
            vector3df(), vector3df(0, 0, 1)},
        TwoPointCase{"NegativeThickness", vector3df(0, 0, 10), vector3df(2, 3, 12), -3.f,
            vector3df(), vector3df(0, 0, 1)},
        TwoPointCase{"TurnedCamera", vector3df(10, 5, 0), vector3df(-4, 8, 3), 1.f,
            vector3df(1, 2, -20), vector3df(0, 4, 2)},
        // Every look, as the beam node has it.
        withLook(TwoPointCase{"", vector3df(-3, 1, 20), vector3df(4, -2, 30), 1.5f, vector3df(),
                     vector3df(0, 0, 1)},
            "TaperedAndFaded", 0.25f, EBTM_MIDDLE_COLUMN, 0.f, true, false, 0xFFFF8020, 0x000020FF),
        withLook(TwoPointCase{"", vector3df(-3, 1, 20), vector3df(4, -2, 30), 1.5f, vector3df(),
                     vector3df(0, 0, 1)},
            "Stretched", 1.5f, EBTM_STRETCH, 0.25f, true, false, 0xFFFFFFFF, 0xFFFFFFFF),
        withLook(TwoPointCase{"", vector3df(-3, 1, 20), vector3df(4, -2, 30), 1.5f, vector3df(),
                     vector3df(0, 0, 1)},
            "TiledAndScrolled", 1.5f, EBTM_TILE, 1e6f + 0.75f, true, false, 0xFFFFFFFF, 0xFFFFFFFF),
        withLook(TwoPointCase{"", vector3df(-3, 1, 20), vector3df(4, -2, 30), 1.5f, vector3df(),
                     vector3df(0, 0, 1)},
            "Capless", 1.5f, EBTM_MIDDLE_COLUMN, 0.f, false, false, 0xFFFFFFFF, 0xFFFFFFFF),
        withLook(TwoPointCase{"", vector3df(-3, 1, 20), vector3df(4, -2, 300), 2.f, vector3df(),
                     vector3df(0, 0, 1)},
            "InPixels", 3.f, EBTM_MIDDLE_COLUMN, 0.f, true, true, 0xFFFFFFFF, 0xFFFFFFFF),
        withLook(TwoPointCase{"", vector3df(0, 0, 10), vector3df(3, 2, -40), 2.f, vector3df(),
                     vector3df(0, 0, 1)},
            "InPixelsBehindTheCamera", 2.f, EBTM_TILE, 0.f, true, true, 0xFFFFFFFF, 0xFFFFFFFF)),
    [](const ::testing::TestParamInfo<TwoPointCase>& info) { return info.param.Name; });

//! Distance of p from the line through a and b.
f32 distanceFromLine(const vector3df& p, const vector3df& a, const vector3df& b)
{
	const vector3df d = (b - a).normalize();
	const vector3df q = p - a;
	return (q - d * q.dotProduct(d)).getLength();
}

struct JoinCase
{
	const char* Name;
	vector3df Before;
	vector3df Point;
	vector3df After;
	//! Each edge vertex's distance from the point, thickness 2.
	f32 FromPoint;
	//! Whether each edge vertex lies half the thickness from both segments' centre lines.
	bool FullThickness;
};

void PrintTo(const JoinCase& c, std::ostream* os)
{
	*os << c.Name;
}

class ChainJoins : public ChainTest, public ::testing::WithParamInterface<JoinCase>
{
};

// At an inner point both edge vertices lie on the bisector, one on each side,
// as far out as the table says; the mitre never reaches past twice the thickness.
TEST_P(ChainJoins, EdgeVerticesLieOnTheMitre)
{
	const JoinCase& c = GetParam();
	constexpr f32 Size = 2.f;
	Chain->addPoint(c.Before, Size);
	Chain->addPoint(c.Point, Size);
	Chain->addPoint(c.After, Size);
	ASSERT_TRUE(renderChain());
	for (u32 i = 0; i < Chain->getVertexCount(); ++i)
		ASSERT_TRUE(beamtest::isFinite(Chain->getVertices()[i].Pos)) << "vertex " << i;
	const vector3df minus = edge(1, 0);
	const vector3df plus = edge(1, 1);
	EXPECT_NEAR((minus - c.Point).getLength(), c.FromPoint, 1e-4f);
	EXPECT_NEAR((plus - c.Point).getLength(), c.FromPoint, 1e-4f);
	EXPECT_LE((plus - c.Point).getLength(), 2.f * Size + 1e-4f);
	// One on each side: the point halfway between them.
	EXPECT_TRUE(beamtest::isNear((minus + plus) * 0.5f, c.Point));
	if (c.FullThickness)
		for (const vector3df& v : {minus, plus})
		{
			EXPECT_NEAR(distanceFromLine(v, c.Before, c.Point), Size * 0.5f, 1e-4f);
			EXPECT_NEAR(distanceFromLine(v, c.Point, c.After), Size * 0.5f, 1e-4f);
		}
}

INSTANTIATE_TEST_SUITE_P(Table, ChainJoins,
    ::testing::Values(JoinCase{"Straight", vector3df(-5, 0, 10), vector3df(0, 0, 10),
                          vector3df(5, 0, 10), 1.f, true},
        JoinCase{"RightAngle", vector3df(-5, 0, 10), vector3df(0, 0, 10), vector3df(0, 5, 10),
            std::sqrt(2.f), true},
        // 120 degrees of turn: half the thickness over cos(60 degrees).
        JoinCase{"Obtuse", vector3df(-5, 0, 10), vector3df(0, 0, 10),
            vector3df(-2.5f, 2.5f * std::sqrt(3.f), 10), 2.f, true},
        // Back along itself but for a few degrees: the mitre stops at twice the thickness.
        JoinCase{"Sharp", vector3df(-5, 0, 10), vector3df(0, 0, 10), vector3df(-5, 0.4f, 10), 4.f,
            false},
        // Straight back: no bisector; the next segment's offset.
        JoinCase{"StraightBack", vector3df(-5, 0, 10), vector3df(0, 0, 10), vector3df(-3, 0, 10),
            1.f, false},
        // The next segment of zero length takes this one's direction: no turn.
        JoinCase{"ZeroLength", vector3df(-5, 0, 10), vector3df(0, 0, 10), vector3df(0, 0, 10), 1.f,
            false},
        // The next segment runs behind the camera: its part in front runs on to
        // the right on the screen, so the chain goes on straight, not flipped.
        JoinCase{"BehindTheCamera", vector3df(-5, 0, 10), vector3df(0, 0, 10), vector3df(3, 0, -10),
            1.f, false}),
    [](const ::testing::TestParamInfo<JoinCase>& info) { return info.param.Name; });

// A repeated point bends nothing: its segment of zero length takes its
// neighbour's direction, and every vertex stays finite.
TEST_F(ChainTest, ZeroLengthSegmentsTakeTheirNeighboursDirection)
{
	for (const vector3df& p : {vector3df(-5, 0, 10), vector3df(0, 0, 10), vector3df(0, 0, 10),
	         vector3df(5, 0, 10), vector3df(5, 0, 10)})
		Chain->addPoint(p, 2.f);
	ASSERT_TRUE(renderChain());
	for (u32 i = 0; i < 5; ++i)
	{
		SCOPED_TRACE("point " + std::to_string(i));
		EXPECT_TRUE(beamtest::isNear(edge(i, 0), Chain->getPointPosition(i) + vector3df(0, 1, 0)));
		EXPECT_TRUE(beamtest::isNear(edge(i, 1), Chain->getPointPosition(i) - vector3df(0, 1, 0)));
	}
}

// Points behind the camera and a chain across the whole view: every vertex
// finite, and the joins in front of the camera as if the chain ended there.
TEST_F(ChainTest, PointsBehindTheCameraStayFiniteAndDoNotFlip)
{
	Chain->addPoint(vector3df(-5, 0, 10), 2.f);
	Chain->addPoint(vector3df(0, 0, 10), 2.f);
	Chain->addPoint(vector3df(0, 0, -10), 2.f);
	Chain->addPoint(vector3df(900, 0, 10), 2.f);
	ASSERT_TRUE(renderChain());
	for (u32 i = 0; i < Chain->getVertexCount(); ++i)
		ASSERT_TRUE(beamtest::isFinite(Chain->getVertices()[i].Pos)) << "vertex " << i;
	// The first segment runs along +x on the screen: its -R edge is above it.
	EXPECT_GT(edge(0, 0).Y, 0.f);
	for (u32 i = 0; i < 4; ++i)
		EXPECT_LE((edge(i, 1) - Chain->getPointPosition(i)).getLength(), 4.f + 1e-4f);
}

// Texture coordinates along the chain: u by length from the first point,
// over the whole length (stretch) or the texture length (tile), plus the
// offset; v 0 on the -R edge and 1 on the +R edge; the caps show the whole texture.
TEST_F(ChainTest, TextureRunsAlongTheChainByLength)
{
	Chain->addPoint(vector3df(0, 0, 10), 1.f);
	Chain->addPoint(vector3df(3, 0, 10), 1.f);
	Chain->addPoint(vector3df(3, 4, 10), 1.f);
	struct
	{
		E_BEAM_TEXTURE_MODE Mode;
		f32 Length;
		f32 Offset;
		f32 U[3];
	} cases[] = {
	    {EBTM_MIDDLE_COLUMN, 1.f, 0.25f, {0.5f, 0.5f, 0.5f}},
	    {EBTM_STRETCH, 1.f, 0.f, {0.f, 3.f / 7.f, 1.f}},
	    {EBTM_STRETCH, 1.f, 0.25f, {0.25f, 3.f / 7.f + 0.25f, 1.25f}},
	    {EBTM_TILE, 2.f, 0.f, {0.f, 1.5f, 3.5f}},
	    // Hours of scrolling: the offset is kept modulo 1.
	    {EBTM_TILE, 2.f, 1e6f + 0.5f, {0.5f, 2.f, 4.f}},
	    {EBTM_TILE, 0.5f, -0.25f, {0.75f, 6.75f, 14.75f}},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE("mode " + std::to_string(c.Mode) + " offset " + std::to_string(c.Offset));
		Chain->setTextureMode(c.Mode);
		Chain->setTextureLength(c.Length);
		Chain->setTextureOffset(c.Offset);
		ASSERT_TRUE(renderChain());
		const video::S3DVertex* v = Chain->getVertices();
		for (u32 i = 0; i < 3; ++i)
		{
			EXPECT_NEAR(v[4 + 2 * i].TCoords.X, c.U[i], 1e-5f) << "point " << i;
			EXPECT_EQ(v[5 + 2 * i].TCoords.X, v[4 + 2 * i].TCoords.X);
			EXPECT_EQ(v[4 + 2 * i].TCoords.Y, 0.f);
			EXPECT_EQ(v[5 + 2 * i].TCoords.Y, 1.f);
		}
		for (u32 cap : {0u, 10u})
		{
			EXPECT_EQ(v[cap].TCoords, core::vector2df(1, 1));
			EXPECT_EQ(v[cap + 1].TCoords, core::vector2df(1, 0));
			EXPECT_EQ(v[cap + 2].TCoords, core::vector2df(0, 0));
			EXPECT_EQ(v[cap + 3].TCoords, core::vector2df(0, 1));
		}
	}
	// Refused lengths keep the last one.
	for (const f32 refused :
	    {0.f, -1.f, std::numeric_limits<f32>::infinity(), std::numeric_limits<f32>::quiet_NaN()})
	{
		Chain->setTextureLength(refused);
		EXPECT_EQ(Chain->getTextureLength(), 0.5f);
	}
}

// Each point's colour goes to its two edge vertices; the caps take the first
// and the last point's.
TEST_F(ChainTest, EachPointKeepsItsColourAndThickness)
{
	const video::SColor colours[] = {
	    video::SColor(0xFF102030), video::SColor(0x80405060), video::SColor(0x00708090)};
	const f32 sizes[] = {1.f, 3.f, 5.f};
	for (u32 i = 0; i < 3; ++i)
		Chain->addPoint(vector3df(static_cast<f32>(i) * 5.f, 0, 10), sizes[i], colours[i]);
	ASSERT_TRUE(renderChain());
	const video::S3DVertex* v = Chain->getVertices();
	for (u32 j = 0; j < 4; ++j)
	{
		EXPECT_EQ(v[j].Color, colours[0]);
		EXPECT_EQ(v[10 + j].Color, colours[2]);
	}
	for (u32 i = 0; i < 3; ++i)
	{
		EXPECT_EQ(v[4 + 2 * i].Color, colours[i]);
		EXPECT_EQ(v[5 + 2 * i].Color, colours[i]);
		EXPECT_NEAR((edge(i, 1) - edge(i, 0)).getLength(), sizes[i], 1e-4f);
	}
	// The end cap is a square of the last point's thickness.
	EXPECT_NEAR((v[10].Pos - v[12].Pos).getLength(), 5.f * std::sqrt(2.f), 1e-4f);
}

// One call draws the chain: 2 N + 8 vertices, the caps' four triangles and
// two per segment, or 2 N vertices and the segments' triangles alone without caps.
TEST_F(ChainTest, DrawsInOneCallWithOrWithoutCaps)
{
	EXPECT_FALSE(renderChain()) << "no points";
	Chain->addPoint(vector3df(0, 0, 10), 1.f);
	EXPECT_FALSE(renderChain()) << "one point";
	for (u32 i = 1; i < 7; ++i)
		Chain->addPoint(vector3df(static_cast<f32>(i), static_cast<f32>(i % 2), 10), 1.f);
	ASSERT_TRUE(renderChain());
	const SRecordedCall* call = primitives();
	ASSERT_NE(call, nullptr);
	EXPECT_EQ(call->VertexCount, 22u);
	EXPECT_EQ(call->PrimitiveCount, 4u + 2u * 6u);
	ASSERT_EQ(call->Indices.size(), 3u * call->PrimitiveCount);
	for (const u16 index : call->Indices)
		EXPECT_LT(index, 22u);
	// The end cap's indices follow the point count.
	EXPECT_EQ(call->Indices[6], 18u);

	// Without caps no cap vertices: the points' alone, from 0.
	Chain->setCaps(false);
	ASSERT_TRUE(renderChain());
	call = primitives();
	ASSERT_NE(call, nullptr);
	EXPECT_EQ(call->VertexCount, 14u);
	EXPECT_EQ(Chain->getVertexCount(), 14u);
	EXPECT_EQ(call->PrimitiveCount, 2u * 6u);
	u16 lowest = 0xFFFF;
	for (const u16 index : call->Indices)
	{
		lowest = std::min(lowest, index);
		EXPECT_LT(index, 14u);
	}
	EXPECT_EQ(lowest, 0u);
	// Removing points keeps the calls right.
	Chain->setCaps(true);
	Chain->removePoint(6);
	Chain->removePoint(5);
	ASSERT_TRUE(renderChain());
	call = primitives();
	ASSERT_NE(call, nullptr);
	EXPECT_EQ(call->VertexCount, 18u);
	EXPECT_EQ(call->Indices[6], 14u);
}

// A point that is not finite, or so far out that a vertex could overflow,
// draws nothing that frame, and the vertices keep their last values.
TEST_F(ChainTest, NonFinitePointsDrawNothing)
{
	Chain->addPoint(vector3df(0, 0, 10), 1.f);
	Chain->addPoint(vector3df(5, 0, 10), 1.f);
	Chain->addPoint(vector3df(5, 5, 10), 1.f);
	ASSERT_TRUE(renderChain());
	const std::vector<video::S3DVertex> last(
	    Chain->getVertices(), Chain->getVertices() + Chain->getVertexCount());
	const f32 inf = std::numeric_limits<f32>::infinity();
	const f32 nan = std::numeric_limits<f32>::quiet_NaN();
	for (const auto& bad :
	    {std::make_pair(vector3df(inf, 0, 10), 1.f), std::make_pair(vector3df(nan, 0, 10), 1.f),
	        std::make_pair(vector3df(3e38f, 0, 10), 1.f), std::make_pair(vector3df(5, 0, 10), inf),
	        std::make_pair(vector3df(5, 0, 10), 3e38f)})
	{
		Chain->setPoint(1, bad.first, bad.second, video::SColor(0xFFFFFFFF));
		EXPECT_FALSE(renderChain());
		for (u32 i = 0; i < last.size(); ++i)
			ASSERT_EQ(Chain->getVertices()[i].Pos, last[i].Pos) << "vertex " << i;
	}
}

// The list of points: order kept on removal, out-of-range indices ignored,
// the limit on the count.
TEST_F(ChainTest, PointsKeepTheirOrderAndIndicesOutOfRangeAreIgnored)
{
	for (u32 i = 0; i < 5; ++i)
		EXPECT_EQ(Chain->addPoint(
		              vector3df(static_cast<f32>(i), 0, 0), static_cast<f32>(i), video::SColor(i)),
		    i);
	Chain->removePoint(1);
	ASSERT_EQ(Chain->getPointCount(), 4u);
	const f32 expected[] = {0.f, 2.f, 3.f, 4.f};
	for (u32 i = 0; i < 4; ++i)
	{
		EXPECT_EQ(Chain->getPointPosition(i).X, expected[i]);
		EXPECT_EQ(Chain->getPointSize(i), expected[i]);
		EXPECT_EQ(Chain->getPointColor(i), video::SColor(static_cast<u32>(expected[i])));
	}
	Chain->setPoint(3, vector3df(9, 9, 9), 7.f, video::SColor(0xFF00FF00));
	EXPECT_EQ(Chain->getPointPosition(3), vector3df(9, 9, 9));
	EXPECT_EQ(Chain->getPointSize(3), 7.f);
	EXPECT_EQ(Chain->getPointColor(3), video::SColor(0xFF00FF00));

	Chain->setPoint(4, vector3df(1, 1, 1), 1.f, video::SColor(1));
	Chain->removePoint(4);
	Chain->removePoint(scene::CBeamChainSceneNode::InvalidPoint);
	EXPECT_EQ(Chain->getPointCount(), 4u);
	EXPECT_EQ(Chain->getPointPosition(4), vector3df());
	EXPECT_EQ(Chain->getPointSize(4), 0.f);
	EXPECT_EQ(Chain->getPointColor(4), video::SColor(0));

	Chain->clear();
	EXPECT_EQ(Chain->getPointCount(), 0u);

	constexpr u32 Max = scene::CBeamChainSceneNode::MaxPoints;
	EXPECT_FALSE(Chain->reserve(Max + 1));
	EXPECT_FALSE(Chain->reserve(0xFFFFFFFF));
	EXPECT_TRUE(Chain->reserve(Max));
	for (u32 i = 0; i < Max; ++i)
		ASSERT_EQ(Chain->addPoint(vector3df(static_cast<f32>(i), 0, 10), 1.f), i);
	EXPECT_EQ(Chain->addPoint(vector3df(), 1.f), scene::CBeamChainSceneNode::InvalidPoint);
	EXPECT_EQ(Chain->getPointCount(), Max);
	ASSERT_TRUE(renderChain());
	EXPECT_EQ(Chain->getVertexCount(), 2 * Max + 8);
}

// The box holds every point grown by twice its thickness, the reach of a mitre.
TEST_F(ChainTest, BoxHoldsEveryPointWithItsReach)
{
	EXPECT_EQ(Chain->getBoundingBox(), core::aabbox3df(0, 0, 0, 0, 0, 0));
	Chain->addPoint(vector3df(1, 2, 3), 1.f);
	Chain->addPoint(vector3df(-4, 5, 6), -2.f);
	Chain->addPoint(vector3df(std::numeric_limits<f32>::infinity(), 0, 0), 1.f);
	EXPECT_EQ(Chain->getBoundingBox(), core::aabbox3df(-8, 0, 1, 3, 9, 10));
	Chain->removePoint(1);
	EXPECT_EQ(Chain->getBoundingBox(), core::aabbox3df(-1, 0, 1, 3, 4, 5));
}

// A thickness in pixels has no reach in the world: the box holds the points
// alone, and takes their reach again when the sizes are world units once more.
TEST_F(ChainTest, BoxFollowsTheSizeUnit)
{
	Chain->addPoint(vector3df(1, 2, 3), 1.f);
	Chain->addPoint(vector3df(-4, 5, 6), -2.f);
	const core::aabbox3df grown(-8, 0, 1, 3, 9, 10);
	EXPECT_EQ(Chain->getBoundingBox(), grown);
	Chain->setSizeInPixels(true);
	EXPECT_EQ(Chain->getBoundingBox(), core::aabbox3df(-4, 2, 3, 1, 5, 6));
	Chain->setSizeInPixels(false);
	EXPECT_EQ(Chain->getBoundingBox(), grown);
}

// The chain's points are in its local space: moving and turning the node
// carries them.
TEST_F(ChainTest, PointsFollowTheNodesTransformation)
{
	Chain->addPoint(vector3df(0, 0, 0), 1.f);
	Chain->addPoint(vector3df(5, 0, 0), 1.f);
	Chain->setPosition(vector3df(0, 0, 10));
	Chain->setRotation(vector3df(0, 0, 90));
	ASSERT_TRUE(renderChain());
	const vector3df middle0 = (edge(0, 0) + edge(0, 1)) * 0.5f;
	const vector3df middle1 = (edge(1, 0) + edge(1, 1)) * 0.5f;
	EXPECT_TRUE(beamtest::isNear(middle0, vector3df(0, 0, 10)));
	EXPECT_TRUE(beamtest::isNear(middle1, vector3df(0, 5, 10)));
}

//! A zigzag in the plane y = 2, seen from two cameras.
struct SFacingView
{
	vector3df Camera;
	vector3df Target;
	vector3df Up;
};

// With a fixed normal the ribbon lies in the plane the normal is at right
// angles to, whatever the camera: each width vector is at right angles to the
// normal and, at the ends, to the segment; inner points are mitred within the
// plane. No caps, and both sides show.
TEST_F(ChainTest, FixedNormalLaysTheRibbonInThePlane)
{
	const vector3df points[] = {vector3df(-6, 2, 10), vector3df(-2, 2, 14), vector3df(2, 2, 10),
	    vector3df(6, 2, 16), vector3df(6, 2, 16), vector3df(9, 2, 20)};
	for (const vector3df& p : points)
		Chain->addPoint(p, 2.f);
	ASSERT_TRUE(Chain->setFacing(scene::EBF_FIXED_NORMAL, vector3df(0, 5, 0)));
	EXPECT_EQ(Chain->getFacingAxis(), vector3df(0, 1, 0));
	const SFacingView views[] = {{vector3df(0, 0, 0), vector3df(0, 0, 1), vector3df(0, 1, 0)},
	    {vector3df(0, 40, 12), vector3df(0, 2, 12), vector3df(0, 0, 1)},
	    {vector3df(3, -20, 0), vector3df(0, 2, 12), vector3df(0, 1, 0)}};
	std::vector<vector3df> first;
	for (const SFacingView& view : views)
	{
		SCOPED_TRACE("camera at " + std::to_string(view.Camera.Y));
		beamtest::aimCamera(Scene.Camera, view.Camera, view.Target, view.Up);
		ASSERT_TRUE(renderChain());
		const u32 n = Chain->getPointCount();
		for (u32 i = 0; i < n; ++i)
		{
			const vector3df width = edge(i, 1) - edge(i, 0);
			EXPECT_NEAR(width.Y, 0.f, 1e-5f) << "point " << i;
			EXPECT_TRUE(beamtest::isNear((edge(i, 0) + edge(i, 1)) * 0.5f, points[i]));
			EXPECT_GE(width.getLength(), 2.f - 1e-4f);
			EXPECT_EQ(Chain->getVertices()[4 + 2 * i].Normal, vector3df(0, 1, 0));
		}
		const vector3df firstWidth = edge(0, 1) - edge(0, 0);
		EXPECT_NEAR(firstWidth.dotProduct(points[1] - points[0]), 0.f, 1e-4f);
		EXPECT_NEAR(firstWidth.getLength(), 2.f, 1e-5f);
		const vector3df lastWidth = edge(n - 1, 1) - edge(n - 1, 0);
		EXPECT_NEAR(lastWidth.dotProduct(points[n - 1] - points[n - 2]), 0.f, 1e-4f);
		// The repeated point's segment takes the one before it: point 3 is
		// not mitred, its width across that segment.
		EXPECT_NEAR((edge(3, 1) - edge(3, 0)).dotProduct(points[3] - points[2]), 0.f, 1e-4f);
		EXPECT_NEAR((edge(3, 1) - edge(3, 0)).getLength(), 2.f, 1e-5f);
		std::vector<vector3df> edges;
		for (u32 i = 0; i < 2 * n; ++i)
			edges.push_back(Chain->getVertices()[4 + i].Pos);
		if (first.empty())
			first = edges;
		EXPECT_EQ(edges, first) << "the same ribbon from every camera";

		const SRecordedCall* call = primitives();
		ASSERT_NE(call, nullptr);
		EXPECT_EQ(call->PrimitiveCount, 2u * (n - 1)) << "no caps";
		for (const SRecordedCall& c : Scene.Driver->getCalls())
		{
			if (c.Kind == SRecordedCall::MATERIAL)
			{
				EXPECT_FALSE(c.Material.BackfaceCulling);
			}
		}
	}
	// Back to the camera: the caps and the material's culling return.
	ASSERT_TRUE(Chain->setFacing(scene::EBF_CAMERA));
	ASSERT_TRUE(renderChain());
	EXPECT_EQ(primitives()->PrimitiveCount, 4u + 2u * 5u);
	for (const SRecordedCall& c : Scene.Driver->getCalls())
	{
		if (c.Kind == SRecordedCall::MATERIAL)
		{
			EXPECT_TRUE(c.Material.BackfaceCulling);
		}
	}
}

// A chain along its normal has no direction in the plane, and still draws
// finite vertices of its thickness within the plane.
TEST_F(ChainTest, FixedNormalAlongTheChainStaysInThePlane)
{
	Chain->addPoint(vector3df(0, 0, 10), 2.f);
	Chain->addPoint(vector3df(0, 5, 10), 2.f);
	ASSERT_TRUE(Chain->setFacing(scene::EBF_FIXED_NORMAL, vector3df(0, 1, 0)));
	ASSERT_TRUE(renderChain());
	for (u32 i = 0; i < 2; ++i)
	{
		const vector3df width = edge(i, 1) - edge(i, 0);
		EXPECT_TRUE(beamtest::isFinite(width));
		EXPECT_NEAR(width.Y, 0.f, 1e-6f);
		EXPECT_NEAR(width.getLength(), 2.f, 1e-5f);
	}
}

// Along the chain's own axis: each point spans half its thickness either
// side along the axis, turned with the chain (its scale taken out).
TEST_F(ChainTest, FollowedAxisSpansAlongTheChainsAxis)
{
	Chain->addPoint(vector3df(0, 0, 0), 2.f);
	Chain->addPoint(vector3df(4, 0, 0), 3.f);
	Chain->addPoint(vector3df(8, 1, 0), 1.f);
	ASSERT_TRUE(Chain->setFacing(scene::EBF_FOLLOWED_AXIS, vector3df(0, 0, 1)));
	Chain->setPosition(vector3df(0, 0, 20));
	Chain->setRotation(vector3df(90, 0, 0)); // +z turns to -y
	Chain->setScale(vector3df(2, 3, 4));
	ASSERT_TRUE(renderChain());
	const vector3df axis(0, -1, 0);
	const f32 sizes[] = {2.f, 3.f, 1.f};
	for (u32 i = 0; i < 3; ++i)
	{
		SCOPED_TRACE("point " + std::to_string(i));
		EXPECT_TRUE(beamtest::isNear(edge(i, 1) - edge(i, 0), axis * sizes[i], 1e-4f));
	}
	EXPECT_EQ(primitives()->PrimitiveCount, 2u * 2u) << "no caps";
}

// A facing or an axis the chain cannot use changes nothing.
TEST_F(ChainTest, RefusedFacingChangesNothing)
{
	ASSERT_TRUE(Chain->setFacing(scene::EBF_FIXED_NORMAL, vector3df(1e-30f, 0, 0)));
	EXPECT_EQ(Chain->getFacingAxis(), vector3df(1, 0, 0));
	const f32 nan = std::numeric_limits<f32>::quiet_NaN();
	EXPECT_FALSE(Chain->setFacing(scene::EBF_CAMERA, vector3df(0, 0, 0)));
	EXPECT_FALSE(Chain->setFacing(scene::EBF_FOLLOWED_AXIS, vector3df(nan, 1, 0)));
	EXPECT_FALSE(Chain->setFacing(
	    scene::EBF_FOLLOWED_AXIS, vector3df(std::numeric_limits<f32>::infinity(), 0, 0)));
	EXPECT_FALSE(Chain->setFacing(static_cast<scene::E_BEAM_FACING>(3)));
	EXPECT_EQ(Chain->getFacing(), scene::EBF_FIXED_NORMAL);
	EXPECT_EQ(Chain->getFacingAxis(), vector3df(1, 0, 0));
	ASSERT_TRUE(Chain->setFacing(scene::EBF_FIXED_NORMAL, vector3df(3e38f, 3e38f, 0)));
	EXPECT_TRUE(beamtest::isNear(Chain->getFacingAxis(), vector3df(1, 1, 0) / std::sqrt(2.f)));
	// A subnormal axis still has a direction.
	ASSERT_TRUE(Chain->setFacing(scene::EBF_FOLLOWED_AXIS, vector3df(0, 0, -1e-40f)));
	EXPECT_EQ(Chain->getFacingAxis(), vector3df(0, 0, -1));
}

// Points a subnormal distance apart give finite vertices in every facing.
TEST_F(ChainTest, TinySegmentsStayFiniteInEveryFacing)
{
	Chain->addPoint(vector3df(0, 0, 10), 1.f);
	Chain->addPoint(vector3df(1e-40f, 0, 10), 1.f);
	Chain->addPoint(vector3df(1e-40f, 2e-40f, 10), 1.f);
	for (const scene::E_BEAM_FACING facing :
	    {scene::EBF_CAMERA, scene::EBF_FIXED_NORMAL, scene::EBF_FOLLOWED_AXIS})
	{
		ASSERT_TRUE(Chain->setFacing(facing, vector3df(0, 0, 1)));
		ASSERT_TRUE(renderChain()) << "facing " << facing;
		for (u32 i = 0; i < Chain->getVertexCount(); ++i)
		{
			EXPECT_TRUE(beamtest::isFinite(Chain->getVertices()[i].Pos)) << "facing " << facing;
			EXPECT_TRUE(beamtest::isFinite(Chain->getVertices()[i].Normal)) << "facing " << facing;
		}
	}
}

} // end anonymous namespace
