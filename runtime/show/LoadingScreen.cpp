/*
 * Draws the loading screen step by step while the effects initialise. The constructor uploads the
 * picture once; each Draw then asks CLoadingPace whether the step is due, composes the whole
 * screen in the drawing area, presents it and reports back when it was shown. A step that comes
 * too soon returns before any drawing. The settings, bar, console, font, area and display are kept
 * by reference, so they must outlive the screen.
 */
#include "LoadingScreen.h"

#include "Console.h"
#include "Display.h"
#include "Font.h"
#include "FrameBuffer.h"
#include "Resources.h"
#include "RuntimeState.h"
#include "Settings.h"
#include "Textures.h"

#include <GL/gl.h>

#include <algorithm>

namespace {

// An unknown rate gives 0, which CLoadingPace turns into 1000 / 60 ms; a rate of 50 gives 20 ms.
double RefreshMs(const CDisplay& display) {
    const double rate = display.RefreshRate();
    return rate > 0.0 ? 1000.0 / rate : 0.0;
}

} // namespace

CLoadingPace::CLoadingPace(double refreshMs)
    : m_period(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
          std::chrono::duration<double, std::milli>(refreshMs > 0.0 ? refreshMs : 1000.0 / 60.0))) {
}

// With 20 steps, 0 and 20 are due at once, while step 7 waits until a full period has passed since
// m_lastShown. That time means nothing before the first Shown, hence m_shownOnce.
bool CLoadingPace::Due(int done, int total, std::chrono::steady_clock::time_point now) const {
    return !m_shownOnce || done <= 0 || done >= total || now - m_lastShown >= m_period;
}

void CLoadingPace::Shown(std::chrono::steady_clock::time_point now) {
    m_shownOnce = true;
    m_lastShown = now;
}

CLoadingScreen::CLoadingScreen(const SSettings& settings, const SLoadingBar& bar,
                               const CConsole& console, const CFont& font, const CFrameBuffer& area,
                               CDisplay& display, CTextureStore& textures)
    : m_settings(settings), m_bar(bar), m_console(console), m_font(font), m_area(area),
      m_display(display), m_pace(RefreshMs(display)) {
    // Without a picture m_pictureTexture stays 0, which Draw and the destructor take as nothing to
    // draw or delete.
    if (!settings.loadingPicture) {
        return;
    }
    const SResourceImage& image = ResourceLoadingBitmap();
    m_pictureTexture = textures.ReserveName();
    glBindTexture(GL_TEXTURE_2D, m_pictureTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, image.rgba);
    glBindTexture(GL_TEXTURE_2D, 0);
}

CLoadingScreen::~CLoadingScreen() {
    if (m_pictureTexture != 0) {
        glDeleteTextures(1, &m_pictureTexture);
    }
}

void CLoadingScreen::Draw(int done, int total) {
    if (!m_pace.Due(done, total, std::chrono::steady_clock::now())) {
        return;
    }
    const SLoadingBar& bar = m_bar;
    const float w = static_cast<float>(m_settings.width);
    const float h = static_cast<float>(m_settings.height);
    m_area.BeginFrame();
    glClearColor(0.04f, 0.04f, 0.06f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glOrtho(0.0, w, 0.0, h, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);

    // The loading picture stands at the left, as tall as most of the screen.
    float textX = 0.05f * w;
    if (m_pictureTexture != 0) {
        const SResourceImage& image = ResourceLoadingBitmap();
        // At a height of 720 the picture is 576 tall with 72 free above and below; its width
        // follows from the same scale.
        const float scale = 0.8f * h / image.height;
        const float bw = image.width * scale, bh = image.height * scale;
        const float bx = 0.05f * w, by = 0.5f * (h - bh);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, m_pictureTexture);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        glBegin(GL_QUADS);
        // The first row uploaded is the image's top, so texture coordinate 1 belongs to the lower
        // edge here, where y grows upwards.
        glTexCoord2f(0.0f, 1.0f);
        glVertex2f(bx, by);
        glTexCoord2f(1.0f, 1.0f);
        glVertex2f(bx + bw, by);
        glTexCoord2f(1.0f, 0.0f);
        glVertex2f(bx + bw, by + bh);
        glTexCoord2f(0.0f, 0.0f);
        glVertex2f(bx, by + bh);
        glEnd();
        glDisable(GL_TEXTURE_2D);
        textX = bx + bw + 0.03f * w;
    }

    // Console lines fill the space beside the picture, newest at the bottom.
    if (m_font.Ok() && m_settings.loadingConsole) {
        const int lineHeight = m_font.CellHeight();
        const auto& lines = m_console.Lines();
        const int fit = std::max(1, static_cast<int>(0.8f * h) / lineHeight);
        const int first = std::max(0, static_cast<int>(lines.size()) - fit);
        float y = 0.9f * h;
        glColor4f(0.85f, 0.8f, 0.7f, 1.0f);
        for (int i = first; i < static_cast<int>(lines.size()); ++i) {
            m_font.Draw(textX, y, lines[i]);
            y -= lineHeight;
        }
    }

    if (bar.enabled && m_settings.loadingBar) {
        const float x0 = bar.x * w, y0 = bar.y * h, bw = bar.width * w, bh = bar.height * h;
        // Float arithmetic: 5 of 20 on a bar 600 wide fills 150. A total of 0 shows a full bar
        // instead of dividing by it.
        const float filled = total > 0 ? bw * done / total : bw;
        if (bar.blend) {
            glEnable(GL_BLEND);
            glBlendFunc(bar.srcBlend, bar.dstBlend);
        }
        if (bar.drawBackground) {
            glColor4f(bar.back[0], bar.back[1], bar.back[2], bar.opacity);
            // The background covers only the unfilled part, so a blended bar does not mix with it.
            glRectf(x0 + filled, y0, x0 + bw, y0 + bh);
        }
        glColor4f(bar.bar[0], bar.bar[1], bar.bar[2], bar.opacity);
        glRectf(x0, y0, x0 + filled, y0 + bh);
        glDisable(GL_BLEND);
    }
    m_display.Present(m_area, nullptr);
    // The clock is read again after Present, so the wait counts from the picture being shown, not
    // from the start of drawing.
    m_pace.Shown(std::chrono::steady_clock::now());
}
