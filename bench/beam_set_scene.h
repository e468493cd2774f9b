// Many beams in front of one camera, drawn four ways: as one beam set, as
// one beam node each, as one engine billboard each and as the engine's
// particle system with one particle each. The null-driver benchmark and the
// window benchmark build the same scenes from here.
#ifndef BEAM_BEAM_SET_SCENE_H_INCLUDED
#define BEAM_BEAM_SET_SCENE_H_INCLUDED

#include <irrlicht.h>

#include "CBeamSceneNode.h"
#include "CBeamSetSceneNode.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace beam_bench
{

using namespace irr;

//! One beam of the field.
struct SBeamLine
{
	core::vector3df Start;
	core::vector3df End;
	f32 Size;
	video::SColor Colour;
};

//! How a scene draws its beams.
enum class EBeamDrawing
{
	//! One CBeamSetSceneNode holding every beam.
	Set,
	//! The same set, drawing its beams back to front.
	SortedSet,
	//! The same set with every look on: tiled and scrolled texture, ends of
	//! their own thickness and colour, no caps, thickness in pixels.
	LookedSet,
	//! One CBeamSceneNode per beam.
	Singles,
	//! One engine billboard per beam, at its middle, as wide as it is thick and as high as long.
	Billboards,
	//! The engine's particle system with one particle per beam, sized as the billboards.
	Particles
};

struct SDrawingName
{
	EBeamDrawing Drawing;
	const char* Name;
};

constexpr SDrawingName DrawingNames[] = {{EBeamDrawing::Set, "set"},
    {EBeamDrawing::SortedSet, "sorted"}, {EBeamDrawing::LookedSet, "looks"},
    {EBeamDrawing::Singles, "single"}, {EBeamDrawing::Billboards, "billboard"},
    {EBeamDrawing::Particles, "particle"}};

inline const char* drawingName(EBeamDrawing drawing)
{
	for (const SDrawingName& entry : DrawingNames)
		if (entry.Drawing == drawing)
			return entry.Name;
	return "?";
}

//! Finds a drawing by its name; false when there is none of that name.
inline bool findDrawing(const char* name, EBeamDrawing& drawing)
{
	for (const SDrawingName& entry : DrawingNames)
		if (std::strcmp(entry.Name, name) == 0)
		{
			drawing = entry.Drawing;
			return true;
		}
	return false;
}

//! Triangles the driver is given per beam for each way of drawing.
inline u32 trianglesPerBeam(EBeamDrawing drawing)
{
	return drawing == EBeamDrawing::Billboards || drawing == EBeamDrawing::Particles ||
	               drawing == EBeamDrawing::LookedSet
	           ? 2
	           : 6;
}

// The field: beams 3 units long and 0.6 thick, 40 to 140 units in front of a
// camera at the origin looking along +z with the engine's default field of
// view, spread over the middle 80% of the view at their depth. At 640 x 480
// that is about 10 pixels by 2, so that the window benchmark measures the
// cost of the beams and their draw calls more than llvmpipe's filling of
// transparent pixels.
constexpr f32 FieldNear = 40.f;
constexpr f32 FieldDepth = 100.f;
constexpr f32 FieldSpread = 0.8f;
constexpr f32 FieldBeamLength = 3.f;
constexpr f32 FieldBeamSize = 0.6f;
constexpr u32 FieldColours[] = {0xFFFFFFFF, 0xFFFF6040, 0xFF40FF60, 0xFF6080FF, 0xFFFFE040};

//! Fractional part of x, in [0, 1).
inline f32 fraction(f64 x)
{
	return static_cast<f32>(x - std::floor(x));
}

//! The first count beams of the field, the same on every call.
/** Beam i's place and direction come from an additive recurrence with
irrational steps, so that any number of beams fills the field evenly and no
random generator decides the figures. */
inline std::vector<SBeamLine> makeBeamField(u32 count, f32 aspect)
{
	const f32 tanHalf = std::tan(core::PI / 2.5f * 0.5f); // the camera's default field of view
	std::vector<SBeamLine> lines;
	lines.reserve(count);
	for (u32 i = 0; i < count; ++i)
	{
		const f64 n = static_cast<f64>(i) + 1.0;
		const f32 u = fraction(n * 0.7548776662466927) * 2.f - 1.f;
		const f32 v = fraction(n * 0.5698402909980532) * 2.f - 1.f;
		const f32 w = fraction(n * 0.6180339887498949);
		const f32 turn = fraction(n * 0.4142135623730950) * 2.f * core::PI;
		const f32 tilt = fraction(n * 0.7320508075688772) * 2.f - 1.f;
		const f32 z = FieldNear + w * FieldDepth;
		const core::vector3df middle(
		    u * FieldSpread * tanHalf * aspect * z, v * FieldSpread * tanHalf * z, z);
		const f32 flat = std::sqrt(1.f - tilt * tilt);
		const core::vector3df half =
		    core::vector3df(flat * std::cos(turn), flat * std::sin(turn), tilt) *
		    (0.5f * FieldBeamLength);
		lines.push_back({middle - half, middle + half, FieldBeamSize,
		    video::SColor(FieldColours[i % (sizeof(FieldColours) / sizeof(FieldColours[0]))])});
	}
	return lines;
}

//! An emitter that gives the particle system a fixed set of particles once and
//! then none: exactly one particle per beam stays alive, still, for ever.
/** The engine's own emitters emit at a rate for a lifetime, so the number
alive wanders; this one makes the particle system draw the same number of
camera-facing quads every frame as there are beams. Its particles never move
(zero speed) and never die (their end time is the largest time there is), so
the particle system's per-frame work is what it does for every particle it
keeps: advance, age test, and writing four vertices. */
class CFixedParticleEmitter : public scene::IParticleEmitter
{
public:
	explicit CFixedParticleEmitter(const std::vector<SBeamLine>& lines)
	{
		Particles.reallocate(static_cast<u32>(lines.size()));
		for (const SBeamLine& line : lines)
		{
			scene::SParticle p;
			p.pos = (line.Start + line.End) * 0.5f;
			p.vector.set(0.f, 0.f, 0.f);
			p.startVector = p.vector;
			p.startTime = 0;
			p.endTime = 0xFFFFFFFFu;
			p.color = line.Colour;
			p.startColor = line.Colour;
			p.size.set(line.Size, (line.End - line.Start).getLength());
			p.startSize = p.size;
			Particles.push_back(p);
		}
	}

	s32 emitt(u32, u32, scene::SParticle*& outArray) override
	{
		if (Emitted || Particles.empty())
			return 0;
		Emitted = true;
		outArray = Particles.pointer();
		return static_cast<s32>(Particles.size());
	}

	// The rate, colour, size, lifetime and angle settings do not apply to a fixed set.
	void setDirection(const core::vector3df& direction) override { Direction = direction; }
	void setMinParticlesPerSecond(u32) override {}
	void setMaxParticlesPerSecond(u32) override {}
	void setMinStartColor(const video::SColor&) override {}
	void setMaxStartColor(const video::SColor&) override {}
	void setMaxStartSize(const core::dimension2df&) override {}
	void setMinStartSize(const core::dimension2df&) override {}
	void setMinLifeTime(u32) override {}
	void setMaxLifeTime(u32) override {}
	void setMaxAngleDegrees(s32) override {}
	const core::vector3df& getDirection() const override { return Direction; }
	u32 getMinParticlesPerSecond() const override { return 0; }
	u32 getMaxParticlesPerSecond() const override { return 0; }
	const video::SColor& getMinStartColor() const override { return White; }
	const video::SColor& getMaxStartColor() const override { return White; }
	const core::dimension2df& getMaxStartSize() const override { return NoSize; }
	const core::dimension2df& getMinStartSize() const override { return NoSize; }
	u32 getMinLifeTime() const override { return 0xFFFFFFFFu; }
	u32 getMaxLifeTime() const override { return 0xFFFFFFFFu; }
	s32 getMaxAngleDegrees() const override { return 0; }

private:
	core::array<scene::SParticle> Particles;
	bool Emitted = false;
	core::vector3df Direction;
	video::SColor White{0xFFFFFFFF};
	core::dimension2df NoSize;
};

//! The camera every beam scene is seen from: at the origin, looking along +z.
inline scene::ICameraSceneNode* addFieldCamera(scene::ISceneManager* smgr)
{
	scene::ICameraSceneNode* camera = smgr->addCameraSceneNode(
	    nullptr, core::vector3df(0.f, 0.f, 0.f), core::vector3df(0.f, 0.f, 1.f));
	camera->setFarValue(1000.f);
	return camera;
}

//! The material every way of drawing shares: unlit, no depth writes, the given type and texture.
struct SBeamMaterial
{
	video::E_MATERIAL_TYPE Type = video::EMT_TRANSPARENT_ALPHA_CHANNEL;
	video::ITexture* Texture = nullptr;
};

inline void setBeamMaterial(scene::ISceneNode* node, const SBeamMaterial& material)
{
	node->setMaterialFlag(video::EMF_LIGHTING, false);
	node->setMaterialFlag(video::EMF_ZWRITE_ENABLE, false);
	node->setMaterialType(material.Type);
	node->setMaterialTexture(0, material.Texture);
}

//! Adds the beams to the scene manager's root, drawn the given way.
/** The scene holds the nodes; nothing is returned to drop. */
inline void addBeams(scene::ISceneManager* smgr, EBeamDrawing drawing,
    const std::vector<SBeamLine>& lines, const SBeamMaterial& material)
{
	scene::ISceneNode* root = smgr->getRootSceneNode();
	switch (drawing)
	{
	case EBeamDrawing::Set:
	case EBeamDrawing::SortedSet:
	{
		auto* set = new scene::CBeamSetSceneNode(root, smgr);
		set->reserve(static_cast<u32>(lines.size()));
		for (const SBeamLine& line : lines)
			set->addBeam(line.Start, line.End, line.Size, line.Colour);
		set->setSortedBackToFront(drawing == EBeamDrawing::SortedSet);
		setBeamMaterial(set, material);
		set->drop();
		break;
	}
	case EBeamDrawing::LookedSet:
	{
		// The field's beams as tracers: thick and bright at the start, thin
		// and faded at the end, about as many pixels thick as the others.
		auto* set = new scene::CBeamSetSceneNode(root, smgr);
		set->reserve(static_cast<u32>(lines.size()));
		for (const SBeamLine& line : lines)
			set->addBeam(scene::SBeamPoint{line.Start, 3.f, line.Colour},
			    scene::SBeamPoint{line.End, 1.f, video::SColor(0x20FFFFFF)});
		set->setTextureMode(scene::EBTM_TILE);
		set->setTextureLength(0.75f);
		set->setTextureOffset(0.3f);
		set->setCaps(false);
		set->setSizeInPixels(true);
		setBeamMaterial(set, material);
		set->drop();
		break;
	}
	case EBeamDrawing::Singles:
		for (const SBeamLine& line : lines)
		{
			scene::ISceneNode* node =
			    new scene::CBeamSceneNode(root, smgr, -1, line.Start, line.End, line.Size);
			setBeamMaterial(node, material);
			node->drop();
		}
		break;
	case EBeamDrawing::Billboards:
		for (const SBeamLine& line : lines)
		{
			scene::ISceneNode* node = smgr->addBillboardSceneNode(root,
			    core::dimension2d<f32>(line.Size, (line.End - line.Start).getLength()),
			    (line.Start + line.End) * 0.5f, -1, line.Colour, line.Colour);
			setBeamMaterial(node, material);
		}
		break;
	case EBeamDrawing::Particles:
	{
		scene::IParticleSystemSceneNode* particles = smgr->addParticleSystemSceneNode(false, root);
		auto* emitter = new CFixedParticleEmitter(lines);
		particles->setEmitter(emitter);
		emitter->drop();
		setBeamMaterial(particles, material);
		break;
	}
	}
}

} // namespace beam_bench

#endif
