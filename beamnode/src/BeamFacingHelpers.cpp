/*
 * Saves a beam's facing settings as attributes, reads them back, and turns a facing axis by a
 * node's rotation. Reading sets only what it recognises, so a missing or malformed entry leaves
 * its member of SFacingSetting as constructed.
 */
#include "BeamFacingHelpers.h"

#include "BeamGeometry.h"
#include "BeamText.h"

#include <cstring>
#include <iterator>
#include <string>

namespace irr
{
namespace scene
{

namespace
{

constexpr const c8* FacingAttribute = "Facing";
constexpr const c8* FacingAxisAttribute = "FacingAxis";

} // end anonymous namespace

namespace beam
{

// Must keep the order of E_BEAM_FACING: writing indexes by the value and reading casts the index
// back. The null ends the reading loop.
const c8* const FacingNames[] = {"camera", "fixedNormal", "followedAxis", nullptr};

void writeFacingAttributes(io::IAttributes& out, const CBeamFacingSettings& facing)
{
	const core::vector3df& axis = facing.getFacingAxis();
	std::string text;
	for (const f32 number : {axis.X, axis.Y, axis.Z})
	{
		if (!text.empty())
			text += ' ';
		appendNumber(text, number);
	}
	// By name, as the look's mode (see writeLookAttributes).
	out.addEnum(FacingAttribute, FacingNames[facing.getFacing()], FacingNames);
	out.addString(FacingAxisAttribute, text.c_str());
}

SFacingSetting readFacingAttributes(io::IAttributes& in)
{
	SFacingSetting setting;
	if (in.existsAttribute(FacingAttribute))
	{
		const core::stringc name = in.getAttributeAsString(FacingAttribute);
		for (u32 i = 0; FacingNames[i]; ++i)
			if (std::strcmp(name.c_str(), FacingNames[i]) == 0)
				setting.Facing = static_cast<E_BEAM_FACING>(i);
	}
	if (in.existsAttribute(FacingAxisAttribute))
	{
		constexpr EEntryToken Form[] = {
		    EEntryToken::Number, EEntryToken::Number, EEntryToken::Number};
		const core::stringw text = in.getAttributeAsStringW(FacingAxisAttribute);
		SEntryValue v[std::size(Form)];
		core::vector3df unit;
		if (readEntry(text.c_str(), text.c_str() + text.size(), Form, v) &&
		    getUnit(core::vector3df(v[0].Number, v[1].Number, v[2].Number), unit))
			setting.Axis = unit;
	}
	return setting;
}

core::vector3df getTurnedAxis(const core::matrix4& transformation, const core::vector3df& axis)
{
	// The transformation's columns are the node's axes, each scaled: R = M S^-1.
	const f32* m = transformation.pointer();
	core::vector3df turned;
	for (u32 c = 0; c < 3; ++c)
	{
		const core::vector3df column(m[4 * c], m[4 * c + 1], m[4 * c + 2]);
		core::vector3df unit;
		// A column without a unit vector, as from a zero scale, gives no rotation, so the axis
		// comes back unturned, at unit length where it has one.
		if (!getUnit(column, unit))
			return getUnit(axis, turned) ? turned : axis;
		// Unit columns drop the scale: with a first column of (0, 2, 0), axis (1, 0, 0) turns to
		// (0, 1, 0).
		turned += unit * (c == 0 ? axis.X : c == 1 ? axis.Y : axis.Z);
	}
	core::vector3df unit;
	if (getUnit(turned, unit))
		return unit;
	return getUnit(axis, turned) ? turned : axis;
}

} // end namespace beam
} // end namespace scene
} // end namespace irr
