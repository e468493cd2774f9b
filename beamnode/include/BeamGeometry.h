// The camera-facing geometry of a beam, free of any node so that every node
// that draws beams uses the same code, and so that it can be checked on its own.
#ifndef BEAM_BEAM_GEOMETRY_H_INCLUDED
#define BEAM_BEAM_GEOMETRY_H_INCLUDED

#include <irrlicht.h>

namespace irr
{
namespace scene
{
namespace beam
{

//! Number of vertices of one beam: start cap 0-3, body strip 4-7, end cap 8-11.
constexpr u32 BeamVertexCount = 12;

//! Eighteen indices drawing the twelve beam vertices as six clockwise triangles.
constexpr u16 BeamIndices[18] = {
    0, 2, 1, 0, 3, 2,    // start cap
    8, 10, 9, 8, 11, 10, // end cap
    4, 6, 5, 5, 6, 7     // body strip
};

//! Texture coordinates of the twelve vertices: each cap carries the whole
//! texture, the body strip samples its middle column.
constexpr f32 BeamTexCoords[BeamVertexCount][2] = {
    {1.f, 1.f}, {1.f, 0.f}, {0.f, 0.f}, {0.f, 1.f},     // start cap
    {0.5f, 0.f}, {0.5f, 1.f}, {0.5f, 0.f}, {0.5f, 1.f}, // body strip
    {1.f, 1.f}, {1.f, 0.f}, {0.f, 0.f}, {0.f, 1.f}      // end cap
};

//! The camera's frame for one frame of drawing: three unit vectors.
struct SCameraFrame
{
	//! Viewing direction, from the camera towards its target.
	core::vector3df View;
	//! To the right on the screen (in the usual case), at right angles to View.
	core::vector3df Side;
	//! Downwards on the screen, at right angles to Side and View.
	core::vector3df Down;
};

//! Builds the unit camera frame.
/** Returns false, leaving frame untouched, when no frame exists: the target
lies on the position, or the up vector (after exchanging its x and y when it is
parallel to the view) is zero or still parallel to the view, or a result is not
finite. */
bool buildCameraFrame(const core::vector3df& position, const core::vector3df& target,
    const core::vector3df& up, SCameraFrame& frame);

//! What every beam drawn in one frame shares: the camera and the viewport.
struct SBeamView
{
	SCameraFrame Frame;
	//! The camera's projection matrix times its view matrix: a point goes
	//! through it as through the view matrix, then the projection.
	core::matrix4 ViewProjection{core::matrix4::EM4CONST_NOTHING};
	//! Width over height of the viewport: a difference of normalised x times
	//! this, beside the difference of y, is a direction in pixels.
	f32 PixelAspect = 1.f;
	//! The camera's view frustum; null draws the beam unclipped.
	const SViewFrustum* Frustum = nullptr;
	//! Whether each beam's ends are first tested against all six planes of
	//! the frustum, several beams at once, so that a beam wholly in view
	//! skips clipping. Worth it for many beams; for one, the test costs about
	//! as much as the clipping it may save.
	bool TestsPlanesFirst = false;
};

//! A beam for buildBeamsVertices: its ends in world coordinates and its
//! thickness in world units.
struct SBeamEnds
{
	core::vector3df Start;
	core::vector3df End;
	f32 Size = 0.f;
};

//! Reads the camera and the viewport for a frame of beams.
/** Returns false when the camera has no frame (see buildCameraFrame): no
beam can face it this frame. An empty viewport counts as square. manyBeams
sets TestsPlanesFirst; the vertices are the same either way. */
bool buildBeamView(const ICameraSceneNode& camera, const core::rect<s32>& viewport, SBeamView& view,
    bool manyBeams = false);

//! Writes the positions and normals of one beam's twelve vertices.
/** start and end are the beam's ends in world coordinates, size its thickness
in world units. Returns false, writing nothing, when any position would not be
finite (ends or thickness so large that their sums overflow). Colours and
texture coordinates are left as they are. */
bool buildBeamVertices(const SBeamView& view, const core::vector3df& start,
    const core::vector3df& end, f32 size, video::S3DVertex* vertices);

//! buildBeamVertices for count beams, twelve vertices each, beam i's from
//! vertices + 12 * i.
/** built[i] tells whether beam i's vertices were written. The beams are worked
out several at a time, each with the same sums as on its own, so that the
vertices are the same as buildBeamVertices writes. */
void buildBeamsVertices(const SBeamView& view, const SBeamEnds* beams, u32 count,
    video::S3DVertex* vertices, bool* built);

//! buildBeamView and buildBeamVertices in one, for a single beam.
/** Returns false, writing nothing, when either does. */
bool buildBeam(const ICameraSceneNode& camera, const core::rect<s32>& viewport,
    const core::vector3df& start, const core::vector3df& end, f32 size, video::S3DVertex* vertices);

//! Finds the part of the segment a-b that the screen direction comes from.
/** Each end that lies more than 1e-6 outside a plane of the frustum (far, near,
left, right, bottom, top) moves to where the line through a and b meets that
plane. When at some plane both ends are outside, no part of the line is in
view: the ends start again from the given segment and are clipped against the
near plane alone, so that an end behind the camera cannot reverse the
direction. An end stays where it is when the line runs parallel to the plane
or the crossing is not a finite point. Returns true when the ends it leaves
differ from the given ones. */
bool clipLineToFrustum(const SViewFrustum& frustum, core::vector3df& a, core::vector3df& b);

//! Angle of the direction (x, y) in degrees, clockwise from +x with y upwards.
/** 0 <= result < 360; (0, 0) gives 0. */
f64 getDirectionAngle(f32 x, f32 y);

//! Direction from a to b on the screen, in normalised device coordinates.
/** Each end goes through viewProjection, the camera's projection matrix
times its view matrix; a homogeneous w of exactly 0 is taken as 1. */
core::vector2df getScreenDirection(
    const core::matrix4& viewProjection, const core::vector3df& a, const core::vector3df& b);

//! Unit offset of the body strip: Down turned clockwise on the screen by the
//! angle of d, a direction in pixels.
/** A zero or non-finite d leaves Down as it is. The same as turning Down by
getDirectionAngle(d.X, d.Y) about the reversed viewing direction, without
going through the angle. */
core::vector3df getStripDirection(const SBeamView& view, const core::vector2df& d);

} // end namespace beam
} // end namespace scene
} // end namespace irr

#endif
