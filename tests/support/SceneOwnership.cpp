#include "SceneOwnership.h"

namespace beamtest
{

void dropCreatorReference(irr::scene::ISceneNode* node)
{
	node->drop();
}

} // end namespace beamtest
