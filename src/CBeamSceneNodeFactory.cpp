#include "CBeamSceneNodeFactory.h"

#include "CBeamSceneNode.h"

#include <cstring>

namespace irr
{
namespace scene
{

namespace
{

constexpr const c8* BeamTypeName = "beam";
constexpr s32 NewBeamId = -1;
constexpr f32 NewBeamSize = 1.f;

} // end anonymous namespace

CBeamSceneNodeFactory::CBeamSceneNodeFactory(ISceneManager* mgr) : Manager(mgr)
{
#ifdef _DEBUG
	setDebugName("CBeamSceneNodeFactory");
#endif
}

ISceneNode* CBeamSceneNodeFactory::addSceneNode(ESCENE_NODE_TYPE type, ISceneNode* parent)
{
	if (type != ESNT_BEAM || !Manager)
		return nullptr;
	if (!parent)
		parent = Manager->getRootSceneNode();

	ISceneNode* node = new CBeamSceneNode(
	    parent, Manager, NewBeamId, core::vector3df(), core::vector3df(), NewBeamSize);
	node->drop(); // the parent grabbed it in the constructor and holds it
	// The analyzer cannot see that grab through the virtual addChild().
	return node; // NOLINT(clang-analyzer-cplusplus.NewDelete)
}

ISceneNode* CBeamSceneNodeFactory::addSceneNode(const c8* typeName, ISceneNode* parent)
{
	if (!typeName || std::strcmp(typeName, BeamTypeName) != 0)
		return nullptr;
	return addSceneNode(ESNT_BEAM, parent);
}

u32 CBeamSceneNodeFactory::getCreatableSceneNodeTypeCount() const
{
	return 1;
}

ESCENE_NODE_TYPE CBeamSceneNodeFactory::getCreateableSceneNodeType(u32 idx) const
{
	return idx == 0 ? ESNT_BEAM : ESNT_UNKNOWN;
}

const c8* CBeamSceneNodeFactory::getCreateableSceneNodeTypeName(u32 idx) const
{
	return idx == 0 ? BeamTypeName : nullptr;
}

const c8* CBeamSceneNodeFactory::getCreateableSceneNodeTypeName(ESCENE_NODE_TYPE type) const
{
	return type == ESNT_BEAM ? BeamTypeName : nullptr;
}

} // end namespace scene
} // end namespace irr
