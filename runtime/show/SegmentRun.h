// The render farm's side of the program: a stretch rendered in N segments side by side
// (--segment K/N) and joined (--join N). A segment's run fingerprints the inputs, surveys the
// clears, plans the segments (SegmentPlan.h) and hands the show segment K to play into its own
// file, with the output that writes its manifest (Segments.h); a join checks the N segments
// against this render and joins them with the stretch's music, without playing the show.
#pragma once

#include "Segments.h"
#include "UnseenPlan.h"

#include <memory>
#include <string>
#include <vector>

class CConsole;
class CFrameOutput;
class CSoundtrack;
class CVideoOutput;
struct SRegistration;
struct SSegment;
struct SSettings;

// What of the show the segments work with; each outlives them.
struct SSegmentParts {
    // The show's: a segment's run moves the start, the catch-up and the video file to the
    // segment's, and the end (show time, ms) to the segment's end.
    SSettings& settings;
    int& stopTime;
    const std::string& dataDir; // known once the show has found it
    const std::string& music;   // the file the script names in the data folder, "" for none
    const std::vector<SRegistration>& effects; // the pictures they load are inputs
    CSoundtrack& soundtrack;
    CConsole& console;
};

class CSegmentRun {
public:
    explicit CSegmentRun(const SSegmentParts& parts) : m_parts(parts) {}

    // With --segment or --join, once the script is loaded and the stretch known: the exit code
    // when the program ends here (a join, a segment already rendered, a failure), or -1 when the
    // show is to play the segment, its settings and end then the segment's.
    int Prepare();
    // What the survey told, for the segment's catch-up, which then surveys nothing itself.
    const SKnownClears& Clears() const { return m_clears; }
    // The output that writes the segment's manifest once `video`, its file, is complete.
    std::unique_ptr<CFrameOutput> ManifestOutput(const CVideoOutput& video) const;

private:
    bool FingerprintInputs(int segments);
    bool Survey(std::vector<long long>& clears);
    int RenderSegment();
    bool AlreadyRendered(const SSegment& segment);
    bool ReadSegment(int k, int n, SSegmentManifest& manifest, std::string& bad);
    int Join();
    void Say(const std::string& line);

    SSegmentParts m_parts;
    SKnownClears m_clears;
    // A segment's number, inputs and first frame so far; the inputs are also what a join checks
    // the segments against.
    SSegmentManifest m_manifest;
};
