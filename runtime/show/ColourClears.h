// Counts the clears of the whole colour buffer that anything drawing into the GL makes: a frame
// in which one happened shows nothing of the frames before it. The program is linked with
// glClear wrapped (--wrap=glClear on every program that links the runtime), so the effects'
// own clears pass through here on their way to the GL. A depth clear also clears the stencil
// packed with the depth (the drawing area and the window have one, which nothing draws with),
// so that the driver writes the packed words whole instead of reading each one back.
#pragma once

// Clears of the whole colour buffer so far (colour bit set, scissor test off, every colour
// written). Counted on the thread that draws.
long long FullColourClears();
