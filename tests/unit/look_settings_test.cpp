// The looks' settings on the beam node and the beam set: their defaults and
// rules, their attributes and scene files, files written before they existed,
// and the set's beams with ends that differ.
#include <gtest/gtest.h>

#include "BeamGeometry.h"
#include "BeamTestScene.h"
#include "CBeamSceneNode.h"
#include "CBeamSetSceneNode.h"
#include "TempFolder.h"

#include <cmath>
#include <limits>
#include <string>

using namespace irr;
using core::vector3df;
using scene::SBeamPoint;

namespace
{

// Values for the tests that feed non-finite floats to the setters.
constexpr f32 Infinity = std::numeric_limits<f32>::infinity();
constexpr f32 NotANumber = std::numeric_limits<f32>::quiet_NaN();
const video::SColor White(0xFFFFFFFF);
const video::SColor Red(0xFFFF0000);
// Colours are written alpha first, so this blue has an alpha of 0x20, which is 32 of 255.
const video::SColor FadedBlue(0x200000FF);

//! A null device whose scene manager knows the beam's factory, a beam node
//! and a set on its root; containers are dropped with the fixture.
class LookSettings : public ::testing::Test
{
protected:
	// Smgr is taken from Device, so Device has to stay declared before Smgr, because members are
	// initialised in the order of their declaration.
	LookSettings() : Device(beamtest::createQuietNullDevice()), Smgr(Device->getSceneManager())
	{
		beamtest::registerBeamFactory(Smgr);
	}
	~LookSettings() override
	{
		// Each container came from a create call, so the fixture holds a reference to it and has
		// to give it up. The scene manager came from a getter and gets no drop of its own.
		for (io::IAttributes* attributes : Containers)
			attributes->drop();
		Device->drop();
	}
	// A copy would drop the same device and containers a second time.
	LookSettings(const LookSettings&) = delete;
	LookSettings& operator=(const LookSettings&) = delete;

	// Only one size and no colour are given, so tests can see what the end size and both colours
	// become by themselves. Tests use the returned pointer without dropping it.
	scene::CBeamSceneNode* addBeam()
	{
		return beamtest::handToParent(new scene::CBeamSceneNode(
		    Smgr->getRootSceneNode(), Smgr, -1, vector3df(1, 2, 3), vector3df(4, 5, 6), 2.f));
	}

	scene::CBeamSetSceneNode* addSet()
	{
		return beamtest::handToParent(new scene::CBeamSetSceneNode(Smgr->getRootSceneNode(), Smgr));
	}

	// The container stays the fixture's and lives until the test ends, so callers must not drop
	// it.
	io::IAttributes* newContainer()
	{
		Containers.push_back(Device->getFileSystem()->createEmptyAttributes());
		return Containers.back();
	}

	IrrlichtDevice* Device;
	scene::ISceneManager* Smgr;
	std::vector<io::IAttributes*> Containers;
};

//! A node's look, to compare a node or a set with another.
struct SLookState
{
	scene::E_BEAM_TEXTURE_MODE Mode;
	f32 Length;
	f32 Offset;
	bool Caps;
	bool Pixels;

	// A template, because it needs only that the beam node and the beam set spell these five
	// getters alike.
	template <typename Node> static SLookState of(const Node& node)
	{
		return {node.getTextureMode(), node.getTextureLength(), node.getTextureOffset(),
		    node.hasCaps(), node.isSizeInPixels()};
	}
	// Floats are compared exactly on purpose: the tests claim that settings survive unchanged, not
	// nearly unchanged.
	bool operator==(const SLookState& o) const
	{
		return Mode == o.Mode && Length == o.Length && Offset == o.Offset && Caps == o.Caps &&
		       Pixels == o.Pixels;
	}
};

// GoogleTest prints a look through this operator when a comparison fails, instead of its raw
// bytes.
std::ostream& operator<<(std::ostream& out, const SLookState& l)
{
	return out << "mode " << l.Mode << ", length " << l.Length << ", offset " << l.Offset
	           << ", caps " << l.Caps << ", pixels " << l.Pixels;
}

const SLookState DefaultLook{scene::EBTM_MIDDLE_COLUMN, 1.f, 0.f, true, false};
//! Every setting away from its default, with values a scene file keeps exactly.
const SLookState ChangedLook{scene::EBTM_TILE, 2.5f, 0.375f, false, true};

// Goes through the public setters, so their rules apply: a length of 0, for instance, would not
// arrive as given. Looks meant to be compared afterwards must hold accepted values.
template <typename Node> void applyLook(Node& node, const SLookState& look)
{
	node.setTextureMode(look.Mode);
	node.setTextureLength(look.Length);
	node.setTextureOffset(look.Offset);
	node.setCaps(look.Caps);
	node.setSizeInPixels(look.Pixels);
}

TEST_F(LookSettings, DefaultsAreTodaysLook)
{
	scene::CBeamSceneNode* beam = addBeam();
	EXPECT_EQ(SLookState::of(*beam), DefaultLook);
	// The constructor was given the single size 2, and the far end takes it too.
	EXPECT_EQ(beam->getEndSize(), 2.f);
	EXPECT_EQ(beam->getStartColor(), White);
	EXPECT_EQ(beam->getEndColor(), White);
	EXPECT_EQ(SLookState::of(*addSet()), DefaultLook);
}

// A value handed to a setter and the value its getter must then return; the offset test uses it as
// well as the length test.
struct SLengthCase
{
	f32 Given;
	f32 Kept;
};

TEST_F(LookSettings, TextureLengthOtherThanPositiveAndFiniteIsRefused)
{
	// Refused values leave 1, the default of a fresh node. The tiny 1e-6 is kept, so there is no
	// lower limit above zero, while -0 counts as zero.
	const SLengthCase cases[] = {{2.5f, 2.5f}, {1e-6f, 1e-6f}, {0.f, 1.f}, {-0.f, 1.f}, {-3.f, 1.f},
	    {Infinity, 1.f}, {NotANumber, 1.f}};
	for (const SLengthCase& c : cases)
	{
		SCOPED_TRACE(c.Given);
		// New nodes for each case, so a refused value is seen against the default and not against
		// what an earlier case left behind.
		scene::CBeamSceneNode* beam = addBeam();
		scene::CBeamSetSceneNode* set = addSet();
		beam->setTextureLength(c.Given);
		set->setTextureLength(c.Given);
		EXPECT_EQ(beam->getTextureLength(), c.Kept);
		EXPECT_EQ(set->getTextureLength(), c.Kept);
	}
}

TEST_F(LookSettings, TextureOffsetIsKeptAsItsFractionAndNonFiniteIsRefused)
{
	// The fraction is counted from the next whole number below, so -0.25 gives 0.75. For -1e-9
	// that sum is 0.999999999, which rounds to 1 as an f32 and must become 0 to stay below 1. The
	// sum 1e6 + 0.5 is exact in an f32, so its half survives.
	const SLengthCase cases[] = {{0.25f, 0.25f}, {3.25f, 0.25f}, {-0.25f, 0.75f}, {1.f, 0.f},
	    {1e6f, 0.f}, {1e6f + 0.5f, 0.5f}, {-1e-9f, 0.f}, {Infinity, 0.f}, {-Infinity, 0.f},
	    {NotANumber, 0.f}};
	for (const SLengthCase& c : cases)
	{
		SCOPED_TRACE(c.Given);
		scene::CBeamSceneNode* beam = addBeam();
		scene::CBeamSetSceneNode* set = addSet();
		beam->setTextureOffset(c.Given);
		set->setTextureOffset(c.Given);
		EXPECT_EQ(beam->getTextureOffset(), c.Kept);
		EXPECT_EQ(set->getTextureOffset(), c.Kept);
		EXPECT_GE(beam->getTextureOffset(), 0.f);
		EXPECT_LT(beam->getTextureOffset(), 1.f);
	}
}

TEST_F(LookSettings, ScrollingForHoursKeepsTheOffsetSmallAndMoving)
{
	// Ten hours at 60 frames a second and 0.7 repeats a second, the way the
	// header says to scroll.
	scene::CBeamSceneNode* beam = addBeam();
	// These 2,160,000 steps add up to about 25,200 repeats. An f32 of that size moves in steps of
	// about 0.002, too coarse for an increment of 0.0117, so the sum has to be wrapped as it
	// grows.
	for (u32 frame = 0; frame < 10 * 3600 * 60; ++frame)
		beam->setTextureOffset(beam->getTextureOffset() + 0.7f / 60.f);
	const f32 before = beam->getTextureOffset();
	beam->setTextureOffset(before + 0.7f / 60.f);
	EXPECT_LT(before, 1.f);
	// The last step may pass 1 and wrap. From 0.995 it lands near 0.0067, a difference of -0.9883;
	// adding 1 and taking the remainder gives 0.0117 again, the same as for a step that does not
	// wrap.
	EXPECT_NEAR(std::fmod(beam->getTextureOffset() - before + 1.f, 1.f), 0.7f / 60.f, 1e-6f);
}

TEST_F(LookSettings, UnknownTextureModeIsIgnored)
{
	scene::CBeamSceneNode* beam = addBeam();
	scene::CBeamSetSceneNode* set = addSet();
	// Stretch is not the default, so the checks below can tell an ignored value from one that
	// resets the mode.
	beam->setTextureMode(scene::EBTM_STRETCH);
	set->setTextureMode(scene::EBTM_STRETCH);
	beam->setTextureMode(static_cast<scene::E_BEAM_TEXTURE_MODE>(7));
	set->setTextureMode(static_cast<scene::E_BEAM_TEXTURE_MODE>(-1));
	EXPECT_EQ(beam->getTextureMode(), scene::EBTM_STRETCH);
	EXPECT_EQ(set->getTextureMode(), scene::EBTM_STRETCH);
}

TEST_F(LookSettings, EndSizeFollowsTheRuleOfSetSizeAndSetSizeSetsBoth)
{
	scene::CBeamSceneNode* beam = addBeam();
	// The end size moves alone; the start keeps its 2.
	beam->setEndSize(5.f);
	EXPECT_EQ(beam->getSize(), 2.f);
	EXPECT_EQ(beam->getEndSize(), 5.f);
	// Zero does not leave the 5 in place: it becomes 1.
	beam->setEndSize(0.f);
	EXPECT_EQ(beam->getEndSize(), 1.f);
	beam->setEndSize(-4.f);
	EXPECT_EQ(beam->getEndSize(), 1.f);
	// Setting the size overwrites an end size chosen earlier, so a caller who wants two sizes must
	// call setSize() first and setEndSize() after it.
	beam->setSize(3.f);
	EXPECT_EQ(beam->getSize(), 3.f);
	EXPECT_EQ(beam->getEndSize(), 3.f);
}

TEST_F(LookSettings, ColorsReachTheirEndsVertices)
{
	scene::CBeamSceneNode* beam = addBeam();
	beam->setColor(Red, FadedBlue);
	EXPECT_EQ(beam->getStartColor(), Red);
	EXPECT_EQ(beam->getEndColor(), FadedBlue);
	// The first six vertices belong to the start and the others to the end, so the colour changes
	// at index 6.
	for (u32 i = 0; i < scene::beam::BeamVertexCount; ++i)
		EXPECT_EQ(beam->getVertices()[i].Color, i < 6 ? Red : FadedBlue) << "vertex " << i;

	// With one argument the colour goes to both ends and replaces the faded blue.
	beam->setColor(Red);
	EXPECT_EQ(beam->getEndColor(), Red);
	for (u32 i = 0; i < scene::beam::BeamVertexCount; ++i)
		EXPECT_EQ(beam->getVertices()[i].Color, Red) << "vertex " << i;
}

TEST_F(LookSettings, NodeAttributesCarryEverySettingExactly)
{
	scene::CBeamSceneNode* written = addBeam();
	applyLook(*written, ChangedLook);
	written->setEndSize(0.1f);
	written->setColor(Red, FadedBlue);
	written->setTextureOffset(0.1f); // not a short decimal: kept exactly in a container
	io::IAttributes* attributes = newContainer();
	written->serializeAttributes(attributes);

	scene::CBeamSceneNode* read = addBeam();
	read->deserializeAttributes(attributes);
	// Compared with the written node and not with ChangedLook, whose offset of 0.375 was replaced
	// by 0.1 above.
	EXPECT_EQ(SLookState::of(*read), SLookState::of(*written));
	EXPECT_EQ(read->getSize(), 2.f);
	// Reading the size must not spill over to the end, although setSize() sets both.
	EXPECT_EQ(read->getEndSize(), 0.1f);
	EXPECT_EQ(read->getStartColor(), Red);
	EXPECT_EQ(read->getEndColor(), FadedBlue);
	// The getters alone would not show that the colours read also reached the vertices, so one
	// vertex of each end is checked.
	EXPECT_EQ(read->getVertices()[0].Color, Red);
	EXPECT_EQ(read->getVertices()[11].Color, FadedBlue);
}

TEST_F(LookSettings, NodeAttributesWithoutTheNewKeysGiveTodaysBeam)
{
	// What a beam node wrote before the looks: the engine's keys, the end and the size.
	scene::CBeamSceneNode* old = addBeam();
	io::IAttributes* attributes = newContainer();
	// The qualified call skips the beam's own override, so none of the beam's keys get in except
	// the two added by hand below.
	old->ISceneNode::serializeAttributes(attributes);
	attributes->addVector3d("EndPosition", vector3df(0, 0, 9));
	attributes->addFloat("Size", 4.f);

	scene::CBeamSceneNode* read = addBeam();
	// The reading node starts with everything changed. A missing key must therefore bring its
	// default back, not just leave the setting alone.
	applyLook(*read, ChangedLook);
	read->setColor(Red, FadedBlue);
	read->setEndSize(7.f);
	read->deserializeAttributes(attributes);
	EXPECT_EQ(SLookState::of(*read), DefaultLook);
	EXPECT_EQ(read->getSize(), 4.f);
	// Without a key of its own the end size follows the size read, 4, and does not stay at 7.
	EXPECT_EQ(read->getEndSize(), 4.f);
	EXPECT_EQ(read->getStartColor(), White);
	EXPECT_EQ(read->getEndColor(), White);
	for (u32 i = 0; i < scene::beam::BeamVertexCount; ++i)
	{
		EXPECT_EQ(read->getVertices()[i].Color, White) << "vertex " << i;
		EXPECT_EQ(read->getVertices()[i].TCoords.X, scene::beam::BeamTexCoords[i][0])
		    << "vertex " << i;
	}
}

// One key of the look and a text that is no valid value for it.
struct SMalformedLook
{
	const char* Key;
	const char* Value; //!< set as a string attribute
};

TEST_F(LookSettings, MalformedLookValuesGiveTheDefaults)
{
	const SMalformedLook cases[] = {{"TextureMode", "spiral"}, {"TextureMode", ""},
	    {"TextureMode", "1"}, {"TextureLength", "-2"}, {"TextureLength", "0"},
	    {"TextureLength", "abc"}, {"TextureLength", "nan"}, {"TextureOffset", "inf"},
	    {"TextureOffset", "nan"}};
	for (const SMalformedLook& c : cases)
	{
		SCOPED_TRACE(std::string(c.Key) + " = '" + c.Value + "'");
		for (int kind = 0; kind < 2; ++kind)
		{
			// The two node types are cast to their common base because the conditional operator
			// needs one type for both branches.
			scene::ISceneNode* written = kind == 0 ? static_cast<scene::ISceneNode*>(addBeam())
			                                       : static_cast<scene::ISceneNode*>(addSet());
			io::IAttributes* attributes = newContainer();
			// A default look is written first and a single key is spoilt after it, so any other
			// result than the default look comes from that key.
			written->serializeAttributes(attributes);
			attributes->setAttribute(c.Key, c.Value);

			SLookState look{};
			if (kind == 0)
			{
				scene::CBeamSceneNode* read = addBeam();
				// Changed beforehand, so that a malformed value which merely left the old setting
				// in place would fail the test.
				applyLook(*read, ChangedLook);
				read->deserializeAttributes(attributes);
				look = SLookState::of(*read);
			}
			else
			{
				scene::CBeamSetSceneNode* read = addSet();
				applyLook(*read, ChangedLook);
				read->deserializeAttributes(attributes);
				look = SLookState::of(*read);
			}
			EXPECT_EQ(look, DefaultLook) << (kind == 0 ? "beam node" : "beam set");
		}
	}
}

TEST_F(LookSettings, SceneFilesKeepEverySettingOfBothNodes)
{
	beamtest::TempFolder folder("beam-looks");
	ASSERT_FALSE(folder.path().empty());
	const io::path file = (folder.path() / "looks.irr").c_str();

	scene::CBeamSceneNode* beam = addBeam();
	beam->setName("laser");
	applyLook(*beam, ChangedLook);
	// Floats that six decimals would not keep.
	beam->setEndSize(1.f / 3.f);
	beam->setTextureLength(7.1234567e-3f);
	beam->setTextureOffset(0.1f);
	beam->setColor(Red, FadedBlue);
	scene::CBeamSetSceneNode* set = addSet();
	set->setName("tracers");
	// 4/3 and 1e-7 are also values that a short decimal text would lose.
	applyLook(*set, {scene::EBTM_STRETCH, 4.f / 3.f, 1e-7f, false, true});
	set->addBeam(SBeamPoint{vector3df(0.1f, 0, 0), 3.f, Red},
	    SBeamPoint{vector3df(0, 0, 1e-3f), 0.7f, FadedBlue});
	// This beam has equal ends and the one before it does not, so the file holds an entry of the
	// short form and one of the long form.
	set->addBeam(vector3df(1, 2, 3), vector3df(4, 5, 6), 2.f, Red);
	ASSERT_TRUE(Smgr->saveScene(file));

	IrrlichtDevice* other = beamtest::createQuietNullDevice();
	scene::ISceneManager* otherSmgr = other->getSceneManager();
	// The factory has to be known before the scene is loaded, since the loader creates the beam
	// nodes by their type names.
	beamtest::registerBeamFactory(otherSmgr);
	ASSERT_TRUE(otherSmgr->loadScene(file));

	auto* loadedBeam =
	    static_cast<scene::CBeamSceneNode*>(otherSmgr->getSceneNodeFromName("laser"));
	auto* loadedSet =
	    static_cast<scene::CBeamSetSceneNode*>(otherSmgr->getSceneNodeFromName("tracers"));
	ASSERT_NE(loadedBeam, nullptr);
	ASSERT_NE(loadedSet, nullptr);
	EXPECT_EQ(SLookState::of(*loadedBeam), SLookState::of(*beam));
	EXPECT_EQ(loadedBeam->getEndSize(), 1.f / 3.f);
	EXPECT_EQ(loadedBeam->getStartColor(), Red);
	EXPECT_EQ(loadedBeam->getEndColor(), FadedBlue);
	EXPECT_EQ(SLookState::of(*loadedSet), SLookState::of(*set));
	ASSERT_EQ(loadedSet->getBeamCount(), 2u);
	for (u32 i = 0; i < 2; ++i)
	{
		SCOPED_TRACE(i);
		// Indices 0 and 1 are the saved beam's start and end, 2 and 3 the loaded beam's, so 2 +
		// end is the counterpart of end.
		const SBeamPoint points[] = {set->getBeamStartPoint(i), set->getBeamEndPoint(i),
		    loadedSet->getBeamStartPoint(i), loadedSet->getBeamEndPoint(i)};
		for (u32 end = 0; end < 2; ++end)
		{
			EXPECT_EQ(points[2 + end].Position, points[end].Position);
			EXPECT_EQ(points[2 + end].Size, points[end].Size);
			EXPECT_EQ(points[2 + end].Color, points[end].Color);
		}
	}
	// The fixture knows only its own device, so this one is dropped here, after the last use of
	// the loaded nodes.
	other->drop();
}

TEST_F(LookSettings, SetBeamsWithEndsThatDiffer)
{
	scene::CBeamSetSceneNode* set = addSet();
	const SBeamPoint start{vector3df(1, 0, 0), 4.f, Red};
	const SBeamPoint end{vector3df(0, 1, 0), 0.5f, FadedBlue};
	// addBeam() returns the index of the new beam, counted from 0.
	ASSERT_EQ(set->addBeam(start, end), 0u);
	EXPECT_EQ(set->getBeamStartPoint(0).Position, start.Position);
	EXPECT_EQ(set->getBeamStartPoint(0).Size, 4.f);
	EXPECT_EQ(set->getBeamStartPoint(0).Color, Red);
	EXPECT_EQ(set->getBeamEndPoint(0).Position, end.Position);
	EXPECT_EQ(set->getBeamEndPoint(0).Size, 0.5f);
	EXPECT_EQ(set->getBeamEndPoint(0).Color, FadedBlue);
	// The older getters give the start's.
	EXPECT_EQ(set->getBeamSize(0), 4.f);
	EXPECT_EQ(set->getBeamColor(0), Red);
	for (u32 i = 0; i < scene::beam::BeamVertexCount; ++i)
		EXPECT_EQ(set->getVertices()[i].Color, i < 6 ? Red : FadedBlue) << "vertex " << i;

	// Swapping the ends shows that setBeam() replaces both points and rewrites the vertices:
	// vertex 0 turns from red to faded blue.
	set->setBeam(0, end, start);
	EXPECT_EQ(set->getBeamStartPoint(0).Size, 0.5f);
	EXPECT_EQ(set->getBeamEndPoint(0).Color, Red);
	EXPECT_EQ(set->getVertices()[0].Color, FadedBlue);

	// The form with one size and one colour must overwrite both ends, leaving nothing of the
	// differing end set before.
	set->setBeam(0, vector3df(), vector3df(0, 0, 1), 2.f, Red);
	EXPECT_EQ(set->getBeamEndPoint(0).Size, 2.f);
	EXPECT_EQ(set->getBeamEndPoint(0).Color, Red);

	set->setBeam(1, start, end); // out of range: nothing
	EXPECT_EQ(set->getBeamCount(), 1u);
	// An index out of range gives a point of zeros, recognisable by its size of 0.
	const SBeamPoint none = set->getBeamEndPoint(1);
	EXPECT_EQ(none.Position, vector3df());
	EXPECT_EQ(none.Size, 0.f);
	EXPECT_EQ(none.Color, video::SColor(0));
}

TEST_F(LookSettings, SetBoxReachesEachEndsCapsAndInPixelsTheLinesAlone)
{
	scene::CBeamSetSceneNode* set = addSet();
	set->addBeam(
	    SBeamPoint{vector3df(0, 0, 0), 2.f, Red}, SBeamPoint{vector3df(10, 0, 0), 6.f, Red});
	// The square root of one half. The corner of a square with side s lies s * 0.7071 from its
	// middle, so an end of size 2 reaches 1.414 and one of size 6 reaches 4.243.
	const f32 reach = 0.70710678f;
	const core::aabbox3df& box = set->getBoundingBox();
	// Each end reaches out by its own size along the line, here from -1.414 to 14.243. Across the
	// line the thicker end decides, with 4.243 to both sides.
	EXPECT_NEAR(box.MinEdge.X, -2.f * reach, 1e-5f);
	EXPECT_NEAR(box.MaxEdge.X, 10.f + 6.f * reach, 1e-5f);
	EXPECT_NEAR(box.MinEdge.Y, -6.f * reach, 1e-5f);
	EXPECT_NEAR(box.MaxEdge.Y, 6.f * reach, 1e-5f);

	// In pixels a thickness has no reach in the world; a huge one makes no beam unusual.
	set->addBeam(
	    SBeamPoint{vector3df(0, 0, 0), 3e38f, Red}, SBeamPoint{vector3df(0, 0, 1), 3e38f, Red});
	set->setSizeInPixels(true);
	// Only the end points count now: (0, 0, 0), (10, 0, 0) and (0, 0, 1) give a box up to (10, 0,
	// 1).
	EXPECT_EQ(set->getBoundingBox().MinEdge, vector3df(0, 0, 0));
	EXPECT_EQ(set->getBoundingBox().MaxEdge, vector3df(10, 0, 1));
	// Removing and shortening beams must also shrink the box, back to 0 in z and from 10 to 4 in
	// x.
	set->removeBeam(1);
	set->setBeam(
	    0, SBeamPoint{vector3df(0, 0, 0), 2.f, Red}, SBeamPoint{vector3df(4, 0, 0), 6.f, Red});
	EXPECT_EQ(set->getBoundingBox().MaxEdge, vector3df(4, 0, 0));

	// Back in world units the reach returns without the beams being set again: 4 + 4.243 = 8.243.
	set->setSizeInPixels(false);
	EXPECT_NEAR(set->getBoundingBox().MaxEdge.X, 4.f + 6.f * reach, 1e-5f);
}

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#endif
TEST_F(LookSettings, OldColourSpellingStillAnswers)
{
	scene::CBeamSetSceneNode* set = addSet();
	set->addBeam(vector3df(), vector3df(1, 0, 0), 1.f, Red);
	EXPECT_EQ(set->getBeamColour(0), Red);
}
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

//! Whether addBeam(start, end, size, x) compiles for an x of type T.
template <typename T, typename = void> struct TakesFourth : std::false_type
{
};
// Chosen only if the call in decltype is well formed; otherwise the substitution fails quietly and
// the false primary template stays. Nothing is evaluated, so no set is needed.
template <typename T>
struct TakesFourth<T, std::void_t<decltype(std::declval<scene::CBeamSetSceneNode&>().addBeam(
                          vector3df(), vector3df(), 1.f, std::declval<T>()))>> : std::true_type
{
};
template <typename T, typename = void> struct SetTakesFifth : std::false_type
{
};
// The same test for setBeam(), where the index comes first and the colour is therefore the fifth
// argument.
template <typename T>
struct SetTakesFifth<T, std::void_t<decltype(std::declval<scene::CBeamSetSceneNode&>().setBeam(0u,
                            vector3df(), vector3df(), 1.f, std::declval<T>()))>> : std::true_type
{
};

// addBeam(s, e, 6.f, 1.5f) must not quietly make 1.5 a colour.
static_assert(!TakesFourth<f32>::value && !TakesFourth<f64>::value, "a float as colour");
static_assert(TakesFourth<video::SColor>::value && TakesFourth<u32>::value, "a colour");
static_assert(!SetTakesFifth<f32>::value && SetTakesFifth<video::SColor>::value, "setBeam");

// The text of a "Beams" attribute and the number of beams that must come out of it.
struct SEntryCase
{
	const char* Name;
	const wchar_t* Beams;
	u32 Count;
};

TEST_F(LookSettings, SetEntriesOfTheShortAndTheLongForm)
{
	// The short form has eight tokens: both positions, one size and one colour in hex. The long
	// form has ten: both positions, the start's and the end's size, then the start's and the end's
	// colour. Nine or eleven tokens fit neither, and a colour of nine hex digits is too long. Such
	// an entry gives no beam at all, not a partly filled one.
	const SEntryCase cases[] = {
	    {"short", L"1 2 3 4 5 6 7 ff00ff00", 1},
	    {"long", L"1 2 3 4 5 6 7 0.5 ff00ff00 200000ff", 1},
	    {"both", L"1 2 3 4 5 6 7 ff00ff00;1 2 3 4 5 6 7 0.5 ff00ff00 200000ff", 2},
	    {"longWithoutEndColor", L"1 2 3 4 5 6 7 0.5 ff00ff00", 0},
	    {"longWithWordSize", L"1 2 3 4 5 6 7 x ff00ff00 200000ff", 0},
	    {"longWithInfiniteSize", L"1 2 3 4 5 6 7 inf ff00ff00 200000ff", 0},
	    {"longWithLongColor", L"1 2 3 4 5 6 7 0.5 ff00ff00 1200000ff", 0},
	    {"longWithExtraToken", L"1 2 3 4 5 6 7 0.5 ff00ff00 200000ff 1", 0},
	    {"shortWithTwoColors", L"1 2 3 4 5 6 7 ff00ff00 200000ff", 0},
	};
	for (const SEntryCase& c : cases)
	{
		SCOPED_TRACE(c.Name);
		io::IAttributes* attributes = newContainer();
		attributes->addString("Beams", c.Beams);
		scene::CBeamSetSceneNode* set = addSet();
		set->deserializeAttributes(attributes);
		ASSERT_EQ(set->getBeamCount(), c.Count);
		// With a count of 0 this wraps round to the largest u32; the check after it leaves the
		// case before the index is used.
		const u32 last = c.Count - 1;
		if (c.Count == 0)
			continue;
		EXPECT_EQ(set->getBeamStartPoint(last).Size, 7.f);
		EXPECT_EQ(set->getBeamStartPoint(last).Color, video::SColor(0xff00ff00));
		// Only the long entries here contain 0.5, their end size. In the case with both forms the
		// long entry comes last, so the text fits the last beam, which is the one checked.
		const bool equalEnds = std::wstring(c.Beams).rfind(L"0.5") == std::wstring::npos;
		EXPECT_EQ(set->getBeamEndPoint(last).Size, equalEnds ? 7.f : 0.5f);
		EXPECT_EQ(
		    set->getBeamEndPoint(last).Color, video::SColor(equalEnds ? 0xff00ff00 : 0x200000ff));
	}
}

TEST_F(LookSettings, SetWritesTheShortFormForEqualEnds)
{
	scene::CBeamSetSceneNode* set = addSet();
	set->addBeam(vector3df(1, 2, 3), vector3df(4, 5, 6), 0.5f, video::SColor(0x01020304));
	// Added as two points, but with equal size and colour, so it is still written in the short
	// form: the values decide, not the overload used.
	set->addBeam(
	    SBeamPoint{vector3df(0, 0, 0), 2.f, Red}, SBeamPoint{vector3df(0, 0, 1), 2.f, Red});
	set->addBeam(
	    SBeamPoint{vector3df(0, 0, 0), 2.f, Red}, SBeamPoint{vector3df(0, 0, 1), 0.25f, FadedBlue});
	// Equal sizes are not enough: the colours differ, so the long form is needed and the size
	// appears twice.
	set->addBeam(
	    SBeamPoint{vector3df(0, 0, 0), 2.f, Red}, SBeamPoint{vector3df(0, 0, 1), 2.f, White});
	io::IAttributes* attributes = newContainer();
	set->serializeAttributes(attributes);
	// Entries are joined by semicolons. Sizes come without trailing zeros, and colours as eight
	// lower-case hex digits that keep their leading zero, as in 01020304.
	EXPECT_EQ(attributes->getAttributeAsStringW("Beams"),
	    core::stringw(L"1 2 3 4 5 6 0.5 01020304;0 0 0 0 0 1 2 ffff0000;"
	                  L"0 0 0 0 0 1 2 0.25 ffff0000 200000ff;0 0 0 0 0 1 2 2 ffff0000 ffffffff"));
}

} // end anonymous namespace
