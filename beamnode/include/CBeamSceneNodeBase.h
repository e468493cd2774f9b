// What every scene node that draws beams shares: its material, its look, the
// engine's calls run so that no exception leaves them, the debug overlays and
// the attributes' frame. A node derived from it keeps its points and how they
// become vertices.
#ifndef BEAM_C_BEAM_SCENE_NODE_BASE_H_INCLUDED
#define BEAM_C_BEAM_SCENE_NODE_BASE_H_INCLUDED

#include <irrlicht.h>

#include "BeamLook.h"

namespace irr
{
namespace scene
{
namespace beam
{
struct SBeamView;
struct SPixelScale;
} // end namespace beam

//! The base of the beam nodes: one material, one look, one frame.
/** What it does for a node:
- One material (getMaterial() whatever the index, getMaterialCount() 1):
  the engine's default with lighting and z-writing off.
- The look (CBeamLookSettings): every change, one setting or a whole look
  with setLook(), reaches the node through onLookChanged().
- The engine's calls into the node (OnAnimate(), OnRegisterSceneNode(),
  render(), serializeAttributes(), deserializeAttributes()) let no exception
  out: one is logged once through the engine's logger as a warning naming the
  node's class, and the node keeps what it had. OnAnimate() holds a
  reference to the node across animate(), which may let go of the last other
  one (a node it follows and lies under): the node is freed, if at all, as
  the call ends.
- Registration: a visible node that is not isEmpty() registers, then its
  children register; an invisible one registers neither. A node whose
  material writes no depth (the default) registers for the transparent pass,
  whatever its material type, so that it is drawn after every solid node and
  no solid node drawn after it covers it; one that writes depth registers
  for the automatic pass.
- Drawing: render() finds the driver and the active camera and reads the
  camera and the picture's size (the render target or the viewport drawn
  into) once; without either, or when the camera has no
  frame, nothing is drawn. Otherwise drawFrame() draws, with
  drawBoxOverlay() and drawWithOverlay() for the debug flags EDS_BBOX and
  EDS_MESH_WIRE_OVERLAY.
- Attributes: the engine's node attributes first, then the node's own
  through writeNodeAttributes() and readNodeAttributes(); a null container
  does nothing. Reading is all or nothing: when memory cannot be had the
  node keeps all it had, the engine's part too. A write that stops leaves
  the keys written before, each whole (the engine's containers cannot take
  a key back); either logs a warning.

A node derived from it writes its constructor, getBoundingBox(), drawFrame()
and its two attribute hooks; isEmpty(), animate() and onLookChanged() when it
needs them. */
class CBeamSceneNodeBase : public ISceneNode, public CBeamLookSettings
{
public:
	void OnAnimate(u32 timeMs) override;
	void OnRegisterSceneNode() override;
	void render() override;
	video::SMaterial& getMaterial(u32 i) override;
	u32 getMaterialCount() const override;
	ESCENE_NODE_TYPE getType() const override;

	void serializeAttributes(
	    io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
	void deserializeAttributes(
	    io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;

protected:
	//! type is what getType() returns; name, the class's name, heads the
	//! node's warnings (and is its debug name).
	CBeamSceneNodeBase(
	    ISceneNode* parent, ISceneManager* mgr, s32 id, ESCENE_NODE_TYPE type, const c8* name);

	//! Whether the node has nothing to draw, so that it need not register.
	virtual bool isEmpty() const { return false; }
	//! The body of OnAnimate(); the engine's by default (animators, children).
	virtual void animate(u32 timeMs);
	//! Draws a frame. view is the camera's for this frame; pixels, what turns
	//! thicknesses in pixels into world units, is null unless the look's
	//! thicknesses are in pixels.
	virtual void drawFrame(video::IVideoDriver& driver, const ICameraSceneNode& camera,
	    const beam::SBeamView& view, const beam::SPixelScale* pixels) = 0;
	//! Appends the node's own attributes, after the engine's.
	virtual void writeNodeAttributes(io::IAttributes& out) const = 0;
	//! Reads the node's own attributes, after the engine's.
	/** All or nothing: everything that takes memory (the container's
	values, parsed lists, room for them) comes first, into temporaries; the
	node then takes them by steps that cannot fail. An exception before
	leaves the node's own settings as they were, and the base puts back the
	engine's. */
	virtual void readNodeAttributes(io::IAttributes& in) = 0;

	//! Appends the look's keys ("TextureMode", "TextureLength",
	//! "TextureOffset", "Caps", "SizeInPixels").
	void writeLook(io::IAttributes& out) const;

	//! Draws getBoundingBox() when EDS_BBOX is on.
	void drawBoxOverlay(video::IVideoDriver& driver) const;
	//! The wireframe overlay's material, or null when EDS_MESH_WIRE_OVERLAY is off.
	const video::SMaterial* getWireOverlay() const;
	//! Sets the world transformation to the identity (the vertices are in
	//! world coordinates) and calls draw with Material, then with the
	//! wireframe overlay's material when it is on.
	template <typename Draw> void drawWithOverlay(video::IVideoDriver& driver, Draw&& draw) const
	{
		driver.setTransform(video::ETS_WORLD, core::IdentityMatrix);
		draw(Material);
		if (const video::SMaterial* wire = getWireOverlay())
			draw(*wire);
	}

	video::SMaterial Material;

private:
	void readAttributes(io::IAttributes& in, io::SAttributeReadWriteOptions* options);
	void registerForRendering();
	void drawWithCamera();

	ESCENE_NODE_TYPE Type;
	const c8* Name;
};

} // end namespace scene
} // end namespace irr

#endif
