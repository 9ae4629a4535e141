/*
 * Links the C++ show with the browser page in both directions. Small JavaScript functions read the
 * address's query and hand shots, reports and status text to callbacks on Module, skipping a
 * callback the page has not set. The canvas display turns keydown callbacks into a queue that
 * PollEvent drains, and blits the drawing area to the canvas. The frame loop keeps its step
 * function on the heap and runs it until it returns false. Open must succeed before Present, which
 * draws into the context Open makes current.
 */
#include "WebPage.h"

#include "FrameBuffer.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdlib>
#include <cstring>
#include <deque>

namespace {

// clang-format off
EM_JS(char*, PageParameterJs, (const char* name), {
    const value = new URLSearchParams(window.location.search).get(UTF8ToString(name));
    if (value === null) {
        // Null marks an absent parameter; any other result is a _malloc block that the C++ caller
        // has to free.
        return 0;
    }
    const size = lengthBytesUTF8(value) + 1;
    const text = _malloc(size);
    stringToUTF8(value, text, size);
    return text;
});

EM_JS(void, HandShotJs, (int time, int width, int height, const uint8_t* rgba), {
    if (Module.onShot) {
        // slice copies the pixels out of the program's heap, so the page can keep them after the
        // caller's vector is gone. A 640 x 360 shot takes 640 * 360 * 4 = 921600 bytes.
        Module.onShot(time, width, height, HEAPU8.slice(rgba, rgba + width * height * 4));
    }
});

EM_JS(void, ReportJs, (const char* json), {
    if (Module.onReport) {
        Module.onReport(UTF8ToString(json));
    }
});

EM_JS(void, StatusJs, (const char* text), {
    if (Module.onStatus) {
        Module.onStatus(UTF8ToString(text));
    }
});
// clang-format on

EKey KeyOf(const EmscriptenKeyboardEvent& event) {
    struct SKeyName {
        const char* key;
        EKey value;
    };
    // Matched exactly against the browser's key value, which follows Shift and Caps Lock, so the
    // letter M needs both cases. A key missing here becomes Other and is left to the browser.
    static const SKeyName kKeys[] = {
        {" ", EKey::Space},
        {"ArrowLeft", EKey::Left},
        {"ArrowRight", EKey::Right},
        {"Home", EKey::Home},
        {"End", EKey::End},
        {"PageUp", EKey::PageUp},
        {"PageDown", EKey::PageDown},
        {",", EKey::Comma},
        {".", EKey::Period},
        {"m", EKey::M},
        {"M", EKey::M},
        {"F1", EKey::F1},
        {"F2", EKey::F2},
    };
    for (const SKeyName& k : kKeys) {
        if (std::strcmp(event.key, k.key) == 0) {
            return k.value;
        }
    }
    return EKey::Other;
}

class CCanvasDisplay : public CDisplay {
public:
    ~CCanvasDisplay() override {
        // The callback holds a raw pointer to this object, so it is unregistered before the object
        // goes.
        emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, 1, nullptr);
        if (m_context > 0) {
            emscripten_webgl_destroy_context(m_context);
        }
    }

    bool Open(const SDisplayConfig& config, std::string& error) override {
        m_letterbox = config.letterbox;
        EmscriptenWebGLContextAttributes attributes;
        // Fills in the defaults first; fields not set below keep them.
        emscripten_webgl_init_context_attributes(&attributes);
        attributes.majorVersion = 2;
        attributes.minorVersion = 0;
        // The canvas only receives the drawing area, blitted: a multisampled or deep canvas
        // would refuse the blit.
        attributes.alpha = false;
        attributes.depth = false;
        attributes.stencil = false;
        attributes.antialias = false;
        attributes.preserveDrawingBuffer = false;
        m_context = emscripten_webgl_create_context("#canvas", &attributes);
        // Zero or a negative handle means failure. No key callback is registered then.
        if (m_context <= 0) {
            error = "the browser gives no WebGL 2 context";
            return false;
        }
        emscripten_webgl_make_context_current(m_context);
        emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, 1, OnKey);
        return true;
    }

    void Present(const CFrameBuffer& area,
                 const std::function<void(int width, int height)>& overlay) override {
        int width = 0;
        int height = 0;
        emscripten_get_canvas_element_size("#canvas", &width, &height);
        if (width <= 0 || height <= 0) {
            return;
        }
        area.BlitToWindow(width, height, m_letterbox);
        // Drawn after the blit and in canvas pixels, so the overlay lies on top of the picture and
        // never enters the drawing area itself.
        if (overlay) {
            area.BindWindow(width, height);
            overlay(width, height);
        }
    }

    bool PollEvent(SDisplayEvent& event) override {
        if (m_events.empty()) {
            return false;
        }
        event = m_events.front();
        m_events.pop_front();
        return true;
    }

private:
    static EM_BOOL OnKey(int, const EmscriptenKeyboardEvent* key, void* self) {
        SDisplayEvent event;
        event.type = SDisplayEvent::KeyDown;
        event.key = KeyOf(*key);
        event.shift = key->shiftKey != 0;
        // A held key gives one event, so holding Space does not flip the pause again and again.
        if (event.key == EKey::Other || key->repeat != 0) {
            return EM_FALSE;
        }
        static_cast<CCanvasDisplay*>(self)->m_events.push_back(event);
        // The page would scroll on Space and the arrows.
        return EM_TRUE;
    }

    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE m_context = 0;
    bool m_letterbox = true;
    // Filled by OnKey between frames and emptied in order of arrival by PollEvent.
    std::deque<SDisplayEvent> m_events;
};

// Runs one frame. When the step returns false, the loop is cancelled and the heap copy made by
// RunEveryBrowserFrame is deleted, along with whatever the step captured.
void CallStep(void* step) {
    auto* call = static_cast<std::function<bool()>*>(step);
    if (!(*call)()) {
        emscripten_cancel_main_loop();
        delete call;
    }
}

} // namespace

std::string PageParameter(const std::string& name) {
    char* value = PageParameterJs(name.c_str());
    if (value == nullptr) {
        return "";
    }
    // Copied before the block is freed. An absent parameter and an empty one both come out as "".
    std::string text(value);
    std::free(value);
    return text;
}

std::unique_ptr<CDisplay> CreateCanvasDisplay() {
    return std::make_unique<CCanvasDisplay>();
}

void RunEveryBrowserFrame(std::function<bool()> step) {
    // 0 frames a second: the browser's own frame callback (requestAnimationFrame). The loop
    // owns the step from here; simulating an endless loop leaves the caller's stack behind.
    emscripten_set_main_loop_arg(CallStep, new std::function<bool()>(std::move(step)), 0, 1);
}

double PageMilliseconds() {
    return emscripten_get_now();
}

void HandShotToPage(int time, int width, int height, const std::vector<uint8_t>& rgba) {
    HandShotJs(time, width, height, rgba.data());
}

void ReportToPage(const std::string& json) {
    ReportJs(json.c_str());
}

void SetPageStatus(const std::string& text) {
    StatusJs(text.c_str());
}
