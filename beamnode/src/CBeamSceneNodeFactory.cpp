/*
 * Creates the four kinds of beam node, by type or by name, and lists them by index. A name is
 * looked up in CreatableTypes and passed on as a type, so both ways end in the one addSceneNode()
 * that constructs nodes. The new node belongs to its parent, and a null result means that none was
 * created.
 */
#include "CBeamSceneNodeFactory.h"

#include "CBeamChainSceneNode.h"
#include "CBeamSceneNode.h"
#include "CBeamSetSceneNode.h"
#include "CBeamTrailSceneNode.h"

#include "BeamLog.h"

#include <cstring>

namespace irr
{
namespace scene
{

namespace
{

constexpr s32 NewBeamId = -1;
constexpr f32 NewBeamSize = 1.f;

//! The kinds of node the factory creates, in the order of its indices.
struct SCreatableType
{
	ESCENE_NODE_TYPE Type;
	const c8* Name;
};

// A new kind needs a row here and its own branch in addSceneNode(), whose last else would
// otherwise build a trail for it.
constexpr SCreatableType CreatableTypes[] = {{ESNT_BEAM, "beam"}, {ESNT_BEAM_SET, "beamSet"},
    {ESNT_BEAM_CHAIN, "beamChain"}, {ESNT_BEAM_TRAIL, "beamTrail"}};
constexpr u32 CreatableTypeCount = sizeof(CreatableTypes) / sizeof(CreatableTypes[0]);

} // end anonymous namespace

CBeamSceneNodeFactory::CBeamSceneNodeFactory(ISceneManager* mgr) : Manager(mgr)
{
#ifdef _DEBUG
	setDebugName("CBeamSceneNodeFactory");
#endif
}

ISceneNode* CBeamSceneNodeFactory::addSceneNode(ESCENE_NODE_TYPE type, ISceneNode* parent)
{
	// Refusing types outside the table here is what lets the last else below stand for
	// ESNT_BEAM_TRAIL alone.
	if (!Manager || !getCreateableSceneNodeTypeName(type))
		return nullptr;
	if (!parent)
		parent = Manager->getRootSceneNode();

	// Assigned only once a constructor has finished, so one that throws leaves it null for the
	// test below.
	ISceneNode* node = nullptr;
	beam::runGuarded("CBeamSceneNodeFactory: node not created",
	    [&]
	    {
		    if (type == ESNT_BEAM)
			    node = new CBeamSceneNode(
			        parent, Manager, NewBeamId, core::vector3df(), core::vector3df(), NewBeamSize);
		    else if (type == ESNT_BEAM_SET)
			    node = new CBeamSetSceneNode(parent, Manager, NewBeamId);
		    else if (type == ESNT_BEAM_CHAIN)
			    node = new CBeamChainSceneNode(parent, Manager, NewBeamId);
		    else
			    node = new CBeamTrailSceneNode(parent, Manager, nullptr, NewBeamId);
	    });
	if (!node)
		return nullptr;
	node->drop(); // the parent grabbed it in the constructor and holds it
	// The analyzer cannot see that grab through the virtual addChild().
	return node; // NOLINT(clang-analyzer-cplusplus.NewDelete)
}

// The comparison is exact, case included: "beamSet" is found, "beamset" gives null.
ISceneNode* CBeamSceneNodeFactory::addSceneNode(const c8* typeName, ISceneNode* parent)
{
	if (!typeName)
		return nullptr;
	for (const SCreatableType& creatable : CreatableTypes)
		if (std::strcmp(typeName, creatable.Name) == 0)
			return addSceneNode(creatable.Type, parent);
	return nullptr;
}

u32 CBeamSceneNodeFactory::getCreatableSceneNodeTypeCount() const
{
	return CreatableTypeCount;
}

ESCENE_NODE_TYPE CBeamSceneNodeFactory::getCreateableSceneNodeType(u32 idx) const
{
	return idx < CreatableTypeCount ? CreatableTypes[idx].Type : ESNT_UNKNOWN;
}

const c8* CBeamSceneNodeFactory::getCreateableSceneNodeTypeName(u32 idx) const
{
	return idx < CreatableTypeCount ? CreatableTypes[idx].Name : nullptr;
}

// Null doubles as the answer that a type cannot be created, which addSceneNode() relies on.
const c8* CBeamSceneNodeFactory::getCreateableSceneNodeTypeName(ESCENE_NODE_TYPE type) const
{
	for (const SCreatableType& creatable : CreatableTypes)
		if (creatable.Type == type)
			return creatable.Name;
	return nullptr;
}

} // end namespace scene
} // end namespace irr
