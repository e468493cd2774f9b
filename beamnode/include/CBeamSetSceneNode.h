// Any number of beams in one scene node, drawn together with one material.
#ifndef BEAM_C_BEAM_SET_SCENE_NODE_H_INCLUDED
#define BEAM_C_BEAM_SET_SCENE_NODE_H_INCLUDED

#include <irrlicht.h>

#include "BeamTypes.h"
#include "CBeamSceneNodeBase.h"

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace irr
{
namespace scene
{
namespace beam
{
struct SBeamEnds;
} // end namespace beam

//! Scene node type id of the beam set: the characters B, S, E, T
//! packed as the engine packs its own ids (0x54455342).
constexpr ESCENE_NODE_TYPE ESNT_BEAM_SET =
    static_cast<ESCENE_NODE_TYPE>(MAKE_IRR_ID('B', 'S', 'E', 'T'));

//! Many beams in one node, each drawn as a CBeamSceneNode draws its beam.
/** Each beam has a start and an end in the set's local space, so moving,
turning or scaling the set (or its parents) carries all of them; its thickness
is in world units. A beam is drawn exactly as a CBeamSceneNode child of the set
with setLine(start, end), the same thicknesses, colours and look draws its
beam: the same twelve vertices in the same order (start cap 0-3, body strip
4-7, end cap 8-11), the same texture coordinates and colours. Without caps
(setCaps(false)) a beam has the body strip alone, the same four vertices as
the beam node's 4-7 as its 0-3 (the start's -R and +R edges, then the end's),
so that a set of capless beams builds and hands the driver a third of the
vertices. The look (the
texture mode, length and offset, the caps, thickness in pixels) is the set's,
for all its beams; each beam has its own thickness and colour at each end.

A beam that a single beam node would not draw, because a corner of it would
not be finite, keeps its place but collapses: its twelve vertices all lie on
the camera's position, where their triangles have no area and lie behind the
near plane. A camera without a frame (see CBeamSceneNode) draws nothing
at all that frame, and the vertices keep their last values.

All beams share one material (lighting and z-writing off at first, as for
the single beam) and are drawn with one call of drawVertexPrimitiveList on
drivers that take 32-bit indices (OpenGL, Direct3D 9 and the null driver),
split only where the driver's getMaximalPrimitiveCount() requires it. Other
drivers take 16-bit indices, which reach 65,536 vertices: there the beams are
drawn in batches of 5,461 beams, one call each. Every call also stays within
the indices per call that the driver publishes as its "MaxIndices" attribute
(getDriverAttributes()): 65,536 on the software drivers, whose batches then hold
3,640 beams. The OpenGL driver publishes there the GL's recommended count for
glDrawRangeElements, a hint for speed that glDrawElements does not enforce, so
it is not a limit there.

A set holds at most MaxBeams beams. Drawing allocates nothing: memory grows
only in addBeam() and reserve(), and clear() and removeBeam() keep it for later
beams. No exception leaves the set: where memory cannot be had, addBeam() and
reserve() say so in what they return, and the calls the engine makes (render(),
OnRegisterSceneNode(), serializeAttributes(), deserializeAttributes()) keep what
the set had and log one warning through the engine's logger.

An index at or beyond getBeamCount() (InvalidBeam among them) is a
programming error that is ignored: setBeam(), removeBeam() and
setBeamVisible() do nothing, and the getters return a zero vector, a
thickness of 0, a colour of 0, InvalidHandle and false.

A beam's index moves when another beam is removed (the last one takes the
removed one's place); its handle (getBeamHandle()) names it from addBeam()
until it is removed, whatever happens to the others, and getBeamIndex()
finds its index now. Both take constant time and, after reserve(), no memory. */
namespace beam
{
class CBeamWorkers;
} // end namespace beam

class CBeamSetSceneNode : public CBeamSceneNodeBase
{
public:
	//! The most beams a set holds: the largest count whose eighteen indices
	//! a beam a 32-bit count reaches (4,294,967,292 indices, 565 bytes a beam).
	static constexpr u32 MaxBeams = 238609294;
	//! What addBeam() returns when it adds no beam, and getBeamIndex() for a
	//! handle that names no beam.
	static constexpr u32 InvalidBeam = 0xFFFFFFFF;
	//! What getBeamHandle() returns for an index that names no beam.
	static constexpr u64 InvalidHandle = ~static_cast<u64>(0);

	//! Creates an empty set; it is attached to parent when parent is not null.
	CBeamSetSceneNode(ISceneNode* parent, ISceneManager* mgr, s32 id = -1);
	//! Ends the worker threads, if any, with the set.
	~CBeamSetSceneNode() override;

	//! Builds each frame's vertices in count threads, the engine's own one of them.
	/** 1 at first: the engine's thread alone builds them and no thread is
	started. Any other count starts count - 1 threads here, once, and keeps
	them until the next call or the end of the set; between frames they
	sleep. Each frame then shares the beams out between the threads in
	chunks of 256, and the vertices are byte for byte those one thread
	builds: only the time differs. A frame allocates nothing either way.
	0 counts as 1. Where the system refuses a thread, fewer run and a
	warning is logged (getWorkerThreads() tells how many). The set's own
	calls stay the engine thread's: no call of the set may run while it
	draws. */
	void setWorkerThreads(u32 count);
	//! Threads that build a frame's vertices, the engine's own included.
	u32 getWorkerThreads() const;

	//! The box, in local space, holding every beam with its thickness.
	/** Each end grows by half its thickness times the square root of two on
	every axis: the reach of the caps, which turn to face the camera (with
	thicknesses in pixels, which have no size in the world, by nothing). The
	growth is in local units, which are world units while the set and its
	parents are not scaled. An empty set has a box of no size at the origin.
	Adding or moving a beam grows the box; when a beam that reached one of
	its faces moves or goes, the box is rebuilt on the next call, so it is
	the smallest box holding the beams. */
	const core::aabbox3d<f32>& getBoundingBox() const override;

	// serializeAttributes() writes the engine's attributes, then "SortedBackToFront", "BeamCount",
	// "Beams", "HiddenBeams" (only when a beam is hidden), "TextureMode",
	// "TextureLength", "TextureOffset", "Caps" and "SizeInPixels".
	// "Beams" is one string holding every beam, the beams separated by
	// semicolons: the start's x, y and z, the end's x, y and z and the thickness
	// as the shortest decimal numbers that read back as the same floats (so a
	// scene file keeps them exactly, unlike the engine's own float attributes,
	// which keep six decimals), then the colour as eight hexadecimal digits,
	// alpha first, all separated by spaces. A beam whose ends differ in
	// thickness or colour has both: the start's thickness, the end's, the
	// start's colour and the end's, ten values in all. One string rather than
	// the engine's string array: the engine's reader of arrays takes memory for
	// any count a file gives before reading a single value. "HiddenBeams"
	// holds the hidden beams' indices, separated by spaces. Handles are not
	// written: they name beams of a running set.
	//
	// deserializeAttributes() reads what serializeAttributes() writes; the beams read replace the set's.
	// The entries of "Beams" are separated by semicolons. An entry is one of
	// two forms of tokens separated by white space (spaces, tabs, line ends;
	// more may lead and trail): seven numbers (start, end, thickness) and a
	// colour, which give both ends the same thickness and colour; or eight
	// numbers (the start's thickness, then the end's) and two colours (the
	// start's, the end's). A number is what std::from_chars reads as a float in
	// its general form, the whole token: an optional minus (no plus), digits
	// with an optional point, an optional exponent. A colour is exactly eight
	// hexadecimal digits, alpha first. An entry is skipped, and the entries
	// after it are read, when it has another count of tokens; when a token
	// holds anything else (a number followed by more characters, such as 7ff or
	// 1-2, a second point, a character outside printable ASCII); when a token is
	// longer than 64 characters; or when a number is not finite (inf, nan), lies
	// beyond the largest float (3.5e38) or is not zero but rounds to zero as a
	// float (magnitudes below about 7.0e-46, such as 1e-50; smaller ones down to
	// the least float are read). Empty entries are skipped too.
	//
	// When "BeamCount" is present, at most that many beams are accepted, as
	// for a chain's "PointCount": entries skipped do not count (none for a
	// count below 1); a larger count reads what is there. Memory is taken once, for the entries accepted, so neither an
	// absurd count nor a flood of separators allocates anything. When that
	// memory cannot be had the set keeps its beams and a warning is logged.
	// Without "Beams" the set is left empty. The beams read are visible but
	// those "HiddenBeams" names by their index among the beams accepted; a
	// token of it that is not digits alone, or names no beam, is passed over.
	// The look keys
	// follow the beam node's rules: one that is missing, or whose value the
	// setter would refuse, gives that setting's default.

	//! Adds a beam with both ends alike and returns its index: 0 for the
	//! first, then 1, 2, ...
	/** Adds nothing and returns InvalidBeam when the set holds MaxBeams beams
	or the memory for more cannot be had; so does the other addBeam(). */
	u32 addBeam(const core::vector3df& start, const core::vector3df& end, f32 size,
	    video::SColor color = video::SColor(0xFFFFFFFF));
	//! Adds a beam whose ends may differ in thickness and colour; returns its index.
	u32 addBeam(const SBeamPoint& start, const SBeamPoint& end);
	//! A second thickness where the colour goes would become a colour through
	//! SColor's constructor from u32: a taper takes two SBeamPoint instead.
	template <typename F, typename = std::enable_if_t<std::is_floating_point<F>::value>>
	u32 addBeam(const core::vector3df&, const core::vector3df&, f32, F) = delete;

	//! Changes a beam, both ends alike; does nothing when index is out of range.
	void setBeam(u32 index, const core::vector3df& start, const core::vector3df& end, f32 size,
	    video::SColor color);
	//! Changes a beam; does nothing when index is out of range.
	void setBeam(u32 index, const SBeamPoint& start, const SBeamPoint& end);
	//! See the deleted addBeam.
	template <typename F, typename = std::enable_if_t<std::is_floating_point<F>::value>>
	void setBeam(u32, const core::vector3df&, const core::vector3df&, f32, F) = delete;
	//! Removes a beam in constant time: the last beam moves into its index.
	/** Does nothing when index is out of range. The removed beam's handle
	names no beam from then on; the moved beam keeps its own. */
	void removeBeam(u32 index);
	//! Removes every beam and keeps the memory for new ones.
	void clear();
	//! Makes room for count beams, so that adding up to count allocates nothing.
	/** Returns false, and leaves the set as it was, when count is beyond
	MaxBeams or the memory cannot be had. */
	bool reserve(u32 count);
	//! Number of beams.
	u32 getBeamCount() const;

	//! The beam's start in local space, or a zero vector when index is out of range.
	core::vector3df getBeamStart(u32 index) const;
	//! The beam's end in local space, or a zero vector when index is out of range.
	core::vector3df getBeamEnd(u32 index) const;
	//! The beam's thickness at its start, or 0 when index is out of range.
	f32 getBeamSize(u32 index) const;
	//! The beam's colour at its start, or a colour of 0 when index is out of range.
	video::SColor getBeamColor(u32 index) const;
	//! The old spelling of getBeamColor.
	[[deprecated("use getBeamColor")]] video::SColor getBeamColour(u32 index) const
	{
		return getBeamColor(index);
	}
	//! The handle of the beam at index, or InvalidHandle when index is out of range.
	/** A handle is 64 bits: a place in the set's table of handles and the
	count of beams that place has held. A place is taken again only after
	its beam is removed, and then with a new count, so a removed beam's
	handle names no beam until that one place has held 2^31 more beams.
	No handle is below 2^32, so a beam's index passed for a handle names
	nothing. */
	u64 getBeamHandle(u32 index) const;
	//! The index of the beam a handle names, or InvalidBeam when it names
	//! none (its beam was removed, the set cleared or read from a file).
	u32 getBeamIndex(u64 handle) const;

	//! Hides or shows a beam; does nothing when index is out of range.
	/** A hidden beam keeps its index, its handle and its settings, draws
	nothing and leaves the bounding box: its twelve vertices all lie on the
	camera's position, as those of a beam that cannot be drawn (their
	triangles have no area and lie behind the near plane), so that hiding
	and showing take constant time and leave the set's indices as they are.
	Beams are visible when added. */
	void setBeamVisible(u32 index, bool visible);
	//! Whether the beam is drawn; false when index is out of range.
	bool isBeamVisible(u32 index) const;

	//! The beam's start: position in local space, thickness and colour; all
	//! zero when index is out of range.
	SBeamPoint getBeamStartPoint(u32 index) const;
	//! The beam's end, as getBeamStartPoint.
	SBeamPoint getBeamEndPoint(u32 index) const;

	//! The vertices of the last drawn frame in world coordinates: twelve per
	//! beam, beam i's from 12 * i; null when the set has no beams.
	/** Until the next frame is drawn, a beam added since the last one has
	all twelve positions on its start (in local space), and a changed beam
	keeps its last positions; colours are always the beams' own. Without
	caps, four per beam, beam i's from 4 * i: the body strip, as vertices
	4-7 of a beam with caps; switching the caps lays every beam out again,
	as just added. */
	const video::S3DVertex* getVertices() const;
	//! Vertices a beam in getVertices(): 12 with caps, 4 without.
	u32 getBeamVertexCount() const;

	//! Draws the beams from the farthest to the nearest, for alpha blending.
	/** The distance is that of each beam's middle from the camera. Off at
	first: the beams are then drawn in the order of their indices. Sorting
	changes only the order of the triangles, never getVertices(). With 16-bit
	indices each batch is sorted on its own. */
	void setSortedBackToFront(bool sorted);
	//! Whether the beams are drawn from the farthest to the nearest.
	bool isSortedBackToFront() const;

private:
	//! The middle column once, the index order for caps, the box and the usual beams for pixels.
	void onLookChanged(E_BEAM_LOOK_SETTING setting, const beam::SBeamLook& previous) override;
	struct SBeam
	{
		SBeamPoint Start;
		SBeamPoint End;
	};

	//! A beam's key for sorting, with its index.
	struct SBeamOrder
	{
		//! The squared distance's bits, inverted: the farthest has the smallest key.
		u32 Key;
		u32 Index;
	};

	bool isEmpty() const override;
	void drawFrame(video::IVideoDriver& driver, const ICameraSceneNode& camera,
	    const beam::SBeamView& view, const beam::SPixelScale* pixels) override;
	//! What the chunks of one frame share: the camera, and for a frame
	//! shared out between threads, the set and its number of chunks.
	struct SFrame;
	//! Builds the vertices of the chunks of beams from firstChunk to endChunk - 1.
	void buildChunks(const SFrame& frame, u32 firstChunk, u32 endChunk);
	//! A worker's part of a frame: context is the SFrame.
	static void buildFramePart(void* context, u32 part, u32 parts);
	void writeNodeAttributes(io::IAttributes& out) const override;
	void readNodeAttributes(io::IAttributes& in) override;
	//! "Beams": every beam's entry.
	std::string getBeamsText() const;
	//! "HiddenBeams": the hidden beams' indices, written when a beam is hidden.
	std::string getHiddenText() const;
	//! Hides the beams whose indices text lists; takes no memory. Returns how
	//! many tokens it skipped (not digits alone, or naming no beam).
	u32 hideListed(const core::stringw& text);
	bool makeRoom(size_t capacity);
	void writeBeamColor(u32 index);
	//! The first vertex of the beam at index.
	video::S3DVertex* getBeamVertices(u32 index);
	//! The vertices of a beam just added: every position on its start, the
	//! texture coordinates of the middle column, the beam's colours.
	void writeNewVertices(u32 index);
	//! Writes every beam's strip u from the middle column.
	void writeMiddleColumn();
	//! Writes the strip's u of count beams with the given ends in the world.
	void writeStripTextures(
	    const beam::SBeamEnds* ends, u32 count, video::S3DVertex* vertices) const;
	void writeIndexOrder();
	void sortBeams(u32 first, u32 count);
	void drawLong(video::IVideoDriver& driver, const video::SMaterial& material) const;
	void drawShort(video::IVideoDriver& driver);
	void rebuildBoundingBox() const;
	//! Grows the box to hold the beam at index, added or moved, when it is visible.
	void growBoundingBox(u32 index);
	//! Grows the box by a beam's reach.
	void growBoundingBoxReach(const SBeam& b);
	//! How far a cap reaches per unit of thickness: none for thicknesses in pixels.
	f32 getReachPerSize() const;
	//! The beam at index is about to move or go: it leaves the box when it is visible.
	void leaveBoundingBox(u32 index);
	//! Marks the box for a rebuild when a beam's reach may have set one of its faces.
	void leaveBoundingBoxReach(const SBeam& b);

	//! Takes a place in the handle table for a beam added at index.
	void takeHandle(u32 index);

	//! A place in the table of handles: the beam it names and its count of
	//! beams held, odd while it holds one. A free place's Beam is the next
	//! free place.
	struct SHandleSlot
	{
		u32 Beam;
		u32 Generation;
	};

	std::vector<SBeam> Beams;
	//! The threads beside the engine's that build the frames; none at first.
	std::unique_ptr<beam::CBeamWorkers> Workers;
	//! Each beam's place in Slots.
	std::vector<u32> BeamSlots;
	//! Whether each beam is hidden.
	std::vector<u8> Hidden;
	u32 HiddenCount = 0;
	std::vector<SHandleSlot> Slots;
	//! The first free place of Slots, or InvalidBeam when none is free.
	u32 FreeSlot = InvalidBeam;
	std::vector<video::S3DVertex> Vertices;
	//! 32-bit indices: eighteen per beam, in the order the beams are drawn.
	std::vector<u32> Indices;
	//! 16-bit indices relative to a batch's first vertex, for up to one batch of beams.
	std::vector<u16> ShortIndices;
	//! Sorting scratch: one entry per beam, and as many for the sort's passes.
	std::vector<SBeamOrder> Order;
	std::vector<SBeamOrder> OrderScratch;
	mutable core::aabbox3d<f32> Box;
	//! Whether some beam has a finite end; without one Box is the origin's.
	mutable bool BoxHoldsBeams = false;
	//! Whether Box may be larger than the beams' reach and waits for a rebuild.
	mutable bool BoxOutdated = false;
	bool Sorted = false;
	//! Whether Indices and ShortIndices hold the beams in index order.
	bool IndicesInOrder = true;
};

} // end namespace scene
} // end namespace irr

#endif
