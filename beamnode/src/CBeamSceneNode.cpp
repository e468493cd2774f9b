#include "CBeamSceneNode.h"

#include "BeamGeometry.h"
#include "BeamLookHelpers.h"
#include "BeamText.h"

namespace irr
{
namespace scene
{

CBeamSceneNode::CBeamSceneNode(ISceneNode* parent, ISceneManager* mgr, s32 id,
    const core::vector3df& start, const core::vector3df& end, f32 size)
    : CBeamSceneNodeBase(parent, mgr, id, ESNT_BEAM, "CBeamSceneNode"), Size(size), EndSize(size)
{
	setLine(start, end);

	for (u32 i = 0; i < beam::BeamVertexCount; ++i)
		Vertices[i].TCoords.set(beam::BeamTexCoords[i][0], beam::BeamTexCoords[i][1]);
	writeColors();
}

void CBeamSceneNode::drawFrame(video::IVideoDriver& driver, const ICameraSceneNode&,
    const beam::SBeamView& view, const beam::SPixelScale* pixels)
{
	// Nothing is drawn when a result would not be finite.
	beam::SBeamEnds ends;
	ends.Start = getAbsolutePosition();
	AbsoluteTransformation.transformVect(ends.End, EndPosition);
	ends.StartSize = Size;
	ends.EndSize = EndSize;
	if (pixels)
	{
		ends.StartSize *= beam::getWorldPerPixel(*pixels, ends.Start);
		ends.EndSize *= beam::getWorldPerPixel(*pixels, ends.End);
	}
	if (!beam::buildBeam(view, ends, Vertices))
		return;
	// The middle column's u never changes; the others' follow the offset and,
	// when tiled, the beam's length in the world.
	if (Look.TextureMode != EBTM_MIDDLE_COLUMN)
		writeStripTexture((ends.End - ends.Start).getLength());

	drawBoxOverlay(driver);
	// Without caps only the strip's two triangles, the last of the list.
	const u16* indices = Look.Caps ? beam::BeamIndices : beam::BeamIndices + beam::StripFirstIndex;
	const u32 triangles = Look.Caps ? beam::BeamTriangleCount : beam::StripTriangleCount;
	drawWithOverlay(driver,
	    [&](const video::SMaterial& material)
	    {
		    driver.setMaterial(material);
		    driver.drawIndexedTriangleList(Vertices, beam::BeamVertexCount, indices, triangles);
	    });
}

const core::aabbox3d<f32>& CBeamSceneNode::getBoundingBox() const
{
	return Box;
}

void CBeamSceneNode::writeNodeAttributes(io::IAttributes& out) const
{
	out.addVector3d("EndPosition", EndPosition);
	out.addFloat("Size", Size);
	beam::addExactFloat(&out, "EndSize", EndSize); // exactly, unlike the engine's floats
	out.addColor("StartColor", StartColor);
	out.addColor("EndColor", EndColor);
	writeLook(out);
}

void CBeamSceneNode::readNodeAttributes(io::IAttributes& in)
{
	// Stored as read: a thickness at or below zero is kept.
	const f32 size = in.getAttributeAsFloat("Size");
	// Without it (or with a value that is no number) the end is as thick as the start.
	f32 endSize = size;
	beam::readExactFloat(&in, "EndSize", endSize);
	const core::vector3df end = in.getAttributeAsVector3d("EndPosition");
	const video::SColor white(0xFFFFFFFF);
	const video::SColor startColor =
	    in.existsAttribute("StartColor") ? in.getAttributeAsColor("StartColor") : white;
	const video::SColor endColor =
	    in.existsAttribute("EndColor") ? in.getAttributeAsColor("EndColor") : white;
	const beam::SBeamLook look = beam::readLookAttributes(in);

	// Everything read: the beam takes it.
	Size = size;
	EndSize = endSize;
	EndPosition = end;
	updateBoundingBox();
	StartColor = startColor;
	EndColor = endColor;
	writeColors();
	setLook(look);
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
	// mode was already the middle column.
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
