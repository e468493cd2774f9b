// How a beam looks beyond its geometry: how its texture runs along it, whether
// it has caps, whether its thickness is in pixels. Shared by every node that
// draws beams, each step taking one point, so that a node of many points uses
// them as a node of two does.
#ifndef BEAM_BEAM_LOOK_H_INCLUDED
#define BEAM_BEAM_LOOK_H_INCLUDED

#include <irrlicht.h>

#include "BeamGeometry.h"
#include "BeamTypes.h"

namespace irr
{
namespace scene
{
namespace beam
{

//! A node's look, the same for all its beams.
struct SBeamLook
{
	E_BEAM_TEXTURE_MODE TextureMode = EBTM_MIDDLE_COLUMN;
	//! World units per repeat of the texture in EBTM_TILE; always positive and finite.
	f32 TextureLength = 1.f;
	//! Added to the strip's u outside EBTM_MIDDLE_COLUMN; always in [0, 1).
	f32 TextureOffset = 0.f;
	bool Caps = true;
	bool SizeInPixels = false;

	//! Sets the texture length; refuses, keeping the old one, a length that
	//! is not a positive finite number. Returns whether it was taken.
	bool setTextureLength(f32 length);
	//! Sets the offset as its fraction in [0, 1), which moves the texture
	//! exactly as the whole offset would; refuses a value that is not finite.
	/** Kept small so that an offset grown by scrolling for hours keeps its
	precision: at 1e6 a 32-bit float steps by 1/16. */
	bool setTextureOffset(f32 offset);

	//! Whether a look differs from the default (any setting changed).
	bool isDefault() const;
};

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

//! The strip's texture u at a point of a beam or chain.
/** fraction is the point's place from the first point (0) to the last (1),
distance its distance from the first point in world units along the beam. */
inline f32 getTextureU(const SBeamLook& look, f32 fraction, f32 distance)
{
	switch (look.TextureMode)
	{
	case EBTM_STRETCH:
		return look.TextureOffset + fraction;
	case EBTM_TILE:
		return look.TextureOffset + distance / look.TextureLength;
	case EBTM_MIDDLE_COLUMN:
		break;
	}
	return 0.5f;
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
vertically: the projection's vertical scale times half the viewport's height. */
struct SPixelScale
{
	//! The fourth row of projection times view: w of a point is W . (x, y, z, 1).
	f32 W[4] = {0.f, 0.f, 0.f, 1.f};
	//! w of a point on the near plane; a point nearer or behind takes this one.
	f32 NearW = 1.f;
	//! World units per pixel at w = 1.
	f32 PerW = 1.f;
};

//! Reads the camera and the viewport for thicknesses in pixels.
/** An empty viewport or a projection without a vertical scale gives 0 world
units per pixel: the beams are then as thin as they can be. */
void buildPixelScale(
    const ICameraSceneNode& camera, const core::rect<s32>& viewport, SPixelScale& scale);

//! World units that one pixel covers across the view at a point.
inline f32 getWorldPerPixel(const SPixelScale& scale, const core::vector3df& point)
{
	const f32 w = scale.W[0] * point.X + scale.W[1] * point.Y + scale.W[2] * point.Z + scale.W[3];
	// Not std::max: a w that is not a number stays one, and the beam is not drawn.
	return (w < scale.NearW ? scale.NearW : w) * scale.PerW;
}

} // end namespace beam

//! Which of a node's look settings a setter has just taken.
enum E_BEAM_LOOK_SETTING
{
	EBLS_TEXTURE_MODE = 0,
	EBLS_TEXTURE_LENGTH,
	EBLS_TEXTURE_OFFSET,
	EBLS_CAPS,
	EBLS_SIZE_IN_PIXELS
};

//! The look settings of every node that draws beams, each documented here once.
/** A node derives from it beside ISceneNode, reads its look as Look, and
overrides onLookChanged() for what a change asks of it beyond the setting
itself (vertices to rewrite, a box to rebuild). */
class CBeamLookSettings
{
public:
	//! How the strip samples its texture (EBTM_MIDDLE_COLUMN at first).
	/** In EBTM_STRETCH and EBTM_TILE the texture runs along the whole beam,
	or the whole chain by its length; the caps show the whole texture in every
	mode. A value that is no mode is refused and the old one kept. */
	void setTextureMode(E_BEAM_TEXTURE_MODE mode);
	E_BEAM_TEXTURE_MODE getTextureMode() const { return Look.TextureMode; }
	//! World units per repeat of the texture in EBTM_TILE (1 at first).
	/** A length that is not a positive finite number is refused and the old
	one kept. Lengths along the beams are taken in world units, whatever the
	scale of the node or its parents. */
	void setTextureLength(f32 length);
	f32 getTextureLength() const { return Look.TextureLength; }
	//! Added to the strip's u in EBTM_STRETCH and EBTM_TILE (0 at first).
	/** Adding speed times elapsed time each frame scrolls the texture, from
	the end towards the start (subtract to scroll it the other way). The
	offset is kept as its fraction in [0, 1), which moves the texture just as
	the whole offset would, so that scrolling with
	setTextureOffset(getTextureOffset() + speed * seconds) stays smooth for
	hours. A value that is not finite is refused and the old one kept. */
	void setTextureOffset(f32 offset);
	f32 getTextureOffset() const { return Look.TextureOffset; }
	//! Whether the end caps are drawn (true at first).
	/** Without caps a beam is its strip alone, two triangles: for beams
	joined end to end, or lasers that must not glow at their ends. A chain's
	caps are those at its first and last point. */
	void setCaps(bool caps);
	bool hasCaps() const { return Look.Caps; }
	//! Whether the thicknesses are viewport pixels rather than world units
	//! (false at first).
	/** In pixels each end or point is as thick on the screen as its size,
	whatever its depth, like a line drawn on the screen; one behind the
	camera's near plane takes the scale of the near plane. The node's box
	then holds its lines or points without their thickness. */
	void setSizeInPixels(bool inPixels);
	bool isSizeInPixels() const { return Look.SizeInPixels; }

protected:
	CBeamLookSettings() = default;
	CBeamLookSettings(const CBeamLookSettings&) = default;
	CBeamLookSettings& operator=(const CBeamLookSettings&) = default;
	// Not deleted through this class: the engine drops a node as ISceneNode.
	~CBeamLookSettings() = default;

	//! Called after a setter has taken its value, the same as before or not.
	/** previous is the look before the call. Nothing by default. */
	virtual void onLookChanged(E_BEAM_LOOK_SETTING setting, const beam::SBeamLook& previous);

	beam::SBeamLook Look;
};

} // end namespace scene
} // end namespace irr

#endif
