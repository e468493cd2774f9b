// The views games draw, in a real window: a camera looking straight down with
// the default up vector, a camera rolled by a view-matrix affector, render
// targets of 256 x 256 and 512 x 128, a 600 x 100 viewport whose camera keeps
// its 4:3 aspect, a 320 x 240 viewport at an offset and an orthographic camera
// looking down. In each, every node that draws beams (the beam node, a set,
// chains of two and of three points, a trail) draws a strip at 30 degrees
// across the picture without caps, and the picture is measured: the strip's
// end edge at right angles to the beam, and its width as the projection gives
// the thickness across the beam. Each picture is compared with its reference.
//
// The measured angle and width of every case are printed, a line each.
#include "RenderHarness.h"

#include "CBeamChainSceneNode.h"
#include "CBeamSceneNode.h"
#include "CBeamSetSceneNode.h"
#include "CBeamTrailSceneNode.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace beamrender;

namespace
{

constexpr u32 WindowWidth = 640;
constexpr u32 WindowHeight = 480;

//! The strip's width on the screen, in pixels, that each case asks for.
constexpr f64 StripPixels = 32.0;

//! The strip's direction on the screen, degrees anticlockwise from +x.
constexpr f64 StripDegrees = 30.0;

struct SView
{
	const char* Name;
	core::vector3df Position, Target, Up;
	//! Degrees of roll of the view-matrix affector.
	f32 Roll;
	//! The camera's aspect ratio; 0 for an orthographic camera of 80 x 60 units.
	f32 Aspect;
	//! The viewport in the window; an empty one leaves the whole window.
	core::rect<s32> Viewport;
	//! The render target's size; 0 x 0 draws into the window.
	core::dimension2d<u32> TargetSize;
};

const core::rect<s32> NoViewport(0, 0, 0, 0);
const core::dimension2d<u32> NoTarget(0, 0);

const SView Views[] = {
    {"DownDefaultUp", {0, 50, 0}, {0, 0, 0}, {0, 1, 0}, 0.f, 4.f / 3.f, NoViewport, NoTarget},
    {"Rolled", {0, 0, -50}, {0, 0, 0}, {0, 1, 0}, 30.f, 4.f / 3.f, NoViewport, NoTarget},
    {"Target256", {10, 20, -50}, {0, 0, 0}, {0, 1, 0}, 0.f, 1.f, NoViewport, {256, 256}},
    {"Target512x128", {10, 20, -50}, {0, 0, 0}, {0, 1, 0}, 0.f, 4.f, NoViewport, {512, 128}},
    {"Stretched600x100", {0, 0, -50}, {0, 0, 0}, {0, 1, 0}, 0.f, 4.f / 3.f, {20, 190, 620, 290},
        NoTarget},
    {"Offset320x240", {0, 0, -50}, {0, 0, 0}, {0, 1, 0}, 0.f, 4.f / 3.f, {320, 240, 640, 480},
        NoTarget},
    {"OrthoDown", {0, 50, 0}, {0, 0, 0}, {0, 1, 0}, 0.f, 0.f, NoViewport, NoTarget}};

enum class ENode
{
	Beam,
	Set,
	ChainOfTwo,
	ChainOfThree,
	Trail,
	//! The beam node with its thickness in pixels.
	BeamInPixels
};

const struct
{
	ENode Node;
	const char* Name;
} Nodes[] = {{ENode::Beam, "Beam"}, {ENode::Set, "Set"}, {ENode::ChainOfTwo, "ChainOfTwo"},
    {ENode::ChainOfThree, "ChainOfThree"}, {ENode::Trail, "Trail"},
    {ENode::BeamInPixels, "BeamInPixels"}};

void PrintTo(ENode node, std::ostream* os)
{
	*os << Nodes[static_cast<int>(node)].Name;
}

struct SCase
{
	SView View;
	ENode Node;
	std::string Name;
};

void PrintTo(const SCase& c, std::ostream* os)
{
	*os << c.Name;
}

//! A point of the picture in pixels, x to the right, y upwards.
struct SPoint
{
	f64 X, Y;
};

SPoint operator+(SPoint a, SPoint b)
{
	return {a.X + b.X, a.Y + b.Y};
}

SPoint operator*(SPoint a, f64 k)
{
	return {a.X * k, a.Y * k};
}

//! What a picture shows of a strip from a to b (the first segment of a chain).
struct SMeasure
{
	//! Degrees between the strip's end edge at a and the beam; NaN without an edge.
	f64 Angle = NAN;
	//! Width across the beam in pixels: the pixels drawn along the middle of
	//! the segment over its length.
	f64 Width = 0.0;
};

//! Measures the strip from a to b in a picture whose undrawn pixels are the clear colour.
/** The end edge comes from the pixels of the strip's end at a, from the edge
s = k t to the cut s = width / 2 (s along the beam from a, t across it): s is
spread evenly between the two at every t, so the covariance of s and t is
k / 2 times the variance of t. Every pixel of the end counts, each with a
short lever, so that no single pixel step moves the fit by much. */
SMeasure measureStrip(const SImage& picture, SPoint a, SPoint b, f64 width)
{
	const f64 length = std::hypot(b.X - a.X, b.Y - a.Y);
	const SPoint u{(b.X - a.X) / length, (b.Y - a.Y) / length};
	const SPoint n{-u.Y, u.X};
	u32 middle = 0;
	f64 count = 0, sumS = 0, sumT = 0, sumST = 0, sumTT = 0;
	for (u32 y = 0; y < picture.Height; ++y)
		for (u32 x = 0; x < picture.Width; ++x)
		{
			if (picture.isClear(x, y))
				continue;
			const SPoint p{x + 0.5 - a.X, picture.Height - (y + 0.5) - a.Y};
			const f64 s = p.X * u.X + p.Y * u.Y;
			const f64 t = p.X * n.X + p.Y * n.Y;
			if (s >= 0.25 * length && s < 0.6 * length)
				++middle;
			if (s < 0.5 * width)
			{
				++count;
				sumS += s;
				sumT += t;
				sumST += s * t;
				sumTT += t * t;
			}
		}
	SMeasure measure;
	measure.Width = middle / (0.35 * length);
	if (count < 3)
		return measure;
	const f64 varianceT = sumTT / count - (sumT / count) * (sumT / count);
	const f64 k = 2.0 * (sumST / count - sumS / count * (sumT / count)) / varianceT;
	if (varianceT > 0.5)
		measure.Angle = 90.0 - std::atan(k) * core::RADTODEG64;
	return measure;
}

class ViewRender : public ::testing::TestWithParam<SCase>
{
protected:
	void SetUp() override { ASSERT_NE(Window, nullptr) << "no OpenGL window"; }

	void TearDown() override
	{
		if (Target)
			Window->driver()->removeTexture(Target);
		Window->driver()->setViewPort(core::rect<s32>(0, 0, WindowWidth, WindowHeight));
	}

	//! Clears the scene and sets up the view's camera.
	void setView(const SView& view)
	{
		scene::ISceneManager* smgr = Window->device()->getSceneManager();
		smgr->clear();
		Camera = smgr->addCameraSceneNode(nullptr, view.Position, view.Target, -1, true);
		Camera->setUpVector(view.Up);
		if (view.Aspect > 0.f)
			Camera->setAspectRatio(view.Aspect);
		else
		{
			core::matrix4 ortho;
			ortho.buildProjectionMatrixOrthoLH(80.f, 60.f, 1.f, 1000.f);
			Camera->setProjectionMatrix(ortho, true);
		}
		core::matrix4 roll;
		roll.setRotationDegrees(core::vector3df(0, 0, view.Roll));
		Camera->setViewMatrixAffector(roll);
		Camera->updateAbsolutePosition();
		Camera->render(); // the engine's camera builds its matrices as it is drawn

		Picture = view.TargetSize;
		if (view.TargetSize.Width > 0)
			Target = Window->driver()->addRenderTargetTexture(view.TargetSize, "view target");
		else if (view.Viewport.getArea() > 0)
			Picture = core::dimension2d<u32>(view.Viewport.getWidth(), view.Viewport.getHeight());
		else
			Picture = core::dimension2d<u32>(WindowWidth, WindowHeight);
		ViewProjection = Camera->getProjectionMatrix() * Camera->getViewMatrix();
		const core::vector3df target = view.Target;
		ViewProjection.transformVect(TargetClip, target);
	}

	//! The world point at the depth of the camera's target that the picture
	//! shows at p (pixels from its lower left corner).
	core::vector3df unproject(SPoint p) const
	{
		const f32 w = TargetClip[3];
		const f32 clip[4] = {static_cast<f32>((p.X / Picture.Width * 2.0 - 1.0) * w),
		    static_cast<f32>((p.Y / Picture.Height * 2.0 - 1.0) * w), TargetClip[2], w};
		core::matrix4 inverse;
		EXPECT_TRUE(ViewProjection.getInverse(inverse));
		f32 world[4];
		for (u32 i = 0; i < 4; ++i)
			world[i] = inverse[i] * clip[0] + inverse[i + 4] * clip[1] + inverse[i + 8] * clip[2] +
			           inverse[i + 12] * clip[3];
		return core::vector3df(world[0], world[1], world[2]) / world[3];
	}

	//! The strip's width in pixels across the beam for a thickness of 1: a
	//! unit length of the view's plane that shows across the beam (direction
	//! u in pixels) as the projection scales the view's x and y.
	f64 pixelsPerUnit(SPoint u) const
	{
		const f32* p = Camera->getProjectionMatrix().pointer();
		const f64 w = TargetClip[3];
		const f64 sx = std::fabs(f64{p[0]}) * Picture.Width * 0.5 / w;
		const f64 sy = std::fabs(f64{p[5]}) * Picture.Height * 0.5 / w;
		const SPoint n{-u.Y, u.X};
		return 1.0 / std::hypot(n.X / sx, n.Y / sy);
	}

	//! Draws one frame of the scene into the view's picture and reads it back.
	SImage drawPicture(const SView& view)
	{
		video::IVideoDriver* driver = Window->driver();
		Window->device()->run();
		driver->beginScene(true, true, ClearColour);
		if (Target)
			driver->setRenderTarget(Target, true, true, ClearColour);
		else if (view.Viewport.getArea() > 0)
			driver->setViewPort(view.Viewport);
		Window->device()->getSceneManager()->drawAll();

		// The render target's frame buffer while it is set; the viewport's
		// part of the window otherwise.
		const s32 left =
		    Target || view.Viewport.getArea() == 0 ? 0 : view.Viewport.UpperLeftCorner.X;
		const s32 bottom = Target || view.Viewport.getArea() == 0
		                       ? 0
		                       : static_cast<s32>(WindowHeight) - view.Viewport.LowerRightCorner.Y;
		SImage image;
		image.Width = Picture.Width;
		image.Height = Picture.Height;
		image.Rgb.resize(static_cast<size_t>(image.Width) * image.Height * 3);
		std::vector<u8> rows(image.Rgb.size());
		glFinish();
		glPixelStorei(GL_PACK_ALIGNMENT, 1);
		glReadPixels(left, bottom, static_cast<GLsizei>(image.Width),
		    static_cast<GLsizei>(image.Height), GL_RGB, GL_UNSIGNED_BYTE, rows.data());
		const size_t stride = static_cast<size_t>(image.Width) * 3;
		for (u32 y = 0; y < image.Height; ++y) // OpenGL's rows run from the bottom up
			std::memcpy(&image.Rgb[y * stride], &rows[(image.Height - 1 - y) * stride], stride);
		if (Target)
			driver->setRenderTarget(nullptr, false, false);
		driver->endScene();
		return image;
	}

	scene::ICameraSceneNode* Camera = nullptr;
	video::ITexture* Target = nullptr;
	core::dimension2d<u32> Picture;
	core::matrix4 ViewProjection;
	f32 TargetClip[4] = {};
};

//! White and solid: the strip's pixels are exactly those its triangles cover.
void makePlain(scene::ISceneNode* node, scene::CBeamLookSettings& look)
{
	node->setMaterialType(video::EMT_SOLID);
	node->setMaterialFlag(video::EMF_LIGHTING, false);
	look.setCaps(false);
}

//! Adds the node that draws a plain strip through the points (the first
//! and last, or every one for a chain of three) under the root.
/** Returns the engine's clock when the node holds it (a trail, flown along
its path); the caller lets it go after drawing. */
ITimer* addStrip(ENode node, const std::vector<core::vector3df>& points, f32 size)
{
	scene::ISceneManager* smgr = Window->device()->getSceneManager();
	scene::ISceneNode* root = smgr->getRootSceneNode();
	const core::vector3df& start = points.front();
	const core::vector3df& end = points.back();
	switch (node)
	{
	case ENode::Beam:
	case ENode::BeamInPixels:
	{
		auto* beam = new scene::CBeamSceneNode(root, smgr, 1, start, end, size);
		makePlain(beam, *beam);
		beam->setSizeInPixels(node == ENode::BeamInPixels);
		beam->drop();
		return nullptr;
	}
	case ENode::Set:
	{
		auto* set = new scene::CBeamSetSceneNode(root, smgr, 1);
		makePlain(set, *set);
		set->addBeam(start, end, size);
		set->drop();
		return nullptr;
	}
	case ENode::ChainOfTwo:
	case ENode::ChainOfThree:
	{
		auto* chain = new scene::CBeamChainSceneNode(root, smgr, 1);
		makePlain(chain, *chain);
		for (const core::vector3df& p : points)
			chain->addPoint(p, size);
		chain->drop();
		return nullptr;
	}
	case ENode::Trail:
		break;
	}
	// A node flown from start to end with the clock held: the trail lies
	// along its path, as thick at the head as at the tail.
	scene::ISceneNode* ship = smgr->addEmptySceneNode();
	auto* trail = new scene::CBeamTrailSceneNode(root, smgr, ship, 1);
	makePlain(trail, *trail);
	trail->setSegmentLength((end - start).getLength() / 16.f);
	trail->setLifetime(100000);
	trail->setSize(size, size);
	ITimer* timer = Window->device()->getTimer();
	timer->stop();
	for (u32 step = 0; step <= 32; ++step)
	{
		timer->setTime(step * 10);
		ship->setPosition(start + (end - start) * (static_cast<f32>(step) / 32.f));
		root->OnAnimate(step * 10);
	}
	trail->drop();
	return timer;
}

TEST_P(ViewRender, StripAcrossTheBeamAsWideAsTheProjectionGives)
{
	const SCase& c = GetParam();
	setView(c.View);
	const SPoint centre{Picture.Width * 0.5, Picture.Height * 0.5};
	const f64 length = 0.5 * std::fmin(Picture.Width, 2.0 * Picture.Height);
	const f64 angle = StripDegrees * core::DEGTORAD64;
	const SPoint u{std::cos(angle), std::sin(angle)};
	const SPoint a = centre + u * (-0.5 * length);
	const SPoint b = centre + u * (0.5 * length);
	// In pixels, a thickness is pixels of the picture's height: across the
	// beam as many as a length of the view's plane that shows that high.
	const bool inPixels = c.Node == ENode::BeamInPixels;
	const f32 size = static_cast<f32>(inPixels ? StripPixels : StripPixels / pixelsPerUnit(u));
	const f64 width =
	    inPixels ? StripPixels * pixelsPerUnit(u) / pixelsPerUnit({1.0, 0.0}) : StripPixels;
	const core::vector3df start = unproject(a);
	const core::vector3df end = unproject(b);

	SPoint measuredEnd = b;
	std::vector<core::vector3df> points{start, end};
	if (c.Node == ENode::ChainOfThree)
	{
		// Bent by 60 degrees two thirds of the way along.
		measuredEnd = centre + u * (length / 6.0);
		const f64 bent = (StripDegrees - 60.0) * core::DEGTORAD64;
		const SPoint last = measuredEnd + SPoint{std::cos(bent), std::sin(bent)} * (length / 3.0);
		points = {start, unproject(measuredEnd), unproject(last)};
	}
	ITimer* heldClock = addStrip(c.Node, points, size);

	const SImage picture = drawPicture(c.View); // animates once more at the same time
	if (heldClock)
		heldClock->start();
	const SMeasure m = measureStrip(picture, a, measuredEnd, width);
	std::printf("view %-18s %-13s end edge %7.2f degrees, width %6.2f px of %5.2f\n", c.View.Name,
	    c.Name.substr(c.Name.find('_') + 1).c_str(), m.Angle, m.Width, width);
	EXPECT_NEAR(m.Angle, 90.0, 1.0);
	EXPECT_NEAR(m.Width / width, 1.0, 0.05);
	EXPECT_TRUE(matchesReference(Window->driver(), std::string("view-") + c.Name, picture));
}

std::vector<SCase> cases()
{
	std::vector<SCase> all;
	for (const SView& view : Views)
		for (const auto& node : Nodes)
			all.push_back({view, node.Node, std::string(view.Name) + "_" + node.Name});
	return all;
}

INSTANTIATE_TEST_SUITE_P(Views, ViewRender, ::testing::ValuesIn(cases()),
    [](const ::testing::TestParamInfo<SCase>& info) { return info.param.Name; });

// ---------------------------------------------------------------------------
// Solid beams among solid nodes

class SolidRender : public ::testing::TestWithParam<ENode>
{
protected:
	void SetUp() override { ASSERT_NE(Window, nullptr) << "no OpenGL window"; }

	//! The pixels of one frame drawn white: the beam's, the rest of the scene
	//! being red and the clear colour.
	static u32 countWhite(const SImage& frame)
	{
		u32 count = 0;
		for (u32 y = 0; y < frame.Height; ++y)
			for (u32 x = 0; x < frame.Width; ++x)
				count += frame.hasColour(x, y, 255, 255, 255) ? 1 : 0;
		return count;
	}

	//! Draws a solid beam from start to end, beside a solid red cube of side
	//! 20 at (0, 0, 60) added after it when cube is true.
	static u32 drawBeam(
	    ENode node, const core::vector3df& start, const core::vector3df& end, bool cube)
	{
		Window->setCamera(); // at the origin, looking along +z
		ITimer* heldClock = addStrip(node, {start, end}, 3.f);
		scene::ISceneManager* smgr = Window->device()->getSceneManager();
		if (cube)
		{
			scene::IMeshSceneNode* box =
			    smgr->addCubeSceneNode(20.f, nullptr, -1, core::vector3df(0, 0, 60));
			box->setMaterialFlag(video::EMF_LIGHTING, false);
			// Textured, so that the engine's solid list, which it sorts by
			// texture, draws the cube after the beam.
			video::IVideoDriver* driver = Window->driver();
			video::ITexture* red = driver->findTexture("red");
			if (!red)
			{
				video::IImage* image =
				    driver->createImage(video::ECF_A8R8G8B8, core::dimension2d<u32>(2, 2));
				image->fill(video::SColor(255, 255, 0, 0));
				red = driver->addTexture("red", image);
				image->drop();
			}
			box->setMaterialTexture(0, red);
		}
		const SImage frame = Window->drawFrame();
		if (heldClock)
			heldClock->start();
		return countWhite(frame);
	}
};

// With the engine's default material and no depth written (the node's
// default), a beam in front of a solid node drawn after it stays in the
// picture, and one behind it stays hidden.
TEST_P(SolidRender, InFrontShownBehindHidden)
{
	const core::vector3df frontStart(-12, -4, 40), frontEnd(12, 4, 40);
	const u32 alone = drawBeam(GetParam(), frontStart, frontEnd, false);
	ASSERT_GT(alone, 1000u);
	EXPECT_NEAR(drawBeam(GetParam(), frontStart, frontEnd, true), alone, alone / 100.0);
	EXPECT_EQ(drawBeam(GetParam(), {-4, -1, 100}, {4, 1, 100}, true), 0u);
}

INSTANTIATE_TEST_SUITE_P(Nodes, SolidRender,
    ::testing::Values(
        ENode::Beam, ENode::Set, ENode::ChainOfTwo, ENode::ChainOfThree, ENode::Trail),
    [](const ::testing::TestParamInfo<ENode>& info)
    { return std::string(Nodes[static_cast<int>(info.param)].Name); });

} // namespace

int main(int argc, char** argv)
{
	return runInWindow(argc, argv, WindowWidth, WindowHeight);
}
