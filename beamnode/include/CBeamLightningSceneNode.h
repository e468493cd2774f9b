// A jagged bolt of light between two points or two nodes, with branches,
// rolled again at an interval: lightning, an arc between electrodes, a
// tesla coil's discharge, a chain-lightning spell.
#ifndef BEAM_C_BEAM_LIGHTNING_SCENE_NODE_H_INCLUDED
#define BEAM_C_BEAM_LIGHTNING_SCENE_NODE_H_INCLUDED

#include <irrlicht.h>

#include "BeamTypes.h"
#include "CBeamChainSceneNodeBase.h"

#include <vector>

namespace irr
{
namespace scene
{

namespace beam
{
struct SBoltBranch;
} // end namespace beam

//! Scene node type id of the lightning bolt: the characters B, L, T, N
//! packed as the engine packs its own ids (0x4E544C42).
constexpr ESCENE_NODE_TYPE ESNT_BEAM_LIGHTNING =
    static_cast<ESCENE_NODE_TYPE>(MAKE_IRR_ID('B', 'L', 'T', 'N'));

//! A lightning bolt from a start to an end, drawn as a beam chain draws its
//! points (CBeamChainSceneNode), its branches with it in one draw call.
/** The main bolt has getSegments() segments: its inner points lie evenly
along the line from start to end, each moved across the line by at most the
jitter times the line's length, by midpoint displacement (the middle moved
most, the middles of the halves half as much, and so on), so that it forks
at every scale. Its first point is the start and its last the end, exactly.
Each branch leaves the main bolt at a random inner point, leaning forward
and to any side, at most the branch length times the main bolt's length
long, jagged as the main bolt by the same jitter of its own length, half the
bolt's thickness at its root tapering to none and fading to transparent at
its tip.

The shape (every offset and branch, as fractions) is rolled again every
getInterval() milliseconds of the engine's clock: bolt number
timeMs / interval (always bolt 0 with an interval of 0) is the one given by
the seed and that number, through a generator of the library's own in
integer arithmetic. So the same seed draws the same bolts at the same times on
every machine and at every frame rate, and the bolt's points are the same
floats wherever arithmetic follows IEEE single precision. A clock set back
(ITimer::setTime) or wrapping past 2^32 ms draws the bolt of its new time, and
the bolts go on changing every interval from there. Between rolls the
shape stays and follows its ends: a bolt between two moving nodes stretches
with them.

The ends are points in the node's local space (setEnds()), or the absolute
positions of two nodes it follows (setEndNodes()), which it grabs and drops
as a trail does its followed node. A followed node that leaves the scene
(removed from its parent) is let go of, and its end stays where the node last
was. As a trail, the bolt never follows itself or a node it lies under:
setEndNodes() refuses them, and a bolt put under a node it follows later lets
go of it when next animated (and logs a warning).

Memory is taken when the segments or branches change, never while animating
or drawing. A bolt whose points are not finite is not drawn. */
class CBeamLightningSceneNode : public CBeamChainSceneNodeBase
{
public:
	//! Most segments of the main bolt and of a branch.
	static constexpr u32 MaxSegments = 512;
	//! Most branches.
	static constexpr u32 MaxBranches = 16;

	//! Creates a bolt from (0, 0, 0) to (0, 10, 0); it is attached to parent
	//! when parent is not null.
	/** Defaults: 16 segments, a jitter of 0.1, no branches (a branch length
	of 0.5), rolled again every 50 ms, seed 0, thickness 1, white. */
	CBeamLightningSceneNode(ISceneNode* parent, ISceneManager* mgr, s32 id = -1);
	~CBeamLightningSceneNode() override;

	CBeamLightningSceneNode(const CBeamLightningSceneNode&) = delete;
	CBeamLightningSceneNode& operator=(const CBeamLightningSceneNode&) = delete;

	//! The box, in local space, holding every point of the bolt as last
	//! placed, grown by twice the thickness.
	const core::aabbox3d<f32>& getBoundingBox() const override;

	// serializeAttributes() writes the engine's attributes, then the look and
	// "Start", "End", "Segments", "Jitter", "Branches", "BranchLength",
	// "Interval", "Seed", "Size" and "Color" (not the followed nodes).
	// deserializeAttributes() reads them; a bolt setting missing or refused by
	// its setter keeps its value, a look setting takes its default, as for a beam.

	//! The bolt's ends in the node's local space, used where no node is followed.
	void setEnds(const core::vector3df& start, const core::vector3df& end);
	core::vector3df getStart() const;
	core::vector3df getEnd() const;
	//! Follows two nodes (either may be null: that end stays at its point),
	//! grabbing them and dropping those followed before.
	/** False, following the nodes it followed and logging a warning, when
	either is the bolt itself or a node it lies under (its parent, or theirs). */
	bool setEndNodes(ISceneNode* start, ISceneNode* end);
	ISceneNode* getStartNode() const;
	ISceneNode* getEndNode() const;

	//! Segments of the main bolt, 1 to MaxSegments; false, changing nothing,
	//! for any other count or when the memory cannot be had.
	bool setSegments(u32 segments);
	u32 getSegments() const;
	//! The largest offset of a point across the bolt's line, as a fraction of
	//! its length; false, changing nothing, when not a finite number of at least 0.
	bool setJitter(f32 jitter);
	f32 getJitter() const;
	//! Branches, up to MaxBranches, each at most length (in [0, 1]) times the
	//! main bolt's length; false, changing nothing, for other values or when
	//! the memory cannot be had.
	/** A branch has the segments of the main bolt times length, at least 1. */
	bool setBranches(u32 count, f32 length);
	u32 getBranchCount() const;
	f32 getBranchLength() const;
	//! Segments of each branch.
	u32 getBranchSegments() const;
	//! The longest interval, 2^31 - 1 ms (24.8 days): the most a scene file's
	//! "Interval", an int, holds.
	static constexpr u32 MaxInterval = 0x7FFFFFFF;
	//! Milliseconds between bolts; 0 rolls one bolt that stays; more than
	//! MaxInterval is taken as MaxInterval.
	void setInterval(u32 milliseconds);
	u32 getInterval() const;
	//! The seed of the bolts; the same seed gives the same bolts.
	void setSeed(u32 seed);
	u32 getSeed() const;

	//! The main bolt's thickness (1 at first).
	void setSize(f32 size);
	f32 getSize() const;
	//! The bolt's colour (white at first).
	void setColor(video::SColor color);
	video::SColor getColor() const;

	//! Points of the bolt: the main bolt's getSegments() + 1 first, then
	//! each branch's getBranchSegments() + 1, as last placed.
	u32 getPointCount() const override;

	// getPoint(), getPointPosition(), getPointSize() and getPointColor() give
	// the points as last placed: positions in world coordinates. getVertices()
	// gives the last drawn frame's vertices in world coordinates: the main
	// bolt's, then each branch's, each laid out as a beam chain's.

private:
	//! Rolls the bolt of this time when it is a new one, and places its points.
	void animate(u32 timeMs) override;
	void drawFrame(video::IVideoDriver& driver, const ICameraSceneNode& camera,
	    const beam::SBeamView& view, const beam::SPixelScale* pixels) override;
	void writeNodeAttributes(io::IAttributes& out) const override;
	void readNodeAttributes(io::IAttributes& in) override;
	//! The box in pixels holds the points alone.
	void onLookChanged(E_BEAM_LOOK_SETTING setting, const beam::SBeamLook& previous) override;

	//! Takes the memory for a layout; false, keeping the old, when it cannot be had.
	bool useLayout(u32 segments, u32 branches, f32 branchLength);
	//! Rolls bolt number bolt of the seed.
	void roll(u32 bolt);
	//! The ends in world coordinates now.
	void getWorldEnds(core::vector3df& start, core::vector3df& end) const;
	//! Places the points from the shape between the ends as they are now,
	//! and the box around them, unless they stand where they were placed.
	void placePoints();
	//! Places the points after a setting changed.
	void placeAgain();
	void rebuildBoundingBox();
	void letGoOfLeftScene();

	core::vector3df Start;
	core::vector3df End;
	ISceneNode* StartNode = nullptr;
	ISceneNode* EndNode = nullptr;

	u32 Segments = 0;
	u32 BranchCount = 0;
	u32 BranchSegments = 1;
	f32 BranchLength = 0.5f;
	f32 Jitter = 0.1f;
	u32 Interval = 50;
	u32 Seed = 0;
	f32 Size = 1.f;
	video::SColor Color{0xFFFFFFFF};
	//! The number of the bolt rolled, by the last time animated.
	u32 Bolt = 0;
	u32 LastTime = 0;
	//! The world ends the points were placed between, and whether they were
	//! placed for the shape as it is.
	core::vector3df PlacedStart;
	core::vector3df PlacedEnd;
	bool Placed = false;

	//! The shape: every point's offset across its line, and the branches.
	std::vector<core::vector2df> Offsets;
	std::vector<beam::SBoltBranch> Branches;
	// Points: the bolt as last placed, in world coordinates.
	//! Each chain's points.
	std::vector<u32> Counts;

	core::aabbox3d<f32> Box;
};

} // end namespace scene
} // end namespace irr

#endif
