#include "CBeamSceneNodeFactory.h"

#include "CBeamChainSceneNode.h"
#include "CBeamLightningSceneNode.h"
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

//! A new node of a kind, below parent, as its constructor makes it by default.
template <typename Node> ISceneNode* createNode(ISceneNode* parent, ISceneManager* mgr)
{
	return new Node(parent, mgr);
}

//! The kinds of node the factory creates, in the order of its indices.
struct SCreatableType
{
	ESCENE_NODE_TYPE Type;
	const c8* Name;
	ISceneNode* (*Create)(ISceneNode* parent, ISceneManager* mgr);
};

constexpr SCreatableType CreatableTypes[] = {
    {ESNT_BEAM, "beam", createNode<CBeamSceneNode>},
    {ESNT_BEAM_SET, "beamSet", createNode<CBeamSetSceneNode>},
    {ESNT_BEAM_CHAIN, "beamChain", createNode<CBeamChainSceneNode>},
    {ESNT_BEAM_TRAIL, "beamTrail", createNode<CBeamTrailSceneNode>},
    {ESNT_BEAM_LIGHTNING, "beamLightning", createNode<CBeamLightningSceneNode>},
};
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
	const SCreatableType* creatable = nullptr;
	for (const SCreatableType& c : CreatableTypes)
		if (c.Type == type)
			creatable = &c;
	if (!Manager || !creatable)
		return nullptr;
	if (!parent)
		parent = Manager->getRootSceneNode();

	ISceneNode* node = nullptr;
	beam::runGuarded("CBeamSceneNodeFactory", "node not created",
	    [&] { node = creatable->Create(parent, Manager); });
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
