#include "CBeamSceneNode.h"

#include "BeamDebugDrawing.h"
#include "BeamGeometry.h"
#include "BeamLog.h"
#include "BeamLookHelpers.h"
#include "BeamText.h"

namespace irr
{
namespace scene
{

namespace
{

} // end anonymous namespace

CBeamSceneNode::CBeamSceneNode(ISceneNode* parent, ISceneManager* mgr, s32 id,
    const core::vector3df& start, const core::vector3df& end, f32 size)
    : ISceneNode(parent, mgr, id), Size(size), EndSize(size)
{
#ifdef _DEBUG
	setDebugName("CBeamSceneNode");
#endif
	Material.Lighting = false;
	Material.ZWriteEnable = false;

	setLine(start, end);

	for (u32 i = 0; i < beam::BeamVertexCount; ++i)
		Vertices[i].TCoords.set(beam::BeamTexCoords[i][0], beam::BeamTexCoords[i][1]);
	writeColors();
}

void CBeamSceneNode::OnRegisterSceneNode()
{
	beam::runGuarded(
	    "CBeamSceneNode: not registered for rendering", [this] { registerForRendering(); });
}

void CBeamSceneNode::registerForRendering()
{
	if (!IsVisible)
		return;
	SceneManager->registerNodeForRendering(this, ESNRP_AUTOMATIC);
	ISceneNode::OnRegisterSceneNode();
}

void CBeamSceneNode::render()
{
	beam::runGuarded("CBeamSceneNode: frame not drawn", [this] { drawFrame(); });
}

void CBeamSceneNode::drawFrame()
{
	video::IVideoDriver* driver = SceneManager->getVideoDriver();
	ICameraSceneNode* camera = SceneManager->getActiveCamera();
	if (!camera || !driver)
		return;
	// What is drawn into: a render target, the window or a viewport of it.
	const core::dimension2d<u32> picture = beam::getPictureSize(*driver);

	// The caps face the camera and the strip lies across the beam as the
	// viewport shows it; nothing is drawn when the camera has no frame or a
	// result would not be finite.
	beam::SBeamEnds ends;
	ends.Start = getAbsolutePosition();
	AbsoluteTransformation.transformVect(ends.End, EndPosition);
	ends.StartSize = Size;
	ends.EndSize = EndSize;
	if (Look.SizeInPixels)
	{
		beam::SPixelScale scale;
		beam::buildPixelScale(*camera, picture, scale);
		ends.StartSize *= beam::getWorldPerPixel(scale, ends.Start);
		ends.EndSize *= beam::getWorldPerPixel(scale, ends.End);
	}
	beam::SBeamView view;
	if (!beam::buildBeamView(*camera, picture, view) || !beam::buildBeam(view, ends, Vertices))
		return;
	// The middle column's u never changes; the others' follow the offset and,
	// when tiled, the beam's length in the world.
	if (Look.TextureMode != EBTM_MIDDLE_COLUMN)
		writeStripTexture((ends.End - ends.Start).getLength());

	if (DebugDataVisible & EDS_BBOX)
		beam::drawBoundingBox(driver, AbsoluteTransformation, Box);

	// Without caps only the strip's two triangles, the last of the list.
	const u16* indices = Look.Caps ? beam::BeamIndices : beam::BeamIndices + beam::StripFirstIndex;
	const u32 triangles = Look.Caps ? beam::BeamTriangleCount : beam::StripTriangleCount;
	driver->setTransform(video::ETS_WORLD, core::IdentityMatrix);
	driver->setMaterial(Material);
	driver->drawIndexedTriangleList(Vertices, beam::BeamVertexCount, indices, triangles);

	if (DebugDataVisible & EDS_MESH_WIRE_OVERLAY)
	{
		video::SMaterial wireMaterial;
		wireMaterial.Lighting = false;
		wireMaterial.Wireframe = true;
		driver->setMaterial(wireMaterial);
		driver->drawIndexedTriangleList(Vertices, beam::BeamVertexCount, indices, triangles);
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
	beam::runGuarded(
	    "CBeamSceneNode: attributes not written", [&] { writeAttributes(out, options); });
}

void CBeamSceneNode::writeAttributes(
    io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
	if (!out)
		return;
	ISceneNode::serializeAttributes(out, options);
	out->addVector3d("EndPosition", EndPosition);
	out->addFloat("Size", Size);
	beam::addExactFloat(out, "EndSize", EndSize); // exactly, unlike the engine's floats
	out->addColor("StartColor", StartColor);
	out->addColor("EndColor", EndColor);
	beam::writeLookAttributes(*out, Look);
}

void CBeamSceneNode::deserializeAttributes(
    io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
	beam::runGuarded("CBeamSceneNode: attributes not read", [&] { readAttributes(in, options); });
}

void CBeamSceneNode::readAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
	if (!in)
		return;
	ISceneNode::deserializeAttributes(in, options);
	// Stored as read: a thickness at or below zero is kept.
	Size = in->getAttributeAsFloat("Size");
	// Without it (or with a value that is no number) the end is as thick as the start.
	EndSize = Size;
	beam::readExactFloat(in, "EndSize", EndSize);
	EndPosition = in->getAttributeAsVector3d("EndPosition");
	updateBoundingBox();

	const video::SColor white(0xFFFFFFFF);
	StartColor = in->existsAttribute("StartColor") ? in->getAttributeAsColor("StartColor") : white;
	EndColor = in->existsAttribute("EndColor") ? in->getAttributeAsColor("EndColor") : white;
	writeColors();

	Look = beam::readLookAttributes(*in);
	setTextureMode(Look.TextureMode);
}

void CBeamSceneNode::setSize(f32 size)
{
	Size = size <= 0.f ? 1.f : size;
	EndSize = Size;
	updateBoundingBox();
}

f32 CBeamSceneNode::getSize() const
{
	return Size;
}

void CBeamSceneNode::setEndSize(f32 size)
{
	EndSize = size <= 0.f ? 1.f : size;
}

void CBeamSceneNode::setColor(video::SColor both)
{
	setColor(both, both);
}

void CBeamSceneNode::setColor(video::SColor start, video::SColor end)
{
	StartColor = start;
	EndColor = end;
	writeColors();
}

void CBeamSceneNode::onLookChanged(E_BEAM_LOOK_SETTING setting, const beam::SBeamLook&)
{
	// The middle column is written here once; the other modes every frame,
	// since a tiled strip's u follows the beam's length. Written even when the
	// mode was already the middle column: reading attributes sets the look
	// first, then the mode again for this.
	if (setting == EBLS_TEXTURE_MODE && Look.TextureMode == EBTM_MIDDLE_COLUMN)
		for (u32 i = beam::StripFirstVertex; i < beam::StripFirstVertex + 4; ++i)
			Vertices[i].TCoords.X = beam::BeamTexCoords[i][0];
}

void CBeamSceneNode::writeColors()
{
	beam::writeBeamColors(StartColor, EndColor, Vertices);
}

void CBeamSceneNode::writeStripTexture(f32 length)
{
	beam::writeStripTexture(
	    beam::getTextureU(Look, 0.f, 0.f), beam::getTextureU(Look, 1.f, length), Vertices);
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
