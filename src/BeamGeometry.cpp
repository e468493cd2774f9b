#include "BeamGeometry.h"

#include <cmath>
#include <cstring>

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
//! stays one through every sum.
f32 finiteZero(const core::vector3df& v)
{
	return v.X * 0.f + v.Y * 0.f + v.Z * 0.f;
}

//! Moves the end (ex, ey, ez) onto the plane with normal (nx, ny, nz) along
//! the line from a to b, when the crossing is a finite point.
/** aDistance is the plane's distance of a. Kept out of line: an end moves
on one or two planes of six, and the clipping loop runs faster when only
its tests are in it. */
__attribute__((noinline)) bool moveOntoPlane(f32 nx, f32 ny, f32 nz, f32 aDistance, f32 ax, f32 ay,
    f32 az, f32 bx, f32 by, f32 bz, f32& ex, f32& ey, f32& ez)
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

//! Four floats worked on at once (GCC and Clang vector extension): a
//! matrix column, or a homogeneous point.
using Lanes = f32 __attribute__((vector_size(16)));

//! Column j of a matrix: elements 4j to 4j + 3 in the engine's storage order.
Lanes column(const core::matrix4& m, u32 j)
{
	Lanes c;
	std::memcpy(&c, m.pointer() + 4 * j, sizeof c);
	return c;
}

//! Point q taken through the view and then the projection matrix: x, y, z, w.
/** Lane i is proj[i] * e0 + proj[i + 4] * e1 + proj[i + 8] * e2 + proj[i + 12] * e3
with e = view applied to (q, 1) the same way. */
Lanes project(const core::matrix4& proj, const core::matrix4& view, const core::vector3df& q)
{
	const Lanes eye =
	    column(view, 0) * q.X + column(view, 1) * q.Y + column(view, 2) * q.Z + column(view, 3);
	return column(proj, 0) * eye[0] + column(proj, 1) * eye[1] + column(proj, 2) * eye[2] +
	       column(proj, 3) * eye[3];
}

} // end anonymous namespace

bool buildCameraFrame(const core::vector3df& position, const core::vector3df& target,
    const core::vector3df& up, f32 halfSize, SCameraFrame& frame)
{
	core::vector3df view = target - position;
	const f32 viewLength = std::sqrt(view.dotProduct(view));
	if (!(viewLength > 0.f))
		return false; // the camera looks at its own position
	view *= 1.f / viewLength;

	// Right on the screen; a camera looking along its up vector uses the up
	// vector with x and y exchanged instead.
	core::vector3df side = up.crossProduct(view);
	f32 sideLength = std::sqrt(side.dotProduct(side));
	if (sideLength == 0.f)
	{
		side.set(up.Y, up.X, up.Z);
		sideLength = std::sqrt(side.dotProduct(side));
	}
	if (!(sideLength > 0.f))
		return false;
	side *= 1.f / sideLength;

	// Down on the screen. Built from the unit side so that a zero thickness
	// gives a zero-width beam; its length is the magnitude of the half size
	// whatever the sign, while S carries the sign. Usually side is at right
	// angles to the unit view, so their cross product has length 1 to within
	// rounding and needs no square root; an up vector close to the view, or
	// the exchanged one, leaves a shorter cross product to be normalised.
	core::vector3df down = side.crossProduct(view);
	const f32 downLengthSq = down.dotProduct(down);
	if (!(std::fabs(downLengthSq - 1.f) <= UnitTolerance))
	{
		const f32 downLength = std::sqrt(downLengthSq);
		if (!(downLength > 0.f))
			return false;
		down *= 1.f / downLength;
	}

	frame.View = view;
	frame.S = side * halfSize;
	frame.T = down * std::fabs(halfSize);
	return finiteZero(frame.View) + finiteZero(frame.S) + finiteZero(frame.T) == 0.f;
}

bool clipLineToFrustum(const SViewFrustum& frustum, core::vector3df& a, core::vector3df& b)
{
	// The ends live in locals while clipping, so that no plane has to read
	// them back from memory.
	f32 ax = a.X, ay = a.Y, az = a.Z;
	f32 bx = b.X, by = b.Y, bz = b.Z;
	bool moved = false;
	for (const core::plane3df& plane : frustum.planes)
	{
		const f32 nx = plane.Normal.X;
		const f32 ny = plane.Normal.Y;
		const f32 nz = plane.Normal.Z;
		f32 aDistance = (nx * ax + ny * ay + nz * az) + plane.D;
		if (aDistance > ClipTolerance &&
		    moveOntoPlane(nx, ny, nz, aDistance, ax, ay, az, bx, by, bz, ax, ay, az))
		{
			moved = true;
			aDistance = (nx * ax + ny * ay + nz * az) + plane.D;
		}
		const f32 bDistance = (nx * bx + ny * by + nz * bz) + plane.D;
		if (bDistance > ClipTolerance &&
		    moveOntoPlane(nx, ny, nz, aDistance, ax, ay, az, bx, by, bz, bx, by, bz))
			moved = true;
	}
	a.set(ax, ay, az);
	b.set(bx, by, bz);
	return moved;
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

core::vector2df getScreenDirection(const core::matrix4& proj, const core::matrix4& view,
    const core::vector3df& a, const core::vector3df& b)
{
	const Lanes ha = project(proj, view, a);
	const Lanes hb = project(proj, view, b);
	const f32 fa = ha[3] == 0.f ? 1.f : 1.f / ha[3];
	const f32 fb = hb[3] == 0.f ? 1.f : 1.f / hb[3];
	return core::vector2df(hb[0] * fb - ha[0] * fa, hb[1] * fb - ha[1] * fa);
}

core::vector3df getStripOffset(const SCameraFrame& frame, const core::vector2df& d)
{
	// The clockwise angle phi of d has cos(phi) = d.x / |d| and
	// sin(phi) = -d.y / |d|; T turns by it about the reversed view.
	f32 cosPhi;
	f32 sinPhi;
	const f32 lengthSq = d.X * d.X + d.Y * d.Y;
	if (lengthSq > MinSquare && lengthSq < MaxSquare)
	{
		// The usual case, well inside the range of 32-bit floats.
		const f32 inverse = 1.f / std::sqrt(lengthSq);
		cosPhi = d.X * inverse;
		sinPhi = -d.Y * inverse;
	}
	else
	{
		// Tiny, huge, zero or not finite: in double precision.
		const f64 length = std::sqrt(static_cast<f64>(d.X) * d.X + static_cast<f64>(d.Y) * d.Y);
		if (!(length > 0.0) || std::isinf(length))
			return frame.T;
		cosPhi = static_cast<f32>(d.X / length);
		sinPhi = static_cast<f32>(-d.Y / length);
	}
	return frame.T * cosPhi + frame.T.crossProduct(frame.View) * sinPhi;
}

void setBeamVertices(video::S3DVertex* vertices, const SCameraFrame& frame,
    const core::vector3df& p, const core::vector3df& e, const core::vector3df& r)
{
	// Each corner is a sum from left to right, p + S + T as (p + S) + T, so
	// each shares its first half with a neighbour.
	const core::vector3df& s = frame.S;
	const core::vector3df& t = frame.T;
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

	const core::vector3df normal = -frame.View;
	for (u32 i = 0; i < 12; ++i)
		vertices[i].Normal = normal;
}

} // end namespace beam
} // end namespace scene
} // end namespace irr
