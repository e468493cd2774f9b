// A camera-facing ribbon through an ordered list of points: a beam that bends.
#ifndef BEAM_C_BEAM_CHAIN_SCENE_NODE_H_INCLUDED
#define BEAM_C_BEAM_CHAIN_SCENE_NODE_H_INCLUDED

#include <irrlicht.h>

#include "BeamFacing.h"
#include "BeamTypes.h"
#include "CBeamChainSceneNodeBase.h"

#include <vector>

namespace irr
{
namespace scene
{

//! Scene node type id of the beam chain: the characters B, C, H, N
//! packed as the engine packs its own ids (0x4E484342).
constexpr ESCENE_NODE_TYPE ESNT_BEAM_CHAIN =
    static_cast<ESCENE_NODE_TYPE>(MAKE_IRR_ID('B', 'C', 'H', 'N'));

//! A ribbon through points, each with its own thickness and colour, drawn
//! with one material and one draw call: a lightning bolt, a bent tractor
//! beam, a rope of light.
/** The points are in the node's local space, so moving, turning or scaling
the node carries them; thicknesses are in world units. Every frame the ribbon
is turned to face the camera as a beam is: the two caps at the first and the
last point face it, and at each point the ribbon lies across the chain as the
picture shows it. At an inner point the two edge vertices lie where the two
segments' edges meet in the picture (on the bisector of the segments'
directions on the screen, unless a camera whose aspect is not the picture's
stretches it), so that the ribbon keeps its full thickness along both
segments (a mitred join), but
never farther than twice the thickness from their point, so sharp turns stay
bounded. A segment without a direction on the screen (of zero length, or seen
end on) takes its neighbour's; the part of a segment in front of the camera
gives its direction, as for a beam. Another facing (setFacing()) lays the
ribbon flat in a plane (EBF_FIXED_NORMAL, a normal in world coordinates) or
spans it along the chain's own axis (EBF_FOLLOWED_AXIS: an axis in the chain's
space, turned by its absolute rotation), without caps.

Vertices (getVertices()): the start cap 0-3, then two per point, point i's at
4 + 2i (its -R edge) and 5 + 2i (its +R edge), then the end cap. A chain of two
points draws exactly the twelve vertices, texture coordinates and colours of
a beam node with the same ends and thickness. Without caps (setCaps(false))
the chain has no cap vertices: point i's are 2i and 2i + 1, the same as 4 + 2i
and 5 + 2i with caps. The strip samples the
texture's middle column unless setTextureMode() says otherwise; the caps show
the whole texture.

A chain of fewer than two points draws nothing. Nor does a frame in which
the camera has no frame, or a point's position or thickness is not finite or
so large (beyond 1e38 on an axis, a thickness beyond 1e38) that a vertex could
overflow: the vertices then keep their last values.

Memory grows only in addPoint() and reserve(), never in drawing; at most
MaxPoints points. An index at or beyond getPointCount() is ignored: setPoint()
and removePoint() do nothing, and the getters return a zero vector, a
thickness of 0 and a colour of 0. */
class CBeamChainSceneNode : public CBeamChainSceneNodeBase, public CBeamFacingSettings
{
public:
	//! Most points of a chain: all of them fit one draw call on every driver.
	static constexpr u32 MaxPoints = 10000;
	//! What addPoint() returns when it adds nothing.
	static constexpr u32 InvalidPoint = 0xFFFFFFFF;

	//! Creates an empty chain; it is attached to parent when parent is not null.
	CBeamChainSceneNode(ISceneNode* parent, ISceneManager* mgr, s32 id = -1);

	//! The box, in local space, holding every point grown by its reach.
	/** A point's reach is twice its thickness on every axis, as far as a
	mitred vertex lies from it. An empty chain has a box of no size at the
	origin. */
	const core::aabbox3d<f32>& getBoundingBox() const override;

	// serializeAttributes() writes the engine's attributes, then the look ("TextureMode",
	// "TextureLength", "TextureOffset", "Caps", "SizeInPixels"), the facing ("Facing",
	// "FacingAxis"), "PointCount" and "Points".
	// "Points" is one string holding every point, the points separated by
	// semicolons: x, y, z and the thickness as the shortest decimal numbers
	// that read back as the same floats, then the colour as eight hexadecimal
	// digits, alpha first, all separated by spaces.
	//
	// deserializeAttributes() reads what serializeAttributes() writes; the points read replace the chain's.
	// The entries of "Points" are separated by semicolons and read by the
	// set's rules for its entries (CBeamSetSceneNode::deserializeAttributes),
	// of one form: four numbers (x, y, z, thickness) and a colour of exactly
	// eight hexadecimal digits, tokens separated by white space. An entry is
	// skipped, and the entries after it are read, when it has another count of
	// tokens, when a token holds more than its number or colour (a colour of
	// other than eight digits included), is longer than 64 characters or holds
	// a character outside printable ASCII, when a number is not finite or
	// underflows, and when the chain already holds MaxPoints. When "PointCount"
	// is present, at most that many entries are accepted. Memory is taken only for entries accepted. A
	// look or facing setting that is missing or malformed takes its default, as for a beam.

	//! Appends a point and returns its index; InvalidPoint, adding nothing,
	//! when the chain holds MaxPoints or memory cannot be had.
	u32 addPoint(
	    const core::vector3df& position, f32 size, video::SColor color = video::SColor(0xFFFFFFFF));
	//! Appends a point given whole; as the other addPoint().
	u32 addPoint(const SBeamPoint& point);
	//! Changes a point; does nothing when index is out of range.
	void setPoint(u32 index, const core::vector3df& position, f32 size, video::SColor color);
	//! Changes a point, given whole; does nothing when index is out of range.
	void setPoint(u32 index, const SBeamPoint& point);
	//! Removes a point, keeping the order of the rest; does nothing when index is out of range.
	void removePoint(u32 index);
	//! Removes every point and keeps the memory for new ones.
	void clear();
	//! Makes room for count points, so that adding up to count allocates
	//! nothing. False, leaving the chain as it was, past MaxPoints or when
	//! memory cannot be had.
	bool reserve(u32 count);
	//! Number of points.
	u32 getPointCount() const override;

	// getPoint(), getPointPosition(), getPointSize() and getPointColor() give
	// the points as set: positions in local space, thicknesses in world units.
	// getVertices() gives the last drawn frame's vertices in world coordinates,
	// getVertexCount() their number: 2 * points + 8, or 2 * points without caps.

private:
	//! Marks the box outdated when the size unit changes.
	void onLookChanged(E_BEAM_LOOK_SETTING setting, const beam::SBeamLook& previous) override;
	bool isEmpty() const override;
	void drawFrame(video::IVideoDriver& driver, const ICameraSceneNode& camera,
	    const beam::SBeamView& view, const beam::SPixelScale* pixels) override;
	void writeNodeAttributes(io::IAttributes& out) const override;
	void readNodeAttributes(io::IAttributes& in) override;
	void rebuildBoundingBox() const;

	//! The points in world coordinates, rebuilt each frame.
	std::vector<SBeamPoint> WorldPoints;
	mutable core::aabbox3d<f32> Box;
	mutable bool BoxOutdated = false;
};

} // end namespace scene
} // end namespace irr

#endif
