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

//! Signed distance of q from the plane; positive outside the view volume.
f32 planeDistance(const core::plane3df& plane, const core::vector3df& q)
{
	return plane.Normal.dotProduct(q) + plane.D;
}

//! Moves end onto the plane along the line from a to b, when the crossing is a
//! finite point. aDistance is the plane's distance of a.
bool moveOntoPlane(const core::plane3df& plane, f32 aDistance, const core::vector3df& a,
    const core::vector3df& b, core::vector3df& end)
{
	const core::vector3df ab = b - a;
	const f32 along = plane.Normal.dotProduct(ab);
	if (along == 0.f)
		return false; // parallel: no crossing to move to
	const core::vector3df crossing = a + ab * (-aDistance / along);
	if (finiteZero(crossing) != 0.f)
		return false;
	end = crossing;
	return true;
}

//! Moves each end that lies outside the plane onto it, while the segment
//! crosses the plane. Returns false, moving nothing, when both ends are outside.
bool clipToPlane(const core::plane3df& plane, core::vector3df& a, core::vector3df& b)
{
	f32 aDistance = planeDistance(plane, a);
	const f32 bDistance = planeDistance(plane, b);
	if (aDistance > ClipTolerance && bDistance > ClipTolerance)
		return false;
	if (aDistance > ClipTolerance && moveOntoPlane(plane, aDistance, a, b, a))
		aDistance = planeDistance(plane, a);
	if (bDistance > ClipTolerance)
		moveOntoPlane(plane, aDistance, a, b, b);
	return true;
}

} // end anonymous namespace

bool buildCameraFrame(const core::vector3df& position, const core::vector3df& target,
    const core::vector3df& up, SCameraFrame& frame)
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

bool buildBeamView(const ICameraSceneNode& camera, const core::rect<s32>& viewport, SBeamView& view)
{
	if (!buildCameraFrame(
	        camera.getAbsolutePosition(), camera.getTarget(), camera.getUpVector(), view.Frame))
		return false;
	view.DownCrossView = view.Frame.Down.crossProduct(view.Frame.View);
	view.ViewProjection = camera.getProjectionMatrix() * camera.getViewMatrix();
	const s32 width = viewport.getWidth();
	const s32 height = viewport.getHeight();
	view.PixelAspect = width > 0 && height > 0 ? static_cast<f32>(width) / height : 1.f;
	view.Frustum = camera.getViewFrustum();
	return true;
}

bool buildBeamVertices(const SBeamView& view, const core::vector3df& start,
    const core::vector3df& end, f32 size, video::S3DVertex* vertices)
{
	// Half a thickness to the right and downwards. The side offset carries the
	// thickness's sign, the downward one only its magnitude.
	const f32 halfSize = size * 0.5f;
	const core::vector3df s = view.Frame.Side * halfSize;
	const core::vector3df t = view.Frame.Down * std::fabs(halfSize);

	// The beam's direction on the screen, from the part of it in view, in pixels.
	core::vector3df a = start;
	core::vector3df b = end;
	if (view.Frustum)
		clipLineToFrustum(*view.Frustum, a, b);
	core::vector2df d = getScreenDirection(view.ViewProjection, a, b);
	d.X *= view.PixelAspect;
	const core::vector3df r = getStripDirection(view, d) * std::fabs(halfSize);

	// Each corner is a sum from left to right, p + S + T as (p + S) + T, so
	// each shares its first half with a neighbour. The strip spans the whole
	// beam, turned across its direction.
	const core::vector3df startRight = start + s;
	const core::vector3df startLeft = start - s;
	const core::vector3df endRight = end + s;
	const core::vector3df endLeft = end - s;
	const core::vector3df positions[BeamVertexCount] = {startRight + t, startRight - t,
	    startLeft - t, startLeft + t, start - r, start + r, end - r, end + r, endRight + t,
	    endRight - t, endLeft - t, endLeft + t};

	f32 check = 0.f;
	for (const core::vector3df& position : positions)
		check += finiteZero(position);
	if (check != 0.f)
		return false;

	const core::vector3df normal = -view.Frame.View;
	for (u32 i = 0; i < BeamVertexCount; ++i)
	{
		vertices[i].Pos = positions[i];
		vertices[i].Normal = normal;
	}
	return true;
}

bool clipLineToFrustum(const SViewFrustum& frustum, core::vector3df& a, core::vector3df& b)
{
	const core::vector3df givenA = a;
	const core::vector3df givenB = b;
	for (const core::plane3df& plane : frustum.planes)
	{
		if (!clipToPlane(plane, a, b))
		{
			// The line misses the view: its direction comes from the part of
			// the beam in front of the camera.
			a = givenA;
			b = givenB;
			clipToPlane(frustum.planes[SViewFrustum::VF_NEAR_PLANE], a, b);
			break;
		}
	}
	return a != givenA || b != givenB;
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
	f32 ha[4];
	f32 hb[4];
	viewProjection.transformVect(ha, a);
	viewProjection.transformVect(hb, b);
	const f32 fa = ha[3] == 0.f ? 1.f : 1.f / ha[3];
	const f32 fb = hb[3] == 0.f ? 1.f : 1.f / hb[3];
	return core::vector2df(hb[0] * fb - ha[0] * fa, hb[1] * fb - ha[1] * fa);
}

core::vector3df getStripDirection(const SBeamView& view, const core::vector2df& d)
{
	// The clockwise angle phi of d has cos(phi) = d.x / |d| and
	// sin(phi) = -d.y / |d|; Down turns by it about the reversed view.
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
			return view.Frame.Down;
		cosPhi = static_cast<f32>(d.X / length);
		sinPhi = static_cast<f32>(-d.Y / length);
	}
	return view.Frame.Down * cosPhi + view.DownCrossView * sinPhi;
}

} // end namespace beam
} // end namespace scene
} // end namespace irr
