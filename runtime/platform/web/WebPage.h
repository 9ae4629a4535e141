// The page the web build runs in: its address's parameters, the canvas with its WebGL 2
// context and keys, the browser's frame callback, and what the page is handed (shots, a
// report, a status line). Only the web build links this; no Emscripten type appears here.
#pragma once

#include "Display.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The value of `name` in the page address's query ("?shots=0,1500&size=640x360"), "" when
// absent.
std::string PageParameter(const std::string& name);

// The canvas "#canvas" as a CDisplay: Open creates its WebGL 2 context and makes it current;
// Present shows the drawing area letterboxed on the canvas (the page sizes the canvas to the
// window); PollEvent gives the keys pressed on the page.
std::unique_ptr<CDisplay> CreateCanvasDisplay();

// Calls `step` at every frame the browser draws until it returns false. Never returns to the
// caller: the browser owns the loop from here, and what the caller has on its stack is left
// behind, neither destroyed nor usable, so everything `step` uses lives on the heap.
void RunEveryBrowserFrame(std::function<bool()> step);

// Milliseconds of the page's monotonic clock (performance.now()).
double PageMilliseconds();

// The frame at show time `time` (RGBA8, `width` x `height`, row 0 at the bottom), for the
// page to pass on (Module.onShot).
void HandShotToPage(int time, int width, int height, const std::vector<uint8_t>& rgba);
// A line of JSON for the page's reader (Module.onReport).
void ReportToPage(const std::string& json);
// What the page shows under the canvas while the show loads and waits for its start.
void SetPageStatus(const std::string& text);
