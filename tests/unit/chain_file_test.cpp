// Beam chains, trails and lightning bolts saved to and loaded from the
// engine's scene files, and chains read from malformed point strings.
#include <gtest/gtest.h>

#include "BeamChainGeometry.h"
#include "CBeamChainSceneNode.h"
#include "CBeamLightningSceneNode.h"
#include "CBeamSetSceneNode.h"
#include "BeamTestScene.h"
#include "CBeamTrailSceneNode.h"
#include "SceneOwnership.h"
#include "TempFolder.h"

#include <cwchar>
#include <limits>
#include <string>
#include <utility>
#include <vector>

using namespace irr;
using core::vector3df;

namespace
{

// Holds two null devices so that a scene goes through a real file: a test builds nodes in
// Original, saves to File, loads that file in Loaded and compares the two. Tests that need no file
// read and write attributes on Original alone. Nodes made through handToParent are not dropped by
// the tests; those made with a null parent are.
class ChainFile : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// A failed ASSERT leaves SetUp at once, but gtest still runs TearDown, so each step after
		// this one may not have happened.
		ASSERT_FALSE(Folder.path().empty());
		// The joined path is a temporary that ends with this statement, so File keeps its own copy
		// of the characters.
		File = (Folder.path() / "chains.irr").c_str();
		Original = beamtest::createNullDeviceWithFactory();
		Loaded = beamtest::createNullDeviceWithFactory();
		ASSERT_NE(Original, nullptr);
		ASSERT_NE(Loaded, nullptr);
	}

	void TearDown() override
	{
		// Either device can still be null here if SetUp stopped early. A node found by loaded() or
		// made in Original must not be used after this.
		if (Loaded)
			Loaded->drop();
		if (Original)
			Original->drop();
	}

	// Finds a node by the name the test gave it before saving. The static_cast checks nothing at
	// run time, so the type is compared first; a missing node and one of another type both give
	// null, which callers must assert against before using the result.
	template <class T> T* loaded(const char* name, scene::ESCENE_NODE_TYPE type) const
	{
		scene::ISceneNode* node = Loaded->getSceneManager()->getSceneNodeFromName(name);
		return node && node->getType() == type ? static_cast<T*>(node) : nullptr;
	}

	// Stands for "leave the attribute out". It is the lowest s32 so that 0 and negative counts
	// such as -5 can still be passed as real values.
	static constexpr s32 NoCount = std::numeric_limits<s32>::min();

	//! A chain read from attributes holding only "Points", and "PointCount" unless NoCount.
	scene::CBeamChainSceneNode* readChain(const wchar_t* points, s32 count = NoCount)
	{
		scene::ISceneManager* smgr = Original->getSceneManager();
		auto* chain =
		    beamtest::handToParent(new scene::CBeamChainSceneNode(smgr->getRootSceneNode(), smgr));
		// Without this point, an empty string giving 0 points would prove nothing; with it, a list
		// that was not cleared first would give 1.
		chain->addPoint(vector3df(7, 7, 7), 7.f); // replaced by what is read
		io::IAttributes* in = Original->getFileSystem()->createEmptyAttributes();
		in->addString("Points", points);
		// Leaving the attribute out differs from writing 0: with none, the entries are read up to
		// the chain's own limit, while 0 reads none.
		if (count != NoCount)
			in->addInt("PointCount", count);
		chain->deserializeAttributes(in);
		// The attributes were created with a reference that belongs to the caller. The chain stays
		// valid until TearDown, as it hangs under the root node of Original.
		in->drop();
		return chain;
	}

	beamtest::TempFolder Folder{"beam-chain-scene"};
	io::path File;
	// Both device pointers start as null because TearDown tests them to know what SetUp got done.
	IrrlichtDevice* Original = nullptr;
	IrrlichtDevice* Loaded = nullptr;
};

// Saves four nodes with awkward values into one file and finds them again by name. The f32
// settings are compared with EXPECT_EQ, without a tolerance, so the text in the file must carry
// enough digits to give back the same f32, which can take nine significant ones.
TEST_F(ChainFile, SavedChainsAndTrailsLoadWithTheSameSettingsExactly)
{
	scene::ISceneManager* smgr = Original->getSceneManager();
	auto* chain =
	    beamtest::handToParent(new scene::CBeamChainSceneNode(smgr->getRootSceneNode(), smgr, 5));
	chain->setName("bolt");
	chain->setPosition(vector3df(1, 2, 3));
	chain->setMaterialType(video::EMT_TRANSPARENT_ADD_COLOR);
	chain->setTextureMode(scene::EBTM_TILE);
	// One third has no finite decimal form, so it comes back equal only if it was written with
	// enough digits.
	chain->setTextureLength(1.f / 3.f);
	chain->setSizeInPixels(true);
	chain->setTextureOffset(0.1f);
	chain->setCaps(false);
	// The axis given here is not of unit length, so the check after loading compares with
	// getFacingAxis() of the saved chain and not with (1, 2, 3).
	ASSERT_TRUE(chain->setFacing(scene::EBF_FIXED_NORMAL, vector3df(1, 2, 3)));
	const f32 largest = std::numeric_limits<f32>::max();
	// The three points cover the ends of the f32 range. A writer with six fixed decimals would
	// turn 1e-7 into 0. The smallest denormal, about 1.4e-45, must still be read, although an
	// entry with 1e-50, which is too small for an f32, is skipped by the reader. Sizes may be
	// negative or zero.
	chain->addPoint(vector3df(1e-7f, 1.f / 3.f, -3e20f), 2.5f, video::SColor(0x80FF0010));
	chain->addPoint(vector3df(std::numeric_limits<f32>::denorm_min(), -0.f, largest), -4.f);
	chain->addPoint(vector3df(-1, -2, -3), 0.f, video::SColor(0));

	// A real node to follow, so that the null expected from getFollowed() after loading shows that
	// the link is not carried through the file.
	scene::ISceneNode* ship = smgr->addEmptySceneNode();
	auto* trail = beamtest::handToParent(
	    new scene::CBeamTrailSceneNode(smgr->getRootSceneNode(), smgr, ship, 6));
	trail->setName("wake");
	trail->setTextureMode(scene::EBTM_STRETCH);
	trail->setSegmentLength(0.1f);
	trail->setLifetime(2500);
	ASSERT_TRUE(trail->setMaxPoints(200));
	trail->setMaxGap(12.5f);
	trail->setSize(1.f / 3.f, 0.125f);
	trail->setColor(video::SColor(0xFF20A0FF), video::SColor(0x100000FF));
	ASSERT_TRUE(trail->setFacing(scene::EBF_FOLLOWED_AXIS, vector3df(0, 0, -1)));
	ASSERT_TRUE(trail->setSmoothing(7));
	// Gets nothing but a name, so what is checked after loading are the constructor's defaults
	// once they have been through the file.
	auto* plain = beamtest::handToParent(
	    new scene::CBeamTrailSceneNode(smgr->getRootSceneNode(), smgr, nullptr));
	plain->setName("plain");
	auto* curved = beamtest::handToParent(
	    new scene::CBeamTrailSceneNode(smgr->getRootSceneNode(), smgr, nullptr));
	curved->setName("curved");
	// Key times must rise and stay within 0 to 1, or the whole curve is refused. The last time
	// lies just below 1 and would become 1 if written with six significant digits; 1e-7 next to 0
	// tests the same at the other end.
	const scene::SBeamKey keys[] = {{0.f, 1.f / 3.f, video::SColor(0xFF20A0FF)},
	    {1e-7f, -2.5f, video::SColor(0x80FF0010)}, {0.3f, 1e30f, video::SColor(0)},
	    {2.f / 3.f, 0.f, video::SColor(0xFFFFFFFF)}, {0.9999999f, 7.f, video::SColor(0x01020304)}};
	ASSERT_TRUE(curved->setKeys(keys, 5));
	ASSERT_TRUE(smgr->saveScene(File));

	// Loading into the second device means that a node found by name can only have come from the
	// file.
	ASSERT_TRUE(Loaded->getSceneManager()->loadScene(File));
	auto* loadedChain = loaded<scene::CBeamChainSceneNode>("bolt", scene::ESNT_BEAM_CHAIN);
	ASSERT_NE(loadedChain, nullptr);
	EXPECT_EQ(loadedChain->getID(), 5);
	EXPECT_EQ(loadedChain->getPosition(), vector3df(1, 2, 3));
	EXPECT_EQ(loadedChain->getMaterial(0).MaterialType, video::EMT_TRANSPARENT_ADD_COLOR);
	EXPECT_EQ(loadedChain->getTextureMode(), scene::EBTM_TILE);
	EXPECT_EQ(loadedChain->getTextureLength(), 1.f / 3.f);
	EXPECT_TRUE(loadedChain->isSizeInPixels());
	// Compared with what the saved chain reports, not with the 0.1 that was passed in, so the
	// check is on the file alone and not on what the setter stored.
	EXPECT_EQ(loadedChain->getTextureOffset(), chain->getTextureOffset());
	EXPECT_FALSE(loadedChain->hasCaps());
	EXPECT_EQ(loadedChain->getFacing(), scene::EBF_FIXED_NORMAL);
	EXPECT_EQ(loadedChain->getFacingAxis(), chain->getFacingAxis());
	// Must be an ASSERT: the loop below indexes three points on both chains.
	ASSERT_EQ(loadedChain->getPointCount(), 3u);
	for (u32 i = 0; i < 3; ++i)
	{
		SCOPED_TRACE("point " + std::to_string(i));
		EXPECT_EQ(loadedChain->getPointPosition(i), chain->getPointPosition(i));
		EXPECT_EQ(loadedChain->getPointSize(i), chain->getPointSize(i));
		EXPECT_EQ(loadedChain->getPointColor(i), chain->getPointColor(i));
	}
	EXPECT_EQ(loadedChain->getBoundingBox(), chain->getBoundingBox());

	auto* loadedTrail = loaded<scene::CBeamTrailSceneNode>("wake", scene::ESNT_BEAM_TRAIL);
	ASSERT_NE(loadedTrail, nullptr);
	EXPECT_EQ(loadedTrail->getID(), 6);
	EXPECT_EQ(loadedTrail->getFollowed(), nullptr);
	EXPECT_EQ(loadedTrail->getTextureMode(), scene::EBTM_STRETCH);
	EXPECT_TRUE(loadedTrail->hasCaps());
	EXPECT_EQ(loadedTrail->getSegmentLength(), 0.1f);
	EXPECT_EQ(loadedTrail->getLifetime(), 2500u);
	EXPECT_EQ(loadedTrail->getMaxPoints(), 200u);
	EXPECT_EQ(loadedTrail->getMaxGap(), 12.5f);
	EXPECT_EQ(loadedTrail->getHeadSize(), 1.f / 3.f);
	EXPECT_EQ(loadedTrail->getTailSize(), 0.125f);
	EXPECT_EQ(loadedTrail->getHeadColor(), video::SColor(0xFF20A0FF));
	EXPECT_EQ(loadedTrail->getTailColor(), video::SColor(0x100000FF));
	EXPECT_EQ(loadedTrail->getFacing(), scene::EBF_FOLLOWED_AXIS);
	EXPECT_EQ(loadedTrail->getFacingAxis(), vector3df(0, 0, -1));
	EXPECT_EQ(loadedTrail->getSmoothing(), 7u);
	auto* loadedPlain = loaded<scene::CBeamTrailSceneNode>("plain", scene::ESNT_BEAM_TRAIL);
	ASSERT_NE(loadedPlain, nullptr);
	// An infinite gap is the default, so infinity has to survive being written as text, although
	// "nan" for the same setting is rejected.
	EXPECT_EQ(loadedPlain->getMaxGap(), std::numeric_limits<f32>::infinity());
	EXPECT_EQ(loadedPlain->getMaxPoints(), 64u);
	EXPECT_EQ(loadedPlain->getTailColor(), video::SColor(0x00FFFFFF));
	EXPECT_EQ(loadedPlain->getFacing(), scene::EBF_CAMERA);
	EXPECT_EQ(loadedPlain->getSmoothing(), 0u);
	EXPECT_EQ(loadedPlain->getFacingAxis(), vector3df(0, 1, 0));
	auto* loadedCurved = loaded<scene::CBeamTrailSceneNode>("curved", scene::ESNT_BEAM_TRAIL);
	ASSERT_NE(loadedCurved, nullptr);
	ASSERT_EQ(loadedCurved->getKeyCount(), 5u);
	for (u32 i = 0; i < 5; ++i)
	{
		SCOPED_TRACE("key " + std::to_string(i));
		EXPECT_EQ(loadedCurved->getKey(i).Time, keys[i].Time);
		EXPECT_EQ(loadedCurved->getKey(i).Size, keys[i].Size);
		EXPECT_EQ(loadedCurved->getKey(i).Color, keys[i].Color);
	}
}

// The chain's own attributes follow the engine's, in a fixed order, and the
// points are one string.
TEST_F(ChainFile, ChainAttributesFollowTheEngines)
{
	scene::ISceneManager* smgr = Original->getSceneManager();
	auto* chain =
	    beamtest::handToParent(new scene::CBeamChainSceneNode(smgr->getRootSceneNode(), smgr));
	chain->addPoint(vector3df(1, 2, 3), 0.5f, video::SColor(0x01020304));
	chain->addPoint(vector3df(-1, 0, 0.25f), 3.f);
	io::IAttributes* engine = Original->getFileSystem()->createEmptyAttributes();
	// The qualified name switches off virtual dispatch, so only the engine's part is written. Its
	// attribute count n is then the index at which the chain's own attributes begin in the full
	// list.
	chain->ISceneNode::serializeAttributes(engine);
	io::IAttributes* own = Original->getFileSystem()->createEmptyAttributes();
	chain->serializeAttributes(own);
	const u32 n = engine->getAttributeCount();
	// The order matters as well as the names: entry i is looked up at index n + i, so an attribute
	// added, removed or moved in the chain must be changed here too.
	const char* names[] = {"TextureMode", "TextureLength", "TextureOffset", "Caps", "SizeInPixels",
	    "Facing", "FacingAxis", "Points", "PointCount"};
	ASSERT_EQ(own->getAttributeCount(), n + 9);
	for (u32 i = 0; i < 9; ++i)
		EXPECT_STREQ(own->getAttributeName(static_cast<s32>(n + i)), names[i]);
	EXPECT_STREQ(own->getAttributeAsEnumeration("TextureMode"), "middleColumn");
	EXPECT_STREQ(own->getAttributeAsEnumeration("Facing"), "camera");
	EXPECT_EQ(own->getAttributeAsStringW("FacingAxis"), core::stringw(L"0 1 0"));
	// Colours are written as eight lower-case hex digits with leading zeros kept, so 0x01020304
	// gives 01020304. The second point was added without a colour and shows the default, opaque
	// white.
	EXPECT_EQ(own->getAttributeAsStringW("Points"),
	    core::stringw(L"1 2 3 0.5 01020304;-1 0 0.25 3 ffffffff"));
	engine->drop();
	own->drop();
}

struct MalformedCase
{
	// Also becomes the last part of the test's name, so it must be unique in the table and hold
	// only letters, digits and underscores.
	const char* Name;
	const wchar_t* Points;
	//! How many of the entries are read; those read are "1 2 3 4 000000ff" entries.
	u32 Read;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of
// MalformedCase. Without it a failure would print the raw bytes of the struct, which are mostly
// pointers.
void PrintTo(const MalformedCase& c, std::ostream* os)
{
	*os << c.Name;
}

// ChainFile is a plain fixture, so the parameter interface is added beside it, which keeps
// readChain usable in the table's tests.
class ChainPointStrings : public ChainFile, public ::testing::WithParamInterface<MalformedCase>
{
};

// An entry is exactly four numbers and a colour of eight digits, white
// space between tokens; anything else is skipped and the entries after it
// are read.
TEST_P(ChainPointStrings, MalformedEntriesAreSkipped)
{
	// No count is passed, so "PointCount" is absent and only the text decides how many points
	// there are.
	scene::CBeamChainSceneNode* chain = readChain(GetParam().Points);
	ASSERT_EQ(chain->getPointCount(), GetParam().Read);
	// Good entries in the table are all alike, so a bad entry that was read in part, or that
	// shifted the tokens of the next one, shows up as a wrong value here and not only as a wrong
	// count.
	for (u32 i = 0; i < chain->getPointCount(); ++i)
	{
		EXPECT_EQ(chain->getPointPosition(i), vector3df(1, 2, 3));
		EXPECT_EQ(chain->getPointSize(i), 4.f);
		EXPECT_EQ(chain->getPointColor(i), video::SColor(0xFF));
	}
}

// Most rows put a bad entry before a good one, so a Read of 1 proves both the skip and the
// recovery after it. 1e39 is beyond the largest f32, about 3.4e38. In "1 2-3 4" a parser that
// stops at the minus sign would wrongly find four numbers. The last two rows belong together: an
// overlong token spoils its entry, while a long run of spaces does not count towards any token's
// length.
INSTANTIATE_TEST_SUITE_P(Table, ChainPointStrings,
    ::testing::Values(MalformedCase{"Empty", L"", 0}, MalformedCase{"Good", L"1 2 3 4 000000ff", 1},
        MalformedCase{"SpacesAround", L" \t1 2\n3 4 000000ff\r ;1 2 3 4 000000ff", 2},
        MalformedCase{"TooFewNumbers", L"1 2 3 000000ff;1 2 3 4 000000ff", 1},
        MalformedCase{"TooManyNumbers", L"1 2 3 4 5 000000ff;1 2 3 4 000000ff", 1},
        MalformedCase{"NoColour", L"1 2 3 4;1 2 3 4 000000ff", 1},
        MalformedCase{"NoSpaceBetweenNumbers", L"1 2-3 4 000000ff;1 2 3 4 000000ff", 1},
        MalformedCase{"ColourRunOn", L"1 2 3 4000000ff;1 2 3 4 000000ff", 1},
        MalformedCase{"TwoDots", L"1 2 3.5.5 4 000000ff;1 2 3 4 000000ff", 1},
        MalformedCase{"ColourTooLong", L"1 2 3 4 1ffffffff;1 2 3 4 000000ff", 1},
        MalformedCase{"ColourNotHex", L"1 2 3 4 fg;1 2 3 4 000000ff", 1},
        MalformedCase{"NegativeColour", L"1 2 3 4 -1;1 2 3 4 000000ff", 1},
        MalformedCase{"Infinite", L"1 2 inf 4 000000ff;1 2 3 4 000000ff", 1},
        MalformedCase{"NotANumber", L"1 2 3 nan 000000ff;1 2 3 4 000000ff", 1},
        MalformedCase{"Overflow", L"1 2 1e39 4 000000ff;1 2 3 4 000000ff", 1},
        MalformedCase{"Underflow", L"1 2 1e-50 4 000000ff;1 2 3 4 000000ff", 1},
        MalformedCase{"TrailingJunk", L"1 2 3 4 000000ff x;1 2 3 4 000000ff", 1},
        MalformedCase{"NotAscii", L"1 2 3 4 f\u00e9;1 2 3 4 000000ff", 1},
        MalformedCase{"EmptyEntries", L";;1 2 3 4 000000ff;;", 1},
        MalformedCase{"ColourTooShort", L"1 2 3 4 ff;1 2 3 4 000000ff", 1},
        MalformedCase{"TokenTooLong",
            L"1 2 3 4.000000000000000000000000000000000000000000000000000000000000000 000000ff;"
            L"1 2 3 4 000000ff",
            1},
        MalformedCase{"LongSpacesBetweenTokens",
            L"1 2 3 4                                                                      "
            L"                                                                             "
            L"                                                                             "
            L"                                                        000000ff;1 2 3 4 000000ff",
            2}),
    [](const ::testing::TestParamInfo<MalformedCase>& info) { return info.param.Name; });

// "PointCount" bounds what is read; a flood of separators reads nothing and
// takes no memory for points; entries past the chain's limit are dropped.
TEST_F(ChainFile, PointStringsAreBounded)
{
	// The count is an upper bound and not a promise: 2 cuts three entries to two, a negative one
	// acts like 0, and a thousand million with a single entry still gives one point.
	EXPECT_EQ(
	    readChain(L"1 2 3 4 000000ff;1 2 3 4 000000ff;1 2 3 4 000000ff", 2)->getPointCount(), 2u);
	EXPECT_EQ(readChain(L"1 2 3 4 000000ff;1 2 3 4 000000ff", 0)->getPointCount(), 0u);
	EXPECT_EQ(readChain(L"1 2 3 4 000000ff;1 2 3 4 000000ff", -5)->getPointCount(), 0u);
	EXPECT_EQ(readChain(L"1 2 3 4 000000ff", 1000000000)->getPointCount(), 1u);

	const core::stringw flood(std::wstring(1000000, L';').c_str());
	// A million separators enclose only empty entries, and the count claims two thousand million
	// points. Memory set aside on the strength of either number would show as a vertex array that
	// is not null.
	scene::CBeamChainSceneNode* flooded = readChain(flood.c_str(), 2000000000);
	EXPECT_EQ(flooded->getPointCount(), 0u);
	EXPECT_EQ(flooded->getVertices(), nullptr);

	std::wstring many;
	// Five entries more than the limit, with no "PointCount" to cut them, so the chain's own limit
	// is the only bound at work.
	for (u32 i = 0; i < scene::CBeamChainSceneNode::MaxPoints + 5; ++i)
		many += L"1 2 3 4 000000ff;";
	EXPECT_EQ(readChain(many.c_str())->getPointCount(), scene::CBeamChainSceneNode::MaxPoints);
}

// Malformed trail settings keep their values.
TEST_F(ChainFile, MalformedTrailSettingsKeepTheirValues)
{
	scene::ISceneManager* smgr = Original->getSceneManager();
	// Nothing is set on this trail, so the values expected at the end are its constructor's
	// defaults.
	auto* trail = beamtest::handToParent(
	    new scene::CBeamTrailSceneNode(smgr->getRootSceneNode(), smgr, nullptr));
	io::IAttributes* in = Original->getFileSystem()->createEmptyAttributes();
	// Numbers are added as strings where the test needs text that is no number, or to let the
	// trail parse them itself.
	in->addString("SegmentLength", "-1");
	in->addInt("Lifetime", -5);
	in->addInt("MaxPoints", 1);
	// Every ordered comparison with NaN is false, so a check that only asks whether the gap is
	// below zero would let it through.
	in->addString("MaxGap", "nan");
	in->addString("HeadSize", "big");
	in->addString("TextureLength", "0");
	in->addString("TextureMode", "sideways");
	in->addString("Facing", "upwards");
	// A zero vector has no direction and cannot serve as an axis, so the default (0, 1, 0) must
	// stay.
	in->addString("FacingAxis", "0 0 0");
	trail->deserializeAttributes(in);
	in->drop();
	EXPECT_EQ(trail->getSegmentLength(), 1.f);
	EXPECT_EQ(trail->getLifetime(), 1000u);
	EXPECT_EQ(trail->getMaxPoints(), 64u);
	EXPECT_EQ(trail->getMaxGap(), std::numeric_limits<f32>::infinity());
	EXPECT_EQ(trail->getHeadSize(), 1.f);
	EXPECT_EQ(trail->getTextureLength(), 1.f);
	EXPECT_EQ(trail->getTextureMode(), scene::EBTM_MIDDLE_COLUMN);
	EXPECT_EQ(trail->getFacing(), scene::EBF_CAMERA);
	EXPECT_EQ(trail->getFacingAxis(), vector3df(0, 1, 0));
}

//! A trail on a null device whose warnings are kept.
class TrailFile : public ::testing::Test
{
protected:
	void SetUp() override
	{
		Device = beamtest::createNullDeviceLoggingTo(Log);
		scene::ISceneManager* smgr = Device->getSceneManager();
		Trail = beamtest::handToParent(
		    new scene::CBeamTrailSceneNode(smgr->getRootSceneNode(), smgr, nullptr));
	}
	void TearDown() override { Device->drop(); }

	//! Reads in into the trail and returns how many warnings it gave.
	size_t read(io::IAttributes* in)
	{
		// The log gathers warnings over the whole life of the device, so it is emptied first to
		// make the result count this read only.
		Log.Warnings.clear();
		Trail->deserializeAttributes(in);
		return Log.Warnings.size();
	}

	// The caller owns the returned attributes and must drop them.
	io::IAttributes* createAttributes() const
	{
		return Device->getFileSystem()->createEmptyAttributes();
	}

	beamtest::CWarningLog Log; // outlives the device
	IrrlichtDevice* Device = nullptr;
	scene::CBeamTrailSceneNode* Trail = nullptr;
};

// A point limit the trail refuses in a file keeps the old one and says so,
// as the other refusals of a file do; an accepted one is silent.
TEST_F(TrailFile, RefusedPointLimitWarnsOnce)
{
	// Each pair is the limit in the file and the number of warnings it should give. The loop
	// expects 5 afterwards in every case, since 5 is the one accepted value and the refused ones
	// must leave it alone.
	const std::vector<std::pair<s32, u32>> cases = {
	    {5, 0}, {1, 1}, {0, 1}, {-3, 1}, {static_cast<s32>(scene::beam::MaxChainPoints) + 1, 1}};
	// A curve past the chain's limit is refused as the limit is; the limit read first.
	io::IAttributes* curved = createAttributes();
	// This read also sets the limit to 5, which the cases below rely on. The single warning is for
	// the smoothing, so the limit itself was taken silently.
	curved->addInt("MaxPoints", 5);
	curved->addInt("Smoothing", 5000);
	EXPECT_EQ(read(curved), 1u);
	EXPECT_EQ(Trail->getSmoothing(), 0u);
	// Overwrites the value in the same attributes, so the limit of 5 is read again with a
	// smoothing that fits under it.
	curved->setAttribute("Smoothing", 3);
	read(curved);
	EXPECT_EQ(Trail->getSmoothing(), 3u);
	curved->drop();
	for (const auto& [count, warnings] : cases)
	{
		io::IAttributes* in = createAttributes();
		in->addInt("MaxPoints", count);
		EXPECT_EQ(read(in), warnings) << "MaxPoints " << count;
		in->drop();
		EXPECT_EQ(Trail->getMaxPoints(), 5u) << "MaxPoints " << count;
	}
}

// A lifetime reads back as it was set, from the trail and from what it wrote:
// one past what a scene file's int holds is taken as that most.
TEST_F(TrailFile, LifetimeReadsBackAsSet)
{
	constexpr u32 most = 0x7FFFFFFF;
	// Pairs of the value set and the value kept. Zero is raised to 1, and anything above
	// 2147483647, such as most + 1, is lowered to it. The addition is unsigned, so it does not
	// overflow.
	const std::vector<std::pair<u32, u32>> cases = {
	    {0, 1}, {1, 1}, {2500, 2500}, {most, most}, {most + 1u, most}, {0xFFFFFFFF, most}};
	scene::ISceneManager* smgr = Device->getSceneManager();
	auto* written = beamtest::handToParent(
	    new scene::CBeamTrailSceneNode(smgr->getRootSceneNode(), smgr, nullptr));
	for (const auto& [set, kept] : cases)
	{
		SCOPED_TRACE("setLifetime(" + std::to_string(set) + ")");
		written->setLifetime(set);
		EXPECT_EQ(written->getLifetime(), kept);
		// 1000 is not a kept value of any case, so a read that changed nothing would fail the last
		// check.
		Trail->setLifetime(1000);
		io::IAttributes* attributes = createAttributes();
		written->serializeAttributes(attributes);
		EXPECT_EQ(read(attributes), 0u);
		attributes->drop();
		EXPECT_EQ(Trail->getLifetime(), kept);
	}
}

// A trail's curve in a file is taken whole or not at all: refused, the trail
// keeps the curve of its head and tail settings and says so.
TEST_F(TrailFile, RefusedKeysWarnAndKeepTheHeadAndTail)
{
	// The digit followed by e-1 gives the times 0, 0.1 and so on up to 0.8. They rise and stay
	// below 1, so the times are no reason to refuse this list.
	std::wstring nine;
	for (u32 i = 0; i < 9; ++i)
		nine += std::to_wstring(i) + L"e-1 1 ffffffff;";
	// The number is the key count expected: 3 for the one list that is accepted, and 2, the head
	// and the tail, for each refused one. The accepted list comes first, so the next case also
	// shows that its three keys do not linger. The refused ones include a lone key, a colour of
	// six digits, a fifth token, an empty entry, falling times and a time of 1.5.
	const std::vector<std::pair<std::wstring, u32>> cases = {
	    {L"0 2 ffffffff; 0.5 4 80ffffff ;1 0 00000000", 3}, {L"", 2}, {L"0 2 ffffffff", 2},
	    {L"0 2 ffffffff;1 x 00000000", 2}, {L"0 2 ffffffff;1 1 000000", 2},
	    {L"0 2 ffffffff;1 1 00000000 5", 2}, {L"0 2 ffffffff;;1 1 00000000", 2},
	    {L"0.5 2 ffffffff;0.2 1 00000000", 2}, {L"0 2 ffffffff;1.5 1 00000000", 2},
	    {L"0 inf ffffffff;1 1 00000000", 2}, {nine, 2}};
	for (const auto& [text, count] : cases)
	{
		// Copies character by character, which is enough because the texts are plain ASCII.
		SCOPED_TRACE(std::string(text.begin(), text.end()));
		io::IAttributes* in = createAttributes();
		in->addString("HeadSize", "3");
		in->addString("TailSize", "0.5");
		in->addString("Keys", text.c_str());
		// A refused list gives one warning however many faults it has; the head and tail sizes
		// beside it are read without any.
		EXPECT_EQ(read(in), count == 2 ? 1u : 0u);
		in->drop();
		ASSERT_EQ(Trail->getKeyCount(), count);
		if (count == 2)
		{
			EXPECT_EQ(Trail->getHeadSize(), 3.f);
			EXPECT_EQ(Trail->getTailSize(), 0.5f);
		}
		else
			EXPECT_EQ(Trail->getKey(1).Color, video::SColor(0x80FFFFFF));
	}
}

// An interval reads back as it was set, from the bolt and from what it wrote:
// one past what a scene file's int holds is taken as that most.
TEST_F(ChainFile, BoltIntervalReadsBackAsSet)
{
	constexpr u32 most = 0x7FFFFFFF;
	// Unlike a trail's lifetime, an interval of 0 is kept as 0.
	const std::vector<std::pair<u32, u32>> cases = {
	    {0, 0}, {1, 1}, {50, 50}, {most, most}, {most + 1u, most}, {0xFFFFFFFF, most}};
	scene::ISceneManager* smgr = Original->getSceneManager();
	auto* written =
	    beamtest::handToParent(new scene::CBeamLightningSceneNode(smgr->getRootSceneNode(), smgr));
	auto* read =
	    beamtest::handToParent(new scene::CBeamLightningSceneNode(smgr->getRootSceneNode(), smgr));
	for (const auto& [set, kept] : cases)
	{
		SCOPED_TRACE("setInterval(" + std::to_string(set) + ")");
		written->setInterval(set);
		EXPECT_EQ(written->getInterval(), kept);
		// A value that no case expects, so an interval that was not read cannot pass unnoticed.
		read->setInterval(20);
		io::IAttributes* attributes = Original->getFileSystem()->createEmptyAttributes();
		written->serializeAttributes(attributes);
		read->deserializeAttributes(attributes);
		attributes->drop();
		EXPECT_EQ(read->getInterval(), kept);
	}
}

// A bolt comes back with its settings exactly, without the node it followed,
// and draws the same bolts.
TEST_F(ChainFile, SavedBoltsLoadWithTheSameSettingsAndBolts)
{
	scene::ISceneManager* smgr = Original->getSceneManager();
	auto* bolt = beamtest::handToParent(
	    new scene::CBeamLightningSceneNode(smgr->getRootSceneNode(), smgr, 7));
	bolt->setName("arc");
	bolt->setEnds(vector3df(1e-7f, 1.f / 3.f, -3e3f), vector3df(4, 5, 6));
	// Follows a node at its end only, so that the null end node after loading shows the link was
	// dropped while the fixed end (4, 5, 6) was kept.
	bolt->setEndNodes(nullptr, smgr->addEmptySceneNode());
	ASSERT_TRUE(bolt->setSegments(40));
	ASSERT_TRUE(bolt->setJitter(1.f / 7.f));
	ASSERT_TRUE(bolt->setBranches(3, 1.f / 3.f));
	bolt->setInterval(33);
	// The largest u32 does not fit a signed int, yet the seed must come back whole and not be
	// capped as an interval is, since it decides the shape of the bolt.
	bolt->setSeed(0xFFFFFFFF);
	bolt->setSize(0.3f);
	bolt->setColor(video::SColor(0x80A0C0FF));
	bolt->setSizeInPixels(true);
	ASSERT_TRUE(smgr->saveScene(File));

	ASSERT_TRUE(Loaded->getSceneManager()->loadScene(File));
	auto* arc = loaded<scene::CBeamLightningSceneNode>("arc", scene::ESNT_BEAM_LIGHTNING);
	ASSERT_NE(arc, nullptr);
	EXPECT_EQ(arc->getID(), 7);
	EXPECT_EQ(arc->getStart(), bolt->getStart());
	EXPECT_EQ(arc->getEnd(), vector3df(4, 5, 6));
	EXPECT_EQ(arc->getEndNode(), nullptr);
	EXPECT_EQ(arc->getSegments(), 40u);
	EXPECT_EQ(arc->getJitter(), 1.f / 7.f);
	EXPECT_EQ(arc->getBranchCount(), 3u);
	EXPECT_EQ(arc->getBranchLength(), 1.f / 3.f);
	EXPECT_EQ(arc->getInterval(), 33u);
	EXPECT_EQ(arc->getSeed(), 0xFFFFFFFFu);
	EXPECT_EQ(arc->getSize(), 0.3f);
	EXPECT_EQ(arc->getColor(), video::SColor(0x80A0C0FF));
	EXPECT_TRUE(arc->isSizeInPixels());

	// The loaded bolt follows no node, so the saved one must let go of its own before both can run
	// between the same ends.
	bolt->setEndNodes(nullptr, nullptr);
	for (scene::CBeamLightningSceneNode* b : {bolt, arc})
	{
		// Both get the same position and the same time, so only a setting that was changed by the
		// file could make their points differ. OnAnimate is called directly because the two belong
		// to different scene managers.
		b->setPosition(vector3df(0, 0, 0));
		b->updateAbsolutePosition();
		b->OnAnimate(1000);
	}
	// Must hold before the loop, which uses the loaded bolt's count to index both.
	ASSERT_EQ(arc->getPointCount(), bolt->getPointCount());
	for (u32 i = 0; i < arc->getPointCount(); ++i)
		EXPECT_EQ(arc->getPoint(i).Position, bolt->getPoint(i).Position) << "point " << i;
}

// Entries of a chain's or a set's list that cannot be read are skipped, the
// others read, and the file's reader is told how many in one warning.
TEST(SkippedEntries, OneWarningWithTheCountForTheChainAndTheSet)
{
	// Set chooses the node class and the attribute that Text is stored under. Warning is only the
	// start of the message expected.
	struct SCase
	{
		const wchar_t* Text;
		const char* Warning; // null: none
		u32 Read;
		bool Set;
	};
	// In the first case x, the empty entry and the one with the short colour ff are skipped, which
	// makes 3, and 2 are read. A set's entry is seven numbers and a colour, so eight numbers make
	// it malformed. The cases with one bad entry also check the singular "entry".
	const SCase cases[] = {
	    {L"1 2 3 4 ffffffff;x;1 2 3 4 000000ff;;5 6 7 8 ff",
	        "CBeamChainSceneNode: Points: 3 malformed entries skipped", 2, false},
	    {L"1 2 3 4 ffffffff;1 2 3 inf 000000ff",
	        "CBeamChainSceneNode: Points: 1 malformed entry skipped", 1, false},
	    {L"1 2 3 4 ffffffff;1 2 3 4 000000ff", nullptr, 2, false},
	    {L"0 0 0 0 0 1 2 ffffffff;bad;0 0 0 1 1 1 2 ffffffff",
	        "CBeamSetSceneNode: Beams: 1 malformed entry skipped", 2, true},
	    {L";0 0 0 0 0 1 2 ffffffff;0 0 0 1 1 1 2 3 ffffffff;1 2",
	        "CBeamSetSceneNode: Beams: 3 malformed entries skipped", 1, true},
	    {L"0 0 0 0 0 1 2 ffffffff", nullptr, 1, true}};
	// Declared before the device that writes to it and alive until after the device is dropped at
	// the end.
	beamtest::CWarningLog log;
	IrrlichtDevice* device = beamtest::createNullDeviceLoggingTo(log);
	scene::ISceneManager* smgr = device->getSceneManager();
	for (const SCase& c : cases)
	{
		SCOPED_TRACE(std::string(c.Text, c.Text + std::wcslen(c.Text)));
		io::IAttributes* in = device->getFileSystem()->createEmptyAttributes();
		in->addString(c.Set ? "Beams" : "Points", c.Text);
		log.Warnings.clear();
		u32 read = 0;
		if (c.Set)
		{
			// With a null parent the node joins no scene, so the reference from new is the only
			// one and the test must drop it.
			auto* set = new scene::CBeamSetSceneNode(nullptr, smgr);
			set->deserializeAttributes(in);
			read = set->getBeamCount();
			set->drop();
		}
		else
		{
			auto* chain = new scene::CBeamChainSceneNode(nullptr, smgr);
			chain->deserializeAttributes(in);
			read = chain->getPointCount();
			chain->drop();
		}
		in->drop();
		EXPECT_EQ(read, c.Read);
		if (!c.Warning)
		{
			EXPECT_TRUE(log.Warnings.empty());
			continue;
		}
		ASSERT_EQ(log.Warnings.size(), 1u);
		// rfind with position 0 can match only at the start, so this tests for a prefix and lets
		// the message go on after the count.
		EXPECT_EQ(log.Warnings[0].rfind(c.Warning, 0), 0u) << log.Warnings[0];
	}
	// The set's hidden beams likewise: a token that is not an index of a beam read.
	io::IAttributes* in = device->getFileSystem()->createEmptyAttributes();
	in->addString("Beams", L"0 0 0 0 0 1 2 ffffffff;0 0 0 1 1 1 2 ffffffff");
	// Two beams are read, so the valid indices are 0 and 1. Of the four tokens only 1 is accepted;
	// x, 7 and -0 make the 3 in the warning. Beam 0 staying visible shows that -0 was not taken as
	// 0.
	in->addString("HiddenBeams", L" 1 x 7 -0 ");
	log.Warnings.clear();
	auto* set = new scene::CBeamSetSceneNode(nullptr, smgr);
	set->deserializeAttributes(in);
	in->drop();
	EXPECT_TRUE(set->isBeamVisible(0));
	EXPECT_FALSE(set->isBeamVisible(1));
	set->drop();
	ASSERT_EQ(log.Warnings.size(), 1u);
	EXPECT_EQ(
	    log.Warnings[0].rfind("CBeamSetSceneNode: HiddenBeams: 3 malformed entries skipped", 0), 0u)
	    << log.Warnings[0];
	device->drop();
}

} // end anonymous namespace
