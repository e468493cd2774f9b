// Beam sets saved to and loaded from the engine's scene files, and read from
// malformed ones.
#include <gtest/gtest.h>

#include "BeamTestScene.h"
#include "CBeamSetSceneNode.h"
#include "TempFolder.h"

#include <cstdio>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

using namespace irr;
using core::vector3df;

namespace
{

// Saves beam sets through one engine device and loads them through another, so nothing read back
// can come from nodes still in memory. SetUp makes both devices and names the scene file. The
// tests then either let the first device write that file or write malformed XML into it by hand,
// and look up the results with loadedSet. Some tests skip the file and pass attributes straight to
// a set. Each device must be dropped once, which TearDown does after the test body.
class BeamSetFile : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// A failed assertion leaves SetUp at once and the test body is skipped, but GoogleTest
		// still runs TearDown.
		ASSERT_FALSE(Folder.path().empty());
		// The joined path is a temporary that ends with this statement, so File keeps its own copy
		// of the characters.
		File = (Folder.path() / "sets.irr").c_str();
		Original = beamtest::createNullDeviceWithFactory();
		Loaded = beamtest::createNullDeviceWithFactory();
		ASSERT_NE(Original, nullptr);
		ASSERT_NE(Loaded, nullptr);
	}

	void TearDown() override
	{
		// Either pointer is still null if SetUp stopped early, hence the checks.
		if (Loaded)
			Loaded->drop();
		if (Original)
			Original->drop();
	}

	// Finds a set by name in the loading device. Null means that no node has the name or that the
	// node is of another type, so callers assert on the result before using it.
	scene::CBeamSetSceneNode* loadedSet(const char* name) const
	{
		scene::ISceneNode* node = Loaded->getSceneManager()->getSceneNodeFromName(name);
		// The type check is what makes the static_cast below valid: a name alone says nothing
		// about a node's class.
		if (!node || node->getType() != scene::ESNT_BEAM_SET)
			return nullptr;
		return static_cast<scene::CBeamSetSceneNode*>(node);
	}

	beamtest::TempFolder Folder{"beam-set-scene"};
	io::path File;
	IrrlichtDevice* Original = nullptr;
	IrrlichtDevice* Loaded = nullptr;
};

TEST_F(BeamSetFile, SavedSetsLoadWithTheSameBeamsExactly)
{
	scene::ISceneManager* smgr = Original->getSceneManager();
	scene::ISceneNode* holder = smgr->addEmptySceneNode();
	holder->setName("holder");
	holder->setRotation(vector3df(0, 90, 0));

	// The node starts with one reference for its creator and one held by its parent. After the
	// drop() below, the parent alone keeps it alive.
	auto* set = new scene::CBeamSetSceneNode(holder, smgr, 7);
	set->setName("lasers");
	set->setPosition(vector3df(1, 2, 3));
	set->setMaterialType(video::EMT_TRANSPARENT_ADD_COLOR);
	set->setSortedBackToFront(true);
	// Values that six decimals would change: small, large, thirds, subnormal, the largest float.
	const f32 largest = std::numeric_limits<f32>::max();
	const f32 subnormal = std::numeric_limits<f32>::denorm_min();
	// The three beams also cover the optional arguments: a colour with partial alpha, a default
	// colour and end, and a colour of zero. Sizes are positive, negative and zero, and none of
	// them may be altered or dropped on the way through the file.
	set->addBeam(vector3df(1e-7f, 1.f / 3.f, -3e20f), vector3df(0.1f, largest, -largest), 2.5f,
	    video::SColor(0x80FF0010));
	set->addBeam(vector3df(subnormal, -0.f, 123456.789f), vector3df(), -4.f);
	set->addBeam(vector3df(-1, -2, -3), vector3df(4, 5, 6), 0.f, video::SColor(0));
	set->drop();
	// A set without beams, under the root instead of the holder, must come back as a set and not
	// vanish.
	auto* empty = new scene::CBeamSetSceneNode(smgr->getRootSceneNode(), smgr);
	empty->setName("empty");
	empty->drop();
	ASSERT_TRUE(smgr->saveScene(File));

	ASSERT_TRUE(Loaded->getSceneManager()->loadScene(File));
	scene::CBeamSetSceneNode* loaded = loadedSet("lasers");
	ASSERT_NE(loaded, nullptr);
	ASSERT_NE(loaded->getParent(), nullptr);
	EXPECT_STREQ(loaded->getParent()->getName(), "holder");
	EXPECT_EQ(loaded->getID(), 7);
	EXPECT_EQ(loaded->getPosition(), vector3df(1, 2, 3));
	EXPECT_EQ(loaded->getMaterial(0).MaterialType, video::EMT_TRANSPARENT_ADD_COLOR);
	// The test never touches these two flags on the saved set, so the loaded one must have them
	// off without being told here.
	EXPECT_FALSE(loaded->getMaterial(0).Lighting);
	EXPECT_FALSE(loaded->getMaterial(0).ZWriteEnable);
	EXPECT_TRUE(loaded->isSortedBackToFront());
	// A fatal check, because the loop below uses the indices 0 to 2 on both sets.
	ASSERT_EQ(loaded->getBeamCount(), 3u);
	// The expected values come from the saved node, still in the first device's scene, so each
	// float is compared with what was really stored.
	const scene::CBeamSetSceneNode* original =
	    static_cast<scene::CBeamSetSceneNode*>(smgr->getSceneNodeFromName("lasers"));
	for (u32 i = 0; i < 3; ++i)
	{
		SCOPED_TRACE("beam " + std::to_string(i));
		EXPECT_EQ(loaded->getBeamStart(i), original->getBeamStart(i));
		EXPECT_EQ(loaded->getBeamEnd(i), original->getBeamEnd(i));
		EXPECT_EQ(loaded->getBeamSize(i), original->getBeamSize(i));
		EXPECT_EQ(loaded->getBeamColor(i), original->getBeamColor(i));
	}
	// Compares single floats, which is exact: the least float read back as zero fails here
	// whatever tolerance the vector comparison has.
	EXPECT_EQ(loaded->getBeamStart(1).X, subnormal);
	EXPECT_EQ(loaded->getBoundingBox(), original->getBoundingBox());

	scene::CBeamSetSceneNode* loadedEmpty = loadedSet("empty");
	ASSERT_NE(loadedEmpty, nullptr);
	EXPECT_EQ(loadedEmpty->getBeamCount(), 0u);
	// The other set in the same file was sorted, so this also shows that the flag is kept per set.
	EXPECT_FALSE(loadedEmpty->isSortedBackToFront());
}

// The set's own attributes follow the engine's; reading them replaces the beams.
TEST_F(BeamSetFile, AttributesFollowTheEnginesAndReplaceTheBeams)
{
	scene::ISceneManager* smgr = Original->getSceneManager();
	auto* set = new scene::CBeamSetSceneNode(smgr->getRootSceneNode(), smgr);
	set->addBeam(vector3df(1, 2, 3), vector3df(4, 5, 6), 0.5f, video::SColor(0x01020304));
	set->addBeam(vector3df(-1, 0, 0), vector3df(0, 0, 0.25f), 3.f);

	io::IAttributes* engine = Original->getFileSystem()->createEmptyAttributes();
	// The qualified call bypasses the override and writes the engine's attributes alone, which
	// gives the baseline for the names and the count.
	set->ISceneNode::serializeAttributes(engine);
	io::IAttributes* own = Original->getFileSystem()->createEmptyAttributes();
	set->serializeAttributes(own);
	// Eight are the set's own: the sorting flag, the beam text, the count and five for the look.
	// Nothing is hidden here, so no HiddenBeams attribute is expected.
	ASSERT_EQ(own->getAttributeCount(), engine->getAttributeCount() + 8);
	for (u32 i = 0; i < engine->getAttributeCount(); ++i)
		EXPECT_STREQ(own->getAttributeName(static_cast<s32>(i)),
		    engine->getAttributeName(static_cast<s32>(i)));
	// Index of the first attribute after the engine's. The look attributes therefore lie at n + 3
	// to n + 7.
	const u32 n = engine->getAttributeCount();
	EXPECT_STREQ(own->getAttributeName(static_cast<s32>(n)), "SortedBackToFront");
	EXPECT_STREQ(own->getAttributeName(static_cast<s32>(n + 1)), "Beams");
	EXPECT_STREQ(own->getAttributeName(static_cast<s32>(n + 2)), "BeamCount");
	const char* const look[] = {
	    "TextureMode", "TextureLength", "TextureOffset", "Caps", "SizeInPixels"};
	for (u32 i = 0; i < 5; ++i)
		EXPECT_STREQ(own->getAttributeName(static_cast<s32>(n + 3 + i)), look[i]);
	EXPECT_EQ(own->getAttributeAsInt("BeamCount"), 2);
	// Each entry is start, end, size and colour, split by spaces, with a semicolon between
	// entries. The colour is eight lower-case hex digits with leading zeros kept, and the second
	// beam shows the default, ffffffff.
	EXPECT_EQ(own->getAttributeAsStringW("Beams"),
	    core::stringw(L"1 2 3 4 5 6 0.5 01020304;-1 0 0 0 0 0.25 3 ffffffff"));

	// Into a set that holds other beams: they are replaced.
	auto* other = new scene::CBeamSetSceneNode(smgr->getRootSceneNode(), smgr);
	for (int i = 0; i < 5; ++i)
		other->addBeam(vector3df(9, 9, 9), vector3df(8, 8, 8), 7.f);
	other->deserializeAttributes(own);
	ASSERT_EQ(other->getBeamCount(), 2u);
	EXPECT_EQ(other->getBeamEnd(1), vector3df(0, 0, 0.25f));
	EXPECT_EQ(other->getBeamColor(0), video::SColor(0x01020304));
	// Boxes can only match if the box was rebuilt: one that still held the old beams would reach
	// to 9 on each axis.
	EXPECT_EQ(other->getBoundingBox(), set->getBoundingBox());
	other->deserializeAttributes(nullptr); // nothing to read: nothing changes
	EXPECT_EQ(other->getBeamCount(), 2u);

	own->drop();
	engine->drop();
	other->drop();
	set->drop();
}

//! A scene file entry of a set whose attributes are written by hand.
struct MalformedCase
{
	// Also the last part of the test's name, so it must be unique and made of letters, digits or
	// underscores.
	const char* Name;
	//! Attribute elements after the set's name.
	std::string Attributes;
	//! The x of each beam's start that must be read, in order.
	std::vector<f32> Beams;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// MalformedCase. Without it a failure would print the raw bytes of the case.
void PrintTo(const MalformedCase& c, std::ostream* os)
{
	*os << c.Name;
}

//! One well-formed beam entry from (x, 0, 0) to (0, 0, 1), 1 thick, colour 0xff102030.
std::string goodBeam(int x)
{
	// goodBeam(3) gives "3 0 0 0 0 1 1 ff102030": seven numbers, then the colour.
	return std::to_string(x) + " 0 0 0 0 1 1 ff102030";
}

// The text goes into the XML unescaped, so a case must not use quotes, ampersands or angle
// brackets.
std::string beamsAttribute(const std::string& text)
{
	return "<string name=\"Beams\" value=\"" + text + "\" />\n";
}

// Takes text and not a number, so that a case can write "many" or twenty digits.
std::string countAttribute(const char* count)
{
	return std::string("<int name=\"BeamCount\" value=\"") + count + "\" />\n";
}

class BeamSetMalformedFile : public BeamSetFile, public ::testing::WithParamInterface<MalformedCase>
{
};

// What can be read is read; the rest of the file loads as well.
TEST_P(BeamSetMalformedFile, LoadsTheBeamsThatCanBeRead)
{
	const MalformedCase& c = GetParam();
	{
		// The enclosing block closes the stream before the scene is loaded. Otherwise part of the
		// text could still be in the buffer.
		std::ofstream out(File.c_str());
		out << "<?xml version=\"1.0\"?>\n<irr_scene>\n<node type=\"beamSet\"><attributes>\n"
		    << "<string name=\"Name\" value=\"set\" />\n"
		    << c.Attributes << "</attributes></node>\n"
		    << "<node type=\"empty\"><attributes><string name=\"Name\" value=\"after\" />"
		    << "</attributes></node>\n</irr_scene>\n";
	}
	ASSERT_TRUE(Loaded->getSceneManager()->loadScene(File));
	// This node follows the malformed set in the file, so finding it shows that loading went on
	// past the set.
	EXPECT_NE(Loaded->getSceneManager()->getSceneNodeFromName("after"), nullptr);

	scene::CBeamSetSceneNode* set = loadedSet("set");
	ASSERT_NE(set, nullptr);
	// Fatal, as the loop indexes the set by the expected beams.
	ASSERT_EQ(set->getBeamCount(), c.Beams.size());
	for (u32 i = 0; i < c.Beams.size(); ++i)
	{
		SCOPED_TRACE("beam " + std::to_string(i));
		// Only the start's x differs between the beams a case expects. It tells which entries were
		// kept and in what order.
		EXPECT_EQ(set->getBeamStart(i), vector3df(c.Beams[i], 0, 0));
		EXPECT_EQ(set->getBeamEnd(i), vector3df(0, 0, 1));
		EXPECT_EQ(set->getBeamSize(i), 1.f);
		EXPECT_EQ(set->getBeamColor(i), video::SColor(0xFF102030));
	}
}

const std::string Two = goodBeam(1) + ";" + goodBeam(2);

// A bad entry is skipped alone and its neighbours are still read. BeamCount is only an upper
// limit: 1 keeps the first of two beams, a billion keeps both, none given keeps both, and below 1
// keeps none. In OutOfRange, 7e-46 is just under half the least float and rounds to zero, so it is
// skipped, while 1.4e-45 rounds to the least float and 0e-99999 is a true zero, so both are read.
INSTANTIATE_TEST_SUITE_P(Entries, BeamSetMalformedFile,
    ::testing::Values(
        MalformedCase{"WellFormed", countAttribute("2") + beamsAttribute(Two), {1, 2}},
        MalformedCase{"NoCount", beamsAttribute(Two), {1, 2}},
        MalformedCase{
            "CountOfABillion", countAttribute("1000000000") + beamsAttribute(Two), {1, 2}},
        // The engine reads an int beyond its range as a count below 1.
        MalformedCase{"CountBeyondTheLargestInteger",
            countAttribute("99999999999999999999") + beamsAttribute(Two), {}},
        MalformedCase{"SmallerCount", countAttribute("1") + beamsAttribute(Two), {1}},
        MalformedCase{"NegativeCount", countAttribute("-5") + beamsAttribute(Two), {}},
        MalformedCase{"CountNotANumber", countAttribute("many") + beamsAttribute(Two), {}},
        MalformedCase{"NoBeams", countAttribute("3"), {}},
        MalformedCase{"EmptyText", beamsAttribute(""), {}},
        MalformedCase{"MissingValue",
            beamsAttribute("1 0 0 0 0 1 ff102030;" + goodBeam(2) + ";3 0 0 0 0 1 1"), {2}},
        MalformedCase{"TruncatedLastEntry", beamsAttribute(goodBeam(1) + ";2 0 0 0"), {1}},
        MalformedCase{"NotNumbers",
            beamsAttribute("x 0 0 0 0 1 1 ff102030;nan 0 0 0 0 1 1 ff102030;"
                           "inf 0 0 0 0 1 1 ff102030;1e40 0 0 0 0 1 1 ff102030;0x1 0 0 0 0 1 1 "
                           "ff102030;1,5 0 0 0 0 1 1 ff102030;" +
                           goodBeam(3)),
            {3}},
        MalformedCase{"BadColours",
            beamsAttribute("1 0 0 0 0 1 1 1ff102030;2 0 0 0 0 1 1 -1;3 0 0 0 0 1 1 zz;"
                           "4 0 0 0 0 1 1 ff102030 5;6 0 0 0 0 1 1;" +
                           goodBeam(7)),
            {7}},
        MalformedCase{
            "TooManyValues", beamsAttribute("1 0 0 0 0 1 1 2 ff102030;" + goodBeam(2)), {2}},
        MalformedCase{"EmptyEntriesAndSpaces",
            beamsAttribute(";; " + goodBeam(1) + " ;\t" + goodBeam(2) + ";"), {1, 2}},
        // A token of 66 characters; long white space is no token.
        MalformedCase{"OverlongToken",
            beamsAttribute("1." + std::string(64, '0') + " 0 0 0 0 1 1 ff102030;" + goodBeam(2)),
            {2}},
        MalformedCase{"LongWhiteSpace",
            beamsAttribute("1" + std::string(300, ' ') + "0 0 0 0 1 1 ff102030;" + goodBeam(2)),
            {1, 2}},
        MalformedCase{"TabsAndLineEnds", beamsAttribute("\n1\t0\r\n0 0 0 1 1 ff102030\t"), {1}},
        // A number must be the whole token: no sign glued to the number before it,
        // nothing after it, one point.
        MalformedCase{"NumbersRunTogether",
            beamsAttribute("1-2-3-4-5-6-7 ff102030;1 0 0 0 0 1 1ff102030;"
                           "1 2 3 4 5 6 7ff;1.5.5 0 0 0 1 1 ff102030;" +
                           goodBeam(2)),
            {2}},
        MalformedCase{"NumberWithTrailingCharacters",
            beamsAttribute(
                "1x 0 0 0 0 1 1 ff102030;1 0 0 0 0 1 1f ff102030;1 0 0 0 0 1 1 ff102030x;" +
                goodBeam(4)),
            {4}},
        MalformedCase{"PlusSignAndOtherSpaces",
            beamsAttribute("+1 0 0 0 0 1 1 ff102030;1\v0 0 0 0 1 1 ff102030;" + goodBeam(5)), {5}},
        MalformedCase{"ShortColours",
            beamsAttribute("1 0 0 0 0 1 1 ff;2 0 0 0 0 1 1 0ff102030;" + goodBeam(3)), {3}},
        MalformedCase{"UpperCaseColour", beamsAttribute("6 0 0 0 0 1 1 FF102030"), {6}},
        // Beyond the largest float, or not zero but rounding to zero: skipped.
        // The least float and the largest are read.
        MalformedCase{"OutOfRange",
            beamsAttribute("3.5e38 0 0 0 0 1 1 ff102030;1e-50 0 0 0 0 1 1 ff102030;"
                           "7e-46 0 0 0 0 1 1 ff102030;1.4e-45 0 0 0 0 1 1 ff102030;"
                           "3.4028235e38 0 0 0 0 1 1 ff102030;0e-99999 0 0 0 0 1 1 ff102030"),
            {std::numeric_limits<f32>::denorm_min(), std::numeric_limits<f32>::max(), 0.f}},
        MalformedCase{"TooFewValues", beamsAttribute("1 0 0 0 0 1 ff102030;" + goodBeam(2)), {2}},
        MalformedCase{
            "NotPlainText", beamsAttribute("1 0 0 0 0 1 1 ff102030\xC3\xA9;" + goodBeam(2)), {2}},
        MalformedCase{"NotAString", "<int name=\"Beams\" value=\"12\" />\n", {}}),
    [](const ::testing::TestParamInfo<MalformedCase>& info) { return info.param.Name; });

//! Resident memory of this process in bytes, from /proc/self/statm.
size_t residentBytes()
{
	unsigned long size = 0, resident = 0;
	std::FILE* statm = std::fopen("/proc/self/statm", "r");
	if (!statm)
		return 0;
	// The first two fields are the total and the resident size, both in pages.
	const int read = std::fscanf(statm, "%lu %lu", &size, &resident);
	std::fclose(statm);
	// Counts a page as 4096 bytes, so 1000 pages give 4096000. Zero stands for a failed reading,
	// which the caller rejects.
	return read == 2 ? resident * 4096 : 0;
}

// Ten million separators, with or without a count, read no beam and take no
// memory: the set takes memory for the beams it accepts alone.
TEST_F(BeamSetFile, AFloodOfSeparatorsCostsNothing)
{
	scene::ISceneManager* smgr = Loaded->getSceneManager();
	auto* set = new scene::CBeamSetSceneNode(smgr->getRootSceneNode(), smgr);
	io::IAttributes* in = Loaded->getFileSystem()->createEmptyAttributes();
	// The good beam sits between the two halves, so the reader has to get through five million
	// empty entries to find it and as many after it.
	const std::string flood(5000000, ';'); // ten million in all
	in->addString("Beams", (flood + goodBeam(1) + flood).c_str());
	// The pass without a count must come first: the second adds BeamCount to the same attributes,
	// where it stays.
	for (const bool counted : {false, true})
	{
		SCOPED_TRACE(counted ? "BeamCount 1000000000" : "no BeamCount");
		if (counted)
			in->addInt("BeamCount", 1000000000);
		// Taken once the text is already stored in the attributes, so only what reading adds is
		// measured.
		const size_t before = residentBytes();
		// The second pass reads into a set that already holds the beam from the first, and the
		// count must still be 1.
		set->deserializeAttributes(in);
		const size_t after = residentBytes();
		// Without this, two failed readings of zero would pass the memory bound below.
		ASSERT_NE(before, 0u);
		EXPECT_EQ(set->getBeamCount(), 1u);
		EXPECT_EQ(set->getBeamStart(0), vector3df(1, 0, 0));
#ifdef BEAM_SANITIZED
		// Freed memory waits in AddressSanitizer's quarantine, the copies of
		// the text among it: a loose bound, which a beam per separator (at
		// least 720 MB of indices) still exceeds.
		constexpr size_t Allowed = 512u << 20;
#else
		// 4194304 bytes, so even a single byte kept for each of the ten million separators would
		// exceed it.
		constexpr size_t Allowed = 4u << 20;
#endif
		// Adds to the earlier reading instead of subtracting it, since an unsigned difference
		// would wrap if memory had shrunk.
		EXPECT_LT(after, before + Allowed) << before << " -> " << after << " bytes resident";
	}
	in->drop();
	set->drop();
}

} // end anonymous namespace
