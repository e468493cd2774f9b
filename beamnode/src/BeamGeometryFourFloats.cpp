// The tuned piece behind step 2, the clip: the frustum's planes tested four at
// a time, so that a beam in view skips the clip's loop over them.
// Each lane takes the same sums as the clip in BeamGeometry.cpp, so the clip
// moves the same ends to the same bits; only the speed differs.
#include "BeamGeometry.h"
#include "BeamGeometrySteps.h"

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

#if defined(__SSE2__) || defined(_M_X64)

// A plane is its normal's three floats, then D: four floats side by side.
static_assert(sizeof(core::plane3df) == 4 * sizeof(f32), "a plane is four floats");

const core::plane3df* findFirstPlaneOutside(
    const SViewFrustum& frustum, const core::vector3df& a, const core::vector3df& b)
{
	const __m128 tolerance = _mm_set1_ps(ClipTolerance);
	// Which of four planes, a lane each, a or b lies outside of: each
	// distance is summed as the plane's getDistanceTo sums it.
	const auto outside = [&](const core::plane3df& p0, const core::plane3df& p1,
	                         const core::plane3df& p2, const core::plane3df& p3)
	{
		__m128 nx = _mm_loadu_ps(&p0.Normal.X);
		__m128 ny = _mm_loadu_ps(&p1.Normal.X);
		__m128 nz = _mm_loadu_ps(&p2.Normal.X);
		__m128 d = _mm_loadu_ps(&p3.Normal.X);
		_MM_TRANSPOSE4_PS(nx, ny, nz, d);
		const auto distance = [&](const core::vector3df& p)
		{
			const __m128 xy =
			    _mm_add_ps(_mm_mul_ps(_mm_set1_ps(p.X), nx), _mm_mul_ps(_mm_set1_ps(p.Y), ny));
			return _mm_add_ps(_mm_add_ps(xy, _mm_mul_ps(_mm_set1_ps(p.Z), nz)), d);
		};
		return _mm_movemask_ps(
		    _mm_or_ps(_mm_cmpgt_ps(distance(a), tolerance), _mm_cmpgt_ps(distance(b), tolerance)));
	};
	const auto firstLane = [](int mask)
	{
		u32 lane = 0;
		while (!(mask & (1 << lane)))
			++lane;
		return lane;
	};
	const core::plane3df* planes = frustum.planes;
	static_assert(SViewFrustum::VF_PLANE_COUNT == 6, "six planes: four, then two twice");
	if (const int first = outside(planes[0], planes[1], planes[2], planes[3]))
		return planes + firstLane(first);
	if (const int last = outside(planes[4], planes[5], planes[4], planes[5]))
		return planes + 4 + firstLane(last);
	return std::end(frustum.planes);
}

#else

const core::plane3df* findFirstPlaneOutside(
    const SViewFrustum& frustum, const core::vector3df&, const core::vector3df&)
{
	return frustum.planes;
}

#endif

} // end namespace beam
} // end namespace scene
} // end namespace irr
