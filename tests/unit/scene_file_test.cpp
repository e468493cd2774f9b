// Beam nodes saved to and loaded from the engine's scene files, through the beam's node factory.
#include <gtest/gtest.h>

#include "TempFolder.h"
#include "CBeamChainSceneNode.h"
#include "CBeamLightningSceneNode.h"
#include "CBeamSceneNode.h"
#include "BeamTestScene.h"
#include "CBeamSceneNodeFactory.h"
#include "CBeamSetSceneNode.h"
#include "CBeamTrailSceneNode.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace irr;

namespace
{

//! Keeps the engine's log lines, and lets the engine print them as usual.
class LogRecorder : public IEventReceiver
{
public:
	bool OnEvent(const SEvent& event) override
	{
		// LogEvent is one member of a union in SEvent, so the event type must be tested before
		// Text is read. The null test matters too, because a std::string cannot be built from a
		// null pointer.
		if (event.EventType == EET_LOG_TEXT_EVENT && event.LogEvent.Text)
			Lines.emplace_back(event.LogEvent.Text);
		// Returning false marks the event as not handled, and that is what leaves the printing to
		// the engine.
		return false;
	}

	// A case-sensitive substring search within single lines: a text split over two log messages is
	// not found.
	bool contains(const std::string& text) const
	{
		for (const std::string& line : Lines)
			if (line.find(text) != std::string::npos)
				return true;
		return false;
	}

private:
	// Both devices report here and nothing clears the list between them, so a match may come from
	// either one.
	std::vector<std::string> Lines;
};

//! One attribute of a container: its key, type and value as text.
struct Attribute
{
	std::string Name;
	io::E_ATTRIBUTE_TYPE Type;
	// Values are compared in this text form, so two numbers count as equal when the engine prints
	// them alike.
	core::stringw Value;
};

// Keeps the container's own order, which expectSameAttributes relies on. The container is only
// read here; dropping it stays with the caller.
std::vector<Attribute> listAttributes(io::IAttributes* attributes)
{
	std::vector<Attribute> list;
	for (u32 i = 0; i < attributes->getAttributeCount(); ++i)
	{
		const s32 index = static_cast<s32>(i);
		list.push_back({attributes->getAttributeName(index), attributes->getAttributeType(index),
		    attributes->getAttributeAsStringW(index)});
	}
	return list;
}

// Lists what the node itself writes when it is saved. Its children are not included, which is why
// expectSameTree walks them separately.
std::vector<Attribute> nodeAttributes(IrrlichtDevice* device, scene::ISceneNode* node)
{
	io::IAttributes* attributes =
	    device->getFileSystem()->createEmptyAttributes(device->getVideoDriver());
	node->serializeAttributes(attributes);
	std::vector<Attribute> list = listAttributes(attributes);
	// The list holds copies of names and values, so the container created above can go before the
	// list is returned.
	attributes->drop();
	return list;
}

std::vector<Attribute> materialAttributes(IrrlichtDevice* device, const video::SMaterial& material)
{
	// The driver hands out a new container with a reference that belongs to the caller, hence the
	// drop below.
	io::IAttributes* attributes = device->getVideoDriver()->createAttributesFromMaterial(material);
	std::vector<Attribute> list = listAttributes(attributes);
	attributes->drop();
	return list;
}

void expectSameAttributes(
    const std::vector<Attribute>& actual, const std::vector<Attribute>& expected)
{
	// Must stop here on a mismatch, since the loop indexes both lists by the expected size. ASSERT
	// leaves this function only; the calling comparison carries on with materials and children.
	ASSERT_EQ(actual.size(), expected.size());
	for (size_t i = 0; i < expected.size(); ++i)
	{
		SCOPED_TRACE(expected[i].Name);
		EXPECT_EQ(actual[i].Name, expected[i].Name);
		EXPECT_EQ(actual[i].Type, expected[i].Type);
		EXPECT_EQ(actual[i].Value, expected[i].Value);
	}
}

//! Expects the loaded subtree to match the original one node by node.
void expectSameTree(IrrlichtDevice* loadedDevice, scene::ISceneNode* loaded,
    IrrlichtDevice* originalDevice, scene::ISceneNode* original)
{
	// The traces nest with the recursion, so a failure deep in the tree is reported with the names
	// of all the nodes above it.
	SCOPED_TRACE(std::string("node \"") + original->getName() + "\"");
	EXPECT_EQ(loaded->getType(), original->getType());
	expectSameAttributes(
	    nodeAttributes(loadedDevice, loaded), nodeAttributes(originalDevice, original));

	// Equal counts are needed before the loop, which asks the loaded node for each material index
	// of the original.
	ASSERT_EQ(loaded->getMaterialCount(), original->getMaterialCount());
	for (u32 i = 0; i < original->getMaterialCount(); ++i)
	{
		SCOPED_TRACE("material " + std::to_string(i));
		expectSameAttributes(materialAttributes(loadedDevice, loaded->getMaterial(i)),
		    materialAttributes(originalDevice, original->getMaterial(i)));
	}

	const core::list<scene::ISceneNode*>& loadedChildren = loaded->getChildren();
	const core::list<scene::ISceneNode*>& originalChildren = original->getChildren();
	// The loop below tests only the original's iterator for its end. Without equal sizes, the
	// loaded one could run past its list.
	ASSERT_EQ(loadedChildren.size(), originalChildren.size());
	auto l = loadedChildren.begin();
	// Children are paired by position, not by name, so loading them in another order counts as a
	// difference.
	for (auto o = originalChildren.begin(); o != originalChildren.end(); ++o, ++l)
		expectSameTree(loadedDevice, *l, originalDevice, *o);
}

//! The type names of the "node" elements of a scene file, in file order.
std::vector<std::string> nodeTypesInFile(IrrlichtDevice* device, const io::path& file)
{
	std::vector<std::string> types;
	io::IXMLReader* reader = device->getFileSystem()->createXMLReader(file);
	// An unreadable file gives an empty list, which then fails the caller's comparison with the
	// expected types.
	if (!reader)
		return types;
	// The engine's XML reader yields wide strings, hence the L literals and the narrowing through
	// stringc. A node element with no type attribute still adds an entry, an empty string, so the
	// list has one entry per node element.
	while (reader->read())
		if (reader->getNodeType() == io::EXN_ELEMENT &&
		    core::stringw(L"node") == reader->getNodeName())
			types.emplace_back(core::stringc(reader->getAttributeValueSafe(L"type")).c_str());
	reader->drop();
	return types;
}

//! Scene files in a temporary folder, written by one null device and read by another.
class BeamSceneFile : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// With an empty folder path the file name below would be relative and land in the working
		// directory. A failed ASSERT here skips the test body, but TearDown still runs.
		ASSERT_FALSE(Folder.path().empty());
		File = (Folder.path() / "beams.irr").c_str();
		Original = createNullDevice(true);
		ASSERT_NE(Original, nullptr);
	}

	// Either pointer may be null: Original when SetUp stopped early, Loaded in tests that never
	// load. Dropping the devices here, before the fixture's members are destroyed, keeps Log
	// usable for messages sent while they shut down.
	void TearDown() override
	{
		if (Loaded)
			Loaded->drop();
		if (Original)
			Original->drop();
	}

	IrrlichtDevice* createNullDevice(bool withFactory)
	{
		SIrrlichtCreationParameters params;
		params.DriverType = video::EDT_NULL;
		params.LoggingLevel = ELL_WARNING;
		// Passed in with the creation parameters rather than set later, so that messages from
		// device start-up reach Log as well.
		params.EventReceiver = &Log;
		IrrlichtDevice* device = createDeviceEx(params);
		// Registration has to come before any saving or loading, because the scene manager asks
		// its factories to turn beam types into names and back. A null device is passed on for the
		// caller to check.
		if (device && withFactory)
			beamtest::registerBeamFactory(device->getSceneManager());
		return device;
	}

	//! Four beams, one of them below a turned empty node, with assorted settings.
	void buildScene()
	{
		scene::ISceneManager* smgr = Original->getSceneManager();
		scene::ISceneNode* root = smgr->getRootSceneNode();
		video::ITexture* texture = Original->getVideoDriver()->getTexture(BEAM_TEXTURE_PATH);
		ASSERT_NE(texture, nullptr);

		scene::ISceneNode* textured = addBeam(root, 1, "textured", core::vector3df(50.f, 0.f, 0.f),
		    core::vector3df(0.f, 20.f, 300.f), 10.f);
		textured->setMaterialType(video::EMT_TRANSPARENT_ALPHA_CHANNEL);
		textured->setMaterialTexture(0, texture);

		// A turned, unevenly scaled beam with another material type, so rotation, scale and
		// material have values that differ from a new node's.
		scene::ISceneNode* turned = addBeam(root, 2, "turned", core::vector3df(-5.f, 3.f, 1.f),
		    core::vector3df(7.f, 7.5f, -7.f), 2.5f);
		turned->setRotation(core::vector3df(10.f, 20.f, 30.f));
		turned->setScale(core::vector3df(2.f, 1.f, 0.5f));
		turned->setMaterialType(video::EMT_TRANSPARENT_ADD_COLOR);
		turned->setMaterialTexture(0, texture);

		// The degenerate case: both ends in one point and a negative size. The flags set below
		// also differ from the engine's defaults, so a loader that skipped them would be noticed.
		scene::ISceneNode* hidden = addBeam(root, 3, "hidden", core::vector3df(0.f, 0.f, 0.f),
		    core::vector3df(0.f, 0.f, 0.f), -2.f);
		hidden->setVisible(false);
		hidden->setDebugDataVisible(scene::EDS_BBOX);
		hidden->setAutomaticCulling(scene::EAC_OFF);

		// The empty node is one of the engine's own types, so it loads even without the beam
		// factory. The beam below it shows whether nesting survives the file.
		scene::ISceneNode* holder = smgr->addEmptySceneNode(root, 4);
		holder->setName("holder");
		holder->setPosition(core::vector3df(100.f, 0.f, -20.f));
		holder->setRotation(core::vector3df(0.f, 90.f, 0.f));
		scene::ISceneNode* held = addBeam(holder, 5, "held", core::vector3df(1.f, 2.f, 3.f),
		    core::vector3df(0.f, -10.f, 5.f), 0.5f);
		held->setRotation(core::vector3df(0.f, 0.f, 45.f));
	}

	//! A beam below parent; parent holds it.
	scene::ISceneNode* addBeam(scene::ISceneNode* parent, s32 id, const char* name,
	    const core::vector3df& start, const core::vector3df& end, f32 size)
	{
		scene::ISceneNode* beam =
		    new scene::CBeamSceneNode(parent, Original->getSceneManager(), id, start, end, size);
		beam->setName(name);
		beam->drop(); // the parent grabbed it in the constructor
		return beam;  // NOLINT(clang-analyzer-cplusplus.NewDelete): held by the parent
	}

	void saveScene() { ASSERT_TRUE(Original->getSceneManager()->saveScene(File)); }

	//! Loads File into a fresh null device.
	/** The engine writes texture names relative to the scene file's folder but
	opens them relative to the working directory, so the file is loaded from its
	own folder; the working directory is restored afterwards. */
	void loadScene(bool withFactory)
	{
		Loaded = createNullDevice(withFactory);
		ASSERT_NE(Loaded, nullptr);
		// Devices start at warning level, which would filter out the message that
		// WithoutTheFactoryNoBeamIsLoaded looks for.
		if (!withFactory)
			Loaded->getLogger()->setLogLevel(ELL_INFORMATION); // the engine names what it skips
		io::IFileSystem* fs = Loaded->getFileSystem();
		// Taken by value: the engine returns a reference to its own string, which changes with the
		// directory.
		const io::path previous = fs->getWorkingDirectory();
		ASSERT_TRUE(fs->changeWorkingDirectoryTo(Folder.path().c_str()));
		// The result is only stored here. Asserting on it at once would leave the function on
		// failure with the whole process still in the temporary folder.
		const bool loaded = Loaded->getSceneManager()->loadScene(File);
		fs->changeWorkingDirectoryTo(previous);
		ASSERT_TRUE(loaded);
	}

	u32 countLoaded(scene::ESCENE_NODE_TYPE type)
	{
		core::array<scene::ISceneNode*> nodes;
		// Searches the whole tree from the root, so beams below other nodes are counted too.
		Loaded->getSceneManager()->getSceneNodesFromType(type, nodes);
		return nodes.size();
	}

	// Finds a beam by its node name, so names within a test scene need to be distinct. The type is
	// checked before the downcast; a missing node or one of another type gives null.
	scene::CBeamSceneNode* loadedBeam(const char* name)
	{
		scene::ISceneNode* node = Loaded->getSceneManager()->getSceneNodeFromName(name);
		if (!node || node->getType() != scene::ESNT_BEAM)
			return nullptr;
		return static_cast<scene::CBeamSceneNode*>(node);
	}

	LogRecorder Log; // outlives both devices
	beamtest::TempFolder Folder{"beam-scene"};
	io::path File;
	IrrlichtDevice* Original = nullptr;
	IrrlichtDevice* Loaded = nullptr;
};

TEST_F(BeamSceneFile, SavedBeamsLoadEqualInEveryAttribute)
{
	buildScene();
	saveScene();
	loadScene(true);

	// Three beams on the root and one below the holder.
	EXPECT_EQ(countLoaded(scene::ESNT_BEAM), 4u);
	// Starting at the root also compares the root's own attributes, the holder, and the number of
	// children at every level.
	expectSameTree(Loaded, Loaded->getSceneManager()->getRootSceneNode(), Original,
	    Original->getSceneManager()->getRootSceneNode());

	for (const char* name : {"textured", "turned"})
	{
		SCOPED_TRACE(name);
		scene::CBeamSceneNode* beam = loadedBeam(name);
		ASSERT_NE(beam, nullptr);
		const video::ITexture* texture = beam->getMaterial(0).getTexture(0);
		ASSERT_NE(texture, nullptr);
		// The file stores a relative texture name, so this shows that it was resolved back to the
		// very file the original scene opened.
		EXPECT_EQ(texture->getName().getPath(), io::path(BEAM_TEXTURE_PATH));
	}
	scene::CBeamSceneNode* held = loadedBeam("held");
	ASSERT_NE(held, nullptr);
	ASSERT_NE(held->getParent(), nullptr);
	EXPECT_STREQ(held->getParent()->getName(), "holder");
	scene::CBeamSceneNode* hidden = loadedBeam("hidden");
	ASSERT_NE(hidden, nullptr);
	// The sign survives: loading neither clamps a negative size to zero nor takes its absolute
	// value.
	EXPECT_FLOAT_EQ(hidden->getSize(), -2.f);
}

TEST_F(BeamSceneFile, SavedFileNamesTheBeamType)
{
	buildScene();
	saveScene();

	const std::vector<std::string> types = nodeTypesInFile(Original, File);
	// Nodes are written parent first: the three beams on the root, then the holder, then the beam
	// inside it.
	const std::vector<std::string> expected = {"beam", "beam", "beam", "empty", "beam"};
	EXPECT_EQ(types, expected);
}

TEST_F(BeamSceneFile, WithoutTheFactoryNoBeamIsLoaded)
{
	buildScene();
	saveScene();
	loadScene(false);

	// The beam below the holder is skipped as well, although the holder itself loads.
	EXPECT_EQ(countLoaded(scene::ESNT_BEAM), 0u);
	EXPECT_EQ(countLoaded(scene::ESNT_EMPTY), 1u);
	EXPECT_TRUE(Log.contains("unknown type: beam"));
}

TEST_F(BeamSceneFile, WithoutTheFactoryBeamsAreSavedWithoutTypeAndDroppedOnLoading)
{
	// Both calls report success all the same.
	Original->drop();
	// Original is overwritten straight after the drop, and with null if creation fails, so
	// TearDown cannot drop the old device a second time.
	Original = createNullDevice(false);
	ASSERT_NE(Original, nullptr);
	buildScene();
	saveScene();

	const std::vector<std::string> types = nodeTypesInFile(Original, File);
	// With no factory to name the type, each beam's entry has none, while the empty node keeps its
	// name from the engine's own factory.
	const std::vector<std::string> expected = {"", "", "", "empty", ""};
	EXPECT_EQ(types, expected);

	// Registering the factory now does not help: the type name is already lost from the file.
	loadScene(true);
	EXPECT_EQ(countLoaded(scene::ESNT_BEAM), 0u);
	EXPECT_EQ(countLoaded(scene::ESNT_EMPTY), 1u);
}

//! A beam entry of a hand-written scene file, with its attribute elements.
struct BeamEntry
{
	const char* Name;
	// Written into the file as raw XML without escaping, which lets a test supply broken values on
	// purpose.
	const char* Attributes;
};

void writeSceneFile(const io::path& file, const std::vector<BeamEntry>& beams)
{
	// The stream closes when the function returns, so the file is complete before loadScene opens
	// it.
	std::ofstream out(file.c_str());
	out << "<?xml version=\"1.0\"?>\n<irr_scene>\n";
	for (const BeamEntry& beam : beams)
		out << "<node type=\"beam\"><attributes>\n<string name=\"Name\" value=\"" << beam.Name
		    << "\" />\n<bool name=\"Visible\" value=\"true\" />\n"
		    << beam.Attributes << "</attributes></node>\n";
	out << "</irr_scene>\n";
}

TEST_F(BeamSceneFile, MissingKeysLoadAsZeroThicknessAndLine)
{
	writeSceneFile(File, {{"bare", "<vector3d name=\"Position\" value=\"1, 2, 3\" />\n"}});
	loadScene(true);

	scene::CBeamSceneNode* beam = loadedBeam("bare");
	ASSERT_NE(beam, nullptr);
	// A beam fresh from the factory has size 1, so this zero comes from loading: an absent key
	// replaces the value instead of leaving it alone.
	EXPECT_FLOAT_EQ(beam->getSize(), 0.f);
	EXPECT_EQ(beam->getEndPosition(), core::vector3df(0.f, 0.f, 0.f));
	// The box is in the node's own space. With the end point at the origin it shrinks to a single
	// point there, whatever the position (1, 2, 3).
	EXPECT_EQ(beam->getBoundingBox().MinEdge, core::vector3df(0.f, 0.f, 0.f));
	EXPECT_EQ(beam->getBoundingBox().MaxEdge, core::vector3df(0.f, 0.f, 0.f));
	EXPECT_EQ(beam->getPosition(), core::vector3df(1.f, 2.f, 3.f));
	EXPECT_TRUE(beam->isVisible());
}

TEST_F(BeamSceneFile, MalformedValuesLoadAsFiniteBeams)
{
	// In turn: a word as a number and one component for a vector, empty values, a missing value
	// and words as components, and keys stored under a different attribute type. The checks ask
	// only for finite results, not for particular numbers.
	const std::vector<BeamEntry> beams = {
	    {"wordSize", "<float name=\"Size\" value=\"abc\" />\n"
	                 "<vector3d name=\"EndPosition\" value=\"4.5\" />\n"},
	    {"emptyValues", "<float name=\"Size\" value=\"\" />\n"
	                    "<vector3d name=\"EndPosition\" value=\"\" />\n"},
	    {"wordVector", "<float name=\"Size\" />\n"
	                   "<vector3d name=\"EndPosition\" value=\"a, b, c\" />\n"},
	    {"otherTypes", "<string name=\"Size\" value=\"7.5\" />\n"
	                   "<float name=\"EndPosition\" value=\"3\" />\n"},
	};
	writeSceneFile(File, beams);
	loadScene(true);

	// A bad value must not cost the file its node: all four entries still become beams.
	EXPECT_EQ(countLoaded(scene::ESNT_BEAM), beams.size());
	for (const BeamEntry& entry : beams)
	{
		SCOPED_TRACE(entry.Name);
		scene::CBeamSceneNode* beam = loadedBeam(entry.Name);
		ASSERT_NE(beam, nullptr);
		EXPECT_TRUE(std::isfinite(beam->getSize()));
		EXPECT_TRUE(beamtest::isFinite(beam->getEndPosition()));
		// The box still holds the start point and whatever end point was read.
		EXPECT_TRUE(beam->getBoundingBox().isPointInside(core::vector3df(0.f, 0.f, 0.f)));
		// The test includes the box's faces, so a zero-length beam passes, while a NaN coordinate
		// would fail every comparison.
		EXPECT_TRUE(beam->getBoundingBox().isPointInside(beam->getEndPosition()));
	}
}

TEST(BeamNodeFactory, CreatesBeamsAndSetsOnlyBelowTheGivenParentOrTheRoot)
{
	SIrrlichtCreationParameters params;
	params.DriverType = video::EDT_NULL;
	params.LoggingLevel = ELL_WARNING;
	IrrlichtDevice* device = createDeviceEx(params);
	ASSERT_NE(device, nullptr);
	scene::ISceneManager* smgr = device->getSceneManager();
	scene::ISceneNode* root = smgr->getRootSceneNode();

	auto* factory = new scene::CBeamSceneNodeFactory(smgr);
	// The engine registers a factory of its own, so the count is checked against this starting
	// value rather than against 1.
	const u32 factories = smgr->getRegisteredSceneNodeFactoryCount();
	smgr->registerSceneNodeFactory(factory);
	// The count goes from 1 at creation to 2 on registration and back to 1 here. The raw pointer
	// stays usable below only because the manager keeps its reference.
	factory->drop();
	EXPECT_EQ(smgr->getRegisteredSceneNodeFactoryCount(), factories + 1);
	EXPECT_EQ(factory->getReferenceCount(), 1); // the manager's

	// Through the manager, by name, with no parent: a beam on the root, held by it alone.
	scene::ISceneNode* onRoot = smgr->addSceneNode("beam");
	ASSERT_NE(onRoot, nullptr);
	EXPECT_EQ(onRoot->getType(), scene::ESNT_BEAM);
	EXPECT_EQ(onRoot->getParent(), root);
	EXPECT_EQ(onRoot->getReferenceCount(), 1);
	auto* beam = static_cast<scene::CBeamSceneNode*>(onRoot);
	EXPECT_FLOAT_EQ(beam->getSize(), 1.f);
	EXPECT_EQ(beam->getPosition(), core::vector3df(0.f, 0.f, 0.f));
	EXPECT_EQ(beam->getEndPosition(), core::vector3df(0.f, 0.f, 0.f));

	// With no parent given, this node goes on the root and is one of the root's six children
	// counted below.
	scene::ISceneNode* holder = smgr->addEmptySceneNode();
	scene::ISceneNode* held = factory->addSceneNode(scene::ESNT_BEAM, holder);
	ASSERT_NE(held, nullptr);
	EXPECT_EQ(held->getParent(), holder);
	EXPECT_EQ(held->getReferenceCount(), 1);

	// Sets the same way: by name on the root, by type below a given parent; empty.
	scene::ISceneNode* setOnRoot = smgr->addSceneNode("beamSet");
	ASSERT_NE(setOnRoot, nullptr);
	EXPECT_EQ(setOnRoot->getType(), scene::ESNT_BEAM_SET);
	EXPECT_EQ(setOnRoot->getParent(), root);
	EXPECT_EQ(setOnRoot->getReferenceCount(), 1);
	EXPECT_EQ(static_cast<scene::CBeamSetSceneNode*>(setOnRoot)->getBeamCount(), 0u);
	scene::ISceneNode* heldSet = factory->addSceneNode(scene::ESNT_BEAM_SET, holder);
	ASSERT_NE(heldSet, nullptr);
	EXPECT_EQ(heldSet->getType(), scene::ESNT_BEAM_SET);
	EXPECT_EQ(heldSet->getParent(), holder);
	EXPECT_EQ(heldSet->getReferenceCount(), 1);

	// Chains and trails the same way: empty, following nothing.
	for (const scene::ESCENE_NODE_TYPE type :
	    {scene::ESNT_BEAM_CHAIN, scene::ESNT_BEAM_TRAIL, scene::ESNT_BEAM_LIGHTNING})
	{
		// Going from type to name, and then creating by that name, checks that the two mappings
		// agree for each type.
		const c8* name = factory->getCreateableSceneNodeTypeName(type);
		ASSERT_NE(name, nullptr);
		scene::ISceneNode* byName = smgr->addSceneNode(name);
		ASSERT_NE(byName, nullptr);
		EXPECT_EQ(byName->getType(), type);
		EXPECT_EQ(byName->getParent(), root);
		EXPECT_EQ(byName->getReferenceCount(), 1);
		scene::ISceneNode* byType = factory->addSceneNode(type, holder);
		ASSERT_NE(byType, nullptr);
		EXPECT_EQ(byType->getType(), type);
		EXPECT_EQ(byType->getParent(), holder);
		EXPECT_EQ(byType->getReferenceCount(), 1);
	}

	// Null for a foreign type is what lets the manager move on to its other factories. The
	// requests below cover a foreign name, a null name and a wrong capital: names are
	// case-sensitive.
	EXPECT_EQ(factory->addSceneNode(scene::ESNT_CUBE), nullptr);
	EXPECT_EQ(factory->addSceneNode("cube"), nullptr);
	EXPECT_EQ(factory->addSceneNode(static_cast<const c8*>(nullptr)), nullptr);
	EXPECT_EQ(factory->addSceneNode("beamset"), nullptr);
	// The first beam, set, chain, trail and bolt, and the holder.
	EXPECT_EQ(root->getChildren().size(), 6u);
	// One each of beam, set, chain, trail and lightning. Together with the root's count, this
	// shows that the refused requests left no stray nodes behind.
	EXPECT_EQ(holder->getChildren().size(), 5u);

	// The manager asks every factory for the name of a type: only these five are ours.
	EXPECT_EQ(factory->getCreatableSceneNodeTypeCount(), 5u);
	EXPECT_EQ(factory->getCreateableSceneNodeType(0), scene::ESNT_BEAM);
	EXPECT_EQ(factory->getCreateableSceneNodeType(1), scene::ESNT_BEAM_SET);
	EXPECT_EQ(factory->getCreateableSceneNodeType(2), scene::ESNT_BEAM_CHAIN);
	EXPECT_EQ(factory->getCreateableSceneNodeType(3), scene::ESNT_BEAM_TRAIL);
	EXPECT_EQ(factory->getCreateableSceneNodeType(4), scene::ESNT_BEAM_LIGHTNING);
	// The first index past the end gives the unknown type, and the matching name lookup below
	// gives null.
	EXPECT_EQ(factory->getCreateableSceneNodeType(5), scene::ESNT_UNKNOWN);
	// Two overloads are in play: an unsigned argument is a position in the factory's list, an enum
	// argument is a node type.
	EXPECT_STREQ(factory->getCreateableSceneNodeTypeName(0u), "beam");
	EXPECT_STREQ(factory->getCreateableSceneNodeTypeName(1u), "beamSet");
	EXPECT_STREQ(factory->getCreateableSceneNodeTypeName(2u), "beamChain");
	EXPECT_STREQ(factory->getCreateableSceneNodeTypeName(3u), "beamTrail");
	EXPECT_STREQ(factory->getCreateableSceneNodeTypeName(4u), "beamLightning");
	EXPECT_EQ(factory->getCreateableSceneNodeTypeName(5u), nullptr);
	EXPECT_STREQ(factory->getCreateableSceneNodeTypeName(scene::ESNT_BEAM), "beam");
	EXPECT_STREQ(factory->getCreateableSceneNodeTypeName(scene::ESNT_BEAM_SET), "beamSet");
	EXPECT_STREQ(smgr->getSceneNodeTypeName(scene::ESNT_BEAM_CHAIN), "beamChain");
	EXPECT_STREQ(smgr->getSceneNodeTypeName(scene::ESNT_BEAM_TRAIL), "beamTrail");
	EXPECT_STREQ(smgr->getSceneNodeTypeName(scene::ESNT_BEAM_LIGHTNING), "beamLightning");
	EXPECT_STREQ(smgr->getSceneNodeTypeName(scene::ESNT_BEAM_SET), "beamSet");
	EXPECT_EQ(factory->getCreateableSceneNodeTypeName(scene::ESNT_CUBE), nullptr);
	// Our factory answers null for a cube, yet the manager still finds the name through the
	// engine's own factory.
	EXPECT_STREQ(smgr->getSceneNodeTypeName(scene::ESNT_CUBE), "cube");

	// Takes the scene manager with it, and so the factory and all the nodes, whose only references
	// were held inside the scene.
	device->drop();
}

} // end anonymous namespace
