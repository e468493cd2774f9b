// The looks as a person sees them: a stretched, a tiled and scrolled, a
// tapered and faded, a capless and a pixel-wide beam drawn by the OpenGL
// driver in a real window, measured, and compared with reference images.
#include "RenderHarness.h"

#include "CBeamSceneNode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

using namespace beamrender;

namespace
{

//! One beam with a look, in front of the harness's camera.
struct SLookScene
{
	const char* Name;
	core::vector3df Start;
	core::vector3df End;
	f32 StartSize;
	f32 EndSize;
	video::SColor StartColor;
	video::SColor EndColor;
	scene::E_BEAM_TEXTURE_MODE Mode;
	f32 TextureLength;
	f32 TextureOffset;
	bool Caps;
	bool Pixels;
	//! With the beam texture, alpha blended; otherwise solid, untextured.
	bool Textured;
	//! Blended by the texture's alpha times the vertices' (EMT_ONETEXTURE_BLEND),
	//! rather than the texture's alone (EMT_TRANSPARENT_ALPHA_CHANNEL).
	bool FadesWithVertexAlpha = false;
};

void PrintTo(const SLookScene& scene, std::ostream* out)
{
	*out << scene.Name;
}

const video::SColor White(0xFFFFFFFF);

const SLookScene Stretched = {"stretched", core::vector3df(-6, 1, 20), core::vector3df(6, 1, 20), 6,
    6, White, White, scene::EBTM_STRETCH, 1, 0, true, false, true};
//! Repeats every 3 units from x = -6, a quarter of a repeat on.
const SLookScene TiledScrolled = {"tiled-scrolled", core::vector3df(-6, 1, 20),
    core::vector3df(6, 1, 20), 6, 6, White, White, scene::EBTM_TILE, 3, 0.25f, true, false, true};
//! Its vertices' alpha fades it: the engine's alpha-channel material takes
//! its alpha from the texture alone.
const SLookScene TaperedFaded = {"tapered-faded", core::vector3df(-7, -2, 20),
    core::vector3df(7, 2, 20), 7, 1.5f, White, video::SColor(0x20FF2000), scene::EBTM_MIDDLE_COLUMN,
    1, 0, true, false, true, true};
const SLookScene Capless = {"capless", core::vector3df(-5, -5, 20), core::vector3df(5, 5, 20), 6, 6,
    White, White, scene::EBTM_MIDDLE_COLUMN, 1, 0, false, false, true};
//! Three pixels wide from near to far.
const SLookScene PixelWide = {"pixel-wide", core::vector3df(-5, -4, 8), core::vector3df(8, 5, 60),
    3, 3, White, White, scene::EBTM_MIDDLE_COLUMN, 1, 0, true, true, false};

const SLookScene AllScenes[] = {Stretched, TiledScrolled, TaperedFaded, Capless, PixelWide};

//! Sets up the scene and draws one frame of it.
SImage draw(const SLookScene& s)
{
	Window->setCamera();
	scene::ISceneManager* smgr = Window->device()->getSceneManager();
	auto* beam =
	    new scene::CBeamSceneNode(smgr->getRootSceneNode(), smgr, 1, s.Start, s.End, s.StartSize);
	beam->setEndSize(s.EndSize);
	beam->setColor(s.StartColor, s.EndColor);
	beam->setTextureMode(s.Mode);
	beam->setTextureLength(s.TextureLength);
	beam->setTextureOffset(s.TextureOffset);
	beam->setCaps(s.Caps);
	beam->setSizeInPixels(s.Pixels);
	if (s.Textured)
	{
		beam->setMaterialType(video::EMT_TRANSPARENT_ALPHA_CHANNEL);
		beam->setMaterialTexture(0, Window->texture());
	}
	if (s.FadesWithVertexAlpha)
	{
		video::SMaterial& material = beam->getMaterial(0);
		material.MaterialType = video::EMT_ONETEXTURE_BLEND;
		material.MaterialTypeParam =
		    video::pack_textureBlendFunc(video::EBF_SRC_ALPHA, video::EBF_ONE_MINUS_SRC_ALPHA,
		        video::EMFN_MODULATE_1X, video::EAS_TEXTURE | video::EAS_VERTEX_COLOR);
	}
	beam->drop(); // the root holds it
	return Window->drawFrame();
}

//! How far a pixel is from the clear colour: the sum of its channels' differences.
s32 weightOf(const SImage& image, const core::vector2df& at)
{
	const s32 x = static_cast<s32>(std::floor(at.X));
	const s32 y = static_cast<s32>(std::floor(at.Y));
	if (x < 0 || y < 0 || x >= static_cast<s32>(image.Width) || y >= static_cast<s32>(image.Height))
		return 0;
	const u8* p = image.at(static_cast<u32>(x), static_cast<u32>(y));
	return std::abs(p[0] - static_cast<s32>(ClearColour.getRed())) +
	       std::abs(p[1] - static_cast<s32>(ClearColour.getGreen())) +
	       std::abs(p[2] - static_cast<s32>(ClearColour.getBlue()));
}

//! The window point of the beam's centre line at t (0 at the start, 1 at the end).
core::vector2df along(const SLookScene& s, f32 t)
{
	return Window->project(s.Start + (s.End - s.Start) * t);
}

//! Unit direction at right angles to the beam on the screen, at t.
core::vector2df acrossAt(const SLookScene& s, f32 t)
{
	core::vector2df d = along(s, std::min(1.f, t + 0.01f)) - along(s, std::max(0.f, t - 0.01f));
	d.normalize();
	return core::vector2df(-d.Y, d.X);
}

//! Drawn pixels across the beam at t, counted every quarter pixel out to reach each way.
f32 widthAt(const SImage& image, const SLookScene& s, f32 t, f32 reach)
{
	const core::vector2df centre = along(s, t);
	const core::vector2df across = acrossAt(s, t);
	const s32 steps = static_cast<s32>(reach * 4.f);
	u32 drawn = 0;
	for (s32 k = -steps; k <= steps; ++k)
		drawn += weightOf(image, centre + across * (static_cast<f32>(k) * 0.25f)) > 0 ? 1 : 0;
	return static_cast<f32>(drawn) * 0.25f;
}

//! The brightest pixel across the beam at t, out to reach each way.
const u8* brightestAt(const SImage& image, const SLookScene& s, f32 t, f32 reach)
{
	const core::vector2df centre = along(s, t);
	const core::vector2df across = acrossAt(s, t);
	const s32 steps = static_cast<s32>(reach * 2.f);
	core::vector2df best = centre;
	for (s32 k = -steps; k <= steps; ++k)
	{
		const core::vector2df at = centre + across * (static_cast<f32>(k) * 0.5f);
		if (weightOf(image, at) > weightOf(image, best))
			best = at;
	}
	return image.at(static_cast<u32>(best.X), static_cast<u32>(best.Y));
}

class LookRender : public ::testing::Test
{
};

TEST_F(LookRender, StretchedTexturePeaksInTheMiddleOnce)
{
	// The texture's glow, stretched once from end to end, is brightest halfway
	// and fades towards both ends, where the middle column would be even.
	const SImage frame = draw(Stretched);
	const s32 middle = weightOf(frame, along(Stretched, 0.5f));
	for (const f32 t : {0.32f, 0.68f})
	{
		SCOPED_TRACE(t);
		EXPECT_LT(weightOf(frame, along(Stretched, t)), middle * 3 / 4);
	}
	SLookScene even = Stretched;
	even.Mode = scene::EBTM_MIDDLE_COLUMN;
	const SImage evenFrame = draw(even);
	EXPECT_NEAR(weightOf(evenFrame, along(even, 0.32f)), weightOf(evenFrame, along(even, 0.5f)), 2);
}

TEST_F(LookRender, TiledTextureRepeatsEveryTextureLengthFromItsOffset)
{
	// u = 0.25 + (x + 6) / 3: the glow's centre (u = k + 0.5) lies at
	// x = -5.25 + 3k, its transparent rim (u = k) at x = -6.75 + 3k. Outside
	// the caps, x within -2.5 .. 2.5.
	const SImage frame = draw(TiledScrolled);
	const auto at = [&](f32 x)
	{ return weightOf(frame, Window->project(core::vector3df(x, 1, 20))); };
	for (const f32 peak : {-2.25f, 0.75f})
		for (const f32 rim : {-0.75f, 2.25f})
		{
			SCOPED_TRACE(std::to_string(peak) + " against " + std::to_string(rim));
			EXPECT_GT(at(peak), 200);
			EXPECT_LT(at(rim), 12);
		}
	// A quarter of a repeat further scrolls each peak by three quarters of a unit.
	SLookScene scrolled = TiledScrolled;
	scrolled.TextureOffset = 0.5f;
	const SImage next = draw(scrolled);
	EXPECT_GT(weightOf(next, Window->project(core::vector3df(-3.f, 1, 20))), 200);
	EXPECT_LT(weightOf(next, Window->project(core::vector3df(-1.5f, 1, 20))), 12);
}

TEST_F(LookRender, TaperedBeamNarrowsAndFadesTowardsItsEnd)
{
	const SImage frame = draw(TaperedFaded);
	const f32 nearStart = widthAt(frame, TaperedFaded, 0.3f, 60.f);
	const f32 nearEnd = widthAt(frame, TaperedFaded, 0.7f, 60.f);
	EXPECT_GT(nearStart, nearEnd * 1.5f) << "start " << nearStart << ", end " << nearEnd;
	// The brightest pixel across the beam: near the start the texture's white
	// core, towards the end red and so faded that the clear colour's blue
	// shows through.
	const u8* a = brightestAt(frame, TaperedFaded, 0.15f, 40.f);
	const u8* b = brightestAt(frame, TaperedFaded, 0.9f, 40.f);
	EXPECT_GT(a[1], 180);
	EXPECT_GT(b[0], b[1] + 20) << "red " << +b[0] << ", green " << +b[1];
	EXPECT_GT(b[2], 50) << "the clear colour's blue shows through";
	EXPECT_LT(b[0], 120) << "faded";
}

TEST_F(LookRender, WithoutCapsNothingLiesBeyondTheEnds)
{
	const SImage frame = draw(Capless);
	SLookScene capped = Capless;
	capped.Caps = true;
	const SImage cappedFrame = draw(capped);
	// Just beyond each end along the beam, and beside the end across it:
	// the caps' glow shows there, the strip alone leaves the clear colour.
	u32 beyond = 0;
	u32 cappedBeyond = 0;
	for (const f32 t : {0.f, 1.f})
	{
		const core::vector2df end = along(Capless, t);
		core::vector2df out = along(Capless, 1.f) - along(Capless, 0.f);
		out.normalize();
		if (t == 0.f)
			out = -out;
		for (s32 k = 3; k < 20; ++k)
		{
			const core::vector2df at = end + out * static_cast<f32>(k);
			beyond += weightOf(frame, at) > 0 ? 1 : 0;
			cappedBeyond += weightOf(cappedFrame, at) > 0 ? 1 : 0;
		}
	}
	EXPECT_EQ(beyond, 0u);
	EXPECT_GT(cappedBeyond, 10u);
	EXPECT_LT(frame.countDrawn(), cappedFrame.countDrawn());
}

TEST_F(LookRender, PixelWideBeamKeepsItsWidthAtEveryDepth)
{
	const SImage frame = draw(PixelWide);
	for (const f32 t : {0.1f, 0.5f, 0.9f})
	{
		SCOPED_TRACE(t);
		const f32 width = widthAt(frame, PixelWide, t, 8.f);
		EXPECT_GE(width, 2.f);
		EXPECT_LE(width, 4.5f);
	}
	// The same beam in world units narrows from near to far.
	SLookScene world = PixelWide;
	world.Pixels = false;
	world.StartSize = world.EndSize = 0.4f;
	const SImage worldFrame = draw(world);
	EXPECT_GT(widthAt(worldFrame, world, 0.1f, 30.f), 2.f * widthAt(worldFrame, world, 0.9f, 30.f));
}

class LookReferences : public ::testing::TestWithParam<SLookScene>
{
};

TEST_P(LookReferences, MatchesItsReferenceImage)
{
	const SLookScene& scene = GetParam();
	EXPECT_TRUE(matchesReference(Window->driver(), Window->referenceName(scene.Name), draw(scene)));
}

INSTANTIATE_TEST_SUITE_P(AllScenes, LookReferences, ::testing::ValuesIn(AllScenes),
    [](const ::testing::TestParamInfo<SLookScene>& info)
    {
	    std::string name = info.param.Name;
	    std::replace(name.begin(), name.end(), '-', '_');
	    return name;
    });

} // namespace

int main(int argc, char** argv)
{
	return runInWindow(argc, argv);
}
