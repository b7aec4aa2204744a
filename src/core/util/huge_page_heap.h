// File: huge_page_heap.h
//
// Start-up of the programs that hold big texts (the app, quillo-bridge, the benchmarks). A
// 100,000-line pair lives in millions of small heap blocks; on virtual machines every first
// touch of a 4 KiB page is a costly fault, and those faults took about half of reading and
// comparing such a pair. glibc's malloc can back its heap with transparent huge pages (2 MiB,
// one fault each), but only when told so before the program starts: the tunable
// glibc.malloc.hugetlb=1, with glibc.malloc.arena_max=1 so that the worker threads share that
// heap. `useHugePageHeap` therefore runs the program again, at once, with those tunables set;
// the second start sees them and goes on. Programs it starts do not inherit the setting. Where
// transparent huge pages are off the setting does nothing, and where the program cannot be
// run again it goes on as it is.
#pragma once

namespace quillo {

// Call first thing in main(), before any thread or library start-up.
void useHugePageHeap(char** argv);

}  // namespace quillo
