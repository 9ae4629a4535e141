// libFuzzer target: a module's bytes as the show loads them (libopenmpt, then the walk of the
// file's parts against its header) and the --check comparisons with two scripts. Whatever the
// input, loading must end in a module or a reason; a module that loads must have walked whole
// (when libopenmpt took it for the format walked), render its first 100 ms and give only
// well-formed warnings. A walk that reports parts it did not find whole, or fails without
// saying where, is a finding.
#include "ModuleCheck.h"
#include "Timeline.h"

#include <libopenmpt/libopenmpt.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

STimeline Script(const std::string& text) {
    STimeline timeline;
    std::vector<SDiagnostic> diagnostics;
    if (!ParseTimeline(text, "fuzz.zaplex", {"CLEAR"}, timeline, diagnostics)) {
        __builtin_trap();
    }
    return timeline;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const STimeline scripts[] = {
        Script("music music/fuzz.xm\ntempo 120 4\n0 start CLEAR layer 0\n@98.1 end\n"),
        Script("music music/fuzz.xm\n0 start CLEAR layer 0\n0:20.000 end\n"),
    };
    SModuleLayout layout;
    std::string problem;
    const bool whole = WalkModuleLayout(data, size, layout, problem);
    if (layout.wholePatterns > layout.patterns || layout.wholeInstruments > layout.instruments ||
        whole != problem.empty() || (!whole && !layout.known) ||
        (whole && layout.known &&
         (layout.wholePatterns != layout.patterns ||
          layout.wholeInstruments != layout.instruments))) {
        __builtin_trap();
    }
    SModuleFacts facts;
    std::string error;
    openmpt_module* module = LoadModule(data, size, facts, error);
    if (module == nullptr) {
        if (error.empty()) {
            __builtin_trap();
        }
        return 0;
    }
    const char* type = openmpt_module_get_metadata(module, "type");
    const bool walked = layout.known && type != nullptr && layout.format == type;
    openmpt_free_string(type);
    if ((walked && !whole) || facts.speed < 0 || facts.tempo < 0 || facts.notes.size() > 40) {
        __builtin_trap();
    }
    std::vector<int16_t> samples(4800 * 2);
    openmpt_module_read_interleaved_stereo(module, 48000, 4800, samples.data());
    openmpt_module_destroy(module);
    for (const STimeline& script : scripts) {
        std::vector<SDiagnostic> warnings;
        LintMusic(script, facts, warnings);
        for (const SDiagnostic& warning : warnings) {
            if (!warning.warning || warning.Format().empty()) {
                __builtin_trap();
            }
        }
    }
    return 0;
}
