// Preloaded into the program by tests: the system refuses threads. The first
// $BRIMSEL_TEST_THREADS threads the program starts itself (through std::thread) start; every
// later one fails with EAGAIN, as it does when memory or the process table runs out. Threads
// the GL driver starts are let through: the program cannot answer for the driver's own.
#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

using FCreate = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

std::atomic<int> g_started{0};

bool FromTheStandardLibrary(const void* caller) {
    Dl_info info;
    return dladdr(caller, &info) != 0 && info.dli_fname != nullptr &&
           std::strstr(info.dli_fname, "libstdc++") != nullptr;
}

} // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes,
                              void* (*start)(void*), void* argument) {
    static const FCreate create = reinterpret_cast<FCreate>(dlsym(RTLD_NEXT, "pthread_create"));
    static const char* const allowed = std::getenv("BRIMSEL_TEST_THREADS");
    if (allowed != nullptr && FromTheStandardLibrary(__builtin_return_address(0)) &&
        g_started.fetch_add(1) >= std::atoi(allowed)) {
        return EAGAIN;
    }
    return create(thread, attributes, start, argument);
}
