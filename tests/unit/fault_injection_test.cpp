// Memory that cannot be had while a node's attributes are written or read.
// The Nth operator new of the call throws std::bad_alloc (beamFailNthNew,
// linked into this executable), for N = 1, 2, ... until the call runs
// through, for every kind of node:
// - writing either writes every key of the node, or logs a warning and
//   writes a first part of its keys, each whole and as the full write has it
//   (the engine's containers cannot take a key back);
// - reading either takes the whole file, or logs a warning and leaves the
//   node exactly as it was.
#include <gtest/gtest.h>

#include "AllocCounter.h"
#include "BeamTestScene.h"
#include "CBeamChainSceneNode.h"
#include "CBeamLightningSceneNode.h"
#include "CBeamSceneNode.h"
#include "CBeamSetSceneNode.h"
#include "CBeamTrailSceneNode.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace
{

using namespace irr;

//! A container's attributes as text: name, type and value of each, in order.
struct SKey
{
	std::string Name;
	std::wstring Type;
	std::wstring Value;

	// Lets EXPECT_EQ compare whole key lists and std::equal compare a prefix; a key matches only
	// if its name, type and value all do.
	bool operator==(const SKey& other) const
	{
		return Name == other.Name && Type == other.Type && Value == other.Value;
	}
};

// The value is a wide string, which a narrow stream does not print as text, so gtest turns it into
// a narrow form first. The type takes part in the comparison but is not printed.
void PrintTo(const SKey& key, std::ostream* os)
{
	*os << key.Name << "=" << testing::PrintToString(key.Value);
}

// Copies every string out of the container, so the list stays valid after the container is
// dropped. It allocates memory itself, so the tests call it only while no failure is armed.
std::vector<SKey> listKeys(io::IAttributes& attributes)
{
	std::vector<SKey> keys;
	for (u32 i = 0; i < attributes.getAttributeCount(); ++i)
		keys.push_back({attributes.getAttributeName(static_cast<s32>(i)),
		    attributes.getAttributeTypeString(static_cast<s32>(i)),
		    attributes.getAttributeAsStringW(static_cast<s32>(i)).c_str()});
	return keys;
}

//! Keys of the engine's scene node base, which every node writes first.
constexpr u32 EngineKeyCount = 9;

//! One kind of node: how to make it, and two sets of settings told apart in
//! every key of its own.
struct SNodeKind
{
	// Also becomes the last part of the test's name, so it has to be unique in the table and made
	// of characters that gtest accepts there.
	const char* Name;
	// Hands back a node without a parent, so the caller holds the only reference and frees the
	// node with drop().
	std::function<scene::ISceneNode*(scene::ISceneManager*)> Make;
	//! The settings the node holds before it reads (and writes).
	std::function<void(scene::ISceneNode*)> SetUp;
	//! The settings of the file it reads.
	std::function<void(scene::ISceneNode*)> SetUpOther;
	//! What the node holds beyond its attributes, as text.
	std::function<std::string(scene::ISceneNode*)> State;
};

// For a kind whose attributes are compared alone: both sides get the same empty text, so the state
// checks hold trivially.
std::string noState(scene::ISceneNode*)
{
	return {};
}

// Serves chains and trails alike, since it casts only to their common base. The text is the point
// count, then position and size per point, with the six decimals std::to_string gives, so smaller
// differences do not show.
std::string chainState(scene::ISceneNode* node)
{
	const auto* chain = static_cast<scene::CBeamChainSceneNodeBase*>(node);
	std::string state = std::to_string(chain->getPointCount());
	for (u32 i = 0; i < chain->getPointCount(); ++i)
	{
		const core::vector3df p = chain->getPointPosition(i);
		state += " " + std::to_string(p.X) + "," + std::to_string(p.Y) + "," + std::to_string(p.Z) +
		         "," + std::to_string(chain->getPointSize(i));
	}
	return state;
}

// Three beams with the middle one hidden give a text starting "3 v h v", followed by the smallest
// X and the largest Z of the bounding box. Those two numbers stand in for the whole box.
std::string setState(scene::ISceneNode* node)
{
	const auto* set = static_cast<scene::CBeamSetSceneNode*>(node);
	std::string state = std::to_string(set->getBeamCount());
	for (u32 i = 0; i < set->getBeamCount(); ++i)
		state += set->isBeamVisible(i) ? " v" : " h";
	const core::aabbox3d<f32>& box = set->getBoundingBox();
	return state + " " + std::to_string(box.MinEdge.X) + " " + std::to_string(box.MaxEdge.Z);
}

// Derives all the engine's settings it touches from one number, so two calls with different x
// differ in each of them. With x = 3 the ID is 3, the position (3, 6, 9), the rotation (3, 0, 0),
// the scale (1, 3, 1) and the debug data 3. The debug data is a bit mask, but nothing is drawn
// here, so its value only has to survive the round trip.
void setUpBase(scene::ISceneNode* node, const char* name, f32 x)
{
	node->setName(name);
	node->setID(static_cast<s32>(x));
	node->setPosition(core::vector3df(x, 2 * x, 3 * x));
	node->setRotation(core::vector3df(x, 0, 0));
	node->setScale(core::vector3df(1, x, 1));
	node->setDebugDataVisible(static_cast<u32>(x));
}

// Each entry runs through both tests, so a new kind of node needs only an entry here. The
// callbacks cast without a check, which holds only because a node is passed solely to the
// callbacks of the entry whose Make built it.
const SNodeKind NodeKinds[] = {
    {"beam",
        [](scene::ISceneManager* smgr) -> scene::ISceneNode*
        {
	        return new scene::CBeamSceneNode(
	            nullptr, smgr, -1, core::vector3df(0, 0, 0), core::vector3df(0, 0, 1), 1.f);
        },
        [](scene::ISceneNode* node)
        {
	        auto* beam = static_cast<scene::CBeamSceneNode*>(node);
	        setUpBase(node, "a beam of its own", 3);
	        beam->setLine(core::vector3df(1, 2, 3), core::vector3df(4, 5, 6));
	        // Start and end get different sizes, and different colours below, so that mixing up
	        // the two ends would show in the compared keys.
	        beam->setSize(2.f);
	        beam->setEndSize(0.25f);
	        beam->setColor(video::SColor(0xFF102030), video::SColor(0x80405060));
	        beam->setTextureMode(scene::EBTM_TILE);
	        beam->setTextureLength(3.5f);
        },
        [](scene::ISceneNode* node)
        {
	        auto* beam = static_cast<scene::CBeamSceneNode*>(node);
	        // The name is longer than the one SetUp gives, so a node that takes it has to hold a
	        // longer string than before.
	        setUpBase(node, "the beam of the file, with a longer name than the node's own", 5);
	        beam->setLine(core::vector3df(-1, -2, -3), core::vector3df(7, 8, 9));
	        beam->setSize(4.f);
	        beam->setEndSize(1.5f);
	        beam->setColor(video::SColor(0xFFA0B0C0), video::SColor(0x10203040));
	        beam->setTextureMode(scene::EBTM_STRETCH);
	        beam->setTextureOffset(0.5f);
	        beam->setCaps(false);
	        beam->setSizeInPixels(true);
        },
        noState},
    {"set",
        [](scene::ISceneManager* smgr) -> scene::ISceneNode*
        { return new scene::CBeamSetSceneNode(nullptr, smgr); },
        [](scene::ISceneNode* node)
        {
	        auto* set = static_cast<scene::CBeamSetSceneNode*>(node);
	        setUpBase(node, "a set", 2);
	        for (int i = 0; i < 3; ++i)
		        set->addBeam(core::vector3df(static_cast<f32>(i), 0, 0),
		            core::vector3df(static_cast<f32>(i), 1, 0), 0.5f, video::SColor(0xFF00FF00));
	        // One hidden beam between two visible ones lets setState tell which beam is hidden,
	        // not just how many.
	        set->setBeamVisible(1, false);
	        set->setSortedBackToFront(true);
        },
        [](scene::ISceneNode* node)
        {
	        auto* set = static_cast<scene::CBeamSetSceneNode*>(node);
	        setUpBase(node, "the set of the file, with a longer name than the node's own", 4);
	        // Seven beams against the three of SetUp, so a node reading this file has to hold more
	        // beams than it did.
	        for (int i = 0; i < 7; ++i)
		        set->addBeam(scene::SBeamPoint{core::vector3df(0, static_cast<f32>(i), 5), 2.f,
		                         video::SColor(0xFF0000FF)},
		            scene::SBeamPoint{core::vector3df(1, static_cast<f32>(i), 9), 3.f,
		                video::SColor(0x80FF0000)});
	        // Gives the state "7 h v v v h v v" before the box, which differs from SetUp's in both
	        // count and pattern.
	        set->setBeamVisible(0, false);
	        set->setBeamVisible(4, false);
	        set->setCaps(false);
	        set->setTextureMode(scene::EBTM_TILE);
        },
        setState},
    {"chain",
        [](scene::ISceneManager* smgr) -> scene::ISceneNode*
        { return new scene::CBeamChainSceneNode(nullptr, smgr); },
        [](scene::ISceneNode* node)
        {
	        auto* chain = static_cast<scene::CBeamChainSceneNode*>(node);
	        setUpBase(node, "a chain", 2);
	        for (int i = 0; i < 4; ++i)
		        chain->addPoint(
		            core::vector3df(static_cast<f32>(i), 1, 0), 1.f, video::SColor(0xFFFFFFFF));
        },
        [](scene::ISceneNode* node)
        {
	        auto* chain = static_cast<scene::CBeamChainSceneNode*>(node);
	        setUpBase(node, "the chain of the file, with a longer name than the node's own", 6);
	        // Eight points against SetUp's four, differing in position, size and colour too, so a
	        // half-taken file would show in the keys or in chainState.
	        for (int i = 0; i < 8; ++i)
		        chain->addPoint(core::vector3df(0, static_cast<f32>(i) * 0.5f, 7), 2.5f,
		            video::SColor(0xFF00FF00));
	        chain->setFacing(scene::EBF_FIXED_NORMAL, core::vector3df(0, 0, 1));
	        chain->setTextureMode(scene::EBTM_STRETCH);
	        chain->setCaps(false);
        },
        chainState},
    {"trail",
        [](scene::ISceneManager* smgr) -> scene::ISceneNode*
        { return new scene::CBeamTrailSceneNode(nullptr, smgr); },
        [](scene::ISceneNode* node)
        {
	        auto* trail = static_cast<scene::CBeamTrailSceneNode*>(node);
	        setUpBase(node, "a trail", 2);
	        trail->setMaxPoints(16);
	        trail->setSmoothing(2);
	        trail->setLifetime(700);
	        trail->setSegmentLength(0.5f);
        },
        [](scene::ISceneNode* node)
        {
	        auto* trail = static_cast<scene::CBeamTrailSceneNode*>(node);
	        setUpBase(node, "the trail of the file, with a longer name than the node's own", 3);
	        trail->setMaxPoints(40);
	        trail->setSmoothing(3);
	        trail->setLifetime(2500);
	        trail->setSegmentLength(2.f);
	        trail->setMaxGap(9.f);
	        const scene::SBeamKey keys[] = {{0.f, 3.f, video::SColor(0xFFFF0000)},
	            {0.5f, 1.f, video::SColor(0x80FFFF00)}, {1.f, 0.f, video::SColor(0)}};
	        // The count has to match the three entries of the array above.
	        trail->setKeys(keys, 3);
	        trail->setFacing(scene::EBF_FOLLOWED_AXIS, core::vector3df(1, 0, 0));
	        trail->setTextureMode(scene::EBTM_TILE);
        },
        [](scene::ISceneNode* node)
        {
	        const auto* trail = static_cast<scene::CBeamTrailSceneNode*>(node);
	        // The point limit is added to the text, so a changed limit shows even where the points
	        // themselves are the same.
	        return chainState(node) + " " + std::to_string(trail->getMaxPoints());
        }},
    {"lightning",
        [](scene::ISceneManager* smgr) -> scene::ISceneNode*
        { return new scene::CBeamLightningSceneNode(nullptr, smgr); },
        [](scene::ISceneNode* node)
        {
	        auto* bolt = static_cast<scene::CBeamLightningSceneNode*>(node);
	        setUpBase(node, "a bolt", 2);
	        bolt->setSegments(8);
	        bolt->setBranches(2, 0.25f);
	        bolt->setSeed(11);
        },
        [](scene::ISceneNode* node)
        {
	        auto* bolt = static_cast<scene::CBeamLightningSceneNode*>(node);
	        setUpBase(node, "the bolt of the file, with a longer name than the node's own", 4);
	        bolt->setEnds(core::vector3df(1, 1, 1), core::vector3df(5, 30, 2));
	        // Segments and branches both differ from SetUp's 8 and 2, as State reports the point
	        // count and the segments of the branches.
	        bolt->setSegments(40);
	        bolt->setBranches(6, 0.5f);
	        bolt->setJitter(0.3f);
	        bolt->setInterval(80);
	        bolt->setSeed(12345);
	        bolt->setSize(2.f);
	        bolt->setColor(video::SColor(0xFF8080FF));
	        bolt->setTextureMode(scene::EBTM_STRETCH);
        },
        // Its points lie where the node's transformation puts them: their count alone.
        [](scene::ISceneNode* node)
        {
	        const auto* bolt = static_cast<scene::CBeamLightningSceneNode*>(node);
	        return std::to_string(bolt->getPointCount()) + " " +
	               std::to_string(bolt->getBranchSegments());
        }},
};

// Without this gtest would print the raw bytes of the struct as the test's parameter.
void PrintTo(const SNodeKind& kind, std::ostream* os)
{
	*os << kind.Name;
}

//! Sweeps stop here at the latest: far more allocations than any call takes.
constexpr unsigned long MaxSweep = 5000;

// Gives every test its own device, whose warnings land in Log. Log is a member, so it is built
// before SetUp() creates the device and outlives the drop in TearDown().
class AttributeFaults : public ::testing::TestWithParam<SNodeKind>
{
protected:
	void SetUp() override
	{
		Device = beamtest::createNullDeviceLoggingTo(Log);
		Smgr = Device->getSceneManager();
	}

	void TearDown() override
	{
		// If a tested call let std::bad_alloc escape, the line that disarms the failure after it
		// would be skipped. Disarming here keeps it from striking the device's teardown or the
		// next test.
		beamFailNthNew(0);
		Device->drop();
	}

	//! A node of the kind under test, set up as set up says.
	scene::ISceneNode* make(const std::function<void(scene::ISceneNode*)>& setUp) const
	{
		scene::ISceneNode* node = GetParam().Make(Smgr);
		setUp(node);
		return node;
	}

	// The caller owns the returned container and has to drop it.
	io::IAttributes* write(scene::ISceneNode* node) const
	{
		io::IAttributes* out = Smgr->getFileSystem()->createEmptyAttributes();
		node->serializeAttributes(out);
		return out;
	}

	std::vector<SKey> keysOf(scene::ISceneNode* node) const
	{
		io::IAttributes* out = write(node);
		std::vector<SKey> keys = listKeys(*out);
		out->drop();
		return keys;
	}

	beamtest::CWarningLog Log;
	IrrlichtDevice* Device = nullptr;
	scene::ISceneManager* Smgr = nullptr;
};

// Fails allocation 1, 2, ... of one serializeAttributes() call in turn. If the call makes three
// allocations, rounds 1 to 3 fail, round 4 runs through and ends the loop, and 3 is recorded.
TEST_P(AttributeFaults, WritingWritesWholeKeysAndWarnsWhenItStops)
{
	scene::ISceneNode* node = make(GetParam().SetUp);
	const std::vector<SKey> full = keysOf(node);
	// More keys than the engine's own means that the node's own part was written too, so the sweep
	// covers it.
	ASSERT_GT(full.size(), EngineKeyCount);
	ASSERT_TRUE(Log.Warnings.empty());

	unsigned long n = 1;
	for (; n < MaxSweep; ++n)
	{
		Log.Warnings.clear();
		// Created before the failure is armed, so only allocations of the write itself are
		// counted, and empty each round, so no keys are left from the last one.
		io::IAttributes* out = Smgr->getFileSystem()->createEmptyAttributes();
		beamFailNthNew(n);
		node->serializeAttributes(out);
		// Has to come before anything else that allocates, such as listKeys(). The outcome is read
		// after this, so disarming must not reset it.
		beamFailNthNew(0);
		const bool failed = beamNthNewFailed();
		const std::vector<SKey> written = listKeys(*out);
		out->drop();
		if (!failed)
		{
			EXPECT_EQ(written, full);
			EXPECT_TRUE(Log.Warnings.empty());
			break;
		}
		SCOPED_TRACE("allocation " + std::to_string(n) + " failed");
		// Stops the test when too many keys were written, which also keeps the std::equal below
		// from running past the end of full.
		ASSERT_LT(written.size(), full.size());
		EXPECT_TRUE(std::equal(written.begin(), written.end(), full.begin()))
		    << "each key written is whole and as the full write has it";
		EXPECT_EQ(Log.Warnings.size(), 1u);
	}
	// Fails if the sweep ended at its limit, with n equal to MaxSweep, rather than by a round that
	// ran through.
	EXPECT_LT(n, MaxSweep);
	RecordProperty("allocations", static_cast<int>(n - 1));
	node->drop();
}

// Compares each round with two references taken beforehand: what the file holds, and what an
// untouched node holds. Both are plain copies, so the nodes they came from can be dropped at once.
TEST_P(AttributeFaults, ReadingTakesTheWholeFileOrKeepsAll)
{
	scene::ISceneNode* other = make(GetParam().SetUpOther);
	io::IAttributes* file = write(other);
	const std::vector<SKey> fileKeys = listKeys(*file);
	const std::string fileState = GetParam().State(other);
	other->drop();

	scene::ISceneNode* probe = make(GetParam().SetUp);
	const std::vector<SKey> own = keysOf(probe);
	const std::string ownState = GetParam().State(probe);
	probe->drop();
	// If the two were equal, a node that took the file could not be told from one that kept its
	// own settings.
	ASSERT_NE(own, fileKeys);
	ASSERT_TRUE(Log.Warnings.empty());

	unsigned long n = 1;
	for (; n < MaxSweep; ++n)
	{
		// A new node each round, so whatever an earlier read did to a node, its storage included,
		// cannot change what this one allocates or holds.
		scene::ISceneNode* node = make(GetParam().SetUp);
		// Cleared after the node is made and before the read, so that the count below covers the
		// read alone.
		Log.Warnings.clear();
		beamFailNthNew(n);
		node->deserializeAttributes(file);
		beamFailNthNew(0);
		const bool failed = beamNthNewFailed();
		const std::vector<SKey> after = keysOf(node);
		const std::string state = GetParam().State(node);
		node->drop();
		if (!failed)
		{
			// The keys are written anew from the node that read the file, so this checks a full
			// round trip; the state covers what the keys do not show.
			EXPECT_EQ(after, fileKeys);
			EXPECT_EQ(state, fileState);
			EXPECT_TRUE(Log.Warnings.empty());
			break;
		}
		SCOPED_TRACE("allocation " + std::to_string(n) + " failed");
		// Keys alone could miss a change to points or beams, so the state is compared as well.
		EXPECT_EQ(after, own) << "the node keeps all it had";
		EXPECT_EQ(state, ownState);
		EXPECT_EQ(Log.Warnings.size(), 1u);
	}
	EXPECT_LT(n, MaxSweep);
	RecordProperty("allocations", static_cast<int>(n - 1));
	file->drop();
}

// Names the tests after the kinds, such as
// EveryNode/AttributeFaults.ReadingTakesTheWholeFileOrKeepsAll/trail.
INSTANTIATE_TEST_SUITE_P(EveryNode, AttributeFaults, ::testing::ValuesIn(NodeKinds),
    [](const ::testing::TestParamInfo<SNodeKind>& info) { return std::string(info.param.Name); });

} // end anonymous namespace
