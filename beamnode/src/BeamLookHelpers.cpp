#include "BeamLookHelpers.h"

#include "BeamText.h"

#include <cmath>
#include <cstring>

namespace irr
{
namespace scene
{
namespace beam
{

const c8* const TextureModeNames[] = {"middleColumn", "stretch", "tile", nullptr};

namespace
{

constexpr const c8* TextureModeAttribute = "TextureMode";
constexpr const c8* TextureLengthAttribute = "TextureLength";
constexpr const c8* TextureOffsetAttribute = "TextureOffset";
constexpr const c8* CapsAttribute = "Caps";
constexpr const c8* SizeInPixelsAttribute = "SizeInPixels";

} // end anonymous namespace

bool readTextureMode(const c8* name, E_BEAM_TEXTURE_MODE& mode)
{
	if (!name)
		return false;
	for (u32 i = 0; TextureModeNames[i]; ++i)
		if (std::strcmp(name, TextureModeNames[i]) == 0)
		{
			mode = static_cast<E_BEAM_TEXTURE_MODE>(i);
			return true;
		}
	return false;
}

void writeLookAttributes(io::IAttributes& out, const SBeamLook& look)
{
	// By name: the engine's addEnum that takes a number frees a string twice
	// when its last allocation fails.
	out.addEnum(TextureModeAttribute, TextureModeNames[look.TextureMode], TextureModeNames);
	// Exactly, as the chain writes them: the engine's floats keep six decimals.
	addExactFloat(&out, TextureLengthAttribute, look.TextureLength);
	addExactFloat(&out, TextureOffsetAttribute, look.TextureOffset);
	out.addBool(CapsAttribute, look.Caps);
	out.addBool(SizeInPixelsAttribute, look.SizeInPixels);
}

SBeamLook readLookAttributes(io::IAttributes& in)
{
	SBeamLook look;
	if (in.existsAttribute(TextureModeAttribute))
		readTextureMode(in.getAttributeAsString(TextureModeAttribute).c_str(), look.TextureMode);
	f32 number = 0.f;
	if (readExactFloat(&in, TextureLengthAttribute, number))
		look.setTextureLength(number);
	if (readExactFloat(&in, TextureOffsetAttribute, number))
		look.setTextureOffset(number);
	if (in.existsAttribute(CapsAttribute))
		look.Caps = in.getAttributeAsBool(CapsAttribute);
	if (in.existsAttribute(SizeInPixelsAttribute))
		look.SizeInPixels = in.getAttributeAsBool(SizeInPixelsAttribute);
	return look;
}

void buildPixelScale(
    const ICameraSceneNode& camera, const core::dimension2d<u32>& pictureSize, SPixelScale& scale)
{
	// The fourth row of projection times view, from the projection's fourth
	// row and the view matrix's columns; the engine's matrices keep a row's
	// elements 4 apart.
	const f32* p = camera.getProjectionMatrix().pointer();
	const f32* v = camera.getViewMatrix().pointer();
	for (u32 j = 0; j < 4; ++j)
		scale.W[j] =
		    p[3] * v[4 * j] + p[7] * v[4 * j + 1] + p[11] * v[4 * j + 2] + p[15] * v[4 * j + 3];
	// The near plane lies at view depth near in front of the camera, whichever
	// hand the projection is: its w is |p[11]| * near + p[15] (near for a
	// perspective camera, 1 for an orthogonal one).
	const f32 nearW = std::fabs(p[11]) * camera.getNearValue() + p[15];
	scale.NearW = nearW > 0.f ? nearW : 0.f;
	const u32 height = pictureSize.Height;
	const f32 perW = 2.f / (std::fabs(p[5]) * static_cast<f32>(height));
	scale.PerW = height > 0 && std::isfinite(perW) ? perW : 0.f;
}

} // end namespace beam
} // end namespace scene
} // end namespace irr
