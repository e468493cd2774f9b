// Shared set-up for the beam node's tests: null devices, a scene manager on a
// recording driver, and a camera with a known projection.
#ifndef BEAM_TEST_BEAM_TEST_SCENE_H_INCLUDED
#define BEAM_TEST_BEAM_TEST_SCENE_H_INCLUDED

#include "CBeamSceneNode.h"
#include "CRecordingVideoDriver.h"
#include "SceneOwnership.h"

#include <irrlicht.h>

#include <cmath>
#include <string>
#include <vector>

namespace beamtest
{

//! A device with the null driver and a log that only shows errors. Never null.
/** Its window, and so the driver's viewport, is square like the test
camera's projection unless a size is given. */
irr::IrrlichtDevice* createQuietNullDevice(
    const irr::core::dimension2du& windowSize = irr::core::dimension2du(512, 512));

//! Keeps the engine's warnings, which then do not show in the test output.
class CWarningLog : public irr::IEventReceiver
{
public:
	bool OnEvent(const irr::SEvent& event) override;
	std::vector<std::string> Warnings;
};

//! A device with the null driver whose warnings go into log, which must
//! outlive it. Never null.
irr::IrrlichtDevice* createNullDeviceLoggingTo(CWarningLog& log);

//! Registers the beam nodes' factory with smgr, which then holds it, so that
//! its scene files can hold beams, sets, chains and trails.
void registerBeamFactory(irr::scene::ISceneManager* smgr);

//! createQuietNullDevice() whose scene manager knows the beam nodes' factory.
irr::IrrlichtDevice* createNullDeviceWithFactory();

//! A real scene manager drawing through a recording driver over the null driver.
class CRecordingScene
{
public:
	CRecordingScene();
	~CRecordingScene();
	CRecordingScene(const CRecordingScene&) = delete;
	CRecordingScene& operator=(const CRecordingScene&) = delete;

	irr::IrrlichtDevice* Device;
	irr::video::CRecordingVideoDriver* Driver;
	irr::scene::ISceneManager* Smgr;
};

//! A symmetric perspective: 90 degrees, aspect 1, near 1, far 10000.
irr::core::matrix4 symmetricProjection();

//! Adds the active camera with symmetricProjection(), aimed with aimCamera.
irr::scene::ICameraSceneNode* addTestCamera(irr::scene::ISceneManager* smgr,
    const irr::core::vector3df& position, const irr::core::vector3df& target,
    const irr::core::vector3df& up = irr::core::vector3df(0, 1, 0));

//! Moves and turns the camera and brings its matrices and view frustum up to date.
void aimCamera(irr::scene::ICameraSceneNode* camera, const irr::core::vector3df& position,
    const irr::core::vector3df& target, const irr::core::vector3df& up);

//! A recording scene with a test camera, for drawing beams one call at a time.
class CBeamRenderScene : public CRecordingScene
{
public:
	//! The camera starts at the origin looking along +z with the up vector +y.
	CBeamRenderScene();

	//! A beam under the root node, which alone holds it.
	irr::scene::CBeamSceneNode* addBeam(
	    const irr::core::vector3df& start, const irr::core::vector3df& end, irr::f32 size);

	//! Brings the beam's absolute transformation up to date, forgets the
	//! recorded calls and calls the beam's render(). Returns whether it drew
	//! its triangle list.
	bool renderBeam(irr::scene::CBeamSceneNode* beam);

	//! Whether a triangle list was recorded since the last clear.
	bool drewTriangles() const;

	irr::scene::ICameraSceneNode* Camera;
};

inline bool isFinite(const irr::core::vector3df& v)
{
	return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z);
}

//! Each component of actual within tolerance of expected.
inline bool isNear(const irr::core::vector3df& actual, const irr::core::vector3df& expected,
    irr::f32 tolerance = 1e-4f)
{
	return std::fabs(actual.X - expected.X) <= tolerance &&
	       std::fabs(actual.Y - expected.Y) <= tolerance &&
	       std::fabs(actual.Z - expected.Z) <= tolerance;
}

//! A frustum whose near plane is z = 1 (outside where z < 1) and whose other
//! five planes lie 1000 units from the origin.
inline irr::scene::SViewFrustum nearPlaneFrustum()
{
	using irr::core::vector3df;
	using irr::scene::SViewFrustum;
	SViewFrustum frustum;
	frustum.planes[SViewFrustum::VF_FAR_PLANE].setPlane(vector3df(0, 0, 1), -1000.f);
	frustum.planes[SViewFrustum::VF_NEAR_PLANE].setPlane(vector3df(0, 0, -1), 1.f);
	frustum.planes[SViewFrustum::VF_LEFT_PLANE].setPlane(vector3df(-1, 0, 0), -1000.f);
	frustum.planes[SViewFrustum::VF_RIGHT_PLANE].setPlane(vector3df(1, 0, 0), -1000.f);
	frustum.planes[SViewFrustum::VF_BOTTOM_PLANE].setPlane(vector3df(0, -1, 0), -1000.f);
	frustum.planes[SViewFrustum::VF_TOP_PLANE].setPlane(vector3df(0, 1, 0), -1000.f);
	return frustum;
}

} // end namespace beamtest

#endif
