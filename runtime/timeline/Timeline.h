// The timeline library in one include: the script's records, its parser and checker
// (TimelineScript.h) and the player that drives the effects (TimelinePlayer.h).
#pragma once

#include "TimelinePlayer.h"
#include "TimelineScript.h"
