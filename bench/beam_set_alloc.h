// Heap allocations of the whole benchmark process, counted by the C and C++
// allocators that beam_set_alloc.cpp puts in front of glibc's.
#ifndef BEAM_BEAM_SET_ALLOC_H_INCLUDED
#define BEAM_BEAM_SET_ALLOC_H_INCLUDED

namespace beam_bench
{

//! Number of allocations (malloc, calloc, realloc, every operator new) so far.
unsigned long allocationCount();

} // namespace beam_bench

#endif
