#pragma once
// Counts every heap allocation of the program it is linked into (it replaces operator new).

namespace sky {

/// Allocations through operator new since the program started.
long heapAllocations();

}  // namespace sky
