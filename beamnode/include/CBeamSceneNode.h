// A beam of light between two points, drawn as twelve camera-facing vertices.
#ifndef BEAM_C_BEAM_SCENE_NODE_H_INCLUDED
#define BEAM_C_BEAM_SCENE_NODE_H_INCLUDED

#include <irrlicht.h>

#include "BeamGeometry.h"
#include "BeamTypes.h"

namespace irr
{
namespace scene
{

//! Scene node type id of the beam: the characters B, E, A, M, first in the lowest byte.
constexpr ESCENE_NODE_TYPE ESNT_BEAM = static_cast<ESCENE_NODE_TYPE>(0x4D414542);

//! A straight, textured beam from the node's position to an end point.
/** Every frame the two end caps are turned to face the active camera and the
body strip is turned about the viewing direction so that its width lies across
the beam as the driver's viewport shows it: the beam's direction is taken in
the viewport's pixels, so the strip stays at right angles to the beam in
windows of every shape. A camera whose aspect ratio differs from its viewport's
stretches the whole picture; there the strip still passes through both ends,
its half width stays at right angles to the view and every vertex is finite,
but it is no longer at right angles to the stretched beam.

Where the beam's centre line leaves the view, the strip keeps the direction of
the line's part in front of the camera, so a thick beam does not flip at the
screen's edges.

The node owns its geometry and material, so drawing allocates nothing. It
never hands the driver a non-finite vertex: when the camera has no frame
(target on its position, zero up vector, up vector still parallel to the view
after its x and y are exchanged) or ends and thickness so large that a corner
overflows, nothing is drawn that frame and the vertices keep their last
values. */
class CBeamSceneNode : public ISceneNode
{
public:
	//! Creates a beam from start to end with the given thickness.
	/** The node is attached to parent when parent is not null. The thickness
	is stored as given, zero and negative values included. */
	CBeamSceneNode(ISceneNode* parent, ISceneManager* mgr, s32 id, const core::vector3df& start,
	    const core::vector3df& end, f32 size);

	void OnRegisterSceneNode() override;
	void render() override;
	const core::aabbox3d<f32>& getBoundingBox() const override;
	video::SMaterial& getMaterial(u32 i) override;
	u32 getMaterialCount() const override;
	ESCENE_NODE_TYPE getType() const override;

	void serializeAttributes(
	    io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
	void deserializeAttributes(
	    io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;

	//! Sets the thickness; a value at or below zero becomes 1.
	virtual void setSize(f32 size);
	//! Returns the thickness.
	virtual f32 getSize() const;
	//! Moves the node to start and sets the end point; both in the parent's space.
	virtual void setLine(const core::vector3df& start, const core::vector3df& end);

	//! Makes the box the smallest one holding the local origin and the end point.
	void updateBoundingBox();

	//! The end point relative to the start point, in the node's local space.
	const core::vector3df& getEndPosition() const { return EndPosition; }
	//! The twelve vertices of the last drawn frame, in world coordinates.
	const video::S3DVertex* getVertices() const { return Vertices; }

private:
	f32 Size;
	core::vector3df EndPosition;
	core::aabbox3d<f32> Box;
	video::SMaterial Material;
	video::S3DVertex Vertices[beam::BeamVertexCount];
};

} // end namespace scene
} // end namespace irr

#endif
