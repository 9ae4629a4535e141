// The browser has no signals: the page's one thread runs the body as it is.
#include "Process.h"

void WithSignalsBlocked(const std::function<void()>& body) {
    body();
}
