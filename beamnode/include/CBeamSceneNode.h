// A beam of light between two points, drawn as twelve camera-facing vertices.
#ifndef BEAM_C_BEAM_SCENE_NODE_H_INCLUDED
#define BEAM_C_BEAM_SCENE_NODE_H_INCLUDED

#include <irrlicht.h>

#include "BeamTypes.h"
#include "CBeamSceneNodeBase.h"

namespace irr
{
namespace scene
{

//! Scene node type id of the beam: the characters B, E, A, M
//! packed as the engine packs its own ids (0x4D414542).
constexpr ESCENE_NODE_TYPE ESNT_BEAM =
    static_cast<ESCENE_NODE_TYPE>(MAKE_IRR_ID('B', 'E', 'A', 'M'));

//! A straight, textured beam from the node's position to an end point.
/** Every frame the two end caps are turned to face the active camera and the
body strip is turned about the viewing direction so that its width lies across
the beam as the picture shows it. The camera's frame is its view matrix as the
engine draws with it (a view-matrix affector and a camera looking along its up
vector included), and the beam's direction is taken in the pixels of what is
drawn into (the render target or the viewport), so the strip stays at right
angles to the beam in windows, viewports and render targets of every shape,
also where a camera whose aspect ratio is not the picture's stretches it.

Where the beam's centre line leaves the view, the strip keeps the direction of
the line's part in front of the camera, so a thick beam does not flip at the
screen's edges.

The node owns its geometry and material, so drawing allocates nothing. It
never hands the driver a non-finite vertex: when the camera has no frame
(its view matrix has parallel or zero rows: target on its position, zero up
vector, or an up vector along x and the view) or ends and thickness so large
that a corner
overflows, nothing is drawn that frame and the vertices keep their last
values. */
class CBeamSceneNode : public CBeamSceneNodeBase
{
public:
	//! Creates a beam from start to end (in the parent's space) with the
	//! given thickness; by default a beam of length 0 and thickness 1 at the origin.
	/** The node is attached to parent when parent is not null. The thickness
	is stored as given, zero and negative values included. */
	explicit CBeamSceneNode(ISceneNode* parent, ISceneManager* mgr, s32 id = -1,
	    const core::vector3df& start = core::vector3df(),
	    const core::vector3df& end = core::vector3df(), f32 size = 1.f);

	const core::aabbox3d<f32>& getBoundingBox() const override;

	// Attributes: the engine's, then "EndPosition", "Size", "EndSize",
	// "StartColor", "EndColor", "TextureMode", "TextureLength",
	// "TextureOffset", "Caps" and "SizeInPixels". Read back, "Size" is stored
	// as read, as is "EndSize"; without "EndSize" the end is as thick as the
	// start. A look key that is missing, or whose value the setter would
	// refuse (an unknown mode's name, a texture length that is not positive
	// and finite, an offset that is not finite), gives that setting's default,
	// so that a file written before these keys existed loads as it did:
	// white, the texture's middle column, caps, world units.

	//! Sets the thickness of both ends; a value at or below zero becomes 1.
	virtual void setSize(f32 size);
	//! Returns the thickness at the start.
	virtual f32 getSize() const;
	//! Sets the thickness at the end alone, with the rule of setSize().
	/** The strip runs from the start's thickness to the end's as a trapezoid;
	each cap takes its end's. */
	void setEndSize(f32 size);
	//! Returns the thickness at the end.
	f32 getEndSize() const { return EndSize; }

	//! Colours both ends (white at first).
	void setColor(video::SColor both);
	//! Colours the start (its cap and the strip's vertices 4, 5) and the end
	//! (the strip's 6, 7 and its cap); the strip fades from one to the other.
	void setColor(video::SColor start, video::SColor end);
	video::SColor getStartColor() const { return StartColor; }
	video::SColor getEndColor() const { return EndColor; }

	//! Moves the node to start and sets the end point; both in the parent's space.
	virtual void setLine(const core::vector3df& start, const core::vector3df& end);
	//! The start, in the parent's space: the node's position.
	core::vector3df getStart() const { return getPosition(); }
	//! The end as setLine() takes it: the start plus getEndPosition().
	core::vector3df getEnd() const { return getPosition() + EndPosition; }

	//! Makes the box the smallest one holding the local origin and the end point.
	void updateBoundingBox();

	//! The end point relative to the start point, in the node's local space.
	const core::vector3df& getEndPosition() const { return EndPosition; }
	//! The twelve vertices of the last drawn frame, in world coordinates.
	const video::S3DVertex* getVertices() const { return Vertices; }

private:
	void drawFrame(video::IVideoDriver& driver, const ICameraSceneNode& camera,
	    const beam::SBeamView& view, const beam::SPixelScale* pixels) override;
	void writeNodeAttributes(io::IAttributes& out) const override;
	void readNodeAttributes(io::IAttributes& in) override;
	//! Writes the ends' colours into their vertices.
	void writeColors();
	//! Writes the strip's u for a beam of the given length in world units.
	void writeStripTexture(f32 length);
	//! The middle column is written into the strip's vertices once, here.
	void onLookChanged(E_BEAM_LOOK_SETTING setting, const beam::SBeamLook& previous) override;

	//! Thickness at the start and at the end.
	f32 Size;
	f32 EndSize;
	video::SColor StartColor{0xFFFFFFFF};
	video::SColor EndColor{0xFFFFFFFF};
	core::vector3df EndPosition;
	core::aabbox3d<f32> Box;
	video::S3DVertex Vertices[beam::BeamVertexCount];
};

} // end namespace scene
} // end namespace irr

#endif
