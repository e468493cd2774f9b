// What the fuzzing harnesses share: one null device for the whole run, with
// the beam's node factory, and checks of what a set holds and draws.
#ifndef BEAM_FUZZ_FUZZ_SCENE_H_INCLUDED
#define BEAM_FUZZ_FUZZ_SCENE_H_INCLUDED

#include <irrlicht.h>

#include "CBeamSetSceneNode.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <string>

namespace beamfuzz
{

using namespace irr;

//! The device of the run: null driver, silent log, the factory registered.
IrrlichtDevice* device();

//! Stops the run with a message when a check fails (libFuzzer keeps the input).
[[noreturn]] void fail(const std::string& what);

//! A camera at a place and aim of the input's, active, under the root.
scene::ICameraSceneNode* addCamera(scene::ISceneManager* smgr, FuzzedDataProvider& in);

//! Any float: every bit pattern (infinities, NaN, subnormals) now and then,
//! plain small values mostly.
f32 anyFloat(FuzzedDataProvider& in);

//! A text for "Beams": entries of tokens, mostly well formed, with the
//! malformations a file may hold (numbers run together, out of range, junk).
std::string beamsText(FuzzedDataProvider& in);

//! Whether two floats have the same bits (NaN equals the same NaN, -0 is not 0).
bool sameBits(f32 a, f32 b);
bool sameBits(const core::vector3df& a, const core::vector3df& b);

//! Checks a set after it was read or drawn: every beam finite when
//! readFromText (a reader accepts finite beams only), every vertex finite.
void checkSet(const scene::CBeamSetSceneNode& set, bool readFromText);

//! Writes the set's attributes, reads them into a new set and checks that
//! the beams come back exactly, as far as the reader accepts them.
void checkRoundTrip(scene::CBeamSetSceneNode& set);

} // namespace beamfuzz

#endif
