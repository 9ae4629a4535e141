// The parameters each registered effect takes from the timeline, with the receive slot that
// takes them. The timeline checker warns about parameters that would silently do nothing.
#pragma once

enum class EParamType { Int, Float };

struct SEffectParam {
    const char* effect; // registration name
    const char* name;   // parameter name, exact and case-sensitive
    EParamType type;    // Int arrives through ReceiveInt, Float through ReceiveFloat
};

extern const SEffectParam g_effectParams[];
extern const int g_effectParamCount;
