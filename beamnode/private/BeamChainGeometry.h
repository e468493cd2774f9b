// The ribbon through a chain of points, facing the camera or turned as its
// facing says: what every node that draws one (the chain, the trail) keeps and
// does each frame.
#ifndef BEAM_BEAM_CHAIN_GEOMETRY_H_INCLUDED
#define BEAM_BEAM_CHAIN_GEOMETRY_H_INCLUDED

#include <irrlicht.h>

#include "BeamFacing.h"
#include "BeamGeometry.h"
#include "BeamLook.h"
#include "BeamLookHelpers.h"
#include "BeamTypes.h"

#include <vector>

namespace irr
{
namespace scene
{
namespace beam
{

//! Most points of one chain: its vertices and indices then fit the 16-bit
//! indices of one draw call on every driver the engine has, the software
//! driver's 65,535 indices a call included.
constexpr u32 MaxChainPoints = 10000;

//! How a ribbon is turned, in world coordinates (see E_BEAM_FACING).
struct SChainFacing
{
	E_BEAM_FACING Facing = EBF_CAMERA;
	//! A unit vector: the plane's normal for EBF_FIXED_NORMAL; every point's
	//! axis for EBF_FOLLOWED_AXIS when Axes is null.
	core::vector3df Axis{0.f, 1.f, 0.f};
	//! For EBF_FOLLOWED_AXIS: each point's own unit axis, or null.
	const core::vector3df* Axes = nullptr;
};

//! The vertices and indices of a ribbon through up to a reserved number of
//! points, rebuilt from the points each frame without allocating; or of
//! several such ribbons drawn together (a bolt and its branches).
/** Vertices, when the look has caps: the start cap 0-3, then two per point,
point i's at 4 + 2i (its -R edge) and 5 + 2i (its +R edge), then the end cap;
a chain of two points has exactly the twelve vertices of a beam with the same
ends and thickness. Without caps, the edge vertices alone: point i's at 2i
and 2i + 1, the same as 4 + 2i and 5 + 2i with caps. Several chains lie one
after another, each laid out as one chain. */
class CChainGeometry
{
public:
	//! Makes room for count points in all, in up to chains chains, so that
	//! building them allocates nothing. False, leaving the geometry as it
	//! was, when count is beyond MaxChainPoints, count and chains together
	//! beyond MaxChainPoints + 1 (so that every draw keeps within 16-bit
	//! indices and the software driver's indices a call), or the memory
	//! cannot be had.
	bool reserve(u32 count, u32 chains = 1);
	//! Number of points reserved.
	u32 getCapacity() const { return Capacity; }
	//! Number of chains reserved.
	u32 getChainCapacity() const { return ChainCapacity; }

	//! Writes positions, normals, colours and texture coordinates for count
	//! points in world coordinates, count at most getCapacity().
	/** With pixels, each point's thickness is in pixels: its world thickness
	is its size times getWorldPerPixel at the point, as for a beam's ends.
	Returns false, writing nothing, when count is below 2 or above the
	capacity, or a point's position or thickness is not finite or so large
	(beyond 1e38 on an axis, a thickness beyond 1e38) that a corner could
	overflow. The ribbon is turned as facing says; its caps are written when
	the look has them, and drawn for EBF_CAMERA alone. */
	bool build(const SBeamView& view, const SBeamPoint* points, u32 count, const SBeamLook& look,
	    const SPixelScale* pixels, const SChainFacing& facing = SChainFacing());
	//! Builds chains one after another, drawn by one call: chain c of
	//! counts[c] points, taken from points (and facing's Axes) in order, each
	//! as build() takes one. False, writing nothing, when a chain has fewer
	//! than 2 points, there are more points or chains than reserved, or
	//! build() would refuse a point.
	bool buildChains(const SBeamView& view, const SBeamPoint* points, const u32* counts, u32 chains,
	    const SBeamLook& look, const SPixelScale* pixels,
	    const SChainFacing& facing = SChainFacing());

	//! Draws what the last build() wrote: one call of drawVertexPrimitiveList.
	/** The caps only when asked for and the ribbon faces the camera; a ribbon
	of another facing without back-face culling, so that both of its sides
	show. */
	void draw(video::IVideoDriver* driver, const video::SMaterial& material, bool caps) const;

	//! The vertices of the last build(), or null before the first.
	const video::S3DVertex* getVertices() const;
	//! Number of vertices of the last build: 2 * points + 8 for each chain
	//! with caps, 2 * points without, or 0 before the first.
	u32 getVertexCount() const { return VertexCount; }

private:
	// The steps of build(), in their order; from the edge vertices on, for
	// one chain whose vertices start at v and its edge vertices at edges,
	// its half thicknesses at halfSizes.
	//! Each point's half thickness in world units; false when a point or a
	//! thickness is too large to draw.
	bool writeHalfSizes(const SBeamPoint* points, u32 count, const SPixelScale* pixels);
	//! Each segment's unit strip direction, across it as the screen shows it.
	void writeScreenStrips(const SBeamView& view, const SBeamPoint* points, u32 count);
	//! Each segment's unit strip direction, across it at right angles to normal.
	void writePlaneStrips(const SBeamPoint* points, u32 count, const core::vector3df& normal);
	//! Gives each segment without a direction of its own its neighbour's.
	void fillUndirectedStrips(u32 segments, const core::vector3df& fallback);
	//! Each point's normal: the reversed view, the plane's normal, or across
	//! the chain and the point's axis.
	//! The two edge vertices of each point.
	void writeEdgeVertices(const SBeamView& view, const SBeamPoint* points, const f32* halfSizes,
	    u32 count, const SChainFacing& facing, video::S3DVertex* edges) const;
	void writeNormals(const SBeamView& view, const SBeamPoint* points, u32 count,
	    const SChainFacing& facing, video::S3DVertex* edges) const;
	//! Each point's pair in its point's colour.
	void writeEdgeColors(const SBeamPoint* points, u32 count, video::S3DVertex* edges) const;
	//! The edges' texture coordinates along the chain.
	void writeEdgeTextureCoords(
	    const SBeamPoint* points, u32 count, const SBeamLook& look, video::S3DVertex* edges) const;
	//! The caps at the first and the last point, facing the camera, in their
	//! points' colours, each with the whole texture.
	void writeCaps(const SCameraFrame& frame, const SBeamPoint* points, const f32* halfSizes,
	    u32 count, video::S3DVertex* v) const;
	//! One chain's indices: its segments for every point reserved.
	void writeChainIndices();
	//! The end cap's indices, after the last point's pair.
	void writeEndCapIndices(u32 count);
	//! The indices of several chains: every chain's caps, then every chain's segments.
	void writeChainsIndices(const u32* counts, u32 chains);

	u32 Capacity = 0;
	u32 ChainCapacity = 0;
	u32 VertexCount = 0;
	//! Chains of the last build.
	u32 DrawChains = 0;
	//! Chains the indices were written for (0: none yet), and the points of
	//! the one chain whose end cap they hold.
	u32 IndexedChains = 0;
	u32 IndexedPoints = 0;
	//! A chain's first edge vertex: 4, after its start cap, or 0 without caps.
	u32 EdgeVertex = 4;
	//! The points of each chain the indices of several were written for.
	std::vector<u32> IndexedCounts;
	//! The facing of the last build().
	E_BEAM_FACING Facing = EBF_CAMERA;
	std::vector<video::S3DVertex> Vertices;
	//! Each chain's start cap and end cap, then every chain's segments, six indices each.
	std::vector<u16> Indices;
	//! Scratch: each segment's unit strip offset, and whether it had a direction of its own.
	std::vector<core::vector3df> Strips;
	std::vector<u8> Directed;
	//! Scratch: each point on the screen, and whether it lies in view.
	std::vector<core::vector2df> Screen;
	std::vector<u8> Inside;
	//! Scratch: each point's half thickness in world units.
	std::vector<f32> HalfSizes;
};

//! How far a chain's vertex may lie from its point on any axis, per unit of
//! thickness: a mitre reaches at most twice the thickness.
constexpr f32 ChainPointReach = 2.f;

//! Makes box the smallest box holding count points, each grown on every axis
//! by its reach (none for thicknesses in pixels, which have no size in the
//! world). A point that is not finite is left out; one whose growth is not
//! finite counts alone. False, leaving box as it was, when no point is finite.
bool getChainBox(const SBeamPoint* points, u32 count, bool inPixels, core::aabbox3d<f32>& box);

//! Offset of a chain's edge vertex at an inner point from the strip offsets
//! of the segments before and after it (unit vectors) and half the thickness.
/** On the bisector of the two, long enough that the ribbon keeps half its
thickness on both sides of each segment's centre line (a mitred join), but no
longer than twice the thickness. Where the chain turns straight back the
bisector is undefined: the offset is then the next segment's. */
core::vector3df getMitreOffset(
    const core::vector3df& before, const core::vector3df& after, f32 reach);

//! getMitreOffset as the view's picture shows the join.
/** In a picture that stretches the frame's Side more than its Down (see
SBeamView::SideStretch) the strip offsets are not at right angles to their
segments in the world, and each segment shows its own width: the offset is
the one whose picture lies where the two segments' edges meet, no longer than
twice the thickness. In any other picture, getMitreOffset. */
core::vector3df getMitreOffset(
    const SBeamView& view, const core::vector3df& before, const core::vector3df& after, f32 reach);

} // end namespace beam
} // end namespace scene
} // end namespace irr

#endif
