// Loaded with dlopen by HoldInThreadBlock: its thread-local record is then dynamic TLS, which
// glibc (2.25 on) allocates with malloc, once a thread, when the thread first touches it.
#include "ThreadBlock.h"

namespace {

thread_local SThreadBlock t_block;

} // namespace

extern "C" SThreadBlock* ThreadBlock() {
    return &t_block;
}
