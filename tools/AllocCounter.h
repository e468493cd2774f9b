// The allocation counter of tools/alloc_counter.cpp, for a program that
// links it: every malloc, calloc, realloc and operator new of the process
// is counted and passed on to glibc.
#ifndef BEAM_ALLOC_COUNTER_H_INCLUDED
#define BEAM_ALLOC_COUNTER_H_INCLUDED

#include <cstddef>

extern "C" unsigned long beamAllocationCount();

//! From now on every allocation of more than bytes fails (malloc returns
//! null, operator new throws std::bad_alloc), so that a test can see what
//! code does when memory cannot be had; 0 lets every allocation through again.
extern "C" void beamFailAllocationsAbove(size_t bytes);

#endif
