/*
 * Slips a forwarding layer between a player and an effect, so that a probe hears about each
 * RenderFrame just before and just after it, and loads the script such a player follows. The
 * forwarding methods hand back the inner effect's results unchanged.
 */
#include "EffectProbe.h"

#include "HostEffectParams.h"

#include <cstdio>

// Neither pointer is owned or deleted here; both the effect and the probe must outlive this
// object.
CProbeEffect::CProbeEffect(CEffect* inner, int index, IFrameProbe* probe)
    : m_inner(inner), m_index(index), m_probe(probe) {}

int CProbeEffect::Init(int width, int height) {
    return m_inner->Init(width, height);
}

void CProbeEffect::RenderFrame(long time) {
    m_probe->BeforeRender(m_index);
    m_inner->RenderFrame(time);
    m_probe->AfterRender(m_index);
}

int CProbeEffect::ReceiveParam(const char* param) {
    return m_inner->ReceiveParam(param);
}
int CProbeEffect::Prepare() {
    return m_inner->Prepare();
}
int CProbeEffect::End() {
    return m_inner->End();
}

int CProbeEffect::MessageHandler(SWindowHandle* window, unsigned int message, unsigned int wParam,
                                 long lParam) {
    return m_inner->MessageHandler(window, message, wParam, lParam);
}

int CProbeEffect::ReceiveInt(const char* name, int value, long time) {
    return m_inner->ReceiveInt(name, value, time);
}

int CProbeEffect::ReceiveFloat(const char* name, float value, long time) {
    return m_inner->ReceiveFloat(name, value, time);
}

int CProbeEffect::ReceiveString(const char* name, const char* value, long time) {
    return m_inner->ReceiveString(name, value, time);
}

int CProbeEffect::RenderFrameEx(long time, long frame) {
    // Not bracketed by the probe, so work done through this call goes unreported.
    return m_inner->RenderFrameEx(time, frame);
}

bool LoadShow(const std::string& dir, const std::string& file,
              const std::vector<std::string>& names, STimeline& timeline) {
    std::vector<SDiagnostic> diagnostics;
    const bool ok =
        LoadTimeline(dir + "/" + file, file, names, HostEffectParams(), timeline, diagnostics);
    // Warnings are dropped and errors printed, but the result comes from LoadTimeline alone.
    for (const SDiagnostic& d : diagnostics) {
        if (!d.warning) {
            std::fprintf(stderr, "%s\n", d.Format().c_str());
        }
    }
    return ok;
}
