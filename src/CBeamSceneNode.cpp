#include "CBeamSceneNode.h"

#include "BeamGeometry.h"

namespace irr
{
namespace scene
{

namespace
{

//! Texture coordinates of the twelve vertices: each cap carries the whole
//! texture, the body strip samples its middle column.
constexpr f32 BeamTexCoords[BEAM_VERTEX_COUNT][2] = {
    {1.f, 1.f}, {1.f, 0.f}, {0.f, 0.f}, {0.f, 1.f},     // start cap
    {0.5f, 0.f}, {0.5f, 1.f}, {0.5f, 0.f}, {0.5f, 1.f}, // body strip
    {1.f, 1.f}, {1.f, 0.f}, {0.f, 0.f}, {0.f, 1.f}      // end cap
};

constexpr u32 BeamColour = 0xFFFFFFFF;
constexpr u32 BoundingBoxColour = 0x00D0C398;
constexpr u32 BeamTriangleCount = sizeof(beam::BeamIndices) / sizeof(beam::BeamIndices[0]) / 3;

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

	for (u32 i = 0; i < BEAM_VERTEX_COUNT; ++i)
	{
		Vertices[i].Color = video::SColor(BeamColour);
		Vertices[i].TCoords.set(BeamTexCoords[i][0], BeamTexCoords[i][1]);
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

	// The camera's frame: caps lie across the viewing direction.
	const core::vector3df cameraPosition = camera->getAbsolutePosition();
	const core::vector3df& target = camera->getTarget();
	const core::vector3df& up = camera->getUpVector();
	beam::SCameraFrame frame;
	if (!beam::buildCameraFrame(cameraPosition, target, up, Size * 0.5f, frame))
		return; // no view direction or no up vector this frame: nothing to face

	// The ends in the world: the end point swings with the node's rotation.
	const core::vector3df start = getAbsolutePosition();
	core::vector3df end;
	AbsoluteTransformation.transformVect(end, EndPosition);

	// The beam's direction on the screen, from the part of it in view.
	core::vector3df a = start;
	core::vector3df b = end;
	if (const SViewFrustum* frustum = camera->getViewFrustum())
		beam::clipLineToFrustum(*frustum, a, b);
	const core::vector2df direction =
	    beam::getScreenDirection(camera->getProjectionMatrix(), camera->getViewMatrix(), a, b);

	// The strip spans the whole beam, turned across that direction.
	beam::setBeamVertices(Vertices, frame, start, end, beam::getStripOffset(frame, direction));

	if (DebugDataVisible & EDS_BBOX)
	{
		driver->setTransform(video::ETS_WORLD, AbsoluteTransformation);
		video::SMaterial boxMaterial;
		boxMaterial.Lighting = false;
		driver->setMaterial(boxMaterial);
		driver->draw3DBox(Box, video::SColor(BoundingBoxColour));
	}

	driver->setTransform(video::ETS_WORLD, core::IdentityMatrix);
	driver->setMaterial(Material);
	driver->drawIndexedTriangleList(
	    Vertices, BEAM_VERTEX_COUNT, beam::BeamIndices, BeamTriangleCount);

	if (DebugDataVisible & EDS_MESH_WIRE_OVERLAY)
	{
		video::SMaterial wireMaterial;
		wireMaterial.Lighting = false;
		wireMaterial.Wireframe = true;
		driver->setMaterial(wireMaterial);
		driver->drawIndexedTriangleList(
		    Vertices, BEAM_VERTEX_COUNT, beam::BeamIndices, BeamTriangleCount);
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
