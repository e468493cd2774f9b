// The beam's camera-facing geometry, drawn through render() with a real
// camera, and the geometry functions on their own.
#include <gtest/gtest.h>

#include "BeamGeometry.h"
#include "BeamTestScene.h"
#include "CBeamSceneNode.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace irr;
using beamtest::isNear;
using core::vector3df;

namespace
{

std::string str(const vector3df& v)
{
	return "(" + std::to_string(v.X) + ", " + std::to_string(v.Y) + ", " + std::to_string(v.Z) +
	       ")";
}

//! Angle of the direction (x, y) in degrees, clockwise from +x with y upwards,
//! 0 <= result < 360, (0, 0) giving 0: the reference the strip's turn is
//! checked against, worked out through the angle as the geometry does not.
f64 getDirectionAngle(f32 x, f32 y)
{
	constexpr f64 DegreesPerRadian = 57.29577951308232;
	if (y == 0.f)
		return x < 0.f ? 180.0 : 0.0;
	if (x == 0.f)
		return y < 0.f ? 90.0 : 270.0;

	const f32 lengthSq = x * x + y * y;
	f64 length = std::sqrt(lengthSq);
	if (!(length > 0.0) || std::isinf(length)) // squares out of 32-bit range
		length = std::sqrt(static_cast<f64>(x) * x + static_cast<f64>(y) * y);
	const f64 k = y / length;
	const f64 g = std::atan(std::sqrt(std::fmax(0.0, 1.0 - k * k)) / k) * DegreesPerRadian;

	if (x > 0.f && y > 0.f)
	{
		// A y tiny against x makes g round to exactly 90: the angle is then a
		// full turn, which is 0.
		const f64 angle = g + 270.0;
		return angle < 360.0 ? angle : 0.0;
	}
	if (x > 0.f)
		return g + 90.0;
	return y < 0.f ? 90.0 - g : 270.0 - g;
}

//! A view of the given matrix and a square viewport, without a camera frame
//! or a frustum, for the screen direction on its own.
scene::beam::SBeamView matrixView(const core::matrix4& viewProjection)
{
	scene::beam::SBeamView view;
	view.ViewProjection = viewProjection;
	return view;
}

#define EXPECT_VEC_NEAR(actual, expected)                                                          \
	EXPECT_TRUE(isNear((actual), (expected))) << str(actual) << " is not near " << str(expected)

// The standard view: camera at the origin looking along +z, up +y, a symmetric
// perspective; the beam starts at (0, 0, 10), thickness 2. Then S = (1, 0, 0),
// T = (0, -1, 0) and every normal is (0, 0, -1).
const vector3df StandardStart(0, 0, 10);
const vector3df StandardS(1, 0, 0);
const vector3df StandardT(0, -1, 0);

struct StripCase
{
	const char* Name;
	vector3df EndPosition;
	f64 A;       // screen angle of the beam, degrees clockwise from +x
	vector3df R; // strip offset: vertex 5 - vertex 4 is 2 R
};

//! Names the case in test output.
void PrintTo(const StripCase& c, std::ostream* os)
{
	*os << c.Name;
}

class BeamGeometryStandardView : public ::testing::TestWithParam<StripCase>
{
protected:
	beamtest::CBeamRenderScene Scene;
};

TEST_P(BeamGeometryStandardView, CapsFaceTheCameraAndTheStripLiesAcrossTheBeam)
{
	const StripCase& c = GetParam();
	scene::CBeamSceneNode* beam = Scene.addBeam(StandardStart, StandardStart + c.EndPosition, 2.f);
	ASSERT_TRUE(Scene.renderBeam(beam));
	const video::S3DVertex* v = beam->getVertices();

	const vector3df p = StandardStart;
	const vector3df e = StandardStart + c.EndPosition;
	const vector3df& s = StandardS;
	const vector3df& t = StandardT;
	const vector3df expected[12] = {p + s + t, p + s - t, p - s - t, p - s + t, p - c.R, p + c.R,
	    e - c.R, e + c.R, e + s + t, e + s - t, e - s - t, e - s + t};
	for (u32 i = 0; i < 12; ++i)
	{
		SCOPED_TRACE(i);
		EXPECT_VEC_NEAR(v[i].Pos, expected[i]);
		EXPECT_VEC_NEAR(v[i].Normal, vector3df(0, 0, -1));
	}

	// The camera's own matrices put x to the right and y upwards on the screen.
	const core::vector2df d = scene::beam::getScreenDirection(
	    matrixView(Scene.Camera->getProjectionMatrix() * Scene.Camera->getViewMatrix()), p, e);
	EXPECT_NEAR(getDirectionAngle(d.X, d.Y), c.A, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Cases, BeamGeometryStandardView,
    ::testing::Values(StripCase{"Right", {5, 0, 0}, 0, {0, -1, 0}},
        StripCase{"Up", {0, 5, 0}, 270, {1, 0, 0}},
        StripCase{"UpRight", {5, 5, 0}, 315, {0.70710678f, -0.70710678f, 0}},
        StripCase{"Left", {-5, 0, 0}, 180, {0, 1, 0}},
        StripCase{"Down", {0, -5, 0}, 90, {-1, 0, 0}},
        StripCase{"ZeroLength", {0, 0, 0}, 0, {0, -1, 0}}),
    [](const ::testing::TestParamInfo<StripCase>& info) { return std::string(info.param.Name); });

TEST(BeamGeometryStandardViewTable, RightwardBeamVerticesAsNumbers)
{
	beamtest::CBeamRenderScene scene;
	scene::CBeamSceneNode* beam = scene.addBeam(StandardStart, vector3df(5, 0, 10), 2.f);
	ASSERT_TRUE(scene.renderBeam(beam));
	const vector3df expected[12] = {{1, -1, 10}, {1, 1, 10}, {-1, 1, 10}, {-1, -1, 10}, {0, 1, 10},
	    {0, -1, 10}, {5, 1, 10}, {5, -1, 10}, {6, -1, 10}, {6, 1, 10}, {4, 1, 10}, {4, -1, 10}};
	for (u32 i = 0; i < 12; ++i)
		EXPECT_VEC_NEAR(beam->getVertices()[i].Pos, expected[i]) << "vertex " << i;
}

TEST(BeamGeometryStandardViewTable, DiagonalStripAsNumbers)
{
	beamtest::CBeamRenderScene scene;
	scene::CBeamSceneNode* beam = scene.addBeam(StandardStart, vector3df(5, 5, 10), 2.f);
	ASSERT_TRUE(scene.renderBeam(beam));
	const vector3df expected[4] = {{-0.7071f, 0.7071f, 10}, {0.7071f, -0.7071f, 10},
	    {4.2929f, 5.7071f, 10}, {5.7071f, 4.2929f, 10}};
	for (u32 i = 0; i < 4; ++i)
		EXPECT_VEC_NEAR(beam->getVertices()[4 + i].Pos, expected[i]) << "vertex " << 4 + i;
}

// An end behind the camera would project mirrored; clipped to the near plane
// it keeps the beam's true direction on the screen (+x here), so R = T.
TEST(BeamGeometryStandardViewTable, StripDirectionComesFromTheClippedSegment)
{
	beamtest::CBeamRenderScene scene;
	const vector3df p(2, 0, 5);
	const vector3df e(2, 0, -5);
	scene::CBeamSceneNode* beam = scene.addBeam(p, e, 2.f);
	ASSERT_TRUE(scene.renderBeam(beam));
	const vector3df expected[4] = {p - StandardT, p + StandardT, e - StandardT, e + StandardT};
	for (u32 i = 0; i < 4; ++i)
		EXPECT_VEC_NEAR(beam->getVertices()[4 + i].Pos, expected[i]) << "vertex " << 4 + i;
}

struct AlongUpCase
{
	const char* Name;
	vector3df Up;
	vector3df S, T;
};

//! Names the case in test output.
void PrintTo(const AlongUpCase& c, std::ostream* os)
{
	*os << c.Name;
}

class BeamGeometryAlongUp : public ::testing::TestWithParam<AlongUpCase>
{
};

// The camera looks along its up vector: the engine's camera nudges the up
// vector for its view matrix, and the beam takes the frame from that matrix,
// so the caps face the camera, upright as the engine draws the scene, and the
// strip lies across the beam at its full width.
TEST_P(BeamGeometryAlongUp, TakesTheFrameTheEngineDrawsWith)
{
	const AlongUpCase& c = GetParam();
	beamtest::CBeamRenderScene scene;
	beamtest::aimCamera(scene.Camera, vector3df(0, 0, 0), vector3df(0, 5, 0), c.Up);
	const vector3df p(0, 10, 0);
	const vector3df e(5, 10, 0);
	scene::CBeamSceneNode* beam = scene.addBeam(p, e, 2.f);
	ASSERT_TRUE(scene.renderBeam(beam));
	const video::S3DVertex* v = beam->getVertices();

	const vector3df caps[8] = {p + c.S + c.T, p + c.S - c.T, p - c.S - c.T, p - c.S + c.T,
	    e + c.S + c.T, e + c.S - c.T, e - c.S - c.T, e - c.S + c.T};
	for (u32 i = 0; i < 4; ++i)
	{
		EXPECT_VEC_NEAR(v[i].Pos, caps[i]) << "vertex " << i;
		EXPECT_VEC_NEAR(v[8 + i].Pos, caps[4 + i]) << "vertex " << 8 + i;
	}
	for (u32 i = 0; i < 12; ++i)
		EXPECT_VEC_NEAR(v[i].Normal, vector3df(0, -1, 0)) << "normal " << i;
	// The beam runs up the screen (along -Down): the strip's offset is Side.
	const vector3df strip[4] = {p - c.S, p + c.S, e - c.S, e + c.S};
	for (u32 i = 0; i < 4; ++i)
		EXPECT_VEC_NEAR(v[4 + i].Pos, strip[i]) << "vertex " << 4 + i;

	// The engine's own rows: x to the right, y up the screen.
	const f32* m = scene.Camera->getViewMatrix().pointer();
	EXPECT_VEC_NEAR(vector3df(m[0], m[4], m[8]), c.S);
	EXPECT_VEC_NEAR(vector3df(m[1], m[5], m[9]), -c.T);
	scene::beam::SCameraFrame frame;
	ASSERT_TRUE(scene::beam::buildCameraFrame(
	    scene.Camera->getViewMatrix(), scene.Camera->getProjectionMatrix(), frame));
	EXPECT_VEC_NEAR(frame.Side, c.S);
	EXPECT_VEC_NEAR(frame.Down, c.T);
	EXPECT_VEC_NEAR(frame.View, vector3df(0, 1, 0));
}

// Every length and sense of an up vector along the view gives the engine's one frame.
INSTANTIATE_TEST_SUITE_P(Cases, BeamGeometryAlongUp,
    ::testing::Values(AlongUpCase{"UnitUp", {0, 1, 0}, {0, 0, 1}, {-1, 0, 0}},
        AlongUpCase{"LongUp", {0, 2.5f, 0}, {0, 0, 1}, {-1, 0, 0}},
        AlongUpCase{"Reversed", {0, -1, 0}, {0, 0, 1}, {-1, 0, 0}}),
    [](const ::testing::TestParamInfo<AlongUpCase>& info) { return std::string(info.param.Name); });

// The side offset carries the thickness's sign, the downward one only its size.
TEST(BeamCapOffsets, StandardViewAndThicknessSigns)
{
	struct
	{
		f32 Size;
		vector3df S, T;
	} cases[] = {{2.f, {1, 0, 0}, {0, -1, 0}}, {5.f, {2.5f, 0, 0}, {0, -2.5f, 0}},
	    {0.f, {0, 0, 0}, {0, 0, 0}}, {-2.f, {-1, 0, 0}, {0, -1, 0}}};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.Size);
		beamtest::CBeamRenderScene scene;
		scene::CBeamSceneNode* beam = scene.addBeam(StandardStart, vector3df(5, 0, 10), c.Size);
		ASSERT_TRUE(scene.renderBeam(beam));
		const video::S3DVertex* v = beam->getVertices();
		EXPECT_VEC_NEAR(v[0].Pos - StandardStart, c.S + c.T);
		EXPECT_VEC_NEAR(v[1].Pos - StandardStart, c.S - c.T);
		EXPECT_VEC_NEAR(v[0].Normal, vector3df(0, 0, -1));
	}
}

//! Distance between two angles in degrees, around the circle.
f64 angleDistance(f64 a, f64 b)
{
	const f64 d = std::fmod(std::fabs(a - b), 360.0);
	return std::fmin(d, 360.0 - d);
}

TEST(BeamDirectionAngle, ClockwiseFromPlusXInDegrees)
{
	struct
	{
		f32 X, Y;
		f64 Degrees;
	} cases[] = {{1, 0, 0}, {-1, 0, 180}, {0, -1, 90}, {0, 1, 270}, {1, 1, 315}, {1, -1, 45},
	    {-1, -1, 135}, {-1, 1, 225}, {3, 4, 306.8699}, {0, 0, 0}, {-0.f, 0, 0}, {5, 0, 0},
	    {-2, 0, 180}, {0, 3, 270}, {0, -0.5f, 90}, {1e-18f, 1e-18f, 315}, {1e20f, -1e20f, 45},
	    {-1e-30f, 3e-30f, 251.5651},
	    // Nearly along an axis: the arctangent of a huge ratio rounds to exactly 90 degrees.
	    {1, 1e-20f, 0}, {1e10f, 1, 0}, {1, -1e-20f, 0}, {-1, 1e-20f, 180}, {-1, -1e-20f, 180},
	    {1e-20f, 1, 270}, {1e-20f, -1, 90}, {-1e-20f, 1, 270}, {-1e-20f, -1, 90}};
	for (const auto& c : cases)
	{
		const f64 angle = getDirectionAngle(c.X, c.Y);
		EXPECT_LE(angleDistance(angle, c.Degrees), 1e-4)
		    << "(" << c.X << ", " << c.Y << ") gives " << angle;
		EXPECT_GE(angle, 0.0) << "(" << c.X << ", " << c.Y << ")";
		EXPECT_LT(angle, 360.0) << "(" << c.X << ", " << c.Y << ")";
	}
}

TEST(BeamScreenDirection, ProjectsBothEndsAndTakesZeroWAsOne)
{
	const core::matrix4 proj = beamtest::symmetricProjection();
	const core::matrix4 view; // identity: eye space is world space, and proj * view is proj
	// Both ends in front: the difference of their device coordinates.
	const core::vector2df d = scene::beam::getScreenDirection(
	    matrixView(proj * view), vector3df(0, 0, 10), vector3df(5, 5, 10));
	EXPECT_NEAR(d.X, 0.5f, 1e-5f);
	EXPECT_NEAR(d.Y, 0.5f, 1e-5f);
	// An end in the camera's plane has w = 0: its x and y are used undivided.
	const core::vector2df flat = scene::beam::getScreenDirection(
	    matrixView(proj * view), vector3df(2, 3, 0), vector3df(0, 0, 5));
	EXPECT_NEAR(flat.X, -2.f, 1e-5f);
	EXPECT_NEAR(flat.Y, -3.f, 1e-5f);
}

TEST(BeamStripDirection, TurnsDownClockwiseByTheScreenAngle)
{
	beamtest::CBeamRenderScene scene; // looking along +z, up +y
	scene::beam::SBeamView view;
	ASSERT_TRUE(scene::beam::buildCameraFrame(
	    scene.Camera->getViewMatrix(), scene.Camera->getProjectionMatrix(), view.Frame));
	const vector3df down = view.Frame.Down;
	const vector3df tCrossV = down.crossProduct(view.Frame.View);
	const vector3df vCrossT = view.Frame.View.crossProduct(down);
	struct
	{
		core::vector2df D;
		vector3df R;
	} cases[] = {{{1, 0}, down}, {{0, -1}, tCrossV}, {{-1, 0}, -down}, {{0, 1}, vCrossT},
	    {{3, 3}, {0.70710678f, -0.70710678f, 0}}, {{0, 0}, down}};
	for (const auto& c : cases)
		EXPECT_VEC_NEAR(scene::beam::getStripDirection(view.Frame, c.D), c.R)
		    << "d = (" << c.D.X << ", " << c.D.Y << ")";
}

struct ClipCase
{
	const char* Name;
	vector3df A, B;
	vector3df ClippedA, ClippedB;
	bool Moved;
};

//! Names the case in test output.
void PrintTo(const ClipCase& c, std::ostream* os)
{
	*os << c.Name;
}

class BeamClipLine : public ::testing::TestWithParam<ClipCase>
{
};

TEST_P(BeamClipLine, MovesEndsOutsideAPlaneOntoIt)
{
	const ClipCase& c = GetParam();
	vector3df a = c.A;
	vector3df b = c.B;
	EXPECT_EQ(scene::beam::clipLineToFrustum(beamtest::nearPlaneFrustum(), a, b), c.Moved);
	EXPECT_VEC_NEAR(a, c.ClippedA);
	EXPECT_VEC_NEAR(b, c.ClippedB);
}

INSTANTIATE_TEST_SUITE_P(Cases, BeamClipLine,
    ::testing::Values(ClipCase{"EndBehind", {0, 0, 5}, {0, 0, -5}, {0, 0, 5}, {0, 0, 1}, true},
        ClipCase{"StartBehind", {0, 0, -5}, {2, 0, 5}, {1.2f, 0, 1}, {2, 0, 5}, true},
        ClipCase{"BothBehindTheSamePlane", {0, 0, -1}, {0, 0, -3}, {0, 0, -1}, {0, 0, -3}, false},
        ClipCase{"BothInside", {0, 0, 1}, {3, 4, 900}, {0, 0, 1}, {3, 4, 900}, false},
        ClipCase{
            "WithinTolerance", {0, 0, 1 - 5e-7f}, {0, 0, 2}, {0, 0, 1 - 5e-7f}, {0, 0, 2}, false},
        ClipCase{"BeyondFarAndNear", {0, 0, 2000}, {0, 0, -100}, {0, 0, 1000}, {0, 0, 1}, true},
        // Each of the four side planes on its own, then two: the planes are
        // tested four at a time, and the clip starts at the first one outside.
        ClipCase{"LeftOfTheView", {-3000, 0, 5}, {0, 0, 5}, {-1000, 0, 5}, {0, 0, 5}, true},
        ClipCase{"RightOfTheView", {0, 0, 5}, {3000, 0, 5}, {0, 0, 5}, {1000, 0, 5}, true},
        ClipCase{"BelowTheView", {0, -3000, 5}, {0, 0, 5}, {0, -1000, 5}, {0, 0, 5}, true},
        ClipCase{"AboveTheView", {0, 0, 5}, {0, 3000, 5}, {0, 0, 5}, {0, 1000, 5}, true},
        ClipCase{"RightAndAbove", {0, 0, 5}, {2000, 4000, 5}, {0, 0, 5}, {500, 1000, 5}, true},
        ClipCase{"LeftThenBelow", {-2000, 500, 5}, {500, -2000, 5}, {-1000, -500, 5},
            {-500, -1000, 5}, true}),
    [](const ::testing::TestParamInfo<ClipCase>& info) { return std::string(info.param.Name); });

//! Whether a and b are the same float, bit for bit (so +0 is not -0).
bool sameBits(f32 a, f32 b)
{
	u32 x;
	u32 y;
	std::memcpy(&x, &a, sizeof(x));
	std::memcpy(&y, &b, sizeof(y));
	return x == y;
}

bool sameBits(const vector3df& a, const vector3df& b)
{
	return sameBits(a.X, b.X) && sameBits(a.Y, b.Y) && sameBits(a.Z, b.Z);
}

// Beams worked out several at a time get the same vertices, bit for bit, as
// each on its own, whatever their number (whole groups of lanes and the rest),
// and wherever among them a beam lies that cannot be drawn (too far out, or
// of no finite thickness) or one so thick that only some ways of writing
// take it; without caps, the strip's four.
TEST(BeamGroups, ManyAtOnceAsEachOnItsOwn)
{
	beamtest::CBeamRenderScene scene;
	beamtest::aimCamera(
	    scene.Camera, vector3df(3, -2, 1), vector3df(10, 5, 60), vector3df(0, 1, 0));
	std::mt19937 random(22122026);
	std::uniform_real_distribution<f32> coordinate(-150.f, 150.f);
	std::uniform_real_distribution<f32> thickness(0.f, 8.f);
	const auto point = [&]
	{ return vector3df(coordinate(random), coordinate(random), coordinate(random)); };

	scene::beam::SBeamView view;
	ASSERT_TRUE(scene::beam::buildBeamView(*scene.Camera, core::dimension2d<u32>(640, 360), view));
	// Up to a few groups of any width of lanes up to 32, with and without a rest.
	for (const u32 count : {1u, 2u, 3u, 5u, 8u, 9u, 15u, 16u, 17u, 31u, 32u, 33u, 64u, 65u, 71u})
	{
		SCOPED_TRACE(std::to_string(count) + " beams");
		// In view, across the frustum and behind the camera; one too large to draw.
		std::vector<scene::beam::SBeamEnds> beams;
		for (u32 i = 0; i < count; ++i)
		{
			const f32 size = thickness(random);
			// Every other beam tapers.
			beams.push_back({point(), i % 3 ? point() : vector3df(0, 0, 40), size,
			    i % 2 ? size : thickness(random)});
		}
		beams[count / 2] = {vector3df(3e38f, 0, 100), vector3df(3e38f, 5, 100), 2e38f, 2e38f};
		if (count > 1)
		{
			const f32 size = count % 2 ? 1.5e38f : 2.4e38f;
			beams[0] = {vector3df(1, 2, 100), vector3df(1, 3, 90), size, size};
		}
		// And one of no finite thickness, which cannot be drawn.
		const u32 endless = count > 3 ? 1 : count;
		if (endless < count)
			beams[endless] = {vector3df(0, 0, 50), vector3df(1, 1, 60), 1.f,
			    std::numeric_limits<f32>::infinity()};

		std::vector<video::S3DVertex> together(scene::beam::BeamVertexCount * count);
		std::unique_ptr<bool[]> built(new bool[count]());
		scene::beam::buildBeamList(view, beams.data(), count, together.data(), built.get());
		std::vector<video::S3DVertex> strips(scene::beam::StripVertexCount * count);
		std::unique_ptr<bool[]> stripBuilt(new bool[count]());
		scene::beam::buildStripList(view, beams.data(), count, strips.data(), stripBuilt.get());
		for (u32 i = 0; i < count; ++i)
		{
			SCOPED_TRACE("beam " + std::to_string(i));
			video::S3DVertex alone[scene::beam::BeamVertexCount];
			const bool drawn = scene::beam::buildBeam(view, beams[i], alone);
			ASSERT_EQ(built[i], drawn);
			ASSERT_EQ(stripBuilt[i], drawn);
			EXPECT_EQ(drawn, i != count / 2 && i != endless);
			if (!drawn)
				continue;
			const auto expectSame = [&](const video::S3DVertex& v, u32 k)
			{
				EXPECT_TRUE(sameBits(v.Pos, alone[k].Pos))
				    << "vertex " << k << ": " << str(v.Pos) << " against " << str(alone[k].Pos);
				EXPECT_TRUE(sameBits(v.Normal, alone[k].Normal)) << "vertex " << k;
			};
			for (u32 k = 0; k < scene::beam::BeamVertexCount; ++k)
				expectSame(together[scene::beam::BeamVertexCount * i + k], k);
			for (u32 k = 0; k < scene::beam::StripVertexCount; ++k)
				expectSame(strips[scene::beam::StripVertexCount * i + k],
				    scene::beam::StripFirstVertex + k);
		}
	}
}

// Each vertex is its end plus the offsets, summed in 32-bit floats from left
// to right, bit for bit: whatever way the platform's build writes them, it
// gives the plain sums, with the strip turned by the direction of the part of
// the beam in view, and every normal is the reversed view.
TEST(BeamVertices, AreThePlainSumsOfTheirEndsAndOffsets)
{
	beamtest::CBeamRenderScene scene;
	std::mt19937 random(20261223);
	std::uniform_real_distribution<f32> coordinate(-100.f, 100.f);
	std::uniform_real_distribution<f32> thickness(-6.f, 6.f);
	std::uniform_int_distribution<u32> side(16, 512);
	const auto point = [&]
	{ return vector3df(coordinate(random), coordinate(random), coordinate(random)); };

	for (int view = 0; view < 20; ++view)
	{
		// The first looks along +z, so that its normals have components of -0.
		const vector3df eye = point();
		const vector3df look = view == 0 ? vector3df(0, 0, 1) : point();
		beamtest::aimCamera(scene.Camera, eye, eye + look, vector3df(0, 1, 0));
		scene::beam::SBeamView beamView;
		const u32 width = side(random);
		ASSERT_TRUE(scene::beam::buildBeamView(
		    *scene.Camera, core::dimension2d<u32>(width, side(random)), beamView));
		for (int i = 0; i < 20; ++i)
		{
			SCOPED_TRACE("view " + std::to_string(view) + ", beam " + std::to_string(i));
			// In view, across the frustum and behind the camera; thin, thick,
			// of thickness 0 and of negative thickness; every third tapered.
			const vector3df p = i % 4 ? point() : eye + beamView.Frame.View * 30.f;
			const vector3df e = point();
			const f32 size = i % 5 ? thickness(random) : 0.f;
			const f32 endSize = i % 3 ? size : thickness(random);
			video::S3DVertex vertices[scene::beam::BeamVertexCount];
			if (!scene::beam::buildBeam(beamView, {p, e, size, endSize}, vertices))
				continue; // a direction that cannot be turned: its own tests

			vector3df a = p;
			vector3df b = e;
			scene::beam::clipLineToFrustum(*beamView.Frustum, a, b);
			const core::vector2df d = scene::beam::getScreenDirection(beamView, a, b);
			const f32 half = size * 0.5f;
			const f32 reach = std::fabs(half);
			const vector3df s = beamView.Frame.Side * half;
			const vector3df t = beamView.Frame.Down * reach;
			const vector3df strip = scene::beam::getStripDirection(beamView.Frame, d);
			const vector3df r = strip * reach;
			const f32 endHalf = endSize * 0.5f;
			const vector3df es = beamView.Frame.Side * endHalf;
			const vector3df et = beamView.Frame.Down * std::fabs(endHalf);
			const vector3df er = strip * std::fabs(endHalf);
			const vector3df expected[scene::beam::BeamVertexCount] = {p + s + t, p + s - t,
			    p - s - t, p - s + t, p - r, p + r, e - er, e + er, e + es + et, e + es - et,
			    e - es - et, e - es + et};
			for (u32 k = 0; k < scene::beam::BeamVertexCount; ++k)
			{
				EXPECT_TRUE(sameBits(vertices[k].Pos, expected[k]))
				    << "vertex " << k << ": " << str(vertices[k].Pos) << " against "
				    << str(expected[k]);
				EXPECT_TRUE(sameBits(vertices[k].Normal, -beamView.Frame.View)) << "vertex " << k;
			}
		}
	}
}

} // end anonymous namespace
