/*
 * Takes a beam's facing and its axis together or not at all: an unknown facing or an axis without
 * a unit vector changes neither.
 */
#include "BeamFacing.h"

#include "BeamGeometry.h"

namespace irr
{
namespace scene
{

bool CBeamFacingSettings::setFacing(E_BEAM_FACING facing, const core::vector3df& axis)
{
	if (facing != EBF_CAMERA && facing != EBF_FIXED_NORMAL && facing != EBF_FOLLOWED_AXIS)
		return false;
	core::vector3df unit;
	if (!beam::getUnit(axis, unit))
		return false;
	Facing = facing;
	FacingAxis = unit;
	return true;
}

} // end namespace scene
} // end namespace irr
