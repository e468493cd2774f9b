// Beam chains and trails in a real window: a chain of two points draws the
// pixels of the beam node with the same ends, and a bent chain, a sharp
// tiled one, a stretched one in pixels and a fading trail are compared with
// their references.
#include "RenderHarness.h"

#include "CBeamChainSceneNode.h"
#include "CBeamLightningSceneNode.h"
#include "CBeamSceneNode.h"
#include "CBeamTrailSceneNode.h"

#include <cmath>

using namespace beamrender;

namespace
{

class ChainRender : public ::testing::Test
{
protected:
	void SetUp() override
	{
		ASSERT_NE(Window, nullptr) << "no OpenGL window";
		ASSERT_NE(Window->texture(), nullptr) << "the beam texture did not load";
	}

	//! A chain under the root, textured and blended as the beam scenes are.
	static scene::CBeamChainSceneNode* addChain()
	{
		scene::ISceneManager* smgr = Window->device()->getSceneManager();
		auto* chain = new scene::CBeamChainSceneNode(smgr->getRootSceneNode(), smgr);
		chain->setMaterialType(video::EMT_TRANSPARENT_ALPHA_CHANNEL);
		chain->setMaterialTexture(0, Window->texture());
		chain->drop();
		return chain; // NOLINT(clang-analyzer-cplusplus.NewDelete): the root node holds it
	}

	//! Whether the window pixel of a world point was drawn.
	static bool drawnAt(const SImage& frame, const core::vector3df& world)
	{
		const core::vector2df p = Window->project(world);
		return !frame.isClear(static_cast<u32>(p.X), static_cast<u32>(p.Y));
	}
};

class TwoPointChainRender : public ChainRender, public ::testing::WithParamInterface<SBeamScene>
{
};

// Two points are a beam, pixel for pixel.
TEST_P(TwoPointChainRender, DrawsTheBeamNodesPixels)
{
	const SBeamScene& scene = GetParam();
	Window->setScene(scene);
	const SImage beam = Window->drawFrame();
	Window->setCamera();
	scene::CBeamChainSceneNode* chain = addChain();
	chain->setDebugDataVisible(scene.DebugData);
	chain->addPoint(scene.Start, scene.Size);
	chain->addPoint(scene.End, scene.Size);
	const SImage drawn = Window->drawFrame();
	EXPECT_GT(beam.countDrawn(), 200u);
	const SImageDifference difference = compareImages(drawn, beam);
	EXPECT_TRUE(difference.SameSize);
	EXPECT_EQ(difference.PixelsDifferent, 0u);
}

INSTANTIATE_TEST_SUITE_P(Scenes, TwoPointChainRender,
    ::testing::Values(
        SBeamScene{"Diagonal", core::vector3df(-6, -4, 20), core::vector3df(6, 5, 24), 2.f, 0},
        SBeamScene{"Receding", core::vector3df(-2, -3, 6), core::vector3df(3, 2, 200), 1.5f, 0},
        SBeamScene{"OutOfView", core::vector3df(-3, 1, 15), core::vector3df(40, -2, 15), 2.f, 0},
        SBeamScene{"Wire", core::vector3df(-5, 3, 18), core::vector3df(5, -3, 18), 3.f,
            scene::EDS_MESH_WIRE_OVERLAY}),
    [](const ::testing::TestParamInfo<SBeamScene>& info) { return info.param.Name; });

// A zigzag of five points, thickness and colour changing from point to
// point: mitred joins, no gaps or spikes at the turns.
TEST_F(ChainRender, BentChain)
{
	Window->setCamera();
	scene::CBeamChainSceneNode* chain = addChain();
	const core::vector3df points[] = {core::vector3df(-8, -4, 20), core::vector3df(-4, 4, 20),
	    core::vector3df(0, -4, 22), core::vector3df(4, 4, 20), core::vector3df(8, -2, 20)};
	const u32 colours[] = {0xFFFFFFFF, 0xFFFF8040, 0xFF40FF80, 0xFF4080FF, 0xFFFFFFFF};
	for (u32 i = 0; i < 5; ++i)
		chain->addPoint(points[i], 1.2f + 0.4f * static_cast<f32>(i), video::SColor(colours[i]));
	const SImage frame = Window->drawFrame();
	for (const core::vector3df& p : points)
		EXPECT_TRUE(drawnAt(frame, p)) << "at a point";
	for (u32 i = 0; i + 1 < 5; ++i)
		EXPECT_TRUE(drawnAt(frame, (points[i] + points[i + 1]) * 0.5f)) << "halfway " << i;
	EXPECT_TRUE(matchesReference(Window->driver(), Window->referenceName("chain-bent"), frame));
}

// Sharp turns, where the mitre stops at twice the thickness, with the
// texture tiled along the chain and no caps.
TEST_F(ChainRender, SharpTiledChain)
{
	Window->setCamera();
	scene::CBeamChainSceneNode* chain = addChain();
	chain->setTextureMode(scene::EBTM_TILE);
	chain->setTextureLength(3.f);
	chain->setCaps(false);
	const core::vector3df points[] = {core::vector3df(-9, 3, 20), core::vector3df(7, 5, 20),
	    core::vector3df(-7, 1, 20), core::vector3df(7, -3, 20), core::vector3df(-9, -5, 20)};
	for (const core::vector3df& p : points)
		chain->addPoint(p, 2.f);
	const SImage frame = Window->drawFrame();
	EXPECT_GT(frame.countDrawn(), 3000u);
	EXPECT_TRUE(matchesReference(Window->driver(), Window->referenceName("chain-sharp"), frame));
}

// The looks along a chain: a stretched texture from the first point to the
// last, eight pixels thick at every depth though the chain recedes far into
// the view.
TEST_F(ChainRender, StretchedChainInPixels)
{
	Window->setCamera();
	scene::CBeamChainSceneNode* chain = addChain();
	chain->setTextureMode(scene::EBTM_STRETCH);
	chain->setSizeInPixels(true);
	const core::vector3df points[] = {core::vector3df(-6, -5, 12), core::vector3df(-2, 3, 30),
	    core::vector3df(10, -6, 80), core::vector3df(40, 20, 200)};
	for (const core::vector3df& p : points)
		chain->addPoint(p, 8.f);
	const SImage frame = Window->drawFrame();
	for (const core::vector3df& p : points)
		EXPECT_TRUE(drawnAt(frame, p)) << "at a point";
	EXPECT_TRUE(
	    matchesReference(Window->driver(), Window->referenceName("chain-stretched-pixels"), frame));
}

// A trail behind a node flown along a curve with the clock held: it tapers
// and fades from the head to the tail.
TEST_F(ChainRender, FadingTrail)
{
	Window->setCamera();
	scene::ISceneManager* smgr = Window->device()->getSceneManager();
	scene::ISceneNode* ship = smgr->addEmptySceneNode();
	auto* trail = new scene::CBeamTrailSceneNode(smgr->getRootSceneNode(), smgr, ship);
	trail->setMaterialType(video::EMT_TRANSPARENT_ALPHA_CHANNEL);
	trail->setMaterialTexture(0, Window->texture());
	trail->setSegmentLength(0.5f);
	trail->setLifetime(1000);
	trail->setSize(3.f, 0.5f);
	trail->setColor(video::SColor(0xFFFFC040), video::SColor(0x00FF2000));

	// The process-wide clock, held and set for each step, then let go again.
	ITimer* timer = Window->device()->getTimer();
	timer->stop();
	const auto at = [](u32 ms)
	{
		const f32 a = static_cast<f32>(ms) * 0.004f;
		return core::vector3df(
		    9.f * std::cos(a), 5.f * std::sin(a) - 1.f, 22.f + 3.f * std::sin(a));
	};
	constexpr u32 Step = 20;
	constexpr u32 End = 900;
	for (u32 ms = 0; ms <= End; ms += Step)
	{
		timer->setTime(ms);
		ship->setPosition(at(ms));
		smgr->getRootSceneNode()->OnAnimate(ms);
	}
	const SImage frame = Window->drawFrame(); // animates once more at the same time
	timer->start();

	EXPECT_GT(trail->getPointCount(), 40u);
	EXPECT_TRUE(drawnAt(frame, at(End)));
	EXPECT_TRUE(drawnAt(frame, at(End / 2)));
	// Older parts are darker: the colour fades towards alpha 0.
	const core::vector2df head = Window->project(at(End - 60));
	const core::vector2df tail = Window->project(at(100));
	const u8* h = frame.at(static_cast<u32>(head.X), static_cast<u32>(head.Y));
	const u8* t = frame.at(static_cast<u32>(tail.X), static_cast<u32>(tail.Y));
	EXPECT_GT(h[0] + h[1] + h[2], t[0] + t[1] + t[2] + 60);
	EXPECT_TRUE(matchesReference(Window->driver(), Window->referenceName("trail"), frame));
	trail->drop(); // the root node holds it too
}

// A lightning bolt with branches between two nodes: it reaches both, and
// its seed draws the same bolt in every run.
TEST_F(ChainRender, BranchedLightning)
{
	Window->setCamera();
	scene::ISceneManager* smgr = Window->device()->getSceneManager();
	scene::ISceneNode* a = smgr->addEmptySceneNode();
	scene::ISceneNode* b = smgr->addEmptySceneNode();
	a->setPosition(core::vector3df(-8, -3, 20));
	b->setPosition(core::vector3df(8, 4, 24));
	auto* bolt = new scene::CBeamLightningSceneNode(smgr->getRootSceneNode(), smgr);
	bolt->setMaterialType(video::EMT_TRANSPARENT_ALPHA_CHANNEL);
	bolt->setMaterialTexture(0, Window->texture());
	bolt->setEndNodes(a, b);
	bolt->setSegments(32);
	bolt->setJitter(0.15f);
	bolt->setBranches(3, 0.4f);
	bolt->setInterval(0); // one bolt, whatever the clock says
	bolt->setSeed(2026);
	bolt->setSize(1.2f);
	bolt->setColor(video::SColor(0xFFC0D8FF));
	const SImage frame = Window->drawFrame();
	EXPECT_TRUE(drawnAt(frame, a->getAbsolutePosition()));
	EXPECT_TRUE(drawnAt(frame, b->getAbsolutePosition()));
	EXPECT_GT(frame.countDrawn(), 1500u);
	EXPECT_TRUE(matchesReference(Window->driver(), Window->referenceName("lightning"), frame));
	bolt->drop(); // the root node holds it too
}

} // namespace

int main(int argc, char** argv)
{
	return runInWindow(argc, argv);
}
