// Beam lightning: chain lightning jumping between three orbs that drift
// about, seen through the first-person camera (mouse to look, arrow keys to
// move). Each jump is a CBeamLightningSceneNode following two orbs, with
// branches, rolled again every 60 ms; its glow is a second, thicker and
// fainter bolt with the same seed, which therefore has exactly the same shape.
// The caption shows the driver and the frame rate. Close the window to end it.
//
// beam_lightning --at MS draws the scene as it stands MS milliseconds after
// the start, still (the engine's clock stopped there): the same picture on
// every run, for the README and its test.
#include <irrlicht.h>

#include "CBeamLightningSceneNode.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace irr;

namespace
{

constexpr u32 WindowWidth = 640;
constexpr u32 WindowHeight = 480;
constexpr u32 ClearColor = 0xFF04040C;
constexpr s32 CaptionPeriod = 100;
constexpr const char* TextureFile = "beam.png";

//! An orb drifting about its place on small circles.
struct SOrb
{
	f32 X, Y, Z;
	f32 Drift;
	f32 Speed;
	f32 Phase;
};

constexpr SOrb Orbs[] = {
    {-50.f, -5.f, 70.f, 8.f, 0.9f, 0.f},
    {5.f, 22.f, 85.f, 10.f, 0.7f, 2.f},
    {48.f, -12.f, 65.f, 7.f, 1.1f, 4.f},
};
constexpr u32 OrbCount = sizeof(Orbs) / sizeof(Orbs[0]);

//! One jump of the chain: from orb to orb, with its own seed.
struct SJump
{
	u32 From;
	u32 To;
	u32 Seed;
};

constexpr SJump Jumps[] = {{0, 1, 7}, {1, 2, 1234}};

constexpr u32 BoltSegments = 48;
constexpr f32 BoltJitter = 0.2f;
constexpr u32 BoltBranches = 4;
constexpr f32 BranchLength = 0.45f;
//! A new shape every so many milliseconds: lightning flickers, it does not crawl.
constexpr u32 FlickerMs = 60;
constexpr f32 CoreSize = 2.2f;
constexpr u32 CoreColor = 0xFFE0ECFF;
constexpr f32 GlowSize = 10.f;
constexpr u32 GlowColor = 0xFF3060E0;

constexpr f32 CameraStart[3] = {0.f, 6.f, 5.f};
constexpr f32 CameraRotateSpeed = 100.f;
constexpr f32 CameraMoveSpeed = 0.2f;

core::vector3df orbPosition(const SOrb& orb, f32 seconds)
{
	const f32 a = orb.Speed * seconds + orb.Phase;
	return core::vector3df(orb.X + orb.Drift * std::sin(a), orb.Y + orb.Drift * std::cos(1.3f * a),
	    orb.Z + orb.Drift * std::sin(0.7f * a));
}

//! A bolt between two orbs, drawn additively with the beam texture.
void addBolt(scene::ISceneManager* smgr, video::ITexture* texture, scene::ISceneNode* from,
    scene::ISceneNode* to, u32 seed, f32 size, u32 color, bool caps)
{
	auto* bolt = new scene::CBeamLightningSceneNode(smgr->getRootSceneNode(), smgr);
	// Added to what is behind it, weighted by the texture's alpha, which
	// fades to nothing at the bolt's edges, and by the colour's.
	video::SMaterial& material = bolt->getMaterial(0);
	material.MaterialType = video::EMT_ONETEXTURE_BLEND;
	material.MaterialTypeParam = video::pack_textureBlendFunc(video::EBF_SRC_ALPHA, video::EBF_ONE,
	    video::EMFN_MODULATE_1X, video::EAS_TEXTURE | video::EAS_VERTEX_COLOR);
	bolt->setMaterialTexture(0, texture);
	bolt->setEndNodes(from, to);
	bolt->setSegments(BoltSegments);
	bolt->setJitter(BoltJitter);
	bolt->setBranches(BoltBranches, BranchLength);
	bolt->setInterval(FlickerMs);
	bolt->setSeed(seed);
	bolt->setSize(size);
	bolt->setColor(video::SColor(color));
	bolt->setCaps(caps);
	bolt->drop(); // the root node holds it
}

void reportNoDevice()
{
	const char* display = std::getenv("DISPLAY");
	if (!display || !*display)
		std::fprintf(
		    stderr, "beam_lightning: no X display to open a window on (DISPLAY is not set)\n");
	else
		std::fprintf(stderr, "beam_lightning: cannot open a %ux%u OpenGL window on display %s\n",
		    WindowWidth, WindowHeight, display);
}

//! Reads "--at MS"; false for any other arguments.
bool readArguments(int argc, char** argv, bool& still, u32& at)
{
	if (argc == 1)
		return true;
	if (argc != 3 || std::strcmp(argv[1], "--at") != 0)
		return false;
	char* end = nullptr;
	const unsigned long ms = std::strtoul(argv[2], &end, 10);
	if (end == argv[2] || *end != '\0' || ms > 86400000ul)
		return false;
	still = true;
	at = static_cast<u32>(ms);
	return true;
}

} // end anonymous namespace

int main(int argc, char** argv)
{
	bool still = false;
	u32 at = 0;
	if (!readArguments(argc, argv, still, at))
	{
		std::fprintf(stderr, "usage: beam_lightning [--at MS]\n");
		return 2;
	}
	IrrlichtDevice* device = createDevice(video::EDT_OPENGL,
	    core::dimension2d<u32>(WindowWidth, WindowHeight), 32, false, false, false, nullptr);
	if (!device)
	{
		reportNoDevice();
		return 1;
	}
	device->setWindowCaption(L"Beam lightning - Irrlicht Engine");
	video::IVideoDriver* driver = device->getVideoDriver();
	scene::ISceneManager* smgr = device->getSceneManager();
	video::ITexture* texture = driver->getTexture(TextureFile); // untextured without it
	ITimer* timer = device->getTimer();
	if (still)
	{
		timer->setTime(at);
		timer->stop();
	}

	scene::ICameraSceneNode* camera =
	    smgr->addCameraSceneNodeFPS(nullptr, CameraRotateSpeed, CameraMoveSpeed);
	camera->setPosition(core::vector3df(CameraStart[0], CameraStart[1], CameraStart[2]));
	camera->setTarget(core::vector3df(0.f, 3.f, 75.f));

	scene::ISceneNode* orbs[OrbCount];
	for (u32 i = 0; i < OrbCount; ++i)
	{
		orbs[i] = smgr->addSphereSceneNode(3.f, 16);
		orbs[i]->setMaterialFlag(video::EMF_LIGHTING, false);
		smgr->getMeshManipulator()->setVertexColors(
		    static_cast<scene::IMeshSceneNode*>(orbs[i])->getMesh(), video::SColor(0xFFD8E4FF));
		orbs[i]->setPosition(orbPosition(Orbs[i], static_cast<f32>(at) * 0.001f));
	}
	// The glow first, so that the core is added over it.
	for (const SJump& jump : Jumps)
		addBolt(
		    smgr, texture, orbs[jump.From], orbs[jump.To], jump.Seed, GlowSize, GlowColor, false);
	for (const SJump& jump : Jumps)
		addBolt(
		    smgr, texture, orbs[jump.From], orbs[jump.To], jump.Seed, CoreSize, CoreColor, true);

	const u32 start = still ? 0 : timer->getTime();
	s32 frames = 0;
	while (device->run())
	{
		const f32 seconds = static_cast<f32>(timer->getTime() - start) * 0.001f;
		for (u32 i = 0; i < OrbCount; ++i)
			orbs[i]->setPosition(orbPosition(Orbs[i], seconds));

		driver->beginScene(true, true, video::SColor(ClearColor));
		smgr->drawAll();
		driver->endScene();

		if (++frames == CaptionPeriod)
		{
			core::stringw caption = L"Beam lightning [";
			caption += driver->getName();
			caption += L"] FPS: ";
			caption += driver->getFPS();
			device->setWindowCaption(caption.c_str());
			frames = 0;
		}
	}
	device->drop();
	return 0;
}
