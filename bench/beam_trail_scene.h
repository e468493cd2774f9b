// Trails behind nodes flying a circle in front of the field's camera: a
// curved trail (eight keys, smoothing 4), a plain trail of the same points,
// and a plain trail that draws as many points as the curved one. The
// null-driver benchmark (beam_chain_bench.cpp) and the window benchmark
// (beam_trail_window.cpp) build the same trails from here.
#ifndef BEAM_BEAM_TRAIL_SCENE_H_INCLUDED
#define BEAM_BEAM_TRAIL_SCENE_H_INCLUDED

#include <irrlicht.h>

#include "CBeamTrailSceneNode.h"

#include <cmath>
#include <cstring>

namespace beam_bench
{

using namespace irr;

//! Which trail a scene draws.
enum class ETrailKind
{
	//! 64 points, eight keys of thickness and colour, smoothing 4: 316 points drawn.
	Curved,
	//! The same 64 points, two keys, no curve.
	Plain,
	//! 316 points a fifth of the plain trail's segment apart, no curve: as
	//! many points drawn as the curved trail, and as smooth.
	Dense
};

constexpr u32 TrailPoints = 64;
constexpr u32 CurveSmoothing = 4;
constexpr u32 CurvePointsDrawn = (TrailPoints - 1) * (CurveSmoothing + 1) + 1;
constexpr f32 TrailSegment = 0.5f;
constexpr f32 DenseSegment = TrailSegment / static_cast<f32>(CurveSmoothing + 1);
//! The radius the node's angle steps along: each frame it moves about one segment.
constexpr f32 CircleRadius = 20.f;
//! A little further than a segment, so that the flatter parts of the circle still leave points.
constexpr f32 StepStretch = 1.02f;

struct STrailKindName
{
	ETrailKind Kind;
	const char* Name;
};

constexpr STrailKindName TrailKindNames[] = {
    {ETrailKind::Curved, "curved"}, {ETrailKind::Plain, "plain"}, {ETrailKind::Dense, "dense"}};

inline bool findTrailKind(const char* name, ETrailKind& kind)
{
	for (const STrailKindName& n : TrailKindNames)
		if (std::strcmp(n.Name, name) == 0)
		{
			kind = n.Kind;
			return true;
		}
	return false;
}

//! The points a trail of that kind holds and its segment's length.
inline u32 trailPoints(ETrailKind kind)
{
	return kind == ETrailKind::Dense ? CurvePointsDrawn : TrailPoints;
}

inline f32 trailSegment(ETrailKind kind)
{
	return kind == ETrailKind::Dense ? DenseSegment : TrailSegment;
}

//! The angle the node turns by each frame on its circle.
inline f32 trailStep(ETrailKind kind)
{
	return trailSegment(kind) / CircleRadius * StepStretch;
}

//! A trail of the given kind behind a new empty node of smgr; null when the
//! curve is refused. The scene's root holds the trail.
inline scene::CBeamTrailSceneNode* addCircleTrail(
    scene::ISceneManager* smgr, ETrailKind kind, scene::ISceneNode*& ship)
{
	ship = smgr->addEmptySceneNode();
	auto* trail = new scene::CBeamTrailSceneNode(smgr->getRootSceneNode(), smgr, -1, ship);
	trail->setMaxPoints(trailPoints(kind));
	trail->setSegmentLength(trailSegment(kind));
	trail->setLifetime(0x7FFFFFFF); // the points go by the limit, not by age
	scene::SBeamKey keys[scene::CBeamTrailSceneNode::MaxKeys];
	for (u32 k = 0; k < scene::CBeamTrailSceneNode::MaxKeys; ++k)
		keys[k] = {static_cast<f32>(k) / 7.f, 0.6f + 0.1f * static_cast<f32>(k % 3),
		    video::SColor(255 - 32 * k, 255, 255 - 32 * k, 64)}; // yellow to a fading red
	// The plain trails as thick as the curve's head and in its end's colours.
	trail->setSize(0.6f, 0.6f);
	trail->setColor(keys[0].Color, keys[scene::CBeamTrailSceneNode::MaxKeys - 1].Color);
	const bool taken =
	    kind != ETrailKind::Curved || (trail->setKeys(keys, scene::CBeamTrailSceneNode::MaxKeys) &&
	                                      trail->setSmoothing(CurveSmoothing));
	trail->drop();
	// NOLINTNEXTLINE(clang-analyzer-cplusplus.NewDelete): the root node holds it
	return taken ? trail : nullptr;
}

//! Puts the node where it is at the given step of its circle about centre.
inline void flyCircle(scene::ISceneNode* ship, u32 step, f32 perStep, const core::vector3df& centre)
{
	const f32 a = static_cast<f32>(step) * perStep;
	ship->setPosition(
	    centre + core::vector3df(CircleRadius * std::cos(a), 12.f * std::sin(a), 0.f));
}

//! The middle of the circle in front of the field's camera.
inline core::vector3df trailCentre()
{
	return core::vector3df(0.f, 0.f, 80.f);
}

} // namespace beam_bench

#endif
