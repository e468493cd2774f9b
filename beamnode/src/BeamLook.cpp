/*
 * Checks and stores the settings of a beam's look. A setter for one setting copies Look, changes
 * it, then passes onLookChanged the old copy, so old and new can be compared there; a refused
 * value changes nothing and is not reported.
 */
#include "BeamLook.h"

#include <cmath>

namespace irr
{
namespace scene
{
namespace beam
{

bool SBeamLook::setTextureLength(f32 length)
{
	// Written as a negation so that NaN, which fails every comparison, is refused too.
	if (!(length > 0.f) || !std::isfinite(length))
		return false;
	TextureLength = length;
	return true;
}

bool SBeamLook::setTextureOffset(f32 offset)
{
	if (!std::isfinite(offset))
		return false;
	// floor rounds down, so negative offsets wrap upwards: -0.25 - (-1) gives 0.75, and 2.25 gives
	// 0.25.
	f32 fraction = offset - std::floor(offset);
	// A tiny negative offset leaves 1 - tiny, which rounds to 1.
	if (fraction >= 1.f)
		fraction = 0.f;
	TextureOffset = fraction;
	return true;
}

} // end namespace beam

void CBeamLookSettings::setTextureMode(E_BEAM_TEXTURE_MODE mode)
{
	// writeLookAttributes indexes TextureModeNames by the mode, so a number cast from outside the
	// enum must not get in.
	if (mode != EBTM_MIDDLE_COLUMN && mode != EBTM_STRETCH && mode != EBTM_TILE)
		return;
	const beam::SBeamLook previous = Look;
	Look.TextureMode = mode;
	onLookChanged(EBLS_TEXTURE_MODE, previous);
}

void CBeamLookSettings::setTextureLength(f32 length)
{
	const beam::SBeamLook previous = Look;
	if (Look.setTextureLength(length))
		onLookChanged(EBLS_TEXTURE_LENGTH, previous);
}

void CBeamLookSettings::setTextureOffset(f32 offset)
{
	const beam::SBeamLook previous = Look;
	if (Look.setTextureOffset(offset))
		onLookChanged(EBLS_TEXTURE_OFFSET, previous);
}

void CBeamLookSettings::setCaps(bool caps)
{
	const beam::SBeamLook previous = Look;
	Look.Caps = caps;
	// Reported even when caps equals the old value.
	onLookChanged(EBLS_CAPS, previous);
}

void CBeamLookSettings::setSizeInPixels(bool inPixels)
{
	const beam::SBeamLook previous = Look;
	Look.SizeInPixels = inPixels;
	onLookChanged(EBLS_SIZE_IN_PIXELS, previous);
}

void CBeamLookSettings::setLook(const beam::SBeamLook& look)
{
	// Up to five separate reports follow, the earlier ones with Look only partly updated; a
	// refused length or offset keeps its old value.
	setTextureMode(look.TextureMode);
	setTextureLength(look.TextureLength);
	setTextureOffset(look.TextureOffset);
	setCaps(look.Caps);
	setSizeInPixels(look.SizeInPixels);
}

void CBeamLookSettings::onLookChanged(E_BEAM_LOOK_SETTING, const beam::SBeamLook&) {}
} // end namespace scene
} // end namespace irr
