#include "platform/processmemory.h"

#include <malloc.h>

namespace ProcessMemory {

void releaseFreePages()
{
    // glibc keeps freed memory in its arenas for later allocations; this returns whole free
    // pages, in the middle of an arena too, not only at its top.
    malloc_trim(0);
}

} // namespace ProcessMemory
