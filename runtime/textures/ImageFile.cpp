/*
 * Encodes pictures as PNG and puts files in place whole or not at all. WritePngBottomUp opens a
 * CPendingFile, lends its stream to EncodePng through an SPngSink, and calls Commit only once the
 * encode has succeeded. On an earlier return the pending file's destructor discards the temporary.
 * Failures inside the libpng callbacks travel by long jump back to EncodePng, leaving their reason
 * in the sink for the caller to word.
 */
#include "ImageFile.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Where libpng's output goes, and why it stopped: the system's reason for a failed write
// (errno), or libpng's own message.
struct SPngSink {
    std::FILE* file;
    int systemError;
    char message[256];
};

void OnPngWrite(png_structp png, png_bytep data, size_t length) {
    SPngSink* sink = static_cast<SPngSink*>(png_get_io_ptr(png));
    if (std::fwrite(data, 1, length, sink->file) != length) {
        // Falls back to EIO because zero in systemError means that libpng, not the system, gave
        // the reason.
        sink->systemError = errno != 0 ? errno : EIO;
        // Does not return: png_error calls OnPngError, which jumps back into EncodePng.
        png_error(png, "write failed");
    }
}

void OnPngFlush(png_structp png) {
    SPngSink* sink = static_cast<SPngSink*>(png_get_io_ptr(png));
    if (std::fflush(sink->file) != 0) {
        sink->systemError = errno != 0 ? errno : EIO;
        png_error(png, "write failed");
    }
}

// libpng's errors end the encode quietly; the caller words the message.
void OnPngError(png_structp png, png_const_charp message) {
    SPngSink* sink = static_cast<SPngSink*>(png_get_error_ptr(png));
    std::snprintf(sink->message, sizeof sink->message, "%s", message);
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// The encode proper, into `sink`. Kept apart so that nothing with a destructor lives in the
// frame that libpng's error jumps back to.
bool EncodePng(SPngSink& sink, int width, int height, const uint8_t* rgba) {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, OnPngError, OnPngWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // The null tests come first because png_jmpbuf needs a valid png. setjmp gives 0 on the direct
    // pass and 1 after an error, which lands in this same cleanup. Both pointers are set before it
    // and left unchanged until cleanup, so they still hold their values after the jump.
    if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &sink, OnPngWrite, OnPngFlush);
    // The frame's alpha is whatever blending left behind; a picture of the screen is opaque.
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 3);
    png_write_info(png, info);
    // Input pixels have four bytes but the file has three: this makes libpng drop the fourth byte
    // of each.
    png_set_filler(png, 0, PNG_FILLER_AFTER);
    // PNG wants the top row first and the input ends with it, so a height of 3 writes rows 2, 1,
    // 0. The cast makes the offset a size_t product, beyond the range of int.
    for (int row = height - 1; row >= 0; --row) {
        png_write_row(png, const_cast<png_bytep>(rgba + static_cast<size_t>(row) * width * 4));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

CPendingFile::CPendingFile(const std::string& path) : m_path(path) {
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    // Staying in the target's folder keeps the later rename within one filesystem. "shots/a.png"
    // becomes "shots/.a.png.XXXXXX", and mkostemp overwrites the X's in place with the name it
    // created.
    m_temporary = dir + "." + base + ".XXXXXX";
    const int fd = mkostemp(&m_temporary[0], O_CLOEXEC);
    if (fd < 0) {
        m_error = errno;
        // No file was created, so the destructor must have no name to unlink.
        m_temporary.clear();
        return;
    }
    // mkostemp makes the file private; what the program writes is for anyone to read.
    fchmod(fd, 0644);
    m_file = fdopen(fd, "wb");
    if (m_file == nullptr) {
        m_error = errno;
        // The name is kept here, as the file exists and the destructor has to remove it.
        close(fd);
    }
}

CPendingFile::~CPendingFile() {
    if (m_file != nullptr) {
        std::fclose(m_file);
    }
    if (!m_temporary.empty()) {
        unlink(m_temporary.c_str());
    }
}

bool CPendingFile::Commit() {
    std::FILE* file = m_file;
    // Commit takes over the stream, so the destructor cannot close it twice and a second call
    // fails.
    m_file = nullptr;
    if (file == nullptr) {
        // Keeps the error from creation if there was one.
        m_error = m_error != 0 ? m_error : EBADF;
        return false;
    }
    // Data must reach the disk before the rename, or a crash could leave the final name on an
    // incomplete file. errno is saved before fclose can change it.
    if (std::fflush(file) != 0 || fsync(fileno(file)) != 0) {
        m_error = errno;
        std::fclose(file);
        return false;
    }
    if (std::fclose(file) != 0 || rename(m_temporary.c_str(), m_path.c_str()) != 0) {
        m_error = errno;
        return false;
    }
    // The temporary name is gone after the rename; clearing it tells the destructor there is
    // nothing to remove.
    m_temporary.clear();
    return true;
}

bool WritePngBottomUp(const std::string& path, int width, int height,
                      const std::vector<uint8_t>& rgba, std::string& error) {
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4) {
        error = path + ": no picture to write";
        return false;
    }
    CPendingFile pending(path);
    if (pending.File() == nullptr) {
        error = path + ": cannot create: " + std::strerror(pending.Error());
        return false;
    }
    SPngSink sink{pending.File(), 0, ""};
    if (!EncodePng(sink, width, height, rgba.data())) {
        error = path + ": cannot write: " +
                (sink.systemError != 0 ? std::strerror(sink.systemError) : sink.message);
        return false;
    }
    if (!pending.Commit()) {
        error = path + ": cannot write: " + std::strerror(pending.Error());
        return false;
    }
    return true;
}

bool MakeDirectories(const std::string& path, std::string& error) {
    std::string partial;
    for (size_t i = 0; i <= path.size(); ++i) {
        // Each slash and the end of the path complete one prefix: "a/b" makes "a", then "a/b". The
        // empty prefix before a leading slash is skipped.
        if (i == path.size() || path[i] == '/') {
            if (!partial.empty() && mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) {
                error = partial + ": " + std::strerror(errno);
                return false;
            }
        }
        if (i < path.size()) {
            partial += path[i];
        }
    }
    return true;
}
