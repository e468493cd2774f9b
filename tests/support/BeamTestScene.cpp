/*
 * Builds what the beam tests draw in: devices on the null driver, a scene manager whose driver
 * records the calls made to it, and a camera aimed by hand. CRecordingScene wraps the device's
 * driver in the recorder and makes a second scene manager on it, so nodes must be created with
 * Smgr rather than the device's own. CBeamRenderScene adds the camera and renders one beam at a
 * time without drawAll(), so absolute positions and camera matrices are updated explicitly before
 * use.
 */
#include "BeamTestScene.h"

#include "CBeamSceneNodeFactory.h"

#include <cstdlib>

namespace beamtest
{

using namespace irr;

IrrlichtDevice* createQuietNullDevice(const core::dimension2du& windowSize)
{
	SIrrlichtCreationParameters parameters;
	parameters.DriverType = video::EDT_NULL;
	parameters.LoggingLevel = ELL_ERROR; // no version banner in the test output
	parameters.WindowSize = windowSize;
	IrrlichtDevice* device = createDeviceEx(parameters);
	if (!device)
		std::abort(); // the null driver needs nothing of the machine
	return device;
}

bool CWarningLog::OnEvent(const SEvent& event)
{
	// False leaves errors and other events to the engine's usual handling; true keeps a warning
	// from being printed.
	if (event.EventType != EET_LOG_TEXT_EVENT || event.LogEvent.Level != ELL_WARNING)
		return false;
	Warnings.emplace_back(event.LogEvent.Text);
	return true;
}

IrrlichtDevice* createNullDeviceLoggingTo(CWarningLog& log)
{
	SIrrlichtCreationParameters parameters;
	parameters.DriverType = video::EDT_NULL;
	parameters.LoggingLevel = ELL_WARNING;
	parameters.EventReceiver = &log;
	IrrlichtDevice* device = createDeviceEx(parameters);
	if (!device)
		std::abort(); // the null driver needs nothing of the machine
	return device;
}

void registerBeamFactory(scene::ISceneManager* smgr)
{
	scene::ISceneNodeFactory* factory = new scene::CBeamSceneNodeFactory(smgr);
	smgr->registerSceneNodeFactory(factory);
	factory->drop();
}

IrrlichtDevice* createNullDeviceWithFactory()
{
	IrrlichtDevice* device = createQuietNullDevice();
	registerBeamFactory(device->getSceneManager());
	return device;
}

CRecordingScene::CRecordingScene()
    : Device(createQuietNullDevice()),
      Driver(new video::CRecordingVideoDriver(Device->getVideoDriver())),
      Smgr(scene::createSceneManager(
          Driver, Device->getFileSystem(), Device->getCursorControl(), Device->getGUIEnvironment()))
{
}

CRecordingScene::~CRecordingScene()
{
	// Reverse order of creation: the scene manager draws through the recorder, which wraps the
	// device's driver.
	Smgr->drop();
	Driver->drop();
	Device->drop();
}

core::matrix4 symmetricProjection()
{
	core::matrix4 projection;
	// At depth z the picture spans -z to z both ways, so (20, 0, 20) seen from the origin along +z
	// lies on the right edge.
	projection.buildProjectionMatrixPerspectiveFovLH(core::HALF_PI, 1.f, 1.f, 10000.f);
	return projection;
}

scene::ICameraSceneNode* addTestCamera(scene::ISceneManager* smgr, const core::vector3df& position,
    const core::vector3df& target, const core::vector3df& up)
{
	scene::ICameraSceneNode* camera = smgr->addCameraSceneNode(nullptr, position, target);
	// Set before aiming, because the render() in aimCamera builds the frustum from this
	// projection.
	camera->setProjectionMatrix(symmetricProjection());
	aimCamera(camera, position, target, up);
	return camera;
}

void aimCamera(scene::ICameraSceneNode* camera, const core::vector3df& position,
    const core::vector3df& target, const core::vector3df& up)
{
	camera->setPosition(position);
	// render() takes the eye from the absolute position, which setPosition() alone leaves stale.
	camera->updateAbsolutePosition();
	camera->setTarget(target);
	camera->setUpVector(up);
	// The engine's camera rebuilds its view matrix and frustum when it is rendered.
	camera->render();
}

CBeamRenderScene::CBeamRenderScene()
    : Camera(addTestCamera(Smgr, core::vector3df(0, 0, 0), core::vector3df(0, 0, 1)))
{
}

scene::CBeamSceneNode* CBeamRenderScene::addBeam(
    const core::vector3df& start, const core::vector3df& end, f32 size)
{
	return handToParent(
	    new scene::CBeamSceneNode(Smgr->getRootSceneNode(), Smgr, -1, start, end, size));
}

bool CBeamRenderScene::renderBeam(scene::CBeamSceneNode* beam)
{
	beam->updateAbsolutePosition();
	// Without this, triangles of an earlier beam would make drewTriangles() return true.
	Driver->clear();
	beam->render();
	return drewTriangles();
}

bool CBeamRenderScene::drewTriangles() const
{
	for (const video::SRecordedCall& call : Driver->getCalls())
		if (call.Kind == video::SRecordedCall::PRIMITIVES)
			return true;
	return false;
}

} // end namespace beamtest
