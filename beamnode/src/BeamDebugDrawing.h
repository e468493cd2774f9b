// What the nodes that draw beams draw for the engine's debug flags.
#ifndef BEAM_BEAM_DEBUG_DRAWING_H_INCLUDED
#define BEAM_BEAM_DEBUG_DRAWING_H_INCLUDED

#include <irrlicht.h>

namespace irr
{
namespace scene
{
namespace beam
{

//! Colour of a beam node's bounding box when EDS_BBOX is on.
constexpr u32 BoundingBoxColor = 0x00D0C398;

//! Draws box, given in the space of transform, unlit in BoundingBoxColor.
inline void drawBoundingBox(
    video::IVideoDriver* driver, const core::matrix4& transform, const core::aabbox3df& box)
{
	driver->setTransform(video::ETS_WORLD, transform);
	video::SMaterial boxMaterial;
	boxMaterial.Lighting = false;
	driver->setMaterial(boxMaterial);
	driver->draw3DBox(box, video::SColor(BoundingBoxColor));
}

} // end namespace beam
} // end namespace scene
} // end namespace irr

#endif
