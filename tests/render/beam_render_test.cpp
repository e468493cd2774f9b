// What a person sees of the beam: fixed scenes drawn by the OpenGL driver in
// a real window, read back and measured, and compared with reference images.
#include "RenderHarness.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace beamrender;

namespace
{

constexpr u32 NoDebug = scene::EDS_OFF;

// Beams facing the camera at one depth, thick enough (about 66 pixels) that
// the texture is magnified and its own profile shows across the band.
const SBeamScene Diagonal = {
    "diagonal", core::vector3df(-5, -5, 20), core::vector3df(5, 5, 20), 6.f, NoDebug};
const SBeamScene Horizontal = {
    "horizontal", core::vector3df(-6, 1, 20), core::vector3df(6, 1, 20), 6.f, NoDebug};
const SBeamScene Steep = {
    "steep", core::vector3df(1.5f, -6, 20), core::vector3df(-1.5f, 6, 20), 6.f, NoDebug};
//! A beam going into the distance: its end cap is far smaller than its start cap.
const SBeamScene Receding = {
    "receding", core::vector3df(-5, -4, 15), core::vector3df(6, 5, 40), 4.f, NoDebug};
//! A beam spanning all three axes, with its bounding box shown.
const SBeamScene Boxed = {
    "bbox", core::vector3df(-4, -3, 16), core::vector3df(4, 3, 24), 1.5f, scene::EDS_BBOX};
//! A horizontal beam with the wireframe overlay.
const SBeamScene Wired = {"wire", core::vector3df(-6, 0, 20), core::vector3df(6, 0, 20), 6.f,
    scene::EDS_MESH_WIRE_OVERLAY};
//! A beam about three pixels thick.
const SBeamScene Thin = {
    "thin", core::vector3df(-9, -2, 20), core::vector3df(9, 3, 20), 0.25f, NoDebug};

const SBeamScene AllScenes[] = {Diagonal, Horizontal, Steep, Receding, Boxed, Wired, Thin};

//! How far a pixel is from the clear colour: the sum of its channels' differences.
f32 weightOf(const SImage& image, u32 x, u32 y)
{
	const u8* p = image.at(x, y);
	return static_cast<f32>(std::abs(p[0] - static_cast<s32>(ClearColour.getRed())) +
	                        std::abs(p[1] - static_cast<s32>(ClearColour.getGreen())) +
	                        std::abs(p[2] - static_cast<s32>(ClearColour.getBlue())));
}

//! The weight at a point of the window, interpolated between pixel centres.
f32 sampleWeight(const SImage& image, const core::vector2df& at)
{
	const f32 fx = at.X - 0.5f;
	const f32 fy = at.Y - 0.5f;
	const s32 x0 = static_cast<s32>(std::floor(fx));
	const s32 y0 = static_cast<s32>(std::floor(fy));
	const f32 tx = fx - static_cast<f32>(x0);
	const f32 ty = fy - static_cast<f32>(y0);
	const auto w = [&image](s32 x, s32 y) -> f32
	{
		if (x < 0 || y < 0 || x >= static_cast<s32>(image.Width) ||
		    y >= static_cast<s32>(image.Height))
			return 0.f;
		return weightOf(image, static_cast<u32>(x), static_cast<u32>(y));
	};
	return (w(x0, y0) * (1 - tx) + w(x0 + 1, y0) * tx) * (1 - ty) +
	       (w(x0, y0 + 1) * (1 - tx) + w(x0 + 1, y0 + 1) * tx) * ty;
}

//! Distance from `from` along `direction` at which the weight first drops below level.
/** Sampled every quarter pixel up to reach; -1 when it never drops. */
f32 distanceToLevel(const SImage& image, const core::vector2df& from,
    const core::vector2df& direction, f32 level, f32 reach)
{
	constexpr f32 Step = 0.25f;
	f32 previous = sampleWeight(image, from);
	for (u32 i = 1; static_cast<f32>(i) * Step <= reach; ++i)
	{
		const f32 s = static_cast<f32>(i) * Step;
		const f32 current = sampleWeight(image, from + direction * s);
		if (current < level)
			return s - Step + Step * (previous - level) / (previous - current);
		previous = current;
	}
	return -1.f;
}

//! Distance from point q to the segment from a to b.
f32 distanceToSegment(const core::vector2df& q, const core::vector2df& a, const core::vector2df& b)
{
	const core::vector2df ab = b - a;
	const f32 lengthSq = ab.getLengthSQ();
	f32 t = lengthSq > 0 ? (q - a).dotProduct(ab) / lengthSq : 0.f;
	t = std::clamp(t, 0.f, 1.f);
	return (q - (a + ab * t)).getLength();
}

core::vector2df pixelCentre(u32 x, u32 y)
{
	return core::vector2df(static_cast<f32>(x) + 0.5f, static_cast<f32>(y) + 0.5f);
}

//! Where a beam's parts land in the window, computed from the camera's matrices.
struct SProjectedBeam
{
	core::vector2df P, E;     //! the start and end points
	core::vector2df Along;    //! unit on-screen direction from P to E
	core::vector2df Across;   //! unit, at right angles to Along
	f32 Length = 0;           //! distance from P to E
	f32 HalfP = 0, HalfE = 0; //! half the thickness, in pixels, at P and at E

	//! Half the thickness, in pixels, at the point t (0..1) of the beam in the world.
	f32 halfAt(const SBeamScene& scene, f32 t) const
	{
		const core::vector3df q = scene.Start + (scene.End - scene.Start) * t;
		return (Window->project(q + core::vector3df(scene.Size * 0.5f, 0, 0)) - Window->project(q))
		    .getLength();
	}

	//! The point t (0..1) of the beam in the world that lands s pixels from P.
	f32 worldFraction(const SBeamScene& scene, f32 s) const
	{
		f32 low = 0, high = 1;
		for (u32 i = 0; i < 40; ++i)
		{
			const f32 mid = 0.5f * (low + high);
			const core::vector3df q = scene.Start + (scene.End - scene.Start) * mid;
			if ((Window->project(q) - P).dotProduct(Along) < s)
				low = mid;
			else
				high = mid;
		}
		return 0.5f * (low + high);
	}
};

SProjectedBeam projectBeam(const SBeamScene& scene)
{
	SProjectedBeam beam;
	beam.P = Window->project(scene.Start);
	beam.E = Window->project(scene.End);
	beam.Length = (beam.E - beam.P).getLength();
	beam.Along = (beam.E - beam.P) / beam.Length;
	beam.Across = core::vector2df(-beam.Along.Y, beam.Along.X);
	beam.HalfP = beam.halfAt(scene, 0.f);
	beam.HalfE = beam.halfAt(scene, 1.f);
	return beam;
}

//! The profile of the texture across the body strip, in the strip's v (0..1).
/** The strip samples the texture's middle column (u = 0.5, halfway between
texels 31 and 32), filtered linearly between rows; the weight is what the
blend over the clear colour makes of it. */
class CStripProfile
{
public:
	explicit CStripProfile(video::IVideoDriver* driver)
	{
		video::IImage* texture = driver->createImageFromFile(BEAM_TEXTURE_PATH);
		if (!texture)
			return;
		const core::dimension2d<u32> size = texture->getDimension();
		const u32 left = size.Width / 2 - 1;
		for (u32 y = 0; y < size.Height; ++y)
		{
			f32 rgba[4] = {0, 0, 0, 0};
			for (u32 x = left; x <= left + 1; ++x)
			{
				const video::SColor c = texture->getPixel(x, y);
				rgba[0] += 0.5f * static_cast<f32>(c.getRed());
				rgba[1] += 0.5f * static_cast<f32>(c.getGreen());
				rgba[2] += 0.5f * static_cast<f32>(c.getBlue());
				rgba[3] += 0.5f * static_cast<f32>(c.getAlpha());
			}
			Column.push_back({rgba[0], rgba[1], rgba[2], rgba[3]});
		}
		texture->drop();
	}

	bool loaded() const { return !Column.empty(); }

	//! Weight over the clear colour at v.
	f32 weightAt(f32 v) const
	{
		const f32 texel = v * static_cast<f32>(Column.size()) - 0.5f;
		const s32 row = static_cast<s32>(std::floor(texel));
		const f32 t = texel - static_cast<f32>(row);
		const auto& a = Column[wrap(row)];
		const auto& b = Column[wrap(row + 1)];
		const f32 alpha = (a[3] * (1 - t) + b[3] * t) / 255.f;
		const f32 clear[3] = {static_cast<f32>(ClearColour.getRed()),
		    static_cast<f32>(ClearColour.getGreen()), static_cast<f32>(ClearColour.getBlue())};
		f32 sum = 0;
		for (u32 c = 0; c < 3; ++c)
			sum += std::fabs(a[c] * (1 - t) + b[c] * t - clear[c]);
		return alpha * sum;
	}

	//! Width, as a fraction of the strip's width, where the weight is above half its peak.
	f32 halfPeakWidth() const
	{
		constexpr f32 Step = 1.f / 4096;
		const f32 half = 0.5f * weightAt(0.5f);
		f32 v = 0.5f;
		while (v < 1.f && weightAt(v) >= half)
			v += Step;
		return 2 * (v - 0.5f); // the column is symmetric about its middle
	}

private:
	size_t wrap(s32 row) const
	{
		const s32 n = static_cast<s32>(Column.size());
		return static_cast<size_t>(((row % n) + n) % n);
	}

	std::vector<std::array<f32, 4>> Column;
};

class BeamRender : public ::testing::Test
{
protected:
	void SetUp() override
	{
		ASSERT_NE(Window, nullptr)
		    << "no OpenGL window: run under an X server (scripts/private-window.sh run)";
	}

	static SImage draw(const SBeamScene& scene)
	{
		Window->setScene(scene);
		return Window->drawFrame();
	}
};

class BeamScenes : public BeamRender, public ::testing::WithParamInterface<SBeamScene>
{
};

//! Beams at one depth, which the camera sees at one thickness from end to end.
class FlatBeamScenes : public BeamScenes
{
};

std::string sceneName(const ::testing::TestParamInfo<SBeamScene>& info)
{
	return info.param.Name;
}

// ---------------------------------------------------------------------------
// The window and its read-back

TEST_F(BeamRender, FrameBufferHasEightBitsPerChannel)
{
	// A 16-bit screen gives 5 bits of red: blends then come out quantised and
	// nothing below compares. The test command asks Xvfb for 24 bits.
	EXPECT_EQ(Window->redBits(), 8);
}

TEST_F(BeamRender, SameSceneGivesTheSamePixels)
{
	const SImage first = draw(Diagonal);
	const SImage second = draw(Diagonal);
	const SImageDifference difference = compareImages(second, first);
	ASSERT_TRUE(difference.SameSize);
	EXPECT_EQ(difference.PixelsDifferent, 0u);
}

TEST_F(BeamRender, WindowShowsTheFrameThatWasReadBack)
{
	// The back buffer read before the swap is what the X server shows after it.
	const SImage drawn = draw(Diagonal);
	const SImage shown = Window->readWindow();
	const SImageDifference difference = compareImages(shown, drawn);
	ASSERT_TRUE(difference.SameSize) << "XGetImage of the window failed";
	EXPECT_EQ(difference.PixelsDifferent, 0u);
}

// ---------------------------------------------------------------------------
// Caps, strip and transparency, measured on beams facing the camera

TEST_P(BeamScenes, CapsAreCentredOnTheProjectedEnds)
{
	const SBeamScene& scene = GetParam();
	const SImage frame = draw(scene);
	const SProjectedBeam beam = projectBeam(scene);

	struct SEnd
	{
		const char* Name;
		core::vector2df At;
		core::vector2df Outward;
		f32 Half;
	};
	const SEnd ends[] = {
	    {"start", beam.P, -beam.Along, beam.HalfP},
	    {"end", beam.E, beam.Along, beam.HalfE},
	};
	for (const SEnd& end : ends)
	{
		SCOPED_TRACE(end.Name);
		// Across the beam, the cap's glow is centred on the end: the weighted
		// centroid of the cap's outer half, which the strip does not reach.
		f64 sum = 0, across = 0;
		for (u32 y = 0; y < frame.Height; ++y)
			for (u32 x = 0; x < frame.Width; ++x)
			{
				const core::vector2df q = pixelCentre(x, y) - end.At;
				if (q.getLength() > end.Half + 1 || q.dotProduct(end.Outward) < 0.5f)
					continue;
				const f32 w = weightOf(frame, x, y);
				sum += w;
				across += w * q.dotProduct(beam.Across);
			}
		ASSERT_GT(sum, 0) << "nothing drawn beyond the " << end.Name << " point";
		EXPECT_NEAR(across / sum, 0, 1.0) << "cap centroid off the beam's axis";

		// Along the beam: the cap's glow reaches as far beyond the end as the
		// strip's glow reaches beside the axis (both are the texture's profile
		// through its centre, at the same scale), measured at half the peak.
		const f32 inwardOffset = 1.5f * end.Half + 2;
		const core::vector2df inner = end.At - end.Outward * inwardOffset;
		const f32 peak = sampleWeight(frame, inner);
		const f32 reach = 2 * end.Half;
		const f32 left = distanceToLevel(frame, inner, beam.Across, 0.5f * peak, reach);
		const f32 right = distanceToLevel(frame, inner, -beam.Across, 0.5f * peak, reach);
		const f32 beyond = distanceToLevel(frame, end.At, end.Outward, 0.5f * peak, reach);
		ASSERT_GT(left, 0);
		ASSERT_GT(right, 0);
		ASSERT_GT(beyond, 0);
		// A receding beam narrows from one end to the other: scale the strip's
		// reach to the thickness at the end.
		const f32 innerAlong = (inner - beam.P).dotProduct(beam.Along);
		const f32 scale = end.Half / beam.halfAt(scene, beam.worldFraction(scene, innerAlong));
		EXPECT_NEAR(beyond, 0.5f * (left + right) * scale, 1.5f)
		    << "the glow beyond the " << end.Name << " point does not match a cap centred on it";
	}
}

TEST_P(FlatBeamScenes, StripLiesAcrossTheOnScreenDirectionAndSpansEndToEnd)
{
	const SBeamScene& scene = GetParam();
	ASSERT_EQ(scene.Start.Z, scene.End.Z);
	static const CStripProfile profile(Window->driver());
	ASSERT_TRUE(profile.loaded());
	const SImage frame = draw(scene);
	const SProjectedBeam beam = projectBeam(scene);

	for (const f32 t : {0.35f, 0.5f, 0.65f})
	{
		SCOPED_TRACE(t);
		const core::vector2df at = beam.P + (beam.E - beam.P) * t;
		const f32 half = beam.halfAt(scene, t);
		const f32 peak = sampleWeight(frame, at);
		const f32 left = distanceToLevel(frame, at, beam.Across, 0.5f * peak, 2 * half);
		const f32 right = distanceToLevel(frame, at, -beam.Across, 0.5f * peak, 2 * half);
		ASSERT_GT(left, 0);
		ASSERT_GT(right, 0);
		// The band is as wide across the on-screen direction as the projected
		// thickness makes the texture's profile, and centred on the axis.
		EXPECT_NEAR(left + right, profile.halfPeakWidth() * 2 * half, 1.5f);
		EXPECT_NEAR(left, right, 1.5f);
	}

	// Along the axis the band is bright from one end to the other.
	const f32 peak = sampleWeight(frame, beam.P + (beam.E - beam.P) * 0.5f);
	for (u32 s = 0; static_cast<f32>(s) <= beam.Length; ++s)
		EXPECT_GT(sampleWeight(frame, beam.P + beam.Along * static_cast<f32>(s)), 0.75f * peak)
		    << s << " pixels from the start";
}

TEST_P(BeamScenes, TransparentPartsShowTheClearColour)
{
	const SBeamScene& scene = GetParam();
	const SImage frame = draw(scene);
	const SProjectedBeam beam = projectBeam(scene);
	const f32 largestHalf = std::max(beam.HalfP, beam.HalfE);

	// The part of a cap's square outside the texture's round glow, where the
	// strip does not reach, shows the clear colour exactly.
	u32 cornerPixels = 0, cornerWrong = 0;
	const struct
	{
		core::vector2df At;
		f32 Half;
	} caps[] = {{beam.P, beam.HalfP}, {beam.E, beam.HalfE}};
	// Far from the beam, everything shows the clear colour exactly.
	u32 farPixels = 0, farWrong = 0;
	for (u32 y = 0; y < frame.Height; ++y)
		for (u32 x = 0; x < frame.Width; ++x)
		{
			const core::vector2df q = pixelCentre(x, y);
			const f32 fromAxis = distanceToSegment(q, beam.P, beam.E);
			if (fromAxis > largestHalf * 1.5f + 2)
			{
				++farPixels;
				farWrong += frame.isClear(x, y) ? 0 : 1;
				continue;
			}
			const f32 along = (q - beam.P).dotProduct(beam.Along);
			const bool inStrip =
			    std::fabs((q - beam.P).dotProduct(beam.Across)) < largestHalf + 1 && along > -1 &&
			    along < beam.Length + 1;
			if (inStrip)
				continue;
			for (const auto& cap : caps)
			{
				const core::vector2df c = q - cap.At;
				const f32 inside = cap.Half - 1; // clear of the square's edges
				if (std::fabs(c.X) < inside && std::fabs(c.Y) < inside &&
				    c.getLength() > cap.Half * 1.1f + 1)
				{
					++cornerPixels;
					cornerWrong += frame.isClear(x, y) ? 0 : 1;
				}
			}
		}
	EXPECT_GT(cornerPixels, 20u);
	EXPECT_EQ(cornerWrong, 0u) << "of " << cornerPixels << " pixels in the caps' corners";
	EXPECT_GT(farPixels, 1000u);
	EXPECT_EQ(farWrong, 0u) << "of " << farPixels << " pixels far from the beam";
}

INSTANTIATE_TEST_SUITE_P(
    FacingBeams, BeamScenes, ::testing::Values(Diagonal, Horizontal, Steep, Receding), sceneName);
INSTANTIATE_TEST_SUITE_P(
    FacingBeams, FlatBeamScenes, ::testing::Values(Diagonal, Horizontal, Steep), sceneName);

// ---------------------------------------------------------------------------
// Debug overlays

bool colourNear(const SImage& image, const core::vector2df& at, u32 r, u32 g, u32 b)
{
	const s32 cx = static_cast<s32>(std::floor(at.X));
	const s32 cy = static_cast<s32>(std::floor(at.Y));
	for (s32 y = cy - 1; y <= cy + 1; ++y)
		for (s32 x = cx - 1; x <= cx + 1; ++x)
			if (x >= 0 && y >= 0 && x < static_cast<s32>(image.Width) &&
			    y < static_cast<s32>(image.Height) &&
			    image.hasColour(static_cast<u32>(x), static_cast<u32>(y), r, g, b))
				return true;
	return false;
}

constexpr u32 BoxRed = 208, BoxGreen = 195, BoxBlue = 152;

u32 countColour(const SImage& image, u32 r, u32 g, u32 b)
{
	u32 count = 0;
	for (u32 y = 0; y < image.Height; ++y)
		for (u32 x = 0; x < image.Width; ++x)
			count += image.hasColour(x, y, r, g, b) ? 1 : 0;
	return count;
}

TEST_F(BeamRender, BoundingBoxShowsItsEdgesInTheBoxColour)
{
	const SImage frame = draw(Boxed);
	const SProjectedBeam beam = projectBeam(Boxed);
	const f32 keepOff = 1.5f * std::max(beam.HalfP, beam.HalfE) + 2;

	// The box is the node's local box from (0, 0, 0) to the end point, moved to the start.
	const core::vector3df extent = Boxed.End - Boxed.Start;
	core::vector2df corners[8];
	for (u32 i = 0; i < 8; ++i)
		corners[i] = Window->project(Boxed.Start + core::vector3df(i & 1 ? extent.X : 0,
		                                               i & 2 ? extent.Y : 0, i & 4 ? extent.Z : 0));

	u32 samples = 0, missing = 0;
	std::vector<std::pair<core::vector2df, core::vector2df>> edges;
	for (u32 i = 0; i < 8; ++i)
		for (const u32 bit : {1u, 2u, 4u})
			if (!(i & bit))
				edges.emplace_back(corners[i], corners[i | bit]);
	ASSERT_EQ(edges.size(), 12u);
	for (const auto& edge : edges)
	{
		const f32 length = (edge.second - edge.first).getLength();
		for (u32 i = 0; 0.1f * length + static_cast<f32>(i) <= 0.9f * length; ++i)
		{
			const f32 s = 0.1f * length + static_cast<f32>(i);
			const core::vector2df at = edge.first + (edge.second - edge.first) * (s / length);
			if (distanceToSegment(at, beam.P, beam.E) < keepOff)
				continue; // the transparent beam is drawn over the box there
			++samples;
			missing += colourNear(frame, at, BoxRed, BoxGreen, BoxBlue) ? 0 : 1;
		}
	}
	EXPECT_GT(samples, 200u);
	EXPECT_EQ(missing, 0u) << "of " << samples << " points along the box's edges";

	// The colour is nowhere but on the edges.
	u32 stray = 0;
	for (u32 y = 0; y < frame.Height; ++y)
		for (u32 x = 0; x < frame.Width; ++x)
		{
			if (!frame.hasColour(x, y, BoxRed, BoxGreen, BoxBlue))
				continue;
			f32 nearest = 1e9f;
			for (const auto& edge : edges)
				nearest = std::min(
				    nearest, distanceToSegment(pixelCentre(x, y), edge.first, edge.second));
			stray += nearest > 1.5f ? 1 : 0;
		}
	EXPECT_EQ(stray, 0u);

	// Without the debug bit, no box.
	SBeamScene plain = Boxed;
	plain.DebugData = NoDebug;
	EXPECT_EQ(countColour(draw(plain), BoxRed, BoxGreen, BoxBlue), 0u);
}

TEST_F(BeamRender, WireframeOverlayShowsTheTriangleEdges)
{
	const SImage wired = draw(Wired);
	SBeamScene plainScene = Wired;
	plainScene.DebugData = NoDebug;
	const SImage plain = draw(plainScene);
	const SProjectedBeam beam = projectBeam(Wired);
	ASSERT_NEAR(beam.Along.Y, 0.f, 1e-4f) << "the scene's beam runs across the window";

	struct SLine
	{
		const char* Name;
		core::vector2df From, To;
		bool Edge; //! whether it is an edge of a triangle
		f32 Half;  //! half the thickness at its cap
	};
	std::vector<SLine> lines;
	const struct
	{
		const char* Name;
		core::vector2df At;
		f32 Half;
		f32 Outward; //! +1 when the cap's outer side is towards +x
	} caps[] = {{"start cap", beam.P, beam.HalfP, -1.f}, {"end cap", beam.E, beam.HalfE, 1.f}};
	for (const auto& cap : caps)
	{
		// On the screen S points right and T down: vertex 0 (+S+T) is the
		// lower right corner, vertex 2 (-S-T) the upper left; the triangles
		// share the diagonal 0-2, and 1-3 is no edge. Only the corners on the
		// cap's outer side are looked at, where neither glow reaches.
		const f32 h = cap.Half;
		const core::vector2df lowerRight = cap.At + core::vector2df(h, h);
		const core::vector2df upperLeft = cap.At + core::vector2df(-h, -h);
		const core::vector2df upperRight = cap.At + core::vector2df(h, -h);
		const core::vector2df lowerLeft = cap.At + core::vector2df(-h, h);
		if (cap.Outward > 0)
		{
			lines.push_back({cap.Name, lowerRight, cap.At, true, h});
			lines.push_back({cap.Name, upperRight, cap.At, false, h});
			lines.push_back({cap.Name, upperRight, lowerRight, true, h}); // outer side 0-1
		}
		else
		{
			lines.push_back({cap.Name, upperLeft, cap.At, true, h});
			lines.push_back({cap.Name, lowerLeft, cap.At, false, h});
			lines.push_back({cap.Name, upperLeft, lowerLeft, true, h}); // outer side 2-3
		}
	}
	// The strip's long sides, p - R to e - R and p + R to e + R.
	const core::vector2df side = beam.Across * beam.HalfP;
	lines.push_back({"strip side", beam.P + side, beam.E + side, true, beam.HalfP});
	lines.push_back({"strip side", beam.P - side, beam.E - side, true, beam.HalfP});

	for (const SLine& line : lines)
	{
		SCOPED_TRACE(line.Name);
		const core::vector2df run = line.To - line.From;
		const f32 length = run.getLength();
		const bool diagonal = std::fabs(run.X) > 1 && std::fabs(run.Y) > 1;
		// On a diagonal: from 3 pixels off the corner (clear of the square's
		// sides) to where the cap's round glow begins; on a side: its middle.
		const f32 first = diagonal ? 3.f * std::sqrt(2.f) : 0.2f * length;
		const f32 last = diagonal ? length - line.Half * 1.1f - 1 : 0.8f * length;
		u32 samples = 0, white = 0, whiteWithout = 0;
		for (u32 i = 0; first + 0.5f * static_cast<f32>(i) <= last; ++i)
		{
			const f32 s = first + 0.5f * static_cast<f32>(i);
			const core::vector2df at = line.From + run * (s / length);
			++samples;
			white += colourNear(wired, at, 255, 255, 255) ? 1 : 0;
			whiteWithout += colourNear(plain, at, 255, 255, 255) ? 1 : 0;
		}
		ASSERT_GT(samples, 4u);
		EXPECT_EQ(whiteWithout, 0u) << "white on the textured beam alone";
		if (line.Edge)
			EXPECT_EQ(white, samples) << "white line missing along a triangle edge";
		else
			EXPECT_EQ(white, 0u) << "white line where there is no triangle edge";
	}
}

// ---------------------------------------------------------------------------
// The strip across the beam in windows of every shape

//! A beam through the middle of the window at one depth, at an angle on the screen.
struct SScreenDirection
{
	const char* Name;
	//! The beam's angle on the screen, anticlockwise from +x with y upwards.
	f32 Degrees;
};

void PrintTo(const SScreenDirection& direction, std::ostream* out)
{
	*out << direction.Name;
}

// Each cap's diagonal from its lower right to its upper left corner runs
// through the end, so the strip's end edge is measured where it keeps clear of
// it: beams near 45 degrees are left out. 143.13 degrees (tan = -3/4) is where
// turning the strip by the angle in normalised device coordinates would go
// furthest wrong in a 16:9 window.
constexpr SScreenDirection ScreenDirections[] = {{"at0", 0.f}, {"at20", 20.f}, {"at60", 60.f},
    {"at90", 90.f}, {"at120", 120.f}, {"at135", 135.f}, {"at143", 143.13f}, {"at160", 160.f}};

class StripDirections : public BeamRender, public ::testing::WithParamInterface<SScreenDirection>
{
};

std::string directionName(const ::testing::TestParamInfo<SScreenDirection>& info)
{
	return info.param.Name;
}

//! Angle in degrees between two lines through the origin with the given
//! directions, 0 to 90.
f64 angleBetweenLines(f64 ax, f64 ay, f64 bx, f64 by)
{
	const f64 cross = std::fabs(ax * by - ay * bx);
	const f64 dot = std::fabs(ax * bx + ay * by);
	return std::atan2(cross, dot) * core::RADTODEG64;
}

TEST_P(StripDirections, StripEndsLieAtRightAnglesToTheBeamOnTheScreen)
{
	// The wireframe overlay draws the strip's end edges, p - R to p + R and
	// e - R to e + R: their angle in pixels is the strip's turn as a person sees it.
	constexpr f32 Depth = 20;
	constexpr f32 HalfPixels = 28;          // half the thickness on the screen
	constexpr f32 HalfLengthInHalves = 3.f; // the beam is six half thicknesses long
	// The lines of single pixels fitted from 10 to 24 pixels off the end
	// point come out within 0.12 degrees of a right angle under llvmpipe, in
	// the square and the 16:9 window; 1 degree leaves room for another
	// rasteriser, and a strip turned by the angle in device coordinates is 12
	// to 16 degrees off in the 16:9 window (printed below).
	constexpr f64 Tolerance = 1.0;

	const f32 pixelsPerUnit =
	    0.5f * static_cast<f32>(Window->height()) / Window->halfViewAt(Depth).Y;
	const f32 radians = GetParam().Degrees * core::DEGTORAD;
	const core::vector3df along(std::cos(radians), std::sin(radians), 0);
	const core::vector3df middle(0, 0, Depth);
	const f32 halfLength = HalfLengthInHalves * HalfPixels / pixelsPerUnit;
	const SBeamScene scene = {"direction", middle - along * halfLength, middle + along * halfLength,
	    2 * HalfPixels / pixelsPerUnit, scene::EDS_MESH_WIRE_OVERLAY};
	const SImage frame = draw(scene);
	const SProjectedBeam beam = projectBeam(scene);
	ASSERT_NEAR(beam.HalfP, HalfPixels, 0.5f);

	for (const core::vector2df& end : {beam.P, beam.E})
	{
		SCOPED_TRACE(end == beam.P ? "start" : "end");
		// White pixels between 0.35 and 0.85 half thicknesses from the end:
		// clear of the square's sides and of the strip's other edges; those
		// near the cap's diagonal are left out. Their second moments about
		// the end give the direction of the line through it.
		const f32 inner = 0.35f * HalfPixels;
		const f32 outer = 0.85f * HalfPixels;
		f64 xx = 0, yy = 0, xy = 0;
		u32 count = 0;
		for (u32 y = 0; y < frame.Height; ++y)
			for (u32 x = 0; x < frame.Width; ++x)
			{
				const core::vector2df q = pixelCentre(x, y) - end;
				const f32 r = q.getLength();
				if (r < inner || r > outer || !frame.hasColour(x, y, 255, 255, 255))
					continue;
				if (std::fabs(q.X - q.Y) < 3 * std::sqrt(2.f))
					continue; // within 3 pixels of the cap's diagonal
				xx += q.X * q.X;
				yy += q.Y * q.Y;
				xy += q.X * q.Y;
				++count;
			}
		ASSERT_GE(count, 12u) << "no end edge of the strip through the end point";
		const f64 edge = 0.5 * std::atan2(2 * xy, xx - yy);
		const f64 offRightAngle =
		    90.0 - angleBetweenLines(std::cos(edge), std::sin(edge), beam.Along.X, beam.Along.Y);
		EXPECT_LT(offRightAngle, Tolerance) << "the strip's end edge is off a right angle";

		// Turning the strip by the beam's angle in normalised device
		// coordinates, which stretch x by 2 / width and y by 2 / height,
		// would put the edge at right angles to that direction instead.
		const f64 oldRule = angleBetweenLines(beam.Along.X, beam.Along.Y,
		    beam.Along.X / static_cast<f32>(Window->width()),
		    beam.Along.Y / static_cast<f32>(Window->height()));
		std::printf("%s %s: end edge %.2f degrees off a right angle (%u pixels); turning by the "
		            "angle in device coordinates would give %.2f\n",
		    GetParam().Name, end == beam.P ? "start" : "end", offRightAngle, count, oldRule);
		// In a window far from square, every direction away from the axes
		// shows that fault clearly beyond the tolerance.
		const f32 aspect = static_cast<f32>(Window->width()) / static_cast<f32>(Window->height());
		const bool wellOffSquare = aspect > 1.25f || aspect < 0.8f;
		if (wellOffSquare && std::fabs(std::sin(2 * radians)) > 0.5f)
		{
			EXPECT_GT(oldRule, 4 * Tolerance);
		}
	}
}

INSTANTIATE_TEST_SUITE_P(
    AcrossTheScreen, StripDirections, ::testing::ValuesIn(ScreenDirections), directionName);

// ---------------------------------------------------------------------------
// A thick beam sliding out of the view

//! A beam 30 units thick sliding out of the view in steps, from just touching
//! a side of the window to just gone.
struct SSlide
{
	const char* Name;
	//! Unit vector in the camera's x-y plane pointing out across that side.
	core::vector2df Outward;
	//! Whether the beam runs from behind the camera into the distance beside
	//! the left side, instead of lying at one depth along the side.
	bool FromBehind;
};

void PrintTo(const SSlide& slide, std::ostream* out)
{
	*out << slide.Name;
}

const SSlide Slides[] = {{"left", core::vector2df(-1, 0), false},
    {"right", core::vector2df(1, 0), false}, {"bottom", core::vector2df(0, -1), false},
    {"top", core::vector2df(0, 1), false}, {"leftFromBehind", core::vector2df(-1, 0), true}};

std::string slideName(const ::testing::TestParamInfo<SSlide>& info)
{
	return info.param.Name;
}

//! Where the beam of a slide is at each step.
class CSlidePlan
{
public:
	static constexpr f32 Thickness = 30;
	static constexpr u32 Steps = 16;

	explicit CSlidePlan(const SSlide& slide) : Slide(slide)
	{
		const f32 half = 0.5f * Thickness;
		if (slide.FromBehind)
		{
			// The beam runs in a plane parallel to the view's left side, the
			// offset outside it; it starts 30 units behind the camera and ends
			// past the window's top. On the screen the axis's distance outside
			// the side and the band's width both shrink with depth in the same
			// proportion, so the part of the band in view is a wedge from the
			// window's top to its bottom that narrows in proportion as the
			// offset grows; the axis misses the view once the offset is positive.
			// Near the camera the beam is far below the window.
			First = -half;
			Last = half;
			LineGone = 0;
			return;
		}
		// A beam at depth 60 (its band is over 40 percent of the window's
		// height wide) nearly along the side, reaching past the window's other
		// two sides by twice its thickness, so that its caps stay out of view.
		const core::vector2df halfView = Window->halfViewAt(FlatDepth);
		Outward.set(slide.Outward.X, slide.Outward.Y, 0);
		const core::vector3df alongSide(-slide.Outward.Y, slide.Outward.X, 0);
		const f32 edge =
		    std::fabs(slide.Outward.X) * halfView.X + std::fabs(slide.Outward.Y) * halfView.Y;
		const f32 sideHalf =
		    std::fabs(slide.Outward.Y) * halfView.X + std::fabs(slide.Outward.X) * halfView.Y;
		// It leans out by the angle whose tangent moves its axis by a third of
		// the band's width from one end of the side to the other.
		const f32 lean = half / (3 * sideHalf);
		const f32 cosLean = 1 / std::sqrt(1 + lean * lean);
		Along = (alongSide + Outward * lean) * cosLean;
		HalfLength = (sideHalf + 2 * Thickness) / cosLean;
		const f32 bandAcross = Thickness / cosLean;
		const f32 spread = 2 * sideHalf * lean;
		First = edge - 0.5f * (bandAcross + spread);
		Last = edge + 0.5f * (bandAcross + spread);
		LineGone = edge + sideHalf * lean;
	}

	//! How far out the beam is at step i: its axis's distance outwards from the
	//! middle of the window, at depth 60; or, from behind, from the left side.
	f32 offset(u32 i) const { return First + (Last - First) * static_cast<f32>(i) / Steps; }

	SBeamScene scene(u32 i, u32 debugData) const
	{
		const f32 out = offset(i);
		if (Slide.FromBehind)
		{
			const core::vector2df slope = Window->halfViewAt(1); // of the sides, per unit of depth
			const auto at = [out, &slope](f32 depth)
			{
				return core::vector3df(
				    -slope.X * depth - out, BehindRise * slope.Y * depth + BehindDrop, depth);
			};
			return {"slide", at(BehindStart), at(BehindEnd), Thickness, debugData};
		}
		const core::vector3df middle = Outward * out + core::vector3df(0, 0, FlatDepth);
		return {"slide", middle - Along * HalfLength, middle + Along * HalfLength, Thickness,
		    debugData};
	}

	//! Whether the beam's axis misses the view at step i.
	bool lineGone(u32 i) const { return offset(i) > LineGone; }

private:
	static constexpr f32 FlatDepth = 60;
	//! From behind: depths of the ends, and the axis's height at depth z,
	//! BehindRise times the top's height plus BehindDrop. The axis meets the
	//! window's top at depth 208 and its bottom at depth 42.
	static constexpr f32 BehindStart = -30;
	static constexpr f32 BehindEnd = 400;
	static constexpr f32 BehindRise = 1.5f;
	static constexpr f32 BehindDrop = -60;

	SSlide Slide;
	core::vector3df Outward;
	core::vector3df Along;
	f32 HalfLength = 0;
	f32 First = 0;
	f32 Last = 0;
	f32 LineGone = 0;
};

class BeamSlides : public BeamRender, public ::testing::WithParamInterface<SSlide>
{
};

//! Checks the strip's long sides, p - R to e - R and p + R to e + R, in a
//! frame drawn with the wireframe overlay: every point of them that lands
//! inside the window, off its border, is white. R is worked out as a strip at
//! right angles to the beam on the screen has it: half the thickness long, at
//! right angles to the view and, on the screen, to the beam's part in front
//! of the camera. Returns the number of points looked at. A strip turned 20
//! degrees away from that already moves its sides off the white lines; the
//! check is there for a strip that turns to lie along the beam.
u32 checkStripSides(const SImage& frame, const SBeamScene& scene, u32& missing)
{
	constexpr f32 FrontDepth = 10; // well in front of the near plane at 1
	core::vector3df front = scene.Start;
	if (front.Z < FrontDepth)
		front += (scene.End - scene.Start) * ((FrontDepth - front.Z) / (scene.End.Z - front.Z));
	core::vector2df onScreen = Window->project(scene.End) - Window->project(front);
	onScreen.normalize();
	// A direction (x, y) in pixels, y downwards, is (x, -y, 0) in the camera's
	// plane; (y, x, 0) lies at right angles to it.
	const core::vector3df r = core::vector3df(onScreen.Y, onScreen.X, 0) * (0.5f * scene.Size);

	constexpr u32 Samples = 4000;
	constexpr f32 Border = 2;
	u32 looked = 0;
	missing = 0;
	for (const f32 sign : {-1.f, 1.f})
		for (u32 i = 0; i <= Samples; ++i)
		{
			const f32 t = static_cast<f32>(i) / Samples;
			const core::vector3df q = scene.Start + r * sign + (scene.End - scene.Start) * t;
			if (q.Z < 1.5f)
				continue; // behind the near plane
			const core::vector2df at = Window->project(q);
			if (at.X < Border || at.Y < Border || at.X > static_cast<f32>(frame.Width) - Border ||
			    at.Y > static_cast<f32>(frame.Height) - Border)
				continue;
			++looked;
			missing += colourNear(frame, at, 255, 255, 255) ? 0 : 1;
		}
	return looked;
}

TEST_P(BeamSlides, LitAreaShrinksSmoothlyAsTheBeamLeavesTheView)
{
	const CSlidePlan plan(GetParam());
	std::vector<u32> lit;
	u32 firstGone = CSlidePlan::Steps + 1;
	for (u32 i = 0; i <= CSlidePlan::Steps; ++i)
	{
		lit.push_back(draw(plan.scene(i, NoDebug)).countDrawn());
		if (plan.lineGone(i) && firstGone > CSlidePlan::Steps)
			firstGone = i;

		// The band lies across the beam at every step, also once its axis
		// has left the view and its direction comes from the beam beyond.
		SCOPED_TRACE(i);
		const SBeamScene wired = plan.scene(i, scene::EDS_MESH_WIRE_OVERLAY);
		u32 missing = 0;
		const u32 looked = checkStripSides(draw(wired), wired, missing);
		EXPECT_EQ(missing, 0u) << "of " << looked << " points of the strip's sides in view";
		if (i == firstGone)
		{
			EXPECT_GT(looked, 30u) << "the strip's inner side is not in view";
		}
	}
	ASSERT_LT(firstGone, CSlidePlan::Steps);
	ASSERT_GT(lit.front(), 0u);
	EXPECT_EQ(lit.back(), 0u) << "the beam is out of the view at the last step";

	std::vector<s64> steps;
	for (u32 i = 1; i < lit.size(); ++i)
		steps.push_back(static_cast<s64>(lit[i - 1]) - static_cast<s64>(lit[i]));
	std::vector<s64> sorted = steps;
	std::sort(sorted.begin(), sorted.end());
	const f64 median =
	    0.5 * static_cast<f64>(sorted[(sorted.size() - 1) / 2] + sorted[sorted.size() / 2]);
	std::printf("%s, lit pixels by step (| where the axis has left the view):", GetParam().Name);
	for (u32 i = 0; i < lit.size(); ++i)
		std::printf(" %s%u", i == firstGone ? "|" : "", lit[i]);
	std::printf("\n  changes:");
	for (const s64 step : steps)
		std::printf(" %lld", static_cast<long long>(step));
	std::printf("\n  median change %.1f; largest %.3f of it; lit after the axis left %.3f of it\n",
	    median, static_cast<f64>(sorted.back()) / median, lit[firstGone] / median);

	// Measured under llvmpipe, in the square and the 16:9 window alike, the
	// largest change is 1.06 to 1.09 times the median: the band's lit width
	// times the rows it spans, smaller only at the first and last steps,
	// where the band's soft edge and its lean bring it in. 1.6 leaves room
	// for another rasteriser. A strip that turned to lie along the beam when
	// its axis left the view would drop the whole band left in view in one
	// step: 4.2 medians (6.4 from behind), which the last check keeps above
	// twice the limit.
	constexpr f64 Limit = 1.6;
	ASSERT_GT(median, 0);
	EXPECT_GE(sorted.front(), 0) << "the lit area grew while the beam moved out";
	EXPECT_LE(static_cast<f64>(sorted.back()), Limit * median) << "the lit area jumped";
	EXPECT_GT(lit[firstGone], 2 * Limit * median)
	    << "too little of the band left in view when the axis leaves for a jump to show";
}

INSTANTIATE_TEST_SUITE_P(AcrossEachSide, BeamSlides, ::testing::ValuesIn(Slides), slideName);

// ---------------------------------------------------------------------------
// Reference images

class BeamReferences : public BeamScenes
{
};

TEST_P(BeamReferences, MatchesItsReferenceImage)
{
	const SBeamScene& scene = GetParam();
	EXPECT_TRUE(matchesReference(Window->driver(), Window->referenceName(scene.Name), draw(scene)));
}

INSTANTIATE_TEST_SUITE_P(AllScenes, BeamReferences, ::testing::ValuesIn(AllScenes), sceneName);

TEST_F(BeamRender, ReferenceComparisonCatchesAMissingOrShiftedThinBeam)
{
	// The thin beam as drawn stands for its reference image here, so that
	// rewriting the references does not change what this test sees.
	const SImage reference = draw(Thin);

	Window->setScene(Thin)->setVisible(false);
	const SImageDifference missing = compareImages(Window->drawFrame(), reference);
	EXPECT_FALSE(withinTolerance(missing))
	    << "missing beam: max " << missing.MaxChannel << ", mean " << missing.Mean;
	std::printf("thin beam missing: max %u, mean %.4f, %u pixels differ\n", missing.MaxChannel,
	    missing.Mean, missing.PixelsDifferent);

	// Moved up, at right angles to the beam as near as makes no difference.
	const f32 pixelsPerUnit =
	    0.5f * static_cast<f32>(Window->height()) / Window->halfViewAt(Thin.Start.Z).Y;
	for (const f32 pixels : {1.f, 2.f, -2.f})
	{
		SBeamScene shifted = Thin;
		shifted.Start.Y += pixels / pixelsPerUnit;
		shifted.End.Y += pixels / pixelsPerUnit;
		const SImageDifference moved = compareImages(draw(shifted), reference);
		EXPECT_FALSE(withinTolerance(moved)) << "beam moved by " << pixels << " pixels: max "
		                                     << moved.MaxChannel << ", mean " << moved.Mean;
		std::printf("thin beam moved by %g pixels: max %u, mean %.4f, %u pixels differ\n", pixels,
		    moved.MaxChannel, moved.Mean, moved.PixelsDifferent);
	}
}

} // namespace

//! Runs every test in one window, 256 x 256 unless --window=WIDTHxHEIGHT says otherwise.
int main(int argc, char** argv)
{
	::testing::InitGoogleTest(&argc, argv);
	u32 width = DefaultFrameSize;
	u32 height = DefaultFrameSize;
	constexpr char WindowOption[] = "--window=";
	for (int i = 1; i < argc; ++i)
	{
		const bool isWindow = std::strncmp(argv[i], WindowOption, sizeof(WindowOption) - 1) == 0;
		if (!isWindow || !parseWindowSize(argv[i] + sizeof(WindowOption) - 1, width, height))
		{
			std::fprintf(stderr, "%s: unknown argument %s (expected --window=WIDTHxHEIGHT)\n",
			    argv[0], argv[i]);
			return 2;
		}
	}
	std::printf("window %u x %u\n", width, height);
	::testing::AddGlobalTestEnvironment(new CWindowEnvironment(width, height));
	return RUN_ALL_TESTS();
}
