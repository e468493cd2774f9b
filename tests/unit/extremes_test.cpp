// Drawing at the extremes of what the nodes take, on the real engine with its
// null driver: thicknesses up to the largest a chain accepts at its sharpest
// turns, and beams far longer than their texture. Whatever a node draws, every
// position and texture coordinate it hands the driver is finite.
#include <gtest/gtest.h>

#include "BeamTestScene.h"
#include "CBeamChainSceneNode.h"
#include "CBeamLightningSceneNode.h"
#include "CBeamSceneNode.h"
#include "CBeamSetSceneNode.h"
#include "CBeamTrailSceneNode.h"

#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>
#include <tuple>

using namespace irr;
using core::vector3df;
using scene::E_BEAM_TEXTURE_MODE;
using video::SRecordedCall;

namespace
{

//! A number for a test's name: 9.5e+37 as 9p5e37, 179.99 as 179p99.
std::string nameOf(f32 value)
{
	char text[32];
	std::snprintf(text, sizeof(text), "%.7g", static_cast<double>(value));
	std::string name;
	for (const char* c = text; *c; ++c)
		if (*c == '.')
			name += 'p';
		else if (*c != '+')
			name += *c;
	return name;
}

class ExtremesTest : public ::testing::Test
{
protected:
	//! The triangle list the last render handed the driver, or null.
	const SRecordedCall* drawn() const
	{
		for (const SRecordedCall& call : Scene.Driver->getCalls())
			if (call.Kind == SRecordedCall::PRIMITIVES)
				return &call;
		return nullptr;
	}

	//! Brings node up to date, forgets the calls and draws it.
	void render(scene::ISceneNode* node)
	{
		node->updateAbsolutePosition();
		Scene.Driver->clear();
		node->render();
	}

	//! Expects every position of the drawn triangle list finite, and every
	//! position and texture coordinate of the node's count vertices.
	void expectFinite(const video::S3DVertex* vertices, u32 count) const
	{
		const SRecordedCall* call = drawn();
		ASSERT_NE(call, nullptr) << "drawn";
		for (size_t i = 0; i < call->Positions.size(); ++i)
			ASSERT_TRUE(beamtest::isFinite(call->Positions[i]))
			    << "vertex " << i << " at " << call->Positions[i].X << " " << call->Positions[i].Y
			    << " " << call->Positions[i].Z;
		ASSERT_NE(vertices, nullptr);
		for (u32 i = 0; i < count; ++i)
		{
			const video::S3DVertex& v = vertices[i];
			ASSERT_TRUE(beamtest::isFinite(v.Pos)) << "vertex " << i;
			ASSERT_TRUE(std::isfinite(v.TCoords.X) && std::isfinite(v.TCoords.Y))
			    << "vertex " << i << " at u " << v.TCoords.X << ", v " << v.TCoords.Y;
		}
	}

	beamtest::CBeamRenderScene Scene;
};

// ---------------------------------------------------------------------------
// Thick ribbons at sharp turns.

//! The node drawing three points that turn at the middle one.
enum class ERibbon
{
	Chain,
	//! A chain in a picture twice as wide as the camera's aspect.
	ChainStretched,
	ChainFixedNormal,
	ChainFollowedAxis,
	Trail,
	TrailSmoothed,
	TrailFollowedAxis
};

constexpr const char* RibbonNames[] = {"Chain", "ChainStretched", "ChainFixedNormal",
    "ChainFollowedAxis", "Trail", "TrailSmoothed", "TrailFollowedAxis"};

//! Where the turn lies, and how long its legs are.
struct SPlace
{
	const char* Name;
	vector3df Point;
	f32 Leg;
};

const SPlace Places[] = {
    {"Near", {0.f, 0.f, 20.f}, 5.f},
    // Far out, the legs long, every corner within the largest coordinate.
    {"Far", {4e37f, -4e37f, 5e37f}, 4e36f},
};

using TurnCase = std::tuple<ERibbon, f32, f32, u32>;

class ThickTurns : public ExtremesTest, public ::testing::WithParamInterface<TurnCase>
{
};

// Every vertex finite, and drawn, for thicknesses up to just below the largest
// a chain takes, turning by up to straight back, near the camera and far away.
TEST_P(ThickTurns, DrawOnlyFiniteVertices)
{
	const ERibbon ribbon = std::get<0>(GetParam());
	const f32 size = std::get<1>(GetParam());
	const f32 turn = std::get<2>(GetParam()) * core::DEGTORAD;
	const SPlace& place = Places[std::get<3>(GetParam())];
	// The legs in the picture's plane, the second shorter, so that straight
	// back does not end on the first point.
	const vector3df before = place.Point - vector3df(place.Leg, 0.f, 0.f);
	const vector3df after =
	    place.Point + vector3df(std::cos(turn), std::sin(turn), 0.f) * (0.6f * place.Leg);
	const vector3df points[] = {before, place.Point, after};

	scene::CBeamChainSceneNodeBase* node = nullptr;
	if (ribbon == ERibbon::Trail || ribbon == ERibbon::TrailSmoothed ||
	    ribbon == ERibbon::TrailFollowedAxis)
	{
		scene::ISceneNode* followed = Scene.Smgr->addEmptySceneNode();
		auto* trail = beamtest::handToParent(
		    new scene::CBeamTrailSceneNode(Scene.Smgr->getRootSceneNode(), Scene.Smgr, followed));
		trail->setSize(size, size);
		trail->setSegmentLength(1e-3f);
		trail->setLifetime(1000000);
		if (ribbon == ERibbon::TrailSmoothed)
		{
			ASSERT_TRUE(trail->setSmoothing(4));
		}
		if (ribbon == ERibbon::TrailFollowedAxis)
		{
			ASSERT_TRUE(trail->setFacing(scene::EBF_FOLLOWED_AXIS, vector3df(0, 0, 1)));
		}
		for (u32 k = 0; k < 3; ++k)
		{
			followed->setPosition(points[k]);
			followed->updateAbsolutePosition();
			trail->OnAnimate(10 * k);
		}
		ASSERT_GE(trail->getPointCount(), 3u);
		node = trail;
	}
	else
	{
		auto* chain = beamtest::handToParent(
		    new scene::CBeamChainSceneNode(Scene.Smgr->getRootSceneNode(), Scene.Smgr));
		for (const vector3df& p : points)
			chain->addPoint(p, size);
		if (ribbon == ERibbon::ChainFixedNormal)
		{
			ASSERT_TRUE(chain->setFacing(scene::EBF_FIXED_NORMAL, vector3df(0, 0, 1)));
		}
		if (ribbon == ERibbon::ChainFollowedAxis)
		{
			ASSERT_TRUE(chain->setFacing(scene::EBF_FOLLOWED_AXIS, vector3df(1, 1, 0)));
		}
		if (ribbon == ERibbon::ChainStretched)
			Scene.Driver->setViewPort(core::rect<s32>(0, 0, 512, 256));
		node = chain;
	}
	render(node);
	expectFinite(node->getVertices(), node->getVertexCount());
}

INSTANTIATE_TEST_SUITE_P(Table, ThickTurns,
    ::testing::Combine(::testing::Values(ERibbon::Chain, ERibbon::ChainStretched,
                           ERibbon::ChainFixedNormal, ERibbon::ChainFollowedAxis, ERibbon::Trail,
                           ERibbon::TrailSmoothed, ERibbon::TrailFollowedAxis),
        // Thicknesses up to the largest a chain draws (below 1e38).
        ::testing::Values(1e30f, 2e32f, 1e36f, 9.5e37f, 9.99e37f),
        // Turns in degrees, up to straight back.
        ::testing::Values(90.f, 151.f, 170.f, 179.f, 179.99f, 179.9999f, 180.f),
        ::testing::Values(0u, 1u)),
    [](const ::testing::TestParamInfo<TurnCase>& info)
    {
	    return std::string(RibbonNames[static_cast<int>(std::get<0>(info.param))]) + "_Size" +
	           nameOf(std::get<1>(info.param)) + "_Turn" + nameOf(std::get<2>(info.param)) + "_" +
	           Places[std::get<3>(info.param)].Name;
    });

using BoltCase = std::tuple<f32, f32, u32>;

class ThickBolts : public ExtremesTest, public ::testing::WithParamInterface<BoltCase>
{
};

// A jagged bolt turns sharply at many of its points: drawn as thick as a
// chain may be, every vertex is finite.
TEST_P(ThickBolts, DrawOnlyFiniteVertices)
{
	const f32 size = std::get<0>(GetParam());
	const f32 jitter = std::get<1>(GetParam());
	const SPlace& place = Places[std::get<2>(GetParam())];
	auto* bolt = beamtest::handToParent(
	    new scene::CBeamLightningSceneNode(Scene.Smgr->getRootSceneNode(), Scene.Smgr));
	bolt->setEnds(place.Point, place.Point + vector3df(0.f, 2.f * place.Leg, 0.f));
	ASSERT_TRUE(bolt->setSegments(scene::CBeamLightningSceneNode::MaxSegments));
	ASSERT_TRUE(bolt->setJitter(jitter));
	ASSERT_TRUE(bolt->setBranches(4, 0.5f));
	bolt->setSize(size);
	bolt->setInterval(10);
	for (u32 t = 0; t < 80; t += 10)
	{
		SCOPED_TRACE("bolt at " + std::to_string(t) + " ms");
		bolt->OnAnimate(t);
		render(bolt);
		expectFinite(bolt->getVertices(), bolt->getVertexCount());
	}
}

INSTANTIATE_TEST_SUITE_P(Table, ThickBolts,
    ::testing::Combine(::testing::Values(1e33f, 1e36f, 9.99e37f), ::testing::Values(0.1f, 0.5f),
        ::testing::Values(0u, 1u)),
    [](const ::testing::TestParamInfo<BoltCase>& info)
    {
	    return "Size" + nameOf(std::get<0>(info.param)) + "_Jitter" +
	           nameOf(std::get<1>(info.param)) + "_" + Places[std::get<2>(info.param)].Name;
    });

// ---------------------------------------------------------------------------
// Texture coordinates of beams far longer than their texture.

enum class ETextured
{
	Beam,
	Set,
	Chain
};

constexpr const char* TexturedNames[] = {"Beam", "Set", "Chain"};

//! A straight beam of a length along x at depth 20, with a texture length.
struct STextureCase
{
	const char* Name;
	f32 Length;
	f32 TextureLength;
};

constexpr STextureCase TextureCases[] = {
    {"Plain", 10.f, 1.f},
    // Far more repeats than a float holds.
    {"SubnormalTextureLength", 10.f, 1e-40f},
    {"TinyTextureLength", 1e4f, 1e-35f},
    // Longer than a float's square reaches.
    {"LongerThanItsSquare", 2e19f, 1.f},
    {"LongestBeam", 1.9e38f, 1.f},
    {"LongestBeamSubnormalTexture", 1.9e38f, 1e-45f},
};

using TextureCase = std::tuple<ETextured, E_BEAM_TEXTURE_MODE, u32>;

class LongTextures : public ExtremesTest, public ::testing::WithParamInterface<TextureCase>
{
};

// Every texture coordinate each node hands the driver is finite, in every mode.
TEST_P(LongTextures, AreFinite)
{
	const ETextured node = std::get<0>(GetParam());
	const E_BEAM_TEXTURE_MODE mode = std::get<1>(GetParam());
	const STextureCase& c = TextureCases[std::get<2>(GetParam())];
	const vector3df start(-0.5f * c.Length, 0.f, 20.f);
	const vector3df end(0.5f * c.Length, 1.f, 20.f);
	scene::CBeamSceneNodeBase* drawnNode = nullptr;
	scene::CBeamSceneNode* beam = nullptr;
	scene::CBeamSetSceneNode* set = nullptr;
	scene::CBeamChainSceneNode* chain = nullptr;
	switch (node)
	{
	case ETextured::Beam:
		beam = Scene.addBeam(start, end, 1.f);
		drawnNode = beam;
		break;
	case ETextured::Set:
		set = beamtest::handToParent(
		    new scene::CBeamSetSceneNode(Scene.Smgr->getRootSceneNode(), Scene.Smgr));
		set->addBeam(start, end, 1.f);
		set->addBeam(start * 0.5f, end * 0.5f, 1.f);
		drawnNode = set;
		break;
	case ETextured::Chain:
		chain = beamtest::handToParent(
		    new scene::CBeamChainSceneNode(Scene.Smgr->getRootSceneNode(), Scene.Smgr));
		chain->addPoint(start, 1.f);
		chain->addPoint((start + end) * 0.5f, 1.f);
		chain->addPoint(end, 1.f);
		drawnNode = chain;
		break;
	}
	drawnNode->setTextureMode(mode);
	drawnNode->setTextureLength(c.TextureLength);
	ASSERT_EQ(drawnNode->getTextureLength(), c.TextureLength);
	drawnNode->setTextureOffset(0.25f);
	render(drawnNode);
	if (beam)
		expectFinite(beam->getVertices(), scene::beam::BeamVertexCount);
	else if (set)
		expectFinite(set->getVertices(), set->getBeamCount() * set->getBeamVertexCount());
	else
		expectFinite(chain->getVertices(), chain->getVertexCount());
}

INSTANTIATE_TEST_SUITE_P(Table, LongTextures,
    ::testing::Combine(::testing::Values(ETextured::Beam, ETextured::Set, ETextured::Chain),
        ::testing::Values(scene::EBTM_TILE, scene::EBTM_STRETCH),
        ::testing::Range(0u, static_cast<u32>(std::size(TextureCases)))),
    [](const ::testing::TestParamInfo<TextureCase>& info)
    {
	    return std::string(TexturedNames[static_cast<int>(std::get<0>(info.param))]) +
	           (std::get<1>(info.param) == scene::EBTM_TILE ? "_Tile_" : "_Stretch_") +
	           TextureCases[std::get<2>(info.param)].Name;
    });

} // end anonymous namespace
