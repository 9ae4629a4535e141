// Process entry: hands the command line to the entry routine in place of an instance handle.
// Memory running out, or the system refusing a thread, ends the run with one line saying so
// and exit code 1: on this thread after everything on the way out has been undone (a partial
// file removed), on any other as soon as it happens.
#include "Entry.h"
#include "System.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <system_error>

namespace {

const char kOutOfMemory[] = "brimsel: out of memory\n";
const char kSystemRefused[] = "brimsel: the system refused: %s\n";

[[noreturn]] void OnTerminate() {
    if (const std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::bad_alloc&) {
            RemoveWhatTheProcessLeaves();
            std::fputs(kOutOfMemory, stderr);
            std::_Exit(1);
        } catch (const std::system_error& failure) {
            RemoveWhatTheProcessLeaves();
            std::fprintf(stderr, kSystemRefused, failure.what());
            std::_Exit(1);
        } catch (...) {
        }
    }
    std::abort();
}

} // namespace

int main(int argc, char** argv) {
    std::set_terminate(OnTerminate);
    const SInstance instance{argc, argv};
    try {
        return DemoMain(&instance);
    } catch (const std::bad_alloc&) {
        std::fputs(kOutOfMemory, stderr);
        return 1;
    } catch (const std::system_error& failure) {
        std::fprintf(stderr, kSystemRefused, failure.what());
        return 1;
    }
}
