// The host's parameter table as the timeline checker receives it: each parameter keeps its
// receive slot, and the show's own script uses every effect as the table says.
#include "HostEffectParams.h"
#include "Timeline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The effect names both tests hand to the parser. A script line in this file that names an effect
// needs its name here.
const std::vector<std::string> kRegistered = {
    "CLEAR",          "VIEWPORT", "CUBLOBS", "FADE",  "LIFE2D",    "CUBEWAVE", "DEMOLOGO",
    "FLIMMORBRIMSEL", "SCARED",   "SILLY",   "CRAWL", "ENDEFFECT", "WINCUBE",  "PLASMA",
    "ARGH",           "UGLY2",    "MENGER",  "UGLY3", "CREDITS",   "GREETINGS"};

// Turns diagnostics into text, so that they compare with the expected lines and a failure prints
// them readably.
std::vector<std::string> Formatted(const std::vector<SDiagnostic>& diagnostics) {
    std::vector<std::string> lines;
    for (const SDiagnostic& diagnostic : diagnostics) {
        lines.push_back(diagnostic.Format());
    }
    return lines;
}

// Parameters are sent once with the type the effect takes and once with the other, which must
// bring a warning naming the right type. MENGER takes none, so its warning speaks of the parameter
// itself, not of its type.
TEST(HostEffectParams, EachParameterKeepsItsReceiveSlot) {
    struct SCase {
        const char* line;
        const char* warning; // "" = none
    } cases[] = {
        {"0 int CLEAR CLEARCOLOR 255", ""},
        {"0 float CLEAR CLEARCOLOR 255",
         "s:1: warning: CLEAR takes CLEARCOLOR as an int: sent as a float it is ignored"},
        {"0 float FADE SPEED 2000", ""},
        {"0 int FADE SPEED 2000",
         "s:1: warning: FADE takes SPEED as a float: sent as an int it is ignored"},
        {"0 int WINCUBE PHASE1 2", ""},
        {"0 float WINCUBE PHASE1 2",
         "s:1: warning: WINCUBE takes PHASE1 as an int: sent as a float it is ignored"},
        {"0 float ENDEFFECT RESET 0", ""},
        {"0 float MENGER SPEED 1",
         "s:1: warning: MENGER takes no parameters: \"SPEED\" is ignored"},
    };
    const std::vector<STimelineParam> params = HostEffectParams();
    for (const SCase& c : cases) {
        STimeline timeline;
        std::vector<SDiagnostic> diagnostics;
        // The line under test comes first and the script is called "s", hence the "s:1:" that
        // opens each warning. The second line gives the script its end. Parsing must succeed
        // before there is a timeline to lint.
        ASSERT_TRUE(
            ParseTimeline(std::string(c.line) + "\n1 end", "s", kRegistered, timeline, diagnostics))
            << c.line;
        // Adds to the same list the parser filled, so an unexpected message from either step fails
        // the comparison below.
        LintTimeline(timeline, params, diagnostics);
        // An empty `warning` has to become an empty list. A list holding one empty text would not
        // equal the result of a run without diagnostics.
        const std::vector<std::string> expected =
            *c.warning ? std::vector<std::string>{c.warning} : std::vector<std::string>{};
        EXPECT_EQ(Formatted(diagnostics), expected) << c.line;
    }
}

// Loads the real script with the same names and parameter table as above. A change to an effect's
// parameters that the script does not follow shows up here as a diagnostic.
TEST(HostEffectParams, TheShowsScriptIsClean) {
    STimeline timeline;
    std::vector<SDiagnostic> diagnostics;
    EXPECT_TRUE(LoadTimeline(std::string(BRIMSEL_TEST_DATA_DIR) + "/brimsel.zaplex",
                             "brimsel.zaplex", kRegistered, HostEffectParams(), timeline,
                             diagnostics));
    // Compared as text rather than by count, so that a failure names the script's offending lines.
    EXPECT_EQ(Formatted(diagnostics), std::vector<std::string>{});
    // An end time above zero shows that the timeline was really filled; an empty one could also be
    // free of diagnostics.
    EXPECT_GT(timeline.EndTime(), 0);
}

} // namespace
