// A view is the same for every beam node that one camera draws into one
// picture, and building it (the camera's frame in double precision, the
// product of its matrices, the picture's stretch) costs more than a beam's
// own geometry: each thread keeps the last one with what it was built from.
#include "BeamViewCache.h"

#include <cstring>

namespace irr
{
namespace scene
{
namespace beam
{

namespace
{

//! What a view is built from, compared bit for bit: a NaN matches itself,
//! and 0 and -0 count as different, so that a match always builds the same.
struct SViewInput
{
	f32 ViewMatrix[16];
	f32 Projection[16];
	u32 Width;
	u32 Height;
};

struct SViewCache
{
	bool Valid = false;
	SViewInput Input;
	SBeamView View;
};

//! Whether the input holds these bits.
bool isInput(const SViewInput& input, const core::matrix4& viewMatrix,
    const core::matrix4& projection, const core::dimension2d<u32>& pictureSize)
{
	// The floats' bits are what is compared, not their values.
	return input.Width == pictureSize.Width && input.Height == pictureSize.Height &&
	       // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison)
	       std::memcmp(input.ViewMatrix, viewMatrix.pointer(), sizeof input.ViewMatrix) == 0 &&
	       // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison)
	       std::memcmp(input.Projection, projection.pointer(), sizeof input.Projection) == 0;
}

} // end anonymous namespace

const SBeamView* getBeamView(
    const ICameraSceneNode& camera, const core::dimension2d<u32>& pictureSize)
{
	// One per thread: devices drawn in different threads share nothing.
	thread_local SViewCache cache;
	const core::matrix4& viewMatrix = camera.getViewMatrix();
	const core::matrix4& projection = camera.getProjectionMatrix();
	if (!cache.Valid || !isInput(cache.Input, viewMatrix, projection, pictureSize))
	{
		std::memcpy(cache.Input.ViewMatrix, viewMatrix.pointer(), sizeof cache.Input.ViewMatrix);
		std::memcpy(cache.Input.Projection, projection.pointer(), sizeof cache.Input.Projection);
		cache.Input.Width = pictureSize.Width;
		cache.Input.Height = pictureSize.Height;
		cache.Valid = buildBeamView(camera, pictureSize, cache.View);
	}
	if (!cache.Valid)
		return nullptr;
	cache.View.Frustum = camera.getViewFrustum();
	return &cache.View;
}

} // end namespace beam
} // end namespace scene
} // end namespace irr
