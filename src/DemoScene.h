// The demo's fixed scene: a first-person camera and one swinging beam.
#ifndef BEAM_DEMO_SCENE_H_INCLUDED
#define BEAM_DEMO_SCENE_H_INCLUDED

#include <irrlicht.h>

namespace irr
{
namespace demo
{

//! Id of the demo's beam node.
constexpr s32 BeamId = 666;
//! Texture of the beam, opened by this relative name.
constexpr const char* TextureFile = "beam.png";

//! Adds the camera and the beam, with its texture, material type and rotation.
/** Afterwards the scene graph owns everything it added: the root node holds
the beam (id BeamId) and the beam holds its animator. */
void addDemoScene(IrrlichtDevice* device);

} // end namespace demo
} // end namespace irr

#endif
