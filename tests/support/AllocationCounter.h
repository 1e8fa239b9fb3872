#pragma once
// Counts heap allocations made through operator new while counting is on.
// A test program that links AllocationCounter.cpp replaces the global
// operator new and delete for the whole program.

namespace qtest {

class AllocationCounter {
public:
    AllocationCounter();   // starts counting from zero
    ~AllocationCounter();  // stops counting
    int count() const;
};

}  // namespace qtest
