// A counting allocator preloaded (LD_PRELOAD) into a server under test:
// every heap allocation made through the C library (malloc, calloc,
// realloc, the aligned forms; operator new allocates through malloc) adds
// one to a counter in the file named by EM8_ALLOC_COUNTER, which the test
// maps to read it.  The allocations themselves are the C library's.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cerrno>
#include <cstdlib>

#include <malloc.h>

extern "C" {
void *__libc_malloc(size_t);
void *__libc_calloc(size_t, size_t);
void *__libc_realloc(void *, size_t);
void *__libc_memalign(size_t, size_t);
void __libc_free(void *);
}

namespace {

std::atomic<uint64_t> *counter = nullptr;

// Opened before the program's own constructors run; open and mmap do not
// allocate.
__attribute__((constructor(101))) void openCounter() {
    const char *path = std::getenv("EM8_ALLOC_COUNTER");
    if (!path) return;
    const int fd = ::open(path, O_RDWR);
    if (fd < 0) return;
    void *p = ::mmap(nullptr, sizeof(uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    if (p != MAP_FAILED) counter = static_cast<std::atomic<uint64_t> *>(p);
}

void count() {
    if (counter) counter->fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

extern "C" {

void *malloc(size_t n) {
    count();
    return __libc_malloc(n);
}

void *calloc(size_t n, size_t size) {
    count();
    return __libc_calloc(n, size);
}

void *realloc(void *p, size_t n) {
    if (n != 0) count();
    return __libc_realloc(p, n);
}

void free(void *p) { __libc_free(p); }

void *memalign(size_t alignment, size_t n) {
    count();
    return __libc_memalign(alignment, n);
}

void *aligned_alloc(size_t alignment, size_t n) { return memalign(alignment, n); }

int posix_memalign(void **out, size_t alignment, size_t n) {
    void *p = memalign(alignment, n);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}

void *valloc(size_t n) { return memalign(static_cast<size_t>(::sysconf(_SC_PAGESIZE)), n); }

}  // extern "C"
