// Texture store: decodes JPEG pictures at load time (no GL), hands out one handle per load,
// and creates or deletes the GL texture named by the handle on upload and un-upload.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// A decoded picture, RGBA8, row 0 = the file's top row.
struct SPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

// Asked, once the header is read and before any pixel memory is taken, whether a picture of
// `width` x `height` may be decoded; false with `reason` refuses it.
using FAdmitPicture = std::function<bool(int width, int height, std::string& reason)>;

// Decodes a JPEG from memory. On failure returns false and sets `error` to a short reason
// ("not a JPEG file", "truncated or corrupt data", "absurd dimensions 70000x3", "picture too
// large to decode: ...", or what `admit` said). Never ends the process, whatever the bytes.
bool DecodeJpeg(const uint8_t* data, size_t size, SPicture& picture, std::string& error,
                const FAdmitPicture& admit = FAdmitPicture());

struct STextureLoadArgs {
    int mipLevels = 1;
    int border = 0;
    int wrapS = 0x2901; // GL_REPEAT
    int wrapT = 0x2901;
    int minFilter = 0x2601; // GL_LINEAR
    int magFilter = 0x2601;
    bool compress = false;
    bool alphaFromLuminance = false;
    int rotate = 0;
    int flip = 0;
    int format = 2;
};

// A picture file may be this large, 64 MiB; anything larger is refused unread.
constexpr long long kMaxPictureFileBytes = 64LL * 1024 * 1024;

// What libjpeg may take for its working memory while decoding (a progressive picture keeps all
// its coefficients, 128 bytes per 8 x 8 block of each component): 256 MiB, which every picture
// of the project needs a fraction of. Beyond it the decode is refused, not swapped to disk.
constexpr long long kMaxDecoderBytes = 256LL * 1024 * 1024;

// What the decoded pictures of a store may hold together, as it keeps them (RGBA, 4 bytes a
// pixel): 1536 MiB, room for the project's seventeen pictures even at 4096 x 4096 (64 MiB
// each, 1088 MiB in all) and half as many again. A picture that would take the total beyond
// it is refused before its pixels are decoded, naming the largest pictures held.
constexpr long long kMaxDecodedBytes = 1536LL * 1024 * 1024;

class CTextureStore {
public:
    // `maxDecodedBytes`: the cap on the decoded total.
    explicit CTextureStore(long long maxDecodedBytes = kMaxDecodedBytes);
    ~CTextureStore();

    // Folder that file names are resolved in.
    void SetDataDir(const std::string& dir);
    // Starts reading and decoding `files` (named as Load names them) on background threads, so
    // that the pictures are ready, or nearly, when the effects load them while the display
    // opens. A Load of such a file takes its result, waiting for it if need be, and fails exactly
    // as a Load that decodes itself would; other files are decoded by Load as before. Calling it
    // again adds the files not yet known.
    void Predecode(const std::vector<std::string>& files);
    // Decodes (each file once, shared between loads) and returns a new handle, or 0 with
    // LastError() set to "FILE: reason", FILE written with '/' as the file system names it
    // ("textures/cell2d.jpg: cannot open: No such file or directory"). Only regular files of
    // at most kMaxPictureFileBytes are read, and only pictures that fit within the cap on the
    // decoded total beside those the store holds. A failed load takes no handle number.
    uint32_t Load(const std::string& file, const STextureLoadArgs& args);
    // The picture that a load gives: RGBA8, row 0 = the file's top, turned by the load's
    // rotate argument, with alpha from brightness when the load asks for it. False for an
    // unknown handle.
    bool CopyPicture(uint32_t handle, SPicture& picture) const;
    // Context current. Creates GL texture `handle` (glBindTexture with the handle itself).
    // Returns 0, or 1 for an unknown handle. Uploading an uploaded handle again does nothing.
    int Upload(uint32_t handle);
    // Deletes the GL texture; the picture is kept for a later Upload. Returns 0 or 1.
    int UnUpload(uint32_t handle);
    // Number of handles currently uploaded (for the leak check at the end of a run).
    int UploadedCount() const;
    // The files that loads have read, as resolved paths, each once, in the order first loaded.
    std::vector<std::string> LoadedFiles() const;
    // Context current. Reads the picture at `path` (a resolved path) again and gives it to
    // every load of that file; each one that is uploaded is uploaded anew under its own name.
    // A file that cannot be read or decoded returns false with "FILE: reason" and every load
    // keeps the picture it had. FILE is the file as the loads name it.
    bool Reload(const std::string& path, std::string& error);
    // A fresh GL texture name that no load handle will ever take, for the runtime's own
    // textures (loading screen, font).
    uint32_t ReserveName();
    // Deletes every uploaded texture (context current) and forgets every load.
    void Clear();
    const std::string& LastError() const;
    // Resolves a name written with either separator inside the data folder.
    std::string ResolvePath(const std::string& file) const;

private:
    struct SImpl;
    std::unique_ptr<SImpl> m_impl;
};
