#include "BeamGeometry.h"

#include <cmath>
#include <cstddef>
#include <iterator>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace irr
{
namespace scene
{
namespace beam
{

namespace
{

//! How far outside a frustum plane an end must lie before it is moved.
constexpr f32 ClipTolerance = 1e-6f;

//! Squared lengths between these are safe to take in 32-bit floats.
constexpr f32 MinSquare = 1e-30f;
constexpr f32 MaxSquare = 1e30f;

//! Ends and offsets below this magnitude cannot overflow: a vertex is an end
//! plus at most two offsets.
constexpr f32 SafeMagnitude = 1e38f;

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
// Step 3: the direction on the screen. Written on plain floats so that the
// loops over lanes below take the very same sums as a beam on its own.

//! A point's normalised device x and y: the point through the matrix m,
//! divided by its w, or undivided where w is exactly 0.
inline void projectPoint(const f32* m, f32 x, f32 y, f32 z, f32& screenX, f32& screenY)
{
	const f32 hx = ((m[0] * x + m[4] * y) + m[8] * z) + m[12];
	const f32 hy = ((m[1] * x + m[5] * y) + m[9] * z) + m[13];
	const f32 hw = ((m[3] * x + m[7] * y) + m[11] * z) + m[15];
	// w + 1 is 1 where w is 0 and w + 0 is w elsewhere: no branch, so that
	// lanes can run together.
	const f32 inverseW = 1.f / (hw + static_cast<f32>(hw == 0.f));
	screenX = hx * inverseW;
	screenY = hy * inverseW;
}

//! The direction from the screen point (sax, say) to (sbx, sby), in pixels.
inline void directionBetween(
    const SBeamView& view, f32 sax, f32 say, f32 sbx, f32 sby, f32& dx, f32& dy)
{
	dx = (sbx - sax) * view.PixelAspect;
	dy = sby - say;
}

//! The direction from (ax, ay, az) to (bx, by, bz) on the screen, in pixels.
inline void projectDirection(
    const SBeamView& view, f32 ax, f32 ay, f32 az, f32 bx, f32 by, f32 bz, f32& dx, f32& dy)
{
	const f32* m = view.ViewProjection.pointer();
	f32 sax, say, sbx, sby;
	projectPoint(m, ax, ay, az, sax, say);
	projectPoint(m, bx, by, bz, sbx, sby);
	directionBetween(view, sax, say, sbx, sby, dx, dy);
}

// ---------------------------------------------------------------------------
// Step 4: the strip's turn.

//! See getStripDirection; lengthSq is x * x + y * y and inverse is
//! 1 / sqrt(lengthSq), taken beforehand so that lanes take them together.
inline core::vector3df turnDown(const SCameraFrame& frame, f32 x, f32 y, f32 lengthSq, f32 inverse)
{
	// The clockwise angle phi of d has cos(phi) = d.x / |d| and
	// sin(phi) = -d.y / |d|; Down turns by it about the reversed view.
	f32 cosPhi;
	f32 sinPhi;
	if (lengthSq > MinSquare && lengthSq < MaxSquare)
	{
		cosPhi = x * inverse;
		sinPhi = -y * inverse;
	}
	else
	{
		// Tiny, huge, zero or not finite: in double precision.
		const f64 length = std::sqrt(static_cast<f64>(x) * x + static_cast<f64>(y) * y);
		if (!(length > 0.0) || std::isinf(length))
			return frame.Down;
		cosPhi = static_cast<f32>(x / length);
		sinPhi = static_cast<f32>(-y / length);
	}
	// Down x View is -Side: Down is Side x View, and Side is a unit vector
	// at right angles to the unit View.
	return frame.Down * cosPhi - frame.Side * sinPhi;
}

// ---------------------------------------------------------------------------
// Step 5: the twelve vertices.

//! An end as the vertex writers take it. The strip's offset is a direction
//! times a scale, so that a straight beam's is formed where it is summed: a
//! vector written just before and read back whole would wait for its floats
//! to reach memory one by one.
struct SEndInput
{
	const core::vector3df& Position;
	f32 HalfSize;
	const core::vector3df& StripDirection;
	f32 StripScale;
};

//! One end with the three offsets its vertices lie at.
struct SEndOffsets
{
	core::vector3df Position;
	//! Along the frame's Side: the cap's right minus its left half.
	core::vector3df Side;
	//! Along the frame's Down: the cap's lower minus its upper half.
	core::vector3df Down;
	//! The strip's offset (SBeamVertexEnd::StripOffset).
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

#if defined(__SSE2__) || defined(_M_X64)

// A vertex's normal follows its position: the position and the normal's x
// are four floats side by side.
static_assert(
    offsetof(video::S3DVertex, Normal) == offsetof(video::S3DVertex, Pos) + 3 * sizeof(f32),
    "the normal follows the position");

//! writeVertexSums four floats at a time with SSE2, which every x86-64
//! processor has: it pays in a frame of many beams, with the same bits.
/** Returns false, writing nothing, where a sum might overflow (see isSafe).
A vertex takes one 16-byte store for its position and its normal's x, and
one 8-byte store for the normal's y and z. The offsets carry -0 as their
fourth float, which leaves the normal's x as it is (x + -0 is x for every x),
and a difference is the sum with the offset's sign flipped, which IEEE
arithmetic rounds the same. Each offset is a vector times a scale, a float
at a time, as getEndOffsets takes it. */
bool writeVertexSumsSse2(const SCameraFrame& frame, const SEndInput& start, const SEndInput& end,
    video::S3DVertex* vertices)
{
	const __m128 signBits = _mm_set1_ps(-0.f);
	const __m128 signOfW = _mm_setr_ps(0.f, 0.f, 0.f, -0.f);
	const __m128 flipSign = _mm_xor_ps(signBits, signOfW); // of x, y and z
	const __m128 safeMagnitude = _mm_set1_ps(SafeMagnitude);
	const auto load = [](const core::vector3df& v, f32 w) { return _mm_setr_ps(v.X, v.Y, v.Z, w); };
	const auto magnitude = [signBits](__m128 v) { return _mm_andnot_ps(signBits, v); };
	const __m128 side = load(frame.Side, 0.f);
	const __m128 down = load(frame.Down, 0.f);
	const f32 normalX = -frame.View.X;

	struct SEndVectors
	{
		__m128 Position, Side, Down, Strip;
	};
	const auto toVectors = [&](const SEndInput& e)
	{
		const __m128 halfSize = _mm_set1_ps(e.HalfSize);
		const __m128 strip = _mm_mul_ps(load(e.StripDirection, 0.f), _mm_set1_ps(e.StripScale));
		return SEndVectors{load(e.Position, normalX),
		    _mm_or_ps(_mm_mul_ps(side, halfSize), signOfW),
		    _mm_or_ps(_mm_mul_ps(down, magnitude(halfSize)), signOfW), _mm_or_ps(strip, signOfW)};
	};
	const SEndVectors ends[2] = {toVectors(start), toVectors(end)};
	// The normal's x in the positions and the fourth floats of the offsets are safe.
	const auto isBelow = [&](__m128 v) { return _mm_cmplt_ps(magnitude(v), safeMagnitude); };
	const auto isSafe = [&](const SEndVectors& e)
	{
		return _mm_and_ps(_mm_and_ps(isBelow(e.Position), isBelow(e.Side)),
		    _mm_and_ps(isBelow(e.Down), isBelow(e.Strip)));
	};
	const __m128 safe = _mm_and_ps(isSafe(ends[0]), isSafe(ends[1]));
	if (_mm_movemask_ps(safe) != 0xF)
		return false;

	const __m128 normalYZ = _mm_setr_ps(-frame.View.Y, -frame.View.Z, 0.f, 0.f);
	const auto write = [normalYZ](video::S3DVertex& vertex, __m128 positionAndNormalX)
	{
		_mm_storeu_ps(&vertex.Pos.X, positionAndNormalX);
		_mm_storel_pi(reinterpret_cast<__m64*>(&vertex.Normal.Y), normalYZ);
	};
	// A cap from cap on, and the end's two strip vertices from strip on.
	const auto writeEnd = [&](const SEndVectors& e, video::S3DVertex* cap, video::S3DVertex* strip)
	{
		const __m128 up = _mm_xor_ps(e.Down, flipSign);
		const __m128 right = _mm_add_ps(e.Position, e.Side);
		const __m128 left = _mm_add_ps(e.Position, _mm_xor_ps(e.Side, flipSign));
		write(cap[0], _mm_add_ps(right, e.Down));
		write(cap[1], _mm_add_ps(right, up));
		write(cap[2], _mm_add_ps(left, up));
		write(cap[3], _mm_add_ps(left, e.Down));
		write(strip[0], _mm_add_ps(e.Position, _mm_xor_ps(e.Strip, flipSign)));
		write(strip[1], _mm_add_ps(e.Position, e.Strip));
	};
	writeEnd(ends[0], vertices, vertices + 4);
	writeEnd(ends[1], vertices + 8, vertices + 6);
	return true;
}

#endif

//! See writeBeamVertices.
bool writeVertices(const SCameraFrame& frame, const SEndInput& start, const SEndInput& end,
    video::S3DVertex* vertices)
{
#if defined(__SSE2__) || defined(_M_X64)
	if (writeVertexSumsSse2(frame, start, end, vertices))
		return true;
#endif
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

//! Step 5 for a straight beam whose strip has the given unit direction.
bool writeStraightBeam(const SCameraFrame& frame, const SBeamEnds& beam,
    const core::vector3df& strip, video::S3DVertex* vertices)
{
	const f32 startHalf = beam.StartSize * 0.5f;
	const f32 endHalf = beam.EndSize * 0.5f;
	// Scaled as getStripOffset scales the strip.
	return writeVertices(frame, {beam.Start, startHalf, strip, std::fabs(startHalf)},
	    {beam.End, endHalf, strip, std::fabs(endHalf)}, vertices);
}

// ---------------------------------------------------------------------------
// Steps 2 to 5 for several beams side by side, a lane each: each loop over
// the lanes is one the compiler can run on four lanes at once, with the same
// sums as a beam on its own.

//! The ends of Width beams, one float array per coordinate.
template <u32 Width> struct SLanes
{
	f32 AX[Width], AY[Width], AZ[Width];
	f32 BX[Width], BY[Width], BZ[Width];

	void set(u32 k, const core::vector3df& a, const core::vector3df& b)
	{
		AX[k] = a.X;
		AY[k] = a.Y;
		AZ[k] = a.Z;
		BX[k] = b.X;
		BY[k] = b.Y;
		BZ[k] = b.Z;
	}
};

//! Which lanes have an end more than the clipping tolerance outside some
//! plane, the only ones clipping would move: most beams of a scene lie in view.
template <u32 Width>
void findOutside(const SViewFrustum& frustum, const SLanes<Width>& lanes, bool* outside)
{
	u32 out[Width] = {};
	for (const core::plane3df& plane : frustum.planes)
	{
		const core::vector3df& n = plane.Normal;
		for (u32 k = 0; k < Width; ++k)
		{
			const f32 aDistance =
			    (lanes.AX[k] * n.X + lanes.AY[k] * n.Y + lanes.AZ[k] * n.Z) + plane.D;
			const f32 bDistance =
			    (lanes.BX[k] * n.X + lanes.BY[k] * n.Y + lanes.BZ[k] * n.Z) + plane.D;
			out[k] |= static_cast<u32>(aDistance > ClipTolerance) |
			          static_cast<u32>(bDistance > ClipTolerance);
		}
	}
	for (u32 k = 0; k < Width; ++k)
		outside[k] = out[k] != 0;
}

//! Steps 2 to 4 for Width beams at once: the strip's unit direction of each.
template <u32 Width>
void findStripDirections(const SBeamView& view, const SBeamEnds* beams, core::vector3df* strips)
{
	SLanes<Width> lanes;
	for (u32 k = 0; k < Width; ++k)
		lanes.set(k, beams[k].Start, beams[k].End);
	if (view.Frustum)
	{
		bool outside[Width];
		findOutside(*view.Frustum, lanes, outside);
		for (u32 k = 0; k < Width; ++k)
		{
			if (!outside[k])
				continue;
			core::vector3df a = beams[k].Start;
			core::vector3df b = beams[k].End;
			clipLineToFrustum(*view.Frustum, a, b);
			lanes.set(k, a, b);
		}
	}
	f32 dx[Width], dy[Width], lengthSq[Width], inverse[Width];
	for (u32 k = 0; k < Width; ++k)
		projectDirection(view, lanes.AX[k], lanes.AY[k], lanes.AZ[k], lanes.BX[k], lanes.BY[k],
		    lanes.BZ[k], dx[k], dy[k]);
	for (u32 k = 0; k < Width; ++k)
		lengthSq[k] = dx[k] * dx[k] + dy[k] * dy[k];
	for (u32 k = 0; k < Width; ++k)
		inverse[k] = 1.f / std::sqrt(lengthSq[k]);
	for (u32 k = 0; k < Width; ++k)
		strips[k] = turnDown(view.Frame, dx[k], dy[k], lengthSq[k], inverse[k]);
}

//! Beams a group of lanes holds: the narrowest that keeps the gain in a
//! frame of many beams.
constexpr u32 LaneWidth = 16;

//! Row i of a matrix dotted with v, in double precision; the engine's
//! matrices keep a row's elements 4 apart.
f64 dotRow(const core::matrix4& m, u32 i, const core::vector3df& v)
{
	return m[i] * static_cast<f64>(v.X) + m[i + 4] * static_cast<f64>(v.Y) +
	       m[i + 8] * static_cast<f64>(v.Z);
}

} // end anonymous namespace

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
	// Side and Down shown in pixels at unit w: x per unit of Side, y per unit
	// of Down. The strip turns by the direction in pixels with x scaled by
	// their ratio, so that its offset, a unit vector of the plane they span,
	// shows at right angles to the beam even where the picture stretches one
	// more than the other; with a camera whose aspect is the picture's, they
	// are equal.
	const f64 width = pictureSize.Width;
	const f64 height = pictureSize.Height;
	const f64 sideShown = projection[0] * dotRow(viewMatrix, 0, view.Frame.Side) * width;
	const f64 downShown = -projection[5] * dotRow(viewMatrix, 1, view.Frame.Down) * height;
	const f64 aspect = width > 0.0 && height > 0.0 ? width / height * (sideShown / downShown) : 1.0;
	view.PixelAspect = std::isfinite(aspect) && aspect > 0.0 ? static_cast<f32>(aspect) : 1.f;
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

bool writeBeamVertices(const SCameraFrame& frame, const SBeamVertexEnd& start,
    const SBeamVertexEnd& end, video::S3DVertex* vertices)
{
	// A scale of 1 leaves each offset as it is.
	return writeVertices(frame, {start.Position, start.HalfSize, start.StripOffset, 1.f},
	    {end.Position, end.HalfSize, end.StripOffset, 1.f}, vertices);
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

void buildBeamList(const SBeamView& view, const SBeamEnds* beams, u32 count,
    video::S3DVertex* vertices, bool* built)
{
	u32 i = 0;
	for (; i + LaneWidth <= count; i += LaneWidth)
	{
		core::vector3df strips[LaneWidth];
		findStripDirections<LaneWidth>(view, beams + i, strips);
		for (u32 k = 0; k < LaneWidth; ++k)
			built[i + k] = writeStraightBeam(
			    view.Frame, beams[i + k], strips[k], vertices + BeamVertexCount * (i + k));
	}
	for (; i < count; ++i)
		built[i] = buildBeam(view, beams[i], vertices + BeamVertexCount * i);
}

} // end namespace beam
} // end namespace scene
} // end namespace irr
