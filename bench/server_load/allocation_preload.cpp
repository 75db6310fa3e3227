// An allocation counter for another process, loaded into it with LD_PRELOAD: every malloc,
// calloc, realloc and aligned allocation of the process (operator new lands in malloc) adds one to
// a counter. The counter lives in the file named by GALLOPRA_ALLOCATION_COUNT_FILE, mapped shared,
// so the benchmark reads it from outside while the process runs. Without that variable the
// library counts into its own memory and nothing can read it.
//
// The replacements hand the work to glibc's own entry points (__libc_malloc and friends), so they
// never call themselves and need no lookup at start.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace {

std::atomic<std::uint64_t> own{0};
std::atomic<std::uint64_t>* counter = &own;

__attribute__((constructor(101))) void MapCounter() {
  const char* path = std::getenv("GALLOPRA_ALLOCATION_COUNT_FILE");
  if (!path || !*path) return;
  const int fd = ::open(path, O_RDWR | O_CREAT, 0600);
  if (fd < 0) return;
  if (::ftruncate(fd, 4096) == 0) {
    void* p = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (p != MAP_FAILED) {
      auto* mapped = static_cast<std::atomic<std::uint64_t>*>(p);
      mapped->store(own.load());
      counter = mapped;
    }
  }
  ::close(fd);
}

inline void Count() { counter->fetch_add(1, std::memory_order_relaxed); }

}  // namespace

extern "C" {
__attribute__((visibility("default"))) void* malloc(size_t n) {
  Count();
  return __libc_malloc(n);
}
__attribute__((visibility("default"))) void* calloc(size_t n, size_t size) {
  Count();
  return __libc_calloc(n, size);
}
__attribute__((visibility("default"))) void* realloc(void* p, size_t n) {
  if (n != 0 || !p) Count();  // realloc(p, 0) frees
  return __libc_realloc(p, n);
}
__attribute__((visibility("default"))) void free(void* p) { __libc_free(p); }
__attribute__((visibility("default"))) void* memalign(size_t al, size_t n) {
  Count();
  return __libc_memalign(al, n);
}
__attribute__((visibility("default"))) void* aligned_alloc(size_t al, size_t n) {
  Count();
  return __libc_memalign(al, n);
}
__attribute__((visibility("default"))) int posix_memalign(void** out, size_t al, size_t n) {
  if (al < sizeof(void*) || (al & (al - 1)) != 0) return EINVAL;
  Count();
  void* p = __libc_memalign(al, n);
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}
__attribute__((visibility("default"))) void* valloc(size_t n) {
  Count();
  return __libc_memalign(4096, n);
}
__attribute__((visibility("default"))) void* pvalloc(size_t n) {
  Count();
  return __libc_memalign(4096, (n + 4095) & ~size_t{4095});
}
}
