// Types that every node drawing beams shares: how a beam's texture runs, one
// end of a beam (or one point of a chain of beams), a key of a trail's curve,
// and a beam's vertex count.
#ifndef BEAM_BEAM_TYPES_H_INCLUDED
#define BEAM_BEAM_TYPES_H_INCLUDED

#include <irrlicht.h>

namespace irr
{
namespace scene
{

//! How the body strip of a beam samples its texture.
enum E_BEAM_TEXTURE_MODE
{
	//! The strip samples the texture's middle column, the same at every point.
	EBTM_MIDDLE_COLUMN = 0,
	//! The texture's u runs once from the start to the end.
	EBTM_STRETCH,
	//! The texture repeats once every texture length, in world units.
	EBTM_TILE
};

//! One end of a beam, or one point of a chain: where it is, how thick the
//! beam is there and its colour there.
struct SBeamPoint
{
	core::vector3df Position;
	f32 Size;
	video::SColor Color;
};

//! One key of a curve along a trail's age: at Time (0 at the head, 1 at the
//! end of the lifetime) the trail is Size thick and of Color; between two keys
//! both go linearly from one to the other.
struct SBeamKey
{
	f32 Time;
	f32 Size;
	video::SColor Color;
};

namespace beam
{

//! Number of vertices of one beam: start cap 0-3, body strip 4-7, end cap 8-11.
constexpr u32 BeamVertexCount = 12;

} // end namespace beam

} // end namespace scene
} // end namespace irr

#endif
