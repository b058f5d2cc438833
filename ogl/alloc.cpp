// The allocation seam behind the library's large buffers.
#include "ogl/alloc_internal.h"

#include <stdint.h>
#include <stdlib.h>

#include <atomic>

namespace ogl_detail {

// Relaxed order is enough, because the threshold publishes no other data between threads.
static std::atomic<size_t> failFrom{SIZE_MAX};

void *allocate(size_t bytes, size_t alignment) {
    if (bytes >= failFrom.load(std::memory_order_relaxed)) return nullptr;
    if (alignment > 0) return aligned_alloc(alignment, bytes);
    // malloc(0) may return null, which would look like a failure, so an empty request takes one
    // byte.
    return malloc(bytes ? bytes : 1);
}

void failAllocationsFrom(size_t bytes) { failFrom.store(bytes, std::memory_order_relaxed); }

}  // namespace ogl_detail
