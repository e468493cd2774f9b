// Sequences of calls of the trail's interface from the input: a followed node
// moved and turned, time going on (and now and then back), curves of keys,
// facings, smoothing, emitting off and on, clearing, limits changing and the
// attributes read back. After each call the trail holds what it promises, and
// every frame it draws hands the driver finite vertices and indices within them.
#include "FuzzScene.h"

#include "CBeamChainSceneNode.h"
#include "CBeamTrailSceneNode.h"
#include "CRecordingVideoDriver.h"

#include <cmath>
#include <string>

using namespace irr;

namespace
{

//! The null driver, checking every list it is handed.
class CCheckingDriver : public video::CRecordingVideoDriver
{
public:
	using CRecordingVideoDriver::CRecordingVideoDriver;

	// Checks each list and draws nothing. It is reached because the scene manager of a run is
	// built on this driver.
	void drawVertexPrimitiveList(const void* vertices, u32 vertexCount, const void* indices,
	    u32 primitives, video::E_VERTEX_TYPE type, scene::E_PRIMITIVE_TYPE,
	    video::E_INDEX_TYPE indexType) override
	{
		// The casts below hold for this vertex layout and index width only, so both are tested
		// before any element is read.
		if (!vertices || !indices || type != video::EVT_STANDARD || indexType != video::EIT_16BIT)
			beamfuzz::fail("not a list of standard vertices and 16-bit indices");
		const auto* v = static_cast<const video::S3DVertex*>(vertices);
		for (u32 i = 0; i < vertexCount; ++i)
			if (!std::isfinite(v[i].Pos.X) || !std::isfinite(v[i].Pos.Y) ||
			    !std::isfinite(v[i].Pos.Z))
				beamfuzz::fail("a vertex that is not finite");
		const auto* list = static_cast<const u16*>(indices);
		// Three indices a primitive, as in a triangle list: 8 triangles mean 24 indices, each of
		// which has to be below vertexCount.
		for (u32 i = 0; i < primitives * 3; ++i)
			if (list[i] >= vertexCount)
				beamfuzz::fail("an index beyond the vertices");
	}
};

// Runs after each call in the fuzz loop, so it may ask only for what holds whatever values the
// setters were given.
void checkTrail(const scene::CBeamTrailSceneNode& trail)
{
	if (trail.getPointCount() > trail.getMaxPoints())
		beamfuzz::fail("more points than the limit");
	const u32 keys = trail.getKeyCount();
	if (keys < 2 || keys > scene::CBeamTrailSceneNode::MaxKeys)
		beamfuzz::fail("a curve of " + std::to_string(keys) + " keys");
	for (u32 i = 0; i < keys; ++i)
	{
		const scene::SBeamKey key = trail.getKey(i);
		// Comparisons with NaN are false, so the negated form fails a NaN time as well. Times have
		// to rise strictly: 0.5 after 0.5 is an error.
		if (!(key.Time >= 0.f && key.Time <= 1.f) || !std::isfinite(key.Size) ||
		    (i > 0 && !(key.Time > trail.getKey(i - 1).Time)))
			beamfuzz::fail("a key out of order or not finite");
	}
	const f32 axis = trail.getFacingAxis().getLength();
	// Negated so that a NaN length fails too; the tolerance leaves room for rounding.
	if (!(std::fabs(axis - 1.f) < 1e-5f))
		beamfuzz::fail("a facing axis that is not a unit vector");
	// Smoothing adds that many points between each two neighbours: 100 points with a smoothing of
	// 3 make 99 * 4 + 1 = 397. The product is taken in 64 bits, as it may not fit in 32.
	const u64 curve = (static_cast<u64>(trail.getMaxPoints()) - 1) * (trail.getSmoothing() + 1) + 1;
	if (curve > scene::CBeamChainSceneNode::MaxPoints)
		beamfuzz::fail("a curve past the chain's limit");
}

//! Writes the trail's attributes and reads them into a new trail: the same
//! curve, facing and smoothing.
void checkRoundTrip(scene::CBeamTrailSceneNode& trail, scene::ISceneManager* smgr)
{
	io::IAttributes* attributes = beamfuzz::device()->getFileSystem()->createEmptyAttributes();
	trail.serializeAttributes(attributes);
	// Needs neither a parent nor a node to follow, since settings alone are compared.
	auto* copy = new scene::CBeamTrailSceneNode(nullptr, smgr, -1, nullptr);
	copy->deserializeAttributes(attributes);
	attributes->drop();
	bool same = copy->getKeyCount() == trail.getKeyCount() &&
	            copy->getFacing() == trail.getFacing() &&
	            beamfuzz::sameBits(copy->getFacingAxis(), trail.getFacingAxis()) &&
	            copy->getSmoothing() == trail.getSmoothing() &&
	            copy->getMaxPoints() == trail.getMaxPoints();
	// same is still true here only if the key counts agree, so i is in range for both trails.
	for (u32 i = 0; same && i < trail.getKeyCount(); ++i)
		same = beamfuzz::sameBits(copy->getKey(i).Time, trail.getKey(i).Time) &&
		       beamfuzz::sameBits(copy->getKey(i).Size, trail.getKey(i).Size) &&
		       copy->getKey(i).Color == trail.getKey(i).Color;
	copy->drop();
	if (!same)
		beamfuzz::fail("the trail's settings did not come back");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	FuzzedDataProvider in(data, size);
	IrrlichtDevice* device = beamfuzz::device();
	// Each run gets its own driver and scene manager, so no node or setting is left from the run
	// before; the device beneath them is shared.
	auto* driver = new CCheckingDriver(device->getVideoDriver());
	scene::ISceneManager* smgr = scene::createSceneManager(
	    driver, device->getFileSystem(), device->getCursorControl(), device->getGUIEnvironment());
	scene::ICameraSceneNode* camera = beamfuzz::addCamera(smgr, in);
	scene::ISceneNode* ship = smgr->addEmptySceneNode();
	auto* trail = new scene::CBeamTrailSceneNode(smgr->getRootSceneNode(), smgr, -1, ship);
	u32 time = 0;

	// Choosing the call takes at least one byte, so each pass shortens the input and the loop
	// ends.
	while (in.remaining_bytes() > 0)
	{
		// Moving the ship has two of the twelve choices, so it comes up about twice as often as
		// any other call.
		switch (in.ConsumeIntegralInRange<int>(0, 11))
		{
		case 0:
		case 1:
		{
			// Small steps mostly, any value now and then.
			const bool wild = in.ConsumeIntegralInRange<int>(0, 15) == 0;
			// wild is drawn once a move, so all six numbers come from anyFloat or all six lie
			// within 50 of zero.
			const auto place = [&] {
				return wild ? beamfuzz::anyFloat(in)
				            : in.ConsumeFloatingPointInRange<f32>(-50.f, 50.f);
			};
			ship->setPosition(core::vector3df(place(), place(), place()));
			ship->setRotation(core::vector3df(place(), place(), place()));
			ship->updateAbsolutePosition();
			// About one step in 21 jumps to any time, the rest add 0 to 200. The sum wraps round
			// at the top of u32, which is another way for time to go back.
			time = in.ConsumeIntegralInRange<int>(0, 20) == 0
			           ? in.ConsumeIntegral<u32>()
			           : time + in.ConsumeIntegralInRange<u32>(0, 200);
			trail->OnAnimate(time);
			break;
		}
		case 2:
		{
			if (in.ConsumeBool())
			{
				camera->setPosition(core::vector3df(
				    beamfuzz::anyFloat(in), beamfuzz::anyFloat(in), beamfuzz::anyFloat(in)));
				camera->updateAbsolutePosition();
				// The trail is rendered without drawAll, so the camera has to be rendered by hand
				// for its new place to count.
				camera->render();
			}
			trail->setDebugDataVisible(in.ConsumeBool() ? scene::EDS_FULL : 0);
			trail->render();
			break;
		}
		case 3:
		{
			// One element more than the limit, so that setKeys can be given a count that is too
			// high while the array still holds that many keys.
			scene::SBeamKey keys[scene::CBeamTrailSceneNode::MaxKeys + 1];
			const u32 count =
			    in.ConsumeIntegralInRange<u32>(0, scene::CBeamTrailSceneNode::MaxKeys + 1);
			f32 t = 0.f;
			for (u32 i = 0; i < count; ++i)
			{
				// Half of the times step up by at most 0.4 and can form a valid curve. Once t is
				// NaN it stays NaN until anyFloat replaces it.
				t = in.ConsumeBool() ? t + in.ConsumeFloatingPointInRange<f32>(0.f, 0.4f)
				                     : beamfuzz::anyFloat(in);
				keys[i] = {t, beamfuzz::anyFloat(in), video::SColor(in.ConsumeIntegral<u32>())};
			}
			// The null pointer may come with a count above zero, and the array with a count of
			// zero.
			trail->setKeys(in.ConsumeBool() ? keys : nullptr, count);
			break;
		}
		case 4:
			trail->setFacing(
			    static_cast<scene::E_BEAM_FACING>(in.ConsumeIntegralInRange<int>(0, 3)),
			    core::vector3df(
			        beamfuzz::anyFloat(in), beamfuzz::anyFloat(in), beamfuzz::anyFloat(in)));
			break;
		case 5:
			// Here and for setMaxPoints, half of the values are small and the rest any u32;
			// checkTrail then tests that both settings together stay within the chain's limit.
			trail->setSmoothing(in.ConsumeBool() ? in.ConsumeIntegralInRange<u32>(0, 12)
			                                     : in.ConsumeIntegral<u32>());
			break;
		case 6:
			trail->setEmitting(in.ConsumeBool());
			break;
		case 7:
			trail->clear();
			break;
		case 8:
			trail->setMaxPoints(in.ConsumeBool() ? in.ConsumeIntegralInRange<u32>(0, 300)
			                                     : in.ConsumeIntegral<u32>());
			break;
		case 9:
			trail->setSegmentLength(beamfuzz::anyFloat(in));
			trail->setLifetime(in.ConsumeIntegralInRange<u32>(0, 5000));
			trail->setMaxGap(beamfuzz::anyFloat(in));
			trail->setSize(beamfuzz::anyFloat(in), beamfuzz::anyFloat(in));
			break;
		case 10:
			// With null the ship stays in the scene and goes on moving, and a later call can have
			// the trail follow it again.
			trail->setFollowed(in.ConsumeBool() ? ship : nullptr);
			break;
		default:
			checkRoundTrip(*trail, smgr);
		}
		checkTrail(*trail);
	}

	// Gives up the references this run made itself; the ship and the camera belong to the scene
	// manager's tree and go with it.
	trail->drop();
	smgr->drop();
	driver->drop();
	return 0;
}
