// The strip lies across the beam as the window shows it: in windows of every
// shape, for perspective and orthographic cameras, for beams that cross the
// edges of the view and for thick beams sliding out of it. Measured in pixels,
// in double precision, from the camera's own matrices.
#include <gtest/gtest.h>

#include "BeamTestScene.h"
#include "CBeamSceneNode.h"

#include <cmath>
#include <string>
#include <vector>

using namespace irr;
using core::vector3df;

namespace
{

struct SWindowShape
{
	const char* Name;
	u32 Width, Height;
};

constexpr SWindowShape WindowShapes[] = {{"Square", 512, 512}, {"FourByThree", 640, 480},
    {"SixteenByNine", 1280, 720}, {"TwentyOneByNine", 2560, 1080}, {"Portrait", 480, 640}};

enum class EProjection
{
	Perspective,
	Orthographic
};

//! A point of the window in pixels, x to the right, y down, and its depth
//! along the view, positive in front of the camera.
struct SPixel
{
	f64 X, Y, Depth;
};

//! A null device whose window has the given size, with an active camera at
//! the origin looking along +z whose aspect ratio is the window's.
class CShapedScene
{
public:
	CShapedScene(const SWindowShape& shape, EProjection projection)
	    : Device(beamtest::createQuietNullDevice(core::dimension2du(shape.Width, shape.Height))),
	      Smgr(Device->getSceneManager()), Width(shape.Width), Height(shape.Height)
	{
		Camera = Smgr->addCameraSceneNode(nullptr, vector3df(0, 0, 0), vector3df(0, 0, 1));
		const f32 aspect = static_cast<f32>(Width) / static_cast<f32>(Height);
		if (projection == EProjection::Perspective)
		{
			Camera->setNearValue(1.f);
			Camera->setFarValue(1000.f);
			Camera->setFOV(core::PI / 3);
			Camera->setAspectRatio(aspect);
		}
		else
		{
			core::matrix4 ortho;
			ortho.buildProjectionMatrixOrthoLH(40.f * aspect, 40.f, 1.f, 1000.f);
			Camera->setProjectionMatrix(ortho, true);
		}
		beamtest::aimCamera(Camera, vector3df(0, 0, 0), vector3df(0, 0, 1), vector3df(0, 1, 0));
	}
	~CShapedScene() { Device->drop(); }
	CShapedScene(const CShapedScene&) = delete;
	CShapedScene& operator=(const CShapedScene&) = delete;

	//! Draws a beam and returns its vertices; false when it drew nothing.
	bool draw(const vector3df& start, const vector3df& end, f32 size, video::S3DVertex* vertices)
	{
		scene::CBeamSceneNode* beam = beamtest::handToParent(
		    new scene::CBeamSceneNode(Smgr->getRootSceneNode(), Smgr, -1, start, end, size));
		beam->updateAbsolutePosition();
		// The null driver counts what a frame drew when the frame ends.
		video::IVideoDriver* driver = Device->getVideoDriver();
		driver->beginScene(false, false);
		beam->render();
		driver->endScene();
		const bool drew = driver->getPrimitiveCountDrawn() > 0;
		for (u32 i = 0; i < scene::beam::BeamVertexCount; ++i)
			vertices[i] = beam->getVertices()[i];
		beam->remove();
		return drew;
	}

	//! Where q appears in the window, from the camera's matrices in double precision.
	SPixel project(const vector3df& q) const
	{
		const core::matrix4& p = Camera->getProjectionMatrix();
		const core::matrix4& v = Camera->getViewMatrix();
		f64 eye[4];
		for (u32 i = 0; i < 4; ++i)
			eye[i] = v[i] * f64{q.X} + v[i + 4] * f64{q.Y} + v[i + 8] * f64{q.Z} + v[i + 12];
		f64 clip[4];
		for (u32 i = 0; i < 4; ++i)
			clip[i] = p[i] * eye[0] + p[i + 4] * eye[1] + p[i + 8] * eye[2] + p[i + 12] * eye[3];
		return {(clip[0] / clip[3] + 1.0) * 0.5 * Width, (1.0 - clip[1] / clip[3]) * 0.5 * Height,
		    eye[2]};
	}

	IrrlichtDevice* Device;
	scene::ISceneManager* Smgr;
	scene::ICameraSceneNode* Camera = nullptr;
	u32 Width, Height;
};

//! Degrees between the strip's width and the beam as the window shows them,
//! less 90: 0 when the strip lies exactly across the beam.
/** q1 and q2 are two points of the beam in front of the camera, r the strip's
half width (vertex 5 minus vertex 4, halved). q1 + r and q1 - r lie on the
strip's two long sides. */
f64 offRightAngle(
    const CShapedScene& scene, const vector3df& q1, const vector3df& q2, const vector3df& r)
{
	const SPixel a = scene.project(q1);
	const SPixel b = scene.project(q2);
	const SPixel left = scene.project(q1 - r);
	const SPixel right = scene.project(q1 + r);
	const f64 bx = b.X - a.X, by = b.Y - a.Y;
	const f64 wx = right.X - left.X, wy = right.Y - left.Y;
	const f64 cosine = (bx * wx + by * wy) / (std::hypot(bx, by) * std::hypot(wx, wy));
	return std::fabs(std::acos(std::fmax(-1.0, std::fmin(1.0, cosine))) * core::RADTODEG64 - 90.0);
}

vector3df halfWidth(const video::S3DVertex* v)
{
	return (v[5].Pos - v[4].Pos) * 0.5f;
}

//! The part of the beam from start to end that lies in front of the camera
//! (at depth 2 or more), as two points; false when there is none.
bool frontPart(const CShapedScene& scene, const vector3df& start, const vector3df& end,
    vector3df& q1, vector3df& q2)
{
	const f64 wa = scene.project(start).Depth;
	const f64 wb = scene.project(end).Depth;
	constexpr f64 Front = 2.0;
	if (wa < Front && wb < Front)
		return false;
	q1 = start;
	q2 = end;
	if (wa < Front)
		q1 = start + (end - start) * static_cast<f32>((Front - wa) / (wb - wa));
	if (wb < Front)
		q2 = start + (end - start) * static_cast<f32>((Front - wa) / (wb - wa));
	return (q2 - q1).getLength() > 1e-3f;
}

struct SShapeCase
{
	SWindowShape Shape;
	EProjection Projection;
};

void PrintTo(const SShapeCase& c, std::ostream* os)
{
	*os << c.Shape.Name << (c.Projection == EProjection::Perspective ? "Perspective" : "Ortho");
}

class BeamStripInWindowShapes : public ::testing::TestWithParam<SShapeCase>
{
};

// A sweep of beam directions across the screen, each beam starting at one of
// several points of the view, some long enough to leave it on every side,
// some reaching away from the camera or towards it.
TEST_P(BeamStripInWindowShapes, StripIsAtRightAnglesToTheBeamInPixels)
{
	const SShapeCase& c = GetParam();
	CShapedScene scene(c.Shape, c.Projection);
	const vector3df starts[] = {{0, 0, 30}, {-8, 5, 25}, {10, -6, 60}, {3, 9, 15}};
	const f32 lengths[] = {4.f, 40.f, 400.f};
	const f32 depths[] = {0.f, 0.6f, -0.3f};
	f64 worst = 0;
	u32 checked = 0;
	for (const vector3df& start : starts)
		for (u32 k = 0; k < 36; ++k)
			for (const f32 length : lengths)
				for (const f32 depth : depths)
				{
					const f64 angle = k * 10.0 * core::DEGTORAD64;
					const vector3df along(static_cast<f32>(std::cos(angle)),
					    static_cast<f32>(std::sin(angle)), depth);
					const vector3df end = start + along * length;
					video::S3DVertex v[scene::beam::BeamVertexCount];
					ASSERT_TRUE(scene.draw(start, end, 2.f, v));
					vector3df q1, q2;
					if (!frontPart(scene, start, end, q1, q2))
						continue;
					const f64 off = offRightAngle(scene, q1, q2, halfWidth(v));
					worst = std::fmax(worst, off);
					++checked;
					EXPECT_LE(off, 0.1) << "start " << start.X << ", " << start.Y << ", " << start.Z
					                    << ", direction " << k * 10 << " degrees, length " << length
					                    << ", depth " << depth;
				}
	EXPECT_GT(checked, 36u * 4u * 6u);
	RecordProperty("WorstDegreesOffRightAngle", std::to_string(worst));
}

std::vector<SShapeCase> shapeCases()
{
	std::vector<SShapeCase> cases;
	for (const SWindowShape& shape : WindowShapes)
		for (const EProjection projection : {EProjection::Perspective, EProjection::Orthographic})
			cases.push_back({shape, projection});
	return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, BeamStripInWindowShapes, ::testing::ValuesIn(shapeCases()),
    [](const ::testing::TestParamInfo<SShapeCase>& info)
    {
	    return std::string(info.param.Shape.Name) +
	           (info.param.Projection == EProjection::Perspective ? "Perspective" : "Ortho");
    });

// A camera whose aspect ratio is not its window's stretches the picture: the
// strip then still passes through both ends, keeps its half width at right
// angles to the view, and stays finite.
TEST(BeamStripStretchedCamera, PassesThroughBothEndsAcrossTheView)
{
	CShapedScene scene({"Wide", 1280, 720}, EProjection::Perspective);
	scene.Camera->setAspectRatio(1.f);
	beamtest::aimCamera(scene.Camera, vector3df(0, 0, 0), vector3df(0, 0, 1), vector3df(0, 1, 0));
	const vector3df start(-3, -2, 20);
	const vector3df end(5, 4, 35);
	video::S3DVertex v[scene::beam::BeamVertexCount];
	ASSERT_TRUE(scene.draw(start, end, 2.f, v));
	for (const video::S3DVertex& vertex : v)
		EXPECT_TRUE(beamtest::isFinite(vertex.Pos));
	EXPECT_TRUE(beamtest::isNear((v[4].Pos + v[5].Pos) * 0.5f, start));
	EXPECT_TRUE(beamtest::isNear((v[6].Pos + v[7].Pos) * 0.5f, end));
	const vector3df r = halfWidth(v);
	EXPECT_NEAR(r.getLength(), 1.f, 1e-5f);
	EXPECT_NEAR(r.dotProduct(vector3df(0, 0, 1)), 0.f, 1e-6f);
}

// A 16:9 window with a matching camera shows a length at right angles to the
// view as the same number of pixels across as up. The standard camera at the
// origin looks along +z with y up.
TEST(BeamStripInWindowShapesTable, DiagonalStripAsNumbers)
{
	CShapedScene scene({"Wide", 1280, 720}, EProjection::Perspective);
	const vector3df start(0, 0, 20);
	video::S3DVertex v[scene::beam::BeamVertexCount];

	// (5, 5) runs at 45 degrees in pixels, y up: the clockwise angle is 315,
	// so R is T = (0, -1, 0) turned by 315 degrees: (sqrt 1/2, -sqrt 1/2, 0).
	ASSERT_TRUE(scene.draw(start, vector3df(5, 5, 20), 2.f, v));
	const f32 half = std::sqrt(0.5f);
	EXPECT_TRUE(beamtest::isNear(halfWidth(v), vector3df(half, -half, 0)));

	// (16, 9) runs at 45 degrees in normalised device coordinates, but at
	// a = atan(9/16) = 29.36 degrees in pixels: R = (sin a, -cos a, 0), where
	// the angle in normalised coordinates would give (sqrt 1/2, -sqrt 1/2, 0).
	ASSERT_TRUE(scene.draw(start, vector3df(16, 9, 20), 2.f, v));
	const f64 a = std::atan(9.0 / 16.0);
	EXPECT_TRUE(beamtest::isNear(
	    halfWidth(v), vector3df(static_cast<f32>(std::sin(a)), static_cast<f32>(-std::cos(a)), 0)));
}

// ---------------------------------------------------------------------------
// Thick beams sliding out of the view

struct SSlideCase
{
	const char* Name;
	vector3df Start, End; // the beam at the first step, well inside the view
	vector3df Step;       // added to both ends at every step
	f32 Size;
};

void PrintTo(const SSlideCase& c, std::ostream* os)
{
	*os << c.Name;
}

class BeamSlidingOutOfTheView : public ::testing::TestWithParam<SSlideCase>
{
};

// While any part of the beam is in front of the camera, the strip stays across
// the beam as the window shows it, also once the centre line has left the
// view and half the band is still in it.
TEST_P(BeamSlidingOutOfTheView, StripStaysAcrossTheBeam)
{
	const SSlideCase& c = GetParam();
	CShapedScene scene({"FourByThree", 640, 480}, EProjection::Perspective);
	u32 outside = 0;
	for (u32 n = 0; n < 60; ++n)
	{
		const vector3df start = c.Start + c.Step * static_cast<f32>(n);
		const vector3df end = c.End + c.Step * static_cast<f32>(n);
		video::S3DVertex v[scene::beam::BeamVertexCount];
		ASSERT_TRUE(scene.draw(start, end, c.Size, v)) << "step " << n;
		vector3df q1, q2;
		if (!frontPart(scene, start, end, q1, q2))
			continue;
		const SPixel a = scene.project(q1);
		const SPixel b = scene.project(q2);
		const bool lineOutside = (a.X < 0 && b.X < 0) || (a.X > scene.Width && b.X > scene.Width) ||
		                         (a.Y < 0 && b.Y < 0) || (a.Y > scene.Height && b.Y > scene.Height);
		outside += lineOutside ? 1 : 0;
		EXPECT_LE(offRightAngle(scene, q1, q2, halfWidth(v)), 0.5)
		    << "step " << n << (lineOutside ? ", centre line outside the window" : "");
	}
	EXPECT_GT(outside, 3u) << "the slide takes the centre line out of the window";
}

std::vector<SSlideCase> slideCases()
{
	std::vector<SSlideCase> cases;
	const struct
	{
		const char* Side;
		vector3df Start, End, Step;
	} sides[] = {{"Left", {-10, -20, 60}, {10, 20, 90}, {-4, 0, 0}},
	    {"Right", {-10, -20, 60}, {10, 20, 90}, {4, 0, 0}},
	    {"Top", {-25, -5, 60}, {25, 8, 90}, {0, 3, 0}},
	    {"Bottom", {-25, -5, 60}, {25, 8, 90}, {0, -3, 0}},
	    {"NearPlane", {-20, -6, 40}, {15, 9, 70}, {0, 0, -3}}};
	static const char* const names[] = {"LeftThin", "LeftThick", "LeftVeryThick", "RightThin",
	    "RightThick", "RightVeryThick", "TopThin", "TopThick", "TopVeryThick", "BottomThin",
	    "BottomThick", "BottomVeryThick", "NearPlaneThin", "NearPlaneThick", "NearPlaneVeryThick"};
	u32 name = 0;
	for (const auto& side : sides)
		for (const f32 size : {2.f, 10.f, 30.f})
			cases.push_back({names[name++], side.Start, side.End, side.Step, size});
	return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, BeamSlidingOutOfTheView, ::testing::ValuesIn(slideCases()),
    [](const ::testing::TestParamInfo<SSlideCase>& info) { return std::string(info.param.Name); });

} // end anonymous namespace
