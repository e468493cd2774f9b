// The arithmetic of the per-beam steps on plain floats, shared by the beam
// at a time (BeamGeometry.cpp) and the batches of beams side by side
// (BeamGeometryBatch.cpp), so that both take the very same sums and a beam's
// vertices are the same bits either way.
#ifndef BEAM_BEAM_GEOMETRY_STEPS_H_INCLUDED
#define BEAM_BEAM_GEOMETRY_STEPS_H_INCLUDED

#include "BeamGeometryTypes.h"

#include <cmath>

namespace irr
{
namespace scene
{
namespace beam
{

//! How far outside a frustum plane an end must lie before it is moved.
constexpr f32 ClipTolerance = 1e-6f;

//! Squared lengths between these are safe to take in 32-bit floats.
constexpr f32 MinSquare = 1e-30f;
constexpr f32 MaxSquare = 1e30f;

//! Ends and offsets below this magnitude cannot overflow: a vertex is an end
//! plus at most two offsets.
constexpr f32 SafeMagnitude = 1e38f;

//! Step 3: a point's normalised device x and y, the point through the
//! matrix m divided by its w, or undivided where w is exactly 0.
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

//! Step 3: the direction from the screen point (sax, say) to (sbx, sby), in pixels.
inline void directionBetween(
    const SBeamView& view, f32 sax, f32 say, f32 sbx, f32 sby, f32& dx, f32& dy)
{
	dx = (sbx - sax) * view.PixelAspect;
	dy = sby - say;
}

//! Step 3: the direction from (ax, ay, az) to (bx, by, bz) on the screen, in pixels.
inline void projectDirection(
    const SBeamView& view, f32 ax, f32 ay, f32 az, f32 bx, f32 by, f32 bz, f32& dx, f32& dy)
{
	const f32* m = view.ViewProjection.pointer();
	f32 sax, say, sbx, sby;
	projectPoint(m, ax, ay, az, sax, say);
	projectPoint(m, bx, by, bz, sbx, sby);
	directionBetween(view, sax, say, sbx, sby, dx, dy);
}

//! Step 4: see getStripDirection; lengthSq is x * x + y * y and inverse is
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

//! Step 5: an end as the vertex writers take it. The strip's offset is a
//! direction times a scale, so that a straight beam's is formed where it is
//! summed: a vector written just before and read back whole would wait for
//! its floats to reach memory one by one.
struct SEndInput
{
	const core::vector3df& Position;
	f32 HalfSize;
	const core::vector3df& StripDirection;
	f32 StripScale;
};

//! Step 5 for a straight beam whose strip has the given unit direction:
//! writes its twelve positions and normals, or returns false, writing
//! nothing, when a position would not be finite.
bool writeStraightBeam(const SCameraFrame& frame, const SBeamEnds& beam,
    const core::vector3df& strip, video::S3DVertex* vertices);

//! Step 5 four floats at a time where the processor has a way to (SSE2):
//! the same bits as the writer of a float at a time. Returns false, writing
//! nothing, where a sum might overflow, or where there is no such way.
bool writeVerticesFourFloats(const SCameraFrame& frame, const SEndInput& start,
    const SEndInput& end, video::S3DVertex* vertices);

} // end namespace beam
} // end namespace scene
} // end namespace irr

#endif
