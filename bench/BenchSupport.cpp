#include "BenchSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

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
    return m_inner->RenderFrameEx(time, frame);
}

bool LoadShow(const std::string& dir, const std::string& file,
              const std::vector<std::string>& names, STimeline& timeline) {
    std::vector<SDiagnostic> diagnostics;
    const bool ok = LoadTimeline(dir + "/" + file, file, names, timeline, diagnostics);
    for (const SDiagnostic& d : diagnostics) {
        if (!d.warning) {
            std::fprintf(stderr, "%s\n", d.Format().c_str());
        }
    }
    return ok;
}

int FrameTime(int start, long long n, int fps) {
    return start + static_cast<int>(std::lround(static_cast<double>(n) * 1000.0 / fps));
}

double Median(std::vector<double> values) {
    if (values.empty()) {
        return 0.0;
    }
    const size_t middle = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(middle),
                     values.end());
    return values[middle];
}

void PrintBudget(const std::string& figure, double value, const char* format, double limit,
                 bool atMost) {
    char valueText[64];
    char limitText[64];
    std::snprintf(valueText, sizeof valueText, format, value);
    std::snprintf(limitText, sizeof limitText, format, limit);
    const bool holds = atMost ? value <= limit : value >= limit;
    std::printf("budget\t%s\t%s\t%s %s\t%s\n", figure.c_str(), valueText,
                atMost ? "<=" : ">=", limitText, holds ? "yes" : "no");
    std::fflush(stdout);
}

std::string OptionValue(int argc, char** argv, const std::string& name,
                        const std::string& fallback) {
    const std::string flag = "--" + name;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == flag && i + 1 < argc) {
            return argv[i + 1];
        }
        if (arg.compare(0, flag.size() + 1, flag + "=") == 0) {
            return arg.substr(flag.size() + 1);
        }
    }
    return fallback;
}
