// The demo's window, its fixed scene and its frame loop.
#ifndef BEAM_DEMO_H_INCLUDED
#define BEAM_DEMO_H_INCLUDED

#include <irrlicht.h>

namespace irr
{
namespace demo
{

//! Id of the demo's beam node.
constexpr s32 BeamId = 666;
//! Texture of the beam, opened by this relative name.
constexpr const char* TextureFile = "beam.png";
//! Window size.
constexpr u32 WindowWidth = 640;
constexpr u32 WindowHeight = 480;
//! Caption until the first frame rate is shown.
constexpr const wchar_t* StartCaption = L"Beam Node - Irrlicht Engine";

//! Opens the demo's 640 x 480 OpenGL window; null when that cannot be done.
IrrlichtDevice* createDemoDevice();

//! Adds the demo's first-person camera, which becomes the active camera.
void addDemoCamera(scene::ISceneManager* smgr);

//! Adds the beam, with its texture, material type and rotation.
/** Afterwards the scene graph owns it: the root node holds the beam (id
BeamId) and the beam holds its animator. */
void addDemoBeam(IrrlichtDevice* device);

//! The whole scene: the camera, then the beam.
void addDemoScene(IrrlichtDevice* device);

//! Draws frame after frame while the window has the focus, until it is closed.
/** Every 100th drawn frame shows the driver's name and the frame rate in
the caption. Nothing is drawn or counted while the window lacks the focus. */
void runFrameLoop(IrrlichtDevice* device);

} // end namespace demo
} // end namespace irr

#endif
