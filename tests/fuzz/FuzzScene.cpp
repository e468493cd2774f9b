/*
 * Holds the state, generators and checks that the fuzz harnesses call. One null-driver device is
 * created on first use and serves every run after that. The generators turn bytes of the caller's
 * FuzzedDataProvider into floats, cameras and beam texts, so each call moves the input on for the
 * next. The checks compare what a set holds, draws and writes with what it promises, and end the
 * process through fail at the first broken promise.
 */
#include "FuzzScene.h"

#include "BeamGeometry.h"
#include "CBeamSceneNodeFactory.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace beamfuzz
{

IrrlichtDevice* device()
{
	// The lambda runs on the first call only, so the device and its factory are set up once and
	// later calls just return the pointer.
	static IrrlichtDevice* const Device = []
	{
		SIrrlichtCreationParameters params;
		params.DriverType = video::EDT_NULL;
		params.LoggingLevel = ELL_NONE;
		IrrlichtDevice* d = createDeviceEx(params);
		if (!d)
			fail("no null device");
		scene::ISceneManager* smgr = d->getSceneManager();
		scene::ISceneNodeFactory* factory = new scene::CBeamSceneNodeFactory(smgr);
		smgr->registerSceneNodeFactory(factory);
		// The scene manager took its own reference when the factory was registered, so this gives
		// up the one from new.
		factory->drop();
		return d;
	}();
	return Device;
}

void fail(const std::string& what)
{
	std::fprintf(stderr, "beam fuzz check failed: %s\n", what.c_str());
	std::abort();
}

scene::ICameraSceneNode* addCamera(scene::ISceneManager* smgr, FuzzedDataProvider& in)
{
	const core::vector3df position(anyFloat(in), anyFloat(in), anyFloat(in));
	const core::vector3df target(anyFloat(in), anyFloat(in), anyFloat(in));
	scene::ICameraSceneNode* camera = smgr->addCameraSceneNode(nullptr, position, target);
	camera->setUpVector(core::vector3df(anyFloat(in), anyFloat(in), anyFloat(in)));
	camera->updateAbsolutePosition();
	camera->OnAnimate(0);
	camera->render(); // brings the view and the frustum up to date
	return camera;
}

f32 anyFloat(FuzzedDataProvider& in)
{
	switch (in.ConsumeIntegralInRange<int>(0, 3))
	{
	case 0:
	{
		const u32 bits = in.ConsumeIntegral<u32>();
		f32 value;
		// memcpy reinterprets the bits without breaking the aliasing rules; 0x7F800000, for
		// example, becomes infinity.
		std::memcpy(&value, &bits, sizeof(value));
		return value;
	}
	case 1:
		return in.ConsumeFloatingPointInRange<f32>(-1e6f, 1e6f);
	// Both 2 and 3 land here, so about half of the draws give a whole number from -100 to 100.
	default:
		return static_cast<f32>(in.ConsumeIntegralInRange<int>(-100, 100));
	}
}

namespace
{

const char* const Tokens[] = {"0", "1", "-1", "2.5", "100", "-0", "1e-45", "1.4e-45", "7e-46",
    "1e-50", "3.4028235e38", "3.5e38", "inf", "nan", "1-2", "1.5.5", "+1", "7ff", "0x1", "1,5",
    "ff102030", "FFFFFFFF", "00000000", "ff", "1ff102030", "-1", "zz", "\xC3\xA9"};
const char* const Spaces[] = {" ", "  ", "\t", "\n", "\r\n", "\v", ""};

} // namespace

std::string beamsText(FuzzedDataProvider& in)
{
	std::string text;
	const int entries = in.ConsumeIntegralInRange<int>(0, 64);
	// The second condition ends the text once the input is used up, since an empty provider hands
	// out nothing but minimum values.
	for (int e = 0; e < entries && in.remaining_bytes() > 0; ++e)
	{
		if (e)
			text += ';';
		const int tokens = in.ConsumeIntegralInRange<int>(6, 9);
		for (int t = 0; t < tokens; ++t)
		{
			text += in.PickValueInArray(Spaces);
			switch (in.ConsumeIntegralInRange<int>(0, 5))
			{
			case 0:
				text += in.PickValueInArray(Tokens);
				break;
			case 1:
				text += in.ConsumeRandomLengthString(24);
				break;
			default:
			{
				// The longest "%.9g" output of a float, such as -1.17549435e-38, has 15
				// characters, so 32 bytes are enough. Nine significant digits let a finite float
				// be read back exactly.
				char number[32];
				if (t == tokens - 1)
					std::snprintf(number, sizeof(number), "%08x", in.ConsumeIntegral<u32>());
				else
					std::snprintf(
					    number, sizeof(number), "%.9g", static_cast<double>(anyFloat(in)));
				text += number;
			}
			}
		}
		text += in.PickValueInArray(Spaces);
	}
	return text;
}

namespace
{

// The colour needs no test, as any 32 bits are a colour. checkSet uses this to excuse the vertices
// of other beams, checkRoundTrip to tell which beams the reader leaves out.
bool finiteBeam(const scene::CBeamSetSceneNode& set, u32 i)
{
	return scene::beam::isFinite(set.getBeamStart(i)) && scene::beam::isFinite(set.getBeamEnd(i)) &&
	       std::isfinite(set.getBeamSize(i));
}

} // namespace

bool sameBits(f32 a, f32 b)
{
	u32 x = 0, y = 0;
	std::memcpy(&x, &a, sizeof(x));
	std::memcpy(&y, &b, sizeof(y));
	return x == y;
}

bool sameBits(const core::vector3df& a, const core::vector3df& b)
{
	return sameBits(a.X, b.X) && sameBits(a.Y, b.Y) && sameBits(a.Z, b.Z);
}

void checkSet(const scene::CBeamSetSceneNode& set, bool readFromText)
{
	const u32 count = set.getBeamCount();
	if (count > scene::CBeamSetSceneNode::MaxBeams)
		fail("more beams than the maximum");
	// Holds both ways: an empty set returns null and a set with beams does not.
	if ((count == 0) != (set.getVertices() == nullptr))
		fail("vertices without beams, or beams without vertices");
	for (u32 i = 0; readFromText && i < count; ++i)
		if (!finiteBeam(set, i))
			fail("a beam read from text is not finite: " + std::to_string(i));
	// Twelve vertices a beam with caps, four without.
	const video::S3DVertex* vertices = set.getVertices();
	const u32 perBeam = set.getBeamVertexCount();
	// Vertex k belongs to beam k / perBeam: with twelve a beam, vertex 25 is the second vertex of
	// beam 2, counting beams from 0.
	for (u32 k = 0; vertices && k < count * perBeam; ++k)
		if (!scene::beam::isFinite(vertices[k].Pos) && finiteBeam(set, k / perBeam))
			fail("a vertex of a finite beam is not finite: " + std::to_string(k));
}

void checkRoundTrip(scene::CBeamSetSceneNode& set)
{
	IrrlichtDevice* d = device();
	scene::ISceneManager* smgr = d->getSceneManager();
	io::IAttributes* attributes = d->getFileSystem()->createEmptyAttributes();
	set.serializeAttributes(attributes);
	// Without a parent, the reference from new is the one to give up, and the drop at the end
	// deletes the copy.
	auto* copy = new scene::CBeamSetSceneNode(nullptr, smgr);
	copy->deserializeAttributes(attributes);
	attributes->drop();
	// i walks the set and k the copy, and k moves on at finite beams only. With beams 0 and 2
	// finite and 1 not, they must come back as 0 and 1.
	u32 k = 0;
	for (u32 i = 0; i < set.getBeamCount(); ++i)
	{
		if (!finiteBeam(set, i))
			continue; // written, and skipped on reading
		if (k >= copy->getBeamCount())
			fail("a finite beam did not come back: " + std::to_string(i));
		if (!sameBits(copy->getBeamStart(k), set.getBeamStart(i)) ||
		    !sameBits(copy->getBeamEnd(k), set.getBeamEnd(i)) ||
		    !sameBits(copy->getBeamSize(k), set.getBeamSize(i)) ||
		    copy->getBeamColor(k) != set.getBeamColor(i))
			fail("beam " + std::to_string(i) + " came back changed");
		++k;
	}
	// Catches beams left over at the end of the copy, which the loop above does not reach.
	if (k != copy->getBeamCount())
		fail("beams came back that were not written");
	if (copy->isSortedBackToFront() != set.isSortedBackToFront())
		fail("the order came back changed");
	copy->drop();
}

} // namespace beamfuzz
