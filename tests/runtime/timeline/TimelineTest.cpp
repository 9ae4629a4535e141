// The timeline script: parsing good and bad lines, the checker's warnings, and the player's
// calls into the effects (order, layers, seeking, the end of the show).
#include "Timeline.h"
#include "TimelineFixture.h"

#include "DemoGL.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace timeline_test;

// Logs every slot the player calls as "NAME Slot args".
class CRecordingEffect : public CEffect {
public:
    // The log is held by reference, so several effects can write to one vector and the order of
    // calls across effects is kept. The vector must outlive each effect that writes to it.
    CRecordingEffect(std::string name, std::vector<std::string>& log)
        : m_name(std::move(name)), m_log(log) {}
    int Prepare() override { return Log("Prepare"); }
    int End() override { return Log("End"); }
    void RenderFrame(long time) override { Log("RenderFrame " + std::to_string(time)); }
    int ReceiveInt(const char* name, int value, long time) override {
        return Log("int " + std::string(name) + " " + std::to_string(value) + " @" +
                   std::to_string(time));
    }
    int ReceiveFloat(const char* name, float value, long time) override {
        // A stream prints the shortest plain form at its default precision, so 2000 is logged as
        // "2000" and 0.5 as "0.5". std::to_string would give "2000.000000", and the expected lines
        // below would no longer match.
        std::ostringstream text;
        text << "float " << name << " " << value << " @" << time;
        return Log(text.str());
    }

private:
    // Returns 0 so that the slots with an int result can end in `return Log(...)`. RenderFrame
    // returns nothing and drops the value.
    int Log(const std::string& call) {
        m_log.push_back(m_name + " " + call);
        return 0;
    }
    std::string m_name;
    std::vector<std::string>& m_log;
};

// For scripts that must parse without a single diagnostic: a warning fails the test just as an
// error does, and its text is shown. The checks do not stop the test, because gtest's fatal ASSERT
// macros cannot be used in a function that returns a value; the caller gets whatever was parsed.
STimeline Parse(const std::string& text) {
    STimeline timeline;
    std::vector<SDiagnostic> diagnostics;
    bool ok = ParseTimeline(text, "show.zaplex", kNames, timeline, diagnostics);
    EXPECT_TRUE(ok);
    for (const SDiagnostic& diagnostic : diagnostics) {
        ADD_FAILURE() << diagnostic.Format();
    }
    return timeline;
}

// A player over recording effects, one per registered name; `log` collects every call.
struct SStage {
    // The members are built in the order they are declared, so `timeline`, `log` and `effects`
    // exist before the body makes the player. They are destroyed in reverse, the player first, so
    // the effects and the log it reaches are still there while it goes.
    explicit SStage(const std::string& script) : timeline(Parse(script)) {
        for (const std::string& name : kNames) {
            effects[name] = std::make_unique<CRecordingEffect>(name, log);
        }
        // The lookup captures `this`, so a stage must stay where it was built: a moved stage would
        // leave the player looking into the old object. `at` throws for a name that is not in
        // kNames instead of quietly adding an empty entry.
        player = std::make_unique<CTimelinePlayer>(
            timeline, [this](const std::string& name) { return effects.at(name).get(); });
    }
    // Hands over the calls logged since the last Take and leaves the log empty, so each check sees
    // only its own step. The swap keeps the same vector object in place, which the effects'
    // references depend on.
    std::vector<std::string> Take() {
        std::vector<std::string> taken;
        taken.swap(log);
        return taken;
    }
    STimeline timeline;
    std::vector<std::string> log;
    std::map<std::string, std::unique_ptr<CRecordingEffect>> effects;
    std::unique_ptr<CTimelinePlayer> player;
};

TEST(TimelineTime, ParsesAndFormatsBothNotations) {
    // The largest time is the largest 32-bit int: 35791 * 60000 + 23647 = 2147483647, so one
    // millisecond more is rejected in either notation. Decimals are a fraction of a second, so
    // ".5" means 500 ms and not 5. Seconds after a colon need two digits below 60, and a fraction
    // without a colon is rejected.
    struct SCase {
        const char* text;
        int ms; // -1 = rejected
    } cases[] = {
        {"0", 0},
        {"12500", 12500},
        {"0:12.5", 12500},
        {"0:12.50", 12500},
        {"0:12.500", 12500},
        {"3:05", 185000},
        {"75:00.001", 4500001},
        {"35791:23.647", 2147483647},
        {"2147483647", 2147483647},
        {"35791:23.648", -1},
        {"2147483648", -1},
        {"0:5", -1},
        {"0:60", -1},
        {"0:12.", -1},
        {"0:12.1234", -1},
        {"12.5", -1},
        {":12", -1},
        {"-5", -1},
        {"+5", -1},
        {"1:02:03", -1},
        {"", -1},
    };
    for (const SCase& c : cases) {
        // The value -7 is one that no case expects, so the check below also proves that a rejected
        // text leaves the output untouched.
        int ms = -7;
        bool ok = ParseTimelineTime(c.text, ms);
        EXPECT_EQ(ok, c.ms >= 0) << c.text;
        EXPECT_EQ(ms, ok ? c.ms : -7) << c.text;
    }
    // The formatter writes minutes without padding, two digits of seconds and three decimals:
    // 185000 is 3 * 60000 + 5000, hence "3:05.000".
    EXPECT_EQ(FormatTimelineTime(0), "0:00.000");
    EXPECT_EQ(FormatTimelineTime(185000), "3:05.000");
    EXPECT_EQ(FormatTimelineTime(2147483647), "35791:23.647");
    // Negative times can be formatted although the parser rejects them; the sign goes in front of
    // the whole time.
    EXPECT_EQ(FormatTimelineTime(-1500), "-0:01.500");
}

TEST(TimelineParse, GoodLines) {
    using T = ETimelineEventType;
    // Fields that an event type does not use are expected at their defaults, an empty string or
    // zero, so each row also checks that nothing leaks into them. For instance, a stop has layer 0
    // and an int event has floatValue 0.
    struct SCase {
        const char* line;
        int time;
        ETimelineEventType type;
        const char* effect;
        int layer;
        const char* param;
        // The smallest int is written as -2147483647 - 1 in the table because 2147483648 does not
        // fit an int: negating that literal gives a wider type, which braces refuse to narrow
        // unless the constant fits.
        int intValue;
        float floatValue;
    } cases[] = {
        {"0 start CLEAR layer 0", 0, T::Start, "CLEAR", 0, "", 0, 0.0f},
        {"0:01.000  start  FADE  layer 2147483647", 1000, T::Start, "FADE", 2147483647, "", 0,
         0.0f},
        {"0:12.5 stop FADE", 12500, T::Stop, "FADE", 0, "", 0, 0.0f},
        {"1:02.034\tint\tCLEAR\tCLEARCOLOR\t-1", 62034, T::Int, "CLEAR", 0, "CLEARCOLOR", -1, 0.0f},
        {"0 int LIFE2D SPEED +7", 0, T::Int, "LIFE2D", 0, "SPEED", 7, 0.0f},
        {"0 int LIFE2D SPEED -2147483648", 0, T::Int, "LIFE2D", 0, "SPEED", -2147483647 - 1, 0.0f},
        {"12500 float FADE SPEED 2000 # two seconds", 12500, T::Float, "FADE", 0, "SPEED", 0,
         2000.0f},
        {"0 float VIEWPORT Y1 0.9", 0, T::Float, "VIEWPORT", 0, "Y1", 0, 0.9f},
        {"0 float FADE SALPHA 1.5e-3", 0, T::Float, "FADE", 0, "SALPHA", 0, 0.0015f},
        {"0 float FADE SALPHA -.5", 0, T::Float, "FADE", 0, "SALPHA", 0, -0.5f},
        {"0 float FADE SALPHA +2.", 0, T::Float, "FADE", 0, "SALPHA", 0, 2.0f},
        {"0 float FADE SALPHA 3.4028235e38", 0, T::Float, "FADE", 0, "SALPHA", 0, 3.4028235e38f},
        {"0 float FADE SALPHA 1.4e-45", 0, T::Float, "FADE", 0, "SALPHA", 0, 1.4e-45f},
        {"0 float FADE SALPHA 0e999", 0, T::Float, "FADE", 0, "SALPHA", 0, 0.0f},
        // Just above the midpoint between 1 and the next float: rounding once gives the upper
        // neighbour, rounding through double first would give 1.
        {"0 float FADE SALPHA 1.000000059604644775390626", 0, T::Float, "FADE", 0, "SALPHA", 0,
         1.00000012f},
        {"0 float MENGER ANYTHING 1", 0, T::Float, "MENGER", 0, "ANYTHING", 0, 1.0f},
        {"  3:05  end  ", 185000, T::End, "", 0, "", 0, 0.0f},
    };
    for (const SCase& c : cases) {
        STimeline timeline = Parse(c.line);
        // This one has to be an ASSERT: the next line takes events[0], which does not exist if the
        // line gave no event.
        ASSERT_EQ(timeline.events.size(), 1u) << c.line;
        const STimelineEvent& e = timeline.events[0];
        EXPECT_EQ(e.time, c.time) << c.line;
        EXPECT_EQ(e.type, c.type) << c.line;
        EXPECT_EQ(e.effect, c.effect) << c.line;
        EXPECT_EQ(e.layer, c.layer) << c.line;
        EXPECT_EQ(e.param, c.param) << c.line;
        EXPECT_EQ(e.intValue, c.intValue) << c.line;
        // The comparison is exact on purpose. EXPECT_FLOAT_EQ accepts values up to 4 float steps
        // apart, so it would not tell 1.00000012f from 1 and the rounding case above would prove
        // nothing.
        EXPECT_EQ(e.floatValue, c.floatValue) << c.line;
        EXPECT_EQ(e.line, 1) << c.line;
    }
}

TEST(TimelineParse, BadLinesGiveOneMessageEach) {
    // These two endings are shared by several messages, so a change to the wording of the help
    // needs one edit here.
    const std::string timeHelp = ": write milliseconds (12500) or minutes:seconds (0:12.500)";
    const std::string events = " (events: start, stop, int, float, end)";
    struct SCase {
        // A std::string and not a char pointer, so that the case with a zero byte keeps its full
        // 12 characters. In the \x01 case the literal is split before "DE", because D and E are
        // hex digits and would otherwise be read as part of the escape.
        std::string line;
        // Holds only the text after the "show.zaplex:1: " prefix, which the loop adds. A
        // well-formed time or number that is too large gets its own message: "35791:23.648" is out
        // of range, while "0:60.000" is malformed.
        std::string message;
    } cases[] = {
        {"start FADE layer 0", "malformed time \"start\"" + timeHelp},
        {"0:5 stop FADE", "malformed time \"0:5\"" + timeHelp},
        {"0:60.000 stop FADE", "malformed time \"0:60.000\"" + timeHelp},
        {"1:00.1234 stop FADE", "malformed time \"1:00.1234\"" + timeHelp},
        {"12.5 stop FADE", "malformed time \"12.5\"" + timeHelp},
        {"-5 stop FADE", "malformed time \"-5\"" + timeHelp},
        {"35791:23.648 end", "time \"35791:23.648\" is out of range (up to 35791:23.647)"},
        {"99999999999 end", "time \"99999999999\" is out of range (up to 35791:23.647)"},
        {"0:10", "missing event after the time \"0:10\"" + events},
        {"0 strat FADE layer 0", "unknown event \"strat\"" + events},
        {"0 START FADE layer 0", "unknown event \"START\"" + events},
        {"0 start", "\"start\" is incomplete: write start EFFECT layer N"},
        {"0 start FADE 90", "\"start FADE 90\" is incomplete: write start EFFECT layer N"},
        {"0 start FADE level 90",
         "expected \"layer\" after the effect name, found \"level\": write start EFFECT layer N"},
        {"0 start FADE layer x", "malformed layer \"x\": a whole number, 0 or above"},
        {"0 start FADE layer -1", "malformed layer \"-1\": a whole number, 0 or above"},
        {"0 start FADE layer 2147483648",
         "malformed layer \"2147483648\": a whole number, 0 or above, up to 2147483647"},
        {"0 start Fade layer 1", "unknown effect \"Fade\" (names are case-sensitive: FADE)"},
        {"0 stop NOPE", "unknown effect \"NOPE\""},
        {"0 stop", "\"stop\" is incomplete: write stop EFFECT"},
        {"0 stop FADE now", "unexpected \"now\" after stop EFFECT"},
        {"0 end FADE now", "unexpected \"FADE now\" after end"},
        {"0 int CLEAR CLEARCOLOR",
         "\"int CLEAR CLEARCOLOR\" is incomplete: write int EFFECT NAME VALUE"},
        {"0 int CLEAR CLEARCOLOR 0.5", "malformed int value \"0.5\": a whole number"},
        {"0 int CLEAR CLEARCOLOR 0x10", "malformed int value \"0x10\": a whole number"},
        {"0 int CLEAR CLEARCOLOR +-1", "malformed int value \"+-1\": a whole number"},
        {"0 int CLEAR CLEARCOLOR 2147483648",
         "int value \"2147483648\" does not fit 32 bits (-2147483648 to 2147483647)"},
        {"0 int CLEAR CLEARCOLOR -2147483649",
         "int value \"-2147483649\" does not fit 32 bits (-2147483648 to 2147483647)"},
        {"0 float FADE SPEED 2000 extra", "unexpected \"extra\" after float EFFECT NAME VALUE"},
        {"0 float FADE SPEED 1,5",
         "malformed float value \"1,5\": a decimal number such as 2000, -0.5 or 1.5e-3"},
        {"0 float FADE SPEED 1e",
         "malformed float value \"1e\": a decimal number such as 2000, -0.5 or 1.5e-3"},
        {"0 float FADE SPEED .",
         "malformed float value \".\": a decimal number such as 2000, -0.5 or 1.5e-3"},
        {"0 float FADE SPEED 0x1p3",
         "malformed float value \"0x1p3\": a decimal number such as 2000, -0.5 or 1.5e-3"},
        {"0 float FADE SPEED inf", "float value \"inf\" is not a finite number"},
        {"0 float FADE SPEED -Infinity", "float value \"-Infinity\" is not a finite number"},
        {"0 float FADE SPEED nan", "float value \"nan\" is not a finite number"},
        {"0 float FADE SPEED 1e39",
         "float value \"1e39\" does not fit a float (magnitudes 1.4e-45 to 3.4e38, or 0)"},
        {"0 float FADE SPEED 1e-50",
         "float value \"1e-50\" does not fit a float (magnitudes 1.4e-45 to 3.4e38, or 0)"},
        {"0 stop FA\x01"
         "DE",
         "control character \\x01 in the line"},
        {std::string("0 stop FA\0DE", 12), "control character \\x00 in the line"},
    };
    for (const SCase& c : cases) {
        STimeline timeline;
        std::vector<SDiagnostic> diagnostics;
        EXPECT_FALSE(ParseTimeline(c.line, "show.zaplex", kNames, timeline, diagnostics)) << c.line;
        // Comparing with a list of one element checks the count as well as the text: a line yields
        // a single message and no follow-up errors.
        EXPECT_EQ(Formatted(diagnostics), Lines{"show.zaplex:1: " + c.message}) << c.line;
        // A line with an error must not leave a half-filled event behind.
        EXPECT_TRUE(timeline.events.empty()) << c.line;
    }
}

TEST(TimelineParse, ListsEveryErrorOfTheFileAtOnce) {
    const std::string script = "\xEF\xBB\xBF# the show\r\n"
                               "\r\n"
                               "0:00.000 start CLEAR layer 0   # bottom\r\n"
                               "0:01.000 start FADE  layer 90\n"
                               "0:00.500 stop FADE\n"
                               "0:00.600 stop FADE\n"
                               "0:02.000 stop BOGUS\n"
                               "   # indented comment\n"
                               "0:03 end";
    STimeline timeline;
    std::vector<SDiagnostic> diagnostics;
    EXPECT_FALSE(ParseTimeline(script, "brimsel.zaplex", kNames, timeline, diagnostics));
    EXPECT_EQ(Formatted(diagnostics),
              (Lines{"brimsel.zaplex:5: time \"0:00.500\" is earlier than 0:01.000 on line 4: "
                     "times may not go backwards",
                     "brimsel.zaplex:7: unknown effect \"BOGUS\""}));
    // The good lines are kept with their line numbers; a mistyped time gives one error only.
    ASSERT_EQ(timeline.events.size(), 4u);
    EXPECT_EQ(timeline.events[0].line, 3);
    EXPECT_EQ(timeline.events[2].line, 6);
    EXPECT_EQ(timeline.events[3].line, 9);
    EXPECT_EQ(timeline.EndTime(), 3000);
}

// A quoted word is cut after 60 characters and marked with "...". Quotes and backslashes inside it
// are written as \x22 and \x5C, so they cannot be mistaken for the quotes around the word.
TEST(TimelineParse, LongOrOddTextIsQuotedSafely) {
    std::string longName(100, 'X');
    STimeline timeline;
    std::vector<SDiagnostic> diagnostics;
    ParseTimeline("0 stop " + longName + "\n0 stop \"Q\\\n", "s", kNames, timeline, diagnostics);
    EXPECT_EQ(Formatted(diagnostics),
              (Lines{"s:1: unknown effect \"" + std::string(60, 'X') + "...\"",
                     "s:2: unknown effect \"\\x22Q\\x5C\""}));
}

TEST(TimelineEndTime, IsTheFirstEndOrTheLastEvent) {
    EXPECT_EQ(Parse("").EndTime(), 0);
    // With no end event the time of the last event counts, here the stop at 200.
    EXPECT_EQ(Parse("100 start FADE layer 1\n200 stop FADE").EndTime(), 200);
    // The first end wins over both the later stop at 200 and the second end at 300.
    EXPECT_EQ(Parse("100 start FADE layer 1\n150 end\n200 stop FADE\n300 end").EndTime(), 150);
}

TEST(TimelineLint, WarnsAboutWhatWouldDoNothing) {
    // The first row has no warnings although FADE gets a parameter without ever being started, so
    // sending to an effect that is not running is accepted. Starting a running effect again on the
    // same layer is accepted too; only the start that changes the layer is reported. Names of
    // parameters are matched with their case.
    struct SCase {
        const char* script;
        // An event after the end is judged by its place in the script and not by its time alone:
        // "1 stop FADE" follows "1 end" at the same time and is still reported as not played. The
        // warning for an empty script has no line number, since there is no line to point at.
        Lines warnings;
    } cases[] = {
        {"0 start CLEAR layer 0\n0 int CLEAR CLEARCOLOR 3\n0 float FADE SPEED 2\n1 end", {}},
        {"0 float FADE SPED 2\n1 end",
         {"s:1: warning: FADE takes no parameter \"SPED\", it is ignored (FADE takes SPEED, SRED, "
          "SGREEN, SBLUE, SALPHA, DRED, DGREEN, DBLUE, DALPHA, RESET)"}},
        {"0 float CLEAR clearcolor 2\n1 end",
         {"s:1: warning: CLEAR takes no parameter \"clearcolor\", it is ignored (CLEAR takes "
          "COLORBUFFER, DEPTHBUFFER, CLEARCOLOR)"}},
        {"0 int FADE SPEED 2\n0 float CLEAR CLEARCOLOR 1\n1 end",
         {"s:1: warning: FADE takes SPEED as a float: sent as an int it is ignored",
          "s:2: warning: CLEAR takes CLEARCOLOR as an int: sent as a float it is ignored"}},
        {"0 float MENGER SPEED 2\n1 end",
         {"s:1: warning: MENGER takes no parameters: \"SPEED\" is ignored"}},
        {"0 stop FADE\n0 start FADE layer 1\n1 stop FADE\n2 stop FADE\n3 end",
         {"s:1: warning: stop FADE does nothing: FADE was never started",
          "s:4: warning: stop FADE does nothing: FADE was stopped on line 3"}},
        {"0 start FADE layer 1\n1 start FADE layer 1\n2 start FADE layer 7\n3 end",
         {"s:3: warning: FADE is already running on layer 1 (line 2): this start moves it to "
          "layer 7 and restarts it"}},
        {"0 start FADE layer 1\n1 end\n1 stop FADE\n2 end",
         {"s:3: warning: after the end of the show (line 2): never played",
          "s:4: warning: after the end of the show (line 2): never played"}},
        {"0 start FADE layer 1\n5000 start CLEAR layer 0",
         {"s:2: warning: no end event: the show ends here, at 0:05.000, the time of the last "
          "event"}},
        {"# nothing yet\n", {"s: warning: the script has no events: the show ends at once"}},
    };
    for (const SCase& c : cases) {
        STimeline timeline;
        std::vector<SDiagnostic> diagnostics;
        // Every script here must parse, since the checker works on the parsed events. An ASSERT
        // stops the test before it would compare warnings for a broken script.
        ASSERT_TRUE(ParseTimeline(c.script, "s", kNames, timeline, diagnostics)) << c.script;
        // The checker adds to the same list the parser wrote to, so the comparison below also
        // fails if parsing left any message of its own.
        LintTimeline(timeline, kParams, diagnostics);
        EXPECT_EQ(Formatted(diagnostics), c.warnings) << c.script;
    }
}

// Used by several player tests whose expected calls spell out these times. CLEAR has no stop, so
// it is still running when the end comes at 300.
const char* const kSmallShow = "0    start CLEAR layer 0\n"
                               "0    int   CLEAR CLEARCOLOR 255\n"
                               "0    start FADE  layer 90\n"
                               "0    float FADE  SPEED 2000\n"
                               "100  float FADE  SRED 0.5\n"
                               "200  stop  FADE\n"
                               "300  end\n";

TEST(TimelinePlayer, CallsTheSlotsInScriptOrderAroundTheFrames) {
    // Both ways into a show, seeking to its start or advancing from construction, give the
    // same calls.
    for (bool seekFirst : {true, false}) {
        SStage stage(kSmallShow);
        CTimelinePlayer& player = *stage.player;
        // After Seek(0) the loop calls Advance(0) as well. The events at 0 must not be sent a
        // second time, or the two ways in would log different calls.
        if (seekFirst) {
            player.Seek(0);
        }
        // 150 has no event of its own, so it gives frames only. At 200 Advance stops FADE before
        // Render runs, so FADE gets End and no frame for that time. 299 is the last millisecond
        // before the end.
        for (int t : {0, 100, 150, 200, 299}) {
            player.Advance(t);
            ASSERT_FALSE(player.Finished(t));
            player.Render(t);
        }
        EXPECT_EQ(stage.Take(),
                  (Lines{"CLEAR Prepare", "CLEAR int CLEARCOLOR 255 @0", "FADE Prepare",
                         "FADE float SPEED 2000 @0", "CLEAR RenderFrame 0", "FADE RenderFrame 0",
                         "FADE float SRED 0.5 @100", "CLEAR RenderFrame 100",
                         "FADE RenderFrame 100", "CLEAR RenderFrame 150", "FADE RenderFrame 150",
                         "FADE End", "CLEAR RenderFrame 200", "CLEAR RenderFrame 299"}))
            << "seek first: " << seekFirst;
        // Reaching the end event ends what still runs: CLEAR gets its End although the script
        // never stops it.
        player.Advance(300);
        EXPECT_TRUE(player.Finished(300));
        EXPECT_EQ(stage.Take(), Lines{"CLEAR End"});
        // Once the show is over, stopping, drawing and advancing again must log nothing; above
        // all, CLEAR must not get a second End.
        player.StopAll();
        player.Render(300);
        player.Advance(400);
        EXPECT_EQ(stage.Take(), Lines{});
    }
}

// The runtime's hook runs after each running effect's frame, before the next layer draws.
TEST(TimelinePlayer, HookRunsAfterEachEffectsFrame) {
    const struct {
        int time;
        Lines calls;
    } cases[] = {
        {50, {"CLEAR RenderFrame 50", "after", "FADE RenderFrame 50", "after"}},
        {250, {"CLEAR RenderFrame 250", "after"}},
    };
    // One stage serves both cases, so their times have to rise: Advance carries on from 50 to 250
    // and passes the stop of FADE at 200 on the way.
    SStage stage(kSmallShow);
    for (const auto& c : cases) {
        stage.player->Advance(c.time);
        // Drops the calls that Advance made, so that only the frame and its hooks are compared.
        stage.Take();
        // The hook writes to the same log as the effects, which is what shows its place between
        // two frames.
        stage.player->Render(c.time, [&stage] { stage.log.push_back("after"); });
        EXPECT_EQ(stage.Take(), c.calls) << c.time;
    }
}

TEST(TimelinePlayer, EventsCatchUpWhenFramesSkipThem) {
    SStage stage(kSmallShow);
    // Jumps from the start straight to 250. Each skipped event is still sent, in script order and
    // with its own time: SRED arrives as @100 and not @250. FADE is prepared and ended without
    // drawing a frame.
    stage.player->Advance(250);
    stage.player->Render(250);
    EXPECT_EQ(stage.Take(), (Lines{"CLEAR Prepare", "CLEAR int CLEARCOLOR 255 @0", "FADE Prepare",
                                   "FADE float SPEED 2000 @0", "FADE float SRED 0.5 @100",
                                   "FADE End", "CLEAR RenderFrame 250"}));
}

TEST(TimelinePlayer, DrawsLowerLayersFirstAndRestartsOnASecondStart) {
    // FADE and MENGER share layer 50 to show how ties are drawn: the one started later comes on
    // top. The restart at 10 therefore moves FADE from before MENGER to after it, and the start at
    // 20 puts it on layer 5, between CLEAR and VIEWPORT.
    SStage stage("0  start FADE     layer 50\n"
                 "0  start VIEWPORT layer 10\n"
                 "0  start MENGER   layer 50\n"
                 "0  start CLEAR    layer 0\n"
                 "10 start FADE     layer 50\n"
                 "20 start FADE     layer 5\n"
                 "30 stop  VIEWPORT\n"
                 "40 end\n");
    CTimelinePlayer& player = *stage.player;
    struct SStep {
        int time;
        // Lists the effects in drawing order, which differs from the order of the calls: at 0 the
        // effects are prepared in script order, FADE first, but CLEAR on layer 0 is drawn first.
        // At 40 the End calls go by drawing order.
        Lines running;
        Lines calls; // the calls Advance makes, before the frame
    } steps[] = {
        {0,
         {"CLEAR", "VIEWPORT", "FADE", "MENGER"},
         {"FADE Prepare", "VIEWPORT Prepare", "MENGER Prepare", "CLEAR Prepare"}},
        {10, {"CLEAR", "VIEWPORT", "MENGER", "FADE"}, {"FADE End", "FADE Prepare"}},
        {20, {"CLEAR", "FADE", "VIEWPORT", "MENGER"}, {"FADE End", "FADE Prepare"}},
        {30, {"CLEAR", "FADE", "MENGER"}, {"VIEWPORT End"}},
        {40, {}, {"CLEAR End", "FADE End", "MENGER End"}},
    };
    for (const SStep& step : steps) {
        player.Advance(step.time);
        EXPECT_EQ(player.RunningEffects(), step.running) << step.time;
        EXPECT_EQ(stage.Take(), step.calls) << step.time;
        // The frame calls must match the list from RunningEffects one for one, so the two cannot
        // disagree about order.
        player.Render(step.time);
        Lines frame;
        for (const std::string& name : step.running) {
            frame.push_back(name + " RenderFrame " + std::to_string(step.time));
        }
        EXPECT_EQ(stage.Take(), frame) << step.time;
    }
}

// Has the cases that make seeking hard: FADE stops and starts again, gets a parameter just before
// its second start at the same time, VIEWPORT restarts while running, and one parameter stands
// after the end and must not be sent.
const char* const kSeekShow = "0    start CLEAR layer 0\n"
                              "0    start FADE  layer 90\n"
                              "0    float FADE  SPEED 2000\n"
                              "1000 stop  FADE\n"
                              "1000 start VIEWPORT layer 1\n"
                              "1500 float VIEWPORT X0 0.5\n"
                              "2000 float FADE SRED 1\n"
                              "2000 start FADE layer 90\n"
                              "2500 float FADE SPEED 100\n"
                              "2500 start VIEWPORT layer 1\n"
                              "3000 end\n"
                              "3000 float FADE SPEED 7\n";

TEST(TimelinePlayer, SeekingStandsTheEffectsAsPlaybackWould) {
    // Running effects and order at `time` must match a show played from the start.
    for (int time : {0, 999, 1000, 1499, 1500, 2000, 2499, 2500, 2999, 3000, 5000}) {
        SStage played(kSeekShow);
        // Plays in steps of 250 as a real show would, and the call after the loop covers the rest:
        // for 999 the loop stops at 750. For a multiple of 250 that call repeats the last time.
        for (int t = 0; t <= time; t += 250) {
            played.player->Advance(t);
        }
        played.player->Advance(time);
        SStage sought(kSeekShow);
        sought.player->Seek(time);
        EXPECT_EQ(sought.player->RunningEffects(), played.player->RunningEffects()) << time;
        EXPECT_EQ(sought.player->Finished(time), played.player->Finished(time)) << time;
    }
}

TEST(TimelinePlayer, SeekEndsWhatRunsThenReplaysOnlyWhatMattersAtTheTarget) {
    SStage stage(kSeekShow);
    CTimelinePlayer& player = *stage.player;
    // The seeks run one after another on the same player, so each expected list begins with the
    // End calls for whatever the seek before it left running. The seek back to 0 has none, because
    // nothing runs after the one to 3000.
    struct SSeek {
        int time;
        // Parameters up to the target are replayed in script order with their own times, even for
        // an effect that is not running there: at 1200 FADE still gets SPEED. Starts that no
        // longer count and stops make no calls.
        Lines calls;
    } seeks[] = {
        // FADE's first run is over by 2000: only its second start Prepares it, at its place
        // among the parameters.
        {2000,
         {"CLEAR Prepare", "FADE float SPEED 2000 @0", "VIEWPORT Prepare",
          "VIEWPORT float X0 0.5 @1500", "FADE float SRED 1 @2000", "FADE Prepare"}},
        // From a running state everything running gets End first, lower layer first.
        {1200,
         {"CLEAR End", "VIEWPORT End", "FADE End", "CLEAR Prepare", "FADE float SPEED 2000 @0",
          "VIEWPORT Prepare"}},
        // VIEWPORT's restart at 2500 is its start that counts.
        {2600,
         {"CLEAR End", "VIEWPORT End", "CLEAR Prepare", "FADE float SPEED 2000 @0",
          "VIEWPORT float X0 0.5 @1500", "FADE float SRED 1 @2000", "FADE Prepare",
          "FADE float SPEED 100 @2500", "VIEWPORT Prepare"}},
        // Past the end: parameters still arrive, nothing is Prepared, nothing after the end.
        {3000,
         {"CLEAR End", "VIEWPORT End", "FADE End", "FADE float SPEED 2000 @0",
          "VIEWPORT float X0 0.5 @1500", "FADE float SRED 1 @2000", "FADE float SPEED 100 @2500"}},
        {0, {"CLEAR Prepare", "FADE Prepare", "FADE float SPEED 2000 @0"}},
    };
    for (const SSeek& seek : seeks) {
        player.Seek(seek.time);
        EXPECT_EQ(stage.Take(), seek.calls) << seek.time;
    }
    // The same question, Finished(0), is asked again after the seek to 3000 and gets the other
    // answer, so the result depends on where the player stands and not only on the time passed in.
    EXPECT_FALSE(player.Finished(0));
    player.Seek(3000);
    EXPECT_TRUE(player.Finished(0)) << "a show sought past its end stays over until sought back";
    player.Advance(3000);
    player.Render(3000);
    EXPECT_EQ(player.RunningEffects(), Lines{});
}

TEST(TimelinePlayer, WithoutAnEndTheShowEndsAtTheLastEvent) {
    SStage stage("0 start CLEAR layer 0\n500 start FADE layer 1\n");
    CTimelinePlayer& player = *stage.player;
    player.Advance(499);
    EXPECT_FALSE(player.Finished(499));
    // FADE starts at 500, which is also the end of the show, so this single Advance prepares it
    // and ends it at once, with no frame between.
    player.Advance(500);
    EXPECT_TRUE(player.Finished(500));
    EXPECT_EQ(stage.Take(), (Lines{"CLEAR Prepare", "FADE Prepare", "CLEAR End", "FADE End"}));

    // An empty script is over from construction, before any Advance, and neither seeking nor
    // advancing makes a call.
    SStage empty("");
    EXPECT_TRUE(empty.player->Finished(0));
    empty.player->Seek(0);
    empty.player->Advance(0);
    EXPECT_EQ(empty.Take(), Lines{});
}

TEST(TimelinePlayer, SkipsEffectsTheLookupDoesNotKnow) {
    // FADE is a registered name, so the script parses; only the lookup below refuses it.
    STimeline timeline = Parse("0 start CLEAR layer 0\n0 start FADE layer 1\n0 int FADE X 1\n"
                               "5 stop FADE\n9 end");
    std::vector<std::string> log;
    CRecordingEffect clear("CLEAR", log);
    // The lookup returns null for FADE, and its start, parameter and stop must then pass without a
    // call, while CLEAR plays as usual. The log and the effect are declared before the player, so
    // they are still alive when it is destroyed.
    CTimelinePlayer player(
        timeline, [&](const std::string& name) { return name == "CLEAR" ? &clear : nullptr; });
    player.Advance(5);
    player.Render(5);
    player.Advance(9);
    EXPECT_EQ(log, (Lines{"CLEAR Prepare", "CLEAR RenderFrame 5", "CLEAR End"}));
}

// What an overlay shows of a playing show: the running effects in drawing order with their
// layers, start lines and the last value of every parameter sent to each, after playing or
// seeking alike.
TEST(TimelinePlayer, ReportsWhatRunsAndTheLastParametersSent) {
    // The numbers in the comments are script lines, which the expected texts quote; adding or
    // moving a line means changing those too.
    SStage stage("0   start CLEAR layer 0\n"        // 1
                 "0   int   CLEAR CLEARCOLOR 255\n" // 2
                 "0   float FADE  SPEED 2000\n"     // 3
                 "0   start FADE  layer 90\n"       // 4
                 "100 float FADE  SPEED 500\n"      // 5
                 "100 float FADE  SRED 0.5\n"       // 6
                 "200 start FADE  layer 5\n"        // 7
                 "200 int   CLEAR CLEARCOLOR 7\n"   // 8
                 "300 stop  CLEAR\n"                // 9
                 "400 end\n");                      // 10
    // One line per running effect: "NAME layer L line N: PARAM=VALUE@TIME(line N) ...".
    auto running = [&] {
        Lines lines;
        for (const CTimelinePlayer::SRunningEffect& r : stage.player->Running()) {
            std::ostringstream text;
            text << r.name << " layer " << r.layer << " line " << r.line << ":";
            for (const STimelineEvent& p : r.params) {
                text << " " << p.param << "=";
                // The event's type tells which of the two value fields was filled. The "f" after a
                // float lets the expected text also show that the type was kept.
                if (p.type == ETimelineEventType::Int) {
                    text << p.intValue;
                } else {
                    text << p.floatValue << "f";
                }
                text << "@" << p.time << "(line " << p.line << ")";
            }
            lines.push_back(text.str());
        }
        return lines;
    };
    const std::string clear255 = "CLEAR layer 0 line 1: CLEARCOLOR=255@0(line 2)";
    const std::string clear7 = "CLEAR layer 0 line 1: CLEARCOLOR=7@200(line 8)";
    const std::string fade2000 = "FADE layer 90 line 4: SPEED=2000f@0(line 3)";
    const std::string fade500 =
        "FADE layer 90 line 4: SPEED=500f@100(line 5) SRED=0.5f@100(line 6)";
    // The second start changes the layer and the start line, but the parameters sent before it
    // stay.
    const std::string fadeMoved =
        "FADE layer 5 line 7: SPEED=500f@100(line 5) SRED=0.5f@100(line 6)";
    // One stage goes through all steps, so advancing is also tried after a seek: 400 is reached
    // from a seek to 250. Seeking back from 150 to 99 must bring back the older SPEED of 2000 and
    // drop SRED, since both events at 100 are then still to come.
    struct SStep {
        bool seek; // Seek to the time, else Advance
        int time;
        Lines running;
    } steps[] = {
        {false, 0, {clear255, fade2000}},
        {false, 100, {clear255, fade500}},
        {false, 200, {clear7, fadeMoved}},
        {false, 300, {fadeMoved}},
        {true, 150, {clear255, fade500}},
        {true, 99, {clear255, fade2000}},
        {true, 250, {clear7, fadeMoved}},
        {false, 400, {}},
        {true, 500, {}},
        {true, 0, {clear255, fade2000}},
    };
    for (const SStep& step : steps) {
        if (step.seek) {
            stage.player->Seek(step.time);
        } else {
            stage.player->Advance(step.time);
        }
        EXPECT_EQ(running(), step.running) << (step.seek ? "seek " : "advance ") << step.time;
    }
}

} // namespace
