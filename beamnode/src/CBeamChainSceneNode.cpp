#include "CBeamChainSceneNode.h"

#include "BeamChainGeometry.h"
#include "BeamFacingHelpers.h"
#include "BeamLog.h"
#include "BeamLookHelpers.h"
#include "BeamText.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <new>
#include <string>

namespace irr
{
namespace scene
{

namespace
{

constexpr const c8* CountAttribute = "PointCount";
constexpr const c8* PointsAttribute = "Points";

using beam::EEntryToken;

//! A point's entry: x, y, z and the thickness, then the colour.
constexpr EEntryToken PointEntryForm[] = {EEntryToken::Number, EEntryToken::Number,
    EEntryToken::Number, EEntryToken::Number, EEntryToken::Color};

} // end anonymous namespace

static_assert(CBeamChainSceneNode::MaxPoints == beam::MaxChainPoints,
    "a chain holds as many points as its geometry");

CBeamChainSceneNode::CBeamChainSceneNode(ISceneNode* parent, ISceneManager* mgr, s32 id)
    : CBeamChainSceneNodeBase(parent, mgr, id, ESNT_BEAM_CHAIN, "CBeamChainSceneNode")
{
	Box.reset(0.f, 0.f, 0.f);
}

bool CBeamChainSceneNode::isEmpty() const
{
	return Points.size() < 2;
}

void CBeamChainSceneNode::drawFrame(video::IVideoDriver& driver, const ICameraSceneNode&,
    const beam::SBeamView& view, const beam::SPixelScale* pixels)
{
	const u32 count = getPointCount();
	if (count < 2)
		return;
	for (u32 i = 0; i < count; ++i)
	{
		WorldPoints[i] = Points[i];
		AbsoluteTransformation.transformVect(WorldPoints[i].Position, Points[i].Position);
	}
	beam::SChainFacing facing;
	facing.Facing = Facing;
	facing.Axis = Facing == EBF_FOLLOWED_AXIS
	                  ? beam::getTurnedAxis(AbsoluteTransformation, FacingAxis)
	                  : FacingAxis;
	if (!Geometry->build(view, WorldPoints.data(), count, Look, pixels, facing))
		return;
	drawBoxOverlay(driver);
	drawGeometry(driver);
}

const core::aabbox3d<f32>& CBeamChainSceneNode::getBoundingBox() const
{
	if (BoxOutdated)
		rebuildBoundingBox();
	return Box;
}

void CBeamChainSceneNode::rebuildBoundingBox() const
{
	if (!beam::getChainBox(Points.data(), getPointCount(), Look.SizeInPixels, Box))
		Box.reset(0.f, 0.f, 0.f);
	BoxOutdated = false;
}

void CBeamChainSceneNode::writeNodeAttributes(io::IAttributes& out) const
{
	// The points' text first: memory that cannot be had for it leaves the
	// container without a key of the chain's. The list before its count, so
	// that a write that stops between them leaves no count without its points.
	std::string text;
	text.reserve(Points.size() * 48);
	for (const SBeamPoint& p : Points)
	{
		if (!text.empty())
			text += ';';
		for (const f32 number : {p.Position.X, p.Position.Y, p.Position.Z, p.Size})
		{
			beam::appendNumber(text, number);
			text += ' ';
		}
		beam::appendColor(text, p.Color);
	}
	const core::stringw points(text.c_str());
	writeLook(out);
	beam::writeFacingAttributes(out, *this);
	out.addString(PointsAttribute, points.c_str());
	out.addInt(CountAttribute, static_cast<s32>(getPointCount()));
}

void CBeamChainSceneNode::readNodeAttributes(io::IAttributes& in)
{
	const beam::SBeamLook look = beam::readLookAttributes(in);
	const beam::SFacingSetting facing = beam::readFacingAttributes(in);
	u32 limit = MaxPoints;
	if (in.existsAttribute(CountAttribute))
	{
		const s32 count = in.getAttributeAsInt(CountAttribute);
		limit = count < 1 ? 0u : std::min(MaxPoints, static_cast<u32>(count));
	}
	// Counted first, so that memory is taken once and for the points accepted
	// alone; then read into a list of their own, which the chain takes once
	// everything is there.
	const core::stringw text = in.getAttributeAsStringW(PointsAttribute);
	u32 accepted = 0;
	const u32 skipped = beam::forEachEntry(text, ~0u,
	    [&accepted, limit](const wchar_t* entry, const wchar_t* end)
	    {
		    beam::SEntryValue v[std::size(PointEntryForm)];
		    if (accepted >= limit)
			    return true;
		    if (!beam::readEntry(entry, end, PointEntryForm, v))
			    return false;
		    ++accepted;
		    return true;
	    });
	if (!reserve(accepted))
		throw std::bad_alloc();
	std::vector<SBeamPoint> points;
	points.reserve(Points.capacity());
	beam::forEachEntry(text, ~0u,
	    [&points, limit](const wchar_t* entry, const wchar_t* end)
	    {
		    beam::SEntryValue v[std::size(PointEntryForm)];
		    if (points.size() < limit && beam::readEntry(entry, end, PointEntryForm, v))
			    points.push_back({core::vector3df(v[0].Number, v[1].Number, v[2].Number),
			        v[3].Number, video::SColor(v[4].Color)});
		    return true;
	    });

	// Everything read: the chain takes it.
	setLook(look);
	facing.applyTo(*this);
	Points.swap(points);
	BoxOutdated = true;
	beam::logSkippedEntries("CBeamChainSceneNode", PointsAttribute, skipped);
}

u32 CBeamChainSceneNode::addPoint(const core::vector3df& position, f32 size, video::SColor color)
{
	return addPoint(SBeamPoint{position, size, color});
}

u32 CBeamChainSceneNode::addPoint(const SBeamPoint& point)
{
	const u32 index = getPointCount();
	if (index >= Geometry->getCapacity())
	{
		// Twice the room each time, so that adding points one by one costs
		// constant time on average.
		const u32 wanted = std::min(MaxPoints, std::max(index + 1, 2 * index));
		if (index >= MaxPoints || !reserve(wanted))
			return InvalidPoint;
	}
	Points.push_back(point); // within the reserved memory
	BoxOutdated = true;
	return index;
}

void CBeamChainSceneNode::setPoint(
    u32 index, const core::vector3df& position, f32 size, video::SColor color)
{
	setPoint(index, SBeamPoint{position, size, color});
}

void CBeamChainSceneNode::setPoint(u32 index, const SBeamPoint& point)
{
	if (index >= getPointCount())
		return;
	Points[index] = point;
	BoxOutdated = true;
}

// The points after the removed one move down by one, so indices a caller kept for them no longer
// fit.
void CBeamChainSceneNode::removePoint(u32 index)
{
	if (index >= getPointCount())
		return;
	Points.erase(Points.begin() + index);
	BoxOutdated = true;
}

void CBeamChainSceneNode::clear()
{
	Points.clear();
	BoxOutdated = true;
}

bool CBeamChainSceneNode::reserve(u32 count)
{
	if (count > MaxPoints)
		return false;
	try
	{
		Points.reserve(count);
		if (WorldPoints.size() < count)
			WorldPoints.resize(count);
	}
	catch (const std::bad_alloc&)
	{
		return false;
	}
	return Geometry->reserve(count);
}

u32 CBeamChainSceneNode::getPointCount() const
{
	return static_cast<u32>(Points.size());
}

void CBeamChainSceneNode::onLookChanged(E_BEAM_LOOK_SETTING setting, const beam::SBeamLook&)
{
	// The box holds each point's reach, which in pixels is none.
	if (setting == EBLS_SIZE_IN_PIXELS)
		BoxOutdated = true;
}

} // end namespace scene
} // end namespace irr
