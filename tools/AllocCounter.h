// The allocation counter of tools/alloc_counter.cpp, for a program that
// links it: every malloc, calloc, realloc and operator new of the process
// is counted and passed on to glibc. Its operator-new-only form
// (beam_new_failure) has beamFailNthNew and beamNthNewFailed alone.
#ifndef BEAM_ALLOC_COUNTER_H_INCLUDED
#define BEAM_ALLOC_COUNTER_H_INCLUDED

#include <cstddef>

extern "C" unsigned long beamAllocationCount();

//! From now on every allocation of more than bytes fails (malloc returns
//! null, operator new throws std::bad_alloc), so that a test can see what
//! code does when memory cannot be had; 0 lets every allocation through again.
extern "C" void beamFailAllocationsAbove(size_t bytes);

//! From now on the nth call (from 1) of the throwing operator new, plain or
//! array, throws std::bad_alloc, once; 0 lets every call through again
//! (and leaves what beamNthNewFailed says as it was).
extern "C" void beamFailNthNew(unsigned long n);

//! Whether the call that beamFailNthNew named has come and failed.
extern "C" bool beamNthNewFailed();

#endif
