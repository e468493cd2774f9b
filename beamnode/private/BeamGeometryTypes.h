// What the geometry's steps take: the camera's frame and view for a frame of
// beams, and a straight beam's ends (BeamGeometry.h gives the steps).
#ifndef BEAM_BEAM_GEOMETRY_TYPES_H_INCLUDED
#define BEAM_BEAM_GEOMETRY_TYPES_H_INCLUDED

#include <irrlicht.h>

namespace irr
{
namespace scene
{
namespace beam
{

//! The camera's frame for one frame of drawing: three unit vectors.
struct SCameraFrame
{
	//! Viewing direction, away from the camera: the normal of the planes of
	//! equal depth, in which the caps lie.
	core::vector3df View;
	//! To the right on the screen: moves a point neither up nor in depth.
	core::vector3df Side;
	//! Downwards on the screen: moves a point neither sideways nor in depth.
	core::vector3df Down;
};

//! What every beam drawn in one frame shares: the camera and the picture.
struct SBeamView
{
	SCameraFrame Frame;
	//! The camera's projection matrix times its view matrix: a point goes
	//! through it as through the view matrix, then the projection.
	core::matrix4 ViewProjection;
	//! How many times longer the picture shows a length along the frame's
	//! Side than the same length along its Down: 1 where the camera's aspect
	//! is the picture's (to within float rounding, which counts as 1), more
	//! in a picture stretched sideways.
	f32 SideStretch = 1.f;
	//! Width over height of the picture, times SideStretch: a difference of
	//! normalised x times this, beside the difference of y, is the direction
	//! that the strip turns by, so that its offset shows at right angles to
	//! the beam. Where SideStretch is 1, a direction in pixels.
	f32 PixelAspect = 1.f;
	//! The camera's view frustum; null leaves the centre line unclipped.
	const SViewFrustum* Frustum = nullptr;
};

//! A straight beam: its ends in world coordinates and its thickness at each
//! end in world units (the side offset takes its sign). The strip runs from
//! one thickness to the other, and each cap takes its end's.
struct SBeamEnds
{
	core::vector3df Start;
	core::vector3df End;
	f32 StartSize = 0.f;
	f32 EndSize = 0.f;
};

} // end namespace beam
} // end namespace scene
} // end namespace irr

#endif
