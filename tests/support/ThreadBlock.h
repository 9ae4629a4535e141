#pragma once

// 40 bytes aligned to 8: glibc takes exactly that from malloc for it, with no padding for
// alignment, so where the record lands is where the sanitizer's allocator puts a 40-byte block.
struct SThreadBlock {
    void* held;
    char rest[32];
};

extern "C" SThreadBlock* ThreadBlock();
