// The program's exit codes, as README.md lists them.
#pragma once

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
// A join that finds segments missing or stale.
constexpr int kExitSegmentsToRender = 3;
