#include "CBeamSetSceneNode.h"

#include "BeamGeometry.h"
#include "BeamLog.h"
#include "BeamLookHelpers.h"
#include "BeamText.h"
#include "BeamWorkers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>

namespace irr
{
namespace scene
{

namespace
{

using beam::BeamIndexCount;
static_assert(static_cast<u64>(CBeamSetSceneNode::MaxBeams) * BeamIndexCount <=
                  std::numeric_limits<u32>::max(),
    "every count of indices of a full set fits 32 bits");
static_assert(static_cast<u64>(CBeamSetSceneNode::MaxBeams + 1) * BeamIndexCount >
                  std::numeric_limits<u32>::max(),
    "the most beams that 32-bit counts of indices reach");

//! Beams that 16-bit indices reach: 65,536 vertices hold 5,461 beams of twelve.
constexpr u32 ShortBatchBeams = 65536 / beam::BeamVertexCount;

//! How far a cap's corner reaches from its end on any axis, per unit of thickness:
//! half the thickness along two unit vectors at right angles, sqrt(2) / 2.
constexpr f32 CapReach = 0.70710678118654752f;

//! Room for one beam's entry as written: eight floats of at most fifteen
//! characters, two colours of eight digits and their spaces take 145.
constexpr u32 MaxEntryLength = 255;

constexpr const c8* SortedAttribute = "SortedBackToFront";
constexpr const c8* CountAttribute = "BeamCount";
constexpr const c8* BeamsAttribute = "Beams";
constexpr const c8* HiddenAttribute = "HiddenBeams";
//! Digits of the largest index, 4294967295.
constexpr u32 MaxIndexDigits = 10;
constexpr char EntrySeparator = ';';

//! Drivers whose drawVertexPrimitiveList takes 32-bit indices.
bool takesLongIndices(video::E_DRIVER_TYPE type)
{
	return type == video::EDT_OPENGL || type == video::EDT_DIRECT3D9 || type == video::EDT_NULL;
}

//! Beams in one call of drawVertexPrimitiveList, of indices each: at most
//! most, and as many as the driver's limits of primitives and of indices per
//! call allow; at least one.
u32 beamsPerCall(const video::IVideoDriver& driver, u32 most, u32 indices)
{
	u32 beams = std::min(most, driver.getMaximalPrimitiveCount() / (indices / 3));
	// The OpenGL driver publishes GL_MAX_ELEMENTS_INDICES here, which the GL
	// names a recommendation for glDrawRangeElements; glDrawElements draws any
	// count. Elsewhere (the software drivers, Direct3D) it is a limit.
	if (driver.getDriverType() != video::EDT_OPENGL)
	{
		const s32 limit = driver.getDriverAttributes().getAttributeAsInt("MaxIndices");
		if (limit > 0)
			beams = std::min(beams, static_cast<u32>(limit) / indices);
	}
	return std::max(1u, beams);
}

inline core::vector3df minimum(const core::vector3df& a, const core::vector3df& b)
{
	return {std::min(a.X, b.X), std::min(a.Y, b.Y), std::min(a.Z, b.Z)};
}

inline core::vector3df maximum(const core::vector3df& a, const core::vector3df& b)
{
	return {std::max(a.X, b.X), std::max(a.Y, b.Y), std::max(a.Z, b.Z)};
}

//! How far an end's caps reach on every axis: its thickness times perSize
//! (CapReach, or 0 for thicknesses in pixels, which have no reach in the world).
inline core::vector3df getGrowth(const SBeamPoint& end, f32 perSize)
{
	const f32 reach = std::fabs(end.Size) * perSize;
	return {reach, reach, reach};
}

//! The corners of the box a beam reaches when its ends, reaches and corners
//! are all finite.
inline void getUsualCorners(const SBeamPoint& start, const SBeamPoint& end, f32 perSize,
    core::vector3df& low, core::vector3df& high)
{
	const core::vector3df startGrowth = getGrowth(start, perSize);
	const core::vector3df endGrowth = getGrowth(end, perSize);
	low = minimum(start.Position - startGrowth, end.Position - endGrowth);
	high = maximum(start.Position + startGrowth, end.Position + endGrowth);
}

//! The box beams reach, from Low to High: each end grown by its caps' reach
//! on every axis. Empty, Low above High, while it holds no end.
struct SReach
{
	core::vector3df Low{std::numeric_limits<f32>::infinity()};
	core::vector3df High{-std::numeric_limits<f32>::infinity()};

	bool isEmpty() const { return Low.X > High.X; }

	//! Adds any beam. An end that is not finite is left out; where the growth
	//! is not finite, the end alone counts.
	void addBeam(const SBeamPoint& start, const SBeamPoint& end, f32 perSize)
	{
		for (const SBeamPoint* point : {&start, &end})
		{
			const core::vector3df* q = &point->Position;
			if (beam::finiteZero(*q) != 0.f)
				continue;
			const core::vector3df grow = getGrowth(*point, perSize);
			core::vector3df low = *q - grow;
			core::vector3df high = *q + grow;
			if (beam::finiteZero(low) + beam::finiteZero(high) != 0.f)
				low = high = *q;
			Low = minimum(Low, low);
			High = maximum(High, high);
		}
	}

	//! Whether some part of this reach lies on or beyond a face of box.
	bool touchesFaces(const core::aabbox3d<f32>& box) const
	{
		return !isEmpty() &&
		       (Low.X <= box.MinEdge.X || Low.Y <= box.MinEdge.Y || Low.Z <= box.MinEdge.Z ||
		           High.X >= box.MaxEdge.X || High.Y >= box.MaxEdge.Y || High.Z >= box.MaxEdge.Z);
	}
};

//! Writes value as the shortest decimal that reads back as the same float, and a space.
char* writeNumber(char* out, char* end, f32 value)
{
	const std::to_chars_result result = std::to_chars(out, end, value);
	out = result.ptr;
	if (out != end)
		*out++ = ' ';
	return out;
}

using beam::EEntryToken;

//! The entry of a beam whose ends are alike: start, end, thickness, colour.
//! An entry form is the list of its tokens.
constexpr EEntryToken ShortEntryForm[] = {EEntryToken::Number, EEntryToken::Number,
    EEntryToken::Number, EEntryToken::Number, EEntryToken::Number, EEntryToken::Number,
    EEntryToken::Number, EEntryToken::Color};
//! The entry of a beam whose ends differ: start, end, the start's thickness,
//! the end's, the start's colour, the end's.
constexpr EEntryToken LongEntryForm[] = {EEntryToken::Number, EEntryToken::Number,
    EEntryToken::Number, EEntryToken::Number, EEntryToken::Number, EEntryToken::Number,
    EEntryToken::Number, EEntryToken::Number, EEntryToken::Color, EEntryToken::Color};

//! Reads a beam's entry of either form.
bool readBeamEntry(const wchar_t* p, const wchar_t* end, SBeamPoint& start, SBeamPoint& endPoint)
{
	beam::SEntryValue v[std::size(LongEntryForm)];
	const bool alike = beam::readEntry(p, end, ShortEntryForm, v);
	if (!alike && !beam::readEntry(p, end, LongEntryForm, v))
		return false;
	start.Position.set(v[0].Number, v[1].Number, v[2].Number);
	endPoint.Position.set(v[3].Number, v[4].Number, v[5].Number);
	start.Size = v[6].Number;
	endPoint.Size = alike ? v[6].Number : v[7].Number;
	start.Color = video::SColor(alike ? v[7].Color : v[8].Color);
	endPoint.Color = video::SColor(alike ? v[7].Color : v[9].Color);
	return true;
}

//! Calls accept with the ends of each beam of text that is read, up to
//! limit beams (entries skipped do not count); returns the number of beams read.
template <typename Accept>
u32 readBeamEntries(const core::stringw& text, u32 limit, Accept accept, u32* skipped = nullptr)
{
	u32 accepted = 0;
	const u32 malformed = beam::forEachEntry(text, ~0u,
	    [&accepted, &accept, limit](const wchar_t* p, const wchar_t* end)
	    {
		    SBeamPoint start;
		    SBeamPoint endPoint;
		    if (accepted >= limit)
			    return true;
		    if (!readBeamEntry(p, end, start, endPoint))
			    return false;
		    accept(start, endPoint);
		    ++accepted;
		    return true;
	    });
	if (skipped)
		*skipped = malformed;
	return accepted;
}

//! The indices that draw one beam: all six triangles, or the strip's two.
struct SIndexPattern
{
	const u16* Indices;
	u32 Count;
	//! Vertices a beam: 12 with caps, 4 without.
	u32 VertexCount;
	//! The first vertex the indices name: 0 with caps, the strip's first
	//! without, whose vertices come first then.
	u32 FirstVertex;
};

SIndexPattern getIndexPattern(bool caps)
{
	return caps ? SIndexPattern{beam::BeamIndices, BeamIndexCount, beam::BeamVertexCount, 0}
	            : SIndexPattern{beam::BeamIndices + beam::StripFirstIndex, beam::StripIndexCount,
	                  beam::StripVertexCount, beam::StripFirstVertex};
}

//! Writes the indices of beams from first to as many as indices has room for
//! with all their triangles, each beam's vertices after the previous beam's.
template <typename T>
void writeBeamIndices(std::vector<T>& indices, size_t first, const SIndexPattern& pattern)
{
	const size_t beams = indices.size() / BeamIndexCount;
	for (size_t i = first; i < beams; ++i)
		for (size_t j = 0; j < pattern.Count; ++j)
			indices[i * pattern.Count + j] =
			    static_cast<T>(i * pattern.VertexCount + pattern.Indices[j] - pattern.FirstVertex);
}

//! Writes the indices of beams in the order given, from the beam of
//! order[0] on: each entry's Index names a beam, counted from first.
template <typename T, typename Order>
void writeBeamIndicesInOrder(
    T* indices, const Order* order, u32 beams, u32 first, const SIndexPattern& pattern)
{
	for (u32 k = 0; k < beams; ++k, indices += pattern.Count)
	{
		const size_t base = static_cast<size_t>(order[k].Index - first) * pattern.VertexCount;
		for (u32 j = 0; j < pattern.Count; ++j)
			indices[j] = static_cast<T>(base + pattern.Indices[j] - pattern.FirstVertex);
	}
}

//! The key that sorts a beam drawn farther from the eye before a nearer one:
//! the squared distance of its middle, whose bits as a non-negative float
//! order as the floats do, inverted. A beam not built, or whose distance is
//! not a number, counts as on the eye and is drawn last.
u32 getSortKey(const beam::SBeamEnds& beam, bool built, const core::vector3df& eye)
{
	f32 distance = built ? ((beam.Start + beam.End) * 0.5f - eye).getLengthSQ() : 0.f;
	if (std::isnan(distance))
		distance = 0.f;
	u32 bits;
	std::memcpy(&bits, &distance, sizeof(bits));
	return ~bits;
}

//! Whether m only moves a point, by its translation: the diagonal of its
//! turn 1, the rest of the turn zeros of either sign, no part of the
//! translation -0. Then a point plus the translation is, to the sign of a
//! zero, what m.transformVect gives (x * 1 + y * 0 + z * 0 + t), and a
//! difference is what m.rotateVect gives, or a zero that the sum with the
//! moved start turns to +0 either way, for every finite point; a point that
//! is not finite comes out not finite either way.
bool onlyMoves(const core::matrix4& m)
{
	for (s32 row = 0; row < 3; ++row)
		for (s32 column = 0; column < 3; ++column)
			if (m(row, column) != (row == column ? 1.f : 0.f))
				return false;
	const core::vector3df t = m.getTranslation();
	const auto isNegativeZero = [](f32 x) { return x == 0.f && std::signbit(x); };
	return !isNegativeZero(t.X) && !isNegativeZero(t.Y) && !isNegativeZero(t.Z);
}

//! Writes the strip's u: startU at its start's two vertices, endU at its end's.
void writeStripU(video::S3DVertex* strip, f32 startU, f32 endU)
{
	strip[0].TCoords.X = startU;
	strip[1].TCoords.X = startU;
	strip[2].TCoords.X = endU;
	strip[3].TCoords.X = endU;
}

//! Writes an entry's colour as eight hexadecimal digits, alpha first, as the
//! engine writes colours.
char* writeColor(char* out, char* end, video::SColor color)
{
	constexpr char Digits[] = "0123456789abcdef";
	for (int shift = 28; shift >= 0 && out != end; shift -= 4)
		*out++ = Digits[(color.color >> shift) & 0xF];
	return out;
}

} // end anonymous namespace

CBeamSetSceneNode::CBeamSetSceneNode(ISceneNode* parent, ISceneManager* mgr, s32 id)
    : CBeamSceneNodeBase(parent, mgr, id, ESNT_BEAM_SET, "CBeamSetSceneNode")
{
	Box.reset(0.f, 0.f, 0.f);
}

namespace
{

//! Beams that go through the geometry together from the stack: 256 take
//! 8 KB of ends and flags.
constexpr u32 FrameChunk = 256;

} // end anonymous namespace

struct CBeamSetSceneNode::SFrame
{
	const beam::SBeamView& View;
	//! Null unless thicknesses are in pixels.
	const beam::SPixelScale* Pixels;
	core::vector3df Eye;
	CBeamSetSceneNode* Node = nullptr;
	u32 Chunks = 0;
};

CBeamSetSceneNode::~CBeamSetSceneNode() = default;

void CBeamSetSceneNode::setWorkerThreads(u32 count)
{
	const u32 wanted = std::max(count, 1u);
	if (wanted == getWorkerThreads())
		return;
	Workers.reset(); // the old threads end first
	if (wanted == 1)
		return;
	try
	{
		Workers = std::make_unique<beam::CBeamWorkers>();
	}
	catch (const std::bad_alloc&)
	{
		beam::logWarning("CBeamSetSceneNode: no memory for worker threads; one thread builds");
		return;
	}
	if (Workers->start(wanted - 1) + 1 < wanted)
		beam::logWarning("CBeamSetSceneNode: fewer worker threads started than asked for");
	if (Workers->getThreadCount() == 0)
		Workers.reset();
}

u32 CBeamSetSceneNode::getBeamVertexCount() const
{
	return Look.Caps ? beam::BeamVertexCount : beam::StripVertexCount;
}

u32 CBeamSetSceneNode::getWorkerThreads() const
{
	return Workers ? Workers->getThreadCount() + 1 : 1;
}

bool CBeamSetSceneNode::isEmpty() const
{
	return Beams.empty();
}

void CBeamSetSceneNode::drawFrame(video::IVideoDriver& driver, const ICameraSceneNode& camera,
    const beam::SBeamView& view, const beam::SPixelScale* pixels)
{
	const u32 count = getBeamCount();
	if (count == 0)
		return;
	SFrame frame{view, pixels, camera.getAbsolutePosition()};

	// Chunk after chunk, shared out between the worker threads in runs of
	// whole chunks; each beam's vertices are the same whichever thread
	// builds them.
	const u32 chunks = (count + FrameChunk - 1) / FrameChunk;
	const u32 parts = Workers ? std::min(chunks, Workers->getThreadCount() + 1) : 1;
	if (parts <= 1)
		buildChunks(frame, 0, chunks);
	else
	{
		frame.Node = this;
		frame.Chunks = chunks;
		Workers->run(&buildFramePart, &frame, parts);
	}

	drawBoxOverlay(driver);
	if (!takesLongIndices(driver.getDriverType()))
	{
		drawShort(driver);
		return;
	}

	if (Sorted)
	{
		sortBeams(0, count);
		writeBeamIndicesInOrder(Indices.data(), Order.data(), count, 0, getIndexPattern(Look.Caps));
		IndicesInOrder = false;
	}
	else if (!IndicesInOrder)
		writeIndexOrder();

	drawWithOverlay(driver, [&](const video::SMaterial& material) { drawLong(driver, material); });
}

void CBeamSetSceneNode::buildFramePart(void* context, u32 part, u32 parts)
{
	const SFrame& frame = *static_cast<const SFrame*>(context);
	const u32 first = static_cast<u32>(static_cast<u64>(frame.Chunks) * part / parts);
	const u32 end = static_cast<u32>(static_cast<u64>(frame.Chunks) * (part + 1) / parts);
	frame.Node->buildChunks(frame, first, end);
}

void CBeamSetSceneNode::buildChunks(const SFrame& frame, u32 firstChunk, u32 endChunk)
{
	const u32 count = getBeamCount();
	const core::vector3df normal = -frame.View.Frame.View;
	// The middle column's u never changes; the other modes' follow the offset
	// and, tiled, each beam's length in the world.
	const bool stripTextureMoves = Look.TextureMode != EBTM_MIDDLE_COLUMN;
	const bool anyHidden = HiddenCount > 0;
	const u32 perBeam = getBeamVertexCount();

	// Each beam's ends as a beam node with the set's transformation would
	// compute them: the start transformed, the end as the start plus the
	// turned and scaled difference. They go to the geometry a chunk at a time
	// from the stack, so that drawing allocates nothing.
	const core::matrix4& m = AbsoluteTransformation;
	// Most sets are only moved, or not even that: their ends need no matrix.
	const bool moveOnly = onlyMoves(m);
	const core::vector3df translation = m.getTranslation();
	beam::SBeamEnds ends[FrameChunk];
	bool built[FrameChunk];
	for (u32 first = firstChunk * FrameChunk; first < std::min(count, endChunk * FrameChunk);
	     first += FrameChunk)
	{
		const u32 chunk = std::min(count - first, FrameChunk);
		for (u32 k = 0; k < chunk; ++k)
		{
			const SBeam& b = Beams[first + k];
			beam::SBeamEnds& e = ends[k];
			if (moveOnly)
			{
				e.Start = b.Start.Position + translation;
				e.End = (b.End.Position - b.Start.Position) + e.Start;
			}
			else
			{
				m.transformVect(e.Start, b.Start.Position);
				m.rotateVect(e.End, b.End.Position - b.Start.Position);
				e.End += e.Start;
			}
			e.StartSize = b.Start.Size;
			e.EndSize = b.End.Size;
			if (frame.Pixels)
			{
				e.StartSize *= beam::getWorldPerPixel(*frame.Pixels, e.Start);
				e.EndSize *= beam::getWorldPerPixel(*frame.Pixels, e.End);
			}
		}
		video::S3DVertex* vertices = getBeamVertices(first);
		if (Look.Caps)
			beam::buildBeamList(frame.View, ends, chunk, vertices, built);
		else
			beam::buildStripList(frame.View, ends, chunk, vertices, built);
		if (stripTextureMoves)
			writeStripTextures(ends, chunk, vertices);
		for (u32 k = 0; k < chunk; ++k, vertices += perBeam)
		{
			// A hidden beam is drawn as one that cannot be: on the eye, with no area.
			if (anyHidden && Hidden[first + k])
				built[k] = false;
			if (!built[k])
				for (u32 j = 0; j < perBeam; ++j)
				{
					vertices[j].Pos = frame.Eye;
					vertices[j].Normal = normal;
				}
			if (Sorted)
				Order[first + k] = {getSortKey(ends[k], built[k], frame.Eye), first + k};
		}
	}
}

void CBeamSetSceneNode::drawLong(
    video::IVideoDriver& driver, const video::SMaterial& material) const
{
	const u32 count = getBeamCount();
	const SIndexPattern pattern = getIndexPattern(Look.Caps);
	const u32 triangles = pattern.Count / 3;
	const u32 perCall = beamsPerCall(driver, MaxBeams, pattern.Count);
	driver.setMaterial(material);
	for (u32 first = 0; first < count; first += perCall)
	{
		const u32 beams = std::min(perCall, count - first);
		driver.drawVertexPrimitiveList(Vertices.data(), count * pattern.VertexCount,
		    Indices.data() + static_cast<size_t>(first) * pattern.Count, beams * triangles,
		    video::EVT_STANDARD, EPT_TRIANGLES, video::EIT_32BIT);
	}
}

void CBeamSetSceneNode::drawShort(video::IVideoDriver& driver)
{
	// Each batch with the material, then the wireframe overlay when it is on.
	driver.setTransform(video::ETS_WORLD, core::IdentityMatrix);
	const video::SMaterial* wireMaterial = getWireOverlay();
	const u32 count = getBeamCount();
	const SIndexPattern pattern = getIndexPattern(Look.Caps);
	const u32 triangles = pattern.Count / 3;
	const u32 perCall = beamsPerCall(driver, ShortBatchBeams, pattern.Count);
	if (!Sorted && !IndicesInOrder)
		writeIndexOrder();
	for (u32 first = 0; first < count; first += perCall)
	{
		const u32 beams = std::min(perCall, count - first);
		if (Sorted)
		{
			sortBeams(first, beams);
			writeBeamIndicesInOrder(
			    ShortIndices.data(), Order.data() + first, beams, first, pattern);
			IndicesInOrder = false;
		}
		const video::S3DVertex* vertices =
		    Vertices.data() + static_cast<size_t>(first) * pattern.VertexCount;
		driver.setMaterial(Material);
		driver.drawVertexPrimitiveList(vertices, beams * pattern.VertexCount, ShortIndices.data(),
		    beams * triangles, video::EVT_STANDARD, EPT_TRIANGLES, video::EIT_16BIT);
		if (wireMaterial)
		{
			driver.setMaterial(*wireMaterial);
			driver.drawVertexPrimitiveList(vertices, beams * pattern.VertexCount,
			    ShortIndices.data(), beams * triangles, video::EVT_STANDARD, EPT_TRIANGLES,
			    video::EIT_16BIT);
		}
	}
}

void CBeamSetSceneNode::sortBeams(u32 first, u32 count)
{
	// A radix sort, eight bits at a time from the lowest: linear in the number
	// of beams, and stable, so that equal distances keep the order of their
	// indices. A digit that all keys share takes no pass.
	if (count == 0)
		return;
	SBeamOrder* from = Order.data() + first;
	SBeamOrder* to = OrderScratch.data() + first;
	constexpr u32 Digits = 4;
	constexpr u32 Buckets = 256;
	u32 counts[Digits][Buckets] = {};
	for (u32 i = 0; i < count; ++i)
		for (u32 d = 0; d < Digits; ++d)
			++counts[d][(from[i].Key >> (8 * d)) & (Buckets - 1)];
	for (u32 d = 0; d < Digits; ++d)
	{
		u32* bucket = counts[d];
		const u32 shift = 8 * d;
		if (bucket[(from[0].Key >> shift) & (Buckets - 1)] == count)
			continue;
		u32 sum = 0;
		for (u32 b = 0; b < Buckets; ++b)
		{
			const u32 n = bucket[b];
			bucket[b] = sum;
			sum += n;
		}
		for (u32 i = 0; i < count; ++i)
			to[bucket[(from[i].Key >> shift) & (Buckets - 1)]++] = from[i];
		std::swap(from, to);
	}
	if (from != Order.data() + first)
		std::copy_n(from, count, Order.data() + first);
}

const core::aabbox3d<f32>& CBeamSetSceneNode::getBoundingBox() const
{
	if (BoxOutdated)
		rebuildBoundingBox();
	return Box;
}

void CBeamSetSceneNode::rebuildBoundingBox() const
{
	// One pass that takes every beam as usual: all a frame adds when every
	// beam of the set moves. Each beam's coordinates and thicknesses go into
	// one sum, which is finite only while they all are, and a corner that
	// is not finite stays in the box it reaches: when either is not finite,
	// a second pass leaves out what is not.
	SReach reach;
	const f32 perSize = getReachPerSize();
	// In locals, which the compiler keeps in registers.
	core::vector3df low = reach.Low;
	core::vector3df high = reach.High;
	f32 sum = 0.f;
	if (HiddenCount == 0)
		for (const SBeam& b : Beams)
		{
			core::vector3df beamLow;
			core::vector3df beamHigh;
			getUsualCorners(b.Start, b.End, perSize, beamLow, beamHigh);
			const core::vector3df& p = b.Start.Position;
			const core::vector3df& q = b.End.Position;
			// Summed as a tree, so that only the last sum waits for the beam before.
			sum += ((p.X + p.Y) + (p.Z + q.X)) + ((q.Y + q.Z) + (b.Start.Size + b.End.Size));
			low = minimum(low, beamLow);
			high = maximum(high, beamHigh);
		}
	if (HiddenCount == 0 &&
	    beam::finiteZero({sum, 0.f, 0.f}) + beam::finiteZero(low) + beam::finiteZero(high) == 0.f)
	{
		reach.Low = low;
		reach.High = high;
	}
	else
		for (size_t i = 0; i < Beams.size(); ++i)
			if (!Hidden[i])
				reach.addBeam(Beams[i].Start, Beams[i].End, perSize);
	BoxHoldsBeams = !reach.isEmpty();
	if (BoxHoldsBeams)
		Box = core::aabbox3d<f32>(reach.Low, reach.High);
	else
		Box.reset(0.f, 0.f, 0.f);
	BoxOutdated = false;
}

void CBeamSetSceneNode::growBoundingBox(u32 index)
{
	const SBeam& b = Beams[index];
	if (!Hidden[index])
		growBoundingBoxReach(b);
}

void CBeamSetSceneNode::growBoundingBoxReach(const SBeam& b)
{
	if (BoxOutdated)
		return; // the rebuild takes the beam
	SReach reach;
	reach.addBeam(b.Start, b.End, getReachPerSize());
	if (reach.isEmpty())
		return;
	if (BoxHoldsBeams)
	{
		Box.addInternalPoint(reach.Low);
		Box.addInternalPoint(reach.High);
	}
	else
		Box = core::aabbox3d<f32>(reach.Low, reach.High);
	BoxHoldsBeams = true;
}

void CBeamSetSceneNode::leaveBoundingBox(u32 index)
{
	const SBeam& b = Beams[index];
	if (!Hidden[index])
		leaveBoundingBoxReach(b);
}

void CBeamSetSceneNode::leaveBoundingBoxReach(const SBeam& b)
{
	// A beam inside every face of the box sets none of them: the box of the
	// others is the same. One on a face may have been the only one there.
	if (BoxOutdated)
		return;
	SReach reach;
	reach.addBeam(b.Start, b.End, getReachPerSize());
	if (reach.touchesFaces(Box))
		BoxOutdated = true;
}

void CBeamSetSceneNode::writeNodeAttributes(io::IAttributes& out) const
{
	// The lists' texts first: memory that cannot be had for them leaves the
	// container without a key of the set's. The beams before their count, so
	// that a write that stops between them leaves no count without its beams.
	const core::stringw beams(getBeamsText().c_str());
	const core::stringw hidden(getHiddenText().c_str());
	out.addBool(SortedAttribute, Sorted);
	out.addString(BeamsAttribute, beams.c_str());
	out.addInt(CountAttribute, static_cast<s32>(getBeamCount()));
	// Only where a beam is hidden, so that files of sets without hidden beams
	// stay as they were.
	if (HiddenCount != 0)
		out.addString(HiddenAttribute, hidden.c_str());
	writeLook(out);
}

std::string CBeamSetSceneNode::getHiddenText() const
{
	std::string text;
	for (u32 i = 0; HiddenCount != 0 && i < getBeamCount(); ++i)
		if (Hidden[i])
		{
			if (!text.empty())
				text += ' ';
			text += std::to_string(i);
		}
	return text;
}

u32 CBeamSetSceneNode::hideListed(const core::stringw& text)
{
	const wchar_t* p = text.c_str();
	const wchar_t* const end = p + text.size();
	u32 skipped = 0;
	while (p != end)
	{
		while (p != end && std::iswspace(*p))
			++p;
		const wchar_t* token = p;
		while (p != end && !std::iswspace(*p))
			++p;
		if (token == p)
			break; // white space to the end
		// A token is an index when it is digits alone, of an index the set holds.
		u64 index = 0;
		bool digits = token != p && static_cast<u32>(p - token) <= MaxIndexDigits;
		for (const wchar_t* c = token; digits && c != p; ++c)
		{
			digits = *c >= L'0' && *c <= L'9';
			index = index * 10 + static_cast<u64>(*c - L'0');
		}
		if (digits && index < getBeamCount())
			setBeamVisible(static_cast<u32>(index), false);
		else
			++skipped;
	}
	return skipped;
}

std::string CBeamSetSceneNode::getBeamsText() const
{
	// Built in a standard string, which grows in steps; the engine's string
	// would copy the whole text for every beam.
	std::string text;
	text.reserve(Beams.size() * 64);
	char entry[MaxEntryLength + 1];
	char* const entryEnd = entry + MaxEntryLength;
	for (const SBeam& b : Beams)
	{
		char* p = entry;
		const core::vector3df& start = b.Start.Position;
		const core::vector3df& end = b.End.Position;
		const f32 numbers[] = {start.X, start.Y, start.Z, end.X, end.Y, end.Z, b.Start.Size};
		for (const f32 number : numbers)
			p = writeNumber(p, entryEnd, number);
		// Equal ends in the short form that every reader takes.
		if (b.Start.Size == b.End.Size && b.Start.Color == b.End.Color)
			p = writeColor(p, entryEnd, b.Start.Color);
		else
		{
			p = writeNumber(p, entryEnd, b.End.Size);
			p = writeColor(p, entryEnd, b.Start.Color);
			if (p != entryEnd)
				*p++ = ' ';
			p = writeColor(p, entryEnd, b.End.Color);
		}
		if (!text.empty())
			text += EntrySeparator;
		text.append(entry, p);
	}
	return text;
}

void CBeamSetSceneNode::readNodeAttributes(io::IAttributes& in)
{
	const bool sorted = in.getAttributeAsBool(SortedAttribute);
	const beam::SBeamLook look = beam::readLookAttributes(in);
	const core::stringw text = in.getAttributeAsStringW(BeamsAttribute);
	const core::stringw hidden = in.getAttributeAsStringW(HiddenAttribute);
	u32 limit = ~0u;
	if (in.existsAttribute(CountAttribute))
	{
		const s32 count = in.getAttributeAsInt(CountAttribute);
		limit = count < 1 ? 0u : static_cast<u32>(count);
	}

	// Read twice: first to count the beams, so that memory is taken once and
	// for them alone, whatever the text holds besides; then to keep them,
	// within that memory, once everything is there.
	u32 skipped = 0;
	const u32 beams = readBeamEntries(
	    text, limit, [](const SBeamPoint&, const SBeamPoint&) {}, &skipped);
	if (beams > MaxBeams)
		throw std::length_error("more beams than a set holds");
	if (!makeRoom(beams))
		throw std::bad_alloc();

	// Everything read: the set takes it.
	Sorted = sorted;
	setLook(look);
	clear();
	readBeamEntries(text, limit,
	    [this](const SBeamPoint& start, const SBeamPoint& end) { addBeam(start, end); });
	const u32 hiddenSkipped = hideListed(hidden);
	beam::logSkippedEntries("CBeamSetSceneNode", BeamsAttribute, skipped);
	beam::logSkippedEntries("CBeamSetSceneNode", HiddenAttribute, hiddenSkipped);
}

u32 CBeamSetSceneNode::addBeam(
    const core::vector3df& start, const core::vector3df& end, f32 size, video::SColor color)
{
	return addBeam(SBeamPoint{start, size, color}, SBeamPoint{end, size, color});
}

u32 CBeamSetSceneNode::addBeam(const SBeamPoint& start, const SBeamPoint& end)
{
	const u32 index = getBeamCount();
	if (index >= MaxBeams)
		return InvalidBeam;
	const size_t held = Indices.size() / BeamIndexCount;
	// Room for twice the beams each time it runs out, so that adding beams one
	// by one costs constant time on average; room for one more when twice
	// cannot be had.
	if (index == held && !makeRoom(std::min<size_t>(MaxBeams, std::max<size_t>(held * 2, 1))) &&
	    !makeRoom(held + 1))
		return InvalidBeam;
	Beams.push_back({start, end});
	Hidden.push_back(0);
	takeHandle(index);
	Vertices.resize(Beams.size() * getBeamVertexCount());
	Order.resize(Beams.size());
	OrderScratch.resize(Beams.size());
	writeNewVertices(index);
	growBoundingBox(index);
	return index;
}

void CBeamSetSceneNode::setBeam(u32 index, const core::vector3df& start, const core::vector3df& end,
    f32 size, video::SColor color)
{
	setBeam(index, SBeamPoint{start, size, color}, SBeamPoint{end, size, color});
}

void CBeamSetSceneNode::setBeam(u32 index, const SBeamPoint& start, const SBeamPoint& end)
{
	if (index >= getBeamCount())
		return;
	leaveBoundingBox(index);
	SBeam& b = Beams[index];
	// A beam that moves keeps its colours, whose vertices then stay out of the cache.
	const bool recolored = b.Start.Color != start.Color || b.End.Color != end.Color;
	b = {start, end};
	if (recolored)
		writeBeamColor(index);
	growBoundingBox(index);
}

void CBeamSetSceneNode::removeBeam(u32 index)
{
	const u32 count = getBeamCount();
	if (index >= count)
		return;
	leaveBoundingBox(index);
	// The handle's place is free, with a new count, so the handle names nothing.
	const u32 slot = BeamSlots[index];
	Slots[slot] = {FreeSlot, Slots[slot].Generation + 1};
	FreeSlot = slot;
	HiddenCount -= Hidden[index];
	const u32 last = count - 1;
	if (index != last)
	{
		Beams[index] = Beams[last];
		Hidden[index] = Hidden[last];
		BeamSlots[index] = BeamSlots[last];
		Slots[BeamSlots[index]].Beam = index;
		std::copy_n(getBeamVertices(last), getBeamVertexCount(), getBeamVertices(index));
	}
	Beams.pop_back();
	Hidden.pop_back();
	BeamSlots.pop_back();
	Vertices.resize(Beams.size() * getBeamVertexCount());
	Order.resize(Beams.size());
	OrderScratch.resize(Beams.size());
}

void CBeamSetSceneNode::clear()
{
	for (const u32 slot : BeamSlots)
	{
		Slots[slot] = {FreeSlot, Slots[slot].Generation + 1};
		FreeSlot = slot;
	}
	BeamSlots.clear();
	Hidden.clear();
	HiddenCount = 0;
	Beams.clear();
	Vertices.clear();
	Order.clear();
	OrderScratch.clear();
	Box.reset(0.f, 0.f, 0.f);
	BoxHoldsBeams = false;
	BoxOutdated = false;
}

bool CBeamSetSceneNode::reserve(u32 count)
{
	return count <= MaxBeams && makeRoom(count);
}

u32 CBeamSetSceneNode::getBeamCount() const
{
	return static_cast<u32>(Beams.size());
}

core::vector3df CBeamSetSceneNode::getBeamStart(u32 index) const
{
	return getBeamStartPoint(index).Position;
}

core::vector3df CBeamSetSceneNode::getBeamEnd(u32 index) const
{
	return getBeamEndPoint(index).Position;
}

f32 CBeamSetSceneNode::getBeamSize(u32 index) const
{
	return getBeamStartPoint(index).Size;
}

video::SColor CBeamSetSceneNode::getBeamColor(u32 index) const
{
	return getBeamStartPoint(index).Color;
}

SBeamPoint CBeamSetSceneNode::getBeamStartPoint(u32 index) const
{
	return index < getBeamCount() ? Beams[index].Start : SBeamPoint{{}, 0.f, video::SColor(0)};
}

SBeamPoint CBeamSetSceneNode::getBeamEndPoint(u32 index) const
{
	return index < getBeamCount() ? Beams[index].End : SBeamPoint{{}, 0.f, video::SColor(0)};
}

void CBeamSetSceneNode::takeHandle(u32 index)
{
	// Within the room makeRoom() took: a place for every beam the set holds.
	u32 slot = FreeSlot;
	if (slot != InvalidBeam)
		FreeSlot = Slots[slot].Beam;
	else
	{
		slot = static_cast<u32>(Slots.size());
		Slots.push_back({index, 0});
	}
	// Odd while the place holds a beam; 2^31 beams before a count comes back.
	Slots[slot] = {index, Slots[slot].Generation + 1};
	BeamSlots.push_back(slot);
}

u64 CBeamSetSceneNode::getBeamHandle(u32 index) const
{
	if (index >= getBeamCount())
		return InvalidHandle;
	const u32 slot = BeamSlots[index];
	return static_cast<u64>(Slots[slot].Generation) << 32 | slot;
}

u32 CBeamSetSceneNode::getBeamIndex(u64 handle) const
{
	const u32 slot = static_cast<u32>(handle);
	const u32 generation = static_cast<u32>(handle >> 32);
	// An even count is a free place's: its Beam is no index.
	if (slot >= Slots.size() || Slots[slot].Generation != generation || generation % 2 == 0)
		return InvalidBeam;
	return Slots[slot].Beam;
}

void CBeamSetSceneNode::setBeamVisible(u32 index, bool visible)
{
	if (index >= getBeamCount() || visible == !Hidden[index])
		return;
	if (visible)
	{
		Hidden[index] = 0;
		--HiddenCount;
		growBoundingBoxReach(Beams[index]);
	}
	else
	{
		leaveBoundingBoxReach(Beams[index]);
		Hidden[index] = 1;
		++HiddenCount;
	}
}

bool CBeamSetSceneNode::isBeamVisible(u32 index) const
{
	return index < getBeamCount() && !Hidden[index];
}

const video::S3DVertex* CBeamSetSceneNode::getVertices() const
{
	return Vertices.empty() ? nullptr : Vertices.data();
}

void CBeamSetSceneNode::setSortedBackToFront(bool sorted)
{
	Sorted = sorted;
}

bool CBeamSetSceneNode::isSortedBackToFront() const
{
	return Sorted;
}

void CBeamSetSceneNode::onLookChanged(E_BEAM_LOOK_SETTING setting, const beam::SBeamLook& previous)
{
	switch (setting)
	{
	case EBLS_TEXTURE_MODE:
		// The middle column is written here once, the other modes every frame.
		if (Look.TextureMode == EBTM_MIDDLE_COLUMN && previous.TextureMode != EBTM_MIDDLE_COLUMN)
			writeMiddleColumn();
		break;
	case EBLS_CAPS:
		if (Look.Caps == previous.Caps)
			break;
		// Four vertices a beam or twelve, within the memory taken for twelve;
		// each beam as one just added until the next frame. The indices are
		// rewritten for the new pattern before the next draw.
		Vertices.resize(Beams.size() * getBeamVertexCount());
		for (u32 i = 0; i < getBeamCount(); ++i)
			writeNewVertices(i);
		IndicesInOrder = false;
		break;
	case EBLS_SIZE_IN_PIXELS:
		if (Look.SizeInPixels == previous.SizeInPixels)
			break;
		BoxOutdated = true; // each beam's reach in the world changes
		break;
	case EBLS_TEXTURE_LENGTH:
	case EBLS_TEXTURE_OFFSET:
		break;
	}
}

f32 CBeamSetSceneNode::getReachPerSize() const
{
	return Look.SizeInPixels ? 0.f : CapReach;
}

bool CBeamSetSceneNode::makeRoom(size_t capacity)
{
	const size_t held = Indices.size() / BeamIndexCount;
	if (capacity <= held)
		return true;
	const size_t shortCapacity = std::min<size_t>(capacity, ShortBatchBeams);
	// Every allocation first, so that one that fails leaves every list as it
	// was (a list that got its room keeps it, unused); then the new indices,
	// within the room taken.
	try
	{
		Beams.reserve(capacity);
		BeamSlots.reserve(capacity);
		Hidden.reserve(capacity);
		Slots.reserve(capacity);
		Vertices.reserve(capacity * beam::BeamVertexCount);
		Order.reserve(capacity);
		OrderScratch.reserve(capacity);
		Indices.reserve(capacity * BeamIndexCount);
		ShortIndices.reserve(shortCapacity * BeamIndexCount);
	}
	catch (const std::bad_alloc&)
	{
		return false;
	}
	catch (const std::length_error&)
	{
		return false;
	}
	const SIndexPattern pattern = getIndexPattern(Look.Caps);
	Indices.resize(capacity * BeamIndexCount);
	writeBeamIndices(Indices, held, pattern);
	const size_t shortHeld = ShortIndices.size() / BeamIndexCount;
	if (shortCapacity > shortHeld)
	{
		ShortIndices.resize(shortCapacity * BeamIndexCount);
		writeBeamIndices(ShortIndices, shortHeld, pattern);
	}
	return true;
}

video::S3DVertex* CBeamSetSceneNode::getBeamVertices(u32 index)
{
	return Vertices.data() + static_cast<size_t>(index) * getBeamVertexCount();
}

void CBeamSetSceneNode::writeNewVertices(u32 index)
{
	video::S3DVertex* vertices = getBeamVertices(index);
	const u32 first = Look.Caps ? 0 : beam::StripFirstVertex;
	for (u32 k = 0; k < getBeamVertexCount(); ++k)
	{
		vertices[k].Pos = Beams[index].Start.Position;
		vertices[k].TCoords.set(
		    beam::BeamTexCoords[first + k][0], beam::BeamTexCoords[first + k][1]);
	}
	writeBeamColor(index);
}

void CBeamSetSceneNode::writeBeamColor(u32 index)
{
	const SBeam& b = Beams[index];
	video::S3DVertex* vertices = getBeamVertices(index);
	if (Look.Caps)
		beam::writeBeamColors(b.Start.Color, b.End.Color, vertices);
	else
	{
		vertices[0].Color = vertices[1].Color = b.Start.Color;
		vertices[2].Color = vertices[3].Color = b.End.Color;
	}
}

void CBeamSetSceneNode::writeStripTextures(
    const beam::SBeamEnds* ends, u32 count, video::S3DVertex* vertices) const
{
	const f32 startU = beam::getTextureU(Look, 0.f, 0.f);
	const u32 perBeam = getBeamVertexCount();
	const u32 strip = Look.Caps ? beam::StripFirstVertex : 0;
	for (u32 k = 0; k < count; ++k)
		writeStripU(vertices + perBeam * k + strip, startU,
		    beam::getTextureU(Look, 1.f, (ends[k].End - ends[k].Start).getLength()));
}

void CBeamSetSceneNode::writeMiddleColumn()
{
	const f32 u = beam::BeamTexCoords[beam::StripFirstVertex][0];
	const u32 strip = Look.Caps ? beam::StripFirstVertex : 0;
	for (size_t i = 0; i < Vertices.size(); i += getBeamVertexCount())
		writeStripU(Vertices.data() + i + strip, u, u);
}

void CBeamSetSceneNode::writeIndexOrder()
{
	const SIndexPattern pattern = getIndexPattern(Look.Caps);
	writeBeamIndices(Indices, 0, pattern);
	writeBeamIndices(ShortIndices, 0, pattern);
	IndicesInOrder = true;
}

} // end namespace scene
} // end namespace irr
