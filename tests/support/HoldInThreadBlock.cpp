// Built with the sanitizers: a thread keeps a heap block whose only pointer is in a dlopen'ed
// library's thread-local record, and is still running when the process ends, so that the leak
// check at exit scans that thread. The record is made to start 16 bytes into a page, where
// GCC 12's sanitizer runtime, when it follows __tls_get_addr, takes the 16 bytes before it
// for a header of glibc 2.19's and reads a range from them. With "drop", the pointer is wiped:
// a true leak, which the check must still report.
// Usage: HoldInThreadBlock LIBRARY [drop]. Prints the record's offset in its page.
#include "ThreadBlock.h"

#include <dlfcn.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

// The sanitizer's allocator hands a thread 40-byte blocks in rising order, one every 64 bytes
// (16 of them its header). Every block taken to reach the page offset stays reachable from
// g_taken: main's frame is gone, and its stack reused, by the time the leak check runs.
constexpr size_t kStride = 64;
constexpr uintptr_t kPage = 4096;
void* g_taken[2 * kPage / kStride];

struct SShared {
    std::mutex lock;
    std::condition_variable changed;
    bool stored = false;
    uintptr_t offset = 0;
};

// Apart from Hold, so that no register or live stack slot of the paused thread still holds the
// pointer once it is dropped.
__attribute__((noinline)) void Store(SThreadBlock* record, bool drop) {
    record->held = std::malloc(1000);
    if (drop) {
        std::memset(&record->held, 0, sizeof record->held);
    }
}

void Hold(SShared* shared, SThreadBlock* (*block)(), bool drop) {
    // Stops when the next 40-byte block starts 16 bytes into a page: the thread's record.
    for (void*& taken : g_taken) {
        taken = std::malloc(sizeof(SThreadBlock));
        if ((reinterpret_cast<uintptr_t>(taken) + kStride) % kPage == 16) {
            break;
        }
    }
    SThreadBlock* record = block();
    Store(record, drop);
    {
        // Notified under the lock: main, once woken, ends and takes `shared` with it.
        std::lock_guard<std::mutex> hold(shared->lock);
        shared->offset = reinterpret_cast<uintptr_t>(record) % kPage;
        shared->stored = true;
        shared->changed.notify_one();
    }
    for (;;) {
        pause();
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s LIBRARY [drop]\n", argv[0]);
        return 2;
    }
    void* library = dlopen(argv[1], RTLD_NOW);
    if (library == nullptr) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    auto block = reinterpret_cast<SThreadBlock* (*)()>(dlsym(library, "ThreadBlock"));
    SShared shared;
    std::thread(Hold, &shared, block, argc > 2 && std::strcmp(argv[2], "drop") == 0).detach();
    std::unique_lock<std::mutex> wait(shared.lock);
    shared.changed.wait(wait, [&] { return shared.stored; });
    std::printf("record at page offset %lu\n", static_cast<unsigned long>(shared.offset));
    std::fflush(stdout);
    return 0;
}
