// Attributes of each node from the input: the nodes' own keys and the
// engine's, of every kind, with any values. Each node reads them, is drawn,
// and a set's beams survive being written and read again.
#include "FuzzScene.h"

#include "CBeamChainSceneNode.h"
#include "CBeamSceneNode.h"
#include "CBeamLightningSceneNode.h"
#include "CBeamTrailSceneNode.h"

#include <string>

using namespace irr;

namespace
{

const char* const Keys[] = {"Beams", "BeamCount", "HiddenBeams", "SortedBackToFront", "EndPosition",
    "Size", "Points", "PointCount", "TextureMode", "TextureLength", "TextureOffset", "Caps",
    "SegmentLength", "Lifetime", "MaxPoints", "MaxGap", "HeadSize", "TailSize", "HeadColor",
    "TailColor", "Keys", "Facing", "FacingAxis", "Smoothing", "Start", "End", "Segments", "Jitter",
    "Branches", "BranchLength", "Interval", "Seed", "Color", "Name", "Id", "Position", "Rotation",
    "Scale", "Visible", "AutomaticCulling", "DebugDataVisible", "IsDebugObject"};

// Draws up to twelve attributes. The kind of value is chosen without regard to the key, so Size
// may arrive as text and Points as a bool, and a reader has to cope with a type it does not
// expect. The caller owns the result and has to drop it.
io::IAttributes* readAttributes(FuzzedDataProvider& in)
{
	io::IAttributes* attributes = beamfuzz::device()->getFileSystem()->createEmptyAttributes();
	const int count = in.ConsumeIntegralInRange<int>(0, 12);
	for (int i = 0; i < count && in.remaining_bytes() > 0; ++i)
	{
		const std::string key =
		    in.ConsumeBool() ? in.PickValueInArray(Keys) : in.ConsumeRandomLengthString(16);
		switch (in.ConsumeIntegralInRange<int>(0, 6))
		{
		case 0:
			attributes->addString(key.c_str(), beamfuzz::beamsText(in).c_str());
			break;
		case 1:
			attributes->addString(key.c_str(), in.ConsumeRandomLengthString(256).c_str());
			break;
		case 2:
			attributes->addInt(key.c_str(), in.ConsumeIntegral<s32>());
			break;
		case 3:
			attributes->addFloat(key.c_str(), beamfuzz::anyFloat(in));
			break;
		case 4:
			attributes->addBool(key.c_str(), in.ConsumeBool());
			break;
		case 5:
			attributes->addVector3d(
			    key.c_str(), core::vector3df(beamfuzz::anyFloat(in), beamfuzz::anyFloat(in),
			                     beamfuzz::anyFloat(in)));
			break;
		default:
			attributes->addColor(key.c_str(), video::SColor(in.ConsumeIntegral<u32>()));
		}
	}
	return attributes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	FuzzedDataProvider in(data, size);
	scene::ISceneManager* smgr = beamfuzz::device()->getSceneManager();
	// The scene manager is shared by every run, so the scene has to start empty for the input
	// alone to decide the outcome.
	smgr->getRootSceneNode()->removeAll();
	beamfuzz::addCamera(smgr, in);
	io::IAttributes* attributes = readAttributes(in);

	// Each node made with new here has two references, this function's and its parent's. The drops
	// at the end give up the first, removeAll the second.
	auto* beam = new scene::CBeamSceneNode(
	    smgr->getRootSceneNode(), smgr, -1, core::vector3df(), core::vector3df(0, 0, 1), 1.f);
	beam->deserializeAttributes(attributes);
	auto* set = new scene::CBeamSetSceneNode(smgr->getRootSceneNode(), smgr);
	set->deserializeAttributes(attributes);
	// Checked once before drawing, so that a bad beam is blamed on the reader, and once more after
	// render has built the vertices.
	beamfuzz::checkSet(*set, true);
	auto* chain = new scene::CBeamChainSceneNode(smgr->getRootSceneNode(), smgr);
	chain->deserializeAttributes(attributes);
	auto* trail = new scene::CBeamTrailSceneNode(smgr->getRootSceneNode(), smgr, beam);
	trail->deserializeAttributes(attributes);
	auto* bolt = new scene::CBeamLightningSceneNode(smgr->getRootSceneNode(), smgr);
	bolt->deserializeAttributes(attributes);
	bolt->setEndNodes(beam, nullptr);

	smgr->getRootSceneNode()->OnAnimate(0);
	beam->updateAbsolutePosition();
	set->updateAbsolutePosition();
	for (u32 t = 0; t < 5; ++t)
	{
		// The beam node moves one unit along X a step while time runs from 0 to 400 ms, which
		// gives the trail that follows it a path.
		beam->setPosition(core::vector3df(static_cast<f32>(t), 0, 0));
		smgr->getRootSceneNode()->OnAnimate(t * 100);
	}
	beam->updateAbsolutePosition();
	// Calling render on each node draws it even if it is culled or the input made it invisible;
	// drawAll would pass over such a node.
	beam->render();
	set->render();
	chain->updateAbsolutePosition();
	chain->render();
	trail->render();
	bolt->updateAbsolutePosition();
	bolt->render();
	beamfuzz::checkSet(*set, true);
	beamfuzz::checkRoundTrip(*set);

	attributes->drop();
	trail->drop();
	bolt->drop();
	chain->drop();
	beam->drop();
	set->drop();
	smgr->getRootSceneNode()->removeAll();
	return 0;
}
