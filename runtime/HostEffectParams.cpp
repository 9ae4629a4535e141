/*
 * Copies the g_effectParams table row by row, in its order, into STimelineParam records; any type
 * other than Int becomes Float.
 */
#include "HostEffectParams.h"

#include "EffectParams.h"

std::vector<STimelineParam> HostEffectParams() {
    std::vector<STimelineParam> params;
    for (int i = 0; i < g_effectParamCount; ++i) {
        const SEffectParam& param = g_effectParams[i];
        params.push_back(
            {param.effect, param.name,
             param.type == EParamType::Int ? ETimelineParamType::Int : ETimelineParamType::Float});
    }
    return params;
}
