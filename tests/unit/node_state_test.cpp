#include <gtest/gtest.h>

#include "CBeamSceneNode.h"

using namespace irr;

TEST(BeamNodeSmoke, ReportsItsType)
{
	IrrlichtDevice* device = createDevice(video::EDT_NULL);
	ASSERT_NE(device, nullptr);
	scene::ISceneManager* smgr = device->getSceneManager();
	auto* beam = new scene::CBeamSceneNode(smgr->getRootSceneNode(), smgr, 1,
	    core::vector3df(50, 0, 0), core::vector3df(0, 20, 300), 10.f);
	EXPECT_EQ(beam->getType(), scene::ESNT_BEAM);
	beam->drop();
	device->drop();
}
