// Registration for drawing, observed through the engine's scene manager.
#include <gtest/gtest.h>

#include "BeamTestScene.h"
#include "CBeamSceneNode.h"

#include <vector>

using namespace irr;

namespace
{

//! A child that notes when the scene manager asks it to register and to render.
class CProbeSceneNode : public scene::ISceneNode
{
public:
	// The base constructor attaches the probe to its parent, so the manager reaches it only by way
	// of the beam's own registration.
	CProbeSceneNode(scene::ISceneNode* parent, scene::ISceneManager* mgr)
	    : ISceneNode(parent, mgr, -1), Box(-1, -1, -1, 1, 1, 1)
	{
	}

	void OnRegisterSceneNode() override
	{
		// Counted before the visibility test, so the number says how often the probe was asked,
		// not how often it was queued for drawing.
		++RegisterCount;
		if (IsVisible)
			SceneManager->registerNodeForRendering(this, scene::ESNRP_SOLID);
		ISceneNode::OnRegisterSceneNode();
	}
	void render() override { ++RenderCount; }
	const core::aabbox3df& getBoundingBox() const override { return Box; }

	int RegisterCount = 0;
	int RenderCount = 0;

private:
	// A box two units wide around the probe's origin. The manager culls by it, so it has to lie in
	// view for render() to be called.
	core::aabbox3df Box;
};

class BeamRegistration : public ::testing::Test
{
protected:
	BeamRegistration()
	{
		// The beams stay near the point the camera looks at, because a culled probe would leave
		// RenderCount at 0 and look like a failed registration.
		beamtest::addTestCamera(Scene.Smgr, core::vector3df(0, 0, -50), core::vector3df(0, 0, 0));
	}

	struct SBeamWithProbe
	{
		scene::CBeamSceneNode* Beam;
		CProbeSceneNode* Probe;
	};

	// The beam runs five units along x from start, with size 1. The probe becomes its child, so it
	// shows whether the beam passed registration on.
	SBeamWithProbe addBeamWithProbe(const core::vector3df& start, bool visible)
	{
		auto* beam =
		    beamtest::handToParent(new scene::CBeamSceneNode(Scene.Smgr->getRootSceneNode(),
		        Scene.Smgr, -1, start, start + core::vector3df(5, 0, 0), 1.f));
		beam->setVisible(visible);
		return {beam, beamtest::handToParent(new CProbeSceneNode(beam, Scene.Smgr))};
	}

	//! Whether one of the recorded triangle lists drew exactly this beam's vertices.
	bool drewBeam(const scene::CBeamSceneNode* beam) const
	{
		// Positions are compared exactly, against the vertices the beam holds now. Call this after
		// the frame in question and before the beam is rendered again.
		for (const video::SRecordedCall& call : Scene.Driver->getCalls())
		{
			if (call.Kind != video::SRecordedCall::PRIMITIVES || call.VertexCount != 12)
				continue;
			bool same = true;
			for (u32 i = 0; i < 12; ++i)
				same = same && call.Positions[i] == beam->getVertices()[i].Pos;
			if (same)
				return true;
		}
		return false;
	}

	beamtest::CRecordingScene Scene;
};

TEST_F(BeamRegistration, VisibleBeamRegistersItselfAndItsChildren)
{
	const SBeamWithProbe visible = addBeamWithProbe(core::vector3df(-10, 0, 0), true);
	const SBeamWithProbe hidden = addBeamWithProbe(core::vector3df(10, 0, 0), false);

	Scene.Driver->clear();
	Scene.Smgr->drawAll();

	EXPECT_EQ(visible.Probe->RegisterCount, 1);
	EXPECT_EQ(visible.Probe->RenderCount, 1);
	EXPECT_TRUE(drewBeam(visible.Beam));
	// The beam starts at x = -10, so a filled vertex cannot be at the origin. This rules out a
	// match between two all-zero vertex lists.
	EXPECT_NE(visible.Beam->getVertices()[0].Pos, core::vector3df(0, 0, 0));

	EXPECT_EQ(hidden.Probe->RegisterCount, 0);
	EXPECT_EQ(hidden.Probe->RenderCount, 0);
	// Vertices still at zero show that the hidden beam never built its strip.
	for (u32 i = 0; i < scene::beam::BeamVertexCount; ++i)
		EXPECT_EQ(hidden.Beam->getVertices()[i].Pos, core::vector3df(0, 0, 0)) << i;
}

TEST_F(BeamRegistration, HidingTheBeamStopsRegistrationNextFrame)
{
	const SBeamWithProbe beam = addBeamWithProbe(core::vector3df(0, 0, 0), true);
	Scene.Smgr->drawAll();
	ASSERT_EQ(beam.Probe->RegisterCount, 1);

	beam.Beam->setVisible(false);
	Scene.Driver->clear();
	Scene.Smgr->drawAll();

	// The counters add up over frames, so 1 after two frames means the second one did not reach
	// the probe.
	EXPECT_EQ(beam.Probe->RegisterCount, 1);
	EXPECT_EQ(beam.Probe->RenderCount, 1);
	EXPECT_FALSE(drewBeam(beam.Beam));
}

TEST_F(BeamRegistration, DrawnOncePerFrameWithItsOwnMaterial)
{
	const SBeamWithProbe beam = addBeamWithProbe(core::vector3df(0, 0, 0), true);
	beam.Beam->setMaterialType(video::EMT_TRANSPARENT_ALPHA_CHANNEL);
	Scene.Driver->clear();
	Scene.Smgr->drawAll();
	// The null driver's renderers all say "not transparent", so the beam goes
	// to the solid list; it is still drawn exactly once with its own material.
	int beamMaterials = 0;
	for (const video::SRecordedCall& call : Scene.Driver->getCalls())
		if (call.Kind == video::SRecordedCall::MATERIAL &&
		    call.Material == beam.Beam->getMaterial(0))
			++beamMaterials;
	// The whole material is compared, so another node's material does not count unless it is equal
	// in every setting.
	EXPECT_EQ(beamMaterials, 1);
	EXPECT_TRUE(drewBeam(beam.Beam));
}

//! A solid node with a textured material, which the scene manager's solid
//! list sorts after untextured nodes; it notes whether the beam was drawn
//! before it.
class CSolidProbe : public scene::ISceneNode
{
public:
	CSolidProbe(scene::ISceneManager* mgr, video::ITexture* texture,
	    const std::vector<video::SRecordedCall>& calls)
	    : ISceneNode(mgr->getRootSceneNode(), mgr, -1), Box(-1, -1, -1, 1, 1, 1), Calls(calls)
	{
		Material.setTexture(0, texture);
	}
	void OnRegisterSceneNode() override
	{
		SceneManager->registerNodeForRendering(this, scene::ESNRP_AUTOMATIC);
		ISceneNode::OnRegisterSceneNode();
	}
	void render() override { CallsBeforeRender = Calls.size(); }
	const core::aabbox3df& getBoundingBox() const override { return Box; }
	u32 getMaterialCount() const override { return 1; }
	video::SMaterial& getMaterial(u32) override { return Material; }

	size_t CallsBeforeRender = 0;

private:
	core::aabbox3df Box;
	video::SMaterial Material;
	const std::vector<video::SRecordedCall>& Calls;
};

// A beam that writes no depth (the default) is drawn after the solid nodes,
// whatever its material, so that a solid node drawn after it cannot cover it
// where the beam is in front; outside the view it is still culled.
TEST_F(BeamRegistration, WithoutDepthDrawnAfterTheSolidNodesAndCulled)
{
	const SBeamWithProbe beam = addBeamWithProbe(core::vector3df(0, 0, 0), true);
	beam.Beam->setMaterialType(video::EMT_SOLID);
	const SBeamWithProbe outside = addBeamWithProbe(core::vector3df(0, 0, -500), true);
	video::ITexture* texture =
	    Scene.Driver->addTexture(core::dimension2d<u32>(1, 1), "solid probe", video::ECF_A8R8G8B8);
	auto* solid =
	    beamtest::handToParent(new CSolidProbe(Scene.Smgr, texture, Scene.Driver->getCalls()));
	Scene.Driver->clear();
	Scene.Smgr->drawAll();
	const std::vector<video::SRecordedCall>& calls = Scene.Driver->getCalls();
	bool drewAfterSolid = false;
	for (size_t i = solid->CallsBeforeRender; i < calls.size(); ++i)
		drewAfterSolid = drewAfterSolid || calls[i].Kind == video::SRecordedCall::PRIMITIVES;
	EXPECT_TRUE(drewAfterSolid);
	EXPECT_TRUE(drewBeam(beam.Beam));
	EXPECT_FALSE(drewBeam(outside.Beam));
	EXPECT_EQ(outside.Beam->getVertices()[0].Pos, core::vector3df(0, 0, 0));

	// Writing depth itself, a solid beam is one of the solid nodes.
	beam.Beam->getMaterial(0).ZWriteEnable = true;
	Scene.Driver->clear();
	Scene.Smgr->drawAll();
	bool drewBeforeSolid = false;
	for (size_t i = 0; i < solid->CallsBeforeRender; ++i)
		drewBeforeSolid = drewBeforeSolid || calls[i].Kind == video::SRecordedCall::PRIMITIVES;
	EXPECT_TRUE(drewBeforeSolid);
}

} // end anonymous namespace
