// Replaces the process's allocation functions so that a program can count every heap allocation:
// the process's and the game's (ProcessHeapAllocations in heap_hooks.hpp), and those of a thread
// that asked to be counted (HeapCount in heap_count.hpp). Linked into the game client and the
// benchmarks, never into a sanitizer build (the sanitizers replace the same functions).
//
// The replacements hand the work to glibc's own entry points (__libc_malloc and friends), so they
// never call themselves and need no lookup at start. An allocation counts as the game's when the
// code that asked for it lies in this program's binary; operator new called from the C++ runtime
// (std::string and the like, instantiated there) counts as the game's too.
#include "base/heap_hooks.hpp"

#include "base/heap_count.hpp"

#include <link.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace {

std::atomic<long> total{0};
std::atomic<long> game{0};

// Address ranges of executable code: the program, and the C++ runtime. Filled once before main.
struct Range {
  uintptr_t lo = 0, hi = 0;
  bool Has(const void* p) const {
    auto a = reinterpret_cast<uintptr_t>(p);
    return a >= lo && a < hi;
  }
};
Range program, cxxRuntime;

void Cover(Range& r, const dl_phdr_info* info) {
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const auto& ph = info->dlpi_phdr[i];
    if (ph.p_type != PT_LOAD || !(ph.p_flags & PF_X)) continue;
    uintptr_t lo = info->dlpi_addr + ph.p_vaddr, hi = lo + ph.p_memsz;
    if (r.hi == 0 || lo < r.lo) r.lo = lo;
    if (hi > r.hi) r.hi = hi;
  }
}

__attribute__((constructor(101))) void FindCode() {
  base::heap_detail::hooksLinked = true;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        const char* name = info->dlpi_name ? info->dlpi_name : "";
        if (program.hi == 0 && name[0] == '\0') Cover(program, info);  // the first entry is the program
        else if (std::strstr(name, "libstdc++")) Cover(cxxRuntime, info);
        return 0;
      },
      nullptr);
}

inline void Count(const void* caller, bool viaNew) {
  base::heap_detail::Note();
  total.fetch_add(1, std::memory_order_relaxed);
  if (program.Has(caller) || (viaNew && cxxRuntime.Has(caller))) game.fetch_add(1, std::memory_order_relaxed);
}

void* New(size_t n, const void* caller) {
  Count(caller, true);
  if (void* p = __libc_malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}

void* AlignedNew(size_t n, std::align_val_t al, const void* caller) {
  Count(caller, true);
  if (void* p = __libc_memalign(static_cast<size_t>(al), n ? n : 1)) return p;
  throw std::bad_alloc();
}

}  // namespace

namespace base {
ProcessAllocations ProcessHeapAllocations() {
  return {total.load(std::memory_order_relaxed), game.load(std::memory_order_relaxed)};
}
}  // namespace base

#define CALLER __builtin_return_address(0)

extern "C" {
void* malloc(size_t n) {
  Count(CALLER, false);
  return __libc_malloc(n);
}
void* calloc(size_t n, size_t size) {
  Count(CALLER, false);
  return __libc_calloc(n, size);
}
void* realloc(void* p, size_t n) {
  if (n != 0 || !p) Count(CALLER, false);  // realloc(p, 0) frees
  return __libc_realloc(p, n);
}
void free(void* p) { __libc_free(p); }
void* memalign(size_t al, size_t n) {
  Count(CALLER, false);
  return __libc_memalign(al, n);
}
void* aligned_alloc(size_t al, size_t n) {
  Count(CALLER, false);
  return __libc_memalign(al, n);
}
int posix_memalign(void** out, size_t al, size_t n) {
  if (al < sizeof(void*) || (al & (al - 1)) != 0) return EINVAL;
  Count(CALLER, false);
  void* p = __libc_memalign(al, n);
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}
void* valloc(size_t n) {
  Count(CALLER, false);
  return __libc_memalign(4096, n);
}
void* pvalloc(size_t n) {
  Count(CALLER, false);
  return __libc_memalign(4096, (n + 4095) & ~size_t{4095});
}
}

// The replacement operators pair their allocations with free on purpose.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(size_t n) { return New(n, CALLER); }
void* operator new[](size_t n) { return New(n, CALLER); }
void* operator new(size_t n, const std::nothrow_t&) noexcept {
  Count(CALLER, true);
  return __libc_malloc(n ? n : 1);
}
void* operator new[](size_t n, const std::nothrow_t&) noexcept {
  Count(CALLER, true);
  return __libc_malloc(n ? n : 1);
}
void* operator new(size_t n, std::align_val_t al) { return AlignedNew(n, al, CALLER); }
void* operator new[](size_t n, std::align_val_t al) { return AlignedNew(n, al, CALLER); }
void operator delete(void* p) noexcept { __libc_free(p); }
void operator delete[](void* p) noexcept { __libc_free(p); }
void operator delete(void* p, size_t) noexcept { __libc_free(p); }
void operator delete[](void* p, size_t) noexcept { __libc_free(p); }
void operator delete(void* p, std::align_val_t) noexcept { __libc_free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { __libc_free(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { __libc_free(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { __libc_free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { __libc_free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { __libc_free(p); }
