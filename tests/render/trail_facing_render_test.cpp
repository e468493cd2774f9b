// Trails that do not face the camera, in a real window: a sword's blade
// sweeping a ribbon along its node's axis, and skid marks lying flat on the
// ground with a gap where the cart stopped sliding, against their references.
#include "RenderHarness.h"

#include "CBeamTrailSceneNode.h"

#include <cmath>
#include <functional>

using namespace beamrender;

namespace
{

class TrailFacingRender : public ::testing::Test
{
protected:
	void SetUp() override
	{
		ASSERT_NE(Window, nullptr) << "no OpenGL window";
		ASSERT_NE(Window->texture(), nullptr) << "the beam texture did not load";
		Window->setCamera();
	}

	static scene::ISceneManager* smgr() { return Window->device()->getSceneManager(); }

	//! Moves the camera and brings its matrices up to date.
	static void aim(const core::vector3df& position, const core::vector3df& target)
	{
		scene::ICameraSceneNode* camera = smgr()->getActiveCamera();
		camera->setPosition(position);
		camera->setTarget(target);
		camera->updateAbsolutePosition();
		camera->OnAnimate(0);
		camera->render();
	}

	//! Runs the scene from 0 to end ms in steps, the clock held, move(ms)
	//! placing the nodes before each step; then draws a frame at end.
	static SImage play(u32 end, u32 step, const std::function<void(u32)>& move)
	{
		ITimer* timer = Window->device()->getTimer();
		timer->stop();
		for (u32 ms = 0; ms <= end; ms += step)
		{
			timer->setTime(ms);
			move(ms);
			smgr()->getRootSceneNode()->OnAnimate(ms);
		}
		SImage frame = Window->drawFrame(); // animates once more at the same time
		timer->start();
		return frame;
	}

	static bool drawnAt(const SImage& frame, const core::vector3df& world)
	{
		const core::vector2df p = Window->project(world);
		return !frame.isClear(static_cast<u32>(p.X), static_cast<u32>(p.Y));
	}
};

// A blade swinging about its hilt: the ribbon spans the blade from hilt to
// tip along the arc it swept, smoothed between the steps, fading behind.
TEST_F(TrailFacingRender, SwordSwing)
{
	constexpr f32 Blade = 8.f;
	const core::vector3df hiltAt(-2.f, -5.f, 24.f);
	scene::ISceneNode* hilt = smgr()->addEmptySceneNode();
	hilt->setPosition(hiltAt);
	// The blade: a slim box along the hilt's +y, the trail following its middle.
	scene::ISceneNode* middle =
	    smgr()->addCubeSceneNode(1.f, hilt, -1, core::vector3df(0.f, 0.5f * Blade + 1.f, 0.f),
	        core::vector3df(), core::vector3df(0.3f, Blade, 0.1f));
	middle->setMaterialFlag(video::EMF_LIGHTING, false);
	smgr()->getMeshManipulator()->setVertexColors(
	    static_cast<scene::IMeshSceneNode*>(middle)->getMesh(), video::SColor(0xFFC0C8D0));
	auto* trail = new scene::CBeamTrailSceneNode(smgr()->getRootSceneNode(), smgr(), -1, middle);
	trail->setMaterialType(video::EMT_TRANSPARENT_ADD_COLOR);
	trail->setMaterialTexture(0, Window->texture());
	trail->setTextureMode(scene::EBTM_STRETCH);
	ASSERT_TRUE(trail->setFacing(scene::EBF_FOLLOWED_AXIS, core::vector3df(0, 1, 0)));
	trail->setSegmentLength(0.5f);
	trail->setLifetime(330);
	ASSERT_TRUE(trail->setSmoothing(3));
	const scene::SBeamKey sweep[] = {{0.f, Blade, video::SColor(0xFFFFFFFF)},
	    {0.3f, Blade, video::SColor(0xFF60A0FF)}, {1.f, 0.6f * Blade, video::SColor(0x00000000)}};
	ASSERT_TRUE(trail->setKeys(sweep, 3));

	// A stroke from up and left of the hilt to the right, turning about the
	// view's axis: 30 ms a step, as at a low frame rate.
	const auto angle = [](u32 ms) { return 60.f - 110.f * static_cast<f32>(ms) / 300.f; };
	const SImage frame = play(300, 30,
	    [&](u32 ms)
	    {
		    hilt->setRotation(core::vector3df(0, 0, angle(ms)));
		    hilt->updateAbsolutePosition();
		    middle->updateAbsolutePosition();
	    });
	ASSERT_GE(trail->getPointCount(), 5u);
	// Swept: two thirds along the blade early in the stroke, in its middle and at its end.
	for (const u32 ms : {60u, 150u, 300u})
	{
		const f32 a = angle(ms) * core::DEGTORAD;
		const core::vector3df along(-std::sin(a), std::cos(a), 0.f);
		EXPECT_TRUE(drawnAt(frame, hiltAt + along * (1.f + 0.66f * Blade))) << ms << " ms";
	}
	// Nothing beyond the tip, nor below the hilt.
	EXPECT_FALSE(drawnAt(frame, hiltAt + core::vector3df(0.f, 1.5f * Blade + 1.f, 0.f)));
	EXPECT_FALSE(drawnAt(frame, hiltAt - core::vector3df(0.f, 2.f, 0.f)));
	EXPECT_TRUE(matchesReference(Window->driver(), Window->referenceName("trail-sword"), frame));
	trail->drop(); // the root node holds it too
}

// Skid marks on the ground seen from above and behind: two ribbons flat on
// the ground, a tyre's width across the path, with a gap where the cart
// stopped sliding.
TEST_F(TrailFacingRender, SkidMarks)
{
	constexpr f32 GroundY = -4.f;
	aim(core::vector3df(0.f, 8.f, 0.f), core::vector3df(0.f, GroundY, 20.f));
	scene::IAnimatedMesh* mesh = smgr()->addHillPlaneMesh(
	    "skid-ground", core::dimension2d<f32>(6.f, 6.f), core::dimension2d<u32>(6, 6));
	scene::ISceneNode* ground = smgr()->addMeshSceneNode(mesh->getMesh(0));
	ground->setPosition(core::vector3df(0.f, GroundY, 22.f));
	ground->setMaterialFlag(video::EMF_LIGHTING, false);
	smgr()->getMeshManipulator()->setVertexColors(mesh->getMesh(0), video::SColor(0xFF7080A0));

	scene::ISceneNode* cart = smgr()->addEmptySceneNode();
	scene::CBeamTrailSceneNode* skids[2];
	for (u32 i = 0; i < 2; ++i)
	{
		scene::ISceneNode* wheel = smgr()->addEmptySceneNode(cart);
		wheel->setPosition(core::vector3df(i == 0 ? -1.f : 1.f, 0.05f, 0.f));
		skids[i] = new scene::CBeamTrailSceneNode(smgr()->getRootSceneNode(), smgr(), -1, wheel);
		skids[i]->setMaterialType(video::EMT_TRANSPARENT_VERTEX_ALPHA);
		ASSERT_TRUE(skids[i]->setFacing(scene::EBF_FIXED_NORMAL, core::vector3df(0, 1, 0)));
		skids[i]->setSegmentLength(0.4f);
		skids[i]->setLifetime(10000);
		skids[i]->setSize(0.6f, 0.6f);
		skids[i]->setColor(video::SColor(0xF0101010), video::SColor(0x80101010));
		skids[i]->drop();
	}
	// An arc to the right, the cart heading along it; sliding but for a
	// stretch in the middle.
	const auto at = [&](u32 ms)
	{
		const f32 a = static_cast<f32>(ms) * 0.0012f;
		return core::vector3df(
		    -8.f + 10.f * (1.f - std::cos(a)), GroundY, 14.f + 10.f * std::sin(a));
	};
	const SImage frame = play(1300, 20,
	    [&](u32 ms)
	    {
		    const f32 a = static_cast<f32>(ms) * 0.0012f;
		    cart->setPosition(at(ms));
		    cart->setRotation(core::vector3df(0.f, a * core::RADTODEG, 0.f));
		    cart->updateAbsolutePosition();
		    for (scene::ISceneNode* wheel : cart->getChildren())
			    wheel->updateAbsolutePosition();
		    for (scene::CBeamTrailSceneNode* skid : skids)
			    skid->setEmitting(ms < 500 || ms >= 800);
	    });
	// Dark marks where the cart slid, the bare ground where it did not.
	const auto brightness = [&](u32 ms, f32 side)
	{
		const f32 a = static_cast<f32>(ms) * 0.0012f;
		const core::vector3df wheel =
		    at(ms) + core::vector3df(side * std::cos(a), 0.05f, -side * std::sin(a));
		const core::vector2df p = Window->project(wheel);
		const u8* rgb = frame.at(static_cast<u32>(p.X), static_cast<u32>(p.Y));
		return rgb[0] + rgb[1] + rgb[2];
	};
	const u32 bare = 0x70 + 0x80 + 0xA0; // the ground's colour
	for (const f32 side : {-1.f, 1.f})
	{
		EXPECT_LT(brightness(250, side), bare / 2) << "a mark at 250 ms, side " << side;
		EXPECT_LT(brightness(1100, side), bare / 2) << "a mark at 1100 ms, side " << side;
		EXPECT_NEAR(brightness(650, side), bare, 6) << "the gap at 650 ms, side " << side;
	}
	EXPECT_TRUE(matchesReference(Window->driver(), Window->referenceName("trail-skid"), frame));
}

} // namespace

int main(int argc, char** argv)
{
	return runInWindow(argc, argv);
}
