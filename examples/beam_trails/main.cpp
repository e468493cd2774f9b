// Beam trails: a few glowing objects flying curves with fading trails behind
// them (CBeamTrailSceneNode), a sword whose blade sweeps a ribbon (a trail
// along its node's axis, smoothed), a cart leaving skid marks flat on the
// ground (a trail in the ground's plane, emitting only while it slides), and
// a lightning bolt that flickers between two posts (CBeamChainSceneNode),
// seen through the first-person camera (mouse to look, arrow keys to move).
// Nothing is allocated per frame: the trails keep their rings, and the bolt
// moves its points with setPoint().
// The caption shows the driver and the frame rate. Close the window to end it.
#include <irrlicht.h>

#include "CBeamChainSceneNode.h"
#include "CBeamTrailSceneNode.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

using namespace irr;

namespace
{

constexpr u32 WindowWidth = 640;
constexpr u32 WindowHeight = 480;
constexpr u32 ClearColor = 0xFF04040C;
constexpr s32 CaptionPeriod = 100;
constexpr const char* TextureFile = "beam.png";

//! One flyer: a Lissajous curve about the centre, its trail's colour and size.
//! The trails add their colour to the screen, so they fade towards black.
struct SFlyer
{
	f32 RadiusX, RadiusY, RadiusZ;
	f32 SpeedX, SpeedY, SpeedZ;
	f32 Phase;
	u32 HeadColor;
	u32 TailColor;
	f32 Size;
};

constexpr SFlyer Flyers[] = {
    {60.f, 20.f, 40.f, 0.9f, 1.7f, 1.3f, 0.f, 0xFFFF6020, 0x00000000, 6.f},
    {45.f, 30.f, 50.f, 1.1f, 0.8f, 1.6f, 1.f, 0xFF40C0FF, 0x00000000, 5.f},
    {70.f, 15.f, 30.f, 0.7f, 2.1f, 0.9f, 2.f, 0xFF60FF60, 0x00000000, 5.5f},
    {35.f, 35.f, 45.f, 1.4f, 1.1f, 0.7f, 3.f, 0xFFFF40D0, 0x00000000, 4.5f},
    {55.f, 25.f, 45.f, 1.2f, 1.5f, 1.1f, 4.f, 0xFFFFFF80, 0x00000000, 5.f},
};
constexpr u32 FlyerCount = sizeof(Flyers) / sizeof(Flyers[0]);

//! The lightning bolt: its posts and its points between them.
constexpr f32 PostLeft[3] = {-60.f, -10.f, 80.f};
constexpr f32 PostRight[3] = {60.f, 10.f, 80.f};
constexpr u32 BoltPoints = 24;
//! How far an inner point may stray from the straight line, at most.
constexpr f32 BoltJitter = 9.f;
//! A new shape every so many milliseconds: lightning flickers, it does not crawl.
constexpr u32 FlickerMs = 60;

//! The sword: its hilt, the blade's length, and how it swings about the hilt.
constexpr f32 SwordHilt[3] = {-42.f, 8.f, 20.f};
constexpr f32 BladeLength = 16.f;
constexpr f32 SwingDegrees = 75.f;
constexpr f32 SwingSpeed = 2.6f;

//! The cart on the ground: the ground's height, the middle of the cart's
//! loop, the loop's radii, its speed, and the wheels' half track.
constexpr f32 GroundY = -16.f;
constexpr f32 LoopCentre[2] = {22.f, 8.f};
constexpr f32 LoopRadius[2] = {16.f, 9.f};
constexpr f32 LoopSpeed = 1.1f;
constexpr f32 HalfTrack = 2.f;
//! The cart slides (and marks the ground) this part of every loop.
constexpr f32 SlidingFrom = 0.15f;
constexpr f32 SlidingTo = 0.6f;

// The camera, in front of the scene, looking at its centre.
constexpr f32 CameraStart[3] = {0.f, 25.f, -55.f};
constexpr f32 CameraRotateSpeed = 100.f;
constexpr f32 CameraMoveSpeed = 0.2f;

core::vector3df flyerPosition(const SFlyer& f, f32 seconds)
{
	return core::vector3df(f.RadiusX * std::sin(f.SpeedX * seconds + f.Phase),
	    f.RadiusY * std::sin(f.SpeedY * seconds + 2.f * f.Phase),
	    40.f + f.RadiusZ * std::cos(f.SpeedZ * seconds + f.Phase));
}

//! Gives the bolt a new jagged shape: each inner point strays from the line
//! by a random amount, most in the middle, and the bolt's brightness flickers.
void reshapeBolt(scene::CBeamChainSceneNode* bolt, std::mt19937& random)
{
	std::uniform_real_distribution<f32> unit(-1.f, 1.f);
	const core::vector3df left(PostLeft[0], PostLeft[1], PostLeft[2]);
	const core::vector3df right(PostRight[0], PostRight[1], PostRight[2]);
	const u32 alpha = 160 + static_cast<u32>(95.f * std::fabs(unit(random)));
	const video::SColor core(alpha << 24 | 0x00C0D8FF);
	for (u32 i = 0; i < BoltPoints; ++i)
	{
		const f32 t = static_cast<f32>(i) / static_cast<f32>(BoltPoints - 1);
		const f32 stray = BoltJitter * std::sin(t * core::PI);
		const core::vector3df p =
		    left + (right - left) * t + core::vector3df(0.f, unit(random), unit(random)) * stray;
		bolt->setPoint(i, p, 2.5f + 2.f * std::fabs(unit(random)), core);
	}
}

//! The sword's swing about its hilt at a time: a stroke down and across, and back.
core::vector3df swordRotation(f32 seconds)
{
	const f32 swing = std::sin(SwingSpeed * seconds);
	return core::vector3df(25.f * swing, 30.f, -SwingDegrees * swing);
}

//! Where the cart is on its loop at a time, and which way it heads (degrees about +y).
core::vector3df cartPosition(f32 seconds)
{
	const f32 a = LoopSpeed * seconds;
	return core::vector3df(LoopCentre[0] + LoopRadius[0] * std::cos(a), GroundY + 1.f,
	    LoopCentre[1] + LoopRadius[1] * std::sin(a));
}

f32 cartHeading(f32 seconds)
{
	const f32 a = LoopSpeed * seconds;
	// Along the loop's tangent, turned a little into the bend, as a sliding cart is.
	const f32 dx = -LoopRadius[0] * std::sin(a);
	const f32 dz = LoopRadius[1] * std::cos(a);
	return std::atan2(dx, dz) * core::RADTODEG + 12.f;
}

bool isSliding(f32 seconds)
{
	const f32 loops = LoopSpeed * seconds / (2.f * core::PI);
	const f32 part = loops - std::floor(loops);
	return part >= SlidingFrom && part < SlidingTo;
}

void reportNoDevice()
{
	const char* display = std::getenv("DISPLAY");
	if (!display || !*display)
		std::fprintf(
		    stderr, "beam_trails: no X display to open a window on (DISPLAY is not set)\n");
	else
		std::fprintf(stderr, "beam_trails: cannot open a %ux%u OpenGL window on display %s\n",
		    WindowWidth, WindowHeight, display);
}

} // end anonymous namespace

int main(int argc, char**)
{
	if (argc > 1)
	{
		std::fprintf(stderr, "usage: beam_trails\n");
		return 2;
	}
	IrrlichtDevice* device = createDevice(video::EDT_OPENGL,
	    core::dimension2d<u32>(WindowWidth, WindowHeight), 32, false, false, false, nullptr);
	if (!device)
	{
		reportNoDevice();
		return 1;
	}
	device->setWindowCaption(L"Beam trails - Irrlicht Engine");
	video::IVideoDriver* driver = device->getVideoDriver();
	scene::ISceneManager* smgr = device->getSceneManager();
	video::ITexture* texture = driver->getTexture(TextureFile); // untextured without it

	scene::ICameraSceneNode* camera =
	    smgr->addCameraSceneNodeFPS(nullptr, CameraRotateSpeed, CameraMoveSpeed);
	camera->setPosition(core::vector3df(CameraStart[0], CameraStart[1], CameraStart[2]));
	camera->setTarget(core::vector3df(0.f, 0.f, 40.f));

	// The flyers: small glowing spheres, each with a trail behind it.
	scene::ISceneNode* flyers[FlyerCount];
	for (u32 i = 0; i < FlyerCount; ++i)
	{
		const SFlyer& f = Flyers[i];
		flyers[i] = smgr->addSphereSceneNode(f.Size * 0.4f, 12);
		flyers[i]->setMaterialFlag(video::EMF_LIGHTING, false);
		flyers[i]->getMaterial(0).EmissiveColor = video::SColor(f.HeadColor);
		flyers[i]->getMaterial(0).AmbientColor = video::SColor(f.HeadColor);
		flyers[i]->getMaterial(0).DiffuseColor = video::SColor(f.HeadColor);
		smgr->getMeshManipulator()->setVertexColors(
		    static_cast<scene::IMeshSceneNode*>(flyers[i])->getMesh(), video::SColor(f.HeadColor));
		flyers[i]->setPosition(flyerPosition(f, 0.f));

		auto* trail = new scene::CBeamTrailSceneNode(smgr->getRootSceneNode(), smgr, flyers[i]);
		trail->setMaterialType(video::EMT_TRANSPARENT_ADD_COLOR);
		trail->setMaterialTexture(0, texture);
		trail->setMaxPoints(128);
		trail->setSegmentLength(1.5f);
		trail->setLifetime(2000);
		trail->setSize(f.Size, 0.2f * f.Size);
		trail->setColor(video::SColor(f.HeadColor), video::SColor(f.TailColor));
		trail->setMaxGap(100.f);
		trail->setCaps(false); // the sphere is the head
		trail->drop();
	}

	// The sword: a blade on a hilt that swings; the trail follows the blade's
	// middle and spans the blade along its length, the hilt's +y.
	scene::ISceneNode* hilt = smgr->addEmptySceneNode();
	hilt->setPosition(core::vector3df(SwordHilt[0], SwordHilt[1], SwordHilt[2]));
	scene::ISceneNode* blade =
	    smgr->addCubeSceneNode(1.f, hilt, -1, core::vector3df(0.f, 0.5f * BladeLength + 1.f, 0.f),
	        core::vector3df(), core::vector3df(0.6f, BladeLength, 0.25f));
	blade->setMaterialFlag(video::EMF_LIGHTING, false);
	smgr->getMeshManipulator()->setVertexColors(
	    static_cast<scene::IMeshSceneNode*>(blade)->getMesh(), video::SColor(0xFFB0C0D0));
	auto* swing = new scene::CBeamTrailSceneNode(smgr->getRootSceneNode(), smgr, -1, blade);
	swing->setMaterialType(video::EMT_TRANSPARENT_ADD_COLOR);
	swing->setMaterialTexture(0, texture);
	swing->setTextureMode(scene::EBTM_STRETCH);
	swing->setFacing(scene::EBF_FOLLOWED_AXIS, core::vector3df(0.f, 1.f, 0.f));
	swing->setMaxPoints(48);
	swing->setSegmentLength(0.8f);
	swing->setLifetime(350);
	swing->setSmoothing(3); // a smooth arc between the frames' points
	const scene::SBeamKey sweep[] = {{0.f, BladeLength, video::SColor(0xFFFFFFFF)},
	    {0.3f, BladeLength, video::SColor(0xFF60A0FF)},
	    {1.f, 0.6f * BladeLength, video::SColor(0x00000000)}};
	swing->setKeys(sweep, 3);
	swing->drop();

	// The ground and the cart on it; the cart's two rear wheels leave skid
	// marks lying flat on the ground while it slides.
	scene::IAnimatedMesh* groundMesh = smgr->addHillPlaneMesh(
	    "ground", core::dimension2d<f32>(10.f, 10.f), core::dimension2d<u32>(5, 3));
	scene::ISceneNode* ground = smgr->addMeshSceneNode(groundMesh->getMesh(0));
	ground->setPosition(core::vector3df(LoopCentre[0], GroundY, LoopCentre[1]));
	ground->setMaterialFlag(video::EMF_LIGHTING, false);
	smgr->getMeshManipulator()->setVertexColors(groundMesh->getMesh(0), video::SColor(0xFF606878));
	scene::ISceneNode* cart = smgr->addCubeSceneNode(1.f, nullptr, -1, cartPosition(0.f),
	    core::vector3df(), core::vector3df(2.f * HalfTrack + 0.5f, 1.5f, 5.f));
	cart->setMaterialFlag(video::EMF_LIGHTING, false);
	smgr->getMeshManipulator()->setVertexColors(
	    static_cast<scene::IMeshSceneNode*>(cart)->getMesh(), video::SColor(0xFFE0A040));
	scene::CBeamTrailSceneNode* skids[2];
	for (u32 i = 0; i < 2; ++i)
	{
		// The wheels are the cart's children, so they turn with it; a unit cube
		// scaled to the cart puts them at its rear corners in its own units.
		const f32 side = i == 0 ? -1.f : 1.f;
		scene::ISceneNode* wheel = smgr->addEmptySceneNode(cart);
		wheel->setPosition(core::vector3df(side * 0.45f, -0.45f, -0.4f));
		skids[i] = new scene::CBeamTrailSceneNode(smgr->getRootSceneNode(), smgr, -1, wheel);
		skids[i]->setMaterialType(video::EMT_TRANSPARENT_VERTEX_ALPHA);
		skids[i]->setFacing(scene::EBF_FIXED_NORMAL, core::vector3df(0.f, 1.f, 0.f));
		skids[i]->setMaxPoints(256);
		skids[i]->setSegmentLength(0.6f);
		skids[i]->setLifetime(6000);
		const scene::SBeamKey rubber[] = {{0.f, 1.4f, video::SColor(0xF0080808)},
		    {0.7f, 1.4f, video::SColor(0xC0080808)}, {1.f, 1.4f, video::SColor(0x00080808)}};
		skids[i]->setKeys(rubber, 3);
		skids[i]->drop();
	}

	// The bolt and its two posts.
	for (const f32* post : {PostLeft, PostRight})
	{
		scene::ISceneNode* ball = smgr->addSphereSceneNode(3.f, 16);
		ball->setMaterialFlag(video::EMF_LIGHTING, false);
		smgr->getMeshManipulator()->setVertexColors(
		    static_cast<scene::IMeshSceneNode*>(ball)->getMesh(), video::SColor(0xFF8090C0));
		ball->setPosition(core::vector3df(post[0], post[1], post[2]));
	}
	auto* bolt = new scene::CBeamChainSceneNode(smgr->getRootSceneNode(), smgr);
	bolt->setMaterialType(video::EMT_TRANSPARENT_ADD_COLOR);
	bolt->setMaterialTexture(0, texture);
	bolt->reserve(BoltPoints);
	for (u32 i = 0; i < BoltPoints; ++i)
		bolt->addPoint(core::vector3df(), 1.f);
	std::mt19937 random(20261224u);
	reshapeBolt(bolt, random);

	ITimer* timer = device->getTimer();
	const u32 start = timer->getTime();
	u32 lastFlicker = start;
	s32 frames = 0;
	while (device->run())
	{
		const u32 now = timer->getTime();
		const f32 seconds = static_cast<f32>(now - start) * 0.001f;
		for (u32 i = 0; i < FlyerCount; ++i)
			flyers[i]->setPosition(flyerPosition(Flyers[i], seconds));
		hilt->setRotation(swordRotation(seconds));
		cart->setPosition(cartPosition(seconds));
		cart->setRotation(core::vector3df(0.f, cartHeading(seconds), 0.f));
		for (scene::CBeamTrailSceneNode* skid : skids)
			skid->setEmitting(isSliding(seconds));
		if (now - lastFlicker >= FlickerMs)
		{
			reshapeBolt(bolt, random);
			lastFlicker = now;
		}

		driver->beginScene(true, true, video::SColor(ClearColor));
		smgr->drawAll();
		driver->endScene();

		if (++frames == CaptionPeriod)
		{
			core::stringw caption = L"Beam trails [";
			caption += driver->getName();
			caption += L"] FPS: ";
			caption += driver->getFPS();
			device->setWindowCaption(caption.c_str());
			frames = 0;
		}
	}
	bolt->drop();
	device->drop();
	return 0;
}
