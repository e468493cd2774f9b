#include "BeamGeometry.h"

#include <cmath>
#include <cstddef>
#include <iterator>
#include <limits>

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

//! Radians to degrees, in double precision.
constexpr f64 DegreesPerRadian = 57.29577951308232;

//! Squared lengths between these are safe to take in 32-bit floats.
constexpr f32 MinSquare = 1e-30f;
constexpr f32 MaxSquare = 1e30f;

//! A squared length this close to 1 is taken as the length of a unit vector:
//! normalising it would change each component by less than 1e-6 relative.
constexpr f32 UnitTolerance = 1e-6f;

//! Zero for a vector of finite components, not a number otherwise: a finite
//! value times 0 is a zero, an infinity or a NaN times 0 is a NaN, and a NaN
//! stays one through every sum. Summed over many vectors it tests them all
//! with one comparison and no branch per component.
f32 finiteZero(const core::vector3df& v)
{
	return v.X * 0.f + v.Y * 0.f + v.Z * 0.f;
}

//! Moves the end (ex, ey, ez) onto the plane with normal (nx, ny, nz) along
//! the line from a to b, when the crossing is a finite point.
/** aDistance is the plane's distance of a. An end moves on one or two planes
of six, so the clipping loop keeps only the tests and calls this for the move. */
bool moveOntoPlane(f32 nx, f32 ny, f32 nz, f32 aDistance, f32 ax, f32 ay, f32 az, f32 bx, f32 by,
    f32 bz, f32& ex, f32& ey, f32& ez)
{
	const f32 dx = bx - ax;
	const f32 dy = by - ay;
	const f32 dz = bz - az;
	const f32 along = nx * dx + ny * dy + nz * dz;
	if (along == 0.f)
		return false; // parallel: no crossing to move to
	const f32 t = -aDistance / along;
	const f32 cx = ax + dx * t;
	const f32 cy = ay + dy * t;
	const f32 cz = az + dz * t;
	if (!(std::isfinite(cx) && std::isfinite(cy) && std::isfinite(cz)))
		return false;
	ex = cx;
	ey = cy;
	ez = cz;
	return true;
}

//! Clips the segment a-b against the planes first to last - 1, in place, and
//! returns true when an end moved.
/** Returns false, leaving a and b as they were given, as soon as both ends lie
outside one plane (missed is then true). The ends live in locals while
clipping, so that no plane has to read them back from memory. */
bool clipToPlanes(const core::plane3df* first, const core::plane3df* last, core::vector3df& a,
    core::vector3df& b, bool& missed)
{
	f32 ax = a.X, ay = a.Y, az = a.Z;
	f32 bx = b.X, by = b.Y, bz = b.Z;
	bool moved = false;
	for (const core::plane3df* plane = first; plane != last; ++plane)
	{
		const f32 nx = plane->Normal.X;
		const f32 ny = plane->Normal.Y;
		const f32 nz = plane->Normal.Z;
		const f32 aDistance = (nx * ax + ny * ay + nz * az) + plane->D;
		const f32 bDistance = (nx * bx + ny * by + nz * bz) + plane->D;
		const bool aOutside = aDistance > ClipTolerance;
		const bool bOutside = bDistance > ClipTolerance;
		if (!(aOutside | bOutside))
			continue; // the usual case: both ends inside this plane
		if (aOutside & bOutside)
		{
			missed = true; // the whole line lies outside this plane
			return false;
		}
		// One end outside: it moves onto the plane, the other stays.
		if (aOutside && moveOntoPlane(nx, ny, nz, aDistance, ax, ay, az, bx, by, bz, ax, ay, az))
			moved = true;
		if (bOutside && moveOntoPlane(nx, ny, nz, aDistance, ax, ay, az, bx, by, bz, bx, by, bz))
			moved = true;
	}
	a.set(ax, ay, az);
	b.set(bx, by, bz);
	return moved;
}

//! Ends, thickness and the sums of the corners stay below this magnitude
//! when every end component and the thickness do: each corner adds at most
//! twice the thickness to an end.
constexpr f32 SafeMagnitude = 1e38f;

//! Whether every component of v lies strictly within the safe magnitude
//! (false for a NaN).
bool isSafe(const core::vector3df& v)
{
	return std::fabs(v.X) < SafeMagnitude && std::fabs(v.Y) < SafeMagnitude &&
	       std::fabs(v.Z) < SafeMagnitude;
}

//! Writes the positions and normals of the twelve vertices.
/** Each corner is a sum from left to right, p + S + T as (p + S) + T, so
each shares its first half with a neighbour. The strip spans the whole beam. */
inline void placeBeamEachFloat(video::S3DVertex* vertices, const core::vector3df& p,
    const core::vector3df& e, const core::vector3df& s, const core::vector3df& t,
    const core::vector3df& r, const core::vector3df& normal)
{
	const core::vector3df startRight = p + s;
	const core::vector3df startLeft = p - s;
	const core::vector3df endRight = e + s;
	const core::vector3df endLeft = e - s;
	vertices[0].Pos = startRight + t;
	vertices[1].Pos = startRight - t;
	vertices[2].Pos = startLeft - t;
	vertices[3].Pos = startLeft + t;
	vertices[4].Pos = p - r;
	vertices[5].Pos = p + r;
	vertices[6].Pos = e - r;
	vertices[7].Pos = e + r;
	vertices[8].Pos = endRight + t;
	vertices[9].Pos = endRight - t;
	vertices[10].Pos = endLeft - t;
	vertices[11].Pos = endLeft + t;
	for (u32 i = 0; i < BeamVertexCount; ++i)
		vertices[i].Normal = normal;
}

#if defined(__SSE2__) || defined(_M_X64)

// A vertex's normal follows its position: the position and the normal's x
// are four floats side by side.
static_assert(
    offsetof(video::S3DVertex, Normal) == offsetof(video::S3DVertex, Pos) + 3 * sizeof(f32),
    "the normal follows the position");

//! The sums of placeBeamEachFloat four floats at a time, with SSE2 (which
//! every x86-64 processor has): the same bits in every vertex.
/** A vertex takes one 16-byte store for its position and its normal's x and
one 8-byte store for the normal's y and z, where the code for any processor
takes four (bench/beam_set_bench, 10,000 beams, builds taking turns: 34.4 ns
a beam with that code, 30.4 with this).

The offsets carry -0 as their fourth component, which leaves the normal's x
as it is in every sum (x + -0 is x for every x, -0 included), and a
difference is the sum with the offset's first three components negated,
which IEEE arithmetic gives the same bits. */
void placeBeamFourFloats(video::S3DVertex* vertices, const core::vector3df& p,
    const core::vector3df& e, const core::vector3df& s, const core::vector3df& t,
    const core::vector3df& r, const core::vector3df& normal)
{
	const __m128 start = _mm_setr_ps(p.X, p.Y, p.Z, normal.X);
	const __m128 end = _mm_setr_ps(e.X, e.Y, e.Z, normal.X);
	const __m128 right = _mm_setr_ps(s.X, s.Y, s.Z, -0.f);
	const __m128 up = _mm_setr_ps(t.X, t.Y, t.Z, -0.f);
	const __m128 ahead = _mm_setr_ps(r.X, r.Y, r.Z, -0.f);
	const __m128 negate = _mm_setr_ps(-0.f, -0.f, -0.f, 0.f); // flips the sign of x, y and z
	const __m128 left = _mm_xor_ps(right, negate);
	const __m128 down = _mm_xor_ps(up, negate);
	const __m128 back = _mm_xor_ps(ahead, negate);
	const __m128 startRight = _mm_add_ps(start, right);
	const __m128 startLeft = _mm_add_ps(start, left);
	const __m128 endRight = _mm_add_ps(end, right);
	const __m128 endLeft = _mm_add_ps(end, left);
	const __m128 normalYZ = _mm_setr_ps(normal.Y, normal.Z, 0.f, 0.f);
	const auto write = [normalYZ](video::S3DVertex& vertex, __m128 head)
	{
		_mm_storeu_ps(&vertex.Pos.X, head);
		_mm_storel_pi(reinterpret_cast<__m64*>(&vertex.Normal.Y), normalYZ);
	};
	write(vertices[0], _mm_add_ps(startRight, up));
	write(vertices[1], _mm_add_ps(startRight, down));
	write(vertices[2], _mm_add_ps(startLeft, down));
	write(vertices[3], _mm_add_ps(startLeft, up));
	write(vertices[4], _mm_add_ps(start, back));
	write(vertices[5], _mm_add_ps(start, ahead));
	write(vertices[6], _mm_add_ps(end, back));
	write(vertices[7], _mm_add_ps(end, ahead));
	write(vertices[8], _mm_add_ps(endRight, up));
	write(vertices[9], _mm_add_ps(endRight, down));
	write(vertices[10], _mm_add_ps(endLeft, down));
	write(vertices[11], _mm_add_ps(endLeft, up));
}

#endif

//! Writes the positions and normals of the twelve vertices (see placeBeamEachFloat).
inline void placeBeam(video::S3DVertex* vertices, const core::vector3df& p,
    const core::vector3df& e, const core::vector3df& s, const core::vector3df& t,
    const core::vector3df& r, const core::vector3df& normal)
{
#if defined(__SSE2__) || defined(_M_X64)
	placeBeamFourFloats(vertices, p, e, s, t, r, normal);
#else
	placeBeamEachFloat(vertices, p, e, s, t, r, normal);
#endif
}

//! out[i] = m[i] * x + m[i + 4] * y + m[i + 8] * z + m[i + 12] * w, i = 0..3:
//! the matrix applied to the column (x, y, z, w).
/** Computed in a local first: a local cannot overlap the matrix, which lets
the compiler work on the four rows at once. */
inline void applyToColumn(const f32* m, f32 x, f32 y, f32 z, f32 w, f32* out)
{
	f32 column[4];
	for (u32 i = 0; i < 4; ++i)
		column[i] = m[i] * x + m[i + 4] * y + m[i + 8] * z + m[i + 12] * w;
	for (u32 i = 0; i < 4; ++i)
		out[i] = column[i];
}

//! out = projection * view, a column at a time: column j of the product is
//! the projection applied to column j of the view matrix.
/** Worked out once for all beams of a view, it saves each beam's ends one
matrix each (bench/beam_set_bench, 10,000 beams: 62 ns a beam with both
matrices, 54 with the product; a single beam's render takes as long either
way). The same sums as the engine's CMatrix4::setbyproduct_nocheck, whose
sixteen separate ones make a render 125 ns where this takes 113. */
inline void multiply(const core::matrix4& projection, const core::matrix4& view, core::matrix4& out)
{
	const f32* v = view.pointer();
	f32* m = out.pointer();
	for (u32 j = 0; j < 4; ++j)
		applyToColumn(
		    projection.pointer(), v[4 * j], v[4 * j + 1], v[4 * j + 2], v[4 * j + 3], m + 4 * j);
}

// From here on, the work of the public functions of the same purpose at the
// end of this file, which only call these: internal, so that the compiler may
// build a single beam's view and vertices in one piece (buildBeam) with the
// view's values in registers rather than written out and read back
// (bench/beam_render_bench: 153 ns a render before, 142 after).

//! Segments a-b of up to Width beams side by side, a lane each: the loops
//! over the lanes below are written so that the compiler can work on all
//! lanes at once (four 32-bit floats fill a vector register of SSE, NEON or
//! AltiVec), and each lane holds the same sums as a beam on its own.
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
//! plane of the frustum, so that clipping would move it.
/** The distances are those clipToPlanes works out, term for term. */
template <u32 Width>
inline void findOutside(const SViewFrustum& frustum, const SLanes<Width>& lanes, bool* outside)
{
	u32 out[Width] = {};
	for (const core::plane3df& plane : frustum.planes)
	{
		const f32 nx = plane.Normal.X;
		const f32 ny = plane.Normal.Y;
		const f32 nz = plane.Normal.Z;
		for (u32 k = 0; k < Width; ++k)
		{
			const f32 aDistance =
			    (nx * lanes.AX[k] + ny * lanes.AY[k] + nz * lanes.AZ[k]) + plane.D;
			const f32 bDistance =
			    (nx * lanes.BX[k] + ny * lanes.BY[k] + nz * lanes.BZ[k]) + plane.D;
			out[k] |= static_cast<u32>(aDistance > ClipTolerance) |
			          static_cast<u32>(bDistance > ClipTolerance);
		}
	}
	for (u32 k = 0; k < Width; ++k)
		outside[k] = out[k] != 0;
}

//! The lanes' directions on the screen, x times xScale (see getScreenDirection).
/** Each end goes through the matrix as applyToColumn takes it with w = 1.
Said inline, as is findOutside, since without it the compiler calls it from a
single beam's work (bench/beam_render_bench: 125 ns a render before, 112
after). */
template <u32 Width>
inline void projectDirections(
    const core::matrix4& viewProjection, f32 xScale, const SLanes<Width>& lanes, f32* dx, f32* dy)
{
	const f32* m = viewProjection.pointer();
	for (u32 k = 0; k < Width; ++k)
	{
		const f32 ax = lanes.AX[k], ay = lanes.AY[k], az = lanes.AZ[k];
		const f32 bx = lanes.BX[k], by = lanes.BY[k], bz = lanes.BZ[k];
		const f32 hax = ((m[0] * ax + m[4] * ay) + m[8] * az) + m[12];
		const f32 hay = ((m[1] * ax + m[5] * ay) + m[9] * az) + m[13];
		const f32 haw = ((m[3] * ax + m[7] * ay) + m[11] * az) + m[15];
		const f32 hbx = ((m[0] * bx + m[4] * by) + m[8] * bz) + m[12];
		const f32 hby = ((m[1] * bx + m[5] * by) + m[9] * bz) + m[13];
		const f32 hbw = ((m[3] * bx + m[7] * by) + m[11] * bz) + m[15];
		// 1 / w, and 1 where w is 0: w + 1 is 1 there, and w + 0 is w
		// elsewhere. Without a condition, the compiler works on all lanes.
		const f32 fa = 1.f / (haw + static_cast<f32>(haw == 0.f));
		const f32 fb = 1.f / (hbw + static_cast<f32>(hbw == 0.f));
		dx[k] = (hbx * fb - hax * fa) * xScale;
		dy[k] = hby * fb - hay * fa;
	}
}

//! See getStripDirection; lengthSq is x * x + y * y and inverse is
//! 1 / sqrt(lengthSq), worked out beforehand (for all lanes at once).
inline core::vector3df turnDown(const SBeamView& view, f32 x, f32 y, f32 lengthSq, f32 inverse)
{
	// The clockwise angle phi of d has cos(phi) = d.x / |d| and
	// sin(phi) = -d.y / |d|; Down turns by it about the reversed view.
	f32 cosPhi;
	f32 sinPhi;
	if (lengthSq > MinSquare && lengthSq < MaxSquare)
	{
		// The usual case, well inside the range of 32-bit floats.
		cosPhi = x * inverse;
		sinPhi = -y * inverse;
	}
	else
	{
		// Tiny, huge, zero or not finite: in double precision.
		const f64 length = std::sqrt(static_cast<f64>(x) * x + static_cast<f64>(y) * y);
		if (!(length > 0.0) || std::isinf(length))
			return view.Frame.Down;
		cosPhi = static_cast<f32>(x / length);
		sinPhi = static_cast<f32>(-y / length);
	}
	// Down x View is -Side: Down is Side x View, and Side is a unit vector
	// at right angles to the unit View.
	return view.Frame.Down * cosPhi - view.Frame.Side * sinPhi;
}

//! See buildCameraFrame.
inline bool makeCameraFrame(const core::vector3df& position, const core::vector3df& target,
    const core::vector3df& up, SCameraFrame& frame)
{
	core::vector3df view = target - position;
	// Right on the screen; a camera looking along its up vector uses the up
	// vector with x and y exchanged instead. Taken from the view before it
	// is normalised, which changes only its length, so that both square
	// roots can be worked out side by side.
	core::vector3df side = up.crossProduct(view);
	const f32 viewLength = std::sqrt(view.dotProduct(view));
	f32 sideLength = std::sqrt(side.dotProduct(side));
	if (!(viewLength > 0.f))
		return false; // the camera looks at its own position
	view *= 1.f / viewLength;
	if (!(sideLength <= std::numeric_limits<f32>::max()))
	{
		// Up vector and view so long that their product overflows: take it
		// from the unit view after all.
		side = up.crossProduct(view);
		sideLength = std::sqrt(side.dotProduct(side));
	}
	if (sideLength == 0.f)
	{
		side.set(up.Y, up.X, up.Z);
		sideLength = std::sqrt(side.dotProduct(side));
	}
	if (!(sideLength > 0.f))
		return false;
	side *= 1.f / sideLength;

	// Down on the screen. Usually side is at right angles to the unit view,
	// so their cross product has length 1 to within rounding and needs no
	// square root; an up vector close to the view, or the exchanged one,
	// leaves a shorter cross product to be normalised.
	core::vector3df down = side.crossProduct(view);
	const f32 downLengthSq = down.dotProduct(down);
	if (!(std::fabs(downLengthSq - 1.f) <= UnitTolerance))
	{
		const f32 downLength = std::sqrt(downLengthSq);
		if (!(downLength > 0.f))
			return false;
		down *= 1.f / downLength;
	}

	if (finiteZero(view) + finiteZero(side) + finiteZero(down) != 0.f)
		return false;
	frame.View = view;
	frame.Side = side;
	frame.Down = down;
	return true;
}

//! See buildBeamView.
inline bool makeBeamView(const ICameraSceneNode& camera, const core::rect<s32>& viewport,
    SBeamView& view, bool manyBeams)
{
	multiply(camera.getProjectionMatrix(), camera.getViewMatrix(), view.ViewProjection);
	const s32 width = viewport.getWidth();
	const s32 height = viewport.getHeight();
	view.PixelAspect =
	    width > 0 && height > 0 ? static_cast<f32>(width) / static_cast<f32>(height) : 1.f;
	view.Frustum = camera.getViewFrustum();
	view.TestsPlanesFirst = manyBeams;
	// The frame last, after the calls to the camera for the rest: its chain of
	// square roots and divisions then runs on while the beam's own work
	// begins, where before the calls it held them up (bench/beam_render_bench:
	// 127 ns a render with the frame first, 112 with it last).
	return makeCameraFrame(
	    camera.getAbsolutePosition(), camera.getTarget(), camera.getUpVector(), view.Frame);
}

//! Writes the positions and normals of one beam's twelve vertices, given the
//! unit direction of its strip (see buildBeamVertices).
bool placeBeamVertices(const SBeamView& view, const core::vector3df& start,
    const core::vector3df& end, f32 size, const core::vector3df& strip, video::S3DVertex* vertices)
{
	// Half a thickness to the right, downwards and across the beam. The side
	// offset carries the thickness's sign, the others only its magnitude.
	const f32 halfSize = size * 0.5f;
	const f32 reach = std::fabs(halfSize);
	const core::vector3df s = view.Frame.Side * halfSize;
	const core::vector3df t = view.Frame.Down * reach;
	const core::vector3df r = strip * reach;
	const core::vector3df normal = -view.Frame.View;
	if (isSafe(start) && isSafe(end) && reach < SafeMagnitude)
	{
		placeBeam(vertices, start, end, s, t, r, normal); // the usual case: no sum can overflow
		return true;
	}
	// Huge or non-finite input: the vertices change only if every position is finite.
	video::S3DVertex scratch[BeamVertexCount];
	placeBeam(scratch, start, end, s, t, r, normal);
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

//! How many beams ahead of the one being placed the vertices are asked for
//! (see buildGroup).
constexpr u32 PrefetchDistance = 8;

//! buildBeamsVertices for 1 to Width beams, a lane each.
/** The clipping and the vertices go a beam at a time; what lies on the way
from the ends to the strip's turn (the plane test, the projection of both
ends, the divisions and the square root) goes a lane at a time, so that the
compiler works on the lanes at once, or at least one beam's chain of
divisions overlaps the next one's. A single beam takes one lane. arrayCount
is the number of beams whose vertices follow from vertices on, this group's
and those after it. */
template <u32 Width>
void buildGroup(const SBeamView& view, const SBeamEnds* beams, u32 count, u32 arrayCount,
    video::S3DVertex* vertices, bool* built)
{
	// The beam's direction on the screen, from the part of it in view, in
	// pixels. Spare lanes repeat the last beam and are left unused.
	SLanes<Width> lanes;
	for (u32 k = 0; k < Width; ++k)
	{
		const SBeamEnds& beam = beams[k < count ? k : count - 1];
		lanes.set(k, beam.Start, beam.End);
	}
	if (view.Frustum)
	{
		bool outside[Width];
		if (view.TestsPlanesFirst)
			findOutside(*view.Frustum, lanes, outside);
		for (u32 k = 0; k < count; ++k)
		{
			if (view.TestsPlanesFirst && !outside[k])
				continue;
			core::vector3df a(lanes.AX[k], lanes.AY[k], lanes.AZ[k]);
			core::vector3df b(lanes.BX[k], lanes.BY[k], lanes.BZ[k]);
			clipLineToFrustum(*view.Frustum, a, b);
			lanes.set(k, a, b);
		}
	}
	f32 dx[Width];
	f32 dy[Width];
	projectDirections(view.ViewProjection, view.PixelAspect, lanes, dx, dy);
	f32 lengthSq[Width];
	for (u32 k = 0; k < Width; ++k)
		lengthSq[k] = dx[k] * dx[k] + dy[k] * dy[k];
	// On all lanes at once where the compiler knows that std::sqrt need not
	// set errno (the library is built so with GCC and Clang); a lane at a
	// time elsewhere, with the same results.
	f32 inverse[Width];
	for (u32 k = 0; k < Width; ++k)
		inverse[k] = 1.f / std::sqrt(lengthSq[k]);

	for (u32 k = 0; k < count; ++k)
	{
#if defined(__SSE2__) || defined(_M_X64)
		// On x86 the cache lines of a beam a few ahead are asked for before
		// this one's vertices are written, so that they arrive meanwhile: a
		// vertex array larger than the cache would otherwise wait for each
		// line. bench/beam_set_bench side_by_side/10000, where the other ways
		// of drawing push the set's vertices out of the cache between its
		// frames, two runs: 45.9 and 43.7 ns a beam without, 42.4 and 40.9
		// with; the set drawn on its own, its vertices in the cache, takes 1
		// to 2.3 ns a beam more. Each line of that beam is asked for once,
		// from its first vertex on, so that no address lies past the array.
		// Written here rather than in a function of its own, which GCC takes
		// for one without effect and leaves out.
		if (k + PrefetchDistance < arrayCount)
		{
			constexpr u32 CacheLine = 64;
			const char* ahead =
			    reinterpret_cast<const char*>(vertices + BeamVertexCount * (k + PrefetchDistance));
			for (u32 offset = 0; offset < BeamVertexCount * sizeof(video::S3DVertex);
			     offset += CacheLine)
				_mm_prefetch(ahead + offset, _MM_HINT_T0);
		}
#endif
		const SBeamEnds& beam = beams[k];
		built[k] = placeBeamVertices(view, beam.Start, beam.End, beam.Size,
		    turnDown(view, dx[k], dy[k], lengthSq[k], inverse[k]), vertices + BeamVertexCount * k);
	}
}

} // end anonymous namespace

bool buildCameraFrame(const core::vector3df& position, const core::vector3df& target,
    const core::vector3df& up, SCameraFrame& frame)
{
	return makeCameraFrame(position, target, up, frame);
}

bool buildBeamView(const ICameraSceneNode& camera, const core::rect<s32>& viewport, SBeamView& view,
    bool manyBeams)
{
	return makeBeamView(camera, viewport, view, manyBeams);
}

bool buildBeamVertices(const SBeamView& view, const core::vector3df& start,
    const core::vector3df& end, f32 size, video::S3DVertex* vertices)
{
	const SBeamEnds beam{start, end, size};
	bool built = false;
	buildGroup<1>(view, &beam, 1, 1, vertices, &built);
	return built;
}

void buildBeamsVertices(const SBeamView& view, const SBeamEnds* beams, u32 count,
    video::S3DVertex* vertices, bool* built)
{
	// Thirty-two lanes: the work of a group that does not grow with its lanes
	// (reading the view, the chain of divisions and square roots before the
	// first vertex) is shared by more beams. bench/beam_set_bench, 10,000
	// beams, builds of each width taking turns: 37.6 ns a beam with eight
	// lanes, 35.7 with sixteen, 35.2 with thirty-two and 35.3 with sixty-four
	// (earlier, before the square roots went on all lanes: 54 ns a beam one
	// at a time, 44 four at a time).
	constexpr u32 Width = 32;
	for (u32 first = 0; first < count; first += Width)
	{
		const u32 group = count - first < Width ? count - first : Width;
		buildGroup<Width>(view, beams + first, group, count - first,
		    vertices + BeamVertexCount * first, built + first);
	}
}

bool buildBeam(const ICameraSceneNode& camera, const core::rect<s32>& viewport,
    const core::vector3df& start, const core::vector3df& end, f32 size, video::S3DVertex* vertices)
{
	SBeamView view;
	return makeBeamView(camera, viewport, view, false) &&
	       buildBeamVertices(view, start, end, size, vertices);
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

f64 getDirectionAngle(f32 x, f32 y)
{
	if (y == 0.f)
		return x < 0.f ? 180.0 : 0.0;
	if (x == 0.f)
		return y < 0.f ? 90.0 : 270.0;

	const f32 lengthSq = x * x + y * y;
	f64 length = std::sqrt(lengthSq);
	if (!(length > 0.0) || std::isinf(length)) // squares out of 32-bit range
		length = std::sqrt(static_cast<f64>(x) * x + static_cast<f64>(y) * y);
	const f64 k = y / length;
	const f64 g = std::atan(std::sqrt(std::fmax(0.0, 1.0 - k * k)) / k) * DegreesPerRadian;

	if (x > 0.f && y > 0.f)
	{
		// A y tiny against x makes g round to exactly 90: the angle is then a
		// full turn, which is 0.
		const f64 angle = g + 270.0;
		return angle < 360.0 ? angle : 0.0;
	}
	if (x > 0.f)
		return g + 90.0;
	return y < 0.f ? 90.0 - g : 270.0 - g;
}

core::vector2df getScreenDirection(
    const core::matrix4& viewProjection, const core::vector3df& a, const core::vector3df& b)
{
	SLanes<1> lanes;
	lanes.set(0, a, b);
	core::vector2df d;
	projectDirections(viewProjection, 1.f, lanes, &d.X, &d.Y);
	return d;
}

core::vector3df getStripDirection(const SBeamView& view, const core::vector2df& d)
{
	const f32 lengthSq = d.X * d.X + d.Y * d.Y;
	return turnDown(view, d.X, d.Y, lengthSq, 1.f / std::sqrt(lengthSq));
}

} // end namespace beam
} // end namespace scene
} // end namespace irr
