// Conway's Game of Life on a wrapping grid of 32 x 18 cells, full-screen: live cells are
// textured squares on a blue-grey background whose gaps show as grid lines.
#pragma once

#include "DemoGL.h"

#include <cstdint>

// One cell of the grid; both states are 1 (alive) or 0 (dead).
struct SLifeCell {
    int32_t current; // state in the generation shown
    int32_t next;    // state in the generation being computed
};

class CLife2DEffect : public CEffect {
public:
    static const int kRows = 18;    // row 0 is the bottom of the screen
    static const int kColumns = 32; // column 0 is the left edge

    uint32_t m_texture;      // the cell picture; 0 = not loaded
    int32_t m_startTime;     // milliseconds of the first frame of the current wait; -1 = idle
    int32_t m_speed;         // how long a generation is held while running, milliseconds
    int32_t m_running;       // 1 while generations advance on the timer
    int32_t m_stepRequested; // 1 when the next frame must advance one generation
    SLifeCell m_cells[kRows][kColumns];

    CLife2DEffect();
    ~CLife2DEffect() override = default;

    int Init(int width, int height) override;
    int Prepare() override;
    void RenderFrame(long time) override;
    int End() override;
    int ReceiveInt(const char* name, int value, long time) override;

private:
    void DrawGrid();
    void StepGeneration();
    int CountNeighbours(int row, int column) const;
};
