// A lightning bolt's points: a generator of its own, so that a seed gives
// the same bolts on every machine, the bolt's shape rolled from it, and the
// points placed from that shape between two ends each frame.
#ifndef BEAM_BEAM_BOLT_H_INCLUDED
#define BEAM_BEAM_BOLT_H_INCLUDED

#include <irrlicht.h>

#include "BeamTypes.h"

namespace irr
{
namespace scene
{
namespace beam
{

//! Pseudo-random numbers in integer arithmetic alone (a permuted congruential
//! generator of 64 bits of state and 32 of output), so that a seed gives the
//! same numbers on every machine and with every compiler, unlike rand().
class CBoltRandom
{
public:
	//! The numbers of bolt number bolt of a seed: each pair gives its own.
	CBoltRandom(u32 seed, u32 bolt);
	//! The next 32 bits.
	u32 next();
	//! In [0, 1), a multiple of 2^-24: exact as a float.
	f32 nextUnit();
	//! In [-1, 1), exact as a float.
	f32 nextSigned();

private:
	u64 State;
};

//! How many points a bolt has: its main bolt and each branch.
struct SBoltLayout
{
	u32 Segments = 1;
	u32 Branches = 0;
	u32 BranchSegments = 1;

	//! Points in all: the main bolt's, then each branch's.
	u32 getPointCount() const { return Segments + 1 + Branches * (BranchSegments + 1); }
};

//! Where a branch leaves the main bolt, which way and how far.
struct SBoltBranch
{
	//! The main bolt's point it starts from.
	u32 Root;
	//! Its direction in the main bolt's frame: along the bolt, and the two
	//! ways across it; not of unit length.
	f32 Along;
	f32 AcrossX;
	f32 AcrossY;
	//! Its length as a fraction of the main bolt's.
	f32 Length;
};

//! A bolt's shape, whatever its ends: every point's offset across its line
//! as a fraction of the jitter's reach (at most 1 long, 0 at both ends of
//! the main bolt and at each branch's root), the main bolt's first, then each
//! branch's; and the branches.
/** The offsets come from midpoint displacement: the middle point is moved
by up to a reach, the middles of the two halves by half as much from the
line between their ends, and so on, as lightning forks at every scale. */
void rollBolt(CBoltRandom& random, const SBoltLayout& layout, f32 branchLength,
    core::vector2df* offsets, SBoltBranch* branches);

//! The points of a bolt of the given shape from start to end, in the order of
//! its offsets.
/** The main bolt's points are spread evenly along the line from start to
end and moved across it by their offsets times jitter times the line's
length; its first point is start and its last end, exactly. A branch runs
from its root point along its direction for its length, its points moved
across its own line by jitter times its own length. The main bolt is size
thick in color; a branch half as thick at its root, tapering to nothing,
and fades to colour's alpha of 0 at its tip. */
void placeBolt(const core::vector3df& start, const core::vector3df& end, f32 jitter,
    const SBoltLayout& layout, const core::vector2df* offsets, const SBoltBranch* branches,
    f32 size, video::SColor color, SBeamPoint* points);

} // end namespace beam
} // end namespace scene
} // end namespace irr

#endif
