#include "CBeamChainSceneNode.h"

#include "BeamChainGeometry.h"
#include "BeamDebugDrawing.h"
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

//! How far a chain's vertex may lie from its point on any axis, per unit of
//! thickness: a mitre reaches at most twice the thickness.
constexpr f32 PointReach = 2.f;

bool isFinite(const core::vector3df& v)
{
	return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z);
}

} // end anonymous namespace

static_assert(CBeamChainSceneNode::MaxPoints == beam::MaxChainPoints,
    "a chain holds as many points as its geometry");

CBeamChainSceneNode::CBeamChainSceneNode(ISceneNode* parent, ISceneManager* mgr, s32 id)
    : ISceneNode(parent, mgr, id), Geometry(std::make_unique<beam::CChainGeometry>())
{
#ifdef _DEBUG
	setDebugName("CBeamChainSceneNode");
#endif
	Material.Lighting = false;
	Material.ZWriteEnable = false;
	Box.reset(0.f, 0.f, 0.f);
}

CBeamChainSceneNode::~CBeamChainSceneNode() = default;

void CBeamChainSceneNode::OnRegisterSceneNode()
{
	beam::runGuarded(
	    "CBeamChainSceneNode: not registered for rendering", [this] { registerForRendering(); });
}

void CBeamChainSceneNode::registerForRendering()
{
	if (!IsVisible)
		return;
	if (Points.size() >= 2)
		SceneManager->registerNodeForRendering(this, ESNRP_AUTOMATIC);
	ISceneNode::OnRegisterSceneNode();
}

void CBeamChainSceneNode::render()
{
	beam::runGuarded("CBeamChainSceneNode: frame not drawn", [this] { drawFrame(); });
}

void CBeamChainSceneNode::drawFrame()
{
	video::IVideoDriver* driver = SceneManager->getVideoDriver();
	ICameraSceneNode* camera = SceneManager->getActiveCamera();
	const u32 count = getPointCount();
	if (!camera || !driver || count < 2)
		return;
	// What is drawn into: a render target, the window or a viewport of it.
	const core::dimension2d<u32> picture = beam::getPictureSize(*driver);
	beam::SBeamView view;
	if (!beam::buildBeamView(*camera, picture, view))
		return;
	for (u32 i = 0; i < count; ++i)
	{
		WorldPoints[i] = Points[i];
		AbsoluteTransformation.transformVect(WorldPoints[i].Position, Points[i].Position);
	}
	beam::SPixelScale pixels;
	if (Look.SizeInPixels)
		beam::buildPixelScale(*camera, picture, pixels);
	if (!Geometry->build(
	        view, WorldPoints.data(), count, Look, Look.SizeInPixels ? &pixels : nullptr))
		return;

	if (DebugDataVisible & EDS_BBOX)
		beam::drawBoundingBox(driver, AbsoluteTransformation, getBoundingBox());
	driver->setTransform(video::ETS_WORLD, core::IdentityMatrix);
	Geometry->draw(driver, Material, Look.Caps);
	if (DebugDataVisible & EDS_MESH_WIRE_OVERLAY)
	{
		video::SMaterial wireMaterial;
		wireMaterial.Lighting = false;
		wireMaterial.Wireframe = true;
		Geometry->draw(driver, wireMaterial, Look.Caps);
	}
}

const core::aabbox3d<f32>& CBeamChainSceneNode::getBoundingBox() const
{
	if (BoxOutdated)
		rebuildBoundingBox();
	return Box;
}

void CBeamChainSceneNode::rebuildBoundingBox() const
{
	bool empty = true;
	for (const SBeamPoint& p : Points)
	{
		if (!isFinite(p.Position))
			continue;
		// A thickness in pixels has no reach in world units.
		const f32 reach = Look.SizeInPixels ? 0.f : std::fabs(p.Size) * PointReach;
		const core::vector3df grow(reach, reach, reach);
		const bool grown =
		    std::isfinite(reach) && isFinite(p.Position - grow) && isFinite(p.Position + grow);
		if (empty)
			Box.reset(p.Position);
		empty = false;
		Box.addInternalPoint(grown ? p.Position - grow : p.Position);
		Box.addInternalPoint(grown ? p.Position + grow : p.Position);
	}
	if (empty)
		Box.reset(0.f, 0.f, 0.f);
	BoxOutdated = false;
}

video::SMaterial& CBeamChainSceneNode::getMaterial(u32)
{
	return Material;
}

u32 CBeamChainSceneNode::getMaterialCount() const
{
	return 1;
}

ESCENE_NODE_TYPE CBeamChainSceneNode::getType() const
{
	return ESNT_BEAM_CHAIN;
}

void CBeamChainSceneNode::serializeAttributes(
    io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
	beam::runGuarded(
	    "CBeamChainSceneNode: attributes not written", [&] { writeAttributes(out, options); });
}

void CBeamChainSceneNode::writeAttributes(
    io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
	if (!out)
		return;
	ISceneNode::serializeAttributes(out, options);
	beam::writeLookAttributes(*out, Look);
	out->addInt(CountAttribute, static_cast<s32>(getPointCount()));
	std::string text;
	try
	{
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
		out->addString(PointsAttribute, core::stringw(text.c_str()).c_str());
	}
	catch (const std::bad_alloc&)
	{
		// The text could not be had: the file keeps the count and no points.
		out->addString(PointsAttribute, L"");
	}
}

void CBeamChainSceneNode::deserializeAttributes(
    io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
	beam::runGuarded(
	    "CBeamChainSceneNode: attributes not read", [&] { readAttributes(in, options); });
}

void CBeamChainSceneNode::readAttributes(
    io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
	if (!in)
		return;
	ISceneNode::deserializeAttributes(in, options);
	Look = beam::readLookAttributes(*in);

	u32 limit = MaxPoints;
	if (in->existsAttribute(CountAttribute))
	{
		const s32 count = in->getAttributeAsInt(CountAttribute);
		limit = count < 1 ? 0u : std::min(MaxPoints, static_cast<u32>(count));
	}
	// Counted first, so that memory is taken once and for the points accepted
	// alone, and a chain whose points cannot be had keeps its own.
	const core::stringw text = in->getAttributeAsStringW(PointsAttribute);
	u32 accepted = 0;
	beam::forEachEntry(text, ~0u,
	    [&accepted, limit](const wchar_t* entry, const wchar_t* end)
	    {
		    beam::SEntryValue v[std::size(PointEntryForm)];
		    if (accepted < limit && beam::readEntry(entry, end, PointEntryForm, v))
			    ++accepted;
	    });
	if (!reserve(accepted))
	{
		beam::logWarning(
		    "CBeamChainSceneNode: no memory for the points read; the chain keeps its own");
		return;
	}
	clear();
	beam::forEachEntry(text, ~0u,
	    [this, limit](const wchar_t* entry, const wchar_t* end)
	    {
		    beam::SEntryValue v[std::size(PointEntryForm)];
		    if (getPointCount() < limit && beam::readEntry(entry, end, PointEntryForm, v))
			    addPoint(core::vector3df(v[0].Number, v[1].Number, v[2].Number), v[3].Number,
			        video::SColor(v[4].Color));
	    });
}

u32 CBeamChainSceneNode::addPoint(const core::vector3df& position, f32 size, video::SColor color)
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
	Points.push_back({position, size, color}); // within the reserved memory
	BoxOutdated = true;
	return index;
}

void CBeamChainSceneNode::setPoint(
    u32 index, const core::vector3df& position, f32 size, video::SColor color)
{
	if (index >= getPointCount())
		return;
	Points[index] = {position, size, color};
	BoxOutdated = true;
}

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

core::vector3df CBeamChainSceneNode::getPointPosition(u32 index) const
{
	return index < getPointCount() ? Points[index].Position : core::vector3df();
}

f32 CBeamChainSceneNode::getPointSize(u32 index) const
{
	return index < getPointCount() ? Points[index].Size : 0.f;
}

video::SColor CBeamChainSceneNode::getPointColor(u32 index) const
{
	return index < getPointCount() ? Points[index].Color : video::SColor(0);
}

void CBeamChainSceneNode::onLookChanged(E_BEAM_LOOK_SETTING setting, const beam::SBeamLook&)
{
	// The box holds each point's reach, which in pixels is none.
	if (setting == EBLS_SIZE_IN_PIXELS)
		BoxOutdated = true;
}

const video::S3DVertex* CBeamChainSceneNode::getVertices() const
{
	return Geometry->getVertices();
}

u32 CBeamChainSceneNode::getVertexCount() const
{
	return Geometry->getVertexCount();
}

} // end namespace scene
} // end namespace irr
