// What the nodes drawn as chains of points share: their points, read back one
// by one, and the chain geometry that turns them into the vertices of a frame.
#ifndef BEAM_C_BEAM_CHAIN_SCENE_NODE_BASE_H_INCLUDED
#define BEAM_C_BEAM_CHAIN_SCENE_NODE_BASE_H_INCLUDED

#include <irrlicht.h>

#include "BeamTypes.h"
#include "CBeamSceneNodeBase.h"

#include <memory>
#include <vector>

namespace irr
{
namespace scene
{
namespace beam
{
class CChainGeometry;
} // end namespace beam

//! The base of the nodes drawn as chains of points: the beam chain, the
//! trail and the lightning bolt.
/** A node derived from it keeps its points in Points, the first
getPointCount() of them being the ones its getters return, and builds
Geometry from them each frame. An index at or beyond getPointCount() gives a
zero vector, a thickness of 0 and a colour of 0. */
class CBeamChainSceneNodeBase : public CBeamSceneNodeBase
{
public:
	~CBeamChainSceneNodeBase() override;

	//! Number of points.
	virtual u32 getPointCount() const = 0;
	//! A point's position, or a zero vector when index is out of range.
	core::vector3df getPointPosition(u32 index) const;
	//! A point's thickness, or 0 when index is out of range.
	f32 getPointSize(u32 index) const;
	//! A point's colour, or a colour of 0 when index is out of range.
	video::SColor getPointColor(u32 index) const;
	//! The whole point, or a zero vector, thickness 0 and colour 0 when index is out of range.
	SBeamPoint getPoint(u32 index) const;

	//! The vertices of the last drawn frame in world coordinates, or null
	//! before the first.
	const video::S3DVertex* getVertices() const;
	//! Number of vertices of the last drawn frame.
	u32 getVertexCount() const;

protected:
	//! As CBeamSceneNodeBase's; the geometry holds no point yet.
	CBeamChainSceneNodeBase(
	    ISceneNode* parent, ISceneManager* mgr, s32 id, ESCENE_NODE_TYPE type, const c8* name);

	//! Draws the geometry as last built, with the wireframe overlay when it is on.
	void drawGeometry(video::IVideoDriver& driver) const;
	//! A box around points in world coordinates, turned into the node's
	//! space (as it is, where the node's transformation has no inverse).
	core::aabbox3d<f32> getBoxInNodeSpace(const core::aabbox3d<f32>& world) const;
	//! Whether this node lies under node, at any depth.
	bool liesUnder(const ISceneNode* node) const;
	//! Whether this node lets go of followed, a node it follows, when it is
	//! animated: followed has left the scene (it has no parent), or this node
	//! was put under it, which would hold both for ever (logged as warning).
	bool mustLetGo(const ISceneNode& followed, const c8* warning) const;
	//! Whether this node may follow node (null: none): not itself, nor a node
	//! it lies under, which would hold it while it holds that node, so that
	//! neither would ever be freed.
	bool mayFollow(const ISceneNode* node) const;

	std::vector<SBeamPoint> Points;
	std::unique_ptr<beam::CChainGeometry> Geometry;
};

} // end namespace scene
} // end namespace irr

#endif
