// Drums are synthesised at 33452 Hz (C-4 plays them as they are); tonal instruments hold whole
// periods of their wave at C-4, 128 samples a period (64 for the bell), so that a loop of whole
// periods repeats without a seam. Every sample is scaled to peak at -1 dBFS; the mix comes from
// each instrument's volume and the score's note volumes.
#include "Instruments.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kBaseRateHz = 8363.0; // C-4 with no tuning plays a sample at this rate
constexpr double kC4Hz = 261.6255653005986;
constexpr double kDrumRateHz = 33452.0; // kBaseRateHz two octaves up: relative note +24
constexpr int kPeriod = 128;            // samples in one period of a tonal wave at C-4
constexpr double kTonalRateHz = kC4Hz * kPeriod;
constexpr double kPeak = 29204.0; // -1 dBFS of 32767
// Tonal waves keep their harmonics below this at the highest note their part plays, so that
// nothing folds back when the sample is played faster.
constexpr double kBandLimitHz = 18000.0;

// A small deterministic noise source (xorshift32), one per instrument.
class CNoise {
public:
    explicit CNoise(uint32_t seed) : m_state(seed) {}
    // Uniform in [-1, 1).
    double Next() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return static_cast<double>(m_state) / 2147483648.0 - 1.0;
    }

private:
    uint32_t m_state;
};

// One-pole low-pass at cutoffHz; High() gives what it removes.
class COnePole {
public:
    COnePole(double cutoffHz, double rateHz)
        : m_coefficient(1.0 - std::exp(-2.0 * kPi * cutoffHz / rateHz)) {}
    double Low(double x) {
        m_state += m_coefficient * (x - m_state);
        return m_state;
    }
    double High(double x) { return x - Low(x); }

private:
    double m_coefficient;
    double m_state = 0.0;
};

// State-variable band-pass (trapezoidal, stable at any cutoff below half the rate).
class CBandPass {
public:
    double Run(double x, double cutoffHz, double q, double rateHz) {
        const double g = std::tan(kPi * cutoffHz / rateHz);
        const double k = 1.0 / q;
        const double a1 = 1.0 / (1.0 + g * (g + k));
        const double a2 = g * a1;
        const double a3 = g * a2;
        const double v3 = x - m_ic2;
        const double v1 = a1 * m_ic1 + a2 * v3;
        const double v2 = m_ic2 + a2 * m_ic1 + a3 * v3;
        m_ic1 = 2.0 * v1 - m_ic1;
        m_ic2 = 2.0 * v2 - m_ic2;
        return v1;
    }

private:
    double m_ic1 = 0.0;
    double m_ic2 = 0.0;
};

std::vector<int16_t> ToSamples(const std::vector<double>& wave) {
    double peak = 0.0;
    for (double v : wave) {
        peak = std::max(peak, std::fabs(v));
    }
    const double scale = peak > 0.0 ? kPeak / peak : 0.0;
    std::vector<int16_t> samples(wave.size());
    for (size_t i = 0; i < wave.size(); ++i) {
        samples[i] = static_cast<int16_t>(std::lround(wave[i] * scale));
    }
    return samples;
}

// Soft clipping: the wave scaled to peak at 1, then through tanh. A drum's first spike is
// rounded off, so the drum sounds as loud at a lower peak.
std::vector<double> Saturate(std::vector<double> wave, double drive) {
    double peak = 0.0;
    for (double v : wave) {
        peak = std::max(peak, std::fabs(v));
    }
    for (double& v : wave) {
        v = peak > 0.0 ? std::tanh(drive * v / peak) : 0.0;
    }
    return wave;
}

SInstrument MakeInstrument(const char* name, const std::vector<double>& wave, double rateHz,
                           int volume) {
    SInstrument instrument;
    instrument.m_name = name;
    instrument.m_data = ToSamples(wave);
    instrument.m_volume = volume;
    const STuning tuning = TuningForRate(rateHz);
    instrument.m_relativeNote = tuning.m_relativeNote;
    instrument.m_fineTune = tuning.m_fineTune;
    return instrument;
}

int SamplesFor(double seconds, double rateHz) {
    return static_cast<int>(seconds * rateHz);
}

// A sine partial of a looped wave: `cycles` whole cycles over the loop.
struct SPartial {
    int m_cycles;
    double m_amplitude;
    double m_phase;
};

std::vector<double> Additive(int length, const std::vector<SPartial>& partials) {
    std::vector<double> wave(static_cast<size_t>(length), 0.0);
    for (const SPartial& p : partials) {
        const double step = 2.0 * kPi * p.m_cycles / length;
        for (int i = 0; i < length; ++i) {
            wave[static_cast<size_t>(i)] += p.m_amplitude * std::sin(step * i + p.m_phase);
        }
    }
    return wave;
}

// How many harmonics of a note stay under the band limit at the highest note played (in
// semitones above C-4), and under the sample's own Nyquist limit.
int HarmonicsUpTo(int semitonesAboveC4) {
    const double highestHz = kC4Hz * std::pow(2.0, semitonesAboveC4 / 12.0);
    const int limit = static_cast<int>(kBandLimitHz / highestHz);
    return std::max(1, std::min(limit, kPeriod / 2 - 1));
}

// A looped tonal wave of `periods` periods of kPeriod samples. Each voice is detuned by a
// whole number of cycles over the loop; `harmonicAmplitude(h)` shapes the spectrum. Aligned
// phases keep a saw's or pulse's edges (a lead cuts through with them); scattered phases give
// the same spectrum with far lower peaks, which suits the chords, stacked four or three deep.
template <typename F>
std::vector<double> LoopedWave(int periods, const std::vector<int>& voiceDetune, int harmonics,
                               F harmonicAmplitude, bool scatterPhases, uint32_t seed) {
    CNoise phases(seed);
    std::vector<SPartial> partials;
    for (int detune : voiceDetune) {
        const double voicePhase = phases.Next() * kPi;
        for (int h = 1; h <= harmonics; ++h) {
            const double phase = scatterPhases ? phases.Next() * kPi : voicePhase * h;
            partials.push_back({h * (periods + detune), harmonicAmplitude(h), phase});
        }
    }
    return Additive(periods * kPeriod, partials);
}

SInstrument Looped(const char* name, const std::vector<double>& wave, int volume) {
    SInstrument instrument = MakeInstrument(name, wave, kTonalRateHz, volume);
    instrument.m_loopStart = 0;
    instrument.m_loopLength = static_cast<int>(wave.size());
    return instrument;
}

// A sine whose pitch falls from a 770 Hz click through 166 Hz to 46 Hz (time constants 2 ms and
// 30 ms), soft-clipped, dying away over 0.35 s and cut short after it.
SInstrument Kick() {
    const double rate = kDrumRateHz;
    const int n = SamplesFor(0.45, rate);
    std::vector<double> wave(static_cast<size_t>(n));
    double phase = 0.0;
    for (int i = 0; i < n; ++i) {
        const double t = i / rate;
        const double hz = 46.0 + 120.0 * std::exp(-t / 0.03) + 600.0 * std::exp(-t / 0.002);
        phase += 2.0 * kPi * hz / rate;
        const double attack = std::min(1.0, t / 0.0015);
        const double body = std::exp(-t / 0.22) * (t < 0.35 ? 1.0 : std::exp(-(t - 0.35) / 0.03));
        wave[static_cast<size_t>(i)] = std::tanh(1.8 * std::sin(phase)) * attack * body;
    }
    return MakeInstrument("kick", wave, rate, 31);
}

SInstrument Snare() {
    const double rate = kDrumRateHz;
    const int n = SamplesFor(0.35, rate);
    CNoise noise(0x5A3E);
    COnePole high(2000.0, rate);
    COnePole soft(9000.0, rate);
    std::vector<double> wave(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double t = i / rate;
        const double tone = 0.55 * std::sin(2.0 * kPi * 185.0 * t) * std::exp(-t / 0.045) +
                            0.3 * std::sin(2.0 * kPi * 331.0 * t) * std::exp(-t / 0.03);
        const double hiss = soft.Low(high.High(noise.Next())) * std::exp(-t / 0.11);
        wave[static_cast<size_t>(i)] = (tone + 1.6 * hiss) * std::min(1.0, t / 0.001);
    }
    return MakeInstrument("snare", Saturate(wave, 3.0), rate, 40);
}

// Three quick bursts of band-passed noise, then the tail of the room.
SInstrument Clap() {
    const double rate = kDrumRateHz;
    const int n = SamplesFor(0.4, rate);
    CNoise noise(0xC1A9);
    CBandPass band;
    std::vector<double> wave(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double t = i / rate;
        double amp = std::exp(-std::max(0.0, t - 0.022) / 0.09) * 0.7;
        for (double burst : {0.0, 0.009, 0.018}) {
            if (t >= burst) {
                amp = std::max(amp, std::exp(-(t - burst) / 0.005));
            }
        }
        wave[static_cast<size_t>(i)] = band.Run(noise.Next(), 2200.0, 0.9, rate) * amp;
    }
    return MakeInstrument("clap", Saturate(wave, 2.5), rate, 48);
}

// Six square waves at clashing pitches, with noise, high-passed: a metallic hat.
std::vector<double> Hat(double seconds, double decaySeconds, uint32_t seed) {
    const double rate = kDrumRateHz;
    const int n = SamplesFor(seconds, rate);
    CNoise noise(seed);
    COnePole high1(3500.0, rate);
    COnePole high2(3500.0, rate);
    const double pitches[] = {205.3, 304.4, 369.6, 522.7, 540.0, 800.0};
    std::vector<double> wave(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double t = i / rate;
        double metal = 0.0;
        for (double hz : pitches) {
            metal += std::sin(2.0 * kPi * hz * 1.7 * t) >= 0.0 ? 1.0 : -1.0;
        }
        const double raw = 0.12 * metal + noise.Next();
        const double env = std::exp(-t / decaySeconds) * std::min(1.0, t / 0.0005);
        wave[static_cast<size_t>(i)] = high2.High(high1.High(raw)) * env;
    }
    return wave;
}

// Noise through a band-pass around 4.5 kHz with a quick decay: a shaker, the sixteenths' air.
SInstrument Shaker() {
    const double rate = kDrumRateHz;
    const int n = SamplesFor(0.15, rate);
    CNoise noise(0x5AE4);
    CBandPass band;
    std::vector<double> wave(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double t = i / rate;
        const double env = std::min(1.0, t / 0.004) * std::exp(-t / 0.035);
        wave[static_cast<size_t>(i)] = band.Run(noise.Next(), 4500.0, 0.8, rate) * env;
    }
    SInstrument shaker = MakeInstrument("shaker", wave, rate, 64);
    shaker.m_eightBit = true;
    return shaker;
}

// Saw with a low-pass roll-off and a strong fundamental: round but audible on small speakers.
SInstrument Bass() {
    const int harmonics = HarmonicsUpTo(-12);
    const std::vector<double> wave = LoopedWave(
        1, {0}, harmonics,
        [](int h) {
            const double saw = 1.0 / h;
            const double lowPass = 1.0 / (1.0 + std::pow(h / 7.0, 2.0));
            return saw * lowPass * (h == 1 ? 1.8 : 1.0);
        },
        false, 0xBA55);
    SInstrument bass = Looped("bass", wave, 30);
    bass.m_envelope = {{0, 64}, {10, 46}, {14, 0}};
    bass.m_sustainPoint = 1;
    return bass;
}

// Three saws a sixth of a semitone apart, warm: a loop of 100 periods, so that the beating
// of the voices repeats seamlessly.
SInstrument Pad() {
    const std::vector<double> wave = LoopedWave(
        100, {-1, 0, 1}, HarmonicsUpTo(12),
        [](int h) { return (1.0 / h) / (1.0 + std::pow(h / 6.0, 2.0)); }, true, 0x9AD);
    SInstrument pad = Looped("pad", wave, 52);
    pad.m_envelope = {{0, 0}, {14, 64}, {30, 56}, {110, 0}};
    pad.m_sustainPoint = 2;
    return pad;
}

// A saw and a narrow pulse, bright; the vibrato sets in after the attack.
SInstrument Lead() {
    const int harmonics = HarmonicsUpTo(21);
    const std::vector<double> wave = LoopedWave(
        1, {0}, harmonics,
        [](int h) {
            const double saw = 1.0 / h;
            const double pulse = 2.0 * std::sin(kPi * h * 0.3) / (kPi * h);
            return (0.6 * saw + 0.5 * pulse) / (1.0 + std::pow(h / 40.0, 2.0));
        },
        false, 0x1EAD);
    SInstrument lead = Looped("lead", wave, 60);
    lead.m_envelope = {{0, 0}, {1, 64}, {8, 54}, {20, 0}};
    lead.m_sustainPoint = 2;
    lead.m_vibratoDepth = 3;
    lead.m_vibratoRate = 10;
    lead.m_vibratoSweep = 40;
    return lead;
}

// A quarter-width pulse that blips and dies: the electric arpeggio.
SInstrument Arp() {
    const std::vector<double> wave = LoopedWave(
        1, {0}, HarmonicsUpTo(26), [](int h) { return 2.0 * std::sin(kPi * h * 0.25) / (kPi * h); },
        false, 0xA2F);
    SInstrument arp = Looped("arp", wave, 60);
    arp.m_envelope = {{0, 64}, {3, 36}, {9, 14}, {18, 0}};
    arp.m_panning = 96;
    return arp;
}

// Rate and length of a one-shot tonal sample, decaying partials at the given frequency ratios.
std::vector<double> DecayingPartials(double rate, double seconds, const std::vector<double>& ratios,
                                     const std::vector<double>& amplitudes,
                                     const std::vector<double>& decays) {
    const int n = SamplesFor(seconds, rate);
    std::vector<double> wave(static_cast<size_t>(n), 0.0);
    for (size_t p = 0; p < ratios.size(); ++p) {
        const double step = 2.0 * kPi * kC4Hz * ratios[p] / rate;
        for (int i = 0; i < n; ++i) {
            const double t = i / rate;
            wave[static_cast<size_t>(i)] +=
                amplitudes[p] * std::exp(-t / decays[p]) * std::sin(step * i);
        }
    }
    for (int i = 0; i < n && i < 40; ++i) {
        wave[static_cast<size_t>(i)] *= i / 40.0;
    }
    return wave;
}

// A plucked string: harmonics that die the faster the higher they are.
SInstrument Pluck() {
    std::vector<double> ratios;
    std::vector<double> amplitudes;
    std::vector<double> decays;
    for (int h = 1; h <= HarmonicsUpTo(24); ++h) {
        ratios.push_back(h);
        amplitudes.push_back((h % 2 == 1 ? 1.0 : 0.6) / h);
        decays.push_back(0.5 / (1.0 + 0.45 * h));
    }
    return MakeInstrument("pluck", DecayingPartials(kTonalRateHz, 0.7, ratios, amplitudes, decays),
                          kTonalRateHz, 50);
}

// A glassy bell: a few partials at inharmonic ratios, long decay.
SInstrument Bell() {
    const double rate = kC4Hz * 64.0;
    SInstrument bell =
        MakeInstrument("bell",
                       DecayingPartials(rate, 2.5, {1.0, 2.0, 2.76, 4.07, 5.43},
                                        {1.0, 0.45, 0.35, 0.2, 0.12}, {1.2, 0.8, 0.5, 0.3, 0.18}),
                       rate, 56);
    return bell;
}

// Two saws a third of a semitone apart, short: a chord stab.
SInstrument Stab() {
    const std::vector<double> wave = LoopedWave(
        50, {0, 1}, HarmonicsUpTo(12),
        [](int h) { return (1.0 / h) / (1.0 + std::pow(h / 18.0, 2.0)); }, true, 0x57AB);
    SInstrument stab = Looped("stab", wave, 56);
    stab.m_envelope = {{0, 64}, {4, 40}, {12, 14}, {20, 0}};
    return stab;
}

// Four seconds of noise through a band-pass whose centre climbs from 250 Hz to 6 kHz, louder
// and louder: the build-up into a new scene (two bars at 120 beats a minute).
SInstrument Riser() {
    const double rate = kDrumRateHz;
    const double seconds = 4.0;
    const int n = SamplesFor(seconds, rate);
    CNoise noise(0x415E);
    CBandPass band;
    std::vector<double> wave(static_cast<size_t>(n));
    double phase = 0.0;
    for (int i = 0; i < n; ++i) {
        const double x = i / static_cast<double>(n);
        const double centre = 250.0 * std::pow(24.0, x);
        phase += 2.0 * kPi * centre * 0.5 / rate;
        const double swell = x * x * (x < 0.985 ? 1.0 : (1.0 - x) / 0.015);
        wave[static_cast<size_t>(i)] =
            (band.Run(noise.Next(), centre, 2.5, rate) + 0.08 * std::sin(phase)) * swell;
    }
    SInstrument riser = MakeInstrument("riser", wave, rate, 46);
    riser.m_eightBit = true;
    return riser;
}

// A low boom and a burst of dark noise: the hit at the start of a big scene.
SInstrument Impact() {
    const double rate = kDrumRateHz / 2.0;
    const int n = SamplesFor(2.0, rate);
    CNoise noise(0x1A9C);
    COnePole dark(1500.0, rate);
    COnePole darker(900.0, rate);
    std::vector<double> wave(static_cast<size_t>(n));
    double phase = 0.0;
    for (int i = 0; i < n; ++i) {
        const double t = i / rate;
        phase += 2.0 * kPi * (36.0 + 40.0 * std::exp(-t / 0.12)) / rate;
        const double boom = std::sin(phase) * std::exp(-t / 0.55);
        const double rumble = darker.Low(dark.Low(noise.Next())) * 2.2 * std::exp(-t / 0.35);
        wave[static_cast<size_t>(i)] = (boom + rumble) * std::min(1.0, t / 0.002);
    }
    return MakeInstrument("impact", wave, rate, 32);
}

} // namespace

STuning TuningForRate(double rateHz) {
    const long steps = std::lround(12.0 * 128.0 * std::log2(rateHz / kBaseRateHz));
    STuning tuning;
    tuning.m_relativeNote = static_cast<int>(std::lround(steps / 128.0));
    tuning.m_fineTune = static_cast<int>(steps - 128L * tuning.m_relativeNote);
    return tuning;
}

std::vector<SInstrument> BuildInstruments() {
    std::vector<SInstrument> instruments(Instrument::kCount);
    instruments[Instrument::kKick - 1] = Kick();
    instruments[Instrument::kSnare - 1] = Snare();
    instruments[Instrument::kClap - 1] = Clap();
    instruments[Instrument::kHatClosed - 1] =
        MakeInstrument("closed hat", Hat(0.12, 0.03, 0x4A7), kDrumRateHz, 64);
    instruments[Instrument::kHatClosed - 1].m_panning = 160;
    instruments[Instrument::kHatOpen - 1] =
        MakeInstrument("open hat", Hat(0.5, 0.16, 0x0FE7), kDrumRateHz, 60);
    instruments[Instrument::kHatOpen - 1].m_panning = 100;
    instruments[Instrument::kBass - 1] = Bass();
    instruments[Instrument::kPad - 1] = Pad();
    instruments[Instrument::kLead - 1] = Lead();
    instruments[Instrument::kArp - 1] = Arp();
    instruments[Instrument::kPluck - 1] = Pluck();
    instruments[Instrument::kBell - 1] = Bell();
    instruments[Instrument::kStab - 1] = Stab();
    instruments[Instrument::kRiser - 1] = Riser();
    instruments[Instrument::kImpact - 1] = Impact();
    instruments[Instrument::kShaker - 1] = Shaker();
    return instruments;
}
