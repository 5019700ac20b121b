// Memory and fatal errors of the device-independent layer.  Xalloc and
// Xfree are malloc and free, so region data that pixman allocated may be
// released with Xfree.
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/services.h"
#include "observe/record.h"

extern "C" {

void *Xalloc(unsigned long amount) {
    void *result = nullptr;
    if (!em8::observe::faults().xalloc.trip())
        result = std::malloc(amount ? amount : 1);  // a unique block even for 0 bytes
    em8::observe::note("Xalloc", {static_cast<std::intptr_t>(amount)},
                       em8::observe::ptrArg(result));
    return result;
}

void Xfree(void *ptr) {
    em8::observe::note("Xfree", {em8::observe::ptrArg(ptr)});
    std::free(ptr);
}

void FatalError(const char *f, ...) {
    va_list args;
    va_start(args, f);
    va_list again;
    va_copy(again, args);
    int length = std::vsnprintf(nullptr, 0, f, args);
    va_end(args);
    std::string message;
    if (length > 0) {
        message.resize(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(message.data(), message.size(), f, again);
        message.resize(static_cast<std::size_t>(length));
    }
    va_end(again);
    if (message.empty() || message.back() != '\n') message.push_back('\n');
    std::fputs(message.c_str(), stderr);
    std::fflush(stderr);
    // _exit: a dying process must not run exit handlers such as leak checks.
    _exit(1);
}

}  // extern "C"
