// The program's entry routine: configures the runtime, creates and registers every effect,
// runs the show and deletes the effects. Returns the process exit code.
#pragma once

#include "DemoGL.h"

int DemoMain(const SInstance* instance);

// Fills the start-up record the show opens with.
void FillStartupDat(SStartupDat& startup);
