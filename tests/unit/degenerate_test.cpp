// Scenes where the beam's formulas meet zero lengths or parallel vectors: the
// beam either draws finite geometry or draws nothing and keeps its vertices.
#include <gtest/gtest.h>

#include "BeamGeometry.h"
#include "BeamTestScene.h"
#include "CBeamSceneNode.h"

#include <cmath>
#include <random>
#include <string>

using namespace irr;
using beamtest::isFinite;
using core::vector3df;

namespace
{

class BeamDegenerate : public ::testing::Test
{
protected:
	void expectAllFinite(const scene::CBeamSceneNode* beam) const
	{
		for (u32 i = 0; i < scene::beam::BeamVertexCount; ++i)
		{
			EXPECT_TRUE(isFinite(beam->getVertices()[i].Pos)) << "position " << i;
			EXPECT_TRUE(isFinite(beam->getVertices()[i].Normal)) << "normal " << i;
		}
	}

	beamtest::CBeamRenderScene Scene;
};

TEST_F(BeamDegenerate, ZeroThicknessCollapsesTheCapsToTheEnds)
{
	scene::CBeamSceneNode* beam = Scene.addBeam(vector3df(0, 0, 10), vector3df(5, 0, 10), 0.f);
	ASSERT_TRUE(Scene.renderBeam(beam));
	expectAllFinite(beam);
	for (u32 i = 0; i < 4; ++i)
	{
		EXPECT_EQ(beam->getVertices()[i].Pos, vector3df(0, 0, 10)) << i;
		EXPECT_EQ(beam->getVertices()[8 + i].Pos, vector3df(5, 0, 10)) << 8 + i;
	}
	EXPECT_EQ(beam->getVertices()[4].Pos, vector3df(0, 0, 10));
	EXPECT_EQ(beam->getVertices()[7].Pos, vector3df(5, 0, 10));
}

// A negative thickness turns S around (S carries the sign of the half size)
// while T keeps its length |h| pointing down: (S x v) / |S x v| * h.
TEST_F(BeamDegenerate, NegativeThicknessFollowsTheFormulas)
{
	scene::CBeamSceneNode* beam = Scene.addBeam(vector3df(0, 0, 10), vector3df(5, 0, 10), -2.f);
	ASSERT_TRUE(Scene.renderBeam(beam));
	expectAllFinite(beam);
	const vector3df s(-1, 0, 0);
	const vector3df t(0, -1, 0);
	const vector3df p(0, 0, 10);
	const vector3df e(5, 0, 10);
	const vector3df expected[12] = {p + s + t, p + s - t, p - s - t, p - s + t, p - t, p + t, e - t,
	    e + t, e + s + t, e + s - t, e - s - t, e - s + t};
	for (u32 i = 0; i < 12; ++i)
		EXPECT_TRUE(beamtest::isNear(beam->getVertices()[i].Pos, expected[i])) << "vertex " << i;
}

struct NoFrameCase
{
	const char* Name;
	vector3df Position, Target, Up;
};

//! Names the case in test output.
void PrintTo(const NoFrameCase& c, std::ostream* os)
{
	*os << c.Name;
}

class BeamWithoutCameraFrame : public BeamDegenerate,
                               public ::testing::WithParamInterface<NoFrameCase>
{
};

// No viewing direction, or no side vector in the view matrix the engine's
// camera builds (it nudges an up vector along the view by half a unit of x,
// which leaves one along x as it was): the engine draws no picture, nothing
// is drawn that frame and the last geometry stays.
TEST_P(BeamWithoutCameraFrame, DrawsNothingAndKeepsTheVertices)
{
	const NoFrameCase& c = GetParam();
	scene::CBeamSceneNode* beam = Scene.addBeam(vector3df(0, 0, 10), vector3df(5, 0, 10), 2.f);
	ASSERT_TRUE(Scene.renderBeam(beam));
	video::S3DVertex before[12];
	for (u32 i = 0; i < 12; ++i)
		before[i] = beam->getVertices()[i];

	beamtest::aimCamera(Scene.Camera, c.Position, c.Target, c.Up);
	EXPECT_FALSE(Scene.renderBeam(beam));
	EXPECT_TRUE(Scene.Driver->getCalls().empty()) << "no transform, material or drawing";
	for (u32 i = 0; i < 12; ++i)
	{
		EXPECT_EQ(beam->getVertices()[i].Pos, before[i].Pos) << "vertex " << i;
		EXPECT_EQ(beam->getVertices()[i].Normal, before[i].Normal) << "vertex " << i;
	}

	scene::beam::SCameraFrame frame;
	EXPECT_FALSE(scene::beam::buildCameraFrame(
	    Scene.Camera->getViewMatrix(), Scene.Camera->getProjectionMatrix(), frame));
}

INSTANTIATE_TEST_SUITE_P(Cases, BeamWithoutCameraFrame,
    ::testing::Values(NoFrameCase{"TargetOnCamera", {1, 2, 3}, {1, 2, 3}, {0, 1, 0}},
        NoFrameCase{"ZeroUp", {0, 0, 0}, {0, 0, 1}, {0, 0, 0}},
        // Along the view even after the engine's camera nudges it.
        NoFrameCase{"UpAlongX", {0, 0, 0}, {5, 0, 0}, {1, 0, 0}},
        NoFrameCase{"UpAgainstX", {0, 0, 0}, {-5, 0, 0}, {2, 0, 0}}),
    [](const ::testing::TestParamInfo<NoFrameCase>& info) { return std::string(info.param.Name); });

struct OutsideCase
{
	const char* Name;
	vector3df Start, End;
};

//! Names the case in test output.
void PrintTo(const OutsideCase& c, std::ostream* os)
{
	*os << c.Name;
}

class BeamOutsideTheView : public BeamDegenerate, public ::testing::WithParamInterface<OutsideCase>
{
};

// Both ends beyond one frustum plane, zero lengths, a beam through the
// camera: the caps do not depend on the clipping, and the strip stays finite.
TEST_P(BeamOutsideTheView, DrawsFiniteGeometry)
{
	const OutsideCase& c = GetParam();
	scene::CBeamSceneNode* beam = Scene.addBeam(c.Start, c.End, 2.f);
	ASSERT_TRUE(Scene.renderBeam(beam));
	expectAllFinite(beam);
	EXPECT_TRUE(beamtest::isNear(beam->getVertices()[0].Pos, c.Start + vector3df(1, -1, 0)));
	EXPECT_TRUE(beamtest::isNear(beam->getVertices()[8].Pos, c.End + vector3df(1, -1, 0)));
}

INSTANTIATE_TEST_SUITE_P(Cases, BeamOutsideTheView,
    ::testing::Values(OutsideCase{"BehindAndLeft", {-50, 0, -5}, {-50, 0, -10}},
        OutsideCase{"BehindAndAbove", {0, 80, -3}, {10, 80, -3}},
        OutsideCase{"BeyondFarAndRight", {20000, 0, 20000}, {20000, 0, 30000}},
        OutsideCase{"ZeroLengthLeft", {-50, 0, 10}, {-50, 0, 10}},
        OutsideCase{"ZeroLengthBehind", {0, 0, -10}, {0, 0, -10}},
        OutsideCase{"OnTheCamera", {0, 0, 0}, {0, 0, 0}},
        OutsideCase{"ThroughTheCamera", {0, 0, -10}, {0, 0, 10}}),
    [](const ::testing::TestParamInfo<OutsideCase>& info) { return std::string(info.param.Name); });

TEST(BeamClipLineDegenerate, LinesMissingTheViewKeepTheirEnds)
{
	// Near plane z = 1 first in line after far, then the left plane x = -1000.
	const scene::SViewFrustum frustum = beamtest::nearPlaneFrustum();

	// Both ends behind the near plane: nothing to clip against.
	vector3df a(-2000, 0, -1);
	vector3df b(-2000, 0, -3);
	EXPECT_FALSE(scene::beam::clipLineToFrustum(frustum, a, b));
	EXPECT_EQ(a, vector3df(-2000, 0, -1));
	EXPECT_EQ(b, vector3df(-2000, 0, -3));

	// Crossing the near plane but left of the view: clipped to the near plane only.
	vector3df c(-2000, 0, -1);
	vector3df d(-2000, 0, 3);
	EXPECT_TRUE(scene::beam::clipLineToFrustum(frustum, c, d));
	EXPECT_TRUE(beamtest::isNear(c, vector3df(-2000, 0, 1)));
	EXPECT_EQ(d, vector3df(-2000, 0, 3));

	vector3df p(-2000, 5, 0);
	vector3df q = p;
	scene::beam::clipLineToFrustum(frustum, p, q);
	EXPECT_EQ(p, vector3df(-2000, 5, 0));
	EXPECT_EQ(q, vector3df(-2000, 5, 0));
}

struct OverflowCase
{
	const char* Name;
	vector3df Start, End;
	f32 Size;
};

//! Names the case in test output.
void PrintTo(const OverflowCase& c, std::ostream* os)
{
	*os << c.Name;
}

class BeamOverflowingInput : public BeamDegenerate,
                             public ::testing::WithParamInterface<OverflowCase>
{
};

// Finite ends and thicknesses whose sums leave the range of 32-bit floats:
// the driver gets no vertex that is not finite, and the beam keeps the
// vertices of its last drawn frame.
TEST_P(BeamOverflowingInput, DrawsNothingAndKeepsTheVertices)
{
	const OverflowCase& c = GetParam();
	scene::CBeamSceneNode* beam = Scene.addBeam(vector3df(0, 0, 10), vector3df(5, 0, 10), 2.f);
	ASSERT_TRUE(Scene.renderBeam(beam));
	video::S3DVertex before[scene::beam::BeamVertexCount];
	for (u32 i = 0; i < scene::beam::BeamVertexCount; ++i)
		before[i] = beam->getVertices()[i];

	scene::CBeamSceneNode* huge = Scene.addBeam(c.Start, c.End, c.Size);
	EXPECT_FALSE(Scene.renderBeam(huge));
	EXPECT_TRUE(Scene.Driver->getCalls().empty()) << "no transform, material or drawing";
	for (u32 i = 0; i < scene::beam::BeamVertexCount; ++i)
		EXPECT_EQ(huge->getVertices()[i].Pos, vector3df(0, 0, 0)) << "vertex " << i;

	// The drawn beam turned into an overflowing one keeps its last vertices
	// (setSize keeps a NaN, as it keeps every positive thickness).
	beam->setLine(c.Start, c.End);
	beam->setSize(c.Size);
	EXPECT_FALSE(Scene.renderBeam(beam));
	for (u32 i = 0; i < scene::beam::BeamVertexCount; ++i)
		EXPECT_EQ(beam->getVertices()[i].Pos, before[i].Pos) << "vertex " << i;
}

INSTANTIATE_TEST_SUITE_P(Cases, BeamOverflowingInput,
    ::testing::Values(
        // The end point relative to the start, 3e38 - (-3e38), is infinite.
        OverflowCase{"EndsFarApart", {-3e38f, 0, 100}, {3e38f, 0, 100}, 2.f},
        // Half the thickness added to an end near the largest float.
        OverflowCase{"ThickAtTheEdgeOfRange", {3e38f, 0, 100}, {3e38f, 5, 100}, 2e38f},
        OverflowCase{"LargestThickness", {2e38f, 1e38f, 100}, {2e38f, 1e38f, 200}, 3.4e38f},
        OverflowCase{"NotANumberThickness", {0, 0, 10}, {5, 0, 10}, std::nanf("")}),
    [](const ::testing::TestParamInfo<OverflowCase>& info)
    { return std::string(info.param.Name); });

f32 pick(std::mt19937& random, f32 range)
{
	return std::uniform_real_distribution<f32>(-range, range)(random);
}

vector3df pickVector(std::mt19937& random, f32 range)
{
	return vector3df(pick(random, range), pick(random, range), pick(random, range));
}

// Thousands of random finite scenes, some of them deliberately degenerate:
// whenever the beam draws, every vertex it drew is finite.
TEST_F(BeamDegenerate, RandomScenesDrawOnlyFiniteVertices)
{
	std::mt19937 random(20261222u);
	scene::CBeamSceneNode* beam = Scene.addBeam(vector3df(0, 0, 0), vector3df(1, 0, 0), 1.f);
	u32 drawn = 0;
	const u32 sceneCount = 8000;
	for (u32 n = 0; n < sceneCount; ++n)
	{
		const f32 ranges[] = {100.f, 1e4f, 1e-3f, 1e7f};
		const f32 range = ranges[(n / 10) % 4];
		vector3df position = pickVector(random, range);
		vector3df target = pickVector(random, range);
		vector3df up = pickVector(random, 1.f);
		vector3df start = pickVector(random, range);
		vector3df end = pickVector(random, range);
		f32 size = pick(random, 20.f);
		switch (n % 10)
		{
		case 1:
			up = (target - position) * pick(random, 3.f); // looking along the up vector
			break;
		case 2:
			end = start; // zero length
			break;
		case 3:
			start = position; // starts on the camera
			break;
		case 4:
			size = 0.f;
			break;
		case 5:
			end = start + (target - position) * pick(random, 2.f); // along the view
			break;
		case 6:
			start = position - (target - position); // behind the camera
			end = start + pickVector(random, 1.f);
			break;
		default:
			break;
		}
		beamtest::aimCamera(Scene.Camera, position, target, up);
		beam->setLine(start, end);
		// Some scenes turn and scale the node as well.
		if (n % 3 == 0)
		{
			beam->setRotation(pickVector(random, 360.f));
			beam->setScale(vector3df(1, 1, 1) + pickVector(random, 0.9f));
		}
		else
		{
			beam->setRotation(vector3df(0, 0, 0));
			beam->setScale(vector3df(1, 1, 1));
		}
		// setSize replaces a thickness at or below zero; a new node keeps it.
		scene::CBeamSceneNode* drawnBeam = beam;
		scene::CBeamSceneNode* fresh = nullptr;
		if (size > 0.f)
			beam->setSize(size);
		else
			drawnBeam = fresh = Scene.addBeam(start, end, size);

		if (Scene.renderBeam(drawnBeam))
		{
			++drawn;
			for (u32 i = 0; i < scene::beam::BeamVertexCount; ++i)
			{
				const video::S3DVertex& v = drawnBeam->getVertices()[i];
				ASSERT_TRUE(isFinite(v.Pos) && isFinite(v.Normal))
				    << "scene " << n << ", vertex " << i;
			}
		}
		if (fresh)
			fresh->remove();
	}
	EXPECT_GT(drawn, sceneCount / 2) << "most random scenes have a camera frame";
}

} // end anonymous namespace
