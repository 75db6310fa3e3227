/*
 * Holds the calling thread's switch, set-aside depth and tally, which Note() reads, and the scope
 * objects that change that depth.
 */
#include "base/heap_count.hpp"

namespace base {

namespace heap_detail {
thread_local bool counting = false;
thread_local int aside = 0;
thread_local long counted = 0;
bool hooksLinked = false;
}  // namespace heap_detail

bool HeapCount::HooksLinked() { return heap_detail::hooksLinked; }
void HeapCount::CountThisThread(bool on) { heap_detail::counting = on; }
long HeapCount::ThisThread() { return heap_detail::counted; }

HeapCount::Aside::Aside() { ++heap_detail::aside; }
HeapCount::Aside::~Aside() { --heap_detail::aside; }

// Saves the depth, say 2, and zeroes it so Note() counts again; the destructor puts 2 back.
HeapCount::Resume::Resume() : aside_(heap_detail::aside) { heap_detail::aside = 0; }
HeapCount::Resume::~Resume() { heap_detail::aside = aside_; }

}  // namespace base
