// The web build's entry: the page gives no command line; the show reads the page's address.
#include "Entry.h"

int main(int argc, char** argv) {
    const SInstance instance{argc, argv};
    return DemoMain(&instance);
}
