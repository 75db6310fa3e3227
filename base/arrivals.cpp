/*
 * Keeps a thread_local running total, so noting and reading need no lock.
 */
#include "base/arrivals.hpp"

namespace base {

namespace {
thread_local std::uint64_t arrived = 0;
}  // namespace

void Arrivals::Note(std::uint64_t count) { arrived += count; }
std::uint64_t Arrivals::OnThisThread() { return arrived; }

}  // namespace base
