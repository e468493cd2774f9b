#include "CBeamTrailSceneNode.h"

#include "BeamChainGeometry.h"
#include "BeamFacingHelpers.h"
#include "BeamLog.h"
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

using beam::EEntryToken;

//! A key's entry: its time and thickness, then its colour.
constexpr EEntryToken KeyEntryForm[] = {
    EEntryToken::Number, EEntryToken::Number, EEntryToken::Color};

} // end anonymous namespace

CBeamTrailSceneNode::CBeamTrailSceneNode(
    ISceneNode* parent, ISceneManager* mgr, ISceneNode* followed, s32 id)
    : CBeamTrailSceneNode(parent, mgr, id, followed)
{
}

CBeamTrailSceneNode::CBeamTrailSceneNode(
    ISceneNode* parent, ISceneManager* mgr, s32 id, ISceneNode* followed)
    : CBeamSceneNodeBase(parent, mgr, id, ESNT_BEAM_TRAIL, "CBeamTrailSceneNode"),
      MaxGap(std::numeric_limits<f32>::infinity()),
      Geometry(std::make_unique<beam::CChainGeometry>())
{
	Box.reset(0.f, 0.f, 0.f);
	setMaxPoints(DefaultMaxPoints);
	setFollowed(followed);
}

CBeamTrailSceneNode::~CBeamTrailSceneNode()
{
	if (Followed)
		Followed->drop();
}

void CBeamTrailSceneNode::animate(u32 timeMs)
{
	CBeamSceneNodeBase::animate(timeMs);
	if (Animated && timeMs < LastTime)
		return;
	Animated = true;
	LastTime = timeMs;

	letGoOfLeftScene();
	dropOldPoints(timeMs);
	HasHead = false;
	if (Followed && MaxPointCount > 0)
	{
		const core::vector3df position = Followed->getAbsolutePosition();
		if (beam::isFinite(position))
		{
			HasHead = true;
			if (LeftCount > 0)
			{
				const f32 moved = position.getDistanceFrom(leftPoint(0).Position);
				if (moved > MaxGap)
					LeftCount = 0; // a jump: the old trail ends here
				else if (moved >= SegmentLength)
					leavePoint(position, getFollowedAxis(), timeMs);
			}
			if (LeftCount == 0)
				leavePoint(position, getFollowedAxis(), timeMs);
		}
	}
	writePoints(timeMs);
	rebuildBoundingBox();
}

void CBeamTrailSceneNode::letGoOfLeftScene()
{
	if (Followed && !Followed->getParent())
		setFollowed(nullptr);
}

void CBeamTrailSceneNode::dropOldPoints(u32 now)
{
	const u32 capacity = static_cast<u32>(Left.size());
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
    const core::vector3df& position, const core::vector3df& axis, u32 now)
{
	// One place of the limit stays for the head.
	const u32 capacity = static_cast<u32>(Left.size());
	while (LeftCount > 0 && LeftCount + 2 > MaxPointCount)
	{
		First = (First + 1) % capacity;
		--LeftCount;
	}
	Left[(First + LeftCount) % capacity] = {position, now, axis};
	++LeftCount;
}

const CBeamTrailSceneNode::SLeftPoint& CBeamTrailSceneNode::leftPoint(u32 newestFirst) const
{
	const u32 capacity = static_cast<u32>(Left.size());
	return Left[(First + LeftCount - 1 - newestFirst) % capacity];
}

void CBeamTrailSceneNode::writePoints(u32 now)
{
	PointCount = 0;
	const auto place = [this](const core::vector3df& position, const core::vector3df& axis, u32 age)
	{
		const f32 t = age >= Lifetime ? 1.f : static_cast<f32>(age) / static_cast<f32>(Lifetime);
		PointAxes[PointCount] = axis;
		SBeamPoint& point = Points[PointCount++];
		point.Position = position;
		evaluateKeys(t, point.Size, point.Color);
	};
	if (HasHead)
		place(Followed->getAbsolutePosition(), getFollowedAxis(), 0);
	for (u32 k = 0; k < LeftCount && PointCount < MaxPointCount; ++k)
	{
		const SLeftPoint& point = leftPoint(k);
		place(point.Position, point.Axis, now - point.Time);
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
	color = key[0].Color.getInterpolated(key[1].Color, 1.f - f);
}

void CBeamTrailSceneNode::rebuildBoundingBox()
{
	core::aabbox3d<f32> world;
	if (!beam::getChainBox(Points.data(), PointCount, Look.SizeInPixels, world))
	{
		Box.reset(0.f, 0.f, 0.f);
		return;
	}
	// The points are in world coordinates; the box is in the trail's space.
	core::matrix4 toLocal;
	if (AbsoluteTransformation.isIdentity() || !AbsoluteTransformation.getInverse(toLocal))
		Box = world;
	else
		toLocal.transformBoxEx(Box = world);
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
	}
	// A node standing still leaves no trail: no beam of no length, no caps.
	if (isStill())
		return;
	beam::SChainFacing facing;
	facing.Facing = Facing;
	facing.Axis = FacingAxis;
	facing.Axes = PointAxes.data();
	if (!Geometry->build(view, Points.data(), PointCount, Look, pixels, facing))
		return;
	drawBoxOverlay(driver);
	drawWithOverlay(driver,
	    [&](const video::SMaterial& material) { Geometry->draw(&driver, material, Look.Caps); });
}

const core::aabbox3d<f32>& CBeamTrailSceneNode::getBoundingBox() const
{
	return Box;
}

void CBeamTrailSceneNode::writeNodeAttributes(io::IAttributes& out) const
{
	writeLook(out);
	beam::writeFacingAttributes(out, *this);
	beam::addExactFloat(&out, "SegmentLength", SegmentLength);
	out.addInt("Lifetime", static_cast<s32>(Lifetime));
	out.addInt("MaxPoints", static_cast<s32>(MaxPointCount));
	beam::addExactFloat(&out, "MaxGap", MaxGap);
	// The curve's ends as the two-key form, then the whole curve.
	beam::addExactFloat(&out, "HeadSize", getHeadSize());
	beam::addExactFloat(&out, "TailSize", getTailSize());
	out.addColor("HeadColor", getHeadColor());
	out.addColor("TailColor", getTailColor());
	std::string keys;
	for (u32 i = 0; i < KeyCount; ++i)
	{
		if (i > 0)
			keys += ';';
		beam::appendNumber(keys, Keys[i].Time);
		keys += ' ';
		beam::appendNumber(keys, Keys[i].Size);
		keys += ' ';
		beam::appendColor(keys, Keys[i].Color);
	}
	out.addString(KeysAttribute, core::stringw(keys.c_str()).c_str());
}

void CBeamTrailSceneNode::readNodeAttributes(io::IAttributes& in)
{
	readLook(in);
	beam::readFacingAttributes(in, *this);
	f32 value = 0.f;
	if (beam::readExactFloat(&in, "SegmentLength", value))
		setSegmentLength(value);
	if (in.existsAttribute("Lifetime"))
	{
		const s32 lifetime = in.getAttributeAsInt("Lifetime");
		if (lifetime > 0)
			setLifetime(static_cast<u32>(lifetime));
	}
	if (in.existsAttribute("MaxPoints"))
	{
		const s32 count = in.getAttributeAsInt("MaxPoints");
		if (count <= 0 || !setMaxPoints(static_cast<u32>(count)))
			beam::logWarning("CBeamTrailSceneNode: MaxPoints refused; the trail keeps its limit");
	}
	if (in.existsAttribute("MaxGap") &&
	    beam::readNumberOrInfinity(in.getAttributeAsStringW("MaxGap"), value))
		setMaxGap(value);
	f32 head = getHeadSize();
	f32 tail = getTailSize();
	beam::readExactFloat(&in, "HeadSize", head);
	beam::readExactFloat(&in, "TailSize", tail);
	setSize(head, tail);
	video::SColor headColor = getHeadColor();
	video::SColor tailColor = getTailColor();
	if (in.existsAttribute("HeadColor"))
		headColor = in.getAttributeAsColor("HeadColor");
	if (in.existsAttribute("TailColor"))
		tailColor = in.getAttributeAsColor("TailColor");
	setColor(headColor, tailColor);
	if (in.existsAttribute(KeysAttribute))
		readKeys(in.getAttributeAsStringW(KeysAttribute));
}

void CBeamTrailSceneNode::readKeys(const core::stringw& text)
{
	// One entry more than the keys a curve holds, so that a longer list is refused whole.
	SBeamKey keys[MaxKeys + 1];
	u32 count = 0;
	bool malformed = false;
	beam::forEachEntry(text, MaxKeys + 1,
	    [&](const wchar_t* entry, const wchar_t* end)
	    {
		    beam::SEntryValue v[std::size(KeyEntryForm)];
		    if (!beam::readEntry(entry, end, KeyEntryForm, v))
			    malformed = true;
		    else
			    keys[count++] = {v[0].Number, v[1].Number, video::SColor(v[2].Color)};
	    });
	if (malformed || !setKeys(keys, count))
		beam::logWarning("CBeamTrailSceneNode: Keys refused; the trail keeps its head and tail");
}

void CBeamTrailSceneNode::setFollowed(ISceneNode* node)
{
	if (node == Followed)
		return;
	if (node)
		node->grab();
	if (Followed)
		Followed->drop();
	Followed = node;
	// The next point starts a trail of its own: no segment from the old node's last point.
	if (node && LeftCount > 0)
		LeftCount = 0;
	HasHead = false;
}

ISceneNode* CBeamTrailSceneNode::getFollowed() const
{
	return Followed;
}

void CBeamTrailSceneNode::setSegmentLength(f32 length)
{
	if (std::isfinite(length) && length > 0.f)
		SegmentLength = length;
}

f32 CBeamTrailSceneNode::getSegmentLength() const
{
	return SegmentLength;
}

void CBeamTrailSceneNode::setLifetime(u32 milliseconds)
{
	Lifetime = milliseconds == 0 ? 1 : milliseconds;
}

u32 CBeamTrailSceneNode::getLifetime() const
{
	return Lifetime;
}

bool CBeamTrailSceneNode::setMaxPoints(u32 count)
{
	if (count < MinPoints || count > beam::MaxChainPoints)
		return false;
	if (count == MaxPointCount)
		return true;
	try
	{
		std::vector<SLeftPoint> left(count);
		std::vector<SBeamPoint> points(count);
		std::vector<core::vector3df> axes(count);
		if (!Geometry->reserve(count))
			return false;
		// The newest points that the new limit keeps, one place left for the head.
		const u32 kept = LeftCount < count - 1 ? LeftCount : count - 1;
		for (u32 k = 0; k < kept; ++k)
			left[kept - 1 - k] = leftPoint(k);
		Left.swap(left);
		Points.swap(points);
		PointAxes.swap(axes);
		First = 0;
		LeftCount = kept;
		PointCount = 0;
		MaxPointCount = count;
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

void CBeamTrailSceneNode::setMaxGap(f32 distance)
{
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

u32 CBeamTrailSceneNode::getPointCount() const
{
	return PointCount;
}

core::vector3df CBeamTrailSceneNode::getPointPosition(u32 index) const
{
	return index < PointCount ? Points[index].Position : core::vector3df();
}

f32 CBeamTrailSceneNode::getPointSize(u32 index) const
{
	return index < PointCount ? Points[index].Size : 0.f;
}

video::SColor CBeamTrailSceneNode::getPointColor(u32 index) const
{
	return index < PointCount ? Points[index].Color : video::SColor(0);
}

SBeamPoint CBeamTrailSceneNode::getPoint(u32 index) const
{
	return index < PointCount ? Points[index] : SBeamPoint{{}, 0.f, video::SColor(0)};
}

const video::S3DVertex* CBeamTrailSceneNode::getVertices() const
{
	return Geometry->getVertices();
}

u32 CBeamTrailSceneNode::getVertexCount() const
{
	return Geometry->getVertexCount();
}

} // end namespace scene
} // end namespace irr
