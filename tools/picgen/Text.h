// Text for the pictures, drawn with FreeType into coverage masks.
#pragma once

#include "Canvas.h"

#include <memory>
#include <string>

class CFont {
public:
    // Opens a TrueType file; Ok() says whether it worked.
    explicit CFont(const std::string& path);
    ~CFont();
    CFont(const CFont&) = delete;
    CFont& operator=(const CFont&) = delete;

    bool Ok() const;
    // One line of text as a mask just large enough to hold it plus `margin` pixels on every
    // side. `pixelHeight` is the em size; `stretchX` widens every glyph horizontally (a picture
    // that is shown squeezed sideways is drawn with its text widened by the inverse amount);
    // `spacing` adds pixels between letters. `baseline` receives the baseline row in the mask.
    CMask Render(const std::string& text, int pixelHeight, double stretchX, double spacing,
                 int margin, int& baseline) const;

    // As Render, at the largest em size up to `pixelHeight` whose text is at most `maxWidth`
    // pixels wide (margins not counted).
    CMask RenderFit(const std::string& text, int pixelHeight, int maxWidth, double stretchX,
                    double spacing, int margin, int& baseline) const;

private:
    struct SImpl;
    std::unique_ptr<SImpl> m_impl;
};
