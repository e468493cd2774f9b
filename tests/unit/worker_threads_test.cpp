// The beam set's worker threads on the real engine with its null driver: the
// vertices byte for byte those of one thread in every look, and threads that
// start, change and end with the set. Built again under ThreadSanitizer by
// the preset "tsan".
#include <gtest/gtest.h>

#include "BeamTestScene.h"
#include "CBeamSetSceneNode.h"

#include <cmath>
#include <cstring>
#include <vector>

using namespace irr;
using core::vector3df;

namespace
{

//! A set of many beams in front of the test camera, some of them partly or
//! wholly out of view, some hidden.
class WorkerThreads : public ::testing::Test
{
protected:
	void SetUp() override
	{
		Device = beamtest::createQuietNullDevice();
		Smgr = Device->getSceneManager();
		beamtest::addTestCamera(Smgr, vector3df(0, 0, 0), vector3df(0, 0, 1));
		Set = beamtest::handToParent(new scene::CBeamSetSceneNode(Smgr->getRootSceneNode(), Smgr));
		for (u32 i = 0; i < Beams; ++i)
		{
			const f32 a = static_cast<f32>(i) * 0.37f;
			const vector3df start(
			    std::sin(a) * 30.f, std::cos(a * 1.3f) * 20.f, 5.f + static_cast<f32>(i % 97));
			// Every seventh beam reaches behind the camera.
			const vector3df end =
			    start + vector3df(std::cos(a), std::sin(a * 0.7f), i % 7 == 0 ? -200.f : 0.5f);
			Set->addBeam({start, 0.2f + static_cast<f32>(i % 5) * 0.1f, video::SColor(0xFF00FF00)},
			    {end, 0.3f, video::SColor(0x80FF0000)});
		}
	}

	void TearDown() override { Device->drop(); }

	void drawFrame()
	{
		Smgr->getRootSceneNode()->OnAnimate(0);
		Device->getVideoDriver()->beginScene(false, false);
		Smgr->drawAll();
		Device->getVideoDriver()->endScene();
	}

	std::vector<video::S3DVertex> drawnVertices()
	{
		drawFrame();
		const video::S3DVertex* v = Set->getVertices();
		return std::vector<video::S3DVertex>(
		    v, v + Set->getBeamCount() * Set->getBeamVertexCount());
	}

	//! 5,000 beams: twenty chunks, so that every thread has several.
	static constexpr u32 Beams = 5000;
	IrrlichtDevice* Device = nullptr;
	scene::ISceneManager* Smgr = nullptr;
	scene::CBeamSetSceneNode* Set = nullptr;
};

struct SLookCase
{
	const char* Name;
	scene::E_BEAM_TEXTURE_MODE Mode;
	bool Pixels;
	bool Sorted;
	bool Caps = true;
};

TEST_F(WorkerThreads, BuildTheVerticesOfOneThreadByteForByteInEveryLook)
{
	const SLookCase cases[] = {{"default", scene::EBTM_MIDDLE_COLUMN, false, false},
	    {"tiled", scene::EBTM_TILE, false, false},
	    {"stretched, pixels", scene::EBTM_STRETCH, true, false},
	    {"sorted", scene::EBTM_MIDDLE_COLUMN, false, true},
	    {"capless, tiled", scene::EBTM_TILE, false, false, false}};
	Set->setBeamVisible(3, false);
	for (const SLookCase& c : cases)
	{
		SCOPED_TRACE(c.Name);
		Set->setTextureMode(c.Mode);
		Set->setTextureOffset(0.25f);
		Set->setSizeInPixels(c.Pixels);
		Set->setSortedBackToFront(c.Sorted);
		Set->setCaps(c.Caps);
		Set->setWorkerThreads(1);
		const std::vector<video::S3DVertex> one = drawnVertices();
		ASSERT_NE(one[0].Pos, Set->getBeamStart(0)) << "the set was drawn";
		for (const u32 threads : {2u, 4u, 7u})
		{
			Set->setWorkerThreads(threads);
			ASSERT_EQ(Set->getWorkerThreads(), threads);
			// Twice: the second frame runs on threads that have waited.
			for (int frame = 0; frame < 2; ++frame)
			{
				const std::vector<video::S3DVertex> many = drawnVertices();
				ASSERT_EQ(std::memcmp(one.data(), many.data(), one.size() * sizeof(one[0])), 0)
				    << threads << " threads, frame " << frame;
			}
		}
	}
}

TEST_F(WorkerThreads, StartWithOneThreadAndCountZeroAsOne)
{
	EXPECT_EQ(Set->getWorkerThreads(), 1u);
	Set->setWorkerThreads(0);
	EXPECT_EQ(Set->getWorkerThreads(), 1u);
	Set->setWorkerThreads(3);
	EXPECT_EQ(Set->getWorkerThreads(), 3u);
	Set->setWorkerThreads(1);
	EXPECT_EQ(Set->getWorkerThreads(), 1u);
}

TEST_F(WorkerThreads, DrawSetsSmallerThanTheThreadsAndBeamsChangedBetweenFrames)
{
	Set->setWorkerThreads(8);
	drawFrame();
	// Fewer chunks than threads: each chunk on a thread of its own.
	while (Set->getBeamCount() > 300)
		Set->removeBeam(Set->getBeamCount() - 1);
	Set->setBeam(0, vector3df(0, 0, 10), vector3df(1, 0, 10), 0.5f, video::SColor(0xFFFFFFFF));
	const std::vector<video::S3DVertex> many = drawnVertices();
	Set->setWorkerThreads(1);
	const std::vector<video::S3DVertex> one = drawnVertices();
	EXPECT_EQ(std::memcmp(one.data(), many.data(), one.size() * sizeof(one[0])), 0);
}

TEST(WorkerThreadsEnd, WithTheSetAndTheScene)
{
	// A set dropped with its threads waiting ends them; so does the device.
	IrrlichtDevice* device = beamtest::createQuietNullDevice();
	scene::ISceneManager* smgr = device->getSceneManager();
	beamtest::addTestCamera(smgr, vector3df(0, 0, 0), vector3df(0, 0, 1));
	auto* set = new scene::CBeamSetSceneNode(smgr->getRootSceneNode(), smgr);
	set->addBeam(vector3df(0, 0, 5), vector3df(1, 0, 5), 0.1f);
	set->setWorkerThreads(4);
	set->remove();
	set->drop();
	auto* kept = new scene::CBeamSetSceneNode(smgr->getRootSceneNode(), smgr);
	kept->setWorkerThreads(2);
	kept->drop();
	device->drop();
	SUCCEED();
}

} // end anonymous namespace
