// The camera's view for a frame of beams, built once for every node that a
// camera draws in a picture instead of once for each.
#ifndef BEAM_BEAM_VIEW_CACHE_H_INCLUDED
#define BEAM_BEAM_VIEW_CACHE_H_INCLUDED

#include <irrlicht.h>

#include "BeamGeometry.h"

namespace irr
{
namespace scene
{
namespace beam
{

//! The view that buildBeamView builds for the camera and the picture, the
//! same bit for bit, or null when the camera has no frame.
/** It is built again only when the camera's view or projection matrix or the
picture's size differs in any bit from those of the last view built on this
thread: the view is a function of these alone, so a camera that moves,
another camera, a new viewport or render target all build a new one. The
frustum is the camera's, set on every call. The view stays valid until the
next call on the same thread. */
const SBeamView* getBeamView(
    const ICameraSceneNode& camera, const core::dimension2d<u32>& pictureSize);

} // end namespace beam
} // end namespace scene
} // end namespace irr

#endif
