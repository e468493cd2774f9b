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

//! The one window of the test run, made by the environment below.
CRenderWindow* Window = nullptr;

class RenderEnvironment : public ::testing::Environment
{
public:
	RenderEnvironment(u32 width, u32 height) : Width(width), Height(height) {}
	void SetUp() override { Window = CRenderWindow::create(Width, Height); }
	void TearDown() override
	{
		delete Window;
		Window = nullptr;
	}

private:
	u32 Width;
	u32 Height;
};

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
		ASSERT_NE(Window, nullptr) << "no OpenGL window: run under an X server (xvfb-run)";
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
	::testing::AddGlobalTestEnvironment(new RenderEnvironment(width, height));
	return RUN_ALL_TESTS();
}
