// The tuned pieces behind the per-beam steps: the vertex writer four floats
// at a time, and many beams going through steps 2 to 4 side by side. Each
// takes the same sums as the steps in BeamGeometry.cpp, so the vertices are
// the same bits; only the speed differs.
#include "BeamGeometry.h"
#include "BeamGeometrySteps.h"

#include <cmath>
#include <cstddef>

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

#if defined(__SSE2__) || defined(_M_X64)

// A vertex's normal follows its position: the position and the normal's x
// are four floats side by side.
static_assert(
    offsetof(video::S3DVertex, Normal) == offsetof(video::S3DVertex, Pos) + 3 * sizeof(f32),
    "the normal follows the position");

//! The camera's frame as the writer below takes it, its Side and Down four
//! floats each and the vertices' normal. Formed once for the lanes' loop
//! rather than for every beam: for all that the compiler knows, each vertex
//! written could hold the frame's floats, which it would then read again.
struct SFrameVectors
{
	explicit SFrameVectors(const SCameraFrame& frame)
	    : Side(_mm_setr_ps(frame.Side.X, frame.Side.Y, frame.Side.Z, 0.f)),
	      Down(_mm_setr_ps(frame.Down.X, frame.Down.Y, frame.Down.Z, 0.f)),
	      NormalYZ(_mm_setr_ps(-frame.View.Y, -frame.View.Z, 0.f, 0.f)), NormalX(-frame.View.X)
	{
	}
	__m128 Side, Down, NormalYZ;
	f32 NormalX;
};

//! SSE2, which every x86-64 processor has: it pays in a frame of many beams.
/** A vertex takes one 16-byte store for its position and its normal's x, and
one 8-byte store for the normal's y and z. The offsets carry -0 as their
fourth float, which leaves the normal's x as it is (x + -0 is x for every x),
and a difference is the sum with the offset's sign flipped, which IEEE
arithmetic rounds the same. Each offset is a vector times a scale, a float
at a time, as the plain writer takes it. */
//! Who calls the writer: the lanes' loop and the writer of one beam each
//! take a copy of their own, so that the compiler puts each in line at its
//! one call rather than calling one shared copy for every beam of the lanes.
enum class EWriterCaller
{
	OneBeam,
	Lanes
};

template <bool Caps, EWriterCaller Caller>
inline bool writeFourFloats(const SFrameVectors& frame, const SEndInput& start,
    const SEndInput& end, video::S3DVertex* vertices)
{
	const __m128 signBits = _mm_set1_ps(-0.f);
	const __m128 signOfW = _mm_setr_ps(0.f, 0.f, 0.f, -0.f);
	const __m128 flipSign = _mm_xor_ps(signBits, signOfW); // of x, y and z
	const __m128 safeMagnitude = _mm_set1_ps(SafeMagnitude);
	const auto load = [](const core::vector3df& v, f32 w) { return _mm_setr_ps(v.X, v.Y, v.Z, w); };
	const auto magnitude = [signBits](__m128 v) { return _mm_andnot_ps(signBits, v); };
	const __m128 side = frame.Side;
	const __m128 down = frame.Down;
	const f32 normalX = frame.NormalX;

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
	if (Caps && _mm_movemask_ps(_mm_and_ps(isSafe(ends[0]), isSafe(ends[1]))) != 0xF)
		return false;
	// Without caps, nothing is formed that only they take: Side and Down are
	// unit vectors and the strip's direction is the two turned together (its
	// parts at most 2), so below a quarter of the safe magnitude a half
	// thickness keeps every offset below it. This test takes only beams that
	// the one above takes too; where it declines, the plain writer gives the
	// same bits, or none where a position would not be finite.
	constexpr f32 SafeHalfSize = SafeMagnitude / 4.f;
	if (!Caps &&
	    (_mm_movemask_ps(_mm_and_ps(isBelow(ends[0].Position), isBelow(ends[1].Position))) != 0xF ||
	        !(std::fabs(start.HalfSize) < SafeHalfSize && std::fabs(end.HalfSize) < SafeHalfSize)))
		return false;

	const __m128 normalYZ = frame.NormalYZ;
	const auto write = [normalYZ](video::S3DVertex& vertex, __m128 positionAndNormalX)
	{
		_mm_storeu_ps(&vertex.Pos.X, positionAndNormalX);
		_mm_storel_pi(reinterpret_cast<__m64*>(&vertex.Normal.Y), normalYZ);
	};
	// A cap from cap on, and the end's two strip vertices from strip on.
	const auto writeEnd = [&](const SEndVectors& e, video::S3DVertex* cap, video::S3DVertex* strip)
	{
		if (Caps)
		{
			const __m128 up = _mm_xor_ps(e.Down, flipSign);
			const __m128 right = _mm_add_ps(e.Position, e.Side);
			const __m128 left = _mm_add_ps(e.Position, _mm_xor_ps(e.Side, flipSign));
			write(cap[0], _mm_add_ps(right, e.Down));
			write(cap[1], _mm_add_ps(right, up));
			write(cap[2], _mm_add_ps(left, up));
			write(cap[3], _mm_add_ps(left, e.Down));
		}
		write(strip[0], _mm_add_ps(e.Position, _mm_xor_ps(e.Strip, flipSign)));
		write(strip[1], _mm_add_ps(e.Position, e.Strip));
	};
	if (Caps)
	{
		writeEnd(ends[0], vertices, vertices + 4);
		writeEnd(ends[1], vertices + 8, vertices + 6);
	}
	else
	{
		writeEnd(ends[0], nullptr, vertices);
		writeEnd(ends[1], nullptr, vertices + 2);
	}
	return true;
}

//! Asks for the cache lines of count bytes from p on, so that they arrive
//! while the vertices before them are written.
inline void prefetch(const void* p, size_t count)
{
	constexpr size_t CacheLine = 64;
	const char* bytes = static_cast<const char*>(p);
	for (size_t offset = 0; offset < count; offset += CacheLine)
		_mm_prefetch(bytes + offset, _MM_HINT_T0);
}

#else

struct SFrameVectors
{
	explicit SFrameVectors(const SCameraFrame&) {}
};

enum class EWriterCaller
{
	OneBeam,
	Lanes
};

template <bool Caps, EWriterCaller Caller>
inline bool writeFourFloats(
    const SFrameVectors&, const SEndInput&, const SEndInput&, video::S3DVertex*)
{
	return false;
}

inline void prefetch(const void*, size_t) {}

#endif

} // end anonymous namespace

bool writeVerticesFourFloats(const SCameraFrame& frame, const SEndInput& start,
    const SEndInput& end, video::S3DVertex* vertices)
{
	return writeFourFloats<true, EWriterCaller::OneBeam>(
	    SFrameVectors(frame), start, end, vertices);
}

namespace
{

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

//! Copies the strip's positions and normals out of a beam's twelve vertices.
void copyStrip(const video::S3DVertex* beam, video::S3DVertex* strip)
{
	for (u32 j = 0; j < StripVertexCount; ++j)
	{
		strip[j].Pos = beam[StripFirstVertex + j].Pos;
		strip[j].Normal = beam[StripFirstVertex + j].Normal;
	}
}

//! Step 5 for one beam of a batch: the four-float writer in line, the
//! plain one where it declines. Without caps only the strip is written, its
//! four vertices the same bits as 4 to 7 of the beam with caps.
template <bool Caps>
inline bool writeBatchBeam(const SCameraFrame& frame, const SFrameVectors& frameVectors,
    const SBeamEnds& beam, const core::vector3df& strip, video::S3DVertex* vertices)
{
	const f32 startHalf = beam.StartSize * 0.5f;
	const f32 endHalf = beam.EndSize * 0.5f;
	if (writeFourFloats<Caps, EWriterCaller::Lanes>(frameVectors,
	        {beam.Start, startHalf, strip, std::fabs(startHalf)},
	        {beam.End, endHalf, strip, std::fabs(endHalf)}, vertices))
		return true;
	if (Caps)
		return writeStraightBeam(frame, beam, strip, vertices);
	video::S3DVertex whole[BeamVertexCount];
	if (!writeStraightBeam(frame, beam, strip, whole))
		return false;
	copyStrip(whole, vertices);
	return true;
}

//! Beams a group of lanes holds: the narrowest that keeps the gain in a
//! frame of many beams.
constexpr u32 LaneWidth = 16;

//! How many beams ahead of the one being written its vertices are asked for.
constexpr u32 PrefetchDistance = 8;

} // end anonymous namespace

namespace
{

//! buildBeamList with or without the caps.
template <bool Caps>
void buildList(const SBeamView& view, const SBeamEnds* beams, u32 count, video::S3DVertex* vertices,
    bool* built)
{
	constexpr u32 PerBeam = Caps ? BeamVertexCount : StripVertexCount;
	// Steps 2 to 5 for several beams side by side, a lane each: each loop
	// over the lanes is one the compiler can run on four lanes at once, with
	// the same sums as a beam on its own.
	const SFrameVectors frameVectors(view.Frame);
	u32 i = 0;
	for (; i + LaneWidth <= count; i += LaneWidth)
	{
		core::vector3df strips[LaneWidth];
		findStripDirections<LaneWidth>(view, beams + i, strips);
		for (u32 k = 0; k < LaneWidth; ++k)
		{
			video::S3DVertex* beamVertices = vertices + PerBeam * (i + k);
			// A vertex array larger than the cache would wait for each line.
			if (i + k + PrefetchDistance < count)
				prefetch(
				    beamVertices + PerBeam * PrefetchDistance, PerBeam * sizeof(video::S3DVertex));
			built[i + k] = writeBatchBeam<Caps>(
			    view.Frame, frameVectors, beams[i + k], strips[k], beamVertices);
		}
	}
	for (; i < count; ++i)
	{
		if (Caps)
			built[i] = buildBeam(view, beams[i], vertices + PerBeam * i);
		else
		{
			video::S3DVertex whole[BeamVertexCount];
			built[i] = buildBeam(view, beams[i], whole);
			if (built[i])
				copyStrip(whole, vertices + PerBeam * i);
		}
	}
}

} // end anonymous namespace

void buildBeamList(const SBeamView& view, const SBeamEnds* beams, u32 count,
    video::S3DVertex* vertices, bool* built)
{
	buildList<true>(view, beams, count, vertices, built);
}

void buildStripList(const SBeamView& view, const SBeamEnds* beams, u32 count,
    video::S3DVertex* vertices, bool* built)
{
	buildList<false>(view, beams, count, vertices, built);
}

} // end namespace beam
} // end namespace scene
} // end namespace irr
