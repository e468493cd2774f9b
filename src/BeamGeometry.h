// The camera-facing geometry of a beam, free of any device so it can be
// checked on its own.
#ifndef BEAM_BEAM_GEOMETRY_H_INCLUDED
#define BEAM_BEAM_GEOMETRY_H_INCLUDED

#include <irrlicht.h>

namespace irr
{
namespace scene
{
namespace beam
{

//! Eighteen indices drawing the twelve beam vertices as six clockwise triangles.
constexpr u16 BeamIndices[18] = {
    0, 2, 1, 0, 3, 2,    // start cap
    8, 10, 9, 8, 11, 10, // end cap
    4, 6, 5, 5, 6, 7     // body strip
};

//! The camera's frame for one frame of drawing.
struct SCameraFrame
{
	//! Unit viewing direction, from the camera towards its target.
	core::vector3df View;
	//! Half a thickness to the right on the screen (in the usual case).
	core::vector3df S;
	//! Half a thickness downwards on the screen, at right angles to S and View.
	core::vector3df T;
};

//! Builds the camera frame for a beam of thickness 2 * halfSize.
/** Returns false, leaving frame untouched, when no frame exists: the target
lies on the position, or the up vector (after exchanging its x and y when it is
parallel to the view) is zero or still parallel to the view. */
bool buildCameraFrame(const core::vector3df& position, const core::vector3df& target,
    const core::vector3df& up, f32 halfSize, SCameraFrame& frame);

//! Clips the segment a-b against the six planes of a view frustum, in place.
/** Each end that lies more than 1e-6 outside a plane moves to where the line
through a and b meets that plane. An end stays where it is when the line runs
parallel to the plane or the crossing is not a finite point. Returns true when
an end moved. */
bool clipLineToFrustum(const SViewFrustum& frustum, core::vector3df& a, core::vector3df& b);

//! Angle of the direction (x, y) in degrees, clockwise from +x with y upwards.
/** 0 <= result < 360; (0, 0) gives 0. */
f64 getDirectionAngle(f32 x, f32 y);

//! Direction from a to b on the screen, in normalised device coordinates.
/** proj and view are the camera's matrices; a homogeneous w of exactly 0 is
taken as 1. */
core::vector2df getScreenDirection(const core::matrix4& proj, const core::matrix4& view,
    const core::vector3df& a, const core::vector3df& b);

//! Offset of the body strip: T turned clockwise on the screen by the angle of d.
/** A zero or non-finite d leaves T as it is. The same as turning T by
getDirectionAngle(d.X, d.Y) about the reversed viewing direction, without
going through the angle. */
core::vector3df getStripOffset(const SCameraFrame& frame, const core::vector2df& d);

//! Writes the positions and normals of the twelve vertices.
/** p and e are the world start and end points, r the strip offset. Colours and
texture coordinates are left as they are. */
void setBeamVertices(video::S3DVertex* vertices, const SCameraFrame& frame,
    const core::vector3df& p, const core::vector3df& e, const core::vector3df& r);

} // end namespace beam
} // end namespace scene
} // end namespace irr

#endif
