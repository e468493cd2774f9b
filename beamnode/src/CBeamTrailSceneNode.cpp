#include "CBeamTrailSceneNode.h"

#include "BeamChainGeometry.h"
#include "BeamFacingHelpers.h"
#include "BeamLog.h"
#include "BeamLookHelpers.h"
#include "BeamText.h"

#include <cmath>
#include <iterator>
#include <limits>
#include <new>
#include <string>

namespace irr
{
namespace scene
{

namespace
{

constexpr u32 DefaultMaxPoints = 64;
constexpr u32 MinPoints = 2;
constexpr const c8* KeysAttribute = "Keys";
//! A time at most this far after the last one seen is later, the
//! milliseconds wrapping past 2^32 included; one farther is earlier: the
//! clock was set back. No point is older than that, the longest lifetime.
constexpr u32 MaxStepForward = CBeamTrailSceneNode::MaxLifetime;

using beam::EEntryToken;

//! A key's entry: its time and thickness, then its colour.
constexpr EEntryToken KeyEntryForm[] = {
    EEntryToken::Number, EEntryToken::Number, EEntryToken::Color};

//! Below this (a distance of 1e-12) two points of the curve count as one.
constexpr f32 MinKnotStep = 1e-6f;

//! One segment of a centripetal Catmull-Rom curve from p1 to p2, its
//! neighbours p0 and p3, as a cubic Hermite curve in u from 0 to 1.
/** The knots lie the square roots of the points' distances apart; the
tangents are the curve's at p1 and p2 for those knots, scaled to u. Where p1
and p2 coincide the segment is the point; a neighbour on its point takes the
segment's own step. */
struct SCurveSegment
{
	SCurveSegment(const core::vector3df& p0, const core::vector3df& p1, const core::vector3df& p2,
	    const core::vector3df& p3)
	    : Start(p1), End(p2)
	{
		// Distances as the engine's, and finite where their squares overflow.
		const f32 d1 = std::sqrt(beam::getLength(p1 - p2));
		if (!(d1 > MinKnotStep))
			return; // no tangents: the segment stays on its point
		f32 d0 = std::sqrt(beam::getLength(p0 - p1));
		f32 d2 = std::sqrt(beam::getLength(p2 - p3));
		if (!(d0 > MinKnotStep))
			d0 = d1;
		if (!(d2 > MinKnotStep))
			d2 = d1;
		StartTangent = ((p1 - p0) / d0 - (p2 - p0) / (d0 + d1) + (p2 - p1) / d1) * d1;
		EndTangent = ((p2 - p1) / d1 - (p3 - p1) / (d1 + d2) + (p3 - p2) / d2) * d1;
	}

	core::vector3df at(f32 u) const
	{
		const f32 u2 = u * u;
		const f32 u3 = u2 * u;
		return Start * (2.f * u3 - 3.f * u2 + 1.f) + StartTangent * (u3 - 2.f * u2 + u) +
		       End * (3.f * u2 - 2.f * u3) + EndTangent * (u3 - u2);
	}

	core::vector3df Start;
	core::vector3df End;
	core::vector3df StartTangent;
	core::vector3df EndTangent;
};

//! The colour the fraction f (0 to 1) of the way from one colour to another,
//! each channel rounded to the nearest.
/** In fixed point, f in 2^20ths: every drawn point of a trail takes its
colour from here, and the engine's interpolation in floats, rounded through
floorf, costs more than the rest of its keys' work. A channel comes out as the
engine's, or one away where the exact value lies within a four-thousandth of a
half; the keys' own colours (f of 0 and 1) come out as they are. */
video::SColor interpolateColor(video::SColor from, video::SColor to, f32 f)
{
	constexpr u32 Bits = 20; // 255 << Bits and a half still fit a u32
	constexpr u32 One = 1u << Bits;
	const u32 w = static_cast<u32>(f * static_cast<f32>(One));
	const auto channel = [w](u32 a, u32 b) { return (a * (One - w) + b * w + One / 2) >> Bits; };
	return video::SColor(channel(from.getAlpha(), to.getAlpha()),
	    channel(from.getRed(), to.getRed()), channel(from.getGreen(), to.getGreen()),
	    channel(from.getBlue(), to.getBlue()));
}

} // end anonymous namespace

struct CBeamTrailSceneNode::SPointLists
{
	std::vector<SLeftPoint> Left;
	std::vector<SBeamPoint> Points;
	std::vector<core::vector3df> Axes;
	std::vector<f32> Times;
	std::vector<u8> Gaps;
};

CBeamTrailSceneNode::CBeamTrailSceneNode(
    ISceneNode* parent, ISceneManager* mgr, ISceneNode* followed, s32 id)
    : CBeamTrailSceneNode(parent, mgr, id, followed)
{
}

CBeamTrailSceneNode::CBeamTrailSceneNode(
    ISceneNode* parent, ISceneManager* mgr, s32 id, ISceneNode* followed)
    : CBeamChainSceneNodeBase(parent, mgr, id, ESNT_BEAM_TRAIL, "CBeamTrailSceneNode"),
      MaxGap(std::numeric_limits<f32>::infinity())
{
	Box.reset(0.f, 0.f, 0.f);
	setMaxPoints(DefaultMaxPoints);
	setFollowed(followed);
}

CBeamTrailSceneNode::~CBeamTrailSceneNode()
{
	// Gives back the reference that setFollowed took.
	if (Followed)
		Followed->drop();
}

void CBeamTrailSceneNode::animate(u32 timeMs)
{
	CBeamChainSceneNodeBase::animate(timeMs);
	if (Animated && timeMs - LastTime > MaxStepForward)
		restartClock(timeMs);
	Animated = true;
	LastTime = timeMs;

	letGoOfLeftScene();
	dropOldPoints(timeMs);
	HasHead = false;
	if (Followed && MaxPointCount > 0 && Emitting)
	{
		const core::vector3df position = Followed->getAbsolutePosition();
		if (beam::isFinite(position))
		{
			HasHead = true;
			if (LeftCount > 0 && GapPending)
				leavePoint(position, getFollowedAxis(), timeMs, true); // a piece of its own
			else if (LeftCount > 0)
			{
				const f32 moved = position.getDistanceFrom(leftPoint(0).Position);
				if (moved > MaxGap)
					LeftCount = 0; // a jump: the old trail ends here
				else if (moved >= SegmentLength)
					leavePoint(position, getFollowedAxis(), timeMs);
			}
			if (LeftCount == 0)
				leavePoint(position, getFollowedAxis(), timeMs);
			GapPending = false;
		}
	}
	writePoints(timeMs);
	writeCurves();
	rebuildBoundingBox();
}

void CBeamTrailSceneNode::restartClock(u32 now)
{
	// Every point as old at now as it was at the last time seen: the jump
	// of the clock takes no time. Times are kept modulo 2^32, as the clock's.
	const u32 shift = now - LastTime;
	const u32 capacity = static_cast<u32>(Left.size());
	for (u32 k = 0; k < LeftCount; ++k)
		Left[(First + k) % capacity].Time += shift;
}

void CBeamTrailSceneNode::letGoOfLeftScene()
{
	if (Followed && mustLetGo(*Followed, "CBeamTrailSceneNode: the trail was put under the "
	                                     "node it follows; it lets go of that node, which "
	                                     "would never be freed"))
		setFollowed(nullptr);
}

void CBeamTrailSceneNode::dropOldPoints(u32 now)
{
	const u32 capacity = static_cast<u32>(Left.size());
	// The ring is in order of time from First on, so the loop can stop at the first point young
	// enough. With a Lifetime of 1000, a point left at 500 is still kept at 1500 and goes at 1501.
	while (LeftCount > 0 && now - Left[First].Time > Lifetime)
	{
		First = (First + 1) % capacity;
		--LeftCount;
	}
}

core::vector3df CBeamTrailSceneNode::getFollowedAxis() const
{
	return Followed ? beam::getTurnedAxis(Followed->getAbsoluteTransformation(), FacingAxis)
	                : FacingAxis;
}

void CBeamTrailSceneNode::leavePoint(
    const core::vector3df& position, const core::vector3df& axis, u32 now, bool gap)
{
	// One place of the limit stays for the head.
	const u32 capacity = static_cast<u32>(Left.size());
	while (LeftCount > 0 && LeftCount + 2 > MaxPointCount)
	{
		First = (First + 1) % capacity;
		--LeftCount;
	}
	Left[(First + LeftCount) % capacity] = {position, now, axis, gap};
	++LeftCount;
}

// Counts back from the newest point, which is 0. The index must be below LeftCount, or the
// unsigned subtraction reaches outside the valid points. With capacity 5, First 3 and LeftCount 3,
// index 0 gives entry 5 % 5 = 0 and index 2 gives entry 3.
const CBeamTrailSceneNode::SLeftPoint& CBeamTrailSceneNode::leftPoint(u32 newestFirst) const
{
	const u32 capacity = static_cast<u32>(Left.size());
	return Left[(First + LeftCount - 1 - newestFirst) % capacity];
}

void CBeamTrailSceneNode::writePoints(u32 now)
{
	PointCount = 0;
	const auto place =
	    [this](const core::vector3df& position, const core::vector3df& axis, u32 age, bool gap)
	{
		const f32 t = age >= Lifetime ? 1.f : static_cast<f32>(age) / static_cast<f32>(Lifetime);
		PointAxes[PointCount] = axis;
		PointTimes[PointCount] = t;
		PointGaps[PointCount] = gap ? 1 : 0;
		SBeamPoint& point = Points[PointCount++];
		point.Position = position;
		evaluateKeys(t, point.Size, point.Color);
	};
	if (HasHead)
		place(Followed->getAbsolutePosition(), getFollowedAxis(), 0, false);
	for (u32 k = 0; k < LeftCount && PointCount < MaxPointCount; ++k)
	{
		const SLeftPoint& point = leftPoint(k);
		place(point.Position, point.Axis, now - point.Time, point.Gap);
	}
}

void CBeamTrailSceneNode::evaluateKeys(f32 t, f32& size, video::SColor& color) const
{
	// The key starting the piece that holds t; before the first key and after
	// the last, the curve stays at their values.
	const SBeamKey* key = Keys;
	const SBeamKey* const last = Keys + KeyCount - 1;
	if (t <= key->Time)
		t = key->Time;
	else if (t >= last->Time)
		t = last->Time;
	while (key + 2 <= last && t >= key[1].Time)
		++key;
	const f32 f = (t - key[0].Time) / (key[1].Time - key[0].Time);
	size = key[0].Size + (key[1].Size - key[0].Size) * f;
	color = interpolateColor(key[0].Color, key[1].Color, f);
}

template <typename Visit> void CBeamTrailSceneNode::forEachPieceSpan(Visit&& visit) const
{
	u32 first = 0;
	u32 offset = 0;
	for (u32 i = 0; i < PointCount; ++i)
	{
		if (i + 1 < PointCount && !PointGaps[i])
			continue;
		const u32 count = i + 1 - first;
		visit(first, count, offset);
		first = i + 1;
		offset += (count - 1) * (Smoothing + 1) + 1;
	}
}

template <typename Draw> void CBeamTrailSceneNode::forEachPiece(Draw&& draw) const
{
	forEachPieceSpan(
	    [&](u32 first, u32 count, u32 offset)
	    {
		    if (count >= 2 && Smoothing > 0)
			    draw(Curve.data() + offset, CurveAxes.data() + offset,
			        (count - 1) * (Smoothing + 1) + 1);
		    else if (count >= 2)
			    draw(Points.data() + first, PointAxes.data() + first, count);
	    });
}

void CBeamTrailSceneNode::writeCurves()
{
	if (Smoothing == 0)
		return;
	forEachPieceSpan(
	    [this](u32 first, u32 count, u32 offset) { writeCurve(first, count, offset, count - 1); });
}

void CBeamTrailSceneNode::writeCurve(u32 first, u32 count, u32 offset, u32 segments)
{
	const SBeamPoint* p = Points.data() + first;
	const core::vector3df* axes = PointAxes.data() + first;
	const f32* times = PointTimes.data() + first;
	const f32 step = 1.f / static_cast<f32>(Smoothing + 1);
	u32 n = offset;
	for (u32 k = 0; k < segments; ++k)
	{
		// At the ends the missing neighbour is the next point mirrored.
		const core::vector3df& p1 = p[k].Position;
		const core::vector3df& p2 = p[k + 1].Position;
		const SCurveSegment segment(k > 0 ? p[k - 1].Position : p1 * 2.f - p2, p1, p2,
		    k + 2 < count ? p[k + 2].Position : p2 * 2.f - p1);
		Curve[n] = p[k];
		CurveAxes[n++] = axes[k];
		for (u32 s = 1; s <= Smoothing; ++s)
		{
			const f32 u = step * static_cast<f32>(s);
			SBeamPoint& point = Curve[n];
			point.Position = segment.at(u);
			evaluateKeys(times[k] + (times[k + 1] - times[k]) * u, point.Size, point.Color);
			const core::vector3df axis = axes[k] + (axes[k + 1] - axes[k]) * u;
			const f32 lengthSq = axis.dotProduct(axis);
			CurveAxes[n++] = lengthSq > 0.f ? axis / std::sqrt(lengthSq) : axes[k];
		}
	}
	if (segments + 1 == count)
	{
		Curve[n] = p[count - 1];
		CurveAxes[n] = axes[count - 1];
	}
}

void CBeamTrailSceneNode::rebuildBoundingBox()
{
	core::aabbox3d<f32> world;
	bool empty = true;
	forEachPiece(
	    [&](const SBeamPoint* points, const core::vector3df*, u32 count)
	    {
		    core::aabbox3d<f32> piece;
		    if (!beam::getChainBox(points, count, Look.SizeInPixels, piece))
			    return;
		    if (empty)
			    world = piece;
		    else
			    world.addInternalBox(piece);
		    empty = false;
	    });
	if (empty)
	{
		Box.reset(0.f, 0.f, 0.f);
		return;
	}
	// The points are in world coordinates; the box is in the trail's space.
	Box = getBoxInNodeSpace(world);
}

bool CBeamTrailSceneNode::isEmpty() const
{
	return PointCount < 2 || isStill();
}

bool CBeamTrailSceneNode::isStill() const
{
	for (u32 i = 1; i < PointCount; ++i)
		if (Points[i].Position != Points[0].Position)
			return false;
	return true;
}

void CBeamTrailSceneNode::drawFrame(video::IVideoDriver& driver, const ICameraSceneNode&,
    const beam::SBeamView& view, const beam::SPixelScale* pixels)
{
	if (PointCount < 2)
		return;
	// The head where the followed node is now, after every node was animated.
	if (HasHead && Followed && beam::isFinite(Followed->getAbsolutePosition()))
	{
		Points[0].Position = Followed->getAbsolutePosition();
		PointAxes[0] = getFollowedAxis();
		// The head shapes the curve's first two segments alone.
		if (Smoothing > 0)
		{
			u32 count = 1;
			while (count < PointCount && !PointGaps[count - 1])
				++count;
			if (count >= 2)
				writeCurve(0, count, 0, count - 1 < 2 ? count - 1 : 2);
		}
	}
	// A node standing still leaves no trail: no beam of no length, no caps.
	if (isStill())
		return;
	drawBoxOverlay(driver);
	// Each piece between two gaps is a ribbon of its own.
	forEachPiece(
	    [&](const SBeamPoint* points, const core::vector3df* axes, u32 count)
	    {
		    beam::SChainFacing facing;
		    facing.Facing = Facing;
		    facing.Axis = FacingAxis;
		    facing.Axes = axes;
		    if (!Geometry->build(view, points, count, Look, pixels, facing))
			    return;
		    drawGeometry(driver);
	    });
}

const core::aabbox3d<f32>& CBeamTrailSceneNode::getBoundingBox() const
{
	return Box;
}

void CBeamTrailSceneNode::writeNodeAttributes(io::IAttributes& out) const
{
	// The curve's text first: memory that cannot be had for it leaves the
	// container without a key of the trail's.
	std::string text;
	for (u32 i = 0; i < KeyCount; ++i)
	{
		if (i > 0)
			text += ';';
		beam::appendNumber(text, Keys[i].Time);
		text += ' ';
		beam::appendNumber(text, Keys[i].Size);
		text += ' ';
		beam::appendColor(text, Keys[i].Color);
	}
	const core::stringw keys(text.c_str());
	writeLook(out);
	beam::writeFacingAttributes(out, *this);
	beam::addExactFloat(&out, "SegmentLength", SegmentLength);
	out.addInt("Lifetime", static_cast<s32>(Lifetime));
	out.addInt("MaxPoints", static_cast<s32>(MaxPointCount));
	out.addInt("Smoothing", static_cast<s32>(Smoothing));
	beam::addExactFloat(&out, "MaxGap", MaxGap);
	// The curve's ends as the two-key form, then the whole curve.
	beam::addExactFloat(&out, "HeadSize", getHeadSize());
	beam::addExactFloat(&out, "TailSize", getTailSize());
	out.addColor("HeadColor", getHeadColor());
	out.addColor("TailColor", getTailColor());
	out.addString(KeysAttribute, keys.c_str());
}

void CBeamTrailSceneNode::readNodeAttributes(io::IAttributes& in)
{
	const beam::SBeamLook look = beam::readLookAttributes(in);
	const beam::SFacingSetting facing = beam::readFacingAttributes(in);
	f32 segmentLength = 0.f;
	const bool hasSegmentLength = beam::readExactFloat(&in, "SegmentLength", segmentLength);
	u32 lifetime = Lifetime;
	if (in.existsAttribute("Lifetime"))
	{
		const s32 read = in.getAttributeAsInt("Lifetime");
		if (read > 0)
			lifetime = static_cast<u32>(read);
	}
	f32 maxGap = 0.f;
	const bool hasMaxGap = in.existsAttribute("MaxGap") &&
	                       beam::readNumberOrInfinity(in.getAttributeAsStringW("MaxGap"), maxGap);
	f32 head = getHeadSize();
	f32 tail = getTailSize();
	beam::readExactFloat(&in, "HeadSize", head);
	beam::readExactFloat(&in, "TailSize", tail);
	video::SColor headColor = getHeadColor();
	video::SColor tailColor = getTailColor();
	if (in.existsAttribute("HeadColor"))
		headColor = in.getAttributeAsColor("HeadColor");
	if (in.existsAttribute("TailColor"))
		tailColor = in.getAttributeAsColor("TailColor");
	const bool hasKeys = in.existsAttribute(KeysAttribute);
	SBeamKey keys[MaxKeys];
	u32 keyCount = 0;
	const bool keysRead =
	    hasKeys && readKeys(in.getAttributeAsStringW(KeysAttribute), keys, keyCount);

	// The point limit, then the curve, which it bounds; one the trail cannot
	// hold is refused (and logged once the rest is read). Without "Smoothing"
	// the trail's own curve must fit the new limit.
	u32 maxPoints = MaxPointCount;
	bool maxPointsRefused = false;
	if (in.existsAttribute("MaxPoints"))
	{
		const s32 count = in.getAttributeAsInt("MaxPoints");
		maxPointsRefused =
		    count < static_cast<s32>(MinPoints) || static_cast<u32>(count) > beam::MaxChainPoints;
		if (!maxPointsRefused)
			maxPoints = static_cast<u32>(count);
	}
	const bool smoothed = in.existsAttribute("Smoothing");
	u32 smoothing = Smoothing;
	bool smoothingRefused = false;
	if (smoothed)
	{
		const s32 subdivisions = in.getAttributeAsInt("Smoothing");
		smoothingRefused =
		    subdivisions < 0 || !fitsCurve(maxPoints, static_cast<u32>(subdivisions));
		smoothing = smoothingRefused ? 0 : static_cast<u32>(subdivisions);
	}
	else if (!fitsCurve(maxPoints, smoothing))
	{
		maxPointsRefused = true;
		maxPoints = MaxPointCount;
	}

	// The memory for them, before the trail changes.
	SPointLists lists;
	if (maxPoints != MaxPointCount)
		makePointLists(maxPoints, lists);
	if (!Geometry->reserve(maxPoints) || !reserveCurve(maxPoints, smoothing))
		throw std::bad_alloc();

	// Everything read: the trail takes it.
	setLook(look);
	facing.applyTo(*this);
	if (hasSegmentLength)
		setSegmentLength(segmentLength);
	setLifetime(lifetime);
	if (maxPoints != MaxPointCount)
		takePointLists(maxPoints, lists);
	Smoothing = smoothing;
	if (hasMaxGap)
		setMaxGap(maxGap);
	setSize(head, tail);
	setColor(headColor, tailColor);
	const bool keysRefused = hasKeys && (!keysRead || !setKeys(keys, keyCount));
	writeCurves();
	rebuildBoundingBox();
	if (maxPointsRefused)
		beam::logWarning("CBeamTrailSceneNode: MaxPoints refused; the trail keeps its limit");
	if (smoothingRefused)
		beam::logWarning("CBeamTrailSceneNode: Smoothing refused; the trail draws no curve");
	if (keysRefused)
		beam::logWarning("CBeamTrailSceneNode: Keys refused; the trail keeps its head and tail");
}

bool CBeamTrailSceneNode::readKeys(const core::stringw& text, SBeamKey* keys, u32& count)
{
	// One entry more than the keys a curve holds, so that a longer list is refused whole.
	count = 0;
	bool malformed = false;
	beam::forEachEntry(text, MaxKeys + 1,
	    [&](const wchar_t* entry, const wchar_t* end)
	    {
		    beam::SEntryValue v[std::size(KeyEntryForm)];
		    if (count == MaxKeys || !beam::readEntry(entry, end, KeyEntryForm, v))
			    malformed = true;
		    else
			    keys[count++] = {v[0].Number, v[1].Number, video::SColor(v[2].Color)};
		    return true;
	    });
	return !malformed;
}

bool CBeamTrailSceneNode::setFollowed(ISceneNode* node)
{
	if (node == Followed)
		return true;
	if (!mayFollow(node))
	{
		beam::logWarning("CBeamTrailSceneNode: setFollowed refused the trail itself or a node "
		                 "it lies under; it follows the node it followed");
		return false;
	}
	if (node)
		node->grab();
	ISceneNode* const old = Followed;
	Followed = node;
	// The next point starts a trail of its own: no segment from the old node's last point.
	if (node && LeftCount > 0)
		LeftCount = 0;
	HasHead = false;
	// The last thing done: the trail may lie under the old node, which may
	// hold the last other reference to it.
	if (old)
		old->drop();
	return true;
}

ISceneNode* CBeamTrailSceneNode::getFollowed() const
{
	return Followed;
}

void CBeamTrailSceneNode::setSegmentLength(f32 length)
{
	// An infinite length is refused because no movement could ever reach it, and the trail would
	// stop growing.
	if (std::isfinite(length) && length > 0.f)
		SegmentLength = length;
}

f32 CBeamTrailSceneNode::getSegmentLength() const
{
	return SegmentLength;
}

void CBeamTrailSceneNode::setLifetime(u32 milliseconds)
{
	// What a scene file holds, so that a trail saved loads with its lifetime.
	Lifetime = milliseconds == 0 ? 1 : milliseconds > MaxLifetime ? MaxLifetime : milliseconds;
}

u32 CBeamTrailSceneNode::getLifetime() const
{
	return Lifetime;
}

void CBeamTrailSceneNode::makePointLists(u32 count, SPointLists& lists)
{
	lists.Left.resize(count);
	lists.Points.resize(count);
	lists.Axes.resize(count);
	lists.Times.resize(count);
	lists.Gaps.resize(count);
}

void CBeamTrailSceneNode::takePointLists(u32 count, SPointLists& lists)
{
	// The newest points that the new limit keeps, one place left for the head.
	const u32 kept = LeftCount < count - 1 ? LeftCount : count - 1;
	for (u32 k = 0; k < kept; ++k)
		lists.Left[kept - 1 - k] = leftPoint(k);
	Left.swap(lists.Left);
	Points.swap(lists.Points);
	PointAxes.swap(lists.Axes);
	PointTimes.swap(lists.Times);
	PointGaps.swap(lists.Gaps);
	First = 0;
	LeftCount = kept;
	PointCount = 0;
	MaxPointCount = count;
}

bool CBeamTrailSceneNode::setMaxPoints(u32 count)
{
	if (count < MinPoints || count > beam::MaxChainPoints)
		return false;
	if (count == MaxPointCount)
		return true;
	try
	{
		SPointLists lists;
		makePointLists(count, lists);
		if (!Geometry->reserve(count) || !reserveCurve(count, Smoothing))
			return false;
		takePointLists(count, lists);
	}
	catch (const std::bad_alloc&)
	{
		return false;
	}
	return true;
}

u32 CBeamTrailSceneNode::getMaxPoints() const
{
	return MaxPointCount;
}

bool CBeamTrailSceneNode::fitsCurve(u32 points, u32 subdivisions)
{
	return (static_cast<u64>(points) - 1) * (static_cast<u64>(subdivisions) + 1) + 1 <=
	       beam::MaxChainPoints;
}

bool CBeamTrailSceneNode::reserveCurve(u32 points, u32 subdivisions)
{
	if (subdivisions == 0)
		return true;
	if (!fitsCurve(points, subdivisions))
		return false;
	const u32 count = (points - 1) * (subdivisions + 1) + 1;
	try
	{
		if (Curve.size() < count)
			Curve.resize(count);
		if (CurveAxes.size() < count)
			CurveAxes.resize(count);
	}
	catch (const std::bad_alloc&)
	{
		return false;
	}
	return Geometry->reserve(count);
}

bool CBeamTrailSceneNode::setSmoothing(u32 subdivisions)
{
	if (!reserveCurve(MaxPointCount, subdivisions))
		return false;
	Smoothing = subdivisions;
	writeCurves();
	rebuildBoundingBox();
	return true;
}

u32 CBeamTrailSceneNode::getSmoothing() const
{
	return Smoothing;
}

void CBeamTrailSceneNode::setEmitting(bool emitting)
{
	if (emitting == Emitting)
		return;
	Emitting = emitting;
	if (emitting)
	{
		// The points still ageing out stay apart from the new ones.
		GapPending = LeftCount > 0;
		return;
	}
	// The trail ends where the followed node is now, not at the last point left.
	if (HasHead && Followed && beam::isFinite(Followed->getAbsolutePosition()))
	{
		const core::vector3df position = Followed->getAbsolutePosition();
		if (LeftCount == 0 || position != leftPoint(0).Position)
			leavePoint(position, getFollowedAxis(), LastTime);
	}
	HasHead = false;
	writePoints(LastTime);
	writeCurves();
	rebuildBoundingBox();
}

bool CBeamTrailSceneNode::isEmitting() const
{
	return Emitting;
}

void CBeamTrailSceneNode::clear()
{
	First = 0;
	LeftCount = 0;
	PointCount = 0;
	HasHead = false;
	GapPending = false;
	Box.reset(0.f, 0.f, 0.f);
}

void CBeamTrailSceneNode::setMaxGap(f32 distance)
{
	// Infinity passes and means that no move counts as a jump.
	if (distance > 0.f) // false for NaN
		MaxGap = distance;
}

f32 CBeamTrailSceneNode::getMaxGap() const
{
	return MaxGap;
}

bool CBeamTrailSceneNode::setKeys(const SBeamKey* keys, u32 count)
{
	if (!keys || count < 2 || count > MaxKeys)
		return false;
	for (u32 i = 0; i < count; ++i)
	{
		const SBeamKey& key = keys[i];
		// Written so that NaN fails each test.
		if (!(key.Time >= 0.f && key.Time <= 1.f) || !std::isfinite(key.Size))
			return false;
		if (i > 0 && !(key.Time > keys[i - 1].Time))
			return false;
	}
	for (u32 i = 0; i < count; ++i)
		Keys[i] = keys[i];
	KeyCount = count;
	return true;
}

u32 CBeamTrailSceneNode::getKeyCount() const
{
	return KeyCount;
}

SBeamKey CBeamTrailSceneNode::getKey(u32 index) const
{
	return index < KeyCount ? Keys[index] : SBeamKey{0.f, 0.f, video::SColor(0)};
}

void CBeamTrailSceneNode::setSize(f32 head, f32 tail)
{
	const SBeamKey keys[] = {{0.f, head, getHeadColor()}, {1.f, tail, getTailColor()}};
	setKeys(keys, 2);
}

f32 CBeamTrailSceneNode::getHeadSize() const
{
	f32 size = 0.f;
	video::SColor color;
	evaluateKeys(0.f, size, color);
	return size;
}

f32 CBeamTrailSceneNode::getTailSize() const
{
	f32 size = 0.f;
	video::SColor color;
	evaluateKeys(1.f, size, color);
	return size;
}

void CBeamTrailSceneNode::setColor(video::SColor head, video::SColor tail)
{
	const SBeamKey keys[] = {{0.f, getHeadSize(), head}, {1.f, getTailSize(), tail}};
	setKeys(keys, 2);
}

video::SColor CBeamTrailSceneNode::getHeadColor() const
{
	f32 size = 0.f;
	video::SColor color;
	evaluateKeys(0.f, size, color);
	return color;
}

video::SColor CBeamTrailSceneNode::getTailColor() const
{
	f32 size = 0.f;
	video::SColor color;
	evaluateKeys(1.f, size, color);
	return color;
}

// Counts the points written by the last animation step, including the head if there is one.
u32 CBeamTrailSceneNode::getPointCount() const
{
	return PointCount;
}

} // end namespace scene
} // end namespace irr
