// A small program that uses the beam nodes as a game would: it links the
// library (installed, through pkg-config or added with add_subdirectory),
// draws one beam and a set holding the same beam on the engine's null driver
// and checks the twelve vertices of each. Exit status 0 when they are right.
#include <irrlicht.h>

#include <cmath>
#include <cstdio>

#include "BeamTypes.h"
#include "CBeamSceneNode.h"
#include "CBeamSceneNodeFactory.h"
#include "CBeamSetSceneNode.h"

using namespace irr;

namespace
{

bool isFinite(const core::vector3df& v)
{
	return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z);
}

//! Whether the four vertices from first on all lie at distance from centre and
//! are centred on it.
bool isCentredOn(
    const video::S3DVertex* vertices, u32 first, const core::vector3df& centre, f32 distance)
{
	core::vector3df sum;
	for (u32 i = first; i < first + 4; ++i)
	{
		if (std::fabs(vertices[i].Pos.getDistanceFrom(centre) - distance) > 1e-3f)
			return false;
		sum += vertices[i].Pos;
	}
	return (sum / 4.f).getDistanceFrom(centre) < 1e-3f;
}

} // end anonymous namespace

int main()
{
	IrrlichtDevice* device = createDevice(video::EDT_NULL);
	if (!device)
	{
		std::fprintf(stderr, "game: no null device\n");
		return 1;
	}
	scene::ISceneManager* smgr = device->getSceneManager();
	video::IVideoDriver* driver = device->getVideoDriver();

	// The factory comes with the library: the scene manager makes beams by type name.
	scene::ISceneNodeFactory* factory = new scene::CBeamSceneNodeFactory(smgr);
	smgr->registerSceneNodeFactory(factory);
	factory->drop();
	const bool madeByName = smgr->addSceneNode("beam") != nullptr;

	smgr->addCameraSceneNode(
	    nullptr, core::vector3df(0.f, 30.f, -150.f), core::vector3df(0.f, 0.f, 50.f));
	const core::vector3df start(-20.f, 0.f, 0.f);
	const core::vector3df end(20.f, 10.f, 80.f);
	const f32 thickness = 4.f;
	auto* beam =
	    new scene::CBeamSceneNode(smgr->getRootSceneNode(), smgr, 1, start, end, thickness);

	auto* set = new scene::CBeamSetSceneNode(smgr->getRootSceneNode(), smgr);
	set->addBeam(start, end, thickness, video::SColor(0xFFFF4020));

	driver->beginScene(true, true, video::SColor(255, 0, 0, 0));
	smgr->drawAll();
	driver->endScene();

	const video::S3DVertex* vertices = beam->getVertices();
	bool finite = true;
	for (u32 i = 0; i < scene::beam::BeamVertexCount; ++i)
		finite = finite && isFinite(vertices[i].Pos);
	const f32 corner = thickness * std::sqrt(0.5f);
	const bool caps =
	    isCentredOn(vertices, 0, start, corner) && isCentredOn(vertices, 8, end, corner);
	const bool strip = std::fabs(vertices[4].Pos.getDistanceFrom(start) - thickness / 2) < 1e-3f &&
	                   std::fabs(vertices[6].Pos.getDistanceFrom(end) - thickness / 2) < 1e-3f;
	bool setAsBeam = set->getBeamCount() == 1;
	for (u32 i = 0; setAsBeam && i < scene::beam::BeamVertexCount; ++i)
		setAsBeam = set->getVertices()[i].Pos == vertices[i].Pos;
	set->drop();
	beam->drop(); // the root node holds it as well
	device->drop();

	std::printf("beam made by type name: %s\n", madeByName ? "yes" : "no");
	std::printf("12 finite vertices: %s\n", finite ? "yes" : "no");
	std::printf("caps centred on the ends, strip on the line: %s\n", caps && strip ? "yes" : "no");
	std::printf("the set draws the same beam: %s\n", setAsBeam ? "yes" : "no");
	if (!madeByName || !finite || !caps || !strip || !setAsBeam)
		return 1;
	std::printf("beam drawn\n");
	return 0;
}
