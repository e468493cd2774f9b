// Who holds the demo's beam and its animator once the scene is set up.
#include <gtest/gtest.h>

#include "BeamTestScene.h"
#include "CBeamSceneNode.h"
#include "Demo.h"

using namespace irr;

namespace
{

TEST(DemoSceneOwnership, SceneGraphAloneHoldsBeamAndAnimator)
{
	IrrlichtDevice* device = beamtest::createQuietNullDevice();
	demo::addDemoScene(device);
	scene::ISceneManager* smgr = device->getSceneManager();

	scene::ISceneNode* beam = smgr->getSceneNodeFromId(demo::BeamId);
	ASSERT_NE(beam, nullptr);
	ASSERT_EQ(static_cast<u32>(beam->getType()), 0x4D414542u);
	EXPECT_EQ(beam->getParent(), smgr->getRootSceneNode());
	EXPECT_EQ(beam->getReferenceCount(), 1);
	ASSERT_EQ(beam->getAnimators().size(), 1u);
	scene::ISceneNodeAnimator* animator = *beam->getAnimators().begin();
	EXPECT_EQ(animator->getType(), scene::ESNAT_ROTATION);
	EXPECT_EQ(animator->getReferenceCount(), 1);
	EXPECT_NE(smgr->getActiveCamera(), nullptr);

	// Dropping the device lets go of the beam: only our own reference remains.
	// The beam still holds its animator until the beam itself goes.
	beam->grab();
	animator->grab();
	device->drop();
	EXPECT_EQ(beam->getReferenceCount(), 1);
	EXPECT_EQ(beam->getParent(), nullptr);
	EXPECT_EQ(animator->getReferenceCount(), 2);
	EXPECT_TRUE(beam->drop()) << "the beam is destroyed with our reference";
	EXPECT_EQ(animator->getReferenceCount(), 1);
	EXPECT_TRUE(animator->drop()) << "the animator is destroyed with our reference";
}

TEST(DemoSceneOwnership, DemoBeamSettings)
{
	IrrlichtDevice* device = beamtest::createQuietNullDevice();
	demo::addDemoScene(device);
	auto* beam = static_cast<scene::CBeamSceneNode*>(
	    device->getSceneManager()->getSceneNodeFromId(demo::BeamId));
	ASSERT_NE(beam, nullptr);
	EXPECT_EQ(beam->getPosition(), core::vector3df(50, 0, 0));
	EXPECT_EQ(beam->getEndPosition(), core::vector3df(-50, 20, 300));
	EXPECT_EQ(beam->getSize(), 10.f);
	EXPECT_EQ(beam->getMaterial(0).MaterialType, video::EMT_TRANSPARENT_ALPHA_CHANNEL);
	EXPECT_TRUE(beam->isVisible());
	EXPECT_EQ(beam->isDebugDataVisible(), 0u);
	device->drop();
}

} // end anonymous namespace
