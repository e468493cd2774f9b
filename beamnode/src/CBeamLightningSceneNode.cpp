#include "CBeamLightningSceneNode.h"

#include "BeamBolt.h"
#include "BeamChainGeometry.h"
#include "BeamGeometry.h"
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

constexpr u32 DefaultSegments = 16;
//! As for the chain: a mitre reaches at most twice the thickness.
constexpr f32 PointReach = 2.f;

//! A point in a scene file: x, y and z, exactly.
constexpr beam::EEntryToken PointForm[] = {
    beam::EEntryToken::Number, beam::EEntryToken::Number, beam::EEntryToken::Number};

void addExactPoint(io::IAttributes* out, const c8* name, const core::vector3df& point)
{
	std::string text;
	for (const f32 number : {point.X, point.Y, point.Z})
	{
		if (!text.empty())
			text += ' ';
		beam::appendNumber(text, number);
	}
	out->addString(name, core::stringw(text.c_str()).c_str());
}

//! Reads a point written by addExactPoint; false, leaving point alone, when
//! it is missing or is not three finite numbers.
bool readExactPoint(io::IAttributes* in, const c8* name, core::vector3df& point)
{
	if (!in->existsAttribute(name))
		return false;
	const core::stringw text = in->getAttributeAsStringW(name);
	beam::SEntryValue v[std::size(PointForm)];
	if (!beam::readEntry(text.c_str(), text.c_str() + text.size(), PointForm, v))
		return false;
	point.set(v[0].Number, v[1].Number, v[2].Number);
	return true;
}

//! Segments of a branch of the given length: the main bolt's in proportion, at least 1.
u32 segmentsOfBranch(u32 segments, f32 length)
{
	const u32 branch = static_cast<u32>(std::ceil(static_cast<f32>(segments) * length));
	return branch < 1 ? 1 : branch;
}

} // end anonymous namespace

CBeamLightningSceneNode::CBeamLightningSceneNode(ISceneNode* parent, ISceneManager* mgr, s32 id)
    : CBeamChainSceneNodeBase(parent, mgr, id, ESNT_BEAM_LIGHTNING, "CBeamLightningSceneNode"),
      End(0.f, 10.f, 0.f)
{
	Box.reset(0.f, 0.f, 0.f);
	useLayout(DefaultSegments, 0, BranchLength);
}

CBeamLightningSceneNode::~CBeamLightningSceneNode()
{
	if (StartNode)
		StartNode->drop();
	if (EndNode)
		EndNode->drop();
}

void CBeamLightningSceneNode::animate(u32 timeMs)
{
	CBeamChainSceneNodeBase::animate(timeMs);
	LastTime = timeMs;
	letGoOfLeftScene();
	const u32 bolt = Interval == 0 ? 0 : timeMs / Interval;
	if (bolt != Bolt)
		roll(bolt);
	placePoints();
}

void CBeamLightningSceneNode::letGoOfLeftScene()
{
	for (ISceneNode** node : {&StartNode, &EndNode})
	{
		if (!*node || !mustLetGo(**node, "CBeamLightningSceneNode: the bolt was put under a "
		                                 "node it follows; it lets go of that node, which "
		                                 "would never be freed"))
			continue;
		// The end stays where the node last was, in the bolt's own space.
		core::vector3df& end = node == &StartNode ? Start : End;
		const core::vector3df world = (*node)->getAbsolutePosition();
		core::matrix4 toLocal;
		if (AbsoluteTransformation.getInverse(toLocal) && beam::isFinite(world))
			toLocal.transformVect(end, world);
		ISceneNode* const gone = *node;
		*node = nullptr;
		gone->drop();
	}
}

void CBeamLightningSceneNode::roll(u32 bolt)
{
	Bolt = bolt;
	Placed = false;
	beam::CBoltRandom random(Seed, bolt);
	beam::SBoltLayout layout{Segments, BranchCount, BranchSegments};
	beam::rollBolt(random, layout, BranchLength, Offsets.data(), Branches.data());
}

void CBeamLightningSceneNode::getWorldEnds(core::vector3df& start, core::vector3df& end) const
{
	if (StartNode)
		start = StartNode->getAbsolutePosition();
	else
		AbsoluteTransformation.transformVect(start, Start);
	if (EndNode)
		end = EndNode->getAbsolutePosition();
	else
		AbsoluteTransformation.transformVect(end, End);
}

void CBeamLightningSceneNode::placePoints()
{
	core::vector3df start;
	core::vector3df end;
	getWorldEnds(start, end);
	// Placed once for each shape and pair of ends: a still bolt costs a comparison.
	if (Placed && start == PlacedStart && end == PlacedEnd)
		return;
	const beam::SBoltLayout layout{Segments, BranchCount, BranchSegments};
	beam::placeBolt(
	    start, end, Jitter, layout, Offsets.data(), Branches.data(), Size, Color, Points.data());
	PlacedStart = start;
	PlacedEnd = end;
	Placed = true;
	rebuildBoundingBox();
}

void CBeamLightningSceneNode::placeAgain()
{
	Placed = false;
	placePoints();
}

void CBeamLightningSceneNode::rebuildBoundingBox()
{
	// The points' box grown by the reach of the thickest, the main bolt's (a
	// branch is at most half as thick): a mitre reaches twice the thickness.
	const u32 count = getPointCount();
	core::vector3df low = Points[0].Position;
	core::vector3df high = low;
	for (u32 i = 1; i < count; ++i)
	{
		const core::vector3df& p = Points[i].Position;
		low.set(std::min(low.X, p.X), std::min(low.Y, p.Y), std::min(low.Z, p.Z));
		high.set(std::max(high.X, p.X), std::max(high.Y, p.Y), std::max(high.Z, p.Z));
	}
	// A thickness in pixels has no reach in world units.
	const f32 reach = Look.SizeInPixels ? 0.f : std::fabs(Size) * PointReach;
	const core::vector3df grow(reach, reach, reach);
	if (!beam::isFinite(low) || !beam::isFinite(high))
	{
		Box.reset(0.f, 0.f, 0.f); // not drawn either
		return;
	}
	core::aabbox3d<f32> world(low, high);
	if (beam::isFinite(low - grow) && beam::isFinite(high + grow))
		world = core::aabbox3d<f32>(low - grow, high + grow);
	// The points are in world coordinates; the box is in the bolt's space.
	Box = getBoxInNodeSpace(world);
}

void CBeamLightningSceneNode::drawFrame(video::IVideoDriver& driver, const ICameraSceneNode&,
    const beam::SBeamView& view, const beam::SPixelScale* pixels)
{
	// Where the ends are now, after every node was animated.
	placePoints();
	if (!Geometry->buildChains(view, Points.data(), Counts.data(), BranchCount + 1, Look, pixels))
		return;
	drawBoxOverlay(driver);
	drawGeometry(driver);
}

const core::aabbox3d<f32>& CBeamLightningSceneNode::getBoundingBox() const
{
	return Box;
}

void CBeamLightningSceneNode::onLookChanged(E_BEAM_LOOK_SETTING setting, const beam::SBeamLook&)
{
	if (setting == EBLS_SIZE_IN_PIXELS)
		rebuildBoundingBox();
}

void CBeamLightningSceneNode::writeNodeAttributes(io::IAttributes& out) const
{
	writeLook(out);
	addExactPoint(&out, "Start", Start);
	addExactPoint(&out, "End", End);
	out.addInt("Segments", static_cast<s32>(Segments));
	beam::addExactFloat(&out, "Jitter", Jitter);
	out.addInt("Branches", static_cast<s32>(BranchCount));
	beam::addExactFloat(&out, "BranchLength", BranchLength);
	out.addInt("Interval", static_cast<s32>(Interval));
	// Every seed, as the 32 bits of an int.
	out.addInt("Seed", static_cast<s32>(Seed));
	beam::addExactFloat(&out, "Size", Size);
	out.addColor("Color", Color);
}

void CBeamLightningSceneNode::readNodeAttributes(io::IAttributes& in)
{
	const beam::SBeamLook look = beam::readLookAttributes(in);
	core::vector3df start = Start;
	core::vector3df end = End;
	readExactPoint(&in, "Start", start);
	readExactPoint(&in, "End", end);
	u32 segments = Segments;
	bool segmentsRefused = false;
	if (in.existsAttribute("Segments"))
	{
		const s32 read = in.getAttributeAsInt("Segments");
		segmentsRefused = read < 1 || static_cast<u32>(read) > MaxSegments;
		if (!segmentsRefused)
			segments = static_cast<u32>(read);
	}
	f32 jitter = 0.f;
	const bool hasJitter = beam::readExactFloat(&in, "Jitter", jitter);
	u32 branches = BranchCount;
	f32 length = BranchLength;
	if (in.existsAttribute("Branches"))
	{
		const s32 count = in.getAttributeAsInt("Branches");
		branches = count < 0 ? MaxBranches + 1 : static_cast<u32>(count);
	}
	beam::readExactFloat(&in, "BranchLength", length);
	const bool branchesRefused = branches > MaxBranches || !(length >= 0.f && length <= 1.f);
	if (branchesRefused)
	{
		branches = BranchCount;
		length = BranchLength;
	}
	u32 interval = Interval;
	if (in.existsAttribute("Interval"))
	{
		const s32 read = in.getAttributeAsInt("Interval");
		if (read >= 0)
			interval = static_cast<u32>(read);
	}
	const bool hasSeed = in.existsAttribute("Seed");
	const u32 seed = hasSeed ? static_cast<u32>(in.getAttributeAsInt("Seed")) : Seed;
	f32 size = 0.f;
	const bool hasSize = beam::readExactFloat(&in, "Size", size);
	const bool hasColor = in.existsAttribute("Color");
	const video::SColor color = hasColor ? in.getAttributeAsColor("Color") : Color;

	// The layout's memory first; it changes nothing when it cannot be had.
	// The bolt takes everything else by steps that take none.
	if ((segments != Segments || branches != BranchCount || length != BranchLength) &&
	    !useLayout(segments, branches, length))
		throw std::bad_alloc();
	setLook(look);
	setEnds(start, end);
	if (hasJitter)
		setJitter(jitter);
	setInterval(interval);
	if (hasSeed)
		setSeed(seed);
	if (hasSize)
		setSize(size);
	if (hasColor)
		setColor(color);
	if (segmentsRefused)
		beam::logWarning("CBeamLightningSceneNode: Segments refused; the bolt keeps its own");
	if (branchesRefused)
		beam::logWarning("CBeamLightningSceneNode: Branches refused; the bolt keeps its own");
}

void CBeamLightningSceneNode::setEnds(const core::vector3df& start, const core::vector3df& end)
{
	Start = start;
	End = end;
	placeAgain();
}

core::vector3df CBeamLightningSceneNode::getStart() const
{
	return Start;
}

core::vector3df CBeamLightningSceneNode::getEnd() const
{
	return End;
}

bool CBeamLightningSceneNode::setEndNodes(ISceneNode* start, ISceneNode* end)
{
	if (!mayFollow(start) || !mayFollow(end))
	{
		beam::logWarning("CBeamLightningSceneNode: setEndNodes refused the bolt itself or a "
		                 "node it lies under; it follows the nodes it followed");
		return false;
	}
	for (ISceneNode* node : {start, end})
		if (node)
			node->grab();
	ISceneNode* const old[] = {StartNode, EndNode};
	StartNode = start;
	EndNode = end;
	placeAgain();
	// The last thing done: the bolt may lie under an old node, which may
	// hold the last other reference to it.
	for (ISceneNode* node : old)
		if (node)
			node->drop();
	return true;
}

ISceneNode* CBeamLightningSceneNode::getStartNode() const
{
	return StartNode;
}

ISceneNode* CBeamLightningSceneNode::getEndNode() const
{
	return EndNode;
}

bool CBeamLightningSceneNode::useLayout(u32 segments, u32 branches, f32 branchLength)
{
	const u32 branchSegments = segmentsOfBranch(segments, branchLength);
	const beam::SBoltLayout layout{segments, branches, branchSegments};
	const u32 points = layout.getPointCount();
	try
	{
		if (!Geometry->reserve(points, branches + 1))
			return false;
		Offsets.resize(points);
		Branches.resize(branches);
		Points.resize(points);
		Counts.assign(branches + 1, branchSegments + 1);
	}
	catch (const std::bad_alloc&)
	{
		// What grew is longer; the counts the old layout reads are as they were.
		return false;
	}
	Counts[0] = segments + 1;
	Segments = segments;
	BranchCount = branches;
	BranchSegments = branchSegments;
	BranchLength = branchLength;
	roll(Bolt);
	placeAgain();
	return true;
}

bool CBeamLightningSceneNode::setSegments(u32 segments)
{
	if (segments < 1 || segments > MaxSegments)
		return false;
	return segments == Segments || useLayout(segments, BranchCount, BranchLength);
}

u32 CBeamLightningSceneNode::getSegments() const
{
	return Segments;
}

bool CBeamLightningSceneNode::setJitter(f32 jitter)
{
	if (!(jitter >= 0.f) || !std::isfinite(jitter))
		return false;
	Jitter = jitter;
	placeAgain();
	return true;
}

f32 CBeamLightningSceneNode::getJitter() const
{
	return Jitter;
}

bool CBeamLightningSceneNode::setBranches(u32 count, f32 length)
{
	if (count > MaxBranches || !(length >= 0.f && length <= 1.f))
		return false;
	if (count == BranchCount && length == BranchLength)
		return true;
	return useLayout(Segments, count, length);
}

u32 CBeamLightningSceneNode::getBranchCount() const
{
	return BranchCount;
}

f32 CBeamLightningSceneNode::getBranchLength() const
{
	return BranchLength;
}

u32 CBeamLightningSceneNode::getBranchSegments() const
{
	return BranchSegments;
}

void CBeamLightningSceneNode::setInterval(u32 milliseconds)
{
	// What a scene file holds, so that a bolt saved loads with its interval.
	Interval = milliseconds > MaxInterval ? MaxInterval : milliseconds;
	const u32 bolt = Interval == 0 ? 0 : LastTime / Interval;
	if (bolt != Bolt)
	{
		roll(bolt);
		placePoints();
	}
}

u32 CBeamLightningSceneNode::getInterval() const
{
	return Interval;
}

void CBeamLightningSceneNode::setSeed(u32 seed)
{
	Seed = seed;
	roll(Bolt);
	placeAgain();
}

u32 CBeamLightningSceneNode::getSeed() const
{
	return Seed;
}

void CBeamLightningSceneNode::setSize(f32 size)
{
	Size = size;
	placeAgain();
}

f32 CBeamLightningSceneNode::getSize() const
{
	return Size;
}

void CBeamLightningSceneNode::setColor(video::SColor color)
{
	Color = color;
	placeAgain();
}

video::SColor CBeamLightningSceneNode::getColor() const
{
	return Color;
}

u32 CBeamLightningSceneNode::getPointCount() const
{
	return beam::SBoltLayout{Segments, BranchCount, BranchSegments}.getPointCount();
}

} // end namespace scene
} // end namespace irr
