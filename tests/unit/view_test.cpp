// The views games draw beyond the plain window: cameras looking along their up
// vector, rolled by a view-matrix affector, stretched and offset viewports,
// render targets and orthographic cameras looking down. The strip must lie
// across the beam as the picture shows it, measured in the picture's pixels
// from the camera's own matrices in double precision, and every triangle
// must keep its winding on the screen.
#include <gtest/gtest.h>

#include "BeamGeometry.h"
#include "BeamTestScene.h"
#include "CBeamChainSceneNode.h"
#include "CBeamSceneNode.h"
#include "CRecordingVideoDriver.h"

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>

using namespace irr;
using core::vector3df;

namespace
{

constexpr u32 WindowWidth = 640;
constexpr u32 WindowHeight = 480;

struct SViewCase
{
	const char* Name;
	vector3df Position, Target, Up;
	//! Degrees of roll of the view-matrix affector about the world's z.
	f32 Roll;
	//! The camera's aspect ratio; 0 for an orthographic camera looking down.
	f32 Aspect;
	//! The viewport, in the 640 x 480 window.
	core::rect<s32> Viewport;
};

void PrintTo(const SViewCase& c, std::ostream* os)
{
	*os << c.Name;
}

const core::rect<s32> WholeWindow(0, 0, WindowWidth, WindowHeight);

const SViewCase ViewCases[] = {
    {"Ordinary", {0, 0, -50}, {0, 0, 0}, {0, 1, 0}, 0.f, 4.f / 3.f, WholeWindow},
    {"DownDefaultUp", {0, 50, 0}, {0, 0, 0}, {0, 1, 0}, 0.f, 4.f / 3.f, WholeWindow},
    {"UpDefaultUp", {0, -50, 0}, {0, 0, 0}, {0, 1, 0}, 0.f, 4.f / 3.f, WholeWindow},
    {"Rolled", {0, 0, -50}, {0, 0, 0}, {0, 1, 0}, 30.f, 4.f / 3.f, WholeWindow},
    // The affector turns the world about its z before the look-at: off the
    // axis it turns the view direction too.
    {"RolledOffAxis", {20, 10, -50}, {0, 0, 0}, {0, 1, 0}, 30.f, 4.f / 3.f, WholeWindow},
    {"StretchedViewport", {0, 0, -50}, {0, 0, 0}, {0, 1, 0}, 0.f, 4.f / 3.f, {20, 190, 620, 290}},
    {"OffsetViewport", {0, 0, -50}, {0, 0, 0}, {0, 1, 0}, 0.f, 4.f / 3.f, {320, 240, 640, 480}},
    {"OrthoDown", {0, 50, 0}, {0, 0, 0}, {0, 1, 0}, 0.f, 0.f, WholeWindow},
    {"Mirrored", {0, 0, -50}, {0, 0, 0}, {0, 1, 0}, 0.f, -4.f / 3.f, WholeWindow}};

//! A driver whose render target and viewport are what a test says.
class CTargetDriver : public video::CRecordingVideoDriver
{
public:
	using CRecordingVideoDriver::CRecordingVideoDriver;
	const core::dimension2d<u32>& getCurrentRenderTargetSize() const override { return Target; }
	const core::rect<s32>& getViewPort() const override { return Viewport; }

	core::dimension2d<u32> Target;
	core::rect<s32> Viewport;
};

//! A point of the picture in pixels, x to the right, y up, and its w.
struct SPicturePoint
{
	f64 X, Y, W;
};

class BeamInEveryView : public ::testing::TestWithParam<SViewCase>
{
protected:
	BeamInEveryView()
	    : Device(beamtest::createQuietNullDevice(core::dimension2du(WindowWidth, WindowHeight))),
	      Driver(new CTargetDriver(Device->getVideoDriver())),
	      Smgr(scene::createSceneManager(Driver, Device->getFileSystem(),
	          Device->getCursorControl(), Device->getGUIEnvironment()))
	{
		const SViewCase& c = GetParam();
		// The null driver keeps no viewport of its own.
		Driver->Target = core::dimension2d<u32>(WindowWidth, WindowHeight);
		Driver->Viewport = c.Viewport;
		Camera = Smgr->addCameraSceneNode();
		if (c.Aspect != 0.f)
			Camera->setAspectRatio(c.Aspect);
		else
		{
			core::matrix4 ortho;
			ortho.buildProjectionMatrixOrthoLH(80.f, 60.f, 1.f, 1000.f);
			Camera->setProjectionMatrix(ortho, true);
		}
		core::matrix4 roll;
		roll.setRotationDegrees(vector3df(0, 0, c.Roll));
		Camera->setViewMatrixAffector(roll);
		beamtest::aimCamera(Camera, c.Position, c.Target, c.Up);
	}
	~BeamInEveryView() override
	{
		Smgr->drop();
		Driver->drop();
		Device->drop();
	}

	//! Where q appears in the picture, from the camera's matrices.
	SPicturePoint project(const vector3df& q) const
	{
		const core::matrix4 m = Camera->getProjectionMatrix() * Camera->getViewMatrix();
		f64 h[4];
		for (u32 i = 0; i < 4; ++i)
			h[i] = m[i] * f64{q.X} + m[i + 4] * f64{q.Y} + m[i + 8] * f64{q.Z} + m[i + 12];
		const core::rect<s32>& viewport = GetParam().Viewport;
		return {h[0] / h[3] * 0.5 * viewport.getWidth(), h[1] / h[3] * 0.5 * viewport.getHeight(),
		    h[3]};
	}

	IrrlichtDevice* Device;
	CTargetDriver* Driver;
	scene::ISceneManager* Smgr;
	scene::ICameraSceneNode* Camera = nullptr;
};

//! Twice the signed area of the triangle a, b, c: negative when it runs
//! clockwise (y up).
f64 turn(const SPicturePoint& a, const SPicturePoint& b, const SPicturePoint& c)
{
	return (b.X - a.X) * (c.Y - a.Y) - (b.Y - a.Y) * (c.X - a.X);
}

// Beams in every direction across the view, around the point the camera
// looks at: the strip's end edge at right angles to the beam in the
// picture's pixels, a half width of 1 at right angles to the view, the caps
// at one depth, and all six triangles clockwise.
TEST_P(BeamInEveryView, StripAcrossTheBeamAndTrianglesClockwise)
{
	const SViewCase& c = GetParam();
	const f32* view = Camera->getViewMatrix().pointer();
	const vector3df right(view[0], view[4], view[8]);
	const vector3df up(view[1], view[5], view[9]);
	const vector3df depth(view[2], view[6], view[10]);
	scene::CBeamSceneNode* beam = beamtest::handToParent(
	    new scene::CBeamSceneNode(Smgr->getRootSceneNode(), Smgr, -1, c.Target, c.Target, 2.f));
	f64 worst = 0.0;
	for (u32 k = 0; k < 24; ++k)
	{
		SCOPED_TRACE("direction " + std::to_string(k * 15) + " degrees");
		const f32 angle = static_cast<f32>(k * 15.0 * core::DEGTORAD64);
		const vector3df start = c.Target - (right + up) * 2.f;
		const vector3df end = start + (right * std::cos(angle) + up * std::sin(angle)) * 12.f +
		                      depth * (k % 3 == 0 ? 6.f : 0.f);
		beam->setLine(start, end);
		beam->updateAbsolutePosition();
		Driver->clear();
		beam->render();
		ASSERT_EQ(Driver->getCalls().size(), 3u) << "the transform, the material and the beam";
		const video::S3DVertex* v = beam->getVertices();

		const SPicturePoint a = project(start);
		const SPicturePoint b = project(end);
		const SPicturePoint edge0 = project(v[4].Pos);
		const SPicturePoint edge1 = project(v[5].Pos);
		const f64 bx = b.X - a.X, by = b.Y - a.Y;
		const f64 ex = edge1.X - edge0.X, ey = edge1.Y - edge0.Y;
		const f64 cosine = (bx * ex + by * ey) / (std::hypot(bx, by) * std::hypot(ex, ey));
		const f64 off = std::fabs(std::acos(cosine) * core::RADTODEG64 - 90.0);
		worst = std::fmax(worst, off);
		EXPECT_LE(off, 0.05);

		const vector3df half = (v[5].Pos - v[4].Pos) * 0.5f;
		EXPECT_NEAR(half.getLength(), 1.f, 1e-5f);
		EXPECT_NEAR(half.dotProduct(depth), 0.f, 1e-5f);
		for (u32 i = 1; i < 4; ++i)
		{
			EXPECT_NEAR(v[i].Pos.dotProduct(depth), v[0].Pos.dotProduct(depth), 1e-4f);
			EXPECT_NEAR(v[8 + i].Pos.dotProduct(depth), v[8].Pos.dotProduct(depth), 1e-4f);
		}
		for (u32 t = 0; t < scene::beam::BeamIndexCount; t += 3)
		{
			const u16* i = scene::beam::BeamIndices + t;
			EXPECT_LT(turn(project(v[i[0]].Pos), project(v[i[1]].Pos), project(v[i[2]].Pos)), 0.0)
			    << "triangle " << t / 3;
		}
	}
	RecordProperty("WorstDegreesOffRightAngle", std::to_string(worst));
}

//! Distance in the picture from p to the line through a and b.
f64 distanceToLine(const SPicturePoint& p, const SPicturePoint& a, const SPicturePoint& b)
{
	return std::fabs(turn(a, b, p)) / std::hypot(b.X - a.X, b.Y - a.Y);
}

// A chain bent at its middle point, every way round: the edge vertices there
// lie where the two segments' edges meet in the picture, stretched or not,
// so that each segment keeps its width up to the join.
TEST_P(BeamInEveryView, ChainEdgesMeetAtTheJoin)
{
	const SViewCase& c = GetParam();
	const f32* view = Camera->getViewMatrix().pointer();
	const vector3df right(view[0], view[4], view[8]);
	const vector3df up(view[1], view[5], view[9]);
	auto* chain =
	    beamtest::handToParent(new scene::CBeamChainSceneNode(Smgr->getRootSceneNode(), Smgr, -1));
	chain->updateAbsolutePosition();
	for (u32 k = 0; k < 12; ++k)
	{
		SCOPED_TRACE("bend at " + std::to_string(k * 30) + " degrees");
		const f32 angle = static_cast<f32>(k * 30.0 * core::DEGTORAD64);
		const vector3df middle = c.Target;
		const vector3df first = middle - right * 10.f;
		const vector3df last = middle + (right * std::cos(angle) + up * std::sin(angle)) * 8.f;
		chain->clear();
		chain->addPoint(first, 2.f);
		chain->addPoint(middle, 2.f);
		chain->addPoint(last, 2.f);
		Driver->clear();
		chain->render();
		if (k == 0 || k == 6)
			continue; // straight on, or straight back: no join to meet
		const video::S3DVertex* v = chain->getVertices();
		for (u32 side = 0; side < 2; ++side)
		{
			// The edge on this side: its vertex at each point is 4 + 2 i + side.
			const SPicturePoint a = project(v[4 + side].Pos);
			const SPicturePoint join = project(v[6 + side].Pos);
			const SPicturePoint b = project(v[8 + side].Pos);
			// Each segment's edge runs along the segment in the picture.
			const SPicturePoint p0 = project(first);
			const SPicturePoint p1 = project(middle);
			const SPicturePoint p2 = project(last);
			const SPicturePoint alongFirst{a.X + p1.X - p0.X, a.Y + p1.Y - p0.Y, 1.0};
			const SPicturePoint alongLast{b.X + p1.X - p2.X, b.Y + p1.Y - p2.Y, 1.0};
			if (k == 5 || k == 7)
				continue; // sharper than the mitre's limit
			EXPECT_LT(distanceToLine(join, a, alongFirst), 0.01) << "side " << side;
			EXPECT_LT(distanceToLine(join, b, alongLast), 0.01) << "side " << side;
		}
	}
}

INSTANTIATE_TEST_SUITE_P(Views, BeamInEveryView, ::testing::ValuesIn(ViewCases),
    [](const ::testing::TestParamInfo<SViewCase>& info) { return std::string(info.param.Name); });

// ---------------------------------------------------------------------------
// The picture's size

TEST(BeamPictureSize, TheViewportOrTheRenderTargetDrawnInto)
{
	IrrlichtDevice* device = beamtest::createQuietNullDevice(core::dimension2du(640, 480));
	CTargetDriver* driver = new CTargetDriver(device->getVideoDriver());
	const struct
	{
		const char* Name;
		core::dimension2d<u32> Target;
		core::rect<s32> Viewport;
		core::dimension2d<u32> Picture;
	} cases[] = {
	    {"Window", {640, 480}, {0, 0, 640, 480}, {640, 480}},
	    {"SplitScreenQuarter", {640, 480}, {320, 240, 640, 480}, {320, 240}},
	    {"StretchedStrip", {640, 480}, {20, 190, 620, 290}, {600, 100}},
	    // setRenderTarget keeps the window's viewport and draws into the whole target.
	    {"SmallTarget", {256, 256}, {0, 0, 640, 480}, {256, 256}},
	    {"WideTarget", {512, 128}, {0, 0, 640, 480}, {512, 128}},
	    {"LargeTarget", {1024, 1024}, {0, 0, 640, 480}, {1024, 1024}},
	    {"TargetKeepsASplitViewport", {512, 128}, {320, 240, 640, 480}, {512, 128}},
	    // A viewport set within the target.
	    {"ViewportWithinTarget", {512, 128}, {0, 0, 256, 64}, {256, 64}},
	    {"ViewportWithinLargeTarget", {1024, 1024}, {512, 0, 1024, 512}, {512, 512}},
	    {"EmptyViewport", {640, 480}, {10, 10, 10, 10}, {0, 0}},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.Name);
		driver->Target = c.Target;
		driver->Viewport = c.Viewport;
		EXPECT_EQ(scene::beam::getPictureSize(*driver), c.Picture);
	}
	driver->drop();
	device->drop();
}

// ---------------------------------------------------------------------------
// One view for every beam node that a camera draws into a picture

//! The bits of a vector's three floats.
std::array<u32, 3> bitsOf(const vector3df& v)
{
	std::array<u32, 3> bits;
	std::memcpy(bits.data(), &v.X, sizeof(u32));
	std::memcpy(bits.data() + 1, &v.Y, sizeof(u32));
	std::memcpy(bits.data() + 2, &v.Z, sizeof(u32));
	return bits;
}

// Whatever changes between two renders, even within one frame (the camera,
// its matrices, the viewport, the render target, the active camera), the
// beam's vertices are those of a view built afresh for that render.
TEST(BeamViewWithinAFrame, FollowsEveryChangeOfTheCameraAndThePicture)
{
	IrrlichtDevice* device = beamtest::createQuietNullDevice(core::dimension2du(640, 480));
	CTargetDriver* driver = new CTargetDriver(device->getVideoDriver());
	scene::ISceneManager* smgr = scene::createSceneManager(
	    driver, device->getFileSystem(), device->getCursorControl(), device->getGUIEnvironment());
	driver->Target = core::dimension2d<u32>(640, 480);
	driver->Viewport = WholeWindow;
	scene::ICameraSceneNode* camera = smgr->addCameraSceneNode();
	beamtest::aimCamera(camera, {0, 0, -50}, {0, 0, 0}, {0, 1, 0});
	const vector3df start(-10, -3, 5);
	const vector3df end(12, 4, -2);
	auto* beam = new scene::CBeamSceneNode(smgr->getRootSceneNode(), smgr, -1, start, end, 2.f);
	beam->updateAbsolutePosition();

	const auto expectFreshView = [&]
	{
		scene::ICameraSceneNode* active = smgr->getActiveCamera();
		scene::beam::SBeamView view;
		ASSERT_TRUE(
		    scene::beam::buildBeamView(*active, scene::beam::getPictureSize(*driver), view));
		scene::beam::SBeamEnds ends;
		ends.Start = start;
		ends.End = end;
		ends.StartSize = ends.EndSize = 2.f;
		video::S3DVertex expected[scene::beam::BeamVertexCount];
		ASSERT_TRUE(scene::beam::buildBeam(view, ends, expected));
		beam->render();
		const video::S3DVertex* v = beam->getVertices();
		for (u32 i = 0; i < scene::beam::BeamVertexCount; ++i)
		{
			SCOPED_TRACE(i);
			EXPECT_EQ(bitsOf(v[i].Pos), bitsOf(expected[i].Pos));
			EXPECT_EQ(bitsOf(v[i].Normal), bitsOf(expected[i].Normal));
		}
	};
	const vector3df firstStrip = [&]
	{
		beam->render();
		return beam->getVertices()[4].Pos;
	}();
	const struct
	{
		const char* Name;
		std::function<void()> Change;
	} steps[] = {
	    {"Unchanged", [] {}},
	    {"CameraMoved",
	        [&] {
		        beamtest::aimCamera(camera, {30, 20, -40}, {0, 0, 0}, {0, 1, 0});
	        }},
	    {"FieldOfView", [&] { camera->setFOV(0.6f); }},
	    {"AspectRatio", [&] { camera->setAspectRatio(2.f); }},
	    {"SplitScreenViewport", [&] { driver->Viewport = core::rect<s32>(320, 0, 640, 480); }},
	    {"StretchedViewport", [&] { driver->Viewport = core::rect<s32>(20, 190, 620, 290); }},
	    {"RenderTarget",
	        [&]
	        {
		        driver->Target = core::dimension2d<u32>(128, 512);
		        driver->Viewport = WholeWindow;
	        }},
	    {"OtherCamera",
	        [&]
	        {
		        scene::ICameraSceneNode* other = smgr->addCameraSceneNode();
		        beamtest::aimCamera(other, {0, 40, -10}, {0, 0, 0}, {0, 0, 1});
		        smgr->setActiveCamera(other);
	        }},
	    {"FirstCameraAgain",
	        [&]
	        {
		        smgr->setActiveCamera(camera);
		        beamtest::aimCamera(camera, {0, 0, -50}, {0, 0, 0}, {0, 1, 0});
		        camera->setFOV(core::PI / 2.5f);
		        camera->setAspectRatio(4.f / 3.f);
		        driver->Target = core::dimension2d<u32>(640, 480);
		        driver->Viewport = WholeWindow;
	        }},
	};
	for (const auto& step : steps)
	{
		SCOPED_TRACE(step.Name);
		step.Change();
		expectFreshView();
	}
	// Back where it started, the strip is where it was at first.
	EXPECT_EQ(beam->getVertices()[4].Pos, firstStrip);

	beam->remove();
	beam->drop();
	smgr->drop();
	driver->drop();
	device->drop();
}

} // end anonymous namespace
