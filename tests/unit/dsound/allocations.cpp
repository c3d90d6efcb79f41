/*
 * Replaces the global operator new so that it adds one to the calling thread's innermost live
 * counter; counters nest, since each puts back the one before it when it ends.
 */
#include "allocations.h"

#include <cstdlib>
#include <new>

namespace {
thread_local int* counter = nullptr;
}  // namespace

namespace dsoundtest {

CountAllocations::CountAllocations() : outer_(counter) {
  counter = &count_;
}

CountAllocations::~CountAllocations() {
  counter = outer_;
}

}  // namespace dsoundtest

void* operator new(std::size_t size) {
  if (counter != nullptr) ++*counter;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

void operator delete(void* p) noexcept {
  std::free(p);
}

void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
