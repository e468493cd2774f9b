// How a ribbon through points (a chain, a trail) is turned: to the camera, flat
// in a plane, or along an axis that the points carry.
#ifndef BEAM_BEAM_FACING_H_INCLUDED
#define BEAM_BEAM_FACING_H_INCLUDED

#include <irrlicht.h>

namespace irr
{
namespace scene
{

//! How a chain's or a trail's ribbon is turned about its centre line.
enum E_BEAM_FACING
{
	//! Across the chain as the screen shows it, caps facing the camera: the
	//! ribbon of a beam.
	EBF_CAMERA = 0,
	//! Flat in the plane that the axis, a normal in world coordinates, is at
	//! right angles to: at each segment the width lies across the segment and
	//! at right angles to the axis (skid marks, a flat laser on a floor).
	EBF_FIXED_NORMAL,
	//! Along an axis of a node: at each point the ribbon spans half the
	//! point's thickness along the axis on either side. A trail's point takes
	//! its followed node's axis (given in that node's space, turned by its
	//! absolute rotation) as it was when the point was left: a sword's blade
	//! sweeps a ribbon. A chain's points take the chain's own axis.
	EBF_FOLLOWED_AXIS
};

//! The facing of a ribbon and its axis, with their setters and getters: one
//! home for the nodes that draw ribbons (the chain and the trail).
/** Only EBF_CAMERA draws caps (the look's setCaps()); a ribbon of another
facing is seen from both of its sides, its triangles drawn without back-face
culling whatever the material says. */
class CBeamFacingSettings
{
public:
	//! Turns the ribbon as facing says, about axis (for EBF_FIXED_NORMAL and
	//! EBF_FOLLOWED_AXIS; kept as a unit vector).
	/** False, changing nothing, when facing is none of E_BEAM_FACING or the
	axis is not finite or of no length. */
	bool setFacing(E_BEAM_FACING facing, const core::vector3df& axis = core::vector3df(0, 1, 0));
	//! The facing (default EBF_CAMERA).
	E_BEAM_FACING getFacing() const { return Facing; }
	//! The facing's axis as a unit vector (default (0, 1, 0)).
	const core::vector3df& getFacingAxis() const { return FacingAxis; }

protected:
	CBeamFacingSettings() = default;
	// Not deleted through this class: the engine drops a node as ISceneNode.
	~CBeamFacingSettings() = default;

	E_BEAM_FACING Facing = EBF_CAMERA;
	core::vector3df FacingAxis{0.f, 1.f, 0.f};
};

} // end namespace scene
} // end namespace irr

#endif
