// The camera-facing geometry of a beam, free of any node: every node that
// draws beams takes the same steps, and a game writing its own node can too.
//
// A beam from start to end of thickness size is twelve vertices: a cap at each
// end, a square of side size facing the camera, and a strip between them whose
// width lies across the beam as the screen shows it. For each frame:
//   1. buildBeamView: the camera's frame (view, side, down) from its view
//      matrix, its matrices and the picture's aspect, shared by every beam
//      of the frame;
// then for each beam (buildBeam, or buildBeamList for many at once):
//   2. clipLineToFrustum: the part of the centre line in view;
//   3. getScreenDirection: that part's direction on the screen, in pixels;
//   4. getStripDirection: the camera's down turned by that direction;
//   5. the twelve positions and normals around the ends, or none when one
//      would not be finite (writeCapVertices writes a cap's four alone).
#ifndef BEAM_BEAM_GEOMETRY_H_INCLUDED
#define BEAM_BEAM_GEOMETRY_H_INCLUDED

#include <irrlicht.h>

#include "BeamGeometryTypes.h"
#include "BeamTypes.h"

#include <cmath>
#include <limits>

namespace irr
{
namespace scene
{
namespace beam
{

//! Zero for a vector of finite components, not a number otherwise: a finite
//! value times 0 is a zero, an infinity or a NaN times 0 is a NaN, and a NaN
//! stays one through every sum, so a sum of these tests many vectors at once.
inline f32 finiteZero(const core::vector3df& v)
{
	return v.X * 0.f + v.Y * 0.f + v.Z * 0.f;
}

//! Whether every component of v is finite.
inline bool isFinite(const core::vector3df& v)
{
	return finiteZero(v) == 0.f;
}

//! A unit vector along v; false, leaving unit alone, when v is not finite or
//! of no length.
inline bool getUnit(const core::vector3df& v, core::vector3df& unit)
{
	if (!isFinite(v))
		return false;
	// A unit vector as rounding leaves one stays as it is, so that an axis
	// read back from a file, or given again, keeps its bits.
	if (std::fabs(v.dotProduct(v) - 1.f) <= 4.f * std::numeric_limits<f32>::epsilon())
	{
		unit = v;
		return true;
	}
	// Scaled first, so that neither a huge vector's squares overflow nor a
	// tiny one's underflow; each component divided, as the engine's division
	// multiplies by the reciprocal, infinite for a subnormal divisor.
	const f32 largest = std::fmax(std::fabs(v.X), std::fmax(std::fabs(v.Y), std::fabs(v.Z)));
	if (!(largest > 0.f))
		return false;
	const core::vector3df scaled(v.X / largest, v.Y / largest, v.Z / largest);
	unit = scaled / std::sqrt(scaled.dotProduct(scaled));
	return true;
}

//! The length of v: the engine's getLength(), bit for bit, where that is
//! finite; where v's squares overflow, the length of v scaled to its largest
//! component first, so that two points a float can hold lie a finite distance
//! apart unless the distance itself passes the largest float.
inline f32 getLength(const core::vector3df& v)
{
	const f32 length = v.getLength();
	if (length <= std::numeric_limits<f32>::max())
		return length;
	const f32 largest = std::fmax(std::fabs(v.X), std::fmax(std::fabs(v.Y), std::fabs(v.Z)));
	if (!(largest <= std::numeric_limits<f32>::max()))
		return length; // an infinite component
	// Each component divided, as in getUnit.
	return largest * core::vector3df(v.X / largest, v.Y / largest, v.Z / largest).getLength();
}

//! Number of indices of one beam: six triangles.
constexpr u32 BeamIndexCount = 18;

//! Number of triangles of one beam.
constexpr u32 BeamTriangleCount = BeamIndexCount / 3;

//! The body strip's first vertex: 4 and 5 at the start, 6 and 7 at the end.
constexpr u32 StripFirstVertex = 4;

//! Number of vertices of the body strip, and of a beam drawn without caps.
constexpr u32 StripVertexCount = 4;

//! The strip's indices come last in BeamIndices: a beam without caps draws
//! these alone.
constexpr u32 StripIndexCount = 6;
constexpr u32 StripFirstIndex = BeamIndexCount - StripIndexCount;
constexpr u32 StripTriangleCount = StripIndexCount / 3;

//! The indices drawing one beam's twelve vertices as six clockwise triangles.
constexpr u16 BeamIndices[BeamIndexCount] = {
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

//! Builds the unit camera frame from the matrices the camera draws with.
/** The view matrix's rows are the world directions that a point's view x
(right), y (up) and depth measure, the camera's view-matrix affector and the
engine's own handling of an up vector along the view included: Side is at
right angles to the rows of y and depth, Down to those of x and depth, View
along the row of depth. Side and Down are turned so that the projection
shows them to the right and downwards. Returns false, leaving frame
untouched, when no frame exists: two rows are parallel or zero (the engine's
own camera then has no picture either), or a result is not finite. */
bool buildCameraFrame(
    const core::matrix4& viewMatrix, const core::matrix4& projection, SCameraFrame& frame);

//! The size in pixels of the picture being drawn into.
/** The driver's viewport, or the whole render target when one is set and
the viewport does not lie within it or is the whole window: the engine keeps
its viewport through setRenderTarget but draws into the whole target until a
viewport within it is set. */
core::dimension2d<u32> getPictureSize(const video::IVideoDriver& driver);

//! Reads the camera and the picture's size (see getPictureSize) for a
//! frame of beams.
/** Returns false when the camera has no frame (see buildCameraFrame): no
beam can face it this frame. An empty picture counts as square. */
bool buildBeamView(
    const ICameraSceneNode& camera, const core::dimension2d<u32>& pictureSize, SBeamView& view);

//! Finds the part of the segment a-b that the screen direction comes from.
/** Each end that lies more than 1e-6 outside a plane of the frustum (far, near,
left, right, bottom, top, as the frustum orders them) moves to where the line
through a and b meets that plane. When at some plane both ends are outside, no
part of the line is in view: the ends start again from the given segment and
are clipped against the near plane alone, so that an end behind the camera
cannot reverse the direction. An end stays where it is when the line runs
parallel to the plane or the crossing is not a finite point. Returns true when
the ends it leaves differ from the given ones. */
bool clipLineToFrustum(const SViewFrustum& frustum, core::vector3df& a, core::vector3df& b);

//! Direction from a to b on the screen, in pixels (any unit: x times the
//! view's PixelAspect beside y, both in normalised device coordinates; see
//! SBeamView::PixelAspect for a stretched picture).
/** Each end goes through the view's ViewProjection; a homogeneous w of
exactly 0 is taken as 1. y points upwards. */
core::vector2df getScreenDirection(
    const SBeamView& view, const core::vector3df& a, const core::vector3df& b);

//! Whether p lies within the clipping tolerance of every plane of the
//! frustum: clipLineToFrustum leaves a segment between two such points as it is.
bool isInsideFrustum(const SViewFrustum& frustum, const core::vector3df& p);

//! A point on the screen in normalised device coordinates, as
//! getScreenDirection takes each end: through the view's ViewProjection, a
//! homogeneous w of exactly 0 taken as 1.
core::vector2df getScreenPoint(const SBeamView& view, const core::vector3df& p);

//! Direction on the screen from one point given by getScreenPoint to
//! another, in pixels: getScreenDirection(view, a, b) is the direction
//! between the screen points of a and b, bit for bit. For a chain of
//! segments, each of whose points goes through the view once.
core::vector2df getScreenDirectionBetween(
    const SBeamView& view, const core::vector2df& from, const core::vector2df& to);

//! Unit direction of the body strip: the frame's Down turned clockwise on
//! the screen by the angle of d, a direction in pixels with y upwards.
/** A zero or non-finite d leaves Down as it is. */
core::vector3df getStripDirection(const SCameraFrame& frame, const core::vector2df& d);

//! The strip's offset at an end of a straight beam: the strip's unit
//! direction times the magnitude of the half thickness.
core::vector3df getStripOffset(const core::vector3df& stripDirection, f32 halfSize);

//! Writes the positions and normals of one cap around an end: the four
//! corners of a beam's cap (start cap 0-3, end cap 8-11), with the same sums.
/** halfSize is half the thickness at the end (the side offset takes its
sign). The caller sees to it that no sum can overflow. */
void writeCapVertices(const SCameraFrame& frame, const core::vector3df& position, f32 halfSize,
    video::S3DVertex* cap);

//! Steps 2 to 5 for one beam: writes its twelve positions and normals.
/** Returns false, writing nothing, when a position would not be finite. */
bool buildBeam(const SBeamView& view, const SBeamEnds& beam, video::S3DVertex* vertices);

//! buildBeam for count beams, beam i's vertices from vertices + 12 * i.
/** built[i] tells whether beam i's vertices were written. Several beams go
through the steps side by side, each with the same sums as buildBeam, so the
vertices are the same bit for bit. */
void buildBeamList(const SBeamView& view, const SBeamEnds* beams, u32 count,
    video::S3DVertex* vertices, bool* built);

//! buildBeamList without the caps: the body strip alone, four vertices a
//! beam, beam i's from vertices + 4 * i, the same bits as vertices 4 to 7 of
//! buildBeam (the strip's start -R, start +R, end -R, end +R).
void buildStripList(const SBeamView& view, const SBeamEnds* beams, u32 count,
    video::S3DVertex* vertices, bool* built);

} // end namespace beam
} // end namespace scene
} // end namespace irr

#endif
