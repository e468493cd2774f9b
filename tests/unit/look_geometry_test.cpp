// The looks in the vertices: texture coordinates, colours and corner
// distances of the beam node for each texture mode and setting, what it
// draws without caps, thicknesses in pixels; and the beam set drawing each
// beam with a look exactly as a beam node with that look does.
#include <gtest/gtest.h>

#include "BeamGeometry.h"
#include "BeamTestScene.h"
#include "CBeamSceneNode.h"
#include "CBeamSetSceneNode.h"

#include <cmath>
#include <random>
#include <string>
#include <vector>

using namespace irr;
using beamtest::isFinite;
using core::vector3df;
using scene::SBeamPoint;

namespace
{

const video::SColor Red(0xFFFF0000);
const video::SColor FadedBlue(0x200000FF);

//! The standard view (see geometry_test.cpp): the camera at the origin looking
//! along +z with up +y, a 90 degree perspective, a 512 x 512 viewport. A beam
//! along +x has the side offset (1, 0, 0), the downward one (0, -1, 0) and the
//! strip's direction (0, -1, 0) at each end.
const vector3df Side(1, 0, 0);
const vector3df Down(0, -1, 0);
const vector3df Strip(0, -1, 0);

//! World units of one pixel at depth z of the standard view: 2 z / (1 * 512).
constexpr f32 pixelAt(f32 depth)
{
	return 2.f * depth / 512.f;
}

struct SLookCase
{
	const char* Name;
	vector3df Start;
	vector3df End;
	f32 StartSize;
	f32 EndSize;
	scene::E_BEAM_TEXTURE_MODE Mode;
	f32 TextureLength;
	f32 TextureOffset;
	bool Caps;
	bool Pixels;
	//! Scale of the beam's parent: the beam's local ends are Start and End divided by it.
	f32 ParentScale;
	//! Expected half thickness at each end in world units, and the strip's u there.
	f32 HalfStart;
	f32 HalfEnd;
	f32 StartU;
	f32 EndU;
};

void PrintTo(const SLookCase& c, std::ostream* out)
{
	*out << c.Name;
}

const vector3df P(0, 0, 10);
const vector3df E(5, 0, 10);
constexpr auto Middle = scene::EBTM_MIDDLE_COLUMN;
constexpr auto Stretch = scene::EBTM_STRETCH;
constexpr auto Tile = scene::EBTM_TILE;

const SLookCase LookCases[] = {
    {"Default", P, E, 2, 2, Middle, 1, 0, true, false, 1, 1, 1, 0.5f, 0.5f},
    {"MiddleIgnoresTheOffset", P, E, 2, 2, Middle, 1, 0.25f, true, false, 1, 1, 1, 0.5f, 0.5f},
    {"Stretch", P, E, 2, 2, Stretch, 1, 0, true, false, 1, 1, 1, 0, 1},
    {"StretchOffset", P, E, 2, 2, Stretch, 7, 0.25f, true, false, 1, 1, 1, 0.25f, 1.25f},
    {"StretchHugeOffset", P, E, 2, 2, Stretch, 1, 1e6f + 0.5f, true, false, 1, 1, 1, 0.5f, 1.5f},
    {"Tile", P, E, 2, 2, Tile, 2, 0, true, false, 1, 1, 1, 0, 2.5f},
    {"TileOffset", P, E, 2, 2, Tile, 2, 0.75f, true, false, 1, 1, 1, 0.75f, 3.25f},
    {"TileInWorldUnitsUnderAScaledParent", P, E, 2, 2, Tile, 2, 0, true, false, 2, 1, 1, 0, 2.5f},
    {"Taper", P, E, 2, 6, Middle, 1, 0, true, false, 1, 1, 3, 0.5f, 0.5f},
    {"TaperToAPoint", P, E, 4, 1e-30f, Stretch, 1, 0, true, false, 1, 2, 0.5e-30f, 0, 1},
    {"NoCaps", P, E, 2, 4, Tile, 5, 0, false, false, 1, 1, 2, 0, 1},
    {"Pixels", P, E, 4, 8, Middle, 1, 0, true, true, 1, 2 * pixelAt(10), 4 * pixelAt(10), 0.5f,
        0.5f},
    {"PixelsReceding", P, vector3df(5, 0, 30), 4, 4, Middle, 1, 0, true, true, 1, 2 * pixelAt(10),
        2 * pixelAt(30), 0.5f, 0.5f},
    {"PixelsUnderAScaledParent", P, E, 4, 4, Middle, 1, 0, true, true, 3, 2 * pixelAt(10),
        2 * pixelAt(10), 0.5f, 0.5f},
    // Behind the near plane (at depth 1) an end takes the near plane's scale.
    {"PixelsEndBehindTheNearPlane", P, vector3df(5, 0, -10), 4, 4, Middle, 1, 0, true, true, 1,
        2 * pixelAt(10), 2 * pixelAt(1), 0.5f, 0.5f},
    {"PixelsEndOnTheCamera", P, vector3df(0, 0, 0), 4, 4, Middle, 1, 0, true, true, 1,
        2 * pixelAt(10), 2 * pixelAt(1), 0.5f, 0.5f},
    {"EverySetting", P, vector3df(5, 0, 30), 6, 2, Tile, 4, 0.5f, false, true, 1, 3 * pixelAt(10),
        pixelAt(30), 0.5f, 0.5f + 20.6155281f / 4},
};

template <typename Node> void applyLook(Node& node, const SLookCase& c)
{
	node.setTextureMode(c.Mode);
	node.setTextureLength(c.TextureLength);
	node.setTextureOffset(c.TextureOffset);
	node.setCaps(c.Caps);
	node.setSizeInPixels(c.Pixels);
}

class LookGeometry : public ::testing::TestWithParam<SLookCase>
{
protected:
	beamtest::CBeamRenderScene Scene;
};

TEST_P(LookGeometry, CornersTextureAndColoursOfEachEnd)
{
	const SLookCase& c = GetParam();
	scene::ISceneNode* parent = Scene.Smgr->addEmptySceneNode();
	parent->setScale(vector3df(c.ParentScale));
	parent->updateAbsolutePosition();
	auto* beam = beamtest::handToParent(new scene::CBeamSceneNode(
	    parent, Scene.Smgr, -1, c.Start / c.ParentScale, c.End / c.ParentScale, c.StartSize));
	beam->setEndSize(c.EndSize);
	beam->setColor(Red, FadedBlue);
	applyLook(*beam, c);
	ASSERT_TRUE(Scene.renderBeam(beam));
	const video::S3DVertex* v = beam->getVertices();

	const f32 hs = c.HalfStart;
	const f32 he = c.HalfEnd;
	const vector3df& p = c.Start;
	const vector3df& e = c.End;
	const vector3df expected[12] = {p + Side * hs + Down * hs, p + Side * hs - Down * hs,
	    p - Side * hs - Down * hs, p - Side * hs + Down * hs, p - Strip * hs, p + Strip * hs,
	    e - Strip * he, e + Strip * he, e + Side * he + Down * he, e + Side * he - Down * he,
	    e - Side * he - Down * he, e - Side * he + Down * he};
	const f32 tolerance = 1e-5f * std::max(1.f, std::max(hs, he) * 4.f);
	for (u32 i = 0; i < 12; ++i)
	{
		SCOPED_TRACE("vertex " + std::to_string(i));
		ASSERT_TRUE(isFinite(v[i].Pos));
		EXPECT_TRUE(beamtest::isNear(v[i].Pos, expected[i], tolerance))
		    << v[i].Pos.X << ", " << v[i].Pos.Y << ", " << v[i].Pos.Z;
		EXPECT_EQ(v[i].Normal, vector3df(0, 0, -1));
		EXPECT_EQ(v[i].Color, i < 6 ? Red : FadedBlue);
		const bool strip = i >= 4 && i < 8;
		const f32 u = !strip ? scene::beam::BeamTexCoords[i][0] : i < 6 ? c.StartU : c.EndU;
		EXPECT_NEAR(v[i].TCoords.X, u, 1e-5f);
		EXPECT_EQ(v[i].TCoords.Y, scene::beam::BeamTexCoords[i][1]);
	}
	// The corners' distances from their ends: half the thickness across,
	// times the square root of two to a cap's corner.
	EXPECT_NEAR(v[0].Pos.getDistanceFrom(p), hs * std::sqrt(2.f), tolerance);
	EXPECT_NEAR(v[10].Pos.getDistanceFrom(e), he * std::sqrt(2.f), tolerance);
	EXPECT_NEAR(v[5].Pos.getDistanceFrom(v[4].Pos), 2 * hs, tolerance);
	EXPECT_NEAR(v[7].Pos.getDistanceFrom(v[6].Pos), 2 * he, tolerance);

	// The caps' four triangles are drawn with caps only; the strip's two always.
	u32 triangles = 0;
	for (const video::SRecordedCall& call : Scene.Driver->getCalls())
		if (call.Kind == video::SRecordedCall::PRIMITIVES)
		{
			triangles = call.PrimitiveCount;
			const u32 first = c.Caps ? 0 : 12;
			ASSERT_EQ(call.Indices.size(), 18 - first);
			for (u32 k = 0; k < call.Indices.size(); ++k)
				EXPECT_EQ(call.Indices[k], scene::beam::BeamIndices[first + k]) << "index " << k;
		}
	EXPECT_EQ(triangles, c.Caps ? 6u : 2u);
}

INSTANTIATE_TEST_SUITE_P(Cases, LookGeometry, ::testing::ValuesIn(LookCases),
    [](const ::testing::TestParamInfo<SLookCase>& info) { return std::string(info.param.Name); });

TEST(LookGeometryWireframe, WithoutCapsTheOverlayDrawsTheStripAlone)
{
	beamtest::CBeamRenderScene scene;
	scene::CBeamSceneNode* beam = scene.addBeam(P, E, 2.f);
	beam->setCaps(false);
	beam->setDebugDataVisible(scene::EDS_MESH_WIRE_OVERLAY);
	ASSERT_TRUE(scene.renderBeam(beam));
	u32 lists = 0;
	for (const video::SRecordedCall& call : scene.Driver->getCalls())
		if (call.Kind == video::SRecordedCall::PRIMITIVES)
		{
			++lists;
			EXPECT_EQ(call.PrimitiveCount, 2u);
		}
	EXPECT_EQ(lists, 2u);
}

TEST(LookGeometryMode, BackToTheMiddleColumnRestoresItsCoordinates)
{
	beamtest::CBeamRenderScene scene;
	scene::CBeamSceneNode* beam = scene.addBeam(P, E, 2.f);
	beam->setTextureMode(scene::EBTM_TILE);
	ASSERT_TRUE(scene.renderBeam(beam));
	EXPECT_EQ(beam->getVertices()[6].TCoords.X, 5.f);
	beam->setTextureMode(scene::EBTM_MIDDLE_COLUMN);
	ASSERT_TRUE(scene.renderBeam(beam));
	for (u32 i = 0; i < 12; ++i)
		EXPECT_EQ(beam->getVertices()[i].TCoords,
		    core::vector2df(scene::beam::BeamTexCoords[i][0], scene::beam::BeamTexCoords[i][1]))
		    << "vertex " << i;
}

TEST(LookGeometryPixels, AnOrthogonalCameraScalesEveryDepthAlike)
{
	// 100 units across the 512-pixel viewport: 100 / 512 units a pixel at any depth.
	beamtest::CBeamRenderScene scene;
	core::matrix4 projection;
	projection.buildProjectionMatrixOrthoLH(100.f, 100.f, 1.f, 1000.f);
	scene.Camera->setProjectionMatrix(projection, true);
	beamtest::aimCamera(scene.Camera, vector3df(0, 0, 0), vector3df(0, 0, 1), vector3df(0, 1, 0));
	scene::CBeamSceneNode* beam = scene.addBeam(vector3df(0, 0, 10), vector3df(5, 0, 400), 4.f);
	beam->setSizeInPixels(true);
	ASSERT_TRUE(scene.renderBeam(beam));
	const f32 half = 2.f * 100.f / 512.f;
	const video::S3DVertex* v = beam->getVertices();
	EXPECT_NEAR(v[5].Pos.getDistanceFrom(v[4].Pos), 2.f * half, 1e-5f);
	EXPECT_NEAR(v[7].Pos.getDistanceFrom(v[6].Pos), 2.f * half, 1e-5f);
	EXPECT_NEAR(v[0].Pos.getDistanceFrom(vector3df(0, 0, 10)), half * std::sqrt(2.f), 1e-5f);
	EXPECT_NEAR(v[8].Pos.getDistanceFrom(vector3df(5, 0, 400)), half * std::sqrt(2.f), 1e-5f);
}

//! A set of beams with ends that differ, and beam nodes standing for them, for every look.
class LookSetAgainstNodes : public ::testing::TestWithParam<SLookCase>
{
protected:
	beamtest::CBeamRenderScene Scene;
};

TEST_P(LookSetAgainstNodes, EachBeamAsABeamNodeWithTheSameLook)
{
	const SLookCase& c = GetParam();
	std::mt19937 random(20261224);
	std::uniform_real_distribution<f32> coordinate(-30.f, 30.f);
	std::uniform_real_distribution<f32> depth(-5.f, 60.f);
	std::uniform_real_distribution<f32> size(0.1f, 8.f);
	std::uniform_int_distribution<u32> color;

	scene::ISceneNode* parent = Scene.Smgr->addEmptySceneNode();
	parent->setScale(vector3df(c.ParentScale));
	parent->setRotation(vector3df(10, 20, 30));
	auto* set = beamtest::handToParent(new scene::CBeamSetSceneNode(parent, Scene.Smgr));
	applyLook(*set, c);
	std::vector<scene::CBeamSceneNode*> nodes;
	for (u32 i = 0; i < 70; ++i)
	{
		const SBeamPoint start{vector3df(coordinate(random), coordinate(random), depth(random)),
		    size(random), video::SColor(color(random))};
		// Every fourth beam has equal ends, as the older overloads give.
		const SBeamPoint end =
		    i % 4 == 0
		        ? SBeamPoint{vector3df(coordinate(random), coordinate(random), depth(random)),
		              start.Size, start.Color}
		        : SBeamPoint{vector3df(coordinate(random), coordinate(random), depth(random)),
		              size(random), video::SColor(color(random))};
		set->addBeam(start, end);
		auto* node = beamtest::handToParent(new scene::CBeamSceneNode(
		    set, Scene.Smgr, -1, start.Position, end.Position, start.Size));
		node->setEndSize(end.Size);
		node->setColor(start.Color, end.Color);
		applyLook(*node, c);
		node->setVisible(false); // drawn below, one at a time
		nodes.push_back(node);
	}
	parent->updateAbsolutePosition();
	set->updateAbsolutePosition();
	Scene.Driver->clear();
	set->render();
	u32 setTriangles = 0;
	u32 setVertices = 0;
	for (const video::SRecordedCall& call : Scene.Driver->getCalls())
		if (call.Kind == video::SRecordedCall::PRIMITIVES)
		{
			setTriangles += call.PrimitiveCount;
			setVertices = call.VertexCount;
		}
	EXPECT_EQ(setTriangles, nodes.size() * (c.Caps ? 6u : 2u));
	// Without caps a beam is its strip alone: the node's vertices 4-7 as 0-3.
	const u32 perBeam = set->getBeamVertexCount();
	const u32 firstOfNode = c.Caps ? 0 : scene::beam::StripFirstVertex;
	EXPECT_EQ(perBeam, c.Caps ? 12u : 4u);
	EXPECT_EQ(setVertices, nodes.size() * perBeam) << "the driver gets what is drawn";

	const video::S3DVertex* vertices = set->getVertices();
	for (u32 i = 0; i < nodes.size(); ++i)
	{
		SCOPED_TRACE("beam " + std::to_string(i));
		nodes[i]->updateAbsolutePosition();
		if (!Scene.renderBeam(nodes[i]))
			continue; // not drawn by the node: the set collapses it (see beam_set_test.cpp)
		const video::S3DVertex* single = nodes[i]->getVertices() + firstOfNode;
		for (u32 k = 0; k < perBeam; ++k)
		{
			const video::S3DVertex& v = vertices[perBeam * i + k];
			EXPECT_EQ(v.Pos, single[k].Pos) << "vertex " << k;
			EXPECT_EQ(v.Normal, single[k].Normal) << "vertex " << k;
			EXPECT_EQ(v.TCoords, single[k].TCoords) << "vertex " << k;
			EXPECT_EQ(v.Color, single[k].Color) << "vertex " << k;
		}
	}
}

INSTANTIATE_TEST_SUITE_P(Cases, LookSetAgainstNodes, ::testing::ValuesIn(LookCases),
    [](const ::testing::TestParamInfo<SLookCase>& info) { return std::string(info.param.Name); });

TEST(LookSetCaps, TurningCapsOffAndOnRewritesTheIndicesSortedOrNot)
{
	beamtest::CBeamRenderScene scene;
	auto* set = beamtest::handToParent(
	    new scene::CBeamSetSceneNode(scene.Smgr->getRootSceneNode(), scene.Smgr));
	for (u32 i = 0; i < 5; ++i)
	{
		const f32 z = 10.f + static_cast<f32>(i);
		set->addBeam(vector3df(0, 0, z), vector3df(1, 0, z), 1.f);
	}
	for (const bool sorted : {false, true})
		for (const bool caps : {false, true, false})
		{
			SCOPED_TRACE(std::string(sorted ? "sorted" : "in order") + (caps ? ", caps" : ""));
			set->setSortedBackToFront(sorted);
			set->setCaps(caps);
			set->updateAbsolutePosition();
			scene.Driver->clear();
			set->render();
			u32 triangles = 0;
			u32 vertices = 0;
			for (const video::SRecordedCall& call : scene.Driver->getCalls())
				if (call.Kind == video::SRecordedCall::PRIMITIVES)
				{
					triangles += call.PrimitiveCount;
					vertices = call.VertexCount;
				}
			EXPECT_EQ(triangles, caps ? 30u : 10u);
			EXPECT_EQ(vertices, caps ? 60u : 20u);
			// Each beam laid out again and drawn: its strip across the beam, on the x axis.
			const video::S3DVertex* strip =
			    set->getVertices() + (caps ? scene::beam::StripFirstVertex : 0);
			EXPECT_NE(strip[0].Pos.Y, strip[1].Pos.Y);
			EXPECT_EQ(strip[2].Pos.X, 1.f);
		}
}

} // end anonymous namespace
