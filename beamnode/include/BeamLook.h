// How a beam looks beyond its geometry: how its texture runs along it, whether
// it has caps, whether its thickness is in pixels. The same settings for every
// node that draws beams.
#ifndef BEAM_BEAM_LOOK_H_INCLUDED
#define BEAM_BEAM_LOOK_H_INCLUDED

#include <irrlicht.h>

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
};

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
	//! Whether the thicknesses are pixels of the picture drawn into (the
	//! render target or the viewport) rather than world units
	//! (false at first).
	/** In pixels each end or point is as thick on the screen as its size,
	whatever its depth, like a line drawn on the screen; one behind the
	camera's near plane takes the scale of the near plane. The node's box
	then holds its lines or points without their thickness. */
	void setSizeInPixels(bool inPixels);
	bool isSizeInPixels() const { return Look.SizeInPixels; }

	//! Takes every setting of look, as the five setters above would in their
	//! order, each refusing what it refuses.
	void setLook(const beam::SBeamLook& look);
	//! All the settings at once.
	const beam::SBeamLook& getLook() const { return Look; }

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
