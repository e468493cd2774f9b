// The facing of a ribbon in scene files, and the axis of a node as a ribbon
// takes it.
#ifndef BEAM_BEAM_FACING_HELPERS_H_INCLUDED
#define BEAM_BEAM_FACING_HELPERS_H_INCLUDED

#include <irrlicht.h>

#include "BeamFacing.h"

namespace irr
{
namespace scene
{
namespace beam
{

//! The names of the facings in scene files, in the order of E_BEAM_FACING,
//! ending with null as the engine's enumeration attributes want.
extern const c8* const FacingNames[];

//! Adds "Facing" (an enumeration) and "FacingAxis" (x, y and z, each the
//! shortest decimal that reads back as the same float).
void writeFacingAttributes(io::IAttributes& out, const CBeamFacingSettings& facing);

//! A facing and its unit axis, as read from attributes.
struct SFacingSetting
{
	E_BEAM_FACING Facing = EBF_CAMERA;
	core::vector3df Axis{0.f, 1.f, 0.f};

	//! Gives facing this setting; takes no memory.
	void applyTo(CBeamFacingSettings& facing) const { facing.setFacing(Facing, Axis); }
};

//! Reads what writeFacingAttributes() writes; a facing or an axis missing or
//! malformed takes its default, as the look does.
SFacingSetting readFacingAttributes(io::IAttributes& in);

//! axis, given in a node's space, turned by the rotation of the node's
//! absolute transformation (its scale taken out), as a unit vector.
/** The axis itself, made a unit vector, when the transformation has no
rotation to give (a zero scale on an axis, a result that is not finite). */
core::vector3df getTurnedAxis(const core::matrix4& transformation, const core::vector3df& axis);

} // end namespace beam
} // end namespace scene
} // end namespace irr

#endif
