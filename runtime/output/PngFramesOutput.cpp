/*
 * Writes each frame it takes to a numbered PNG as it arrives, so memory use does not grow with the
 * show. The number comes from show time, not from the count of frames taken; that count serves the
 * closing message alone.
 */
#include "PngFramesOutput.h"

#include "Console.h"
#include "FrameBuffer.h"
#include "ImageFile.h"

#include <cmath>
#include <cstdio>

std::unique_ptr<CPngFramesOutput> CPngFramesOutput::Open(std::string dir, int fps,
                                                         CConsole& console, std::string& error) {
    if (!MakeDirectories(dir, error)) {
        error = "cannot create the frames folder: " + error;
        return nullptr;
    }
    return std::unique_ptr<CPngFramesOutput>(new CPngFramesOutput(std::move(dir), fps, console));
}

std::string CPngFramesOutput::FramePath(const std::string& dir, int fps, int time) {
    // Frame times are whole milliseconds, so the product can fall just short of a whole number:
    // 1433 ms at 30 fps gives 42.99, which rounds to 43, where truncation would repeat 42.
    const long long number = std::llround(static_cast<double>(time) * fps / 1000.0);
    char name[40];
    std::snprintf(name, sizeof name, "frame_%06lld.png", number);
    return dir + "/" + name;
}

bool CPngFramesOutput::Take(CFrame& frame, std::string& error) {
    const std::string path = FramePath(m_dir, m_fps, frame.Time());
    if (!WritePngBottomUp(path, frame.Area().Width(), frame.Area().Height(), frame.Pixels(),
                          error)) {
        error = "cannot write frame: " + error;
        return false;
    }
    ++m_written;
    return true;
}

// Frames already on disk stay there however the show ended.
bool CPngFramesOutput::Finish(const SShowEnd& end, std::string&) {
    if (end.how == SShowEnd::Played && m_written > 0) {
        m_console.AddLine(std::to_string(m_written) + " frames written to " + m_dir + "/", false);
    }
    return true;
}
