#include "BeamGeometry.h"

#include <cmath>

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

bool isFinite(const core::vector3df& v)
{
	return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z);
}

//! Moves end onto the plane along the line from a to b, when that is a finite point.
bool moveOntoPlane(const core::plane3df& plane, const core::vector3df& a, const core::vector3df& b,
    core::vector3df& end)
{
	const core::vector3df delta = b - a;
	const f32 along = plane.Normal.dotProduct(delta);
	if (along == 0.f)
		return false; // parallel: no crossing to move to
	const f32 t = -(plane.Normal.dotProduct(a) + plane.D) / along;
	const core::vector3df crossing = a + delta * t;
	if (!isFinite(crossing))
		return false;
	end = crossing;
	return true;
}

//! The x, y and w of point q taken through the view and then the projection matrix.
void project(const core::matrix4& proj, const core::matrix4& view, const core::vector3df& q, f32& x,
    f32& y, f32& w)
{
	f32 eye[4];
	for (u32 i = 0; i < 4; ++i)
		eye[i] = view[i] * q.X + view[i + 4] * q.Y + view[i + 8] * q.Z + view[i + 12];
	x = proj[0] * eye[0] + proj[4] * eye[1] + proj[8] * eye[2] + proj[12] * eye[3];
	y = proj[1] * eye[0] + proj[5] * eye[1] + proj[9] * eye[2] + proj[13] * eye[3];
	w = proj[3] * eye[0] + proj[7] * eye[1] + proj[11] * eye[2] + proj[15] * eye[3];
}

} // end anonymous namespace

bool buildCameraFrame(const core::vector3df& position, const core::vector3df& target,
    const core::vector3df& up, f32 halfSize, SCameraFrame& frame)
{
	core::vector3df view = target - position;
	const f32 viewLength = view.getLength();
	if (!(viewLength > 0.f))
		return false; // the camera looks at its own position
	view *= 1.f / viewLength;

	// Right on the screen; a camera looking along its up vector uses the up
	// vector with x and y exchanged instead.
	core::vector3df side = up.crossProduct(view);
	if (side.getLength() == 0.f)
		side.set(up.Y, up.X, up.Z);
	const f32 sideLength = side.getLength();
	if (!(sideLength > 0.f))
		return false;
	side *= 1.f / sideLength;

	// Down on the screen. Built from the unit side so that a zero thickness
	// gives a zero-width beam; its length is the magnitude of the half size
	// whatever the sign, while S carries the sign.
	core::vector3df down = side.crossProduct(view);
	const f32 downLength = down.getLength();
	if (!(downLength > 0.f))
		return false;
	down *= 1.f / downLength;

	frame.View = view;
	frame.S = side * halfSize;
	frame.T = down * std::fabs(halfSize);
	return isFinite(frame.View) && isFinite(frame.S) && isFinite(frame.T);
}

bool clipLineToFrustum(const SViewFrustum& frustum, core::vector3df& a, core::vector3df& b)
{
	bool moved = false;
	for (const core::plane3df& plane : frustum.planes)
	{
		if (plane.Normal.dotProduct(a) + plane.D > ClipTolerance)
			moved |= moveOntoPlane(plane, a, b, a);
		if (plane.Normal.dotProduct(b) + plane.D > ClipTolerance)
			moved |= moveOntoPlane(plane, a, b, b);
	}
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

	if (x > 0.f)
		return y > 0.f ? g + 270.0 : g + 90.0;
	return y < 0.f ? 90.0 - g : 270.0 - g;
}

core::vector2df getScreenDirection(const core::matrix4& proj, const core::matrix4& view,
    const core::vector3df& a, const core::vector3df& b)
{
	f32 ax, ay, aw, bx, by, bw;
	project(proj, view, a, ax, ay, aw);
	project(proj, view, b, bx, by, bw);
	const f32 fa = aw == 0.f ? 1.f : 1.f / aw;
	const f32 fb = bw == 0.f ? 1.f : 1.f / bw;
	return core::vector2df(bx * fb - ax * fa, by * fb - ay * fa);
}

core::vector3df getStripOffset(const SCameraFrame& frame, const core::vector2df& d)
{
	// The clockwise angle phi of d has cos(phi) = d.x / |d| and
	// sin(phi) = -d.y / |d|; T turns by it about the reversed view.
	const f64 length = std::sqrt(static_cast<f64>(d.X) * d.X + static_cast<f64>(d.Y) * d.Y);
	if (!(length > 0.0) || std::isinf(length))
		return frame.T;
	const f32 cosPhi = static_cast<f32>(d.X / length);
	const f32 sinPhi = static_cast<f32>(-d.Y / length);
	return frame.T * cosPhi + frame.T.crossProduct(frame.View) * sinPhi;
}

void setBeamVertices(video::S3DVertex* vertices, const SCameraFrame& frame,
    const core::vector3df& p, const core::vector3df& e, const core::vector3df& r)
{
	const core::vector3df& s = frame.S;
	const core::vector3df& t = frame.T;

	vertices[0].Pos = p + s + t;
	vertices[1].Pos = p + s - t;
	vertices[2].Pos = p - s - t;
	vertices[3].Pos = p - s + t;

	vertices[4].Pos = p - r;
	vertices[5].Pos = p + r;
	vertices[6].Pos = e - r;
	vertices[7].Pos = e + r;

	vertices[8].Pos = e + s + t;
	vertices[9].Pos = e + s - t;
	vertices[10].Pos = e - s - t;
	vertices[11].Pos = e - s + t;

	const core::vector3df normal = -frame.View;
	for (u32 i = 0; i < 12; ++i)
		vertices[i].Normal = normal;
}

} // end namespace beam
} // end namespace scene
} // end namespace irr
