// The beam node's settings written to and read from the engine's attribute containers.
#include <gtest/gtest.h>

#include "TempFolder.h"
#include "CBeamSceneNode.h"

#include <cstdlib>
#include <filesystem>
#include <string>

using namespace irr;

namespace
{

// Given in the same space as each other. The written end is relative to the start, so this pair
// gives (0-50, 20-0, 300-0) = (-50, 20, 300).
const core::vector3df DemoStart(50.f, 0.f, 0.f);
const core::vector3df DemoEnd(0.f, 20.f, 300.f);
constexpr f32 DemoSize = 10.f;

// Compares with gtest's float tolerance of 4 units in the last place. The checks are not fatal, so
// one run reports each component that differs.
void expectVector(const core::vector3df& actual, const core::vector3df& expected)
{
	EXPECT_FLOAT_EQ(actual.X, expected.X);
	EXPECT_FLOAT_EQ(actual.Y, expected.Y);
	EXPECT_FLOAT_EQ(actual.Z, expected.Z);
}

void expectBox(const core::aabbox3df& actual, const core::aabbox3df& expected)
{
	// Names the box in failure messages, which would otherwise look like those for a position.
	SCOPED_TRACE("bounding box");
	expectVector(actual.MinEdge, expected.MinEdge);
	expectVector(actual.MaxEdge, expected.MaxEdge);
}

//! Expects b to describe the same beam as a.
void expectSameBeam(const scene::CBeamSceneNode& b, const scene::CBeamSceneNode& a)
{
	expectVector(b.getPosition(), a.getPosition());
	expectVector(b.getEndPosition(), a.getEndPosition());
	EXPECT_FLOAT_EQ(b.getSize(), a.getSize());
	// The box is compared too, so a reader that takes over the end and size but leaves the old box
	// behind fails.
	expectBox(b.getBoundingBox(), a.getBoundingBox());
}

// Walks by index because a container may hold one name several times, which a lookup by name
// cannot show.
u32 countKey(io::IAttributes* attributes, const char* key)
{
	u32 count = 0;
	for (u32 i = 0; i < attributes->getAttributeCount(); ++i)
		if (std::string(attributes->getAttributeName(static_cast<s32>(i))) == key)
			++count;
	return count;
}

//! A null device and beam nodes on its root; containers are released with the fixture.
class BeamAttributes : public ::testing::Test
{
protected:
	void SetUp() override
	{
		SIrrlichtCreationParameters params;
		params.DriverType = video::EDT_NULL;
		params.LoggingLevel = ELL_WARNING;
		Device = createDeviceEx(params);
		// A fatal failure here leaves SetUp early, but TearDown still runs, hence its own test of
		// Device.
		ASSERT_NE(Device, nullptr);
		Smgr = Device->getSceneManager();
	}

	void TearDown() override
	{
		// Releases the references taken in newContainer() while the device still exists.
		for (u32 i = 0; i < Containers.size(); ++i)
			Containers[i]->drop();
		if (Device)
			Device->drop();
	}

	//! A beam on the root node; the root holds it.
	scene::CBeamSceneNode* addBeam(
	    const core::vector3df& start, const core::vector3df& end, f32 size, s32 id = -1)
	{
		auto* beam =
		    new scene::CBeamSceneNode(Smgr->getRootSceneNode(), Smgr, id, start, end, size);
		beam->drop(); // the root grabbed it in the constructor
		return beam;  // NOLINT(clang-analyzer-cplusplus.NewDelete): held by the root
	}

	// The ID differs from addBeam's default of -1, so a test can tell whether an ID was read.
	scene::CBeamSceneNode* addDemoBeam() { return addBeam(DemoStart, DemoEnd, DemoSize, 666); }

	//! An empty container of the engine's own kind.
	io::IAttributes* newContainer()
	{
		io::IAttributes* attributes = Device->getFileSystem()->createEmptyAttributes();
		// The list owns the creation reference, so tests must not drop these containers
		// themselves.
		Containers.push_back(attributes);
		return attributes;
	}

	IrrlichtDevice* Device = nullptr;
	// Borrowed from the device and valid until it is dropped; TearDown must not drop it
	// separately.
	scene::ISceneManager* Smgr = nullptr;
	core::array<io::IAttributes*> Containers;
};

TEST_F(BeamAttributes, DemoBeamWritesBaseAttributesThenEndPositionThenSize)
{
	scene::CBeamSceneNode* beam = addDemoBeam();
	io::IAttributes* base = newContainer();
	// The qualified call bypasses the override and writes the base class's part alone, as the
	// reference for the start of the full output.
	beam->ISceneNode::serializeAttributes(base);
	io::IAttributes* out = newContainer();
	beam->serializeAttributes(out);

	const u32 baseCount = base->getAttributeCount();
	// With an empty base the loop below would compare nothing and still pass.
	ASSERT_GT(baseCount, 0u);
	// The ten are EndPosition, Size and the eight entries of the look table. A new attribute
	// changes this count and needs a row in that table.
	ASSERT_EQ(out->getAttributeCount(), baseCount + 10);
	for (u32 i = 0; i < baseCount; ++i)
	{
		const s32 index = static_cast<s32>(i);
		SCOPED_TRACE(base->getAttributeName(index));
		EXPECT_STREQ(out->getAttributeName(index), base->getAttributeName(index));
		EXPECT_EQ(out->getAttributeType(index), base->getAttributeType(index));
		// Comparing as text covers values of every type with one call.
		EXPECT_EQ(out->getAttributeAsStringW(index), base->getAttributeAsStringW(index));
	}
	expectVector(out->getAttributeAsVector3d("Position"), DemoStart);

	const s32 endIndex = static_cast<s32>(baseCount);
	EXPECT_STREQ(out->getAttributeName(endIndex), "EndPosition");
	EXPECT_EQ(out->getAttributeType(endIndex), io::EAT_VECTOR3D);
	expectVector(out->getAttributeAsVector3d(endIndex), core::vector3df(-50.f, 20.f, 300.f));

	const s32 sizeIndex = endIndex + 1;
	EXPECT_STREQ(out->getAttributeName(sizeIndex), "Size");
	EXPECT_EQ(out->getAttributeType(sizeIndex), io::EAT_FLOAT);
	EXPECT_FLOAT_EQ(out->getAttributeAsFloat(sizeIndex), DemoSize);

	// The look after them, each at its default.
	const struct
	{
		const char* Name;
		io::E_ATTRIBUTE_TYPE Type;
		const wchar_t* Value;
	} look[] = {{"EndSize", io::EAT_STRING, L"10"}, {"StartColor", io::EAT_COLOR, L"ffffffff"},
	    {"EndColor", io::EAT_COLOR, L"ffffffff"}, {"TextureMode", io::EAT_ENUM, L"middleColumn"},
	    {"TextureLength", io::EAT_STRING, L"1"}, {"TextureOffset", io::EAT_STRING, L"0"},
	    {"Caps", io::EAT_BOOL, L"true"}, {"SizeInPixels", io::EAT_BOOL, L"false"}};
	for (u32 i = 0; i < 8; ++i)
	{
		// The look starts two places after the base: with baseCount = n, EndPosition is at n, Size
		// at n + 1, EndSize at n + 2 and SizeInPixels at n + 9.
		const s32 index = sizeIndex + 1 + static_cast<s32>(i);
		SCOPED_TRACE(look[i].Name);
		EXPECT_STREQ(out->getAttributeName(index), look[i].Name);
		EXPECT_EQ(out->getAttributeType(index), look[i].Type);
		EXPECT_EQ(out->getAttributeAsStringW(index), core::stringw(look[i].Value));
	}
}

TEST_F(BeamAttributes, AnotherBeamReadsTheSameBeam)
{
	scene::CBeamSceneNode* written = addDemoBeam();
	io::IAttributes* attributes = newContainer();
	written->serializeAttributes(attributes);

	// Start, end, size and ID all differ from the written beam's, so a value that is not read
	// shows up below.
	scene::CBeamSceneNode* read =
	    addBeam(core::vector3df(1.f, 1.f, 1.f), core::vector3df(-4.f, 9.f, 2.f), 3.f);
	read->deserializeAttributes(attributes);

	expectSameBeam(*read, *written);
	EXPECT_EQ(read->getID(), 666);
	// The new start point reaches the absolute transformation at once.
	expectVector(read->getAbsolutePosition(), DemoStart);
}

TEST_F(BeamAttributes, ThicknessAtOrBelowZeroSurvivesReading)
{
	for (const f32 size : {-2.f, 0.f})
	{
		SCOPED_TRACE(size);
		io::IAttributes* attributes = newContainer();
		addDemoBeam()->serializeAttributes(attributes);
		// Replaces the Size just written rather than adding a second one, so the lookup by name
		// finds this value.
		attributes->setAttribute("Size", size);

		// Starts with a thickness of 10, so neither -2 nor 0 can be left over from construction.
		scene::CBeamSceneNode* beam = addDemoBeam();
		beam->deserializeAttributes(attributes);
		EXPECT_FLOAT_EQ(beam->getSize(), size);
	}
}

TEST_F(BeamAttributes, MissingKeysGiveZeroThicknessAndLineWhileBaseAttributesApply)
{
	// Another kind of node writes only the base's attributes.
	scene::ISceneNode* lamp = Smgr->addEmptySceneNode(nullptr, 42);
	lamp->setName("lamp");
	lamp->setPosition(core::vector3df(4.f, 5.f, 6.f));
	lamp->setVisible(false);
	io::IAttributes* attributes = newContainer();
	lamp->serializeAttributes(attributes);
	// Makes sure the keys are really absent; otherwise the zeros expected below would prove
	// nothing about missing ones.
	ASSERT_FALSE(attributes->existsAttribute("Size"));
	ASSERT_FALSE(attributes->existsAttribute("EndPosition"));

	scene::CBeamSceneNode* beam = addDemoBeam();
	beam->deserializeAttributes(attributes);

	// The engine's containers answer 0 for a missing number and a zero vector for a missing
	// vector. The beam takes these over instead of keeping its 10 and (-50, 20, 300).
	EXPECT_FLOAT_EQ(beam->getSize(), 0.f);
	expectVector(beam->getEndPosition(), core::vector3df(0.f, 0.f, 0.f));
	// The box is in the node's own space, so it collapses to the origin although the node moves to
	// (4, 5, 6).
	expectBox(beam->getBoundingBox(), core::aabbox3df(0.f, 0.f, 0.f, 0.f, 0.f, 0.f));
	expectVector(beam->getPosition(), core::vector3df(4.f, 5.f, 6.f));
	EXPECT_STREQ(beam->getName(), "lamp");
	EXPECT_EQ(beam->getID(), 42);
	EXPECT_FALSE(beam->isVisible());
}

TEST_F(BeamAttributes, NullContainerChangesNothing)
{
	scene::CBeamSceneNode* beam = addDemoBeam();
	// A twin that is never passed a container, standing for the state before the calls.
	scene::CBeamSceneNode* reference = addDemoBeam();

	beam->serializeAttributes(nullptr);
	beam->deserializeAttributes(nullptr);

	expectSameBeam(*beam, *reference);
	// ID and visibility are base attributes, which expectSameBeam() does not compare.
	EXPECT_EQ(beam->getID(), 666);
	EXPECT_TRUE(beam->isVisible());
}

TEST_F(BeamAttributes, WritingTwiceAppendsBothKeysAgain)
{
	scene::CBeamSceneNode* beam = addDemoBeam();
	io::IAttributes* attributes = newContainer();
	beam->serializeAttributes(attributes);
	beam->serializeAttributes(attributes);

	EXPECT_EQ(countKey(attributes, "EndPosition"), 2u);
	EXPECT_EQ(countKey(attributes, "Size"), 2u);
	// The base's keys double as well, so the beam's own keys follow the same rule. A container has
	// to be empty before writing if each key is to appear once.
	EXPECT_EQ(countKey(attributes, "Position"), 2u);
}

TEST_F(BeamAttributes, XmlFileWrittenAndReadBackGivesTheSameBeam)
{
	// Declared first so that the folder outlives the file's use; its destructor removes both, even
	// when an ASSERT leaves the test early.
	beamtest::TempFolder folder("beam-attr");
	ASSERT_FALSE(folder.path().empty());
	const io::path file = (folder.path() / "beam.xml").c_str();

	// These fractions are exact in binary and short in decimal, so the trip through text loses no
	// digits. The relative end is (19.5, -5.75, 39.875).
	scene::CBeamSceneNode* written =
	    addBeam(core::vector3df(-7.5f, 2.25f, 0.125f), core::vector3df(12.f, -3.5f, 40.f), 0.75f);
	written->setRotation(core::vector3df(10.f, 20.f, 30.f));
	io::IAttributes* out = newContainer();
	written->serializeAttributes(out);

	io::IXMLWriter* writer = Device->getFileSystem()->createXMLWriter(file);
	ASSERT_NE(writer, nullptr);
	EXPECT_TRUE(out->write(writer, true));
	// Dropping the writer closes the file, which must happen before the reader opens it or the end
	// of the text may be missing.
	writer->drop();

	io::IXMLReader* reader = Device->getFileSystem()->createXMLReader(file);
	ASSERT_NE(reader, nullptr);
	io::IAttributes* in = newContainer();
	EXPECT_TRUE(in->read(reader));
	reader->drop();
	// Equal counts show that no attribute was lost or doubled on the way through the file.
	ASSERT_EQ(in->getAttributeCount(), out->getAttributeCount());

	scene::CBeamSceneNode* read = addDemoBeam();
	read->deserializeAttributes(in);
	expectSameBeam(*read, *written);
	// Rotation belongs to the base attributes and is not part of expectSameBeam().
	expectVector(read->getRotation(), written->getRotation());
}

} // end anonymous namespace
