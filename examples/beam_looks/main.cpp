// Beam looks: every look a beam can have, one row each, side by side in a
// 640 x 480 window: today's beam, a stretched texture, a tiled texture that
// scrolls, a beam that tapers and fades, beams joined end to end without
// caps, a beam two pixels wide at every depth, and a beam set of tapered
// tracers in flight. The camera stands still; the textures scroll. The caption shows
// the driver and the frame rate. Close the window to end it.
#include <irrlicht.h>

#include "CBeamSceneNode.h"
#include "CBeamSetSceneNode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

using namespace irr;

namespace
{

constexpr u32 WindowWidth = 640;
constexpr u32 WindowHeight = 480;
constexpr u32 ClearColor = 0xFF04040C;
constexpr s32 CaptionPeriod = 100;

//! Rows from the top of the window down, 20 units apart, beams from x = Left to Right.
constexpr f32 TopRow = 60.f;
constexpr f32 RowStep = 20.f;
constexpr f32 Left = -35.f;
constexpr f32 Right = 88.f;
constexpr f32 Thickness = 9.f;
//! Repeats of the texture a second along the scrolling rows.
constexpr f32 ScrollSpeed = 1.5f;
//! The tracers' flight: units a second, and where they wrap around.
constexpr f32 TracerSpeed = 40.f;
constexpr f32 TracerLength = 22.f;
constexpr u32 TracerCount = 5;

//! A laser's texture, made here so that the example needs no file: a pulse
//! along u, brightest in the middle column, and a glow across v that fades to
//! nothing at the edges.
video::ITexture* makeLaserTexture(video::IVideoDriver* driver)
{
	constexpr u32 Side = 64;
	video::IImage* image =
	    driver->createImage(video::ECF_A8R8G8B8, core::dimension2d<u32>(Side, Side));
	if (!image)
		return nullptr;
	for (u32 y = 0; y < Side; ++y)
		for (u32 x = 0; x < Side; ++x)
		{
			const f32 across = 1.f - std::fabs((static_cast<f32>(y) + 0.5f) / Side * 2.f - 1.f);
			const f32 along =
			    0.5f - 0.5f * std::cos((static_cast<f32>(x) + 0.5f) / Side * 2.f * core::PI);
			const f32 glow = across * across * (3.f - 2.f * across);
			const f32 core = std::pow(across, 6.f) * (0.4f + 0.6f * along);
			const auto channel = [](f32 v)
			{ return static_cast<u32>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
			image->setPixel(x, y,
			    video::SColor(channel(glow * along), channel(0.3f + 0.7f * core),
			        channel(0.6f + 0.4f * core), 255));
		}
	video::ITexture* texture = driver->addTexture("laser", image);
	image->drop();
	return texture;
}

//! Adds a row's label at the left of the window, in the engine's built-in font.
void addLabel(gui::IGUIEnvironment* gui, u32 row, const wchar_t* text)
{
	const s32 y = static_cast<s32>(33 + row * 66);
	gui->addStaticText(text, core::rect<s32>(8, y, 150, y + 16))
	    ->setOverrideColor(video::SColor(0xFFC0C0D0));
}

f32 rowY(u32 row)
{
	return TopRow - RowStep * static_cast<f32>(row);
}

//! A beam of the given look's row, owned by the root.
scene::CBeamSceneNode* addBeam(scene::ISceneManager* smgr, video::ITexture* texture,
    const core::vector3df& start, const core::vector3df& end, f32 size)
{
	auto* beam = new scene::CBeamSceneNode(smgr->getRootSceneNode(), smgr, -1, start, end, size);
	if (texture) // untextured beams are drawn solid, in their vertices' colours
	{
		beam->setMaterialType(video::EMT_TRANSPARENT_ALPHA_CHANNEL);
		beam->setMaterialTexture(0, texture);
	}
	beam->drop();
	return beam; // NOLINT(clang-analyzer-cplusplus.NewDelete): the root holds it
}

//! Blends a node by its texture's alpha times its vertices' alpha, so that an
//! end's colour can fade it: the engine's EMT_TRANSPARENT_ALPHA_CHANNEL takes
//! the texture's alpha alone.
void fadeWithVertexAlpha(scene::ISceneNode* node)
{
	video::SMaterial& material = node->getMaterial(0);
	material.MaterialType = video::EMT_ONETEXTURE_BLEND;
	material.MaterialTypeParam =
	    video::pack_textureBlendFunc(video::EBF_SRC_ALPHA, video::EBF_ONE_MINUS_SRC_ALPHA,
	        video::EMFN_MODULATE_1X, video::EAS_TEXTURE | video::EAS_VERTEX_COLOR);
}

//! The rows' beams, and those that scroll.
struct SLooks
{
	scene::CBeamSceneNode* Tiled = nullptr;
	scene::CBeamSceneNode* Joined[2] = {};
	scene::CBeamSetSceneNode* Tracers = nullptr;
	f32 TracerY = 0.f;
	f32 TracerFlight = 0.f;

	//! Moves the tracers on: thin, faded tails behind bright heads.
	void flyTracers(f32 seconds)
	{
		TracerFlight = std::fmod(TracerFlight + TracerSpeed * seconds, Right - Left);
		for (u32 i = 0; i < TracerCount; ++i)
		{
			const f32 span = Right - Left - TracerLength;
			const f32 x =
			    Left + std::fmod(TracerFlight + span * static_cast<f32>(i) / TracerCount, span);
			const f32 y = TracerY + (i % 2 == 0 ? 3.f : -3.f);
			Tracers->setBeam(i,
			    scene::SBeamPoint{core::vector3df(x, y, 0.f), 2.5f, video::SColor(0x00FF6020)},
			    scene::SBeamPoint{
			        core::vector3df(x + TracerLength, y, 0.f), 6.f, video::SColor(0xFFFFF0C0)});
		}
	}
};

SLooks buildLooks(scene::ISceneManager* smgr, gui::IGUIEnvironment* gui, video::ITexture* texture)
{
	SLooks looks;
	const core::vector3df left(Left, 0.f, 0.f);
	const core::vector3df right(Right, 0.f, 0.f);
	const core::vector3df up(0.f, 1.f, 0.f);
	u32 row = 0;

	addLabel(gui, row, L"middle column (default)");
	addBeam(smgr, texture, left + up * rowY(row), right + up * rowY(row), Thickness);

	addLabel(gui, ++row, L"stretched");
	addBeam(smgr, texture, left + up * rowY(row), right + up * rowY(row), Thickness)
	    ->setTextureMode(scene::EBTM_STRETCH);

	addLabel(gui, ++row, L"tiled, scrolling");
	looks.Tiled = addBeam(smgr, texture, left + up * rowY(row), right + up * rowY(row), Thickness);
	looks.Tiled->setTextureMode(scene::EBTM_TILE);
	looks.Tiled->setTextureLength(20.f);

	addLabel(gui, ++row, L"tapered and faded");
	scene::CBeamSceneNode* tapered =
	    addBeam(smgr, texture, left + up * rowY(row), right + up * rowY(row), Thickness * 1.4f);
	tapered->setEndSize(4.f);
	tapered->setColor(video::SColor(0xFFFFF0C0), video::SColor(0x00FF3010));
	fadeWithVertexAlpha(tapered);

	addLabel(gui, ++row, L"joined, no caps");
	const core::vector3df bend(25.f, rowY(row) - 6.f, 0.f);
	for (u32 i = 0; i < 2; ++i)
	{
		const core::vector3df a = i == 0 ? left + up * (rowY(row) + 6.f) : bend;
		const core::vector3df b = i == 0 ? bend : right + up * (rowY(row) + 6.f);
		looks.Joined[i] = addBeam(smgr, texture, a, b, Thickness * 0.8f);
		looks.Joined[i]->setCaps(false);
		looks.Joined[i]->setTextureMode(scene::EBTM_TILE);
		looks.Joined[i]->setTextureLength(15.f);
	}

	addLabel(gui, ++row, L"2 pixels, any depth");
	scene::CBeamSceneNode* line = addBeam(smgr, nullptr, left + up * rowY(row),
	    core::vector3df(Right * 4.f, rowY(row) * 4.f, 400.f), 2.f);
	line->setSizeInPixels(true);
	line->setColor(video::SColor(0xFF60FF80));

	addLabel(gui, ++row, L"beam set: tracers");
	looks.Tracers = new scene::CBeamSetSceneNode(smgr->getRootSceneNode(), smgr);
	looks.Tracers->setMaterialType(video::EMT_TRANSPARENT_ALPHA_CHANNEL);
	looks.Tracers->setMaterialTexture(0, texture);
	fadeWithVertexAlpha(looks.Tracers);
	for (u32 i = 0; i < TracerCount; ++i)
		looks.Tracers->addBeam(scene::SBeamPoint{}, scene::SBeamPoint{});
	looks.TracerY = rowY(row);
	looks.flyTracers(0.f);
	looks.Tracers->drop();
	return looks;
}

void reportNoDevice()
{
	const char* display = std::getenv("DISPLAY");
	if (!display || !*display)
		std::fprintf(stderr, "beam_looks: no X display to open a window on (DISPLAY is not set)\n");
	else
		std::fprintf(stderr, "beam_looks: cannot open a %ux%u OpenGL window on display %s\n",
		    WindowWidth, WindowHeight, display);
}

} // end anonymous namespace

int main()
{
	IrrlichtDevice* device = createDevice(video::EDT_OPENGL,
	    core::dimension2d<u32>(WindowWidth, WindowHeight), 32, false, false, false, nullptr);
	if (!device)
	{
		reportNoDevice();
		return 1;
	}
	device->setWindowCaption(L"Beam looks - Irrlicht Engine");
	video::IVideoDriver* driver = device->getVideoDriver();
	scene::ISceneManager* smgr = device->getSceneManager();
	gui::IGUIEnvironment* gui = device->getGUIEnvironment();

	scene::ICameraSceneNode* camera = smgr->addCameraSceneNode(
	    nullptr, core::vector3df(0.f, 0.f, -100.f), core::vector3df(0.f, 0.f, 0.f));
	camera->setAspectRatio(static_cast<f32>(WindowWidth) / static_cast<f32>(WindowHeight));
	SLooks looks = buildLooks(smgr, gui, makeLaserTexture(driver));

	ITimer* timer = device->getTimer();
	u32 last = timer->getTime();
	s32 frames = 0;
	while (device->run())
	{
		const u32 now = timer->getTime();
		const f32 seconds = std::min(0.1f, static_cast<f32>(now - last) * 0.001f);
		last = now;
		// Subtracting scrolls the texture from the start towards the end.
		const f32 step = -ScrollSpeed * seconds;
		looks.Tiled->setTextureOffset(looks.Tiled->getTextureOffset() + step);
		for (scene::CBeamSceneNode* joined : looks.Joined)
			joined->setTextureOffset(joined->getTextureOffset() + step);
		looks.flyTracers(seconds);

		driver->beginScene(true, true, video::SColor(ClearColor));
		smgr->drawAll();
		gui->drawAll();
		driver->endScene();

		if (++frames == CaptionPeriod)
		{
			core::stringw caption = L"Beam looks [";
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
