// From every side, the beam's six triangles run clockwise on the screen, so
// the engine's default back-face culling keeps all of them.
#include <gtest/gtest.h>

#include "BeamGeometry.h"
#include "BeamTestScene.h"
#include "CBeamSceneNode.h"

#include <cmath>
#include <vector>

using namespace irr;
using core::vector3df;

namespace
{

//! Twice the signed area of the screen triangle a, b, c; x right, y up.
f64 signedArea(
    const core::vector2d<f64>& a, const core::vector2d<f64>& b, const core::vector2d<f64>& c)
{
	return (b.X - a.X) * (c.Y - a.Y) - (b.Y - a.Y) * (c.X - a.X);
}

//! Normalised device coordinates of q through the camera's projection and view.
core::vector2d<f64> toScreen(const core::matrix4& viewProjection, const vector3df& q)
{
	f32 h[4];
	viewProjection.transformVect(h, q);
	return core::vector2d<f64>(static_cast<f64>(h[0]) / h[3], static_cast<f64>(h[1]) / h[3]);
}

//! A vector at right angles to v.
vector3df perpendicular(const vector3df& v)
{
	const vector3df other = std::fabs(v.Y) < 0.9f ? vector3df(0, 1, 0) : vector3df(1, 0, 0);
	return v.crossProduct(other).normalize();
}

//! Unit directions all around: a spiral over the sphere, and directions
//! half a degree off either end of the beam's axis.
std::vector<vector3df> viewDirections(const vector3df& axis)
{
	std::vector<vector3df> directions;
	const u32 spiral = 400;
	for (u32 i = 0; i < spiral; ++i)
	{
		const f64 y = 1.0 - 2.0 * (i + 0.5) / spiral;
		const f64 r = std::sqrt(1.0 - y * y);
		const f64 phi = i * 2.399963229728653; // the golden angle
		directions.emplace_back(static_cast<f32>(r * std::cos(phi)), static_cast<f32>(y),
		    static_cast<f32>(r * std::sin(phi)));
	}
	const vector3df side = perpendicular(axis);
	const vector3df other = axis.crossProduct(side);
	const f64 off = 0.5 * core::DEGTORAD64;
	for (const f32 sign : {1.f, -1.f})
		for (u32 k = 0; k < 12; ++k)
		{
			const f64 around = k * core::PI64 / 6.0;
			const vector3df tilt = side * static_cast<f32>(std::cos(around)) +
			                       other * static_cast<f32>(std::sin(around));
			directions.push_back((axis * sign * static_cast<f32>(std::cos(off)) +
			                      tilt * static_cast<f32>(std::sin(off)))
			                         .normalize());
		}
	return directions;
}

TEST(BeamWinding, AllTrianglesClockwiseFromEverySide)
{
	beamtest::CBeamRenderScene scene;
	const vector3df start(3, -2, 40);
	const vector3df end = start + vector3df(2, 3, 6); // length 7
	const vector3df middle = (start + end) * 0.5f;
	const vector3df axis = (end - start).normalize();
	scene::CBeamSceneNode* beam = scene.addBeam(start, end, 1.f);

	u32 checked = 0;
	for (const vector3df& direction : viewDirections(axis))
	{
		// Looking at the beam's middle, and past it so that it lies off the
		// centre of the view, where the perspective distorts most.
		const vector3df aside = perpendicular(direction) * 6.f;
		const struct
		{
			f32 Distance;
			vector3df Target;
		} views[] = {
		    {12.f, middle}, {40.f, middle}, {12.f, middle + aside}, {40.f, middle - aside * 2.f}};
		for (const auto& look : views)
		{
			const vector3df position = middle + direction * look.Distance;
			const vector3df view = (look.Target - position).normalize();
			const vector3df up = std::fabs(view.Y) < 0.9f ? vector3df(0, 1, 0) : vector3df(1, 0, 0);
			beamtest::aimCamera(scene.Camera, position, look.Target, up);
			ASSERT_TRUE(scene.renderBeam(beam));

			const core::matrix4 viewProjection =
			    scene.Camera->getProjectionMatrix() * scene.Camera->getViewMatrix();
			// Both ends in front of the camera, beyond the near plane.
			ASSERT_GT(view.dotProduct(start - position), 1.f);
			ASSERT_GT(view.dotProduct(end - position), 1.f);

			const video::S3DVertex* v = beam->getVertices();
			for (u32 t = 0; t < 6; ++t)
			{
				const u16* index = scene::beam::BeamIndices + 3 * t;
				const f64 area = signedArea(toScreen(viewProjection, v[index[0]].Pos),
				    toScreen(viewProjection, v[index[1]].Pos),
				    toScreen(viewProjection, v[index[2]].Pos));
				if (area == 0.0)
					continue; // exactly degenerate: nothing to cull
				EXPECT_LT(area, 0.0)
				    << "triangle " << t << " seen from direction (" << direction.X << ", "
				    << direction.Y << ", " << direction.Z << ") at distance " << look.Distance
				    << " towards (" << look.Target.X << ", " << look.Target.Y << ", "
				    << look.Target.Z << ")";
				++checked;
			}
		}
	}
	EXPECT_GT(checked, 10000u);
}

} // end anonymous namespace
