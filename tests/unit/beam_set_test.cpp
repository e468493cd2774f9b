// The beam set on the real engine with its null driver: each of its beams
// against a beam node drawing the same beam, its box, its list of beams, its
// driver calls and the order of its triangles.
#include <gtest/gtest.h>

#include "BeamGeometry.h"
#include "BeamTestScene.h"
#include "CBeamSceneNode.h"
#include "CBeamSetSceneNode.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace irr;
using core::vector3df;
using video::SRecordedCall;

namespace
{

constexpr u32 Vertices = scene::beam::BeamVertexCount;

//! One triangle as three positions in the set's vertex array.
using Triangle = std::array<u32, 3>;

//! A recording driver that also keeps each triangle list's indices, turned into
//! positions in the array the set hands out, and that can claim to be another
//! kind of driver.
class CIndexRecordingDriver : public video::CRecordingVideoDriver
{
public:
	CIndexRecordingDriver(video::IVideoDriver* inner, io::IFileSystem* files)
	    : CRecordingVideoDriver(inner), Attributes(files->createEmptyAttributes())
	{
	}
	~CIndexRecordingDriver() override { Attributes->drop(); }
	CIndexRecordingDriver(const CIndexRecordingDriver&) = delete;
	CIndexRecordingDriver& operator=(const CIndexRecordingDriver&) = delete;

	video::E_DRIVER_TYPE getDriverType() const override { return Type; }
	u32 getMaximalPrimitiveCount() const override { return MaxPrimitives; }
	//! The inner driver's attributes, or MaxIndices alone once it is set.
	const io::IAttributes& getDriverAttributes() const override
	{
		return Attributes->getAttributeCount() ? *Attributes
		                                       : CRecordingVideoDriver::getDriverAttributes();
	}
	void publishMaxIndices(s32 indices) { Attributes->setAttribute("MaxIndices", indices); }

	void drawVertexPrimitiveList(const void* vertices, u32 vertexCount, const void* indexList,
	    u32 primCount, video::E_VERTEX_TYPE vType, scene::E_PRIMITIVE_TYPE pType,
	    video::E_INDEX_TYPE iType) override
	{
		SDraw draw;
		draw.Vertices = static_cast<const video::S3DVertex*>(vertices);
		draw.VertexCount = vertexCount;
		draw.IndexType = iType;
		for (u32 i = 0; i < 3 * primCount; ++i)
		{
			const u32 index = iType == video::EIT_32BIT ? static_cast<const u32*>(indexList)[i]
			                                            : static_cast<const u16*>(indexList)[i];
			draw.MaxIndex = std::max(draw.MaxIndex, index);
			draw.Indices.push_back(index);
		}
		Draws.push_back(draw);
		CRecordingVideoDriver::drawVertexPrimitiveList(
		    vertices, vertexCount, indexList, primCount, vType, pType, iType);
	}

	struct SDraw
	{
		const video::S3DVertex* Vertices = nullptr;
		u32 VertexCount = 0;
		video::E_INDEX_TYPE IndexType = video::EIT_16BIT;
		u32 MaxIndex = 0;
		//! As handed over; renderSet() counts them from the set's first vertex.
		std::vector<u32> Indices;
	};

	//! The triangles of every recorded list, in the order drawn.
	std::vector<Triangle> triangles() const
	{
		std::vector<Triangle> all;
		for (const SDraw& draw : Draws)
			for (size_t i = 0; i + 2 < draw.Indices.size(); i += 3)
				all.push_back({draw.Indices[i], draw.Indices[i + 1], draw.Indices[i + 2]});
		return all;
	}

	void forget()
	{
		clear();
		Draws.clear();
	}

	video::E_DRIVER_TYPE Type = video::EDT_NULL;
	u32 MaxPrimitives = 0xFFFFFFFF;
	io::IAttributes* Attributes;
	std::vector<SDraw> Draws;
};

//! A scene manager on the index-recording driver, a test camera and one set under the root.
class BeamSetTest : public ::testing::Test
{
protected:
	BeamSetTest()
	    : Device(beamtest::createQuietNullDevice()),
	      Driver(new CIndexRecordingDriver(Device->getVideoDriver(), Device->getFileSystem())),
	      Smgr(scene::createSceneManager(Driver, Device->getFileSystem(),
	          Device->getCursorControl(), Device->getGUIEnvironment())),
	      Camera(beamtest::addTestCamera(Smgr, vector3df(0, 0, 0), vector3df(0, 0, 1))),
	      Set(beamtest::handToParent(new scene::CBeamSetSceneNode(Smgr->getRootSceneNode(), Smgr)))
	{
	}

	~BeamSetTest() override
	{
		Smgr->drop();
		Driver->drop();
		Device->drop();
	}

	BeamSetTest(const BeamSetTest&) = delete;
	BeamSetTest& operator=(const BeamSetTest&) = delete;

	//! Brings the set up to date, forgets what was recorded and draws the set.
	void renderSet()
	{
		Set->updateAbsolutePosition();
		Driver->forget();
		Set->render();
		// Indices relative to a batch's first vertex, counted from the set's first.
		for (CIndexRecordingDriver::SDraw& draw : Driver->Draws)
		{
			const size_t offset = draw.Vertices - Set->getVertices();
			for (u32& index : draw.Indices)
				index += static_cast<u32>(offset);
		}
	}

	u32 primitiveCalls() const
	{
		u32 calls = 0;
		for (const SRecordedCall& call : Driver->getCalls())
			calls += call.Kind == SRecordedCall::PRIMITIVES ? 1 : 0;
		return calls;
	}

	//! Draws each beam node, which stands for the set's beam of its index,
	//! and expects the set's last drawn vertices of that beam to be the node's.
	void expectBeamsAsNodes(const std::vector<scene::CBeamSceneNode*>& nodes)
	{
		const video::S3DVertex* set = Set->getVertices();
		for (u32 i = 0; i < nodes.size(); ++i)
		{
			SCOPED_TRACE("beam " + std::to_string(i));
			nodes[i]->updateAbsolutePosition();
			Driver->forget();
			nodes[i]->render();
			ASSERT_EQ(primitiveCalls(), 1u) << "the beam node drew";
			const video::S3DVertex* single = nodes[i]->getVertices();
			for (u32 k = 0; k < Vertices; ++k)
			{
				const video::S3DVertex& v = set[Vertices * i + k];
				EXPECT_EQ(v.Pos, single[k].Pos) << "vertex " << k;
				EXPECT_EQ(v.Normal, single[k].Normal) << "vertex " << k;
				EXPECT_EQ(v.TCoords, single[k].TCoords) << "vertex " << k;
				EXPECT_EQ(v.Color, Set->getBeamColor(i)) << "vertex " << k;
			}
		}
	}

	IrrlichtDevice* Device;
	CIndexRecordingDriver* Driver;
	scene::ISceneManager* Smgr;
	scene::ICameraSceneNode* Camera;
	scene::CBeamSetSceneNode* Set;
};

vector3df randomPoint(std::mt19937& random, f32 range)
{
	std::uniform_real_distribution<f32> coordinate(-range, range);
	return vector3df(coordinate(random), coordinate(random), coordinate(random));
}

// Every beam of the set is drawn exactly as a beam node that is a child of the
// set, with the same line and thickness, draws its beam.
TEST_F(BeamSetTest, EachBeamAsABeamNodeInTheSetsSpace)
{
	std::mt19937 random(20261222);
	std::uniform_real_distribution<f32> angle(0.f, 360.f);
	std::uniform_real_distribution<f32> scale(0.2f, 3.f);
	std::uniform_real_distribution<f32> thickness(0.f, 20.f);
	std::uniform_int_distribution<u32> colour;
	std::uniform_int_distribution<s32> side(16, 512);

	scene::ISceneNode* parent = Smgr->addEmptySceneNode();
	Set->setParent(parent);
	for (int scene = 0; scene < 40; ++scene)
	{
		SCOPED_TRACE("scene " + std::to_string(scene));
		// A camera anywhere, in a viewport of any shape.
		const vector3df eye = randomPoint(random, 200.f);
		const vector3df up = scene % 3 == 0 ? vector3df(0, 1, 0) : randomPoint(random, 1.f);
		beamtest::aimCamera(Camera, eye, eye + randomPoint(random, 1.f), up);
		Driver->setViewPort(core::rect<s32>(0, 0, side(random), side(random)));

		// A parent and a set that are moved, turned and scaled.
		parent->setPosition(randomPoint(random, 50.f));
		parent->setRotation(vector3df(angle(random), angle(random), angle(random)));
		parent->setScale(vector3df(scale(random), scale(random), scale(random)));
		Set->setPosition(randomPoint(random, 50.f));
		Set->setRotation(vector3df(angle(random), angle(random), angle(random)));
		Set->setScale(scene % 2 ? vector3df(scale(random)) : vector3df(1.f));
		parent->updateAbsolutePosition();

		// Beams all around the camera: in view, crossing the frustum's
		// planes, behind it; every fifth of thickness 0.
		Set->clear();
		Set->removeAll();
		std::vector<scene::CBeamSceneNode*> nodes;
		for (u32 i = 0; i < 25; ++i)
		{
			const vector3df start = randomPoint(random, 300.f);
			const vector3df end = randomPoint(random, 300.f);
			const f32 size = i % 5 == 0 ? 0.f : thickness(random);
			const video::SColor c(colour(random));
			EXPECT_EQ(Set->addBeam(start, end, size, c), i);
			nodes.push_back(
			    beamtest::handToParent(new scene::CBeamSceneNode(Set, Smgr, -1, start, end, size)));
		}

		renderSet();
		ASSERT_EQ(primitiveCalls(), 1u);
		ASSERT_NO_FATAL_FAILURE(expectBeamsAsNodes(nodes));
	}
}

// A set that is only moved takes its beams' ends without its matrix: every
// bit of every position and normal, the signs of zeros too, is still a beam
// node's, wherever the set stands (its move -0 on an axis takes the matrix).
// This set stands under no parent, so that its transformation is its own
// position as set, -0 included, which a parent's product would turn to +0.
TEST_F(BeamSetTest, ASetThatIsOnlyMovedDrawsEveryBitAsBeamNodes)
{
	scene::CBeamSetSceneNode* moved = new scene::CBeamSetSceneNode(nullptr, Smgr);
	// Ends with zeros of either sign, some the same at both ends on an axis,
	// and ends that sums round; every other beam of thickness 0, whose
	// offsets are zeros that keep the sign of an end's zero.
	const std::pair<vector3df, vector3df> lines[] = {{{-0.f, 0.f, 20.f}, {0.f, -0.f, 40.f}},
	    {{0.f, -0.f, 30.f}, {-0.f, 5.f, 30.f}}, {{-3.f, -0.f, 25.f}, {4.f, -0.f, 25.f}},
	    {{1.5f, 2.f, 50.f}, {-2.f, -0.f, 60.f}}, {{-0.f, -0.f, -0.f}, {-0.f, -0.f, 35.f}},
	    {{0.1f, -0.7f, 20.3f}, {-1.3f, 2.9f, 41.7f}}, {{-0.f, 0.3f, 33.3f}, {0.f, -0.3f, 33.3f}},
	    {{0.f, -0.f, 30.f}, {0.f, -0.f, 31.f}}};
	std::vector<scene::CBeamSceneNode*> nodes;
	for (const auto& [start, end] : lines)
	{
		const f32 size = nodes.size() % 2 ? 0.f : 2.f;
		moved->addBeam(start, end, size);
		nodes.push_back(
		    beamtest::handToParent(new scene::CBeamSceneNode(moved, Smgr, -1, start, end, size)));
	}
	const auto sameBits = [](const vector3df& a, const vector3df& b)
	{
		const auto bits = [](const vector3df& v)
		{
			std::array<u32, 3> out{};
			std::memcpy(out.data(), &v.X, sizeof(u32));
			std::memcpy(out.data() + 1, &v.Y, sizeof(u32));
			std::memcpy(out.data() + 2, &v.Z, sizeof(u32));
			return out;
		};
		return bits(a) == bits(b);
	};
	const vector3df positions[] = {{0.f, 0.f, 0.f}, {0.f, -0.f, 0.f}, {-0.f, -0.f, -0.f},
	    {12.3f, 0.f, -3.7f}, {-0.f, 0.1f, 1e-3f}, {0.f, -1.f, 0.f}, {3e38f, 0.f, 0.f}};
	for (const vector3df& position : positions)
	{
		SCOPED_TRACE("set at " + std::to_string(position.X) + " " + std::to_string(position.Y) +
		             " " + std::to_string(position.Z));
		moved->setPosition(position);
		moved->updateAbsolutePosition();
		moved->render();
		const video::S3DVertex* set = moved->getVertices();
		for (u32 i = 0; i < nodes.size(); ++i)
		{
			nodes[i]->updateAbsolutePosition();
			nodes[i]->render();
			const video::S3DVertex* single = nodes[i]->getVertices();
			for (u32 k = 0; k < Vertices; ++k)
			{
				EXPECT_TRUE(sameBits(set[Vertices * i + k].Pos, single[k].Pos))
				    << "beam " << i << ", vertex " << k;
				EXPECT_TRUE(sameBits(set[Vertices * i + k].Normal, single[k].Normal))
				    << "beam " << i << ", vertex " << k;
			}
		}
	}
	moved->drop();
}

// A set of many beams goes to the geometry in pieces: every beam, wherever it
// lies among them, is still drawn as a beam node draws it.
TEST_F(BeamSetTest, ManyBeamsAsBeamNodesInEveryPieceOfTheSet)
{
	std::mt19937 random(20261224);
	std::uniform_real_distribution<f32> thickness(0.f, 4.f);
	constexpr u32 Beams = 700;
	std::vector<scene::CBeamSceneNode*> nodes;
	for (u32 i = 0; i < Beams; ++i)
	{
		// In front of the camera, some across the edges of the view.
		const vector3df start = randomPoint(random, 60.f) + vector3df(0, 0, 80);
		const vector3df end = randomPoint(random, 60.f) + vector3df(0, 0, 80);
		const f32 size = thickness(random);
		Set->addBeam(start, end, size);
		nodes.push_back(
		    beamtest::handToParent(new scene::CBeamSceneNode(Set, Smgr, -1, start, end, size)));
	}
	renderSet();
	expectBeamsAsNodes(nodes);
}

TEST_F(BeamSetTest, BeamsThatCannotBeDrawnCollapseAndTheRestAreDrawn)
{
	Set->addBeam(vector3df(-5, 0, 50), vector3df(5, 0, 50), 2.f);
	// Finite ends whose corners overflow: a beam node draws nothing for it.
	Set->addBeam(vector3df(3e38f, 0, 50), vector3df(-3e38f, 0, 50), 3e38f);
	Set->addBeam(vector3df(0, -5, 60), vector3df(0, 5, 60), 1.f);
	renderSet();
	ASSERT_EQ(primitiveCalls(), 1u);
	EXPECT_EQ(Driver->Draws[0].VertexCount, 3 * Vertices);

	auto* node = beamtest::handToParent(new scene::CBeamSceneNode(Smgr->getRootSceneNode(), Smgr,
	    -1, vector3df(3e38f, 0, 50), vector3df(-3e38f, 0, 50), 3e38f));
	node->updateAbsolutePosition();
	Driver->forget();
	node->render();
	EXPECT_EQ(primitiveCalls(), 0u) << "the beam node draws nothing";

	const video::S3DVertex* v = Set->getVertices();
	for (u32 k = 0; k < Vertices; ++k)
	{
		EXPECT_EQ(v[Vertices + k].Pos, Camera->getAbsolutePosition()) << "vertex " << k;
		EXPECT_TRUE(beamtest::isFinite(v[Vertices + k].Normal));
		EXPECT_NE(v[k].Pos, Camera->getAbsolutePosition());
		EXPECT_NE(v[2 * Vertices + k].Pos, Camera->getAbsolutePosition());
	}
}

TEST_F(BeamSetTest, ACameraWithoutAFrameDrawsNothingAndKeepsTheVertices)
{
	Set->addBeam(vector3df(-5, 0, 50), vector3df(5, 0, 50), 2.f);
	renderSet();
	const std::vector<video::S3DVertex> drawn(Set->getVertices(), Set->getVertices() + Vertices);

	beamtest::aimCamera(Camera, vector3df(0, 0, 0), vector3df(0, 0, 0), vector3df(0, 1, 0));
	Set->setPosition(vector3df(0, 10, 0));
	renderSet();
	EXPECT_EQ(Driver->getCalls().size(), 0u);
	for (u32 k = 0; k < Vertices; ++k)
		EXPECT_EQ(Set->getVertices()[k].Pos, drawn[k].Pos);
}

TEST_F(BeamSetTest, ColoursFollowTheirBeams)
{
	EXPECT_EQ(Set->addBeam(vector3df(0, 0, 10), vector3df(0, 0, 20), 1.f), 0u);
	Set->addBeam(vector3df(0, 0, 10), vector3df(0, 5, 20), 1.f, video::SColor(0x80FF0000));
	Set->addBeam(vector3df(0, 0, 10), vector3df(5, 0, 20), 1.f, video::SColor(0x2000FF00));
	Set->setBeam(2, vector3df(0, 0, 10), vector3df(5, 0, 20), 1.f, video::SColor(0x400000FF));
	Set->removeBeam(0); // beam 2 moves into 0, with its colour

	const video::SColor expected[] = {video::SColor(0x400000FF), video::SColor(0x80FF0000)};
	for (int frame = 0; frame < 2; ++frame) // before and after drawing
	{
		ASSERT_EQ(Set->getBeamCount(), 2u);
		for (u32 i = 0; i < 2; ++i)
		{
			EXPECT_EQ(Set->getBeamColor(i), expected[i]);
			for (u32 k = 0; k < Vertices; ++k)
				EXPECT_EQ(Set->getVertices()[Vertices * i + k].Color, expected[i])
				    << "beam " << i << " vertex " << k;
		}
		renderSet();
	}
	EXPECT_EQ(Set->addBeam(vector3df(), vector3df(), 1.f), 2u);
	EXPECT_EQ(Set->getBeamColor(2), video::SColor(0xFFFFFFFF)) << "white by default";
}

TEST_F(BeamSetTest, AddSetRemoveAndClear)
{
	EXPECT_EQ(Set->getBeamCount(), 0u);
	EXPECT_EQ(Set->getVertices(), nullptr);
	const vector3df starts[] = {vector3df(1, 2, 3), vector3df(4, 5, 6), vector3df(7, 8, 9)};
	const vector3df ends[] = {vector3df(-1, 0, 3), vector3df(-4, 0, 6), vector3df(-7, 0, 9)};
	for (u32 i = 0; i < 3; ++i)
		EXPECT_EQ(Set->addBeam(starts[i], ends[i], static_cast<f32>(i + 1)), i);
	EXPECT_EQ(Set->getBeamCount(), 3u);
	for (u32 i = 0; i < 3; ++i)
	{
		EXPECT_EQ(Set->getBeamStart(i), starts[i]);
		EXPECT_EQ(Set->getBeamEnd(i), ends[i]);
		EXPECT_EQ(Set->getBeamSize(i), static_cast<f32>(i + 1));
	}

	// Stored as given, a negative thickness included.
	Set->setBeam(1, vector3df(0, 0, 1), vector3df(0, 0, 2), -4.f, video::SColor(0x11223344));
	EXPECT_EQ(Set->getBeamStart(1), vector3df(0, 0, 1));
	EXPECT_EQ(Set->getBeamEnd(1), vector3df(0, 0, 2));
	EXPECT_EQ(Set->getBeamSize(1), -4.f);
	EXPECT_EQ(Set->getBeamColor(1), video::SColor(0x11223344));

	// The last beam moves into the removed one's index.
	Set->removeBeam(0);
	ASSERT_EQ(Set->getBeamCount(), 2u);
	EXPECT_EQ(Set->getBeamStart(0), starts[2]);
	EXPECT_EQ(Set->getBeamSize(0), 3.f);
	EXPECT_EQ(Set->getBeamStart(1), vector3df(0, 0, 1));
	Set->removeBeam(1); // the last one: nothing moves
	ASSERT_EQ(Set->getBeamCount(), 1u);
	EXPECT_EQ(Set->getBeamStart(0), starts[2]);
	renderSet();
	EXPECT_EQ(Driver->Draws.at(0).VertexCount, Vertices);

	Set->clear();
	EXPECT_EQ(Set->getBeamCount(), 0u);
	EXPECT_EQ(Set->getVertices(), nullptr);
	renderSet();
	EXPECT_EQ(Driver->getCalls().size(), 0u) << "an empty set draws nothing";
	EXPECT_EQ(Set->addBeam(starts[1], ends[1], 1.f), 0u) << "indices start again at 0";
}

struct OutOfRangeCase
{
	const char* Name;
	u32 Beams;
	u32 Index;
};

void PrintTo(const OutOfRangeCase& c, std::ostream* os)
{
	*os << c.Name;
}

class BeamSetOutOfRange : public BeamSetTest, public ::testing::WithParamInterface<OutOfRangeCase>
{
};

TEST_P(BeamSetOutOfRange, IsIgnoredAndReadsAsDefaults)
{
	const OutOfRangeCase& c = GetParam();
	for (u32 i = 0; i < c.Beams; ++i)
	{
		const f32 z = 10.f + static_cast<f32>(i);
		Set->addBeam(vector3df(0, 0, z), vector3df(1, 0, z), 2.f, video::SColor(0xFF000000 + i));
	}
	renderSet();
	const core::aabbox3df box = Set->getBoundingBox();
	const std::vector<video::S3DVertex> before(
	    Set->getVertices(), Set->getVertices() + Vertices * c.Beams);

	Set->setBeam(c.Index, vector3df(5, 5, 5), vector3df(6, 6, 6), 9.f, video::SColor(1));
	Set->removeBeam(c.Index);
	EXPECT_EQ(Set->getBeamStart(c.Index), vector3df(0, 0, 0));
	EXPECT_EQ(Set->getBeamEnd(c.Index), vector3df(0, 0, 0));
	EXPECT_EQ(Set->getBeamSize(c.Index), 0.f);
	EXPECT_EQ(Set->getBeamColor(c.Index), video::SColor(0));

	ASSERT_EQ(Set->getBeamCount(), c.Beams);
	EXPECT_EQ(Set->getBoundingBox(), box);
	for (u32 i = 0; i < c.Beams; ++i)
	{
		EXPECT_EQ(Set->getBeamStart(i), vector3df(0, 0, 10.f + static_cast<f32>(i)));
		EXPECT_EQ(Set->getBeamColor(i), video::SColor(0xFF000000 + i));
	}
	for (u32 k = 0; k < Vertices * c.Beams; ++k)
		EXPECT_EQ(Set->getVertices()[k], before[k]);
}

INSTANTIATE_TEST_SUITE_P(Indices, BeamSetOutOfRange,
    ::testing::Values(OutOfRangeCase{"EmptyZero", 0, 0}, OutOfRangeCase{"EmptyLargest", 0, ~0u},
        OutOfRangeCase{"JustPastTheEnd", 3, 3}, OutOfRangeCase{"FarPastTheEnd", 3, 1000},
        OutOfRangeCase{"Largest", 3, ~0u}),
    [](const ::testing::TestParamInfo<OutOfRangeCase>& info) { return info.param.Name; });

//! The smallest box holding each point grown by reach on every axis.
core::aabbox3df grownBox(const std::vector<vector3df>& points, f32 reach)
{
	core::aabbox3df box(points.at(0));
	for (const vector3df& p : points)
	{
		box.addInternalPoint(p - vector3df(reach));
		box.addInternalPoint(p + vector3df(reach));
	}
	return box;
}

void expectBox(const core::aabbox3df& actual, const core::aabbox3df& expected)
{
	EXPECT_TRUE(beamtest::isNear(actual.MinEdge, expected.MinEdge, 1e-5f))
	    << actual.MinEdge.X << " " << actual.MinEdge.Y << " " << actual.MinEdge.Z;
	EXPECT_TRUE(beamtest::isNear(actual.MaxEdge, expected.MaxEdge, 1e-5f))
	    << actual.MaxEdge.X << " " << actual.MaxEdge.Y << " " << actual.MaxEdge.Z;
}

TEST_F(BeamSetTest, BoxHoldsEveryBeamWithItsThickness)
{
	const f32 reach = 0.70710678f; // of a cap corner per unit of thickness
	const core::aabbox3df origin(vector3df(0, 0, 0));
	EXPECT_EQ(Set->getBoundingBox(), origin) << "empty";

	Set->addBeam(vector3df(1, 2, 3), vector3df(4, -2, 8), 2.f);
	expectBox(
	    Set->getBoundingBox(), grownBox({vector3df(1, 2, 3), vector3df(4, -2, 8)}, reach * 2));

	// A negative thickness reaches as far as a positive one; the thicker beam sets the growth at its ends.
	Set->addBeam(vector3df(-10, 0, 0), vector3df(-10, 0, 1), -6.f);
	core::aabbox3df expected = grownBox({vector3df(1, 2, 3), vector3df(4, -2, 8)}, reach * 2);
	expected.addInternalBox(grownBox({vector3df(-10, 0, 0), vector3df(-10, 0, 1)}, reach * 6));
	expectBox(Set->getBoundingBox(), expected);

	// Changing, removing and clearing beams rebuild it.
	Set->setBeam(1, vector3df(0, 0, 0), vector3df(0, 0, 1), 0.f, video::SColor(0xFFFFFFFF));
	expected = grownBox({vector3df(1, 2, 3), vector3df(4, -2, 8)}, reach * 2);
	expected.addInternalPoint(vector3df(0, 0, 0));
	expectBox(Set->getBoundingBox(), expected);
	Set->removeBeam(0);
	expectBox(Set->getBoundingBox(), core::aabbox3df(vector3df(0, 0, 0), vector3df(0, 0, 1)));
	Set->clear();
	EXPECT_EQ(Set->getBoundingBox(), origin);

	// Ends that are not finite are left out rather than spoiling the box.
	Set->addBeam(vector3df(1, 1, 1), vector3df(std::numeric_limits<f32>::infinity(), 0, 0), 2.f);
	expectBox(Set->getBoundingBox(), grownBox({vector3df(1, 1, 1)}, reach * 2));
}

// The camera looks along +z with a field of 90 degrees: the right-hand plane
// is x = z. A beam from (62, 0, 50) to (62, 0, 60) lies beyond it, but its end
// cap, 10 thick, reaches to x = 55 at z = 60 and shows at the screen's edge.
TEST_F(BeamSetTest, ABeamAtTheEdgeOfTheViewIsNotCulled)
{
	Set->setAutomaticCulling(scene::EAC_FRUSTUM_BOX);
	Set->addBeam(vector3df(62, 0, 50), vector3df(62, 0, 60), 10.f);
	Set->updateAbsolutePosition();
	EXPECT_FALSE(Smgr->isCulled(Set));

	// The same line without thickness is culled: the thickness is what keeps it.
	Set->setBeam(0, vector3df(62, 0, 50), vector3df(62, 0, 60), 0.f, video::SColor(0xFFFFFFFF));
	EXPECT_TRUE(Smgr->isCulled(Set));

	// And the beam really reaches into the view: a cap corner lies inside every plane.
	Set->setBeam(0, vector3df(62, 0, 50), vector3df(62, 0, 60), 10.f, video::SColor(0xFFFFFFFF));
	renderSet();
	const scene::SViewFrustum* frustum = Camera->getViewFrustum();
	bool inside = false;
	for (u32 k = 0; k < Vertices; ++k)
	{
		bool in = true;
		for (const core::plane3df& plane : frustum->planes)
			in =
			    in && plane.classifyPointRelation(Set->getVertices()[k].Pos) != core::ISREL3D_FRONT;
		inside = inside || in;
	}
	EXPECT_TRUE(inside);
}

TEST_F(BeamSetTest, DrawAllDrawsTheWholeSetWithOneCall)
{
	for (u32 i = 0; i < 100; ++i)
	{
		const f32 x = static_cast<f32>(i) * 0.5f - 25.f;
		Set->addBeam(vector3df(x, -5, 40), vector3df(x, 5, 60), 0.5f);
	}
	Set->setMaterialType(video::EMT_TRANSPARENT_ALPHA_CHANNEL);
	Driver->forget();
	Smgr->drawAll();
	ASSERT_EQ(primitiveCalls(), 1u);
	const CIndexRecordingDriver::SDraw& draw = Driver->Draws.at(0);
	EXPECT_EQ(draw.Vertices, Set->getVertices());
	EXPECT_EQ(draw.VertexCount, 100 * Vertices);
	EXPECT_EQ(draw.IndexType, video::EIT_32BIT);
	EXPECT_EQ(draw.Indices.size(), 100u * 18u);

	// Beam i's triangles, in index order, are the single beam's triangles.
	for (u32 i = 0; i < 100; ++i)
		for (u32 j = 0; j < 18; ++j)
			ASSERT_EQ(draw.Indices[18 * i + j], Vertices * i + scene::beam::BeamIndices[j]);

	// Hidden or empty: not drawn at all.
	Set->setVisible(false);
	Driver->forget();
	Smgr->drawAll();
	EXPECT_EQ(primitiveCalls(), 0u);
	Set->setVisible(true);
	Set->clear();
	Driver->forget();
	Smgr->drawAll();
	EXPECT_EQ(primitiveCalls(), 0u);
}

struct OverlayCase
{
	const char* Name;
	u32 DebugData;
};

void PrintTo(const OverlayCase& c, std::ostream* os)
{
	*os << c.Name;
}

class BeamSetOverlays : public BeamSetTest, public ::testing::WithParamInterface<OverlayCase>
{
};

// The debug overlays come in the order and with the materials of a beam node's.
TEST_P(BeamSetOverlays, AsABeamNodeDrawsThem)
{
	Set->setPosition(vector3df(1, 2, 3));
	Set->setRotation(vector3df(0, 30, 10));
	Set->setDebugDataVisible(GetParam().DebugData);
	Set->setMaterialType(video::EMT_TRANSPARENT_ADD_COLOR);
	Set->addBeam(vector3df(0, 0, 20), vector3df(3, 0, 20), 2.f);
	Set->addBeam(vector3df(0, 1, 20), vector3df(3, 1, 20), 2.f);
	renderSet();
	const std::vector<SRecordedCall> setCalls = Driver->getCalls();

	auto* node = beamtest::handToParent(new scene::CBeamSceneNode(
	    Smgr->getRootSceneNode(), Smgr, -1, vector3df(1, 2, 23), vector3df(4, 2, 23), 2.f));
	node->setRotation(vector3df(0, 30, 10));
	node->setDebugDataVisible(GetParam().DebugData);
	node->setMaterialType(video::EMT_TRANSPARENT_ADD_COLOR);
	node->updateAbsolutePosition();
	Driver->forget();
	node->render();
	const std::vector<SRecordedCall>& nodeCalls = Driver->getCalls();

	ASSERT_EQ(setCalls.size(), nodeCalls.size());
	for (size_t i = 0; i < setCalls.size(); ++i)
	{
		SCOPED_TRACE("call " + std::to_string(i));
		EXPECT_EQ(setCalls[i].Kind, nodeCalls[i].Kind);
		if (setCalls[i].Kind == SRecordedCall::MATERIAL)
		{
			EXPECT_EQ(setCalls[i].Material, nodeCalls[i].Material);
		}
		if (setCalls[i].Kind == SRecordedCall::WORLD_TRANSFORM)
		{
			const bool identity = setCalls[i].Transform == core::IdentityMatrix;
			EXPECT_EQ(identity, nodeCalls[i].Transform == core::IdentityMatrix);
			if (!identity)
			{
				EXPECT_EQ(setCalls[i].Transform, Set->getAbsoluteTransformation());
			}
		}
		if (setCalls[i].Kind == SRecordedCall::BOX)
		{
			EXPECT_EQ(setCalls[i].Box, Set->getBoundingBox());
			EXPECT_EQ(setCalls[i].Colour, nodeCalls[i].Colour);
		}
		if (setCalls[i].Kind == SRecordedCall::PRIMITIVES)
		{
			EXPECT_EQ(setCalls[i].PrimitiveCount, 12u);
		}
	}
}

INSTANTIATE_TEST_SUITE_P(DebugData, BeamSetOverlays,
    ::testing::Values(OverlayCase{"None", scene::EDS_OFF}, OverlayCase{"Box", scene::EDS_BBOX},
        OverlayCase{"Wire", scene::EDS_MESH_WIRE_OVERLAY},
        OverlayCase{"BoxAndWire", scene::EDS_BBOX | scene::EDS_MESH_WIRE_OVERLAY},
        OverlayCase{"Full", scene::EDS_FULL}),
    [](const ::testing::TestParamInfo<OverlayCase>& info) { return info.param.Name; });

//! Squared distance of beam i's middle from the camera, for a set at the origin.
f32 middleDistance(const scene::CBeamSetSceneNode* set, u32 i, const vector3df& eye)
{
	return ((set->getBeamStart(i) + set->getBeamEnd(i)) * 0.5f - eye).getLengthSQ();
}

//! The beam each group of six triangles belongs to, checking that all six do.
std::vector<u32> beamOrder(const std::vector<Triangle>& triangles)
{
	std::vector<u32> order;
	for (size_t t = 0; t < triangles.size(); t += 6)
	{
		const u32 beam = triangles[t][0] / Vertices;
		for (size_t k = t; k < t + 6; ++k)
			for (const u32 index : triangles[k])
				EXPECT_EQ(index / Vertices, beam) << "triangle " << k;
		order.push_back(beam);
	}
	return order;
}

std::vector<Triangle> sorted(std::vector<Triangle> triangles)
{
	std::sort(triangles.begin(), triangles.end());
	return triangles;
}

struct SortCase
{
	const char* Name;
	video::E_DRIVER_TYPE Driver;
	u32 Beams;
	//! Beams in each sorted batch, and in each call.
	u32 Batch;
};

void PrintTo(const SortCase& c, std::ostream* os)
{
	*os << c.Name;
}

class BeamSetOrder : public BeamSetTest, public ::testing::WithParamInterface<SortCase>
{
};

// Sorting draws the same triangles from the farthest beam to the nearest.
TEST_P(BeamSetOrder, BackToFrontDrawsTheSameTrianglesFarthestFirst)
{
	const SortCase& c = GetParam();
	Driver->Type = c.Driver;
	std::mt19937 random(7);
	for (u32 i = 0; i < c.Beams; ++i)
	{
		const vector3df start = randomPoint(random, 500.f);
		Set->addBeam(start, start + randomPoint(random, 20.f), 1.f);
	}
	Set->addBeam(vector3df(1, 1, 1), vector3df(1, 1, 1), 1.f); // two at the same distance
	Set->addBeam(vector3df(1, 1, 1), vector3df(1, 1, 1), 1.f);
	const u32 beams = Set->getBeamCount();
	const vector3df eye(10, 20, -30);
	beamtest::aimCamera(Camera, eye, vector3df(0, 0, 100), vector3df(0, 1, 0));

	EXPECT_FALSE(Set->isSortedBackToFront()) << "off at first";
	renderSet();
	const std::vector<Triangle> inIndexOrder = Driver->triangles();
	ASSERT_EQ(inIndexOrder.size(), 6u * beams);
	std::vector<u32> order = beamOrder(inIndexOrder);
	for (u32 k = 0; k < beams; ++k)
		ASSERT_EQ(order[k], k);
	const std::vector<video::S3DVertex> vertices(
	    Set->getVertices(), Set->getVertices() + Vertices * beams);

	Set->setSortedBackToFront(true);
	EXPECT_TRUE(Set->isSortedBackToFront());
	renderSet();
	EXPECT_EQ(primitiveCalls(), (beams + c.Batch - 1) / c.Batch);
	const std::vector<Triangle> backToFront = Driver->triangles();
	EXPECT_EQ(sorted(backToFront), sorted(inIndexOrder)) << "the same triangles";
	for (u32 k = 0; k < Vertices * beams; ++k)
		ASSERT_EQ(Set->getVertices()[k], vertices[k]) << "the same vertices, in place";
	order = beamOrder(backToFront);
	ASSERT_EQ(order.size(), beams);
	for (u32 k = 1; k < beams; ++k)
	{
		if (k % c.Batch == 0)
			continue; // each batch is sorted on its own
		const f32 farther = middleDistance(Set, order[k - 1], eye);
		const f32 nearer = middleDistance(Set, order[k], eye);
		ASSERT_GE(farther, nearer) << "position " << k;
		if (farther == nearer)
		{
			EXPECT_LT(order[k - 1], order[k]) << "equal distances in index order";
		}
	}

	// Back to index order when sorting is turned off, beams added since included.
	Set->setSortedBackToFront(false);
	Set->addBeam(vector3df(0, 0, 5), vector3df(0, 1, 5), 1.f);
	renderSet();
	order = beamOrder(Driver->triangles());
	ASSERT_EQ(order.size(), beams + 1);
	for (u32 k = 0; k <= beams; ++k)
		ASSERT_EQ(order[k], k);
}

INSTANTIATE_TEST_SUITE_P(Drivers, BeamSetOrder,
    ::testing::Values(SortCase{"LongIndices", video::EDT_NULL, 300, 1000000},
        SortCase{"ShortIndicesInBatches", video::EDT_BURNINGSVIDEO, 6000, 5461}),
    [](const ::testing::TestParamInfo<SortCase>& info) { return info.param.Name; });

// More beams than 16-bit indices reach: one list with 32-bit indices where the
// driver takes them, lists of 5,461 beams each elsewhere; the same triangles.
TEST_F(BeamSetTest, MoreBeamsThanShortIndicesReach)
{
	constexpr u32 Beams = 12000; // 144,000 vertices
	Set->reserve(Beams);
	for (u32 i = 0; i < Beams; ++i)
	{
		const f32 x = static_cast<f32>(i) * 0.01f - 60.f;
		Set->addBeam(vector3df(x, -5, 50), vector3df(x, 5, 80), 0.1f);
	}

	renderSet();
	ASSERT_EQ(Driver->Draws.size(), 1u);
	EXPECT_EQ(Driver->Draws[0].IndexType, video::EIT_32BIT);
	EXPECT_EQ(Driver->Draws[0].VertexCount, Beams * Vertices);
	EXPECT_EQ(Driver->Draws[0].MaxIndex, Beams * Vertices - 1);
	const std::vector<Triangle> longTriangles = Driver->triangles();
	ASSERT_EQ(longTriangles.size(), 6u * Beams);

	Driver->Type = video::EDT_BURNINGSVIDEO;
	renderSet();
	const u32 expected[] = {5461, 5461, 1078};
	ASSERT_EQ(Driver->Draws.size(), 3u);
	for (u32 b = 0; b < 3; ++b)
	{
		const CIndexRecordingDriver::SDraw& draw = Driver->Draws[b];
		EXPECT_EQ(draw.IndexType, video::EIT_16BIT);
		EXPECT_EQ(draw.Vertices, Set->getVertices() + b * 5461 * Vertices);
		EXPECT_EQ(draw.VertexCount, expected[b] * Vertices);
		EXPECT_EQ(draw.MaxIndex, expected[b] * Vertices - 1);
		EXPECT_LE(draw.MaxIndex, 65535u);
	}
	EXPECT_EQ(Driver->triangles(), longTriangles);
}

// Beams added, moved and removed in any order, some on the box's faces and
// some inside them, a few with an end at infinity: after each change the box
// is exactly the one built from the finite ends of the beams left, so it
// grows with them and shrinks when a beam that set a face moves inwards or
// goes.
TEST_F(BeamSetTest, BoxFollowsBeamsThatMove)
{
	std::mt19937 random(24122026);
	std::uniform_real_distribution<f32> coordinate(-50.f, 50.f);
	std::uniform_real_distribution<f32> thickness(-4.f, 4.f);
	const auto point = [&]
	{ return vector3df(coordinate(random), coordinate(random), coordinate(random)); };
	const f32 reach = 0.70710678f; // of a cap corner per unit of thickness
	const vector3df far(std::numeric_limits<f32>::infinity(), 0, 0);
	for (int step = 0; step < 400; ++step)
	{
		const u32 count = Set->getBeamCount();
		const u32 a = random() % 10;
		if (count == 0 || a < 3)
			Set->addBeam(point(), step % 17 == 5 ? far : point(), thickness(random));
		else if (a < 8)
		{
			// Moves a beam a little (it may leave a face or reach past one) or far.
			const u32 index = static_cast<u32>(random() % count);
			const vector3df shift = a < 6 ? point() * 0.02f : point();
			Set->setBeam(index, Set->getBeamStart(index) + shift, Set->getBeamEnd(index) + shift,
			    Set->getBeamSize(index), video::SColor(0xFFFFFFFF));
		}
		else
			Set->removeBeam(static_cast<u32>(random() % count));

		SCOPED_TRACE("step " + std::to_string(step));
		core::aabbox3df expected(vector3df(0, 0, 0));
		bool empty = true;
		for (u32 i = 0; i < Set->getBeamCount(); ++i)
			for (const vector3df& end : {Set->getBeamStart(i), Set->getBeamEnd(i)})
			{
				if (!std::isfinite(end.X))
					continue;
				const core::aabbox3df grown =
				    grownBox({end}, std::fabs(Set->getBeamSize(i)) * reach);
				if (empty)
					expected = grown;
				else
					expected.addInternalBox(grown);
				empty = false;
			}
		ASSERT_EQ(Set->getBoundingBox(), expected);
	}
}

//! A driver's published limits and the calls the set must then make.
struct BatchCase
{
	const char* Name;
	video::E_DRIVER_TYPE Driver;
	u32 MaxPrimitives;
	//! The driver's "MaxIndices" attribute; 0 publishes none.
	s32 MaxIndices;
	//! Beams in each call but the last.
	u32 Batch;
};

void PrintTo(const BatchCase& c, std::ostream* os)
{
	*os << c.Name;
}

class BeamSetBatches : public BeamSetTest, public ::testing::WithParamInterface<BatchCase>
{
};

// Every call stays within each limit the driver publishes, and together the
// calls draw every triangle, as one unlimited call does, sorted or not.
TEST_P(BeamSetBatches, HonourEveryLimitTheDriverPublishes)
{
	const BatchCase& c = GetParam();
	// Several full calls and a part of one, but at most fifty calls: the
	// recording driver copies every call's whole vertex array.
	const u32 Beams = std::min<u32>(8000, 50 * c.Batch + c.Batch / 2 + 1);
	for (u32 i = 0; i < Beams; ++i)
	{
		const f32 x = static_cast<f32>(i % 100) * 0.5f - 25.f;
		const u32 row = i / 100;
		const f32 z = 40.f + static_cast<f32>(row);
		Set->addBeam(vector3df(x, -5, z), vector3df(x, 5, z + 3), 0.1f);
	}
	renderSet();
	const std::vector<Triangle> unlimited = sorted(Driver->triangles());
	ASSERT_EQ(unlimited.size(), 6u * Beams);

	Driver->Type = c.Driver;
	Driver->MaxPrimitives = c.MaxPrimitives;
	if (c.MaxIndices != 0)
		Driver->publishMaxIndices(c.MaxIndices);
	for (const bool backToFront : {false, true})
	{
		SCOPED_TRACE(backToFront ? "back to front" : "in index order");
		Set->setSortedBackToFront(backToFront);
		renderSet();
		const u32 calls = (Beams + c.Batch - 1) / c.Batch;
		ASSERT_EQ(Driver->Draws.size(), calls);
		for (u32 k = 0; k < calls; ++k)
		{
			const size_t indices = Driver->Draws[k].Indices.size();
			EXPECT_EQ(indices, 18u * (k + 1 < calls ? c.Batch : Beams - c.Batch * (calls - 1)))
			    << "call " << k;
			EXPECT_LE(indices / 3, c.MaxPrimitives) << "call " << k;
			if (c.MaxIndices > 0 && c.Driver != video::EDT_OPENGL)
			{
				EXPECT_LE(indices, std::max<size_t>(18, static_cast<size_t>(c.MaxIndices)))
				    << "call " << k;
			}
		}
		EXPECT_EQ(sorted(Driver->triangles()), unlimited);
	}
}

INSTANTIATE_TEST_SUITE_P(Drivers, BeamSetBatches,
    ::testing::Values(
        // The engine's software driver: 16-bit indices, 65,536 a call.
        BatchCase{"Software", video::EDT_SOFTWARE, 8388608, 65536, 3640},
        BatchCase{"BurningsVideo", video::EDT_BURNINGSVIDEO, 0xFFFFFFFF, 65536, 3640},
        BatchCase{"ShortIndicesWithoutIndexLimit", video::EDT_BURNINGSVIDEO, 0xFFFFFFFF, 0, 5461},
        BatchCase{"ShortIndicesFewPrimitives", video::EDT_SOFTWARE, 6000, 65536, 1000},
        BatchCase{"LongIndicesIndexLimit", video::EDT_DIRECT3D9, 0xFFFFFFFF, 30000, 1666},
        BatchCase{"LongIndicesBothLimits", video::EDT_NULL, 12000, 18000, 1000},
        BatchCase{"LongIndicesPrimitiveLimit", video::EDT_NULL, 600, 0, 100},
        // Fewer indices than one beam has: one beam a call all the same.
        BatchCase{"LimitBelowOneBeam", video::EDT_NULL, 0xFFFFFFFF, 10, 1},
        BatchCase{"NoLimitPublished", video::EDT_NULL, 0xFFFFFFFF, -1, 8000},
        // GL_MAX_ELEMENTS_INDICES, a recommendation: one call.
        BatchCase{"OpenGLRecommendation", video::EDT_OPENGL, 0x7FFFFFFF, 3000, 8000}),
    [](const ::testing::TestParamInfo<BatchCase>& info) { return info.param.Name; });

//! A count of beams that reserve() must refuse.
struct RefusedCase
{
	const char* Name;
	u32 Count;
};

void PrintTo(const RefusedCase& c, std::ostream* os)
{
	*os << c.Name;
}

class BeamSetRefusal : public BeamSetTest, public ::testing::WithParamInterface<RefusedCase>
{
};

// Counts past the maximum are refused before any memory is asked for, and
// the set stays as it was: its beams, its vertices and what it draws.
TEST_P(BeamSetRefusal, ReserveLeavesTheSetAsItWas)
{
	Set->addBeam(vector3df(0, 0, 10), vector3df(1, 0, 10), 0.5f);
	Set->addBeam(vector3df(0, 1, 10), vector3df(1, 1, 10), 0.5f, video::SColor(0xFF102030));
	ASSERT_TRUE(Set->reserve(100));
	renderSet();
	const std::vector<Triangle> before = Driver->triangles();
	const video::S3DVertex* vertices = Set->getVertices();

	EXPECT_FALSE(Set->reserve(GetParam().Count));
	EXPECT_EQ(Set->getBeamCount(), 2u);
	EXPECT_EQ(Set->getVertices(), vertices) << "not moved";
	EXPECT_EQ(Set->getBeamColor(1), video::SColor(0xFF102030));
	renderSet();
	EXPECT_EQ(Driver->triangles(), before);
	// Room for 100 beams is still there: adding them moves nothing.
	for (u32 i = 2; i < 100; ++i)
		ASSERT_EQ(Set->addBeam(vector3df(0, 0, 10), vector3df(0, 0, 11), 1.f), i);
	EXPECT_EQ(Set->getVertices(), vertices);
	renderSet();
	EXPECT_EQ(Driver->triangles().size(), 600u);
}

INSTANTIATE_TEST_SUITE_P(Counts, BeamSetRefusal,
    ::testing::Values(RefusedCase{"OnePastTheMaximum", scene::CBeamSetSceneNode::MaxBeams + 1},
        // Eighteen indices a beam wrapped 32 bits at these counts.
        RefusedCase{"WrapsToSixIndices", 715827883}, RefusedCase{"WrapsToFewerBeams", 400000000},
        RefusedCase{"Largest", 0xFFFFFFFF}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return info.param.Name; });

// The maximum is the most beams whose indices a 32-bit count reaches, and
// InvalidBeam can never be an index.
TEST(BeamSetLimits, MaximumIsWhat32BitIndexCountsReach)
{
	constexpr u64 most = scene::CBeamSetSceneNode::MaxBeams;
	EXPECT_EQ(most, 238609294u);
	EXPECT_LE(most * 18, u64{0xFFFFFFFF});
	EXPECT_GT((most + 1) * 18, u64{0xFFFFFFFF});
	EXPECT_LE(most * Vertices, u64{0xFFFFFFFF}) << "every vertex has a 32-bit index";
	EXPECT_GE(scene::CBeamSetSceneNode::InvalidBeam, most);
}

} // end anonymous namespace
