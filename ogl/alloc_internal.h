// Not API: the library's large allocations go through here, so that tests can make one
// fail without asking the system for terabytes.
#ifndef OGL_ALLOC_INTERNAL_H
#define OGL_ALLOC_INTERNAL_H

#include <stddef.h>

namespace ogl_detail {

// malloc(bytes), or aligned_alloc(alignment, bytes) for an alignment above 0 (bytes a
// multiple of it); null when that fails or when a test has made requests of this size
// fail. Free the result with free(). Any thread.
void *allocate(size_t bytes, size_t alignment = 0);

// For tests: from now on every request of at least `bytes` bytes fails; SIZE_MAX (the
// start value) lets every request through.
void failAllocationsFrom(size_t bytes);

}  // namespace ogl_detail

#endif
