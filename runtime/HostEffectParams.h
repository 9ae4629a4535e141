// The host's table of the parameters its effects take (host/EffectParams.cpp), in the terms of
// the timeline checker, which is handed the table rather than linking it.
#pragma once

#include "TimelineScript.h"

#include <vector>

std::vector<STimelineParam> HostEffectParams();
