// The allocation counter of tools/alloc_counter.cpp, for a program that
// links it: every malloc, calloc, realloc and operator new of the process
// is counted and passed on to glibc.
#ifndef BEAM_ALLOC_COUNTER_H_INCLUDED
#define BEAM_ALLOC_COUNTER_H_INCLUDED

extern "C" unsigned long beamAllocationCount();

#endif
