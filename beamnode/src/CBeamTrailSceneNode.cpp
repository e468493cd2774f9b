#include "CBeamTrailSceneNode.h"

#include "BeamChainGeometry.h"
#include "BeamDebugDrawing.h"
#include "BeamLog.h"
#include "BeamLookHelpers.h"
#include "BeamText.h"

#include <cmath>
#include <limits>
#include <new>

namespace irr
{
namespace scene
{

namespace
{

constexpr u32 DefaultMaxPoints = 64;
constexpr u32 MinPoints = 2;
//! As for the chain: a mitre reaches at most twice the thickness.
constexpr f32 PointReach = 2.f;

bool isFinite(const core::vector3df& v)
{
	return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z);
}

} // end anonymous namespace

CBeamTrailSceneNode::CBeamTrailSceneNode(
    ISceneNode* parent, ISceneManager* mgr, ISceneNode* followed, s32 id)
    : ISceneNode(parent, mgr, id), MaxGap(std::numeric_limits<f32>::infinity()),
      Geometry(std::make_unique<beam::CChainGeometry>())
{
#ifdef _DEBUG
	setDebugName("CBeamTrailSceneNode");
#endif
	Material.Lighting = false;
	Material.ZWriteEnable = false;
	Box.reset(0.f, 0.f, 0.f);
	setMaxPoints(DefaultMaxPoints);
	setFollowed(followed);
}

CBeamTrailSceneNode::~CBeamTrailSceneNode()
{
	if (Followed)
		Followed->drop();
}

void CBeamTrailSceneNode::OnAnimate(u32 timeMs)
{
	beam::runGuarded("CBeamTrailSceneNode: not animated", [&] { animate(timeMs); });
}

void CBeamTrailSceneNode::animate(u32 timeMs)
{
	ISceneNode::OnAnimate(timeMs);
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
		if (isFinite(position))
		{
			HasHead = true;
			if (LeftCount > 0)
			{
				const f32 moved = position.getDistanceFrom(leftPoint(0).Position);
				if (moved > MaxGap)
					LeftCount = 0; // a jump: the old trail ends here
				else if (moved >= SegmentLength)
					leavePoint(position, timeMs);
			}
			if (LeftCount == 0)
				leavePoint(position, timeMs);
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

void CBeamTrailSceneNode::leavePoint(const core::vector3df& position, u32 now)
{
	// One place of the limit stays for the head.
	const u32 capacity = static_cast<u32>(Left.size());
	while (LeftCount > 0 && LeftCount + 2 > MaxPointCount)
	{
		First = (First + 1) % capacity;
		--LeftCount;
	}
	Left[(First + LeftCount) % capacity] = {position, now};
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
	const auto place = [this](const core::vector3df& position, u32 age)
	{
		const f32 t = age >= Lifetime ? 1.f : static_cast<f32>(age) / static_cast<f32>(Lifetime);
		Points[PointCount++] = {position, HeadSize + (TailSize - HeadSize) * t,
		    HeadColor.getInterpolated(TailColor, 1.f - t)};
	};
	if (HasHead)
		place(Followed->getAbsolutePosition(), 0);
	for (u32 k = 0; k < LeftCount && PointCount < MaxPointCount; ++k)
	{
		const SLeftPoint& point = leftPoint(k);
		place(point.Position, now - point.Time);
	}
}

void CBeamTrailSceneNode::rebuildBoundingBox()
{
	core::aabbox3d<f32> world;
	bool empty = true;
	for (u32 i = 0; i < PointCount; ++i)
	{
		const SBeamPoint& p = Points[i];
		// A thickness in pixels has no reach in world units.
		const f32 reach = Look.SizeInPixels ? 0.f : std::fabs(p.Size) * PointReach;
		const core::vector3df grow(reach, reach, reach);
		const bool grown =
		    std::isfinite(reach) && isFinite(p.Position - grow) && isFinite(p.Position + grow);
		if (empty)
			world.reset(p.Position);
		empty = false;
		world.addInternalPoint(grown ? p.Position - grow : p.Position);
		world.addInternalPoint(grown ? p.Position + grow : p.Position);
	}
	if (empty)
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

void CBeamTrailSceneNode::OnRegisterSceneNode()
{
	beam::runGuarded(
	    "CBeamTrailSceneNode: not registered for rendering", [this] { registerForRendering(); });
}

void CBeamTrailSceneNode::registerForRendering()
{
	if (!IsVisible)
		return;
	if (PointCount >= 2)
		SceneManager->registerNodeForRendering(this, ESNRP_AUTOMATIC);
	ISceneNode::OnRegisterSceneNode();
}

void CBeamTrailSceneNode::render()
{
	beam::runGuarded("CBeamTrailSceneNode: frame not drawn", [this] { drawFrame(); });
}

void CBeamTrailSceneNode::drawFrame()
{
	video::IVideoDriver* driver = SceneManager->getVideoDriver();
	ICameraSceneNode* camera = SceneManager->getActiveCamera();
	if (!camera || !driver || PointCount < 2)
		return;
	beam::SBeamView view;
	if (!beam::buildBeamView(*camera, driver->getViewPort(), view))
		return;
	// The head where the followed node is now, after every node was animated.
	if (HasHead && Followed && isFinite(Followed->getAbsolutePosition()))
		Points[0].Position = Followed->getAbsolutePosition();
	beam::SPixelScale pixels;
	if (Look.SizeInPixels)
		beam::buildPixelScale(*camera, driver->getViewPort(), pixels);
	if (!Geometry->build(
	        view, Points.data(), PointCount, Look, Look.SizeInPixels ? &pixels : nullptr))
		return;

	if (DebugDataVisible & EDS_BBOX)
		beam::drawBoundingBox(driver, AbsoluteTransformation, Box);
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

const core::aabbox3d<f32>& CBeamTrailSceneNode::getBoundingBox() const
{
	return Box;
}

video::SMaterial& CBeamTrailSceneNode::getMaterial(u32)
{
	return Material;
}

u32 CBeamTrailSceneNode::getMaterialCount() const
{
	return 1;
}

ESCENE_NODE_TYPE CBeamTrailSceneNode::getType() const
{
	return ESNT_BEAM_TRAIL;
}

void CBeamTrailSceneNode::serializeAttributes(
    io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
	beam::runGuarded(
	    "CBeamTrailSceneNode: attributes not written", [&] { writeAttributes(out, options); });
}

void CBeamTrailSceneNode::writeAttributes(
    io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
	if (!out)
		return;
	ISceneNode::serializeAttributes(out, options);
	beam::writeLookAttributes(*out, Look);
	beam::addExactFloat(out, "SegmentLength", SegmentLength);
	out->addInt("Lifetime", static_cast<s32>(Lifetime));
	out->addInt("MaxPoints", static_cast<s32>(MaxPointCount));
	beam::addExactFloat(out, "MaxGap", MaxGap);
	beam::addExactFloat(out, "HeadSize", HeadSize);
	beam::addExactFloat(out, "TailSize", TailSize);
	out->addColor("HeadColor", HeadColor);
	out->addColor("TailColor", TailColor);
}

void CBeamTrailSceneNode::deserializeAttributes(
    io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
	beam::runGuarded(
	    "CBeamTrailSceneNode: attributes not read", [&] { readAttributes(in, options); });
}

void CBeamTrailSceneNode::readAttributes(
    io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
	if (!in)
		return;
	ISceneNode::deserializeAttributes(in, options);
	Look = beam::readLookAttributes(*in);
	f32 value = 0.f;
	if (beam::readExactFloat(in, "SegmentLength", value))
		setSegmentLength(value);
	if (in->existsAttribute("Lifetime"))
	{
		const s32 lifetime = in->getAttributeAsInt("Lifetime");
		if (lifetime > 0)
			setLifetime(static_cast<u32>(lifetime));
	}
	if (in->existsAttribute("MaxPoints"))
	{
		const s32 count = in->getAttributeAsInt("MaxPoints");
		if (count <= 0 || !setMaxPoints(static_cast<u32>(count)))
			beam::logWarning("CBeamTrailSceneNode: MaxPoints refused; the trail keeps its limit");
	}
	if (in->existsAttribute("MaxGap") &&
	    beam::readNumberOrInfinity(in->getAttributeAsStringW("MaxGap"), value))
		setMaxGap(value);
	f32 head = HeadSize;
	f32 tail = TailSize;
	beam::readExactFloat(in, "HeadSize", head);
	beam::readExactFloat(in, "TailSize", tail);
	setSize(head, tail);
	video::SColor headColor = HeadColor;
	video::SColor tailColor = TailColor;
	if (in->existsAttribute("HeadColor"))
		headColor = in->getAttributeAsColor("HeadColor");
	if (in->existsAttribute("TailColor"))
		tailColor = in->getAttributeAsColor("TailColor");
	setColor(headColor, tailColor);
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
		if (!Geometry->reserve(count))
			return false;
		// The newest points that the new limit keeps, one place left for the head.
		const u32 kept = LeftCount < count - 1 ? LeftCount : count - 1;
		for (u32 k = 0; k < kept; ++k)
			left[kept - 1 - k] = leftPoint(k);
		Left.swap(left);
		Points.swap(points);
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

void CBeamTrailSceneNode::setSize(f32 head, f32 tail)
{
	HeadSize = head;
	TailSize = tail;
}

f32 CBeamTrailSceneNode::getHeadSize() const
{
	return HeadSize;
}

f32 CBeamTrailSceneNode::getTailSize() const
{
	return TailSize;
}

void CBeamTrailSceneNode::setColor(video::SColor head, video::SColor tail)
{
	HeadColor = head;
	TailColor = tail;
}

video::SColor CBeamTrailSceneNode::getHeadColor() const
{
	return HeadColor;
}

video::SColor CBeamTrailSceneNode::getTailColor() const
{
	return TailColor;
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
