// What the nodes that draw beams share about their look beyond the settings
// themselves: the look's keys in attributes, the strip's texture u, the
// vertices' colours, and thicknesses in pixels. Each step takes one point, so
// that a node of many points uses them as a node of two does.
#ifndef BEAM_BEAM_LOOK_HELPERS_H_INCLUDED
#define BEAM_BEAM_LOOK_HELPERS_H_INCLUDED

#include <irrlicht.h>

#include "BeamGeometry.h"
#include "BeamLook.h"
#include "BeamTypes.h"

#include <cmath>

namespace irr
{
namespace scene
{
namespace beam
{

//! Names of the texture modes in attributes and scene files, by value, then null.
extern const c8* const TextureModeNames[];

//! Reads a texture mode's name; false, leaving mode as it is, for any other text.
bool readTextureMode(const c8* name, E_BEAM_TEXTURE_MODE& mode);

//! Appends the look's keys: "TextureMode" (by name), "TextureLength",
//! "TextureOffset", "Caps" and "SizeInPixels".
void writeLookAttributes(io::IAttributes& out, const SBeamLook& look);

//! Reads the look's keys: each one that is missing, or whose value its setter
//! would refuse, gives that setting's default.
SBeamLook readLookAttributes(io::IAttributes& in);

//! The strip's texture u at a point of a beam or chain: always finite.
/** fraction is the point's place from the first point (0) to the last (1),
distance its distance from the first point in world units along the beam.
Where u would not be finite (a distance far beyond what its texture length
counts in floats, or one that overflowed on its way here) it is the offset:
the strip's column at the start. */
inline f32 getTextureU(const SBeamLook& look, f32 fraction, f32 distance)
{
	f32 u = 0.5f;
	switch (look.TextureMode)
	{
	case EBTM_STRETCH:
		u = look.TextureOffset + fraction;
		break;
	case EBTM_TILE:
		u = look.TextureOffset + distance / look.TextureLength;
		break;
	case EBTM_MIDDLE_COLUMN:
		break;
	}
	return std::isfinite(u) ? u : look.TextureOffset;
}

//! The strip's v on its two sides: 0 on the side p - R, 1 on the side p + R.
constexpr f32 StripMinusV = 0.f;
constexpr f32 StripPlusV = 1.f;

//! Colours a beam's vertices: the start cap and strip vertices 4 and 5 in
//! the start's colour, 6, 7 and the end cap in the end's.
inline void writeBeamColors(video::SColor start, video::SColor end, video::S3DVertex* vertices)
{
	for (u32 i = 0; i < StripFirstVertex + 2; ++i)
		vertices[i].Color = start;
	for (u32 i = StripFirstVertex + 2; i < BeamVertexCount; ++i)
		vertices[i].Color = end;
}

//! Writes the strip's u: startU at vertices 4 and 5, endU at 6 and 7.
inline void writeStripTexture(f32 startU, f32 endU, video::S3DVertex* vertices)
{
	vertices[StripFirstVertex].TCoords.X = startU;
	vertices[StripFirstVertex + 1].TCoords.X = startU;
	vertices[StripFirstVertex + 2].TCoords.X = endU;
	vertices[StripFirstVertex + 3].TCoords.X = endU;
}

//! What turns a thickness in pixels into world units for one frame.
/** A length across the view at a point, of w its homogeneous w (its depth
along the view for a perspective camera), covers length * Scale / w pixels
vertically: the projection's vertical scale times half the picture's height
(see getPictureSize in BeamGeometry.h). */
struct SPixelScale
{
	//! The fourth row of projection times view: w of a point is W . (x, y, z, 1).
	f32 W[4] = {0.f, 0.f, 0.f, 1.f};
	//! w of a point on the near plane; a point nearer or behind takes this one.
	f32 NearW = 1.f;
	//! World units per pixel at w = 1.
	f32 PerW = 1.f;
};

//! Reads the camera and the picture's size for thicknesses in pixels.
/** An empty picture or a projection without a vertical scale gives 0 world
units per pixel: the beams are then as thin as they can be. */
void buildPixelScale(
    const ICameraSceneNode& camera, const core::dimension2d<u32>& pictureSize, SPixelScale& scale);

//! World units that one pixel covers across the view at a point.
inline f32 getWorldPerPixel(const SPixelScale& scale, const core::vector3df& point)
{
	const f32 w = scale.W[0] * point.X + scale.W[1] * point.Y + scale.W[2] * point.Z + scale.W[3];
	// Not std::max: a w that is not a number stays one, and the beam is not drawn.
	return (w < scale.NearW ? scale.NearW : w) * scale.PerW;
}

} // end namespace beam
} // end namespace scene
} // end namespace irr

#endif
