// Sequences of calls of the beam set's interface from the input, checked
// after each call against a simple model: a list of beams. Drawing goes
// through drivers of 32- and of 16-bit indices and published limits, sorted
// or not, with any camera; reading back what was written keeps the finite
// beams.
#include "FuzzScene.h"

#include "CRecordingVideoDriver.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace irr;

namespace
{

// One beam as the set should hold it; its place in the model list is its index in the set.
struct SModelBeam
{
	core::vector3df Start;
	core::vector3df End;
	f32 Size;
	video::SColor Colour;
};

//! The null driver, claiming to be another with the limits of the input.
class CLimitedDriver : public video::CRecordingVideoDriver
{
public:
	// createEmptyAttributes() hands over a reference, which the destructor drops. A copy would
	// drop it a second time, so copying is deleted.
	CLimitedDriver(video::IVideoDriver* inner, io::IFileSystem* files)
	    : CRecordingVideoDriver(inner), Attributes(files->createEmptyAttributes())
	{
	}
	~CLimitedDriver() override { Attributes->drop(); }
	CLimitedDriver(const CLimitedDriver&) = delete;
	CLimitedDriver& operator=(const CLimitedDriver&) = delete;

	video::E_DRIVER_TYPE getDriverType() const override { return Type; }
	u32 getMaximalPrimitiveCount() const override { return MaxPrimitives; }
	const io::IAttributes& getDriverAttributes() const override { return *Attributes; }
	// Passes nothing on: it checks the call and counts its primitives. Six primitives or fewer are
	// let through whatever the limit; with a limit of 5, a call of 6 passes and one of 7 fails.
	void drawVertexPrimitiveList(const void* vertices, u32 vertexCount, const void* indices,
	    u32 primitives, video::E_VERTEX_TYPE, scene::E_PRIMITIVE_TYPE,
	    video::E_INDEX_TYPE indexType) override
	{
		// Within the limits, and every index within the vertices handed over.
		if (primitives > MaxPrimitives && primitives > 6)
			beamfuzz::fail("more primitives than the driver takes");
		// A missing attribute reads as 0, so only a positive MaxIndices is a limit, and not for
		// OpenGL. With 30, twelve triangles fail, as they need 36 indices.
		const s32 maxIndices = Attributes->getAttributeAsInt("MaxIndices");
		if (Type != video::EDT_OPENGL && maxIndices > 0 &&
		    primitives * 3 > static_cast<u32>(maxIndices) && primitives > 6)
			beamfuzz::fail("more indices than the driver takes");
		if (!vertices || !indices)
			beamfuzz::fail("no vertices or no indices");
		for (u32 i = 0; i < primitives * 3; ++i)
		{
			const u32 index = indexType == video::EIT_32BIT ? static_cast<const u32*>(indices)[i]
			                                                : static_cast<const u16*>(indices)[i];
			if (index >= vertexCount)
				beamfuzz::fail("an index beyond the vertices");
		}
		Drawn += primitives;
	}

	video::E_DRIVER_TYPE Type = video::EDT_NULL;
	u32 MaxPrimitives = 0xFFFFFFFF;
	io::IAttributes* Attributes;
	u32 Drawn = 0;
};

const video::E_DRIVER_TYPE DriverTypes[] = {video::EDT_NULL, video::EDT_OPENGL, video::EDT_SOFTWARE,
    video::EDT_BURNINGSVIDEO, video::EDT_DIRECT3D9};

// Compares bits, so NaN and -0 must be stored as given. It then asks for the index one past the
// last beam, which is 0 for an empty model, and expects zeros.
void checkAgainstModel(const scene::CBeamSetSceneNode& set, const std::vector<SModelBeam>& model)
{
	if (set.getBeamCount() != model.size())
		beamfuzz::fail("count " + std::to_string(set.getBeamCount()) + ", model " +
		               std::to_string(model.size()));
	for (u32 i = 0; i < model.size(); ++i)
		if (!beamfuzz::sameBits(set.getBeamStart(i), model[i].Start) ||
		    !beamfuzz::sameBits(set.getBeamEnd(i), model[i].End) ||
		    !beamfuzz::sameBits(set.getBeamSize(i), model[i].Size) ||
		    set.getBeamColor(i) != model[i].Colour)
			beamfuzz::fail("beam " + std::to_string(i) + " differs from the model");
	const u32 out = static_cast<u32>(model.size());
	if (set.getBeamStart(out) != core::vector3df() || set.getBeamSize(out) != 0.f ||
	    set.getBeamColor(out) != video::SColor(0))
		beamfuzz::fail("an index out of range gave something");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	FuzzedDataProvider in(data, size);
	IrrlichtDevice* device = beamfuzz::device();
	// Each input gets its own scene manager and driver wrapper, so no nodes or limits carry over
	// to the next; the device underneath is shared.
	auto* driver = new CLimitedDriver(device->getVideoDriver(), device->getFileSystem());
	scene::ISceneManager* smgr = scene::createSceneManager(
	    driver, device->getFileSystem(), device->getCursorControl(), device->getGUIEnvironment());
	scene::ICameraSceneNode* camera = beamfuzz::addCamera(smgr, in);
	auto* set = new scene::CBeamSetSceneNode(smgr->getRootSceneNode(), smgr);
	std::vector<SModelBeam> model;

	// Each pass consumes input, starting with the bool below, so the loop ends.
	while (in.remaining_bytes() > 0)
	{
		const u32 count = static_cast<u32>(model.size());
		// An index in range mostly, out of range sometimes.
		const u32 index =
		    in.ConsumeBool() ? in.ConsumeIntegralInRange<u32>(0, count) : in.ConsumeIntegral<u32>();
		// Adding has two of the ten choices, and the clearing case clears for only one value in
		// eight, which gives sets a chance to grow.
		switch (in.ConsumeIntegralInRange<int>(0, 9))
		{
		case 0:
		case 1:
		{
			const SModelBeam b{core::vector3df(beamfuzz::anyFloat(in), beamfuzz::anyFloat(in),
			                       beamfuzz::anyFloat(in)),
			    core::vector3df(
			        beamfuzz::anyFloat(in), beamfuzz::anyFloat(in), beamfuzz::anyFloat(in)),
			    beamfuzz::anyFloat(in), video::SColor(in.ConsumeIntegral<u32>())};
			// Repeating one beam up to 300 times makes large sets from few input bytes. addBeam()
			// must return the new beam's index: 5 when five were there.
			const int many = in.ConsumeIntegralInRange<int>(1, 300);
			for (int k = 0; k < many; ++k)
			{
				const u32 added = set->addBeam(b.Start, b.End, b.Size, b.Colour);
				if (added != model.size())
					beamfuzz::fail("addBeam returned " + std::to_string(added));
				model.push_back(b);
			}
			break;
		}
		case 2:
		{
			const SModelBeam b{core::vector3df(beamfuzz::anyFloat(in), beamfuzz::anyFloat(in),
			                       beamfuzz::anyFloat(in)),
			    core::vector3df(
			        beamfuzz::anyFloat(in), beamfuzz::anyFloat(in), beamfuzz::anyFloat(in)),
			    beamfuzz::anyFloat(in), video::SColor(in.ConsumeIntegral<u32>())};
			// An index out of range must leave the set as it was: the model stays unchanged, and
			// the comparison after the switch would show a difference.
			set->setBeam(index, b.Start, b.End, b.Size, b.Colour);
			if (index < count)
				model[index] = b;
			break;
		}
		case 3:
			set->removeBeam(index);
			if (index < count)
			{
				// Removal fills the gap with the last beam instead of shifting: A, B, C, D without
				// index 1 becomes A, D, C.
				model[index] = model.back();
				model.pop_back();
			}
			break;
		case 4:
			if (in.ConsumeIntegralInRange<int>(0, 7) == 0)
			{
				set->clear();
				model.clear();
			}
			break;
		case 5:
		{
			// Small counts are taken; counts past the maximum refused. Counts
			// between would ask for gigabytes, which is not the point here.
			const u32 reserved = in.ConsumeBool()
			                         ? in.ConsumeIntegralInRange<u32>(0, 20000)
			                         : in.ConsumeIntegralInRange<u32>(
			                               scene::CBeamSetSceneNode::MaxBeams + 1, 0xFFFFFFFF);
			const bool taken = set->reserve(reserved);
			if (taken != (reserved <= scene::CBeamSetSceneNode::MaxBeams))
				beamfuzz::fail("reserve(" + std::to_string(reserved) + ") returned " +
				               (taken ? "true" : "false"));
			break;
		}
		case 6:
			set->setSortedBackToFront(in.ConsumeBool());
			set->setDebugDataVisible(in.ConsumeIntegralInRange<u32>(0, 63));
			break;
		case 7:
		{
			// Type and limits stay in force for later draws until this case comes again; if no new
			// MaxIndices is drawn, the former one remains.
			driver->Type = in.PickValueInArray(DriverTypes);
			driver->MaxPrimitives =
			    in.ConsumeBool() ? 0xFFFFFFFF : in.ConsumeIntegralInRange<u32>(0, 100000);
			if (in.ConsumeBool())
				driver->Attributes->setAttribute(
				    "MaxIndices", in.ConsumeIntegralInRange<s32>(-1, 100000));
			break;
		}
		case 8:
		{
			camera->setPosition(core::vector3df(
			    beamfuzz::anyFloat(in), beamfuzz::anyFloat(in), beamfuzz::anyFloat(in)));
			camera->setTarget(core::vector3df(
			    beamfuzz::anyFloat(in), beamfuzz::anyFloat(in), beamfuzz::anyFloat(in)));
			// The set is rendered directly, not through drawAll(), so the camera and the set are
			// brought up to date by hand first.
			camera->updateAbsolutePosition();
			camera->render();
			set->setPosition(core::vector3df(beamfuzz::anyFloat(in), 0, 0));
			set->updateAbsolutePosition();
			driver->Drawn = 0;
			set->render();
			// Beams given through the interface may hold NaN or infinity, so the demand that all
			// be finite is off; vertices of finite beams are still tested.
			beamfuzz::checkSet(*set, false);
			break;
		}
		default:
			beamfuzz::checkRoundTrip(*set);
		}
		checkAgainstModel(*set, model);
	}

	// Gives up only the reference from new; the root node holds the set, like the camera, until
	// the scene manager goes.
	set->drop();
	smgr->drop();
	driver->drop();
	return 0;
}
