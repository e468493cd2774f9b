// Lets the scene manager create beam nodes by type, e.g. when it loads a scene file.
#ifndef BEAM_C_BEAM_SCENE_NODE_FACTORY_H_INCLUDED
#define BEAM_C_BEAM_SCENE_NODE_FACTORY_H_INCLUDED

#include <irrlicht.h>

namespace irr
{
namespace scene
{

//! Creates beam nodes (type ESNT_BEAM, type name "beam"), beam sets
//! (ESNT_BEAM_SET, "beamSet"), beam chains (ESNT_BEAM_CHAIN, "beamChain") and
//! beam trails (ESNT_BEAM_TRAIL, "beamTrail") and lightning bolts
//! (ESNT_BEAM_LIGHTNING, "beamLightning") for a scene manager.
/** Register it once per scene manager; the manager grabs it, so the program
drops its own reference at once:
\code
scene::ISceneNodeFactory* factory = new scene::CBeamSceneNodeFactory(smgr);
smgr->registerSceneNodeFactory(factory);
factory->drop();
\endcode
From then on the manager's loadScene() builds each of them from entries of
its type name, and its saveScene() writes them with those types. A new beam
node is a beam of length 0 and thickness 1 at the origin, a new set or chain
is empty, a new trail follows nothing, a new bolt runs from the origin to
(0, 10, 0) and follows nothing; a scene file's attributes then set
their beams, points and settings. */
class CBeamSceneNodeFactory : public ISceneNodeFactory
{
public:
	//! Creates the factory for the scene manager that will own it.
	/** The manager is not grabbed: the manager grabs the factory when it is
	registered, so a reference back would be a cycle and neither would ever be
	released. The factory lives no longer than its manager. */
	explicit CBeamSceneNodeFactory(ISceneManager* mgr);

	//! Adds a node of one of the five types below parent (the root node when parent is null).
	/** \return The new node, or null when type is none of the five or the memory
	for the node cannot be had (a warning is then logged). The parent
	holds the node: the pointer is borrowed and must not be dropped. */
	ISceneNode* addSceneNode(ESCENE_NODE_TYPE type, ISceneNode* parent = nullptr) override;

	//! Adds a node of one of the five type names below parent (the root node when parent is null).
	/** \return The new node, or null when typeName is none of the five. The parent
	holds the node: the pointer is borrowed and must not be dropped. */
	ISceneNode* addSceneNode(const c8* typeName, ISceneNode* parent = nullptr) override;

	//! Returns 5: the factory creates beam nodes, beam sets, beam chains, beam
	//! trails and lightning bolts.
	u32 getCreatableSceneNodeTypeCount() const override;

	//! Returns ESNT_BEAM, ESNT_BEAM_SET, ESNT_BEAM_CHAIN, ESNT_BEAM_TRAIL,
	//! ESNT_BEAM_LIGHTNING for indices 0 to 4, ESNT_UNKNOWN otherwise.
	ESCENE_NODE_TYPE getCreateableSceneNodeType(u32 idx) const override;

	//! Returns "beam", "beamSet", "beamChain", "beamTrail", "beamLightning"
	//! for indices 0 to 4, null otherwise.
	const c8* getCreateableSceneNodeTypeName(u32 idx) const override;

	//! Returns the type name of each of the five types, null for every other type.
	const c8* getCreateableSceneNodeTypeName(ESCENE_NODE_TYPE type) const override;

private:
	ISceneManager* Manager; // borrowed, see the constructor
};

} // end namespace scene
} // end namespace irr

#endif
