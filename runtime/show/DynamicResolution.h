// Dynamic resolution of a window run: the drawing area steps down in eighths of its size per
// side when frames run late, never below half, and steps back up when there is room.
//
// A step down is taken when two of the last three frames ran over one refresh of the display,
// straight to the largest size whose predicted frame time (the median frame time, scaled by
// the ratio of pixel counts) fits 0.85 of the refresh. A step up goes one eighth at a time,
// only after every frame of the last 500 ms would have fitted 0.7 of the refresh at the larger
// size. Between two changes at least 250 ms pass, and the frames drawn before a change do not
// count after it. The gap between the two fractions keeps a scene near the limit from
// switching back and forth.
//
// With a profile of the show (ShowProfile.h), each frame is also held to the size planned for
// its show time: the largest whose frames, as the profile has them for the stretches from
// kPlanBehindMs before that time to kPlanAheadMs after it, fit kPlanFit of the refresh; where
// none does, the quickest. Only the
// plan goes below half the size, down to kPlanFloor, for a stretch known to run late even at half
// the size: the size falls there on a profile's word, not on a few frames'. The size comes down on
// the frame an expensive stretch starts with and goes back up on the first frame after it. The
// reaction to late frames stays, as a limit over the plan (the profile may come from a slower or
// faster moment, or be wrong): a frame is drawn at the smaller of the two. Pure: no clock, no GL;
// times are given by the caller.
#pragma once

class CShowProfile;

class CDynamicResolution {
public:
    static const int kFull = 8;      // eighths per side: the whole drawing area
    static const int kFloor = 4;     // half the size per side
    static const int kPlanFloor = 3; // three eighths per side
    static constexpr double kMinChangeMs = 250.0;
    static constexpr double kRoomMs = 500.0;
    static constexpr double kShrinkFit = 0.85;
    static constexpr double kGrowFit = 0.7;
    // A frame drawn for one show time is shown up to a refresh later, and a stretch's cost was
    // learnt from frames at slightly different times: the plan looks a little behind. It looks
    // further ahead, so that stretches of uneven cost in a row take one size, not a new one
    // every 100 ms (each change copies the picture to the new size).
    static const int kPlanBehindMs = 50;
    static const int kPlanAheadMs = 200;
    // A stretch's time is the second slowest of its frames in one run, and on two cores
    // shared with the X server the frames of a stretch that fits 0.8 still ran over a refresh
    // now and then: 0.7 leaves room for them.
    static constexpr double kPlanFit = 0.7;

    // `refreshMs`: one refresh of the display, milliseconds (16.67 at 60 Hz); 0 or less is
    // taken as 60 Hz.
    explicit CDynamicResolution(double refreshMs);

    // After each drawn frame: `nowMs` when it was shown (milliseconds on a steady clock) and
    // `frameMs` its turn of the loop without the pacing waits. True when the size changed.
    bool FrameShown(double nowMs, double frameMs);

    // Plans from `profile` (which outlives this), or from late frames alone when null.
    void SetProfile(const CShowProfile* profile) { m_profile = profile; }

    // The size the frame for show time `time` is drawn at, in eighths per side (kPlanFloor ..
    // kFull): the plan's for that time, at most the limit late frames set. The next
    // FrameShown is taken as that frame's.
    int Eighths(int time);
    // The size the profile plans for show time `time`, kFull without one.
    int Planned(int time) const;
    // The limit late frames set, in eighths per side (kFloor .. kFull).
    int Eighths() const { return m_eighths; }
    // `full` pixels scaled to the current eighths, at least 1.
    int Scaled(int full) const { return ScaledSize(full, m_eighths); }
    static int ScaledSize(int full, int eighths);
    double RefreshMs() const { return m_refreshMs; }

private:
    void Change(int eighths, double nowMs);
    double Predicted(double frameMs, int eighths) const;

    double m_refreshMs;
    const CShowProfile* m_profile = nullptr;
    int m_eighths = kFull; // the limit late frames set
    int m_drawn = kFull;   // the size of the frames FrameShown is told of
    bool m_started = false;
    double m_changedAt = 0.0; // when the size last changed, or when the first frame was shown
    double m_roomSince = 0.0; // since when every frame would have fitted one eighth larger
    double m_recent[3] = {0.0, 0.0, 0.0}; // the last frame times since the change, newest last
    int m_recentCount = 0;
};
