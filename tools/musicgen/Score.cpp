// The score, in D minor at 120 beats a minute, 16 sixteenths a bar. Each section below is
// named after the scene it plays under and starts on that scene's first bar. Bars are written
// as 16 notes a sixteenth apart ("D-2", "A#4"; "..." holds or rests, "===" releases the note);
// drums as 16 characters a bar ('X' accent, 'x' hit, 'o' soft, '.' rest); chords as four
// notes, low to high, held by the pad and picked apart by the arpeggios and stabs.
#include "Score.h"

#include "Instruments.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

using Bars = std::vector<const char*>;

// Channels, and where each sits in the stereo field (0 left, 128 centre, 255 right). Played
// through libopenmpt, a centred channel gives a full-scale sample at about -14.5 dBFS on each
// side and a hard-panned one about 6 dB more on its side; the kick, snare, bass and lead are
// each played on a pair of channels panned hard left and right, which puts them in the centre
// 6 dB louder than one channel could.
constexpr int kChKick = 0;
constexpr int kChSnare = 1;
constexpr int kChHat = 2;
constexpr int kChPerc = 3; // open hat, clap
constexpr int kChBass = 4;
constexpr int kChPadA = 5; // four voices; the next chord goes to the other four so that the
constexpr int kChPadB = 9; // last one can fade out under it
constexpr int kChLead = 13;
constexpr int kChEcho = 14; // the lead again, a dotted eighth later, softer, on the right
constexpr int kChArp = 15;
constexpr int kChBell = 16;
constexpr int kChStab = 17; // three voices
constexpr int kChRiser = 20;
constexpr int kChImpact = 21;
constexpr int kChKickRight = 22;
constexpr int kChSnareRight = 23;
constexpr int kChBassRight = 24;
constexpr int kChLeadRight = 25;
constexpr int kChEchoLeft = 26; // and a dotted quarter later, softer still, on the left
constexpr int kChShaker = 27;
constexpr int kChannels = 28;
// The pad's two sets of voices mirror each other, so that the chord's notes change sides from
// one chord to the next.
const std::vector<int> kChannelPans = {0,   0,   216, 48,  0,   0,   80,  176, 255, 255,
                                       176, 80,  0,   0,   255, 64,  200, 24,  128, 232,
                                       128, 128, 255, 255, 255, 255, 0,   24};
// The arpeggios' notes alternate between these two places.
constexpr int kArpPanLeft = 40;
constexpr int kArpPanRight = 216;

// The right-hand channel of a pair, or -1.
int PairedChannel(int channel) {
    switch (channel) {
    case kChKick:
        return kChKickRight;
    case kChSnare:
        return kChSnareRight;
    case kChBass:
        return kChBassRight;
    case kChLead:
        return kChLeadRight;
    default:
        return -1;
    }
}

// How loud a section plays unless it says otherwise (CScore::Level), in percent of its notes'
// volumes.
constexpr int kLevelPercent = 110;

constexpr int kEchoDelayRows = 3;
constexpr int kEchoPercent = 40;
constexpr int kEchoLeftDelayRows = 6;
constexpr int kEchoLeftPercent = 26;

// Chords.
const char* const kDm = "D-4 F-4 A-4 C-5";     // Dm7
const char* const kDm9 = "E-4 F-4 A-4 C-5";    // Dm9, root left to the bass
const char* const kBb = "D-4 F-4 A#4 C-5";     // Bb add 9
const char* const kBbMaj7 = "D-4 F-4 A-4 A#4"; // Bb major 7
const char* const kF = "C-4 F-4 A-4 C-5";      // F
const char* const kC = "C-4 E-4 G-4 C-5";      // C
const char* const kGm = "D-4 F-4 G-4 A#4";     // Gm7
const char* const kA = "C#4 E-4 G-4 A-4";      // A7
const char* const kAsus = "D-4 E-4 G-4 A-4";   // A7 sus 4
const char* const kEb = "D#4 G-4 A#4 D-5";     // Eb major 7, a half step above the tonic
const char* const kBbm = "C#4 F-4 A#4 C#5";    // Bb minor, borrowed darkness
const char* const kAm = "C-4 E-4 G-4 A-4";     // Am7
const char* const kCsus = "C-4 F-4 G-4 C-5";   // C sus 4
const char* const kDmAdd9 = "D-4 E-4 F-4 A-4"; // the last chord

// The hook: two bars of the lead over Dm and B♭ that come back in the sponge (bars 36-37), the
// landscape (53-54), the peak (61-62, and its first bar at 65), the credits (85-86) and, on
// the bell, the close (94-95).
const char* const kHookDm = "D-5 ... ... ... A-4 ... ... D-5 ... ... F-5 ... E-5 ... D-5 ...";
const char* const kHookBb = "C-5 ... ... ... A#4 ... ... A-4 ... ... F-4 ... ... ... === ...";

// Drum patterns.
const char* const kFourOnFloor = "X...x...X...x...";
const char* const kBackbeat = "....X.......X...";
const char* const kOffbeatOpen = "..x...x...x...x.";
const char* const kSixteenths = "xoxoxoxoxoxoxoxo";
const char* const kShake = "oXo.oXo.oXo.oXoo";

// ---- logo: pad and a sparse bell, no drums; the riser leads into the first pulse.
const char* const kLogoChords[] = {kDm9, kDm9, kBbMaj7, kBbMaj7, kGm, kAsus};
const Bars kLogoBass = {
    "D-2 ... ... ... ... ... ... ... ... ... ... ... ... ... ... ...",
    "... ... ... ... ... ... ... ... ... ... ... ... ... ... ... ...",
    "A#1 ... ... ... ... ... ... ... ... ... ... ... ... ... ... ...",
    "... ... ... ... ... ... ... ... ... ... ... ... ... ... ... ...",
    "G-1 ... ... ... ... ... ... ... ... ... ... ... ... ... ... ...",
    "A-1 ... ... ... ... ... ... ... ... ... ... ... ... ... === ...",
};
const Bars kLogoBell = {
    "A-5 ... ... ... ... ... ... ... ... ... ... ... ... ... ... ...",
    "... ... ... ... ... ... ... ... E-5 ... ... ... F-5 ... ... ...",
    "D-5 ... ... ... ... ... ... ... ... ... ... ... ... ... ... ...",
    "... ... ... ... ... ... ... ... C-5 ... ... ... A-4 ... ... ...",
    "A#4 ... ... ... ... ... D-5 ... ... ... ... ... G-5 ... ... ...",
    "E-5 ... ... ... ... ... ... ... C#5 ... ... ... ... ... ... ...",
};

// ---- life: the pulse enters; the grid stops and is stepped three times on the beat (bar 11
// beat 4, bar 12 beats 2 and 4), then races from bar 13 beat 3.
const char* const kLifeChords[] = {kDm, kBb, kF, kC, kGm, kA, kDm, kBb, kF, kC};
const Bars kLifePulseBass = {
    "D-2 ... === ... D-2 ... === ... D-2 ... === ... D-3 ... === ...",
    "A#1 ... === ... A#1 ... === ... A#1 ... === ... A#2 ... === ...",
    "F-2 ... === ... F-2 ... === ... F-2 ... === ... F-3 ... === ...",
    "C-2 ... === ... C-2 ... === ... C-2 ... === ... C-3 ... === ...",
};
const Bars kLifeStepBass = {
    "G-1 ... ... ... ... ... ... ... ... ... ... ... ... ... ... ...",
    "A-1 ... ... ... ... ... ... ... ... ... ... ... ... ... ... ...",
};
const Bars kLifeSteps = {
    "... ... ... ... ... ... ... ... ... ... ... ... D-5 ... ... ...",
    "... ... ... ... E-5 ... ... ... ... ... ... ... A-5 ... ... ...",
};
const char* const kLifeStepHits = "............X.......x.......X...";
const Bars kLifeRaceBass = {
    "D-2 ... ... ... ... ... ... ... D-2 ... D-3 ... D-2 ... D-3 ...",
    "A#1 ... A#2 ... A#1 ... A#2 ... A#1 ... A#2 ... A#1 ... A#2 ...",
    "F-2 ... F-3 ... F-2 ... F-3 ... F-2 ... F-3 ... F-2 ... F-3 ...",
    "C-2 ... C-3 ... C-2 ... C-3 ... C-2 ... C-3 ... E-2 ... G-2 ...",
};

// ---- plasma: the groove. Bass line and electric arpeggios.
const char* const kPlasmaChords[] = {kDm, kDm, kBb, kC, kGm, kGm, kBb, kA};
const Bars kPlasmaBass = {
    "D-2 ... D-3 === ... D-2 ... D-3 D-2 ... D-3 === C-3 ... A-2 ...",
    "D-2 ... D-3 === ... D-2 ... D-3 D-2 ... D-3 === F-3 ... E-3 ...",
    "A#1 ... A#2 === ... A#1 ... A#2 A#1 ... A#2 === A-2 ... F-2 ...",
    "C-2 ... C-3 === ... C-2 ... C-3 C-2 ... C-3 === D-3 ... E-3 ...",
    "G-1 ... G-2 === ... G-1 ... G-2 G-1 ... G-2 === A#2 ... A-2 ...",
    "G-1 ... G-2 === ... G-1 ... G-2 G-1 ... G-2 === D-3 ... C-3 ...",
    "A#1 ... A#2 === ... A#1 ... A#2 A#1 ... A#2 === A-2 ... F-2 ...",
    "A-1 ... A-2 === ... A-1 ... A-2 A-1 ... A-2 === C#3 ... E-3 ...",
};
const char* const kPlasmaArpUp = "0123321001233210";
const char* const kPlasmaArpWide = "0246135724613570";
const char* const kPlasmaFill = "....X.......X.xX";

// ---- scared: a half step of dread over a pedal, stabs; the snare rolls up into the sponge.
const char* const kScaredChords[] = {kDm, kEb, kDm, kEb, kBbm, kA, kA};
const Bars kScaredBass = {
    "D-2 ... ... D-2 ... ... D-2 ... D-2 ... ... D-2 ... ... D-2 ...",
    "D#2 ... ... D#2 ... ... D#2 ... D#2 ... ... D#2 ... ... D#2 ...",
    "D-2 ... ... D-2 ... ... D-2 ... D-2 ... ... D-2 ... ... D-2 ...",
    "D#2 ... ... D#2 ... ... D#2 ... D#2 ... ... D#2 ... ... D#2 ...",
    "A#1 ... ... A#1 ... ... A#1 ... A#1 ... ... A#1 ... ... A#1 ...",
    "A-1 ... A-1 ... A-1 ... A-1 ... A-1 ... A-1 ... A-1 ... A-1 ...",
    "A-1 A-1 A-1 A-1 A-1 A-1 A-1 A-1 A-2 A-2 A-2 A-2 A-2 A-2 A-2 A-2",
};
const Bars kScaredBell = {
    "A-5 ... ... ... ... ... ... ... ... ... ... ... ... ... ... ...",
    "A#5 ... ... ... ... ... ... ... ... ... ... ... ... ... ... ...",
};
const char* const kScaredStabs = "X..x..X...x..X..";
const char* const kScaredKickBroken = "X.....x...x.....";
const char* const kScaredRoll = "o.o.o.o.x.x.x.x.oxoxoxoxoxoxoxoxxxxxxxxxxxxxXXXX";

// ---- sponge: everything in, driving; a riff on the lead in the second half.
const char* const kSpongeChords[] = {kDm, kBb, kC, kA, kDm, kBb, kC, kA, kDm};
const Bars kSpongeBass = {
    "D-2 ... D-2 D-3 D-2 ... D-2 D-3 D-2 ... D-2 D-3 D-2 ... C-3 A-2",
    "A#1 ... A#1 A#2 A#1 ... A#1 A#2 A#1 ... A#1 A#2 A#1 ... A#2 F-2",
    "C-2 ... C-2 C-3 C-2 ... C-2 C-3 C-2 ... C-2 C-3 C-2 ... G-2 C-3",
    "A-1 ... A-1 A-2 A-1 ... A-1 A-2 A-1 ... A-1 A-2 A-1 ... C#3 E-3",
};
const Bars kSpongeRiff = {
    kHookDm,
    kHookBb,
    "C-5 ... C-5 ... G-4 ... C-5 ... E-5 ... D-5 ... C-5 ... E-5 ...",
    "C#5 ... E-5 ... A-4 ... C#5 ... E-5 ... G-5 ... E-5 ... === ...",
};
const char* const kSpongeFill = "....X...X.X.XXXX";

// ---- window cube: the breakdown outside, a half-time pulse inside with the blob (bar 45),
// outside again (bar 48) and the build into the landscape.
const char* const kWindowChords[] = {kBbMaj7, kF, kC, kDm9, kGm, kBb, kF, kC, kCsus};
const Bars kWindowBass = {
    "A#1 ... ... ... ... ... ... ... ... ... ... ... ... ... ... ...",
    "F-1 ... ... ... ... ... ... ... ... ... ... ... ... ... ... ...",
    "C-2 ... ... ... ... ... ... ... ... ... ... ... ... ... ... ...",
    "D-2 ... ... ... ... ... ... ... ... ... ... ... D-2 ... C-2 ...",
    "G-1 ... ... ... ... ... ... ... ... ... G-1 ... ... ... G-2 ...",
    "A#1 ... ... ... ... ... ... ... ... ... A#1 ... ... ... A#2 ...",
    "F-1 ... ... ... ... ... ... ... ... ... F-1 ... ... ... F-2 ...",
    "C-2 ... C-3 ... C-2 ... C-3 ... C-2 ... C-3 ... C-2 ... C-3 ...",
    "C-2 ... C-3 ... C-2 ... C-3 ... C-2 C-2 C-3 C-3 C-2 C-2 C-3 C-3",
};
const Bars kWindowBell = {
    "F-5 ... ... ... ... ... ... ... A-5 ... ... ... ... ... ... ...",
    "C-5 ... ... ... ... ... ... ... ... ... ... ... A-4 ... ... ...",
    "G-5 ... ... ... ... ... E-5 ... ... ... ... ... C-5 ... ... ...",
    "D-5 ... ... ... ... ... ... ... ... ... ... ... ... ... ... ...",
};
const char* const kWindowRoll = "o...o...x.x.x.x.oxoxoxoxxxxxxXXX";

// ---- landscape: wide, the lead's melody over the major side of the key, then a build.
const char* const kLandscapeChords[] = {kBb, kF, kC, kDm, kBb, kF, kC, kDm, kBb, kGm, kA};
const Bars kLandscapeBass = {
    "A#1 ... ... A#2 ... ... A#1 ... ... ... A#1 ... A#2 ... ... ...",
    "F-1 ... ... F-2 ... ... F-1 ... ... ... F-1 ... F-2 ... ... ...",
    "C-2 ... ... C-3 ... ... C-2 ... ... ... C-2 ... C-3 ... ... ...",
    "D-2 ... ... D-3 ... ... D-2 ... ... ... D-2 ... D-3 ... C-3 ...",
    "G-1 ... G-2 ... G-1 ... G-2 ... G-1 ... G-2 ... G-1 ... G-2 ...",
    "A#1 ... A#2 ... A#1 ... A#2 ... A#1 ... A#2 ... A#1 ... A#2 ...",
    "A-1 A-1 A-2 A-1 A-1 A-1 A-2 A-1 A-1 A-1 A-2 A-1 A-2 A-2 A-2 A-2",
};
const Bars kLandscapeMelody = {
    "F-5 ... ... ... ... ... D-5 ... ... ... C-5 ... D-5 ... ... ...",
    "C-5 ... ... ... ... ... ... ... A-4 ... ... ... ... ... ... ...",
    "G-4 ... ... ... C-5 ... ... ... E-5 ... ... ... G-5 ... ... ...",
    kHookDm,
    kHookBb,
    "C-5 ... ... ... ... ... ... ... F-5 ... ... ... A-5 ... ... ...",
    "G-5 ... ... ... ... ... E-5 ... ... ... C-5 ... E-5 ... ... ...",
    "D-5 ... ... ... ... ... ... ... ... ... ... ... === ... ... ...",
    "F-5 ... D-5 ... F-5 ... A-5 ... G-5 ... F-5 ... D-5 ... F-5 ...",
    "D-5 ... G-5 ... A-5 ... G-5 ... F-5 ... D-5 ... A#4 ... D-5 ...",
    "E-5 ... ... ... C#5 ... ... ... E-5 ... A-5 ... ... ... === ...",
};
const char* const kLandscapeRoll = "o...o...x...x...o.o.x.x.o.o.x.x.oxoxoxoxxxxxxXXX";

// ---- argh: the peak. The hook on the lead, stabs, a hit on each flash (bars 64 and 65).
const char* const kArghChords[] = {kDm, kBb, kF, kC, kDm, kGm, kDm};
const Bars kArghBass = {
    "D-2 ... D-3 D-2 ... D-2 D-3 ... D-2 ... D-3 D-2 ... D-2 C-3 A-2",
    "A#1 ... A#2 A#1 ... A#1 A#2 ... A#1 ... A#2 A#1 ... A#1 A#2 A-2",
    "F-1 ... F-2 F-1 ... F-1 F-2 ... F-1 ... F-2 F-1 ... F-1 A-2 C-3",
    "C-2 ... C-3 C-2 ... C-2 C-3 ... C-2 ... C-3 C-2 ... C-2 E-2 G-2",
    "D-2 ... D-3 D-2 ... D-2 D-3 ... D-2 ... D-3 D-2 ... D-2 C-3 A-2",
    "G-1 ... G-2 G-1 ... G-1 G-2 ... G-1 ... G-2 G-1 ... G-1 A#2 A-2",
    "D-2 D-2 D-3 D-2 D-2 D-2 D-3 D-2 D-2 D-2 D-3 D-2 D-3 D-3 D-3 D-3",
};
const Bars kArghHook = {
    kHookDm,
    kHookBb,
    "A-4 ... ... ... C-5 ... ... F-5 ... ... E-5 ... D-5 ... C-5 ...",
    "E-5 ... ... ... ... ... ... ... D-5 ... C-5 ... G-4 ... ... ...",
    kHookDm,
    "A#4 ... ... ... D-5 ... ... G-5 ... ... A#5 ... A-5 ... G-5 ...",
    "F-5 ... ... ... ... ... ... ... D-5 ... ... ... === ... ... ...",
};
const char* const kArghStabs = "X...x..x..X.x...";
const char* const kArghRoll = "oxoxoxoxxxxxxXXX";

// ---- discs: the peak goes on in another colour; a new phrase for the twisting tunnel (bar 72).
const char* const kDiscsChords[] = {kGm, kDm, kBb, kA, kGm, kDm, kBb, kBbMaj7};
const Bars kDiscsBass = {
    "G-1 ... G-2 ... G-1 G-1 G-2 ... G-1 ... G-2 ... A#2 ... A-2 ...",
    "D-2 ... D-3 ... D-2 D-2 D-3 ... D-2 ... D-3 ... F-2 ... E-2 ...",
    "A#1 ... A#2 ... A#1 A#1 A#2 ... A#1 ... A#2 ... D-3 ... C-3 ...",
    "A-1 ... A-2 ... A-1 A-1 A-2 ... A-1 ... A-2 ... C#3 ... E-3 ...",
};
const Bars kDiscsMelody = {
    "G-5 ... ... F-5 ... ... D-5 ... ... ... F-5 ... G-5 ... ... ...",
    "A-5 ... ... G-5 ... ... F-5 ... ... ... E-5 ... D-5 ... ... ...",
    "F-5 ... ... D-5 ... ... A#4 ... ... ... C-5 ... D-5 ... ... ...",
    "C#5 ... ... ... E-5 ... ... ... A-5 ... ... ... G-5 ... E-5 ...",
    "D-5 ... G-5 ... A#4 ... D-5 ... G-5 ... A-5 ... G-5 ... F-5 ...",
    "F-5 ... ... ... A-4 ... D-5 ... F-5 ... E-5 ... D-5 ... C-5 ...",
    "D-5 ... ... ... F-5 ... ... ... A#4 ... C-5 ... D-5 ... F-5 ...",
    "D-5 ... ... ... ... ... ... ... A-4 ... ... ... === ... ... ...",
};
const char* const kDiscsKick = "X...x...X...x.x.";
const char* const kDiscsHats = "x.xox.xox.xox.xo";

// ---- wave: lighter, half time; a plucked tune over major sevenths.
const char* const kWaveChords[] = {kBbMaj7, kAm, kGm, kAm, kBbMaj7, kAm, kC};
const Bars kWaveBass = {
    "A#1 ... ... ... ... ... ... ... ... ... A#1 ... F-2 ... ... ...",
    "A-1 ... ... ... ... ... ... ... ... ... A-1 ... E-2 ... ... ...",
    "G-1 ... ... ... ... ... ... ... ... ... G-1 ... D-2 ... ... ...",
    "A-1 ... ... ... ... ... ... ... ... ... A-1 ... E-2 ... ... ...",
    "A#1 ... ... ... ... ... ... ... ... ... A#1 ... F-2 ... ... ...",
    "A-1 ... ... ... ... ... ... ... ... ... A-1 ... E-2 ... ... ...",
    "C-2 ... ... ... ... ... ... ... C-2 ... ... ... E-2 ... G-2 ...",
};
const Bars kWaveTune = {
    "F-5 ... D-5 ... A-4 ... D-5 ... F-5 ... ... ... A-5 ... ... ...",
    "G-5 ... E-5 ... C-5 ... E-5 ... G-5 ... ... ... E-5 ... ... ...",
    "F-5 ... D-5 ... A#4 ... D-5 ... F-5 ... ... ... G-5 ... ... ...",
    "E-5 ... C-5 ... A-4 ... C-5 ... E-5 ... ... ... C-5 ... ... ...",
    "F-5 ... D-5 ... A-4 ... D-5 ... A-5 ... ... ... G-5 ... F-5 ...",
    "E-5 ... C-5 ... A-4 ... C-5 ... E-5 ... G-5 ... E-5 ... ... ...",
    "C-5 ... E-5 ... G-4 ... ... ... ... ... ... ... ... ... ... ...",
};
const char* const kHalfTimeKick = "x.........x.....";
const char* const kHalfTimeSnare = "........X.......";

// ---- blocks: the credits, warm and melodic.
const char* const kBlocksChords[] = {kF, kC, kDm, kBb, kGm, kC, kF};
const Bars kBlocksBass = {
    "F-2 ... ... F-2 ... ... F-3 ... F-2 ... ... F-2 ... ... E-2 ...",
    "C-2 ... ... C-2 ... ... C-3 ... C-2 ... ... C-2 ... ... E-2 ...",
    "D-2 ... ... D-2 ... ... D-3 ... D-2 ... ... D-2 ... ... C-2 ...",
    "A#1 ... ... A#1 ... ... A#2 ... A#1 ... ... A#1 ... ... C-2 ...",
    "G-1 ... ... G-1 ... ... G-2 ... G-1 ... ... G-1 ... ... A#1 ...",
    "C-2 ... ... C-2 ... ... C-3 ... C-2 ... ... C-2 ... ... E-2 ...",
    "F-2 ... ... ... ... ... ... ... F-1 ... ... ... === ... ... ...",
};
const Bars kBlocksMelody = {
    "A-4 ... C-5 ... F-5 ... ... ... E-5 ... F-5 ... G-5 ... ... ...",
    "E-5 ... ... ... ... ... ... ... C-5 ... ... ... ... ... ... ...",
    kHookDm,
    kHookBb,
    "A#4 ... D-5 ... G-5 ... ... ... A-5 ... A#5 ... A-5 ... ... ...",
    "G-5 ... ... ... E-5 ... ... ... C-5 ... D-5 ... E-5 ... ... ...",
    "F-5 ... ... ... ... ... ... ... C-5 ... ... ... === ... ... ...",
};

// ---- end: the logo's bell comes back over the cogwheels; the last chord fades out by the
// show's end.
const char* const kEndChords[] = {kDm9, kBbMaj7, kGm, kAsus, kDm, kBb, kDmAdd9};
const Bars kEndBass = {
    "D-2 ... ... ... ... ... ... ... ... ... ... ... ... ... ... ...",
    "A#1 ... ... ... ... ... ... ... ... ... ... ... ... ... ... ...",
    "G-1 ... ... ... ... ... ... ... ... ... ... ... ... ... ... ...",
    "A-1 ... ... ... ... ... ... ... ... ... ... ... ... ... ... ...",
    "D-2 ... ... ... ... ... ... ... ... ... ... ... ... ... ... ...",
    "A#1 ... ... ... ... ... ... ... A-1 ... ... ... ... ... ... ...",
    "D-2 ... ... ... ... ... ... ... ... ... ... ... ... ... ... ...",
    "=== ... ... ... ... ... ... ... ... ... ... ... ... ... ... ...",
};
const Bars kEndBell = {
    "A-5 ... ... ... ... ... ... ... ... ... ... ... ... ... ... ...",
    "... ... ... ... ... ... ... ... E-5 ... ... ... F-5 ... ... ...",
    "D-5 ... ... ... ... ... ... ... ... ... ... ... A#4 ... ... ...",
    "... ... ... ... ... ... ... ... C#5 ... ... ... E-5 ... ... ...",
    kHookDm,
    kHookBb,
    "D-5 ... ... ... ... ... ... ... ... ... ... ... ... ... ... ...",
    "... ... ... ... ... ... ... ... ... ... ... ... ... ... ... ...",
};

std::vector<int> ParseChord(const char* chord) {
    std::istringstream words(chord);
    std::vector<int> notes;
    std::string word;
    while (words >> word) {
        notes.push_back(ParseNote(word));
    }
    if (notes.size() != 4) {
        throw std::invalid_argument(std::string("a chord is four notes: \"") + chord + "\"");
    }
    return notes;
}

// The arrangement with the score's ways of filling it: lines of notes, drums, chords held by
// the pad, arpeggios and stabs taken from chords.
// Volumes in the score are how hard a note is played, 0..64; each instrument's own volume, its
// place in the mix, scales them on the way into the arrangement.
class CScore {
public:
    explicit CScore(const std::vector<SInstrument>& instruments)
        : m_song(kSongBars, kChannelPans), m_instruments(instruments) {}

    // Hits on one drum, the pattern repeated bar after bar for `bars` bars.
    void Drums(int channel, int instrument, int firstBar, int bars, const char* hits) {
        const std::vector<int> volumes = ParseHits(hits);
        for (int row = 0; row < bars * kRowsPerBar; ++row) {
            const int volume = volumes[static_cast<size_t>(row) % volumes.size()];
            if (volume > 0) {
                Note(channel, CArrangement::RowOf(firstBar, row), kNoteC4, instrument, volume);
            }
        }
    }

    // Bars of notes, one after the other from firstBar, repeated to fill `bars` bars.
    void Line(int channel, int instrument, int firstBar, int bars, const Bars& line, int volume,
              int delayRows = 0) {
        for (int bar = 0; bar < bars; ++bar) {
            const std::vector<int> notes = ParseBar(line[static_cast<size_t>(bar) % line.size()]);
            for (int s = 0; s < kRowsPerBar; ++s) {
                const int note = notes[static_cast<size_t>(s)];
                const int row = CArrangement::RowOf(firstBar + bar, s) + delayRows;
                if (note == kNoteOff) {
                    Place(channel, row, {kNoteOff, 0, -1, kEffectNone, 0});
                } else if (note != kNoteNone) {
                    Note(channel, row, note, instrument, volume);
                }
            }
        }
    }

    // The lead, with its echoes, right then left.
    void Lead(int firstBar, int bars, const Bars& line, int volume) {
        Line(kChLead, Instrument::kLead, firstBar, bars, line, volume);
        Line(kChEcho, Instrument::kLead, firstBar, bars, line, volume * kEchoPercent / 100,
             kEchoDelayRows);
        Line(kChEchoLeft, Instrument::kLead, firstBar, bars, line, volume * kEchoLeftPercent / 100,
             kEchoLeftDelayRows);
    }

    // How loud the section now being written plays, in percent of the notes' volumes (each
    // section starts at kLevelPercent): the sections' balance, the peak standing out, without
    // rewriting every volume in them.
    void Level(int percent) { m_levelPercent = percent; }

    // One chord a bar on the pad; a chord that stays is held, not struck again.
    void Pad(int firstBar, int bars, const char* const* chords, int volume) {
        for (int bar = 0; bar < bars; ++bar) {
            const std::string chord = chords[bar];
            if (chord == m_padChord) {
                continue;
            }
            const int row = CArrangement::RowOf(firstBar + bar, 0);
            ReleasePad(row);
            m_padOnA = !m_padOnA;
            const std::vector<int> notes = ParseChord(chords[bar]);
            for (int v = 0; v < 4; ++v) {
                Note(PadChannel(v), row, notes[static_cast<size_t>(v)], Instrument::kPad, volume);
            }
            m_padChord = chord;
        }
    }

    void ReleasePad(int row) {
        if (m_padChord.empty()) {
            return;
        }
        for (int v = 0; v < 4; ++v) {
            Place(PadChannel(v), row, {kNoteOff, 0, -1, kEffectNone, 0});
        }
        m_padChord.clear();
    }

    // Chord tones picked in the order given, one character a sixteenth: '0'..'3' the chord's
    // notes low to high, '4'..'7' the same an octave up, '.' a rest. `octaves` shifts it all.
    void Arp(int channel, int instrument, int firstBar, int bars, const char* const* chords,
             const char* order, int octaves, int volume) {
        const std::string pattern = order;
        for (int bar = 0; bar < bars; ++bar) {
            const std::vector<int> notes = ParseChord(chords[bar]);
            for (int s = 0; s < kRowsPerBar; ++s) {
                const char c = pattern[static_cast<size_t>(s) % pattern.size()];
                if (c == '.') {
                    continue;
                }
                if (c < '0' || c > '7') {
                    throw std::invalid_argument("an arpeggio is written with 0..7 and '.': " +
                                                pattern);
                }
                const int index = c - '0';
                const int note = notes[static_cast<size_t>(index % 4)] + 12 * (index / 4 + octaves);
                const int row = CArrangement::RowOf(firstBar + bar, s);
                Note(channel, row, note, instrument, volume,
                     (row / 2) % 2 == 0 ? kArpPanLeft : kArpPanRight);
            }
        }
    }

    // The chord's upper three notes struck together on the hits' rhythm.
    void Stabs(int firstBar, int bars, const char* const* chords, const char* hits, int volume) {
        const std::vector<int> volumes = ParseHits(hits);
        for (int bar = 0; bar < bars; ++bar) {
            const std::vector<int> notes = ParseChord(chords[bar]);
            for (int s = 0; s < kRowsPerBar; ++s) {
                const int hit = volumes[static_cast<size_t>(s) % volumes.size()];
                for (int v = 0; v < 3 && hit > 0; ++v) {
                    Note(kChStab + v, CArrangement::RowOf(firstBar + bar, s),
                         notes[static_cast<size_t>(v + 1)], Instrument::kStab, volume * hit / 64);
                }
            }
        }
    }

    // One note at a bar and sixteenth.
    void Hit(int channel, int instrument, int bar, int sixteenth, const char* note, int volume) {
        Note(channel, CArrangement::RowOf(bar, sixteenth), ParseNote(note), instrument, volume);
    }

    void Release(int channel, int bar, int sixteenth) {
        Place(channel, CArrangement::RowOf(bar, sixteenth), {kNoteOff, 0, -1, kEffectNone, 0});
    }

    // The two-bar riser ending on `bar`.
    void RiseInto(int bar, int volume) {
        Hit(kChRiser, Instrument::kRiser, bar - 2, 0, "C-4", volume);
    }

    const CArrangement& Song() const { return m_song; }

private:
    int PadChannel(int voice) const { return (m_padOnA ? kChPadA : kChPadB) + voice; }

    void Place(int channel, int row, const SCell& cell) {
        m_song.Put(channel, row, cell);
        if (PairedChannel(channel) >= 0) {
            m_song.Put(PairedChannel(channel), row, cell);
        }
    }

    // pan: where this note sits (0..255), or -1 for its channel's place. A volume that the
    // section's level lifts past 64, the module's loudest, plays at 64.
    void Note(int channel, int row, int note, int instrument, int volume, int pan = -1) {
        const int mix = m_instruments.at(static_cast<size_t>(instrument - 1)).m_volume;
        const int played = std::min(64, (volume * mix * m_levelPercent + 3200) / 6400);
        Place(
            channel, row,
            {note, instrument, played, pan < 0 ? kEffectNone : kEffectPanning, pan < 0 ? 0 : pan});
    }

    CArrangement m_song;
    const std::vector<SInstrument>& m_instruments;
    std::string m_padChord;
    bool m_padOnA = false;
    int m_levelPercent = kLevelPercent;
};

void Logo(CScore& s, int bar) {
    s.Level(135);
    s.Pad(bar, 6, kLogoChords, 40);
    s.Line(kChBass, Instrument::kBass, bar, 6, kLogoBass, 30);
    s.Line(kChBell, Instrument::kBell, bar, 6, kLogoBell, 44);
    s.Arp(kChArp, Instrument::kPluck, bar + 2, 4, kLogoChords + 2, "0...1...2...3...", 0, 24);
    s.RiseInto(bar + 6, 22);
}

void Life(CScore& s, int bar) {
    s.Level(118);
    // The pulse: soft kick on one and three, offbeat hats, a pluck stepping down the chord.
    s.Pad(bar, 4, kLifeChords, 30);
    s.Drums(kChKick, Instrument::kKick, bar, 4, "x.......x.......");
    s.Drums(kChHat, Instrument::kHatClosed, bar, 2, "..o...o...o...o.");
    s.Drums(kChHat, Instrument::kHatClosed, bar + 2, 2, "o.x.o.x.o.x.o.x.");
    s.Drums(kChSnare, Instrument::kClap, bar, 4, "....o.......x...");
    s.Line(kChBass, Instrument::kBass, bar, 4, kLifePulseBass, 34);
    s.Arp(kChArp, Instrument::kPluck, bar, 4, kLifeChords, "7...6...4...6...", -1, 36);

    // Stopped: the pad holds, and each hand-made step is struck.
    s.Pad(bar + 4, 2, kLifeChords + 4, 30);
    s.Line(kChBass, Instrument::kBass, bar + 4, 2, kLifeStepBass, 30);
    s.Line(kChBell, Instrument::kBell, bar + 4, 2, kLifeSteps, 48);
    s.Line(kChArp, Instrument::kPluck, bar + 4, 2, kLifeSteps, 40);
    s.Drums(kChKick, Instrument::kKick, bar + 4, 2, kLifeStepHits);

    // The race, from the third beat of bar 13.
    s.Pad(bar + 6, 4, kLifeChords + 6, 28);
    s.Drums(kChKick, Instrument::kKick, bar + 6, 1, "........X...x...");
    s.Drums(kChKick, Instrument::kKick, bar + 7, 3, kFourOnFloor);
    s.Drums(kChHat, Instrument::kHatClosed, bar + 6, 1, "........xoxoxoxo");
    s.Drums(kChHat, Instrument::kHatClosed, bar + 7, 3, kSixteenths);
    s.Drums(kChPerc, Instrument::kHatOpen, bar + 8, 2, kOffbeatOpen);
    s.Drums(kChSnare, Instrument::kClap, bar + 7, 3, kBackbeat);
    s.Drums(kChShaker, Instrument::kShaker, bar + 7, 3, kShake);
    s.Line(kChBass, Instrument::kBass, bar + 6, 4, kLifeRaceBass, 40);
    s.Arp(kChArp, Instrument::kArp, bar + 6, 4, kLifeChords + 6, "........01230123", 0, 30);
    s.Arp(kChArp, Instrument::kArp, bar + 7, 3, kLifeChords + 7, "0123012301230123", 0, 30);
    s.RiseInto(bar + 10, 30);
}

void Plasma(CScore& s, int bar) {
    s.Level(124);
    s.Pad(bar, 8, kPlasmaChords, 24);
    s.Drums(kChKick, Instrument::kKick, bar, 8, kFourOnFloor);
    s.Drums(kChSnare, Instrument::kClap, bar, 7, kBackbeat);
    s.Drums(kChSnare, Instrument::kSnare, bar + 7, 1, kPlasmaFill);
    s.Drums(kChHat, Instrument::kHatClosed, bar, 8, "o.x.o.x.o.x.o.xo");
    s.Drums(kChPerc, Instrument::kHatOpen, bar, 8, kOffbeatOpen);
    s.Drums(kChShaker, Instrument::kShaker, bar, 8, kShake);
    s.Line(kChBass, Instrument::kBass, bar, 8, kPlasmaBass, 46);
    s.Arp(kChArp, Instrument::kArp, bar, 4, kPlasmaChords, kPlasmaArpUp, 0, 30);
    s.Arp(kChArp, Instrument::kArp, bar + 4, 4, kPlasmaChords + 4, kPlasmaArpWide, 0, 30);
    s.Line(kChBell, Instrument::kBell, bar + 4, 1,
           {"D-5 ... ... ... ... ... ... ... ... ... "
            "... ... ... ... ... ..."},
           30);
}

void Scared(CScore& s, int bar) {
    s.Hit(kChImpact, Instrument::kImpact, bar, 0, "C-4", 40);
    s.Pad(bar, 7, kScaredChords, 22);
    s.Stabs(bar, 7, kScaredChords, kScaredStabs, 44);
    s.Line(kChBass, Instrument::kBass, bar, 7, kScaredBass, 46);
    s.Line(kChBell, Instrument::kBell, bar, 4, kScaredBell, 30);
    s.Drums(kChKick, Instrument::kKick, bar, 2, kScaredKickBroken);
    s.Drums(kChKick, Instrument::kKick, bar + 2, 5, kFourOnFloor);
    s.Drums(kChHat, Instrument::kHatClosed, bar, 7, "..x...x...x...x.");
    s.Drums(kChSnare, Instrument::kClap, bar, 4, kBackbeat);
    s.Drums(kChShaker, Instrument::kShaker, bar + 2, 5, kShake);
    // The copies pulse (bar 27): a clap on every other beat.
    s.Drums(kChPerc, Instrument::kClap, bar + 2, 2, "....x.......x...");
    // The burst (bar 29): the snare rolls, ever faster, into the sponge.
    s.Drums(kChSnare, Instrument::kSnare, bar + 4, 3, kScaredRoll);
    s.RiseInto(bar + 7, 40);
}

void Sponge(CScore& s, int bar) {
    s.Level(114);
    s.Hit(kChImpact, Instrument::kImpact, bar, 0, "C-4", 56);
    s.Pad(bar, 9, kSpongeChords, 20);
    s.Drums(kChKick, Instrument::kKick, bar, 8, kFourOnFloor);
    s.Drums(kChSnare, Instrument::kSnare, bar, 3, kBackbeat);
    s.Drums(kChSnare, Instrument::kSnare, bar + 3, 1, "....X.......X.xx");
    s.Drums(kChSnare, Instrument::kSnare, bar + 4, 3, kBackbeat);
    s.Drums(kChSnare, Instrument::kSnare, bar + 7, 1, kSpongeFill);
    s.Drums(kChHat, Instrument::kHatClosed, bar, 8, kSixteenths);
    s.Drums(kChPerc, Instrument::kHatOpen, bar, 8, kOffbeatOpen);
    s.Drums(kChShaker, Instrument::kShaker, bar, 8, kShake);
    s.Line(kChBass, Instrument::kBass, bar, 8, kSpongeBass, 46);
    s.Stabs(bar, 4, kSpongeChords, "X.....x...x.....", 34);
    s.Lead(bar + 4, 4, kSpongeRiff, 40);
    s.Arp(kChArp, Instrument::kArp, bar + 4, 4, kSpongeChords + 4, "0.2.1.3.0.2.1.3.", 1, 20);
    // The last bar empties out under the fade to black: one hit, the chord, silence.
    s.Drums(kChKick, Instrument::kKick, bar + 8, 1, "X...............");
    s.Hit(kChImpact, Instrument::kImpact, bar + 8, 0, "C-4", 36);
    s.Line(kChBass, Instrument::kBass, bar + 8, 1,
           {"D-2 ... ... ... ... ... ... ... ... ... ... ... === ... ... ..."}, 40);
}

void Window(CScore& s, int bar) {
    s.Level(132);
    // Outside: the breakdown.
    s.Pad(bar, 9, kWindowChords, 36);
    s.Line(kChBass, Instrument::kBass, bar, 9, kWindowBass, 38);
    s.Line(kChBell, Instrument::kBell, bar, 4, kWindowBell, 40);
    s.Drums(kChKick, Instrument::kKick, bar, 4, "x...............");
    s.Drums(kChSnare, Instrument::kClap, bar, 4, "........x.......");
    s.Drums(kChHat, Instrument::kHatClosed, bar + 2, 2, "....o.......o...");
    // Inside with the blob (bar 45): a half-time pulse and the arpeggio.
    s.Hit(kChImpact, Instrument::kImpact, bar + 4, 0, "C-4", 36);
    s.Drums(kChKick, Instrument::kKick, bar + 4, 3, kHalfTimeKick);
    s.Drums(kChSnare, Instrument::kSnare, bar + 4, 3, kHalfTimeSnare);
    s.Drums(kChHat, Instrument::kHatClosed, bar + 4, 3, "o.o.o.o.o.o.o.x.");
    s.Arp(kChArp, Instrument::kArp, bar + 4, 5, kWindowChords + 4, "0.1.2.3.4.3.2.1.", 0, 28);
    // Outside again (bar 48), and the build.
    s.Drums(kChKick, Instrument::kKick, bar + 7, 2, kFourOnFloor);
    s.Drums(kChSnare, Instrument::kSnare, bar + 7, 2, kWindowRoll);
    s.Drums(kChHat, Instrument::kHatClosed, bar + 7, 2, kSixteenths);
    s.Drums(kChShaker, Instrument::kShaker, bar + 4, 5, kShake);
    s.RiseInto(bar + 9, 40);
}

void Landscape(CScore& s, int bar) {
    s.Level(92);
    s.Hit(kChImpact, Instrument::kImpact, bar, 0, "C-4", 50);
    s.Pad(bar, 11, kLandscapeChords, 30);
    s.Drums(kChKick, Instrument::kKick, bar, 10, kFourOnFloor);
    s.Drums(kChKick, Instrument::kKick, bar + 10, 1, "x.o.x.o.x.o.x.o.");
    s.Drums(kChPerc, Instrument::kClap, bar, 8, kBackbeat);
    s.Drums(kChPerc, Instrument::kHatOpen, bar + 4, 4, kOffbeatOpen);
    s.Drums(kChHat, Instrument::kHatClosed, bar, 4, "o.x.o.x.o.x.o.x.");
    s.Drums(kChHat, Instrument::kHatClosed, bar + 4, 7, kSixteenths);
    s.Drums(kChSnare, Instrument::kSnare, bar + 8, 3, kLandscapeRoll);
    s.Drums(kChShaker, Instrument::kShaker, bar + 4, 7, kShake);
    s.Line(kChBass, Instrument::kBass, bar, 8, kLandscapeBass, 44);
    s.Line(kChBass, Instrument::kBass, bar + 8, 3,
           {kLandscapeBass[5], kLandscapeBass[4], kLandscapeBass[6]}, 44);
    s.Lead(bar, 11, kLandscapeMelody, 42);
    s.Arp(kChArp, Instrument::kPluck, bar + 4, 4, kLandscapeChords + 4, "0.1.2.3.4.3.2.1.", 0, 24);
    s.Arp(kChArp, Instrument::kArp, bar + 8, 3, kLandscapeChords + 8, "0123456701234567", 0, 24);
    s.RiseInto(bar + 11, 44);
}

void Argh(CScore& s, int bar) {
    s.Level(100);
    s.Hit(kChImpact, Instrument::kImpact, bar, 0, "C-4", 40);
    s.Pad(bar, 7, kArghChords, 40);
    s.Drums(kChKick, Instrument::kKick, bar, 6, kFourOnFloor);
    s.Drums(kChSnare, Instrument::kSnare, bar, 6, kBackbeat);
    s.Drums(kChPerc, Instrument::kHatOpen, bar, 6, kOffbeatOpen);
    s.Drums(kChHat, Instrument::kHatClosed, bar, 7, kSixteenths);
    s.Drums(kChShaker, Instrument::kShaker, bar, 7, "xXxXxXxXxXxXxXxX");
    s.Line(kChBass, Instrument::kBass, bar, 7, kArghBass, 48);
    s.Stabs(bar, 6, kArghChords, kArghStabs, 46);
    s.Arp(kChArp, Instrument::kArp, bar, 7, kArghChords, "4567456745674567", 0, 32);
    s.Lead(bar, 7, kArghHook, 52);
    // A hit on each flash.
    s.Hit(kChImpact, Instrument::kImpact, bar + 3, 0, "C-4", 44);
    s.Hit(kChImpact, Instrument::kImpact, bar + 4, 0, "C-4", 44);
    // Into the white: the roll.
    s.Drums(kChKick, Instrument::kKick, bar + 6, 1, "x...x...x.o.x.o.");
    s.Drums(kChSnare, Instrument::kSnare, bar + 6, 1, kArghRoll);
}

void Discs(CScore& s, int bar) {
    s.Level(88);
    s.Hit(kChImpact, Instrument::kImpact, bar, 0, "C-4", 52);
    s.Pad(bar, 8, kDiscsChords, 24);
    s.Drums(kChKick, Instrument::kKick, bar, 7, kDiscsKick);
    s.Drums(kChKick, Instrument::kKick, bar + 7, 1, "X.......x.......");
    s.Drums(kChSnare, Instrument::kSnare, bar, 7, kBackbeat);
    s.Drums(kChPerc, Instrument::kClap, bar, 7, "............x...");
    s.Drums(kChHat, Instrument::kHatClosed, bar, 7, kDiscsHats);
    s.Drums(kChShaker, Instrument::kShaker, bar, 7, kShake);
    s.Line(kChBass, Instrument::kBass, bar, 7, kDiscsBass, 48);
    s.Line(kChBass, Instrument::kBass, bar + 7, 1,
           {"A#1 ... ... ... ... ... ... ... A#1 ... ... ... === ... ... ..."}, 40);
    s.Lead(bar, 8, kDiscsMelody, 44);
    s.Arp(kChArp, Instrument::kArp, bar, 4, kDiscsChords, "0.2.4.6.1.3.5.7.", 0, 22);
    // The twisting tunnel, cut in on a flash (bar 72).
    s.Hit(kChImpact, Instrument::kImpact, bar + 4, 0, "C-4", 48);
    s.Stabs(bar + 4, 3, kDiscsChords + 4, "X..x..x...X..x..", 32);
    s.Arp(kChArp, Instrument::kArp, bar + 4, 4, kDiscsChords + 4, "7654765476547654", 0, 20);
}

void Wave(CScore& s, int bar) {
    s.Level(138);
    s.Pad(bar, 7, kWaveChords, 34);
    s.Drums(kChKick, Instrument::kKick, bar, 7, kHalfTimeKick);
    s.Drums(kChSnare, Instrument::kSnare, bar, 7, kHalfTimeSnare);
    s.Drums(kChHat, Instrument::kHatClosed, bar, 7, "o.o.o.o.o.o.o.o.");
    s.Drums(kChPerc, Instrument::kHatOpen, bar + 1, 6, "......x.........");
    s.Drums(kChShaker, Instrument::kShaker, bar, 7, "..o...o...o...o.");
    s.Line(kChBass, Instrument::kBass, bar, 7, kWaveBass, 42);
    s.Line(kChArp, Instrument::kPluck, bar, 7, kWaveTune, 44);
    // The flash as the camera lifts (bar 79 beat 3).
    s.Hit(kChBell, Instrument::kBell, bar + 3, 8, "A-5", 46);
    s.Lead(bar + 4, 3,
           {"... ... ... ... ... ... ... ... F-5 ... ... ... ... ... ... ...",
            "E-5 ... ... ... ... ... ... ... C-5 ... ... ... ... ... ... ...",
            "E-5 ... ... ... ... ... ... ... G-5 ... ... ... === ... ... ..."},
           28);
}

void Blocks(CScore& s, int bar) {
    s.Level(100);
    s.Pad(bar, 7, kBlocksChords, 28);
    s.Drums(kChKick, Instrument::kKick, bar, 6, kFourOnFloor);
    s.Drums(kChKick, Instrument::kKick, bar + 6, 1, "X...............");
    s.Drums(kChPerc, Instrument::kClap, bar, 6, kBackbeat);
    s.Drums(kChHat, Instrument::kHatClosed, bar, 6, "o.x.o.x.o.x.o.x.");
    s.Drums(kChSnare, Instrument::kHatOpen, bar + 2, 4, kOffbeatOpen);
    s.Drums(kChShaker, Instrument::kShaker, bar, 6, kShake);
    s.Line(kChBass, Instrument::kBass, bar, 7, kBlocksBass, 42);
    s.Lead(bar, 7, kBlocksMelody, 38);
    s.Arp(kChArp, Instrument::kPluck, bar, 6, kBlocksChords, "0.1.2.3.4.3.2.1.", 0, 22);
    s.Line(kChBell, Instrument::kBell, bar, 1,
           {"F-5 ... ... ... ... ... ... ... ... ... ... ... ... ... ... ..."}, 34);
}

void End(CScore& s, int bar) {
    s.Level(135);
    s.Pad(bar, 7, kEndChords, 36);
    s.Line(kChBass, Instrument::kBass, bar, 8, kEndBass, 32);
    s.Line(kChBell, Instrument::kBell, bar, 8, kEndBell, 42);
    s.Drums(kChHat, Instrument::kHatClosed, bar, 2, "....o.......o...");
    s.Arp(kChArp, Instrument::kPluck, bar, 6, kEndChords, "0...1...2...3...", 0, 22);
    // The last chord rings from bar 96 and is let go at bar 97: silence by the show's end.
    s.Hit(kChImpact, Instrument::kImpact, bar + 6, 0, "C-4", 24);
    s.Hit(kChArp, Instrument::kPluck, bar + 6, 0, "D-4", 30);
    s.ReleasePad(CArrangement::RowOf(bar + 7, 0));
}

} // namespace

std::vector<SSection> SongSections() {
    return {{"logo", 1},    {"life", 7},         {"plasma", 17},    {"scared", 25},
            {"sponge", 32}, {"window cube", 41}, {"landscape", 50}, {"argh", 61},
            {"discs", 68},  {"wave", 76},        {"blocks", 83},    {"end", 90}};
}

SSong ComposeSong() {
    using Compose = void (*)(CScore&, int);
    const Compose sections[] = {Logo,      Life, Plasma, Scared, Sponge, Window,
                                Landscape, Argh, Discs,  Wave,   Blocks, End};
    const std::vector<SSection> starts = SongSections();
    std::vector<SInstrument> instruments = BuildInstruments();
    CScore score(instruments);
    for (size_t i = 0; i < starts.size(); ++i) {
        score.Level(kLevelPercent);
        sections[i](score, starts[i].m_firstBar);
    }
    SSong song = score.Song().ToSong("brimselzaplex", starts, std::move(instruments));
    song.m_speed = kSongSpeed;
    song.m_tempo = kSongTempo;
    return song;
}
