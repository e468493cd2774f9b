// A beam set in a real window draws the pixels that beam nodes draw for the
// same beams: the same camera, texture and material, one frame of each,
// compared pixel by pixel.
#include "RenderHarness.h"

#include "CBeamSceneNode.h"
#include "CBeamSetSceneNode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace beamrender;

namespace
{

struct SLine
{
	core::vector3df Start;
	core::vector3df End;
	f32 Size;
	video::SColor Colour;
};

// The harness's camera sees 60 degrees across, so at depth z a normalised
// window coordinate of 1 is z * tan(30 degrees) units from the axis.
const f32 TanHalfView = std::tan(core::PI / 6);

//! A point at normalised window coordinates (x, y) and depth z.
core::vector3df atWindow(f32 x, f32 y, f32 z)
{
	return core::vector3df(x * z * TanHalfView, y * z * TanHalfView, z);
}

// The window split into 4 x 4 cells of 64 x 64 pixels; each beam stays in
// its own cell, caps included, so no two beams overlap and the order in
// which they are drawn cannot change a pixel.
constexpr u32 GridSide = 4;
constexpr f32 CellSize = 2.f / GridSide;

//! The centre of a cell in normalised window coordinates, column from the
//! left and row from the bottom.
core::vector2df cellCentre(u32 column, u32 row)
{
	return core::vector2df(-1.f + CellSize * (static_cast<f32>(column) + 0.5f),
	    -1.f + CellSize * (static_cast<f32>(row) + 0.5f));
}

//! One beam per cell: every direction on the screen, going into the
//! distance or coming out of it, of several thicknesses, and one (in the
//! right column) running out of the window.
std::vector<SLine> gridBeams()
{
	std::vector<SLine> lines;
	for (u32 row = 0; row < GridSide; ++row)
		for (u32 column = 0; column < GridSide; ++column)
		{
			const u32 i = row * GridSide + column;
			const core::vector2df c = cellCentre(column, row);
			const f32 depth = 18.f + 3.f * static_cast<f32>(i % 5);
			const f32 angle = static_cast<f32>(i) * 0.41f * core::PI;
			const f32 reach = 0.15f; // half the length, in normalised coordinates
			const core::vector2df half(reach * std::cos(angle), reach * std::sin(angle));
			const f32 slope = static_cast<f32>(static_cast<s32>(i % 3) - 1) * 2.f;
			SLine line;
			line.Start = atWindow(c.X - half.X, c.Y - half.Y, depth - slope);
			line.End = atWindow(c.X + half.X, c.Y + half.Y, depth + slope);
			line.Size = (0.035f + 0.015f * static_cast<f32>(i % 3)) * depth * TanHalfView;
			line.Colour = video::SColor(0xFFFFFFFF);
			lines.push_back(line);
		}
	// Out of the right edge, from a cell of the right column.
	const core::vector2df c = cellCentre(GridSide - 1, 2);
	lines[2 * GridSide + GridSide - 1].Start = atWindow(c.X - 0.1f, c.Y, 20.f);
	lines[2 * GridSide + GridSide - 1].End = atWindow(c.X + 0.6f, c.Y + 0.05f, 20.f);
	return lines;
}

//! Draws the lines as one set; the set is returned, owned by the scene.
scene::CBeamSetSceneNode* addSet(const std::vector<SLine>& lines, u32 debugData, bool sorted)
{
	scene::ISceneManager* smgr = Window->device()->getSceneManager();
	auto* set = new scene::CBeamSetSceneNode(smgr->getRootSceneNode(), smgr);
	for (const SLine& line : lines)
		set->addBeam(line.Start, line.End, line.Size, line.Colour);
	set->setMaterialType(video::EMT_TRANSPARENT_ALPHA_CHANNEL);
	set->setMaterialTexture(0, Window->texture());
	set->setDebugDataVisible(debugData);
	set->setSortedBackToFront(sorted);
	set->drop();
	return set; // NOLINT(clang-analyzer-cplusplus.NewDelete): the root node holds it
}

SImage drawSet(const std::vector<SLine>& lines, u32 debugData = scene::EDS_OFF, bool sorted = false)
{
	Window->setCamera();
	addSet(lines, debugData, sorted);
	return Window->drawFrame();
}

//! Draws the lines as one beam node each, in their order.
SImage drawSingles(const std::vector<SLine>& lines, u32 debugData = scene::EDS_OFF)
{
	Window->setCamera();
	scene::ISceneManager* smgr = Window->device()->getSceneManager();
	for (const SLine& line : lines)
	{
		scene::ISceneNode* beam = new scene::CBeamSceneNode(
		    smgr->getRootSceneNode(), smgr, -1, line.Start, line.End, line.Size);
		beam->setMaterialType(video::EMT_TRANSPARENT_ALPHA_CHANNEL);
		beam->setMaterialTexture(0, Window->texture());
		beam->setDebugDataVisible(debugData);
		beam->drop();
	}
	return Window->drawFrame();
}

//! Writes both frames into the build tree when they differ, and says where.
::testing::AssertionResult samePixels(
    const char* name, const SImage& set, const SImage& singles, u32 minimumDrawn)
{
	const SImageDifference difference = compareImages(set, singles);
	const u32 drawn = singles.countDrawn();
	if (difference.SameSize && difference.PixelsDifferent == 0 && drawn >= minimumDrawn)
		return ::testing::AssertionSuccess();
	::testing::AssertionResult failure = ::testing::AssertionFailure();
	failure << name << ": ";
	if (!difference.SameSize)
		failure << "frames of different sizes";
	else
		failure << difference.PixelsDifferent << " pixels differ, largest channel difference "
		        << difference.MaxChannel << ", mean " << difference.Mean << "; beam nodes drew "
		        << drawn << " pixels (at least " << minimumDrawn << " expected)";
	const std::string setPath = outputPath(name, "-set");
	const std::string singlesPath = outputPath(name, "-nodes");
	if (writeImage(Window->driver(), set, setPath) &&
	    writeImage(Window->driver(), singles, singlesPath))
		failure << "\n  frames written to " << setPath << " and " << singlesPath;
	return failure;
}

class BeamSetRender : public ::testing::Test
{
protected:
	void SetUp() override
	{
		ASSERT_NE(Window, nullptr) << "no OpenGL window";
		ASSERT_NE(Window->texture(), nullptr) << "the beam texture did not load";
	}
};

// ---------------------------------------------------------------------------
// The same pixels as beam nodes

//! A scene drawn by a set and by beam nodes.
struct SSetScene
{
	const char* Name;
	std::vector<SLine> (*Lines)();
	u32 DebugData;
	//! Beams at the start of the set that lie far outside the view; the beam
	//! nodes leave them out, since they draw nothing there.
	u32 HiddenBeams;
	//! Pixels the beam nodes' frame must cover at least, so that a frame with
	//! nothing drawn cannot pass.
	u32 MinimumDrawn;
};

void PrintTo(const SSetScene& scene, std::ostream* out)
{
	*out << scene.Name;
}

class BeamSetMatchesNodes : public BeamSetRender, public ::testing::WithParamInterface<SSetScene>
{
};

//! More beams than 16-bit indices reach (65,536 vertices are 5,461 beams):
//! the beams in view come last, so a set whose indices wrapped round would
//! draw the hidden beams' vertices in their place.
constexpr u32 BeyondShortIndices = 5600;

std::vector<SLine> manyBeams()
{
	std::vector<SLine> lines;
	for (u32 i = 0; i < BeyondShortIndices; ++i)
	{
		const u32 column = i % 100;
		const u32 row = i / 100;
		const f32 x = 500.f + static_cast<f32>(column);
		const f32 y = static_cast<f32>(row);
		lines.push_back({core::vector3df(x, y, 20.f), core::vector3df(x + 0.5f, y, 20.f), 0.3f,
		    video::SColor(0xFFFFFFFF)});
	}
	const std::vector<SLine> grid = gridBeams();
	lines.insert(lines.end(), grid.begin(), grid.end());
	return lines;
}

TEST_P(BeamSetMatchesNodes, SamePixelsAsOneBeamNodePerBeam)
{
	const SSetScene& scene = GetParam();
	const std::vector<SLine> lines = scene.Lines();
	const std::vector<SLine> shown(lines.begin() + scene.HiddenBeams, lines.end());
	const SImage set = drawSet(lines, scene.DebugData);
	const SImage singles = drawSingles(shown, scene.DebugData);
	EXPECT_TRUE(samePixels(scene.Name, set, singles, scene.MinimumDrawn));
}

INSTANTIATE_TEST_SUITE_P(Scenes, BeamSetMatchesNodes,
    ::testing::Values(SSetScene{"set-grid", gridBeams, scene::EDS_OFF, 0, 3000},
        SSetScene{"set-wire", gridBeams, scene::EDS_MESH_WIRE_OVERLAY, 0, 3000},
        SSetScene{"set-beyond-short-indices", manyBeams, scene::EDS_OFF, BeyondShortIndices, 3000}),
    [](const ::testing::TestParamInfo<SSetScene>& info)
    {
	    std::string name = info.param.Name;
	    std::replace(name.begin(), name.end(), '-', '_');
	    return name;
    });

TEST_F(BeamSetRender, OneBeamChangedIsSeen)
{
	// The comparison above finds a single beam a little thicker.
	std::vector<SLine> lines = gridBeams();
	const SImage singles = drawSingles(lines);
	lines[5].Size *= 1.1f;
	const SImageDifference difference = compareImages(drawSet(lines), singles);
	ASSERT_TRUE(difference.SameSize);
	EXPECT_GT(difference.PixelsDifferent, 20u);
}

// ---------------------------------------------------------------------------
// Overlapping beams, back to front

//! Three beams facing the camera at three depths, crossing on the screen,
//! nearest first. Each lies at one depth, so its start and its middle are in
//! the same order of distance from the camera: the scene manager sorts beam
//! nodes by their start, the set sorts by the middle.
std::vector<SLine> crossingBeams()
{
	return {
	    {atWindow(-0.6f, -0.4f, 20.f), atWindow(0.6f, 0.4f, 20.f), 2.5f, video::SColor(0xFFFFFFFF)},
	    {atWindow(-0.6f, 0.4f, 26.f), atWindow(0.6f, -0.4f, 26.f), 3.f, video::SColor(0xFFFFFFFF)},
	    {atWindow(0.f, -0.7f, 32.f), atWindow(0.05f, 0.7f, 32.f), 4.f, video::SColor(0xFFFFFFFF)},
	};
}

TEST_F(BeamSetRender, SortedSetBlendsOverlapsAsTheSceneManagerDoes)
{
	const std::vector<SLine> lines = crossingBeams();
	const SImage singles = drawSingles(lines);
	EXPECT_TRUE(samePixels("set-sorted", drawSet(lines, scene::EDS_OFF, true), singles, 5000));

	// In the order of their indices, nearest first, the overlaps blend the
	// other way round: the sorting is what makes them the same.
	const SImageDifference unsorted = compareImages(drawSet(lines), singles);
	ASSERT_TRUE(unsorted.SameSize);
	EXPECT_GT(unsorted.PixelsDifferent, 100u);
}

// ---------------------------------------------------------------------------
// Colours

TEST_F(BeamSetRender, EachBeamIsDrawnInItsColour)
{
	// Red, green and blue beams against white ones: the vertex colour scales
	// the texture's colour, so a beam's own channel comes out as in white
	// and the other two lose the texture's part, keeping the blended clear
	// colour alone.
	constexpr u32 Colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
	std::vector<SLine> lines = gridBeams();
	const SImage white = drawSet(lines);
	for (u32 i = 0; i < lines.size(); ++i)
		lines[i].Colour = video::SColor(Colours[i % 3]);
	const SImage coloured = drawSet(lines);

	u32 kept = 0, keptWrong = 0, darkened = 0, brighter = 0;
	for (u32 y = 0; y < white.Height; ++y)
		for (u32 x = 0; x < white.Width; ++x)
		{
			if (white.isClear(x, y))
				continue;
			// The cell the pixel lies in holds one beam (the long one leaves
			// its cell only into the window's edge).
			const u32 column = std::min(GridSide - 1, x * GridSide / white.Width);
			const u32 row =
			    std::min(GridSide - 1, (white.Height - 1 - y) * GridSide / white.Height);
			const u32 channel = (row * GridSide + column) % 3; // red, green, blue
			const u8* w = white.at(x, y);
			const u8* c = coloured.at(x, y);
			for (u32 k = 0; k < 3; ++k)
			{
				if (k == channel)
				{
					++kept;
					keptWrong += c[k] == w[k] ? 0 : 1;
				}
				else
				{
					brighter += c[k] > w[k] ? 1 : 0;
					darkened += c[k] + 40 < w[k] ? 1 : 0;
				}
			}
		}
	EXPECT_GT(kept, 3000u);
	EXPECT_EQ(keptWrong, 0u) << "of " << kept << " pixels, in each beam's own channel";
	EXPECT_EQ(brighter, 0u) << "pixels brighter in a channel the beam's colour lacks";
	EXPECT_GT(darkened, 1000u) << "pixels much darker in a channel the beam's colour lacks";
}

} // namespace

int main(int argc, char** argv)
{
	return runInWindow(argc, argv);
}
