/*
 * Renders one segment of a stretch or joins all of them, with manifests on disk as the only link
 * between the runs. Both jobs first fingerprint their inputs into m_manifest, which ReadSegment
 * later compares with what each segment recorded. A segment run then surveys the clears, plans all
 * N segments, picks its own and rewrites the shared settings so that the show plays just that
 * part. A join reads the segments back, requires their frames to follow each other on the grid
 * without a gap, and writes the video, its sound and the hash file.
 */
#include "SegmentRun.h"

#include "Clock.h"
#include "Console.h"
#include "ExitCodes.h"
#include "HashFileOutput.h"
#include "OutputFile.h"
#include "PicturesToLoad.h"
#include "SegmentOutput.h"
#include "SegmentPlan.h"
#include "Settings.h"
#include "Soundtrack.h"
#include "System.h"
#include "TimelineScript.h"
#include "VideoExport.h"
#include "VideoFormat.h"
#include "audio/Music.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace {

void Error(const std::string& line) {
    std::fprintf(stderr, "brimsel: %s\n", line.c_str());
}

// A negative time, such as the -1 that stands for an unset stop, is printed as 0:00.
std::string TimeText(int ms) {
    return FormatTimelineTime(ms < 0 ? 0 : ms);
}

// The music the join's sound is made from, as the show waits for it before it plays.
bool MusicLoaded(CSoundtrack& soundtrack) {
    std::string error;
    if (!soundtrack.WaitLoaded(error)) {
        Error(error);
        return false;
    }
    return true;
}

} // namespace

// Counts the stretch in grid frames, first included and end excluded: 0:10 to 0:20 at 60 fps is
// frames 600 to 1199, so 600 frames.
int CSegmentRun::Prepare() {
    const SSettings& s = m_parts.settings;
    const int stop = m_parts.stopTime;
    const int n = s.segment > 0 ? s.segments : s.join;
    const long long frames =
        GridFrameAtOrAfter(stop, s.fps) - GridFrameAtOrAfter(s.startTime, s.fps);
    // PlanSegments needs at least one frame per segment, so a larger N is refused here, before any
    // hashing or survey.
    if (n > frames) {
        Error(std::string("option ") + (s.segment > 0 ? "--segment" : "--join") + ": " +
              std::to_string(n) + " segments, but the stretch " + TimeText(s.startTime) + "-" +
              TimeText(stop) + " holds " + std::to_string(frames) + " frames at " +
              std::to_string(s.fps) + " fps");
        return kExitUsage;
    }
    // Has to come before either branch: both end up in ReadSegment, which checks stored manifests
    // against these inputs.
    if (!FingerprintInputs(n)) {
        return kExitFailed;
    }
    return s.join > 0 ? Join() : RenderSegment();
}

// What decides the frames and the file: the program, the script, every picture the effects
// load, the music the script names, and the settings of the stretch and its encoding.
bool CSegmentRun::FingerprintInputs(int segments) {
    const SSettings& s = m_parts.settings;
    const std::string& data = m_parts.dataDir;
    std::string error;
    SSegmentInputs& in = m_manifest.inputs;
    // The chain stops at the first file that cannot be read, so `error` speaks of that one. A
    // script without music leaves in.music untouched.
    if (!FileSha256("/proc/self/exe", true, in.program, error) ||
        !FileSha256(data + "/" + s.scriptFile, true, in.script, error) ||
        (!m_parts.music.empty() &&
         !FileSha256(data + "/" + m_parts.music, true, in.music, error))) {
        Error("cannot fingerprint the inputs: " + error);
        return false;
    }
    for (std::string name : PicturesToLoad(m_parts.effects)) {
        // Works on a copy of the name: backslashes become slashes so that the path opens on Linux,
        // and the manifest's key is that converted name.
        std::replace(name.begin(), name.end(), '\\', '/');
        if (!FileSha256(data + "/" + name, true, in.pictures[name], error)) {
            Error("cannot fingerprint the inputs: " + error);
            return false;
        }
    }
    // Must be built before RenderSegment moves the start, stop and video file to the segment's. It
    // describes the whole stretch and N, but not K, so all N segment runs and their join produce
    // the same text, while a segment from a split into 4 does not pass for one of 8. Only the
    // video's container counts, not its file name, which must be of a known container.
    in.settings = "size=" + std::to_string(s.width) + "x" + std::to_string(s.height) +
                  " fps=" + std::to_string(s.fps) + " start=" + std::to_string(s.startTime) +
                  " to=" + std::to_string(m_parts.stopTime) +
                  " segments=" + std::to_string(segments) +
                  " container=" + VideoContainerFor(s.videoFile)->extension +
                  " crf=" + std::to_string(s.crf) + " preset=" + s.preset;
    return true;
}

// Every frame from 0:00 to the stretch's end, told by the program run at the smallest size
// (UnseenPlan.h): the grid frames that clear the whole picture.
bool CSegmentRun::Survey(std::vector<long long>& clears) {
    // `told` is both the number of frames read and the grid index expected next. A line that is no
    // survey line is skipped, but a frame missing or out of order fails the survey.
    const int fps = m_parts.settings.fps;
    const int stop = m_parts.stopTime;
    CSelfRun survey;
    if (!survey.Start(SurveyArguments(m_parts.dataDir, fps, stop))) {
        return false;
    }
    long long told = 0;
    m_clears.known = true;
    for (std::string line; survey.ReadLine(line);) {
        SSurveyedFrame frame;
        if (!ReadSurveyLine(line, frame)) {
            continue;
        }
        if (frame.time != GridFrameTime(told, fps)) {
            return false;
        }
        // Kept twice: as show times for the catch-up, and as grid frames for the planner.
        if (frame.cleared) {
            m_clears.times.push_back(frame.time);
            clears.push_back(told);
        }
        ++told;
    }
    // A survey that ended early has told too few frames: a stop at 0:10 and 60 fps needs exactly
    // 600, frames 0 to 599.
    return told == GridFrameAtOrAfter(stop, fps);
}

// Plans the segments and makes this run play segment K of them into its own file, unless it
// is there already from the same inputs.
int CSegmentRun::RenderSegment() {
    // A reference, so the changes made to m_parts.settings below show through `s` as well;
    // anything needed from the original stretch has to be read before them.
    const SSettings& s = m_parts.settings;
    std::vector<long long> clears;
    if (!Survey(clears)) {
        Error("the survey of the clears failed: the segments cannot be planned");
        return kExitFailed;
    }
    // Each segment run plans all N from the same clears and costs, so separate runs agree on the
    // boundaries without talking to each other.
    const std::vector<SSegment> plan = PlanSegments(GridFrameAtOrAfter(s.startTime, s.fps),
                                                    GridFrameAtOrAfter(m_parts.stopTime, s.fps),
                                                    clears, s.segments, MeasuredFrameCosts());
    const SSegment segment = plan[static_cast<size_t>(s.segment - 1)];
    const int start = static_cast<int>(GridFrameTime(segment.first, s.fps));
    // The time of the first frame after the segment, so the end is exclusive and equals the next
    // segment's start.
    const int end = static_cast<int>(GridFrameTime(segment.first + segment.frames, s.fps));
    const std::string name =
        "segment " + std::to_string(s.segment) + "/" + std::to_string(s.segments);
    // Filled in before AlreadyRendered, which compares the stored manifest's first frame with this
    // one.
    m_manifest.segment = s.segment;
    m_manifest.segments = s.segments;
    m_manifest.first = start;
    const std::string file =
        SegmentFile(s.shotsDir, s.segment, s.segments, VideoContainerFor(s.videoFile)->extension);
    m_parts.settings.videoFile = file;
    if (AlreadyRendered(segment)) {
        Say(name + " is already rendered");
        return kExitOk;
    }
    long long unseen = 0;
    long long full = 0;
    UnseenBefore(segment.first, clears, unseen, full);
    Say(name + ": " + TimeText(start) + "-" + TimeText(end) + ", " +
        std::to_string(segment.frames) + " frames, " + std::to_string(unseen) +
        " unseen frames before it (" + std::to_string(full) + " at the full size)");
    // The planned start replaces the one the settings were resolved with, so the catch-up is
    // decided anew: a segment at 0:00 has no frames before it.
    m_parts.settings.startTime = start;
    m_parts.settings.catchUp = start > 0;
    m_parts.stopTime = end;
    return -1;
}

// Whether the segment's file and manifest are there and are those of this render.
bool CSegmentRun::AlreadyRendered(const SSegment& segment) {
    // ReadSegment has to stay first in the chain: it fills `manifest` and refuses an empty frame
    // list, which front() relies on.
    SSegmentManifest manifest;
    std::string bad;
    return ReadSegment(m_parts.settings.segment, m_parts.settings.segments, manifest, bad) &&
           manifest.first == m_manifest.first &&
           static_cast<long long>(manifest.frames.size()) == segment.frames &&
           manifest.frames.front().first == manifest.first;
}

// Reads segment K of N in the segments' folder and checks it against this render's inputs:
// false with the end of the line that says why it will not do ("missing").
bool CSegmentRun::ReadSegment(int k, int n, SSegmentManifest& manifest, std::string& bad) {
    const std::string& dir = m_parts.settings.shotsDir;
    const std::string file =
        SegmentFile(dir, k, n, VideoContainerFor(m_parts.settings.videoFile)->extension);
    const std::string manifestFile = SegmentManifestFile(dir, k, n);
    // The checks run from cheap to dear; hashing the whole video comes last.
    if (!PathExists(file) || !PathExists(manifestFile)) {
        bad = "missing";
        return false;
    }
    std::string json;
    std::string error;
    if (!ReadFileInPieces(
            manifestFile, false,
            [&json](const void* data, size_t size) {
                json.append(static_cast<const char*>(data), size);
            },
            error) ||
        !ReadManifest(json, manifest, error)) {
        bad = "its manifest cannot be read (" + error + ")";
        return false;
    }
    if (manifest.segment != k || manifest.segments != n) {
        bad = "rendered from other inputs (its manifest is that of segment " +
              std::to_string(manifest.segment) + "/" + std::to_string(manifest.segments) + ")";
        return false;
    }
    const std::string changed = ChangedInputs(manifest.inputs, m_manifest.inputs);
    if (!changed.empty()) {
        bad = "rendered from other inputs (" + changed + ")";
        return false;
    }
    std::string sha;
    // The hash ties the manifest to this very file, and the two frame counts must agree.
    if (!FileSha256(file, false, sha, error) || sha != manifest.fileSha ||
        manifest.fileFrames != static_cast<long long>(manifest.frames.size()) ||
        manifest.frames.empty()) {
        bad = "its file is not the one its manifest lists";
        return false;
    }
    return true;
}

// Checks the N segments, then joins them with the stretch's music into the video file.
int CSegmentRun::Join() {
    const SSettings& s = m_parts.settings;
    const int n = s.join;
    const int fps = s.fps;
    std::vector<SSegmentManifest> manifests(static_cast<size_t>(n));
    std::vector<int> stale;
    // The grid frame the next segment must begin at; -1 after a segment that will not do.
    long long next = GridFrameAtOrAfter(s.startTime, fps);
    const long long end = GridFrameAtOrAfter(m_parts.stopTime, fps);
    for (int k = 1; k <= n; ++k) {
        SSegmentManifest& m = manifests[static_cast<size_t>(k - 1)];
        std::string bad;
        // Goes on after a bad segment, so that one join run names all that need rendering.
        bool ok = ReadSegment(k, n, m, bad);
        if (ok) {
            // Its frames, one after the other on the grid, from where the one before ended.
            long long frame = GridFrameAtOrAfter(m.first, fps);
            // After a bad segment `next` is -1 and the start cannot be judged: with 2 of 4
            // missing, segment 3 need only be continuous in itself, and 4 must begin where 3
            // ended.
            bool onGrid = next < 0 || frame == next;
            for (const auto& f : m.frames) {
                // Once a frame is off the grid, `frame` stops advancing and means nothing; the
                // segment is then stale and `next` is reset below.
                onGrid = onGrid && f.first == GridFrameTime(frame++, fps);
            }
            if (!onGrid || (k == n && frame != end)) {
                ok = false;
                bad = k == 1 ? "its frames do not begin the stretch, frame after frame"
                             : "its frames do not follow segment " + std::to_string(k - 1) +
                                   "'s, frame after frame";
                // The frames are in order here, so only the last segment's end test can have
                // failed.
                if (onGrid) {
                    bad = "its frames do not end the stretch at " + TimeText(m_parts.stopTime);
                }
            }
            next = frame;
        }
        if (!ok) {
            Say("segment " + std::to_string(k) + "/" + std::to_string(n) + ": " + bad);
            stale.push_back(k);
            next = -1;
        }
    }
    if (!stale.empty()) {
        std::string list;
        for (const int k : stale) {
            list += (list.empty() ? "" : ",") + std::to_string(k);
        }
        Say("segments to render: " + list);
        return kExitSegmentsToRender;
    }
    // The concat list names the segments as this program named them, in its folder, single
    // quoted as ffmpeg's concat syntax has it.
    const std::string listFile = s.shotsDir + "/join-of-" + std::to_string(n) + ".txt";
    {
        // Scoped so that the list is committed and its object gone before the join reads it.
        COutputFile list(listFile);
        std::string text = "ffconcat version 1.0\n";
        for (int k = 1; k <= n; ++k) {
            std::string name = SegmentFile(".", k, n, VideoContainerFor(s.videoFile)->extension);
            // Drops the "./" that the folder "." puts in front, leaving the bare file name.
            name = name.substr(2);
            text += "file '" + name + "'\n";
        }
        // The null test comes first, since fputs must not be given a null stream.
        if (list.File() == nullptr || std::fputs(text.c_str(), list.File()) < 0 || !list.Commit()) {
            Error("cannot write " + listFile + ": " + list.Error());
            return kExitFailed;
        }
    }
    if (!MusicLoaded(m_parts.soundtrack)) {
        return kExitFailed;
    }
    const long long frames = end - GridFrameAtOrAfter(s.startTime, fps);
    SVideoSound sound;
    // Segments are rendered silent, so the sound is laid once over the whole stretch, from the
    // music's position at its start. Otherwise `sound` keeps its defaults.
    if (s.music && !s.muted && m_parts.soundtrack.HasMusic()) {
        sound.music = &m_parts.soundtrack.Music();
        sound.fromFrame = CMusic::FrameAt(static_cast<int64_t>(s.startTime));
        sound.frames = static_cast<int>(frames);
    }
    CVideoExport video;
    std::string error;
    if (!video.Join(s.videoFile, listFile, fps, frames, error, sound)) {
        Error(error);
        return kExitFailed;
    }
    if (!s.hashFile.empty()) {
        COutputFile hashes(s.hashFile);
        // `written` guards WriteHashLines from a null file. Going through the manifests in segment
        // order gives the lines of the whole stretch.
        bool written = hashes.File() != nullptr;
        for (const SSegmentManifest& m : manifests) {
            written = written && WriteHashLines(hashes.File(), m.frames);
        }
        if (!written || !hashes.Commit()) {
            Error("cannot write " + s.hashFile + ": " + hashes.Error());
            return kExitFailed;
        }
    }
    if (video.Replaced()) {
        Say("replacing existing " + s.videoFile);
    }
    Say("video written to " + s.videoFile + " (" + std::to_string(frames) + " frames, " +
        std::to_string(n) + " segments)");
    return kExitOk;
}

// For use after Prepare has returned -1: by then videoFile names the segment's own file and
// m_manifest holds its number, inputs and first frame.
std::unique_ptr<CFrameOutput> CSegmentRun::ManifestOutput(const CVideoOutput& video) const {
    const SSettings& s = m_parts.settings;
    return std::make_unique<CSegmentOutput>(
        m_manifest, SegmentManifestFile(s.shotsDir, s.segment, s.segments), s.videoFile, video);
}

void CSegmentRun::Say(const std::string& line) {
    m_parts.console.AddLine(line, false);
}
