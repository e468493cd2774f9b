// Handing a newly created node over to the parent that grabbed it.
#ifndef BEAM_TEST_SCENE_OWNERSHIP_H_INCLUDED
#define BEAM_TEST_SCENE_OWNERSHIP_H_INCLUDED

#include <irrlicht.h>

namespace beamtest
{

//! Drops the creator's reference to a node whose parent holds another one.
/** Defined in a file of its own: the static analyser, seeing only drop(),
cannot know that the parent still holds the node and would report every later
use of it as a use after free. */
void dropCreatorReference(irr::scene::ISceneNode* node);

//! Drops the creator's reference and returns the node, which its parent keeps alive.
template <class T> T* handToParent(T* node)
{
	dropCreatorReference(node);
	return node;
}

} // end namespace beamtest

#endif
