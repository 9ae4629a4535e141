// Process entry: hands the command line to the entry routine in place of an instance handle.
#include "Entry.h"

int main(int argc, char** argv) {
    const SInstance instance{argc, argv};
    return DemoMain(&instance);
}
