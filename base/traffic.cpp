/*
 * Keeps one running sum per thread, so updates need no lock or atomic.
 */
#include "base/traffic.hpp"

namespace base {

namespace {
thread_local std::uint64_t traffic = 0;
}  // namespace

void Traffic::NoteIn(std::uint64_t count) { traffic += count; }
void Traffic::NoteOut() { ++traffic; }
std::uint64_t Traffic::OnThisThread() { return traffic; }

}  // namespace base
