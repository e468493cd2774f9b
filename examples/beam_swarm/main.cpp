// Beam swarm: a few thousand beams of several colours circling a column like
// a swarm of tracers, all of them in one CBeamSetSceneNode, seen through the
// first-person camera (mouse to look, arrow keys to move). Every frame each
// beam moves along its orbit with setBeam(); nothing is allocated per frame.
// The caption shows the driver, the number of beams and the frame rate.
// Close the window to end it.
//
// Usage: beam_swarm [COUNT]   (default 3000 beams)
#include <irrlicht.h>

#include "CBeamSetSceneNode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

using namespace irr;

namespace
{

constexpr u32 DefaultBeamCount = 3000;
constexpr u32 MaxBeamCount = 200000;
constexpr u32 WindowWidth = 640;
constexpr u32 WindowHeight = 480;
constexpr u32 ClearColour = 0xFF04040C;
constexpr s32 CaptionPeriod = 100;
constexpr const char* TextureFile = "beam.png";

// The swarm: orbits about the y axis between these radii, the inner ones
// faster, in a disc that thins towards its rim.
constexpr f32 InnerRadius = 15.f;
constexpr f32 OuterRadius = 160.f;
constexpr f32 DiscHeight = 110.f;
//! Angular speed times radius, in units per second, at the middle of the swarm.
constexpr f32 OrbitSpeed = 45.f;
constexpr f32 BobHeight = 4.f;
constexpr f32 MinLength = 6.f;
constexpr f32 MaxLength = 16.f;
constexpr f32 MinSize = 1.2f;
constexpr f32 MaxSize = 3.f;
//! Colours by distance from the axis, inner first.
constexpr u32 Palette[] = {0xFFFFFFFF, 0xFFFFD040, 0xFFFF5030, 0xFFFF40C0, 0xFF60FF80, 0xFF4090FF};
constexpr u32 PaletteSize = sizeof(Palette) / sizeof(Palette[0]);

// The camera, above the disc and in front of it, looking at its centre.
constexpr f32 CameraStart[3] = {0.f, 70.f, -190.f};
constexpr f32 CameraRotateSpeed = 100.f;
constexpr f32 CameraMoveSpeed = 0.2f;

//! One beam's orbit.
struct SOrbit
{
	f32 Radius;
	f32 Height;
	f32 Angle;
	//! Radians per second.
	f32 Speed;
	//! The beam's length as an angle of its orbit: its tail trails its head by this much.
	f32 Arc;
	f32 Bob;
	f32 Size;
	video::SColor Colour;
};

//! The swarm's orbits and the set that draws them.
class CSwarm
{
public:
	CSwarm(scene::CBeamSetSceneNode* set, u32 count) : Set(set)
	{
		std::mt19937 random(20261222u);
		std::uniform_real_distribution<f32> unit(0.f, 1.f);
		Orbits.reserve(count);
		Set->reserve(count);
		for (u32 i = 0; i < count; ++i)
		{
			SOrbit orbit;
			// More beams near the axis, as in a vortex.
			const f32 t = unit(random);
			orbit.Radius = InnerRadius + (OuterRadius - InnerRadius) * t * t;
			const f32 rim = (orbit.Radius - InnerRadius) / (OuterRadius - InnerRadius);
			orbit.Height = (unit(random) - 0.5f) * DiscHeight * (1.f - 0.8f * rim);
			orbit.Angle = unit(random) * 2.f * core::PI;
			orbit.Speed = OrbitSpeed /
			              std::sqrt(orbit.Radius * 0.5f * (InnerRadius + OuterRadius)) *
			              (0.7f + 0.6f * unit(random));
			orbit.Arc = (MinLength + (MaxLength - MinLength) * unit(random)) / orbit.Radius;
			orbit.Bob = unit(random) * 2.f * core::PI;
			orbit.Size = MinSize + (MaxSize - MinSize) * unit(random);
			const u32 band = std::min(PaletteSize - 1, static_cast<u32>(rim * PaletteSize));
			// A few beams of a neighbouring colour in every band.
			const u32 colour = unit(random) < 0.15f ? (band + 1) % PaletteSize : band;
			orbit.Colour = video::SColor(Palette[colour]);
			Orbits.push_back(orbit);
			core::vector3df head, tail;
			place(orbit, head, tail);
			Set->addBeam(tail, head, orbit.Size, orbit.Colour);
		}
	}

	//! Moves every beam on by the given time.
	void move(f32 seconds)
	{
		for (u32 i = 0; i < Orbits.size(); ++i)
		{
			SOrbit& orbit = Orbits[i];
			orbit.Angle = std::fmod(orbit.Angle + orbit.Speed * seconds, 2.f * core::PI);
			orbit.Bob = std::fmod(orbit.Bob + 1.3f * seconds, 2.f * core::PI);
			core::vector3df head, tail;
			place(orbit, head, tail);
			Set->setBeam(i, tail, head, orbit.Size, orbit.Colour);
		}
	}

private:
	static void place(const SOrbit& orbit, core::vector3df& head, core::vector3df& tail)
	{
		const f32 y = orbit.Height + BobHeight * std::sin(orbit.Bob);
		const f32 back = orbit.Angle - orbit.Arc;
		head.set(orbit.Radius * std::cos(orbit.Angle), y, orbit.Radius * std::sin(orbit.Angle));
		tail.set(orbit.Radius * std::cos(back), y, orbit.Radius * std::sin(back));
	}

	scene::CBeamSetSceneNode* Set;
	std::vector<SOrbit> Orbits;
};

void reportNoDevice()
{
	const char* display = std::getenv("DISPLAY");
	if (!display || !*display)
		std::fprintf(stderr, "beam_swarm: no X display to open a window on (DISPLAY is not set)\n");
	else
		std::fprintf(stderr, "beam_swarm: cannot open a %ux%u OpenGL window on display %s\n",
		    WindowWidth, WindowHeight, display);
}

} // end anonymous namespace

int main(int argc, char** argv)
{
	u32 count = DefaultBeamCount;
	if (argc > 1)
	{
		char* end = nullptr;
		const unsigned long asked = std::strtoul(argv[1], &end, 10);
		if (argc > 2 || *end || asked == 0 || asked > MaxBeamCount)
		{
			std::fprintf(stderr, "usage: beam_swarm [COUNT]   (1 to %u beams, default %u)\n",
			    MaxBeamCount, DefaultBeamCount);
			return 2;
		}
		count = static_cast<u32>(asked);
	}

	IrrlichtDevice* device = createDevice(video::EDT_OPENGL,
	    core::dimension2d<u32>(WindowWidth, WindowHeight), 32, false, false, false, nullptr);
	if (!device)
	{
		reportNoDevice();
		return 1;
	}
	device->setWindowCaption(L"Beam swarm - Irrlicht Engine");
	video::IVideoDriver* driver = device->getVideoDriver();
	scene::ISceneManager* smgr = device->getSceneManager();

	scene::ICameraSceneNode* camera =
	    smgr->addCameraSceneNodeFPS(nullptr, CameraRotateSpeed, CameraMoveSpeed);
	camera->setPosition(core::vector3df(CameraStart[0], CameraStart[1], CameraStart[2]));
	camera->setTarget(core::vector3df(0.f, 0.f, 0.f));

	auto* set = new scene::CBeamSetSceneNode(smgr->getRootSceneNode(), smgr);
	set->setMaterialType(video::EMT_TRANSPARENT_ALPHA_CHANNEL);
	set->setMaterialTexture(0, driver->getTexture(TextureFile)); // untextured without it
	CSwarm swarm(set, count);

	ITimer* timer = device->getTimer();
	u32 last = timer->getTime();
	s32 frames = 0;
	while (device->run())
	{
		const u32 now = timer->getTime();
		// A long pause (the window was moved, the machine was busy) is not a jump.
		swarm.move(std::min(0.1f, static_cast<f32>(now - last) * 0.001f));
		last = now;

		driver->beginScene(true, true, video::SColor(ClearColour));
		smgr->drawAll();
		driver->endScene();

		if (++frames == CaptionPeriod)
		{
			core::stringw caption = L"Beam swarm [";
			caption += driver->getName();
			caption += L"] ";
			caption += count;
			caption += L" beams, FPS: ";
			caption += driver->getFPS();
			device->setWindowCaption(caption.c_str());
			frames = 0;
		}
	}
	set->drop();
	device->drop();
	return 0;
}
