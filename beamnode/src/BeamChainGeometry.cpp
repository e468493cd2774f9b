#include "BeamChainGeometry.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace irr
{
namespace scene
{
namespace beam
{

namespace
{

//! Ends of the chain lie within this on every axis, half thicknesses within
//! SafeReach: a mitred vertex lies at most four half thicknesses from its
//! point, so no sum of a position can overflow.
constexpr f32 SafeMagnitude = 1e38f;
constexpr f32 SafeReach = 5e37f;

//! Squared length of the sum of two unit offsets below which the chain turns
//! straight back and the bisector has no direction.
constexpr f32 MinBisectorSquare = 1e-12f;

//! The sum of two unit offsets is at least this long where the mitre reaches
//! twice the thickness: its length is 2 / |sum| half thicknesses.
constexpr f32 MitreLimitSquare = 0.25f;

//! Squared length below which the cross product of a unit normal and a
//! segment scaled to at most 1 on each axis gives no direction across it: the
//! segment runs along the normal.
constexpr f32 MinAcrossSquare = 1e-12f;

//! Texture coordinates of the caps, which show the whole texture (as the beam's).
constexpr f32 CapTexCoords[4][2] = {{1.f, 1.f}, {1.f, 0.f}, {0.f, 0.f}, {0.f, 1.f}};

constexpr u32 CapIndexCount = 6;
constexpr u32 SegmentIndexCount = 6;

bool isSafe(const core::vector3df& v)
{
	return std::fabs(v.X) < SafeMagnitude && std::fabs(v.Y) < SafeMagnitude &&
	       std::fabs(v.Z) < SafeMagnitude;
}

//! v divided by its largest magnitude on an axis, so that products of it
//! cannot overflow; zero when v is zero or not finite. Each component is
//! divided: the engine's division multiplies by the reciprocal, which is
//! infinite for a subnormal divisor.
core::vector3df getScaledToLargest(const core::vector3df& v)
{
	const f32 largest = std::fmax(std::fabs(v.X), std::fmax(std::fabs(v.Y), std::fabs(v.Z)));
	if (!(largest > 0.f) || !std::isfinite(largest))
		return core::vector3df();
	return core::vector3df(v.X / largest, v.Y / largest, v.Z / largest);
}

//! Whether d, a direction on the screen, has one: finite and not zero.
bool hasDirection(const core::vector2df& d)
{
	return std::isfinite(d.X) && std::isfinite(d.Y) && (d.X != 0.f || d.Y != 0.f);
}

//! A cap's two triangles, of the four vertices from base, as the beam's.
void writeCapIndices(u16 base, u16* indices)
{
	const u16 cap[CapIndexCount] = {base, static_cast<u16>(base + 2), static_cast<u16>(base + 1),
	    base, static_cast<u16>(base + 3), static_cast<u16>(base + 2)};
	for (u32 j = 0; j < CapIndexCount; ++j)
		indices[j] = cap[j];
}

//! A segment's two triangles, from the pair of vertices at base to the next
//! pair, as the beam joins its strip's ends.
void writeSegmentIndices(u16 base, u16* indices)
{
	const u16 segment[SegmentIndexCount] = {base, static_cast<u16>(base + 2),
	    static_cast<u16>(base + 1), static_cast<u16>(base + 1), static_cast<u16>(base + 2),
	    static_cast<u16>(base + 3)};
	for (u32 j = 0; j < SegmentIndexCount; ++j)
		indices[j] = segment[j];
}

} // end anonymous namespace

core::vector3df getMitreOffset(
    const core::vector3df& before, const core::vector3df& after, f32 reach)
{
	const core::vector3df sum = before + after;
	const f32 lengthSq = sum.dotProduct(sum);
	if (!(lengthSq > MinBisectorSquare))
		return after * reach;
	// The unit bisector is sum / |sum|, and the cosine of half the turn is
	// |sum| / 2: reach over that cosine along the bisector is sum times
	// 2 reach / |sum|^2, capped at four half thicknesses. The sum is divided
	// before the reach multiplies it, so that no step grows beyond the
	// offset itself: 2 reach / |sum|^2 alone overflows for a thick chain at a
	// sharp turn, though the offset is finite.
	if (lengthSq >= MitreLimitSquare)
		return sum / lengthSq * (2.f * reach);
	return sum / std::sqrt(lengthSq) * (4.f * reach);
}

core::vector3df getMitreOffset(
    const SBeamView& view, const core::vector3df& before, const core::vector3df& after, f32 reach)
{
	if (view.SideStretch == 1.f)
		return getMitreOffset(before, after, reach);
	// In the picture's proportions, a vector of the Side-Down plane is
	// (stretch * side part, down part). Each segment's edge is where the
	// offset's dot product with its strip offset so shown is reach times
	// that offset's squared length: two lines, met by Cramer's rule.
	const SCameraFrame& frame = view.Frame;
	const f64 stretch = view.SideStretch;
	const f64 ax = stretch * before.dotProduct(frame.Side);
	const f64 ay = before.dotProduct(frame.Down);
	const f64 bx = stretch * after.dotProduct(frame.Side);
	const f64 by = after.dotProduct(frame.Down);
	const f64 aa = ax * ax + ay * ay;
	const f64 bb = bx * bx + by * by;
	const f64 det = ax * by - ay * bx;
	// Straight on or straight back: the edges do not meet in one point, and
	// the offset is the next segment's, as in an unstretched picture.
	if (!(std::fabs(det) > std::sqrt(MinBisectorSquare * aa * bb)))
		return after * reach;
	// Side and Down are at right angles, each of unit length: the offset's
	// length is that of (side, down), capped in double precision, where a
	// thick chain's sharp turn cannot overflow before the cap.
	const f64 side = reach * (aa * by - bb * ay) / det / stretch;
	const f64 down = reach * (ax * bb - bx * aa) / det;
	const f64 limit = 4.0 * std::fabs(reach);
	const f64 length = std::sqrt(side * side + down * down);
	const f64 scale = length > limit ? limit / length : 1.0;
	return frame.Side * static_cast<f32>(side * scale) +
	       frame.Down * static_cast<f32>(down * scale);
}

bool CChainGeometry::reserve(u32 count, u32 chains)
{
	if (count > MaxChainPoints || chains == 0 ||
	    static_cast<u64>(count) + chains > MaxChainPoints + 1)
		return false;
	if (count <= Capacity && chains <= ChainCapacity)
		return true;
	count = count > Capacity ? count : Capacity;
	chains = chains > ChainCapacity ? chains : ChainCapacity;
	const size_t segments = count == 0 ? 0 : count - 1;
	try
	{
		Vertices.resize(2 * static_cast<size_t>(count) + 8 * static_cast<size_t>(chains));
		// Two caps a chain and a segment a point past each chain's first: at
		// most 6 (count + chains) indices, which also hold one chain's
		// segments for every point reserved.
		static_assert(CapIndexCount == SegmentIndexCount, "caps as long as segments");
		Indices.resize(SegmentIndexCount * (static_cast<size_t>(count) + chains));
		IndexedCounts.reserve(chains);
		Strips.resize(segments);
		Directed.resize(segments);
		Screen.resize(count);
		Inside.resize(count);
		HalfSizes.resize(count);
	}
	catch (const std::bad_alloc&)
	{
		return false; // what was resized is longer, what was held is as it was
	}
	Capacity = count;
	ChainCapacity = chains;
	IndexedChains = 0; // written again for the room taken
	return true;
}

void CChainGeometry::writeChainIndices()
{
	// The start cap as the beam's; the segments' in order, each point's pair
	// joined to the next one's as the beam joins its strip's ends.
	writeCapIndices(0, Indices.data());
	for (u32 k = 0; k + 1 < Capacity; ++k)
		writeSegmentIndices(static_cast<u16>(EdgeVertex + 2 * k),
		    Indices.data() + 2 * CapIndexCount + SegmentIndexCount * static_cast<size_t>(k));
	IndexedChains = 1;
	IndexedPoints = 0;
}

void CChainGeometry::writeEndCapIndices(u32 count)
{
	writeCapIndices(static_cast<u16>(EdgeVertex + 2 * count), Indices.data() + CapIndexCount);
	IndexedPoints = count;
}

void CChainGeometry::writeChainsIndices(const u32* counts, u32 chains)
{
	// Every chain's caps first, so that without caps one call draws the
	// segments that follow them.
	u16* caps = Indices.data();
	u16* segments = Indices.data() + 2 * CapIndexCount * static_cast<size_t>(chains);
	u32 base = 0;
	IndexedCounts.clear();
	for (u32 c = 0; c < chains; ++c)
	{
		const u32 count = counts[c];
		if (EdgeVertex != 0)
		{
			writeCapIndices(static_cast<u16>(base), caps);
			writeCapIndices(static_cast<u16>(base + EdgeVertex + 2 * count), caps + CapIndexCount);
		}
		caps += 2 * CapIndexCount;
		for (u32 k = 0; k + 1 < count; ++k, segments += SegmentIndexCount)
			writeSegmentIndices(static_cast<u16>(base + EdgeVertex + 2 * k), segments);
		base += 2 * count + 2 * EdgeVertex;
		IndexedCounts.push_back(count); // within the room reserved
	}
	IndexedChains = chains;
}

bool CChainGeometry::build(const SBeamView& view, const SBeamPoint* points, u32 count,
    const SBeamLook& look, const SPixelScale* pixels, const SChainFacing& facing)
{
	return buildChains(view, points, &count, 1, look, pixels, facing);
}

bool CChainGeometry::buildChains(const SBeamView& view, const SBeamPoint* points, const u32* counts,
    u32 chains, const SBeamLook& look, const SPixelScale* pixels, const SChainFacing& facing)
{
	if (chains == 0 || chains > ChainCapacity)
		return false;
	u32 total = 0;
	for (u32 c = 0; c < chains; ++c)
	{
		if (counts[c] < 2 || counts[c] > Capacity - total)
			return false;
		total += counts[c];
	}
	if (!writeHalfSizes(points, total, pixels))
		return false;
	// With caps each chain's start cap comes first and its end cap last;
	// without, its edge vertices alone. The indices follow the layout.
	const u32 edgeVertex = look.Caps ? 4 : 0;
	if (edgeVertex != EdgeVertex)
	{
		EdgeVertex = edgeVertex;
		IndexedChains = 0;
		IndexedPoints = 0;
	}
	video::S3DVertex* v = Vertices.data();
	SChainFacing chainFacing = facing;
	for (u32 c = 0, first = 0; c < chains; first += counts[c], ++c)
	{
		const SBeamPoint* chain = points + first;
		const f32* halfSizes = HalfSizes.data() + first;
		const u32 count = counts[c];
		if (facing.Axes)
			chainFacing.Axes = facing.Axes + first;
		if (facing.Facing == EBF_CAMERA)
			writeScreenStrips(view, chain, count);
		else if (facing.Facing == EBF_FIXED_NORMAL)
			writePlaneStrips(chain, count, facing.Axis);
		video::S3DVertex* edges = v + EdgeVertex;
		writeEdgeVertices(view, chain, halfSizes, count, chainFacing, edges);
		writeNormals(view, chain, count, chainFacing, edges);
		writeEdgeColors(chain, count, edges);
		writeEdgeTextureCoords(chain, count, look, edges);
		if (look.Caps)
			writeCaps(view.Frame, chain, halfSizes, count, v);
		v += 2 * count + 2 * EdgeVertex;
	}
	VertexCount = static_cast<u32>(v - Vertices.data());
	DrawChains = chains;
	Facing = facing.Facing;
	if (chains == 1)
	{
		if (IndexedChains != 1)
			writeChainIndices();
		if (EdgeVertex != 0 && IndexedPoints != total)
			writeEndCapIndices(total);
	}
	else if (IndexedChains != chains || !std::equal(counts, counts + chains, IndexedCounts.begin()))
		writeChainsIndices(counts, chains);
	return true;
}

bool CChainGeometry::writeHalfSizes(const SBeamPoint* points, u32 count, const SPixelScale* pixels)
{
	// In world units, as a beam takes its ends'.
	for (u32 i = 0; i < count; ++i)
	{
		const f32 size = pixels ? points[i].Size * getWorldPerPixel(*pixels, points[i].Position)
		                        : points[i].Size;
		HalfSizes[i] = size * 0.5f;
		if (!isSafe(points[i].Position) || !(std::fabs(HalfSizes[i]) < SafeReach))
			return false;
	}
	return true;
}

void CChainGeometry::writeEdgeVertices(const SBeamView& view, const SBeamPoint* points,
    const f32* halfSizes, u32 count, const SChainFacing& facing, video::S3DVertex* edges) const
{
	// Across the chain at each point: along the followed axis, or along the
	// strip of the one segment at an end and on the mitre of the two at an
	// inner point.
	const u32 segments = count - 1;
	for (u32 i = 0; i < count; ++i)
	{
		const core::vector3df& p = points[i].Position;
		const f32 reach = std::fabs(halfSizes[i]);
		core::vector3df offset;
		if (facing.Facing == EBF_FOLLOWED_AXIS)
			offset = (facing.Axes ? facing.Axes[i] : facing.Axis) * reach;
		else if (i == 0)
			offset = getStripOffset(Strips[0], reach);
		else if (i == segments)
			offset = getStripOffset(Strips[segments - 1], reach);
		else if (facing.Facing == EBF_CAMERA) // as the picture shows the join
			offset = getMitreOffset(view, Strips[i - 1], Strips[i], reach);
		else
			offset = getMitreOffset(Strips[i - 1], Strips[i], reach);
		edges[2 * i].Pos = p - offset;
		edges[2 * i + 1].Pos = p + offset;
	}
}

void CChainGeometry::writeCaps(const SCameraFrame& frame, const SBeamPoint* points,
    const f32* halfSizes, u32 count, video::S3DVertex* v) const
{
	const u32 last = count - 1;
	video::S3DVertex* endCap = v + 4 + 2 * count;
	writeCapVertices(frame, points[0].Position, halfSizes[0], v);
	writeCapVertices(frame, points[last].Position, halfSizes[last], endCap);
	for (u32 j = 0; j < 4; ++j)
	{
		v[j].Color = points[0].Color;
		endCap[j].Color = points[last].Color;
		v[j].TCoords.set(CapTexCoords[j][0], CapTexCoords[j][1]);
		endCap[j].TCoords.set(CapTexCoords[j][0], CapTexCoords[j][1]);
	}
}

void CChainGeometry::writeEdgeColors(
    const SBeamPoint* points, u32 count, video::S3DVertex* edges) const
{
	for (u32 i = 0; i < count; ++i)
		edges[2 * i].Color = edges[2 * i + 1].Color = points[i].Color;
}

void CChainGeometry::writeScreenStrips(const SBeamView& view, const SBeamPoint* points, u32 count)
{
	// Each point through the view once: whether it lies in view, and where on
	// the screen. A segment between two points in view is not clipped, and its
	// direction is the one between their screen points: the same bits as a
	// beam's, whose clip moves neither end.
	for (u32 i = 0; i < count; ++i)
	{
		Inside[i] = !view.Frustum || isInsideFrustum(*view.Frustum, points[i].Position);
		Screen[i] = getScreenPoint(view, points[i].Position);
	}
	// Each segment's strip offset, from its part in view, as the beam's; a
	// segment without a direction on the screen (of zero length, or seen end
	// on) takes its neighbour's, so that a repeated point bends nothing.
	const u32 segments = count - 1;
	for (u32 k = 0; k < segments; ++k)
	{
		core::vector2df d;
		if (!view.Frustum || (Inside[k] && Inside[k + 1]))
			d = getScreenDirectionBetween(view, Screen[k], Screen[k + 1]);
		else
		{
			core::vector3df a = points[k].Position;
			core::vector3df b = points[k + 1].Position;
			clipLineToFrustum(*view.Frustum, a, b);
			d = getScreenDirection(view, a, b);
		}
		Directed[k] = hasDirection(d);
		Strips[k] = getStripDirection(view.Frame, d);
	}
	// Without any direction on the screen, the strip lies along the camera's down.
	fillUndirectedStrips(segments, view.Frame.Down);
}

void CChainGeometry::writePlaneStrips(
    const SBeamPoint* points, u32 count, const core::vector3df& normal)
{
	// Across each segment within the plane: normal x segment, from the
	// segment scaled to its largest component first, so that no product
	// overflows. A segment of no length, or along the normal, has no direction.
	const u32 segments = count - 1;
	for (u32 k = 0; k < segments; ++k)
	{
		const core::vector3df across =
		    normal.crossProduct(getScaledToLargest(points[k + 1].Position - points[k].Position));
		const f32 lengthSq = across.dotProduct(across);
		Directed[k] = lengthSq > MinAcrossSquare;
		Strips[k] = Directed[k] ? across / std::sqrt(lengthSq) : core::vector3df();
	}
	// Without any direction, any line of the plane will do.
	const core::vector3df x = normal.crossProduct(core::vector3df(1.f, 0.f, 0.f));
	const core::vector3df z = normal.crossProduct(core::vector3df(0.f, 0.f, 1.f));
	const core::vector3df& fallback = x.dotProduct(x) > z.dotProduct(z) ? x : z;
	fillUndirectedStrips(segments, fallback / std::sqrt(fallback.dotProduct(fallback)));
}

void CChainGeometry::fillUndirectedStrips(u32 segments, const core::vector3df& fallback)
{
	u32 firstDirected = 0;
	while (firstDirected < segments && !Directed[firstDirected])
		++firstDirected;
	if (firstDirected == segments)
	{
		for (u32 k = 0; k < segments; ++k)
			Strips[k] = fallback;
		return;
	}
	for (u32 k = 0; k < firstDirected; ++k)
		Strips[k] = Strips[firstDirected];
	for (u32 k = firstDirected + 1; k < segments; ++k)
		if (!Directed[k])
			Strips[k] = Strips[k - 1];
}

void CChainGeometry::writeNormals(const SBeamView& view, const SBeamPoint* points, u32 count,
    const SChainFacing& facing, video::S3DVertex* edges) const
{
	const core::vector3df reversedView = -view.Frame.View;
	for (u32 i = 0; i < count; ++i)
	{
		core::vector3df normal = reversedView;
		if (facing.Facing == EBF_FIXED_NORMAL)
			normal = facing.Axis;
		else if (facing.Facing == EBF_FOLLOWED_AXIS)
		{
			// At right angles to the chain (from the point before to the one
			// after) and to the axis, as a flat ribbon's normal is.
			const core::vector3df along = getScaledToLargest(
			    points[i + 1 < count ? i + 1 : i].Position - points[i > 0 ? i - 1 : i].Position);
			const core::vector3df n =
			    along.crossProduct(facing.Axes ? facing.Axes[i] : facing.Axis);
			const f32 lengthSq = n.dotProduct(n);
			if (lengthSq > MinAcrossSquare)
				normal = n / std::sqrt(lengthSq);
		}
		edges[2 * i].Normal = edges[2 * i + 1].Normal = normal;
	}
}

void CChainGeometry::writeEdgeTextureCoords(
    const SBeamPoint* points, u32 count, const SBeamLook& look, video::S3DVertex* edges) const
{
	// u by the length along the chain in world units: over the whole length
	// in EBTM_STRETCH, over the texture length in EBTM_TILE.
	f32 total = 0.f;
	if (look.TextureMode == EBTM_STRETCH)
		for (u32 i = 1; i < count; ++i)
			total += points[i].Position.getDistanceFrom(points[i - 1].Position);
	f32 along = 0.f;
	for (u32 i = 0; i < count; ++i)
	{
		if (i > 0 && look.TextureMode != EBTM_MIDDLE_COLUMN)
			along += points[i].Position.getDistanceFrom(points[i - 1].Position);
		// The last point at exactly 1 whatever the rounding of the sums.
		const f32 fraction = i + 1 == count ? 1.f : (total > 0.f ? along / total : 0.f);
		const f32 u = getTextureU(look, fraction, along);
		edges[2 * i].TCoords.set(u, StripMinusV);
		edges[2 * i + 1].TCoords.set(u, StripPlusV);
	}
}

void CChainGeometry::draw(
    video::IVideoDriver* driver, const video::SMaterial& material, bool caps) const
{
	if (DrawChains == 0)
		return;
	const u32 points = (VertexCount - 2 * EdgeVertex * DrawChains) / 2;
	const u32 strip = 2 * (points - DrawChains);
	const bool drawCaps = caps && EdgeVertex != 0 && Facing == EBF_CAMERA;
	const u32 first = drawCaps ? 0 : 2 * CapIndexCount * DrawChains;
	if (Facing != EBF_CAMERA && material.BackfaceCulling)
	{
		// A ribbon in the world is seen from either side. The copy takes no
		// memory unless a texture matrix is set, as the driver's own copy.
		video::SMaterial twoSided(material);
		twoSided.BackfaceCulling = false;
		driver->setMaterial(twoSided);
	}
	else
		driver->setMaterial(material);
	driver->drawVertexPrimitiveList(Vertices.data(), VertexCount, Indices.data() + first,
	    drawCaps ? strip + 4 * DrawChains : strip, video::EVT_STANDARD, EPT_TRIANGLES,
	    video::EIT_16BIT);
}

const video::S3DVertex* CChainGeometry::getVertices() const
{
	return VertexCount == 0 ? nullptr : Vertices.data();
}

bool getChainBox(const SBeamPoint* points, u32 count, bool inPixels, core::aabbox3d<f32>& box)
{
	bool empty = true;
	for (u32 i = 0; i < count; ++i)
	{
		const SBeamPoint& p = points[i];
		if (!isFinite(p.Position))
			continue;
		const f32 reach = inPixels ? 0.f : std::fabs(p.Size) * ChainPointReach;
		const core::vector3df grow(reach, reach, reach);
		const bool grown =
		    std::isfinite(reach) && isFinite(p.Position - grow) && isFinite(p.Position + grow);
		if (empty)
			box.reset(p.Position);
		empty = false;
		box.addInternalPoint(grown ? p.Position - grow : p.Position);
		box.addInternalPoint(grown ? p.Position + grow : p.Position);
	}
	return !empty;
}

} // end namespace beam
} // end namespace scene
} // end namespace irr
