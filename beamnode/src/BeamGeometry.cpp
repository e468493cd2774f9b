// The camera-facing geometry of a beam as its algorithm, one step after
// another (see BeamGeometry.h). The tuned forms of steps 2 to 5 for many
// beams at once live in BeamGeometryBatch.cpp, with the same sums.
#include "BeamGeometry.h"
#include "BeamGeometrySteps.h"

#include <cmath>
#include <iterator>

namespace irr
{
namespace scene
{
namespace beam
{

namespace
{

//! A picture that stretches Side and Down alike to within this is not
//! stretched: the engine's projection takes the camera's aspect in floats.
constexpr f64 StretchTolerance = 1e-5;

// ---------------------------------------------------------------------------
// Step 2: the clip of the centre line.

//! Clips the segment a-b against the planes first to last - 1, in place, and
//! returns true when an end moved.
/** Returns false, leaving a and b as they were given, as soon as both ends lie
outside one plane (missed is then true). */
bool clipToPlanes(const core::plane3df* first, const core::plane3df* last, core::vector3df& a,
    core::vector3df& b, bool& missed)
{
	core::vector3df clippedA = a;
	core::vector3df clippedB = b;
	bool moved = false;
	for (const core::plane3df* plane = first; plane != last; ++plane)
	{
		const bool aOutside = plane->getDistanceTo(clippedA) > ClipTolerance;
		const bool bOutside = plane->getDistanceTo(clippedB) > ClipTolerance;
		if (!aOutside && !bOutside)
			continue;
		if (aOutside && bOutside)
		{
			missed = true;
			return false;
		}
		core::vector3df crossing;
		if (plane->getIntersectionWithLine(clippedA, clippedB - clippedA, crossing) &&
		    isFinite(crossing))
		{
			(aOutside ? clippedA : clippedB) = crossing;
			moved = true;
		}
	}
	a = clippedA;
	b = clippedB;
	return moved;
}

// ---------------------------------------------------------------------------
// Step 5: the twelve vertices.

//! One end with the three offsets its vertices lie at.
struct SEndOffsets
{
	core::vector3df Position;
	//! Along the frame's Side: the cap's right minus its left half.
	core::vector3df Side;
	//! Along the frame's Down: the cap's lower minus its upper half.
	core::vector3df Down;
	//! The strip's offset: its two vertices at this end lie at Position minus and plus it.
	core::vector3df Strip;
};

SEndOffsets getEndOffsets(const SCameraFrame& frame, const SEndInput& end)
{
	return {end.Position, frame.Side * end.HalfSize, frame.Down * std::fabs(end.HalfSize),
	    end.StripDirection * end.StripScale};
}

//! Whether no sum of the end and its offsets can overflow: every component
//! below the safe magnitude (false for a NaN).
bool isSafe(const SEndOffsets& end)
{
	bool safe = true;
	for (const core::vector3df* v : {&end.Position, &end.Side, &end.Down, &end.Strip})
		safe = safe && std::fabs(v->X) < SafeMagnitude && std::fabs(v->Y) < SafeMagnitude &&
		       std::fabs(v->Z) < SafeMagnitude;
	return safe;
}

//! Writes the four corners of a cap: right and down, right and up, left and
//! up, left and down, each the end plus the side offset, then the downward one.
void writeCap(const SEndOffsets& end, const core::vector3df& normal, video::S3DVertex* cap)
{
	const core::vector3df right = end.Position + end.Side;
	const core::vector3df left = end.Position - end.Side;
	cap[0].Pos = right + end.Down;
	cap[1].Pos = right - end.Down;
	cap[2].Pos = left - end.Down;
	cap[3].Pos = left + end.Down;
	for (u32 i = 0; i < 4; ++i)
		cap[i].Normal = normal;
}

//! Writes the twelve positions and normals, a float at a time.
void writeVertexSums(const SEndOffsets& start, const SEndOffsets& end,
    const core::vector3df& normal, video::S3DVertex* vertices)
{
	writeCap(start, normal, vertices);
	vertices[4].Pos = start.Position - start.Strip;
	vertices[5].Pos = start.Position + start.Strip;
	vertices[6].Pos = end.Position - end.Strip;
	vertices[7].Pos = end.Position + end.Strip;
	for (u32 i = 4; i < 8; ++i)
		vertices[i].Normal = normal;
	writeCap(end, normal, vertices + 8);
}

//! Writes the positions and normals of one beam's twelve vertices.
/** Each cap corner is its end plus the side offset plus or minus the
downward offset, summed in that order; each normal is the reversed view.
Returns false, writing nothing, when any position would not be finite.
Colours and texture coordinates are left as they are. */
bool writeVertices(const SCameraFrame& frame, const SEndInput& start, const SEndInput& end,
    video::S3DVertex* vertices)
{
	if (writeVerticesFourFloats(frame, start, end, vertices))
		return true;
	const SEndOffsets startOffsets = getEndOffsets(frame, start);
	const SEndOffsets endOffsets = getEndOffsets(frame, end);
	const core::vector3df normal = -frame.View;
	if (isSafe(startOffsets) && isSafe(endOffsets))
	{
		writeVertexSums(startOffsets, endOffsets, normal, vertices); // no sum can overflow
		return true;
	}
	// Huge or non-finite input: the vertices change only if every position is finite.
	video::S3DVertex scratch[BeamVertexCount];
	writeVertexSums(startOffsets, endOffsets, normal, scratch);
	f32 check = 0.f;
	for (const video::S3DVertex& vertex : scratch)
		check += finiteZero(vertex.Pos);
	if (check != 0.f)
		return false;
	for (u32 i = 0; i < BeamVertexCount; ++i)
	{
		vertices[i].Pos = scratch[i].Pos;
		vertices[i].Normal = scratch[i].Normal;
	}
	return true;
}

//! Row i of a matrix dotted with v, in double precision; the engine's
//! matrices keep a row's elements 4 apart.
f64 dotRow(const core::matrix4& m, u32 i, const core::vector3df& v)
{
	return m[i] * static_cast<f64>(v.X) + m[i + 4] * static_cast<f64>(v.Y) +
	       m[i + 8] * static_cast<f64>(v.Z);
}

} // end anonymous namespace

bool writeStraightBeam(const SCameraFrame& frame, const SBeamEnds& beam,
    const core::vector3df& strip, video::S3DVertex* vertices)
{
	const f32 startHalf = beam.StartSize * 0.5f;
	const f32 endHalf = beam.EndSize * 0.5f;
	// Scaled as getStripOffset scales the strip.
	return writeVertices(frame, {beam.Start, startHalf, strip, std::fabs(startHalf)},
	    {beam.End, endHalf, strip, std::fabs(endHalf)}, vertices);
}

bool buildCameraFrame(
    const core::matrix4& viewMatrix, const core::matrix4& projection, SCameraFrame& frame)
{
	// A point's view x, y and depth are its dot products with the rows of the
	// view matrix, plus the translation; the engine's matrices keep a row's
	// elements 4 apart. Taken in double precision, so that no affector's
	// scale can overflow the products.
	const f32* m = viewMatrix.pointer();
	const auto row = [m](u32 i) { return core::vector3d<f64>(m[i], m[i + 4], m[i + 8]); };
	const core::vector3d<f64> x = row(0);
	const core::vector3d<f64> y = row(1);
	const core::vector3d<f64> depth = row(2);
	// A move along side changes neither y nor depth, one along down neither
	// x nor depth: on the screen they point along its axes, and the caps
	// they span lie at one depth, facing the camera.
	core::vector3d<f64> side = y.crossProduct(depth);
	core::vector3d<f64> down = x.crossProduct(depth);
	// To the right and downwards as the projection shows them (its scales
	// are negative in a mirrored picture), so that every triangle keeps its
	// winding on the screen.
	const f32* p = projection.pointer();
	const f64 shownX = side.dotProduct(x) * p[0];
	const f64 shownY = down.dotProduct(y) * p[5];
	if (!(shownX != 0.0 && shownY != 0.0))
		return false; // parallel or zero rows, or a projection without a picture
	if (shownX < 0.0)
		side = -side;
	if (shownY > 0.0)
		down = -down;
	const auto unit = [](const core::vector3d<f64>& v)
	{
		const f64 length = v.getLength();
		return core::vector3df(static_cast<f32>(v.X / length), static_cast<f32>(v.Y / length),
		    static_cast<f32>(v.Z / length));
	};
	const core::vector3df view = unit(depth);
	const core::vector3df unitSide = unit(side);
	const core::vector3df unitDown = unit(down);
	if (finiteZero(view) + finiteZero(unitSide) + finiteZero(unitDown) != 0.f)
		return false;
	frame.View = view;
	frame.Side = unitSide;
	frame.Down = unitDown;
	return true;
}

core::dimension2d<u32> getPictureSize(const video::IVideoDriver& driver)
{
	const core::dimension2d<u32>& target = driver.getCurrentRenderTargetSize();
	const core::dimension2d<u32>& screen = driver.getScreenSize();
	const core::rect<s32>& viewport = driver.getViewPort();
	const core::rect<s32> wholeScreen(
	    0, 0, static_cast<s32>(screen.Width), static_cast<s32>(screen.Height));
	const bool withinTarget = viewport.isValid() && viewport.UpperLeftCorner.X >= 0 &&
	                          viewport.UpperLeftCorner.Y >= 0 &&
	                          viewport.LowerRightCorner.X <= static_cast<s32>(target.Width) &&
	                          viewport.LowerRightCorner.Y <= static_cast<s32>(target.Height);
	// In a render target the window's whole viewport is the one the engine
	// kept from before: it draws into the whole target.
	const bool keptFromWindow = target != screen && viewport == wholeScreen;
	if (!withinTarget || keptFromWindow)
		return target;
	return core::dimension2d<u32>(
	    static_cast<u32>(viewport.getWidth()), static_cast<u32>(viewport.getHeight()));
}

bool buildBeamView(
    const ICameraSceneNode& camera, const core::dimension2d<u32>& pictureSize, SBeamView& view)
{
	const core::matrix4& viewMatrix = camera.getViewMatrix();
	const core::matrix4& projection = camera.getProjectionMatrix();
	if (!buildCameraFrame(viewMatrix, projection, view.Frame))
		return false;
	view.ViewProjection.setbyproduct_nocheck(projection, viewMatrix);
	// Side and Down as the picture shows them, in pixels at unit w. The
	// strip turns by the direction in pixels with x scaled by their ratio,
	// so that its offset, a unit vector of the plane they span, shows at
	// right angles to the beam even where the picture stretches one more
	// than the other.
	const u32 width = pictureSize.Width;
	const u32 height = pictureSize.Height;
	const f64 sideShown = projection[0] * dotRow(viewMatrix, 0, view.Frame.Side) * width;
	const f64 downShown = -projection[5] * dotRow(viewMatrix, 1, view.Frame.Down) * height;
	const f64 stretch = sideShown / downShown;
	view.SideStretch =
	    std::isfinite(stretch) && stretch > 0.0 && std::fabs(stretch - 1.0) > StretchTolerance
	        ? static_cast<f32>(stretch)
	        : 1.f;
	view.PixelAspect = width > 0 && height > 0
	                       ? static_cast<f32>(width) / static_cast<f32>(height) * view.SideStretch
	                       : 1.f;
	view.Frustum = camera.getViewFrustum();
	return true;
}

bool clipLineToFrustum(const SViewFrustum& frustum, core::vector3df& a, core::vector3df& b)
{
	bool missed = false;
	const bool moved =
	    clipToPlanes(std::begin(frustum.planes), std::end(frustum.planes), a, b, missed);
	if (!missed)
		return moved;
	// The line misses the view: its direction comes from the part of the beam
	// in front of the camera.
	const core::plane3df* nearPlane = frustum.planes + SViewFrustum::VF_NEAR_PLANE;
	return clipToPlanes(nearPlane, nearPlane + 1, a, b, missed);
}

core::vector2df getScreenDirection(
    const SBeamView& view, const core::vector3df& a, const core::vector3df& b)
{
	core::vector2df d;
	projectDirection(view, a.X, a.Y, a.Z, b.X, b.Y, b.Z, d.X, d.Y);
	return d;
}

bool isInsideFrustum(const SViewFrustum& frustum, const core::vector3df& p)
{
	for (const core::plane3df& plane : frustum.planes)
		if (plane.getDistanceTo(p) > ClipTolerance) // as clipToPlanes tests each end
			return false;
	return true;
}

core::vector2df getScreenPoint(const SBeamView& view, const core::vector3df& p)
{
	core::vector2df screen;
	projectPoint(view.ViewProjection.pointer(), p.X, p.Y, p.Z, screen.X, screen.Y);
	return screen;
}

core::vector2df getScreenDirectionBetween(
    const SBeamView& view, const core::vector2df& from, const core::vector2df& to)
{
	core::vector2df d;
	directionBetween(view, from.X, from.Y, to.X, to.Y, d.X, d.Y);
	return d;
}

core::vector3df getStripDirection(const SCameraFrame& frame, const core::vector2df& d)
{
	const f32 lengthSq = d.X * d.X + d.Y * d.Y;
	return turnDown(frame, d.X, d.Y, lengthSq, 1.f / std::sqrt(lengthSq));
}

core::vector3df getStripOffset(const core::vector3df& stripDirection, f32 halfSize)
{
	return stripDirection * std::fabs(halfSize);
}

void writeCapVertices(
    const SCameraFrame& frame, const core::vector3df& position, f32 halfSize, video::S3DVertex* cap)
{
	const core::vector3df noStrip;
	writeCap(getEndOffsets(frame, {position, halfSize, noStrip, 0.f}), -frame.View, cap);
}

bool buildBeam(const SBeamView& view, const SBeamEnds& beam, video::S3DVertex* vertices)
{
	core::vector3df a = beam.Start;
	core::vector3df b = beam.End;
	if (view.Frustum)
		clipLineToFrustum(*view.Frustum, a, b);
	return writeStraightBeam(
	    view.Frame, beam, getStripDirection(view.Frame, getScreenDirection(view, a, b)), vertices);
}

} // end namespace beam
} // end namespace scene
} // end namespace irr
