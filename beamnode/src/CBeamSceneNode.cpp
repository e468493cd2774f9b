#include "CBeamSceneNode.h"

#include "BeamDebugDrawing.h"
#include "BeamGeometry.h"

namespace irr
{
namespace scene
{

namespace
{

constexpr u32 BeamColor = 0xFFFFFFFF;

} // end anonymous namespace

CBeamSceneNode::CBeamSceneNode(ISceneNode* parent, ISceneManager* mgr, s32 id,
    const core::vector3df& start, const core::vector3df& end, f32 size)
    : ISceneNode(parent, mgr, id), Size(size)
{
#ifdef _DEBUG
	setDebugName("CBeamSceneNode");
#endif
	Material.Lighting = false;
	Material.ZWriteEnable = false;

	setLine(start, end);

	for (u32 i = 0; i < beam::BeamVertexCount; ++i)
	{
		Vertices[i].Color = video::SColor(BeamColor);
		Vertices[i].TCoords.set(beam::BeamTexCoords[i][0], beam::BeamTexCoords[i][1]);
	}
}

void CBeamSceneNode::OnRegisterSceneNode()
{
	if (!IsVisible)
		return;
	SceneManager->registerNodeForRendering(this, ESNRP_AUTOMATIC);
	ISceneNode::OnRegisterSceneNode();
}

void CBeamSceneNode::render()
{
	video::IVideoDriver* driver = SceneManager->getVideoDriver();
	ICameraSceneNode* camera = SceneManager->getActiveCamera();
	if (!camera || !driver)
		return;

	// The caps face the camera and the strip lies across the beam as the
	// viewport shows it; nothing is drawn when the camera has no frame or a
	// result would not be finite.
	beam::SBeamEnds ends;
	ends.Start = getAbsolutePosition();
	AbsoluteTransformation.transformVect(ends.End, EndPosition);
	ends.Size = Size;
	beam::SBeamView view;
	if (!beam::buildBeamView(*camera, driver->getViewPort(), view) ||
	    !beam::buildBeam(view, ends, Vertices))
		return;

	if (DebugDataVisible & EDS_BBOX)
		beam::drawBoundingBox(driver, AbsoluteTransformation, Box);

	driver->setTransform(video::ETS_WORLD, core::IdentityMatrix);
	driver->setMaterial(Material);
	driver->drawIndexedTriangleList(
	    Vertices, beam::BeamVertexCount, beam::BeamIndices, beam::BeamTriangleCount);

	if (DebugDataVisible & EDS_MESH_WIRE_OVERLAY)
	{
		video::SMaterial wireMaterial;
		wireMaterial.Lighting = false;
		wireMaterial.Wireframe = true;
		driver->setMaterial(wireMaterial);
		driver->drawIndexedTriangleList(
		    Vertices, beam::BeamVertexCount, beam::BeamIndices, beam::BeamTriangleCount);
	}
}

const core::aabbox3d<f32>& CBeamSceneNode::getBoundingBox() const
{
	return Box;
}

video::SMaterial& CBeamSceneNode::getMaterial(u32)
{
	return Material;
}

u32 CBeamSceneNode::getMaterialCount() const
{
	return 1;
}

ESCENE_NODE_TYPE CBeamSceneNode::getType() const
{
	return ESNT_BEAM;
}

void CBeamSceneNode::serializeAttributes(
    io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
	if (!out)
		return;
	ISceneNode::serializeAttributes(out, options);
	out->addVector3d("EndPosition", EndPosition);
	out->addFloat("Size", Size);
}

void CBeamSceneNode::deserializeAttributes(
    io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
	if (!in)
		return;
	ISceneNode::deserializeAttributes(in, options);
	// Stored as read: a thickness at or below zero is kept.
	Size = in->getAttributeAsFloat("Size");
	EndPosition = in->getAttributeAsVector3d("EndPosition");
	updateBoundingBox();
}

void CBeamSceneNode::setSize(f32 size)
{
	Size = size <= 0.f ? 1.f : size;
	updateBoundingBox();
}

f32 CBeamSceneNode::getSize() const
{
	return Size;
}

void CBeamSceneNode::setLine(const core::vector3df& start, const core::vector3df& end)
{
	setPosition(start);
	EndPosition = end - start;
	updateBoundingBox();
}

void CBeamSceneNode::updateBoundingBox()
{
	Box.reset(0.f, 0.f, 0.f);
	Box.addInternalPoint(EndPosition);
}

} // end namespace scene
} // end namespace irr
