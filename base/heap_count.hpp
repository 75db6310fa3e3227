#pragma once

namespace base {

// Heap allocations counted per thread, for the programs that link the allocator replacements
// (base/heap_hooks.cpp: the game client and the benchmarks; never a sanitizer build, whose runtime
// replaces the same functions). Elsewhere nothing is counted and the calls cost nothing to speak of.
//
// A thread counts once it asks to (CountThisThread): every malloc, calloc, realloc, aligned
// allocation and operator new it makes from then on, except inside an Aside — the calls into the
// window system and the GL driver, whose allocations are theirs, not the game's.
class HeapCount {
 public:
  // Whether the allocator replacements are linked into this program.
  static bool HooksLinked();
  static void CountThisThread(bool on);
  // Allocations counted on this thread so far.
  static long ThisThread();

  // Allocations made while one lives on this thread are not counted (they nest).
  class Aside {
   public:
    Aside();
    ~Aside();
    Aside(const Aside&) = delete;
    Aside& operator=(const Aside&) = delete;
  };
  // Counts again, inside an Aside, while one lives: the game's work called from code set aside.
  class Resume {
   public:
    Resume();
    ~Resume();
    Resume(const Resume&) = delete;
    Resume& operator=(const Resume&) = delete;

   private:
    int aside_;
  };
};

namespace heap_detail {
// Read by the allocator replacements on every allocation: plain thread-locals, no constructor.
extern thread_local bool counting;
extern thread_local int aside;
extern thread_local long counted;
extern bool hooksLinked;

inline void Note() {
  if (counting && aside == 0) ++counted;
}
}  // namespace heap_detail

}  // namespace base
