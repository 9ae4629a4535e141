/*
 * Holds the table that ties picture files to effect names, one row per pair, and the number of its
 * rows.
 */
#include "EffectPictures.h"

// An effect with several pictures takes several rows, and one file may stand under several
// effects: awfultexture.jpg has four rows. Whoever walks the whole table must expect such
// duplicates.
const SEffectPicture g_effectPictures[] = {
    {"CUBLOBS", "textures\\uglytexture.jpg"},
    {"LIFE2D", "textures\\cell2d.jpg"},
    {"DEMOLOGO", "textures\\brimsel_01_logo.jpg"},
    {"FLIMMORBRIMSEL", "textures\\testtexture.jpg"},
    {"FLIMMORBRIMSEL", "textures\\particle.jpg"},
    {"SCARED", "textures\\scared2.jpg"},
    {"CRAWL", "textures\\icrawl.jpg"},
    {"ENDEFFECT", "textures\\industriegebeit.jpg"},
    {"ENDEFFECT", "textures\\strange.jpg"},
    {"ENDEFFECT", "textures\\tv.jpg"},
    {"WINCUBE", "textures\\bucklemetal.jpg"},
    {"WINCUBE", "textures\\awfultexture.jpg"},
    {"PLASMA", "textures\\strom.jpg"},
    {"PLASMA", "textures\\circle.jpg"},
    {"ARGH", "textures\\awfultexture.jpg"},
    {"ARGH", "textures\\uglytexture.jpg"},
    {"ARGH", "textures\\particle.jpg"},
    {"UGLY2", "textures\\awfultexture.jpg"},
    {"MENGER", "textures\\awfultexture.jpg"},
    {"MENGER", "textures\\particle.jpg"},
    {"UGLY3", "textures\\stillawfultexture.jpg"},
    {"CREDITS", "textures\\credits.jpg"},
    {"GREETINGS", "textures\\greetings.jpg"},
};

// Taken from the array itself, so adding a row updates it. It has to be worked out here, because
// the header declares the array without a bound and sizeof cannot be used there.
const int g_effectPictureCount =
    static_cast<int>(sizeof g_effectPictures / sizeof g_effectPictures[0]);
