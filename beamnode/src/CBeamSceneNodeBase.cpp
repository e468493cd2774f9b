#include "CBeamSceneNodeBase.h"

#include "BeamDebugDrawing.h"
#include "BeamGeometry.h"
#include "BeamLog.h"
#include "BeamLookHelpers.h"
#include "BeamViewCache.h"

namespace irr
{
namespace scene
{

namespace
{

video::SMaterial makeWireOverlay()
{
	video::SMaterial material;
	material.Lighting = false;
	material.Wireframe = true;
	return material;
}

//! Unlit lines: the same for every node and frame.
const video::SMaterial WireOverlay = makeWireOverlay();

} // end anonymous namespace

CBeamSceneNodeBase::CBeamSceneNodeBase(
    ISceneNode* parent, ISceneManager* mgr, s32 id, ESCENE_NODE_TYPE type, const c8* name)
    : ISceneNode(parent, mgr, id), Type(type), Name(name)
{
#ifdef _DEBUG
	setDebugName(name);
#endif
	Material.Lighting = false;
	Material.ZWriteEnable = false;
}

void CBeamSceneNodeBase::OnAnimate(u32 timeMs)
{
	// Held across the call: a node let go of while animating (one this node
	// follows and lies under) may hold the last other reference to it.
	grab();
	beam::runGuarded(Name, "not animated", [&] { animate(timeMs); });
	drop(); // the last thing done: it may free this node
}

void CBeamSceneNodeBase::animate(u32 timeMs)
{
	ISceneNode::OnAnimate(timeMs);
}

void CBeamSceneNodeBase::OnRegisterSceneNode()
{
	beam::runGuarded(Name, "not registered for rendering", [this] { registerForRendering(); });
}

void CBeamSceneNodeBase::registerForRendering()
{
	if (!IsVisible)
		return;
	// Beams that write no depth are drawn after every solid node, whatever
	// their material: drawn among the solid nodes, one drawn after them
	// would cover them wherever it lies behind them in the picture.
	if (!isEmpty())
		SceneManager->registerNodeForRendering(
		    this, Material.ZWriteEnable ? ESNRP_AUTOMATIC : ESNRP_TRANSPARENT);
	ISceneNode::OnRegisterSceneNode();
}

void CBeamSceneNodeBase::render()
{
	beam::runGuarded(Name, "frame not drawn", [this] { drawWithCamera(); });
}

void CBeamSceneNodeBase::drawWithCamera()
{
	video::IVideoDriver* driver = SceneManager->getVideoDriver();
	ICameraSceneNode* camera = SceneManager->getActiveCamera();
	if (!camera || !driver)
		return;
	// What is drawn into: a render target, the window or a viewport of it.
	const core::dimension2d<u32> picture = beam::getPictureSize(*driver);
	// The caps face the camera and the strips lie across the beams as the
	// picture shows them: without a frame of the camera nothing can.
	const beam::SBeamView* view = beam::getBeamView(*camera, picture);
	if (!view)
		return;
	beam::SPixelScale pixels;
	if (Look.SizeInPixels)
		beam::buildPixelScale(*camera, picture, pixels);
	drawFrame(*driver, *camera, *view, Look.SizeInPixels ? &pixels : nullptr);
}

video::SMaterial& CBeamSceneNodeBase::getMaterial(u32)
{
	return Material;
}

u32 CBeamSceneNodeBase::getMaterialCount() const
{
	return 1;
}

ESCENE_NODE_TYPE CBeamSceneNodeBase::getType() const
{
	return Type;
}

void CBeamSceneNodeBase::serializeAttributes(
    io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
	if (!out)
		return;
	// The engine's containers cannot take a key back: a write that stops
	// leaves the keys before, each whole, and says so.
	beam::runGuarded(Name, "attributes not all written",
	    [&]
	    {
		    ISceneNode::serializeAttributes(out, options);
		    writeNodeAttributes(*out);
	    });
}

void CBeamSceneNodeBase::deserializeAttributes(
    io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
	if (!in)
		return;
	beam::runGuarded(Name, "attributes not read; the node keeps what it had",
	    [&] { readAttributes(*in, options); });
}

void CBeamSceneNodeBase::readAttributes(
    io::IAttributes& in, io::SAttributeReadWriteOptions* options)
{
	// What the engine's part of the node holds, to put back should the rest
	// fail. The engine assigns the name by freeing the old text before it
	// takes memory for the new one, which it then frees again should that
	// fail: room for the file's name is taken here, so that its assignment
	// takes none (and neither does putting back the old name).
	core::stringc& ownName = ISceneNode::Name;
	const core::stringc name = ownName;
	ownName.reserve(in.getAttributeAsString("Name").size() + 1);
	const s32 id = ID;
	const core::vector3df translation = RelativeTranslation;
	const core::vector3df rotation = RelativeRotation;
	const core::vector3df scale = RelativeScale;
	const bool visible = IsVisible;
	const u32 culling = AutomaticCullingState;
	const u32 debugData = DebugDataVisible;
	const bool debugObject = IsDebugObject;
	try
	{
		ISceneNode::deserializeAttributes(&in, options);
		readNodeAttributes(in);
	}
	catch (...)
	{
		ownName = name;
		ID = id;
		RelativeTranslation = translation;
		RelativeRotation = rotation;
		RelativeScale = scale;
		IsVisible = visible;
		AutomaticCullingState = culling;
		DebugDataVisible = debugData;
		IsDebugObject = debugObject;
		updateAbsolutePosition();
		throw;
	}
}

void CBeamSceneNodeBase::writeLook(io::IAttributes& out) const
{
	beam::writeLookAttributes(out, Look);
}

void CBeamSceneNodeBase::drawBoxOverlay(video::IVideoDriver& driver) const
{
	if (DebugDataVisible & EDS_BBOX)
		beam::drawBoundingBox(&driver, AbsoluteTransformation, getBoundingBox());
}

const video::SMaterial* CBeamSceneNodeBase::getWireOverlay() const
{
	return (DebugDataVisible & EDS_MESH_WIRE_OVERLAY) ? &WireOverlay : nullptr;
}

} // end namespace scene
} // end namespace irr
