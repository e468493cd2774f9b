/*
 * Gives nodes drawn as chains of points their shared point getters, drawing and box conversion,
 * and the rules for nodes they follow. mayFollow() screens a node beforehand; mustLetGo() judges
 * one already followed, since the scene's tree can change in between. Both rely on liesUnder().
 */
#include "CBeamChainSceneNodeBase.h"

#include "BeamChainGeometry.h"
#include "BeamLog.h"

namespace irr
{
namespace scene
{

CBeamChainSceneNodeBase::CBeamChainSceneNodeBase(
    ISceneNode* parent, ISceneManager* mgr, s32 id, ESCENE_NODE_TYPE type, const c8* name)
    : CBeamSceneNodeBase(parent, mgr, id, type, name),
      Geometry(std::make_unique<beam::CChainGeometry>())
{
}

CBeamChainSceneNodeBase::~CBeamChainSceneNodeBase() = default;

SBeamPoint CBeamChainSceneNodeBase::getPoint(u32 index) const
{
	// Tested against the node's own count, as the vector may be longer after a layout failed for
	// want of memory.
	return index < getPointCount() ? Points[index] : SBeamPoint{{}, 0.f, video::SColor(0)};
}

core::vector3df CBeamChainSceneNodeBase::getPointPosition(u32 index) const
{
	return getPoint(index).Position;
}

f32 CBeamChainSceneNodeBase::getPointSize(u32 index) const
{
	return getPoint(index).Size;
}

video::SColor CBeamChainSceneNodeBase::getPointColor(u32 index) const
{
	return getPoint(index).Color;
}

const video::S3DVertex* CBeamChainSceneNodeBase::getVertices() const
{
	return Geometry->getVertices();
}

u32 CBeamChainSceneNodeBase::getVertexCount() const
{
	return Geometry->getVertexCount();
}

void CBeamChainSceneNodeBase::drawGeometry(video::IVideoDriver& driver) const
{
	drawWithOverlay(driver,
	    [&](const video::SMaterial& material) { Geometry->draw(&driver, material, Look.Caps); });
}

core::aabbox3d<f32> CBeamChainSceneNodeBase::getBoxInNodeSpace(
    const core::aabbox3d<f32>& world) const
{
	core::aabbox3d<f32> box = world;
	core::matrix4 toLocal;
	// Without an inverse the box stays in world coordinates.
	if (!AbsoluteTransformation.isIdentity() && AbsoluteTransformation.getInverse(toLocal))
		toLocal.transformBoxEx(box);
	return box;
}

bool CBeamChainSceneNodeBase::liesUnder(const ISceneNode* node) const
{
	// Starts at the parent, so a node does not lie under itself.
	for (const ISceneNode* above = Parent; above; above = above->getParent())
		if (above == node)
			return true;
	return false;
}

bool CBeamChainSceneNodeBase::mustLetGo(const ISceneNode& followed, const c8* warning) const
{
	// Not above this node: it is let go only when it has no parent, and without a warning.
	if (!liesUnder(&followed))
		return !followed.getParent();
	beam::logWarning(warning);
	return true;
}

bool CBeamChainSceneNodeBase::mayFollow(const ISceneNode* node) const
{
	return !node || (node != this && !liesUnder(node));
}

} // end namespace scene
} // end namespace irr
