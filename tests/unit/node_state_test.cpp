// The beam node's state: construction, thickness, line, box, material, hooks.
#include <gtest/gtest.h>

#include "BeamTestScene.h"
#include "CBeamSceneNode.h"

#include <cmath>
#include <limits>

using namespace irr;

namespace
{

class BeamNodeState : public ::testing::Test
{
protected:
	BeamNodeState() : Device(beamtest::createQuietNullDevice()), Smgr(Device->getSceneManager()) {}
	// Releases the scene with the device, so beams made by addBeam need no drop of their own.
	~BeamNodeState() override { Device->drop(); }

	//! A beam under the root node; the root holds it, so no reference is kept here.
	scene::CBeamSceneNode* addBeam(
	    const core::vector3df& start, const core::vector3df& end, f32 size)
	{
		return beamtest::handToParent(
		    new scene::CBeamSceneNode(Smgr->getRootSceneNode(), Smgr, 1, start, end, size));
	}

	//! The demo's beam.
	scene::CBeamSceneNode* addDemoBeam()
	{
		return addBeam(core::vector3df(50, 0, 0), core::vector3df(0, 20, 300), 10.f);
	}

	// Declared before Smgr because the constructor fetches Smgr from it, and members are
	// initialised in this order.
	IrrlichtDevice* Device;
	scene::ISceneManager* Smgr;
};

TEST_F(BeamNodeState, DemoBeamAfterConstruction)
{
	scene::CBeamSceneNode* beam = addDemoBeam();

	EXPECT_EQ(beam->getPosition(), core::vector3df(50, 0, 0));
	// The end is stored relative to the node: 0 - 50 gives -50 in X, while Y and Z stay 20 and
	// 300.
	EXPECT_EQ(beam->getEndPosition(), core::vector3df(-50, 20, 300));
	// The box is relative too and encloses the bare line from the origin to the end; the thickness
	// of 10 adds nothing to it.
	EXPECT_EQ(beam->getBoundingBox().MinEdge, core::vector3df(-50, 0, 0));
	EXPECT_EQ(beam->getBoundingBox().MaxEdge, core::vector3df(0, 20, 300));
	EXPECT_EQ(beam->getSize(), 10.f);
	EXPECT_EQ(beam->getMaterialCount(), 1u);
	EXPECT_EQ(static_cast<u32>(beam->getType()), 0x4D414542u);
	EXPECT_EQ(beam->getParent(), Smgr->getRootSceneNode());
	EXPECT_EQ(beam->getID(), 1);
	EXPECT_TRUE(beam->isVisible());
	EXPECT_EQ(beam->isDebugDataVisible(), 0u);
}

TEST_F(BeamNodeState, MaterialIsTheDefaultWithoutLightingAndDepthWrites)
{
	const video::SMaterial& material = addDemoBeam()->getMaterial(0);

	EXPECT_FALSE(material.Lighting);
	EXPECT_FALSE(material.ZWriteEnable);
	EXPECT_TRUE(material.BackfaceCulling);

	// Starts from the engine's default, so a further field changed by the node fails the
	// comparison below.
	video::SMaterial expected;
	expected.Lighting = false;
	expected.ZWriteEnable = false;
	// The engine's comparison covers every field, texture layers included.
	EXPECT_TRUE(material == expected) << "a field other than Lighting and ZWriteEnable differs";
}

TEST_F(BeamNodeState, VerticesBeforeTheFirstDrawnFrame)
{
	// Colours and texture coordinates are there from construction, whereas positions and normals
	// stay zero until a frame is drawn. The last four pairs of coordinates repeat the first four.
	const video::S3DVertex* vertices = addDemoBeam()->getVertices();
	const f32 texCoords[12][2] = {{1, 1}, {1, 0}, {0, 0}, {0, 1}, {0.5f, 0}, {0.5f, 1}, {0.5f, 0},
	    {0.5f, 1}, {1, 1}, {1, 0}, {0, 0}, {0, 1}};
	for (u32 i = 0; i < scene::beam::BeamVertexCount; ++i)
	{
		SCOPED_TRACE(i);
		EXPECT_EQ(vertices[i].Color.color, 0xFFFFFFFFu);
		EXPECT_EQ(vertices[i].TCoords, core::vector2df(texCoords[i][0], texCoords[i][1]));
		EXPECT_EQ(vertices[i].Pos, core::vector3df(0, 0, 0));
		EXPECT_EQ(vertices[i].Normal, core::vector3df(0, 0, 0));
	}
}

struct SizeCase
{
	const char* Name;
	f32 Given;
	f32 Stored; // NaN: stored as NaN
};

//! Names the case in test output.
void PrintTo(const SizeCase& c, std::ostream* os)
{
	*os << c.Name;
}

// Joins the fixture with a parameter, so each case runs with a device and a beam of its own.
class BeamNodeSetSize : public BeamNodeState, public ::testing::WithParamInterface<SizeCase>
{
};

TEST_P(BeamNodeSetSize, ReplacesNonPositiveThicknessAndKeepsTheBox)
{
	scene::CBeamSceneNode* beam = addDemoBeam();
	// A copy, not a reference, since a reference would follow any change setSize made to the box.
	const core::aabbox3df before = beam->getBoundingBox();

	beam->setSize(GetParam().Given);

	// NaN is unequal to itself, so EXPECT_EQ could not confirm it. It is kept because the rule
	// replaces just zero and negative values.
	if (std::isnan(GetParam().Stored))
		EXPECT_TRUE(std::isnan(beam->getSize()));
	else
		EXPECT_EQ(beam->getSize(), GetParam().Stored);
	EXPECT_FALSE(std::signbit(beam->getSize())) << "negative zero must become 1 as well";
	EXPECT_EQ(beam->getBoundingBox().MinEdge, before.MinEdge);
	EXPECT_EQ(beam->getBoundingBox().MaxEdge, before.MaxEdge);
}

// The last argument turns each case's name into the test's name, so names must be unique and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, BeamNodeSetSize,
    ::testing::Values(SizeCase{"Zero", 0.f, 1.f}, SizeCase{"NegativeZero", -0.f, 1.f},
        SizeCase{"Negative", -3.f, 1.f}, SizeCase{"Quarter", 0.25f, 0.25f},
        SizeCase{"Tiny", 1e-30f, 1e-30f},
        SizeCase{
            "NaN", std::numeric_limits<f32>::quiet_NaN(), std::numeric_limits<f32>::quiet_NaN()}),
    [](const ::testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.Name); });

// The constructor does not apply the rule of setSize: 0 and -2 stay as given here, while setSize
// would store 1 for both.
TEST_F(BeamNodeState, ConstructorKeepsZeroAndNegativeThickness)
{
	for (const f32 size : {0.f, -2.f})
	{
		SCOPED_TRACE(size);
		EXPECT_EQ(
		    addBeam(core::vector3df(0, 0, 0), core::vector3df(1, 0, 0), size)->getSize(), size);
	}
}

struct LineCase
{
	const char* Name;
	// Start and End are what setLine is given; the three values after them are what the node must
	// hold, relative to Start.
	core::vector3df Start, End;
	core::vector3df EndPosition, BoxMin, BoxMax;
};

//! Names the case in test output.
void PrintTo(const LineCase& c, std::ostream* os)
{
	*os << c.Name;
}

class BeamNodeSetLine : public BeamNodeState, public ::testing::WithParamInterface<LineCase>
{
};

TEST_P(BeamNodeSetLine, MovesTheNodeAndRebuildsTheBox)
{
	const LineCase& c = GetParam();
	scene::CBeamSceneNode* beam = addDemoBeam();

	// The beam already has the demo's line, so leftovers of the old position, end or box would
	// show.
	beam->setLine(c.Start, c.End);

	EXPECT_EQ(beam->getPosition(), c.Start);
	EXPECT_EQ(beam->getEndPosition(), c.EndPosition);
	EXPECT_EQ(beam->getBoundingBox().MinEdge, c.BoxMin);
	EXPECT_EQ(beam->getBoundingBox().MaxEdge, c.BoxMax);
	EXPECT_EQ(beam->getSize(), 10.f);
}

// ToOrigin gives 0 - 1, 0 - 2, 0 - 3 as the end, so the whole box lies on the negative side.
// MixedSigns shows that each axis is sorted alone: Y runs from -3 to 0 while X and Z start at 0.
// Equal points leave a box without extent.
INSTANTIATE_TEST_SUITE_P(Cases, BeamNodeSetLine,
    ::testing::Values(
        LineCase{"EqualPoints", {4, 5, 6}, {4, 5, 6}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
        LineCase{"ToOrigin", {1, 2, 3}, {0, 0, 0}, {-1, -2, -3}, {-1, -2, -3}, {0, 0, 0}},
        LineCase{"MixedSigns", {0, 0, 0}, {2, -3, 4}, {2, -3, 4}, {0, -3, 0}, {2, 0, 4}}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.Name); });

// Addresses are compared, not values: an index past the count must give the same object, not an
// equal copy.
TEST_F(BeamNodeState, EveryMaterialIndexIsTheOneMaterial)
{
	scene::CBeamSceneNode* beam = addDemoBeam();
	EXPECT_EQ(&beam->getMaterial(7), &beam->getMaterial(0));
	EXPECT_EQ(&beam->getMaterial(0xFFFFFFFFu), &beam->getMaterial(0));
}

// The engine's setters loop over getMaterialCount and change what getMaterial returns, so the node
// must report one material and return it by reference.
TEST_F(BeamNodeState, GenericMaterialSettersReachTheMaterial)
{
	scene::CBeamSceneNode* beam = addDemoBeam();
	beam->setMaterialType(video::EMT_TRANSPARENT_ALPHA_CHANNEL);
	beam->setMaterialFlag(video::EMF_WIREFRAME, true);
	EXPECT_EQ(beam->getMaterial(0).MaterialType, video::EMT_TRANSPARENT_ALPHA_CHANNEL);
	EXPECT_TRUE(beam->getMaterial(0).Wireframe);
}

TEST_F(BeamNodeState, CannotBeCloned)
{
	scene::CBeamSceneNode* beam = addDemoBeam();
	EXPECT_EQ(beam->clone(), nullptr);
	EXPECT_EQ(beam->clone(Smgr->getRootSceneNode(), Smgr), nullptr);
}

TEST_F(BeamNodeState, NullParentLeavesTheNodeUnattached)
{
	// Made without addBeam, as there is no parent to take the reference. The one from new stays
	// with the test, which must drop it at the end.
	auto* beam = new scene::CBeamSceneNode(
	    nullptr, Smgr, 2, core::vector3df(1, 1, 1), core::vector3df(2, 2, 2), 1.f);
	EXPECT_EQ(beam->getParent(), nullptr);
	EXPECT_EQ(beam->getReferenceCount(), 1);
	// The search walks down from the root, so an unattached node is not found even though it was
	// given the manager.
	EXPECT_EQ(Smgr->getSceneNodeFromId(2), nullptr);
	beam->drop();
}

} // end anonymous namespace
