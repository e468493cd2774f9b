// Built without contracting a multiplication and an addition into one
// (-ffp-contract=off), so that every float of a bolt is rounded as written
// on every processor, with or without fused multiply-add.
#include "BeamBolt.h"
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

constexpr u64 Multiplier = 6364136223846793005ull;
constexpr u64 Increment = 1442695040888963407ull;

//! Mixes all 64 bits of a value into all 64 of the result, so that seeds
//! and bolt numbers close together start far apart.
u64 mix(u64 z)
{
	z += 0x9E3779B97F4A7C15ull;
	z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
	z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
	return z ^ (z >> 31);
}

//! The largest offset of the middle point, in reaches; the sum of the
//! halving offsets may pass 1, and is then shortened to 1.
constexpr f32 FirstDisplacement = 0.75f;

void displaceMidpoints(
    CBoltRandom& random, core::vector2df* offsets, u32 low, u32 high, f32 amplitude)
{
	if (high - low < 2)
		return;
	const u32 middle = low + (high - low) / 2;
	const f32 x = random.nextSigned();
	const f32 y = random.nextSigned();
	offsets[middle] = (offsets[low] + offsets[high]) * 0.5f + core::vector2df(x, y) * amplitude;
	displaceMidpoints(random, offsets, low, middle, amplitude * 0.5f);
	displaceMidpoints(random, offsets, middle, high, amplitude * 0.5f);
}

//! Offsets of segments + 1 points, 0 at both ends, each at most 1 long.
void rollLine(CBoltRandom& random, u32 segments, core::vector2df* offsets)
{
	offsets[0] = offsets[segments] = core::vector2df(0.f, 0.f);
	displaceMidpoints(random, offsets, 0, segments, FirstDisplacement);
	for (u32 i = 1; i < segments; ++i)
	{
		const f32 lengthSq = offsets[i].X * offsets[i].X + offsets[i].Y * offsets[i].Y;
		if (lengthSq > 1.f)
			offsets[i] *= 1.f / std::sqrt(lengthSq);
	}
}

core::vector3df unit(const core::vector3df& v)
{
	const f32 lengthSq = v.dotProduct(v);
	if (std::isinf(lengthSq))
	{
		// A line whose squares overflow: by its length, each component divided.
		const f32 length = getLength(v);
		return core::vector3df(v.X / length, v.Y / length, v.Z / length);
	}
	return lengthSq > 0.f ? v * (1.f / std::sqrt(lengthSq)) : core::vector3df(0.f, 1.f, 0.f);
}

//! Two unit vectors at right angles to a unit direction d and to each other.
void getAcross(const core::vector3df& d, core::vector3df& x, core::vector3df& y)
{
	// Crossed with the axis it is least along, which is never parallel to it.
	const f32 ax = std::fabs(d.X);
	const f32 ay = std::fabs(d.Y);
	const f32 az = std::fabs(d.Z);
	const core::vector3df axis = ax <= ay && ax <= az ? core::vector3df(1.f, 0.f, 0.f)
	                             : ay <= az           ? core::vector3df(0.f, 1.f, 0.f)
	                                                  : core::vector3df(0.f, 0.f, 1.f);
	x = unit(d.crossProduct(axis));
	y = d.crossProduct(x);
}

//! Points of a line from a to b moved across it by offsets times reach.
void placeLine(const core::vector3df& a, const core::vector3df& b, f32 jitter, u32 segments,
    const core::vector2df* offsets, SBeamPoint* points)
{
	const core::vector3df line = b - a;
	const f32 length = getLength(line);
	core::vector3df x;
	core::vector3df y;
	getAcross(unit(line), x, y);
	const f32 reach = jitter * length;
	const f32 step = 1.f / static_cast<f32>(segments);
	for (u32 i = 0; i <= segments; ++i)
		points[i].Position =
		    a + line * (static_cast<f32>(i) * step) + (x * offsets[i].X + y * offsets[i].Y) * reach;
}

} // end anonymous namespace

CBoltRandom::CBoltRandom(u32 seed, u32 bolt)
    : State(mix(static_cast<u64>(seed) << 32 | bolt) * Multiplier + Increment)
{
}

u32 CBoltRandom::next()
{
	// The state steps as a linear congruence modulo 2^64; the output is its
	// high bits folded and turned by its top five, which hides the weak low
	// bits of the congruence.
	const u64 old = State;
	State = old * Multiplier + Increment;
	const u32 folded = static_cast<u32>(((old >> 18) ^ old) >> 27);
	const u32 turn = static_cast<u32>(old >> 59);
	return (folded >> turn) | (folded << ((32 - turn) & 31));
}

f32 CBoltRandom::nextUnit()
{
	return static_cast<f32>(next() >> 8) * (1.f / 16777216.f);
}

f32 CBoltRandom::nextSigned()
{
	return nextUnit() * 2.f - 1.f;
}

void rollBolt(CBoltRandom& random, const SBoltLayout& layout, f32 branchLength,
    core::vector2df* offsets, SBoltBranch* branches)
{
	rollLine(random, layout.Segments, offsets);
	core::vector2df* branchOffsets = offsets + layout.Segments + 1;
	for (u32 b = 0; b < layout.Branches; ++b, branchOffsets += layout.BranchSegments + 1)
	{
		SBoltBranch& branch = branches[b];
		// From an inner point of the main bolt (its start when it has none),
		// leaning forward, across it in any way.
		branch.Root = layout.Segments < 2 ? 0 : 1 + random.next() % (layout.Segments - 1);
		branch.Along = 0.25f + 0.75f * random.nextUnit();
		f32 x = random.nextSigned();
		f32 y = random.nextSigned();
		const f32 lengthSq = x * x + y * y;
		if (lengthSq < 1e-6f)
		{
			x = 1.f;
			y = 0.f;
		}
		else
		{
			const f32 scale = 1.f / std::sqrt(lengthSq);
			x *= scale;
			y *= scale;
		}
		branch.AcrossX = x;
		branch.AcrossY = y;
		branch.Length = branchLength * (0.5f + 0.5f * random.nextUnit());
		rollLine(random, layout.BranchSegments, branchOffsets);
	}
}

void placeBolt(const core::vector3df& start, const core::vector3df& end, f32 jitter,
    const SBoltLayout& layout, const core::vector2df* offsets, const SBoltBranch* branches,
    f32 size, video::SColor color, SBeamPoint* points)
{
	placeLine(start, end, jitter, layout.Segments, offsets, points);
	for (u32 i = 0; i <= layout.Segments; ++i)
	{
		points[i].Size = size;
		points[i].Color = color;
	}
	points[0].Position = start;
	points[layout.Segments].Position = end;

	const core::vector3df line = end - start;
	const f32 length = getLength(line);
	core::vector3df x;
	core::vector3df y;
	const core::vector3df d = unit(line);
	getAcross(d, x, y);
	const u32 branchPoints = layout.BranchSegments + 1;
	SBeamPoint* branch = points + layout.Segments + 1;
	const core::vector2df* branchOffsets = offsets + layout.Segments + 1;
	const f32 segments = static_cast<f32>(layout.BranchSegments);
	for (u32 b = 0; b < layout.Branches; ++b, branch += branchPoints, branchOffsets += branchPoints)
	{
		const SBoltBranch& shape = branches[b];
		const core::vector3df root = points[shape.Root].Position;
		const core::vector3df direction =
		    unit(d * shape.Along + x * shape.AcrossX + y * shape.AcrossY);
		placeLine(root, root + direction * (length * shape.Length), jitter, layout.BranchSegments,
		    branchOffsets, branch);
		branch[0].Position = root;
		for (u32 j = 0; j < branchPoints; ++j)
		{
			const f32 toTip = static_cast<f32>(layout.BranchSegments - j) / segments;
			branch[j].Size = size * 0.5f * toTip;
			branch[j].Color = color;
			branch[j].Color.setAlpha(static_cast<u32>(static_cast<f32>(color.getAlpha()) * toTip));
		}
	}
}

} // end namespace beam
} // end namespace scene
} // end namespace irr
