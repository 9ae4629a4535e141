// A stand-in effect that reports each RenderFrame of the effect it wraps, and the show's script
// loaded the way the runtime loads it: what the benchmarks that play the show share.
#pragma once

#include "DemoGL.h"

#include "Timeline.h"

#include <string>
#include <vector>

// Told about every RenderFrame of the effects it watches; `effect` is the index of the
// effect in the registration order.
class IFrameProbe {
public:
    virtual ~IFrameProbe() = default;
    virtual void BeforeRender(int effect) = 0;
    virtual void AfterRender(int effect) = 0;
};

// Stands in for a registered effect in the timeline player: every slot goes to the wrapped
// effect unchanged, and RenderFrame is bracketed by the probe's two calls.
class CProbeEffect : public CEffect {
public:
    CProbeEffect(CEffect* inner, int index, IFrameProbe* probe);

    int Init(int width, int height) override;
    void RenderFrame(long time) override;
    int ReceiveParam(const char* param) override;
    int Prepare() override;
    int End() override;
    int MessageHandler(SWindowHandle* window, unsigned int message, unsigned int wParam,
                       long lParam) override;
    int ReceiveInt(const char* name, int value, long time) override;
    int ReceiveFloat(const char* name, float value, long time) override;
    int ReceiveString(const char* name, const char* value, long time) override;
    int RenderFrameEx(long time, long frame) override;

private:
    CEffect* m_inner;
    int m_index;
    IFrameProbe* m_probe;
};

// Reads and parses `dir`/`file` with the registered names; diagnostics go to standard error.
bool LoadShow(const std::string& dir, const std::string& file,
              const std::vector<std::string>& names, STimeline& timeline);
