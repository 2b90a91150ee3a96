#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

// The test flavour runs under the address sanitizer, whose allocator calls these hooks for every
// allocation and free, whoever makes it (C++, malloc in a library, zlib, FreeType, ...).
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                              void (*free_hook)(const volatile void*));
size_t __sanitizer_get_allocated_size(const volatile void* p);
}

namespace test_support {

// The most heap the process held at once since Start(), above what it held at Start().
class PeakMemory {
 public:
  static void Start() {
    Install();
    base_ = live_.load();
    peak_ = base_.load();
  }
  static std::size_t Peak() {
    int64_t above = peak_.load() - base_.load();
    return above > 0 ? static_cast<std::size_t>(above) : 0;
  }

 private:
  static void Install() {
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(&OnMalloc, &OnFree) != 0;
    (void)installed;
  }
  static void OnMalloc(const volatile void*, size_t size) {
    int64_t now = live_.fetch_add(static_cast<int64_t>(size)) + static_cast<int64_t>(size);
    int64_t seen = peak_.load();
    while (now > seen && !peak_.compare_exchange_weak(seen, now)) {
    }
  }
  static void OnFree(const volatile void* p) {
    if (p) live_.fetch_sub(static_cast<int64_t>(__sanitizer_get_allocated_size(p)));
  }

  static inline std::atomic<int64_t> live_{0}, peak_{0}, base_{0};
};

}  // namespace test_support
