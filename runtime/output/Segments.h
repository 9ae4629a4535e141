// The segments of a stretch rendered apart and joined: their file names in the segments'
// folder, and the manifest written beside each one, which says what the segment was rendered
// from and which frames it holds:
//   {"segment": K, "segments": N, "inputs": {"program": SHA, "script": SHA, "music": SHA,
//    "settings": TEXT, "pictures": {"textures/a.jpg": SHA, ...}}, "first": TIME,
//    "frames": [[TIME, "HASH"], ...], "file": {"sha256": SHA, "frames": F}}
// SHA: SHA-256 in hex of the file's bytes ("" for music when the script names none); TIME: show
// time in ms; HASH: the frame's hash as the hash file writes it (16 hex digits).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

// "DIR/segment-K-of-N.EXT" (`extension` with its dot) and "DIR/segment-K-of-N.json".
std::string SegmentFile(const std::string& dir, int k, int n, const std::string& extension);
std::string SegmentManifestFile(const std::string& dir, int k, int n);

// Everything that decides a segment's frames and file.
struct SSegmentInputs {
    std::string program;
    std::string script;
    std::string music;
    std::string settings;
    std::map<std::string, std::string> pictures; // name in the data folder -> SHA
};

// What changed between the inputs a segment was rendered from and this render's, as the end of
// "rendered from other inputs (...)": "the pictures changed: textures/x.jpg", "the settings
// changed: crf=18 fps=30 ..." ...; "" when nothing did.
std::string ChangedInputs(const SSegmentInputs& was, const SSegmentInputs& now);

struct SSegmentManifest {
    int segment = 0;
    int segments = 0;
    SSegmentInputs inputs;
    int first = 0;
    std::vector<std::pair<int, uint64_t>> frames; // show time, hash
    std::string fileSha;
    long long fileFrames = 0;
};

std::string ManifestJson(const SSegmentManifest& manifest);
// False with what is wrong when `json` is not a manifest.
bool ReadManifest(const std::string& json, SSegmentManifest& manifest, std::string& error);

// The SHA-256 of a file's bytes, hex; false with "PATH: reason". `followLinks` false refuses a
// link under the name.
bool FileSha256(const std::string& path, bool followLinks, std::string& sha, std::string& error);
