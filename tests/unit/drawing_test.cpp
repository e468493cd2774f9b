// What render() asks of the video driver, and when it asks nothing.
#include <gtest/gtest.h>

#include "BeamGeometry.h"
#include "BeamTestScene.h"
#include "CBeamSceneNode.h"

#include <string>
#include <vector>

using namespace irr;
using core::vector3df;
using video::SRecordedCall;

namespace
{

//! What one expected call should carry.
enum EExpected
{
	WORLD_NODE,     // setTransform(ETS_WORLD, the node's absolute transformation)
	WORLD_IDENTITY, // setTransform(ETS_WORLD, identity)
	MATERIAL_BOX,   // setMaterial(default with Lighting off)
	MATERIAL_BEAM,  // setMaterial(the node's Material)
	MATERIAL_WIRE,  // setMaterial(default with Lighting off and Wireframe on)
	BOX,            // draw3DBox(Box, 0x00D0C398)
	TRIANGLES       // drawIndexedTriangleList(Vertices, 12, BeamIndices, 6)
};

struct CallsCase
{
	const char* Name;
	u32 DebugData;
	std::vector<EExpected> Calls;
};

//! Names the case in test output.
void PrintTo(const CallsCase& c, std::ostream* os)
{
	*os << c.Name;
}

class BeamDriverCalls : public ::testing::TestWithParam<CallsCase>
{
protected:
	beamtest::CBeamRenderScene Scene;
};

TEST_P(BeamDriverCalls, InOrderForTheDebugSetting)
{
	// A moved and turned node, so that its absolute transformation is not the identity.
	scene::CBeamSceneNode* beam = Scene.addBeam(vector3df(1, 2, 20), vector3df(4, 2, 20), 2.f);
	beam->setRotation(vector3df(0, 30, 10));
	beam->setMaterialType(video::EMT_TRANSPARENT_ALPHA_CHANNEL);
	beam->setDebugDataVisible(GetParam().DebugData);
	ASSERT_TRUE(Scene.renderBeam(beam));

	video::SMaterial boxMaterial;
	boxMaterial.Lighting = false;
	video::SMaterial wireMaterial;
	wireMaterial.Lighting = false;
	wireMaterial.Wireframe = true;

	const std::vector<SRecordedCall>& calls = Scene.Driver->getCalls();
	const std::vector<EExpected>& expected = GetParam().Calls;
	ASSERT_EQ(calls.size(), expected.size());
	// Beside them render() only reads the picture's size, once: the render
	// target's size, the window's and the viewport.
	EXPECT_EQ(Scene.Driver->getCallCount(), expected.size() + 3) << "no other driver operation";
	for (size_t i = 0; i < calls.size(); ++i)
	{
		SCOPED_TRACE("call " + std::to_string(i));
		const SRecordedCall& call = calls[i];
		switch (expected[i])
		{
		case WORLD_NODE:
			ASSERT_EQ(call.Kind, SRecordedCall::WORLD_TRANSFORM);
			EXPECT_EQ(call.Transform, beam->getAbsoluteTransformation());
			EXPECT_FALSE(call.Transform.isIdentity());
			break;
		case WORLD_IDENTITY:
			ASSERT_EQ(call.Kind, SRecordedCall::WORLD_TRANSFORM);
			EXPECT_TRUE(call.Transform.isIdentity());
			break;
		case MATERIAL_BOX:
			ASSERT_EQ(call.Kind, SRecordedCall::MATERIAL);
			EXPECT_TRUE(call.Material == boxMaterial);
			break;
		case MATERIAL_BEAM:
			ASSERT_EQ(call.Kind, SRecordedCall::MATERIAL);
			EXPECT_TRUE(call.Material == beam->getMaterial(0));
			break;
		case MATERIAL_WIRE:
			ASSERT_EQ(call.Kind, SRecordedCall::MATERIAL);
			EXPECT_TRUE(call.Material == wireMaterial);
			break;
		case BOX:
			ASSERT_EQ(call.Kind, SRecordedCall::BOX);
			EXPECT_EQ(call.Box.MinEdge, beam->getBoundingBox().MinEdge);
			EXPECT_EQ(call.Box.MaxEdge, beam->getBoundingBox().MaxEdge);
			EXPECT_EQ(call.Colour.color, 0x00D0C398u);
			break;
		case TRIANGLES:
			ASSERT_EQ(call.Kind, SRecordedCall::PRIMITIVES);
			EXPECT_EQ(call.VertexCount, 12u);
			EXPECT_EQ(call.PrimitiveCount, 6u);
			EXPECT_EQ(call.VertexType, video::EVT_STANDARD);
			EXPECT_EQ(call.PrimitiveType, scene::EPT_TRIANGLES);
			EXPECT_EQ(call.IndexType, video::EIT_16BIT);
			EXPECT_EQ(call.Indices, std::vector<u16>(std::begin(scene::beam::BeamIndices),
			                            std::end(scene::beam::BeamIndices)));
			ASSERT_EQ(call.Positions.size(), 12u);
			for (u32 v = 0; v < 12; ++v)
				EXPECT_EQ(call.Positions[v], beam->getVertices()[v].Pos) << "vertex " << v;
			break;
		}
	}
}

INSTANTIATE_TEST_SUITE_P(Cases, BeamDriverCalls,
    ::testing::Values(CallsCase{"Off", 0, {WORLD_IDENTITY, MATERIAL_BEAM, TRIANGLES}},
        CallsCase{
            "Box", 1, {WORLD_NODE, MATERIAL_BOX, BOX, WORLD_IDENTITY, MATERIAL_BEAM, TRIANGLES}},
        CallsCase{"Normals", 2, {WORLD_IDENTITY, MATERIAL_BEAM, TRIANGLES}},
        CallsCase{"Skeleton", 4, {WORLD_IDENTITY, MATERIAL_BEAM, TRIANGLES}},
        CallsCase{"Wire", 8, {WORLD_IDENTITY, MATERIAL_BEAM, TRIANGLES, MATERIAL_WIRE, TRIANGLES}},
        CallsCase{"BoxAndWire", 9,
            {WORLD_NODE, MATERIAL_BOX, BOX, WORLD_IDENTITY, MATERIAL_BEAM, TRIANGLES, MATERIAL_WIRE,
                TRIANGLES}},
        CallsCase{"HalfTransparency", 16, {WORLD_IDENTITY, MATERIAL_BEAM, TRIANGLES}},
        CallsCase{"Full", scene::EDS_FULL,
            {WORLD_NODE, MATERIAL_BOX, BOX, WORLD_IDENTITY, MATERIAL_BEAM, TRIANGLES, MATERIAL_WIRE,
                TRIANGLES}}),
    [](const ::testing::TestParamInfo<CallsCase>& info) { return std::string(info.param.Name); });

//! Renders a beam once so its vertices hold a drawn frame, then keeps a copy.
class BeamWithoutCameraOrDriver : public ::testing::Test
{
protected:
	void SetUp() override
	{
		Beam = Scene.addBeam(vector3df(0, 0, 10), vector3df(5, 0, 10), 2.f);
		ASSERT_TRUE(Scene.renderBeam(Beam));
		for (u32 i = 0; i < 12; ++i)
			Before[i] = Beam->getVertices()[i];
		Beam->setLine(vector3df(3, 3, 30), vector3df(-3, 1, 40)); // something new to draw
	}

	void expectVerticesUnchanged() const
	{
		for (u32 i = 0; i < 12; ++i)
		{
			EXPECT_EQ(Beam->getVertices()[i].Pos, Before[i].Pos) << "vertex " << i;
			EXPECT_EQ(Beam->getVertices()[i].Normal, Before[i].Normal) << "vertex " << i;
		}
	}

	beamtest::CBeamRenderScene Scene;
	scene::CBeamSceneNode* Beam = nullptr;
	video::S3DVertex Before[12];
};

TEST_F(BeamWithoutCameraOrDriver, NoActiveCameraDrawsNothing)
{
	Scene.Smgr->setActiveCamera(nullptr);
	Scene.renderBeam(Beam);
	EXPECT_EQ(Scene.Driver->getCallCount(), 0u);
	expectVerticesUnchanged();
}

TEST_F(BeamWithoutCameraOrDriver, NoDriverDrawsNothing)
{
	// A real scene manager with no driver at all; the beam moves into it.
	scene::ISceneManager* driverless =
	    scene::createSceneManager(nullptr, Scene.Device->getFileSystem(),
	        Scene.Device->getCursorControl(), Scene.Device->getGUIEnvironment());
	ASSERT_EQ(driverless->getVideoDriver(), nullptr);
	beamtest::addTestCamera(driverless, vector3df(0, 0, 0), vector3df(0, 0, 1));
	Beam->setParent(driverless->getRootSceneNode());
	ASSERT_NE(driverless->getActiveCamera(), nullptr);

	Scene.renderBeam(Beam);

	EXPECT_EQ(Scene.Driver->getCallCount(), 0u);
	expectVerticesUnchanged();
	Beam->remove();
	driverless->drop();
}

// Rotating the node or a parent swings the end point about the start point.
TEST(BeamRotation, EndSwingsAboutTheStart)
{
	struct
	{
		const char* Name;
		vector3df NodeRotation, ParentRotation;
		vector3df End; // world end point, start stays at (0, 0, 20)
	} cases[] = {{"None", {0, 0, 0}, {0, 0, 0}, {5, 0, 20}},
	    {"NodeAboutY", {0, 90, 0}, {0, 0, 0}, {0, 0, 15}},
	    {"NodeAboutZ", {0, 0, 90}, {0, 0, 0}, {0, 5, 20}},
	    {"ParentAboutY", {0, 0, 0}, {0, 90, 0}, {0, 0, 15}},
	    {"Both", {0, 0, 90}, {0, 90, 0}, {0, 5, 20}},
	    {"HalfTurns", {0, 90, 0}, {0, 90, 0}, {-5, 0, 20}}};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.Name);
		beamtest::CBeamRenderScene scene;
		// The parent sits at the start point, so its turn keeps the start in place.
		scene::ISceneNode* parent = scene.Smgr->addEmptySceneNode(nullptr, -1);
		parent->setPosition(vector3df(0, 0, 20));
		parent->setRotation(c.ParentRotation);
		parent->updateAbsolutePosition();
		auto* beam = beamtest::handToParent(new scene::CBeamSceneNode(
		    parent, scene.Smgr, -1, vector3df(0, 0, 0), vector3df(5, 0, 0), 0.f));
		beam->setRotation(c.NodeRotation);
		ASSERT_TRUE(scene.renderBeam(beam));

		// With thickness 0 every cap vertex is the end point itself.
		const video::S3DVertex* v = beam->getVertices();
		for (u32 i = 0; i < 4; ++i)
		{
			EXPECT_TRUE(beamtest::isNear(v[i].Pos, vector3df(0, 0, 20))) << "start vertex " << i;
			EXPECT_TRUE(beamtest::isNear(v[8 + i].Pos, c.End)) << "end vertex " << 8 + i;
		}
	}
}

} // end anonymous namespace
