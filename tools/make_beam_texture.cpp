// Writes the beam's texture: a bright core fading to fully transparent edges.
// Usage: make_beam_texture [output.png]   (default: beam.png)
#include <irrlicht.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace irr;

namespace
{

constexpr u32 TextureSize = 64;

//! Colour of the glow at distance r from the centre, r = 1 at the edge midpoints.
video::SColor glowAt(f32 r)
{
	const f32 fade = std::max(0.f, 1.f - r);
	const f32 alpha = fade * fade * (3.f - 2.f * fade); // smooth, zero at the rim
	const f32 core = fade * fade * fade * fade;         // white only near the centre
	const auto channel = [](f32 v)
	{ return static_cast<u32>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
	return video::SColor(
	    channel(alpha), channel(0.45f + 0.55f * core), channel(0.75f + 0.25f * core), 255);
}

} // end anonymous namespace

int main(int argc, char** argv)
{
	const char* output = argc > 1 ? argv[1] : "beam.png";
	IrrlichtDevice* device = createDevice(video::EDT_NULL);
	if (!device)
		return 1;
	device->getLogger()->setLogLevel(ELL_ERROR);
	video::IVideoDriver* driver = device->getVideoDriver();

	video::IImage* image =
	    driver->createImage(video::ECF_A8R8G8B8, core::dimension2d<u32>(TextureSize, TextureSize));
	const f32 half = TextureSize * 0.5f;
	for (u32 y = 0; y < TextureSize; ++y)
		for (u32 x = 0; x < TextureSize; ++x)
		{
			const f32 dx = (static_cast<f32>(x) + 0.5f - half) / half;
			const f32 dy = (static_cast<f32>(y) + 0.5f - half) / half;
			image->setPixel(x, y, glowAt(std::sqrt(dx * dx + dy * dy)));
		}

	const bool written = driver->writeImageToFile(image, output);
	image->drop();
	device->drop();
	if (!written)
	{
		std::fprintf(stderr, "make_beam_texture: cannot write %s\n", output);
		return 1;
	}
	return 0;
}
