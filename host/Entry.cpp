/*
 * Sets the runtime's variables, creates and registers the effects, fills the start-up record and
 * hands control to DEMOGL_AppRun, which returns the result that becomes the exit code. The effects
 * belong to DemoMain from creation to deletion, while the runtime is given plain pointers to them.
 * The calls therefore nest: register first, run, end the runtime, and delete the effects last. The
 * checks on the record's layout come before all of this, at compile time.
 */
#include "Entry.h"

#include "flat/CrawlEffect.h"
#include "flat/CreditsEffect.h"
#include "flat/DemoLogoEffect.h"
#include "flat/GreetingsEffect.h"
#include "flat/Life2DEffect.h"
#include "flat/PlasmaEffect.h"
#include "flat/ScaredEffect.h"
#include "frame/ClearEffect.h"
#include "frame/FadeEffect.h"
#include "frame/ViewportEffect.h"
#include "scene/ArghEffect.h"
#include "scene/CublobsEffect.h"
#include "scene/CubewaveEffect.h"
#include "scene/EndEffect.h"
#include "scene/FlimmorBrimselEffect.h"
#include "scene/MengerEffect.h"
#include "scene/SillyEffect.h"
#include "scene/Ugly2Effect.h"
#include "scene/Ugly3Effect.h"
#include "scene/WinCubeEffect.h"

#include <GL/gl.h>

#include <cstddef>
#include <cstring>

// The record's layout is fixed to the byte, so a reordered, resized or differently padded field
// stops the build here. The offsets also bound the texts: m_title starts at 0x00B and m_group at
// 0x10B, which leaves a title at most 256 bytes.
static_assert(sizeof(SStartupDat) == 544, "start-up record is 544 bytes");
static_assert(offsetof(SStartupDat, m_resolution) == 0x004, "record layout");
static_assert(offsetof(SStartupDat, m_windowed) == 0x008, "record layout");
static_assert(offsetof(SStartupDat, m_title) == 0x00B, "record layout");
static_assert(offsetof(SStartupDat, m_group) == 0x10B, "record layout");
static_assert(offsetof(SStartupDat, m_showLoadingScreen) == 0x20B, "record layout");
static_assert(offsetof(SStartupDat, m_hideCursor) == 0x20D, "record layout");
static_assert(offsetof(SStartupDat, m_display) == 0x210, "record layout");
static_assert(offsetof(SStartupDat, m_trueColor) == 0x214, "record layout");
static_assert(offsetof(SStartupDat, m_endWithTimeline) == 0x218, "record layout");
static_assert(offsetof(SStartupDat, m_maxFramesPerSecond) == 0x21C, "record layout");

namespace {

// Copies at most the field's width and fills the rest of the field with zero bytes.
template <size_t N> void CopyText(char (&field)[N], const char* text) {
    std::memset(field, 0, N);
    // A text of N or more characters would fill the field without a closing zero, so texts must
    // stay shorter than their field. "quillbo" takes 7 bytes and the rest of its field is zero.
    std::strncpy(field, text, N);
}

// Used twice, in the start-up record and as an argument of DEMOGL_AppRun, so both get the same
// text.
const char* const kTitle = "brimselzaplex";

} // namespace

// Assigns field by field and clears nothing beforehand. DemoMain passes in a fresh local, so a
// field added to the record needs its own line here.
void FillStartupDat(SStartupDat& startup) {
    startup.m_showSetupLines = true;
    startup.m_resolution = 2;
    startup.m_windowed = true;
    startup.m_vsync = true;
    startup.m_sound = true;
    CopyText(startup.m_title, kTitle);
    CopyText(startup.m_group, "quillbo");
    startup.m_showLoadingScreen = true;
    startup.m_showConsole = true;
    startup.m_hideCursor = true;
    startup.m_display = 0;
    startup.m_trueColor = true;
    startup.m_depthBuffer = true;
    startup.m_stencilBuffer = false;
    startup.m_multisample = false;
    startup.m_endWithTimeline = true;
    startup.m_maxFramesPerSecond = 90;
}

// The instance pointer is passed on to DEMOGL_AppRun and not used otherwise. Everything that
// configures the show has to stand before that call, since it returns only with the show's result.
int DemoMain(const SInstance* instance) {
    DEMOGL_SetVariable(2, 1);
    DEMOGL_SetVariable(3, 0);
    DEMOGL_SetVariable(4, "brimsel.zaplex");
    DEMOGL_SetVariable(1, true);
    DEMOGL_SetVariable(5, "newscript");
    DEMOGL_SetVariable(6, false);
    DEMOGL_SetVariable(7, true);
    DEMOGL_SetVariable(8, true);
    DEMOGL_SetVariable(9, false);
    DEMOGL_SetVariable(10, true);
    DEMOGL_SetVariable(11, false);
    DEMOGL_SetVariable(12, false);

    // Created and registered one at a time, in this order: the order decides the order of
    // Init, and with it what each effect draws from the shared random generator.
    CEffect* clear = new CClearEffect;
    // These names are the same strings that g_effectPictures uses in its effect column, so
    // renaming an effect means changing both places. CLEAR, VIEWPORT, FADE, CUBEWAVE and SILLY
    // have no rows there.
    DEMOGL_EffectRegister(clear, "CLEAR");
    CEffect* viewport = new CViewportEffect;
    DEMOGL_EffectRegister(viewport, "VIEWPORT");
    CEffect* cublobs = new CCublobsEffect;
    DEMOGL_EffectRegister(cublobs, "CUBLOBS");
    CEffect* fade = new CFadeEffect;
    DEMOGL_EffectRegister(fade, "FADE");
    CEffect* life2d = new CLife2DEffect;
    DEMOGL_EffectRegister(life2d, "LIFE2D");
    CEffect* cubewave = new CCubewaveEffect;
    DEMOGL_EffectRegister(cubewave, "CUBEWAVE");
    CEffect* demologo = new CDemoLogoEffect;
    DEMOGL_EffectRegister(demologo, "DEMOLOGO");
    CEffect* flimmorbrimsel = new CFlimmorBrimselEffect;
    DEMOGL_EffectRegister(flimmorbrimsel, "FLIMMORBRIMSEL");
    CEffect* scared = new CScaredEffect;
    DEMOGL_EffectRegister(scared, "SCARED");
    CEffect* silly = new CSillyEffect;
    DEMOGL_EffectRegister(silly, "SILLY");
    CEffect* crawl = new CCrawlEffect;
    DEMOGL_EffectRegister(crawl, "CRAWL");
    CEffect* endeffect = new CEndEffect;
    DEMOGL_EffectRegister(endeffect, "ENDEFFECT");
    CEffect* wincube = new CWinCubeEffect;
    DEMOGL_EffectRegister(wincube, "WINCUBE");
    CEffect* plasma = new CPlasmaEffect;
    DEMOGL_EffectRegister(plasma, "PLASMA");
    CEffect* argh = new CArghEffect;
    DEMOGL_EffectRegister(argh, "ARGH");
    CEffect* ugly2 = new CUgly2Effect;
    DEMOGL_EffectRegister(ugly2, "UGLY2");
    CEffect* menger = new CMengerEffect;
    DEMOGL_EffectRegister(menger, "MENGER");
    CEffect* ugly3 = new CUgly3Effect;
    DEMOGL_EffectRegister(ugly3, "UGLY3");
    CEffect* credits = new CCreditsEffect;
    DEMOGL_EffectRegister(credits, "CREDITS");
    CEffect* greetings = new CGreetingsEffect;
    DEMOGL_EffectRegister(greetings, "GREETINGS");

    DEMOGL_LoadingPBEnable(1, 1.0f, 0.02f, 0.0f, 0.0f);
    // The two GL names are plain constants from gl.h; no GL function is called in this routine.
    DEMOGL_LoadingPBSetAppearance(true, true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, 0.5f, 0.5f,
                                  0.4f, 0.3f, 0.8f, 0.7f, 0.6f);

    SStartupDat startup;
    FillStartupDat(startup);
    // The result is kept in a local because the runtime still has to be ended and the effects
    // deleted before it can be returned.
    const int result = DEMOGL_AppRun(instance, &startup, kTitle, true, 101, 101, 1);
    // Comes before the deletions, so the pointers handed over at registration still point to live
    // effects while the runtime shuts down.
    DEMOGL_AppEnd();

    // The registration order, except that CUBLOBS goes second.
    CEffect* const deletionOrder[] = {clear,    cublobs,   viewport,       fade,    life2d,
                                      cubewave, demologo,  flimmorbrimsel, scared,  silly,
                                      crawl,    endeffect, wincube,        plasma,  argh,
                                      ugly2,    menger,    ugly3,          credits, greetings};
    // The array above lists all 20 effects by hand. A newly registered effect must be added to it
    // as well, or it is never deleted.
    for (CEffect* effect : deletionOrder) {
        if (effect != nullptr) {
            delete effect;
        }
    }
    // Non-zero when the show could not run, so that a failure is not reported as success.
    return result;
}
