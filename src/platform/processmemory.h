#pragma once

// The memory of this process.
namespace ProcessMemory {

// Gives the pages that the heap holds free (what finished work allocated and released) back to
// the system, so that they no longer count as the process's resident memory.
void releaseFreePages();

} // namespace ProcessMemory
