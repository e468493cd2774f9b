// A ribbon that grows behind a moving node and fades with age: the trail of
// a ship, a sword or a missile.
#ifndef BEAM_C_BEAM_TRAIL_SCENE_NODE_H_INCLUDED
#define BEAM_C_BEAM_TRAIL_SCENE_NODE_H_INCLUDED

#include <irrlicht.h>

#include "BeamFacing.h"
#include "BeamTypes.h"
#include "CBeamChainSceneNodeBase.h"

#include <vector>

namespace irr
{
namespace scene
{

//! Scene node type id of the beam trail: the characters B, T, R, L
//! packed as the engine packs its own ids (0x4C525442).
constexpr ESCENE_NODE_TYPE ESNT_BEAM_TRAIL =
    static_cast<ESCENE_NODE_TYPE>(MAKE_IRR_ID('B', 'T', 'R', 'L'));

//! A chain of points left behind a followed node, drawn as a beam chain draws
//! its points (CBeamChainSceneNode), tapering and fading with age.
/** Each OnAnimate(timeMs): points older than the lifetime are gone; the
head, point 0, sits at the followed node's absolute position; a new point is
left behind there when the node has moved at least the segment length from
the last one left; at most getMaxPoints() points are kept, head included, the oldest going first.
Point i's age is the time since it was left (0 for the head); its
thickness and colour follow the trail's curve (setKeys) at its age over the
lifetime, from the head's (0) to the tail's (1). The head is placed again when the trail is drawn, so that it sits
on the followed node even when that node moved after the trail was animated.
A node standing still leaves no trail: while every point lies on the head
(on the first frame, and once the points left have aged out) nothing is
drawn, neither a beam of no length nor its caps.

A time earlier than the last one seen (the engine's timer set back, as a
game restarting a level does with ITimer::setTime) restarts the trail's
clock: every point keeps the age it had at the last time seen and ages on
from the new time, as if the jump had taken no time, and the trail grows on.
The milliseconds wrapping past 2^32 (after 49.7 days) are time going on: a
time up to MaxLifetime ms after the last one, counted across the wrap, is
later; one farther is earlier.

The points are kept in world coordinates: moving the trail or its parent
does not drag the trail; the trail's own transformation is used for its
bounding box only, so the trail is best kept at the root. It never follows
itself or a node it lies under, which would hold it while it holds that node,
so that neither would ever be freed: setFollowed() refuses them, and a trail put
under the node it follows later lets go of it when next animated (and logs a
warning). Letting go of a node never frees the trail in the middle of one of
its calls, even where that node held the last other reference to it.

A followed node that leaves the scene (removed from its parent) or is let
go with setFollowed(nullptr) is dropped: the trail stops growing and its points
age out. A jump of the followed node farther than the maximal gap (a
teleport, a respawn) ends the old trail at once and starts a new one where
the node now is, rather than drawing a streak across the world.

The ribbon faces the camera unless setFacing() says otherwise: flat in a
plane (EBF_FIXED_NORMAL: tyre marks on a road), or along the followed node's
axis (EBF_FOLLOWED_AXIS: the axis given in the followed node's space; each
point keeps it as the node's absolute rotation turned it when the point was
left, the head as it turns it now). Only a ribbon facing the camera has caps.

Memory is taken when the point limit changes (a ring of getMaxPoints()
points and the ribbon's vertices), never while animating or drawing. */
class CBeamTrailSceneNode : public CBeamChainSceneNodeBase, public CBeamFacingSettings
{
public:
	//! Creates a trail behind followed (which may be null); it is attached to
	//! parent when parent is not null, and grabs followed.
	/** Defaults: 64 points, a segment length of 1, a lifetime of 1000 ms, no
	maximal gap, head white and thickness 1, tail white with alpha 0 and thickness 1. */
	explicit CBeamTrailSceneNode(
	    ISceneNode* parent, ISceneManager* mgr, s32 id = -1, ISceneNode* followed = nullptr);
	//! The same, in the order of the trail's first versions.
	CBeamTrailSceneNode(ISceneNode* parent, ISceneManager* mgr, ISceneNode* followed, s32 id = -1);
	~CBeamTrailSceneNode() override;

	CBeamTrailSceneNode(const CBeamTrailSceneNode&) = delete;
	CBeamTrailSceneNode& operator=(const CBeamTrailSceneNode&) = delete;

	//! The box, in local space, holding every point grown by twice its
	//! thickness, as of the last OnAnimate().
	const core::aabbox3d<f32>& getBoundingBox() const override;

	// serializeAttributes() writes the engine's attributes, then the look, the facing and the
	// trail's settings (not its points, nor the followed node).
	//
	// deserializeAttributes() reads what serializeAttributes() writes; a trail setting missing or
	// malformed keeps its value, a look or facing setting takes its default, as for a beam.
	// A "MaxPoints" that setMaxPoints() refuses (or below 1) logs a warning
	// through the engine's logger, and so does a "Keys" that setKeys() refuses
	// or that holds an entry other than two numbers (time, thickness) and a
	// colour: the curve is then the one "HeadSize", "TailSize", "HeadColor" and
	// "TailColor" give.

	//! Follows node (null: none), grabbing it and dropping the one followed before.
	/** Letting go (null) keeps the points left so far, which age out;
	following another node starts a new trail where it is, the old points gone.
	False, following the node it followed and logging a warning, for the trail
	itself or a node it lies under (its parent, or theirs). */
	bool setFollowed(ISceneNode* node);
	//! The followed node, or null.
	ISceneNode* getFollowed() const;

	//! A new point is left behind when the followed node is at least this far
	//! from the last one (default 1). Not a positive finite number: refused.
	void setSegmentLength(f32 length);
	f32 getSegmentLength() const;
	//! The longest lifetime, 2^31 - 1 ms (24.8 days): the most a scene file's
	//! "Lifetime", an int, holds.
	static constexpr u32 MaxLifetime = 0x7FFFFFFF;
	//! Points older than this many milliseconds are gone (default 1000; 0 is
	//! taken as 1, more than MaxLifetime as MaxLifetime).
	void setLifetime(u32 milliseconds);
	u32 getLifetime() const;
	//! At most this many points, head included (2 to CBeamChainSceneNode's
	//! MaxPoints, default 64). Takes the memory for them; false, keeping the
	//! old limit and the points, when the count is outside that range or the
	//! memory cannot be had. Points beyond a lower limit go, the oldest first.
	bool setMaxPoints(u32 count);
	u32 getMaxPoints() const;
	//! A jump of the followed node farther than this between two frames
	//! starts a new trail (default infinite: never). Not a positive number: refused.
	void setMaxGap(f32 distance);
	f32 getMaxGap() const;

	//! Most keys of the curve.
	static constexpr u32 MaxKeys = 8;
	//! Thickness and colour along the trail's age: count keys (2 to MaxKeys),
	//! their times strictly increasing within [0, 1], linear between two keys.
	/** Before the first key's time a point has the first key's thickness and
	colour, after the last key's the last one's. False, changing nothing,
	when keys is null, count is outside 2 to MaxKeys, a time lies outside
	[0, 1] or is not greater than the one before it, or a thickness is not
	finite. */
	bool setKeys(const SBeamKey* keys, u32 count);
	//! Number of keys of the curve (2 after setSize() or setColor()).
	u32 getKeyCount() const;
	//! A key of the curve, or a key of zeros when index is out of range.
	SBeamKey getKey(u32 index) const;

	//! Thickness at the head (age 0) and at the tail (age = lifetime): the
	//! curve becomes two keys, at times 0 and 1, which keep the colours the
	//! curve had there. Ignored when a thickness is not finite.
	void setSize(f32 head, f32 tail);
	//! The curve's thickness at time 0 and at time 1.
	f32 getHeadSize() const;
	f32 getTailSize() const;
	//! Colour at the head (age 0) and at the tail (age = lifetime): the curve
	//! becomes two keys, at times 0 and 1, which keep the thicknesses the
	//! curve had there.
	void setColor(video::SColor head, video::SColor tail);
	//! The curve's colour at time 0 and at time 1.
	video::SColor getHeadColor() const;
	video::SColor getTailColor() const;

	//! Whether new points are left (default true). Off: no point is left and
	//! the head is not drawn, the trail ending where the followed node was
	//! when it went off, and the points age out; on again: the trail starts
	//! anew where the node is, apart from the points still ageing out.
	void setEmitting(bool emitting);
	bool isEmitting() const;
	//! Removes every point; the trail starts anew from the followed node at
	//! the next OnAnimate(). The memory is kept.
	void clear();
	//! Draws a centripetal Catmull-Rom curve through the points (the head's
	//! too), with this many extra points on each segment between two of them;
	//! 0 (the default) draws straight segments.
	/** An extra point's thickness, colour and (for EBF_FOLLOWED_AXIS) axis
	go by its place between its two points, its age as theirs does. Takes
	the memory for the curve now, never while drawing: false, keeping the
	old setting, when the curve's points ((getMaxPoints() - 1) times
	(subdivisions + 1), plus one) would pass CBeamChainSceneNode's MaxPoints
	or the memory cannot be had. */
	bool setSmoothing(u32 subdivisions);
	u32 getSmoothing() const;

	//! Points of the trail as it stands, the head first.
	u32 getPointCount() const override;

	// getPoint(), getPointPosition(), getPointSize() and getPointColor() give
	// the trail as it stands: positions in world coordinates, thicknesses and
	// colours by age. getVertices() gives the last drawn frame's vertices (of
	// the oldest piece, when emitting went off and on), laid out as a chain's
	// through the trail's points, the head first: the start cap 0-3, two per
	// point (point i's at 4 + 2i and 5 + 2i), the end cap; without caps, point
	// i's at 2i and 2i + 1 and no cap vertices. getVertexCount() is their
	// number: 2 * points + 8 for each piece, or 2 * points without caps.

private:
	void animate(u32 timeMs) override;
	bool isEmpty() const override;
	//! Whether every point lies on the head: a trail of no length, drawn as nothing.
	bool isStill() const;
	void drawFrame(video::IVideoDriver& driver, const ICameraSceneNode& camera,
	    const beam::SBeamView& view, const beam::SPixelScale* pixels) override;
	void writeNodeAttributes(io::IAttributes& out) const override;
	void readNodeAttributes(io::IAttributes& in) override;
	//! Reads "Keys", a list of keys each its time, thickness and colour, into
	//! keys (room for MaxKeys); false when an entry is malformed or there are
	//! more than MaxKeys.
	static bool readKeys(const core::stringw& text, SBeamKey* keys, u32& count);
	//! The lists of a point limit, made before the trail takes them.
	struct SPointLists;
	//! Makes the lists for count points; throws std::bad_alloc when they cannot be had.
	static void makePointLists(u32 count, SPointLists& lists);
	//! Takes the lists made for count points, with the newest points that
	//! the limit keeps; takes no memory.
	void takePointLists(u32 count, SPointLists& lists);
	//! A point left behind, when, and the followed node's axis then (a unit
	//! vector in world coordinates).
	struct SLeftPoint
	{
		core::vector3df Position;
		u32 Time;
		core::vector3df Axis;
		//! No segment joins it to the point left before it: emitting went
		//! off between the two.
		bool Gap;
	};
	//! Calls draw(points, axes, count) for each piece of the trail between
	//! two gaps that has two points or more: its points, or when smoothing its
	//! curve, as the last writeCurves() left it.
	template <typename Draw> void forEachPiece(Draw&& draw) const;
	//! Calls visit(first, count, offset) for each piece between two gaps, in
	//! order: its points Points[first, first + count) and where its curve
	//! starts in Curve.
	template <typename Visit> void forEachPieceSpan(Visit&& visit) const;
	//! Writes the curve of every piece into Curve and CurveAxes, one after another.
	void writeCurves();
	//! Writes segments [0, segments) of the curve through the piece
	//! Points[first, first + count) from Curve[offset]; the piece's last
	//! point too when that is all of them.
	void writeCurve(u32 first, u32 count, u32 offset, u32 segments);
	//! Takes the memory for points points and subdivisions extra points a segment.
	bool reserveCurve(u32 points, u32 subdivisions);
	//! Whether a curve through points points with subdivisions extra points a
	//! segment stays within the chain geometry's limit.
	static bool fitsCurve(u32 points, u32 subdivisions);

	//! After the clock was set back to now: the points keep their ages.
	void restartClock(u32 now);
	void letGoOfLeftScene();
	void dropOldPoints(u32 now);
	void leavePoint(
	    const core::vector3df& position, const core::vector3df& axis, u32 now, bool gap = false);
	//! The facing axis as the followed node turns it now (the axis itself without one).
	core::vector3df getFollowedAxis() const;
	//! Rebuilds Points, the head first, with thickness and colour by age.
	void writePoints(u32 now);
	const SLeftPoint& leftPoint(u32 newestFirst) const;
	void rebuildBoundingBox();
	//! The curve's thickness and colour at time t of the lifetime (0 to 1).
	void evaluateKeys(f32 t, f32& size, video::SColor& color) const;

	ISceneNode* Followed = nullptr;
	//! The ring of points left behind: Left[(First + k) % capacity] is the
	//! k-th oldest of LeftCount.
	std::vector<SLeftPoint> Left;
	u32 First = 0;
	u32 LeftCount = 0;
	bool HasHead = false;
	// Points: the trail as it stands, the head first, in world coordinates.
	//! Each of Points' axis, for EBF_FOLLOWED_AXIS.
	std::vector<core::vector3df> PointAxes;
	//! Each of Points' time of the lifetime (0 to 1), for the curve's extra points.
	std::vector<f32> PointTimes;
	//! Whether no segment joins each of Points to the next one.
	std::vector<u8> PointGaps;
	u32 PointCount = 0;
	//! The curve through a piece of Points when smoothing, and its axes.
	std::vector<SBeamPoint> Curve;
	std::vector<core::vector3df> CurveAxes;
	u32 Smoothing = 0;
	bool Emitting = true;
	//! The next point left starts a piece of its own.
	bool GapPending = false;

	u32 MaxPointCount = 0;
	f32 SegmentLength = 1.f;
	u32 Lifetime = 1000;
	f32 MaxGap;
	//! The curve, sorted by time.
	SBeamKey Keys[MaxKeys] = {
	    {0.f, 1.f, video::SColor(0xFFFFFFFF)}, {1.f, 1.f, video::SColor(0x00FFFFFF)}};
	u32 KeyCount = 2;
	u32 LastTime = 0;
	bool Animated = false;

	core::aabbox3d<f32> Box;
};

} // end namespace scene
} // end namespace irr

#endif
