// Counts the allocations the calling thread makes while a counter lives (the test program
// replaces the global operator new to count them).
#pragma once

namespace dsoundtest {

class CountAllocations {
 public:
  CountAllocations();
  ~CountAllocations();
  CountAllocations(const CountAllocations&) = delete;
  CountAllocations& operator=(const CountAllocations&) = delete;

  int count() const { return count_; }

 private:
  int count_ = 0;
  int* outer_ = nullptr;
};

}  // namespace dsoundtest
