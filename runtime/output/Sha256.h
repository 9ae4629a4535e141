// SHA-256 (FIPS 180-4), fed in pieces: the fingerprints a segment's manifest keeps of the files
// that decide its frames, and of the segment's own file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class CSha256 {
public:
    CSha256();
    void Add(const void* data, size_t size);
    // The digest of everything added, as 64 lower-case hex digits. Ends the hash: add nothing
    // after it.
    std::string HexDigest();

private:
    void Block(const uint8_t* block);

    uint32_t m_state[8];
    uint8_t m_buffer[64];
    size_t m_buffered = 0;
    uint64_t m_bytes = 0;
};

// The digest of `text`, hex.
std::string Sha256Hex(const std::string& text);
