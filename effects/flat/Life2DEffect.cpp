#include "flat/Life2DEffect.h"

#include "DemoTime.h"

#include <GL/gl.h>

#include <cstring>

// The timing members get the values that Init and Prepare give them, so that an effect drawn
// before them still holds a defined, empty grid.
CLife2DEffect::CLife2DEffect()
    : m_texture(0), m_startTime(-1), m_speed(1000), m_running(1), m_stepRequested(0), m_cells{} {}

int CLife2DEffect::Init(int, int) {
    m_speed = 1000;
    m_running = 1;
    m_stepRequested = 0;
    for (SLifeCell(&row)[kColumns] : m_cells) {
        for (SLifeCell& cell : row) {
            cell.current = 0;
            cell.next = 0;
        }
    }
    // A diagonal staircase rising to the right near the centre, given as (row, column).
    const int seed[6][2] = {{7, 14}, {8, 14}, {8, 15}, {9, 15}, {9, 16}, {10, 16}};
    for (const int(&cell)[2] : seed) {
        m_cells[cell[0]][cell[1]].current = 1;
    }
    m_texture = DEMOGL_TextureLoad("textures\\cell2d.jpg", 1, 0, GL_REPEAT, GL_REPEAT, GL_LINEAR,
                                   GL_LINEAR, false, false, 0, 0, 2);
    return m_texture == 0 ? 1 : 0;
}

int CLife2DEffect::Prepare() {
    DEMOGL_TextureUpload(m_texture);
    m_startTime = -1;
    return 0;
}

void CLife2DEffect::RenderFrame(long time) {
    DrawGrid();
    if (m_running == 0 && m_stepRequested == 0) {
        return;
    }
    if (m_startTime == -1) {
        m_startTime = static_cast<int32_t>(time);
    }
    if (ElapsedMs(time, m_startTime) <= m_speed && m_stepRequested == 0) {
        return;
    }
    // The new generation shows from the next frame on, and its wait starts there.
    StepGeneration();
    m_startTime = -1;
    m_stepRequested = 0;
}

void CLife2DEffect::DrawGrid() {
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    // 640 x 360 units with the origin at the bottom left; a cell pitch of 20 units.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, 640.0, 0.0, 360.0, -10.0, 10.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    // The background takes whatever texturing state was found.
    glColor3ub(128, 144, 160);
    glRecti(0, 0, 640, 360);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    glColor3f(1.0f, 1.0f, 1.0f);
    // Each live cell is an 18 x 18 square from (20c + 1, 20r + 1) with the picture's t = 0
    // edge at its top; the 2-unit gaps between squares show the background.
    // clang-format off
    glBegin(GL_QUADS);
        for (int r = 0; r < kRows; ++r) {
            const int y = 20 * r + 1;
            for (int c = 0; c < kColumns; ++c) {
                if (m_cells[r][c].current == 0) {
                    continue;
                }
                const int x = 20 * c + 19;
                glTexCoord2f(1.0f, 0.0f);
                glVertex2i(x, y + 18);
                glTexCoord2f(0.0f, 0.0f);
                glVertex2i(x - 18, y + 18);
                glTexCoord2f(0.0f, 1.0f);
                glVertex2i(x - 18, y);
                glTexCoord2f(1.0f, 1.0f);
                glVertex2i(x, y);
            }
        }
    glEnd();
    // clang-format on
    glPopAttrib();
}

void CLife2DEffect::StepGeneration() {
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            const int n = CountNeighbours(r, c);
            SLifeCell& cell = m_cells[r][c];
            cell.next = 0;
            if (n == 3) {
                cell.next = 1;
            }
            if (cell.current == 1 && n == 2) {
                cell.next = 1;
            }
        }
    }
    for (SLifeCell(&row)[kColumns] : m_cells) {
        for (SLifeCell& cell : row) {
            cell.current = cell.next;
        }
    }
}

// Live cells among the eight around (row, column); the grid's edges wrap around.
int CLife2DEffect::CountNeighbours(int row, int column) const {
    const int below = (row + kRows - 1) % kRows;
    const int above = (row + 1) % kRows;
    const int left = (column + kColumns - 1) % kColumns;
    const int right = (column + 1) % kColumns;
    return m_cells[row][right].current + m_cells[row][left].current +
           m_cells[below][right].current + m_cells[below][left].current +
           m_cells[below][column].current + m_cells[above][right].current +
           m_cells[above][left].current + m_cells[above][column].current;
}

int CLife2DEffect::End() {
    if (m_texture != 0) {
        DEMOGL_TextureUnUpload(m_texture);
    }
    return 0;
}

int CLife2DEffect::ReceiveInt(const char* name, int value, long) {
    if (std::strcmp(name, "SPEED") == 0) {
        m_speed = value;
    }
    if (std::strcmp(name, "RUN") == 0) {
        if (value != 0) {
            m_running = 1;
        } else {
            m_running = 0;
            m_startTime = -1;
        }
    }
    if (std::strcmp(name, "NEXTGEN") == 0) {
        m_stepRequested = 1;
    }
    return 0;
}
