// Which files a show reads ahead: those of its registered effects, each once.
#include "PicturesToLoad.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(PicturesToLoad, AreThoseOfTheRegisteredEffectsEachOnce) {
    struct SCase {
        std::vector<std::string> effects;
        std::vector<std::string> files;
    };
    const SCase cases[] = {
        {{}, {}},
        {{"CLEAR", "FADE", "SILLY"}, {}},
        {{"NOSUCHEFFECT"}, {}},
        {{"CRAWL"}, {"textures\\icrawl.jpg"}},
        // Shared pictures are read once, whichever effect names them first.
        {{"MENGER", "ARGH"},
         {"textures\\awfultexture.jpg", "textures\\uglytexture.jpg", "textures\\particle.jpg"}},
        {{"UGLY2", "MENGER"}, {"textures\\awfultexture.jpg", "textures\\particle.jpg"}},
        {{"ENDEFFECT", "CLEAR"},
         {"textures\\industriegebeit.jpg", "textures\\strange.jpg", "textures\\tv.jpg"}},
    };
    for (const SCase& c : cases) {
        std::vector<SRegistration> registered;
        std::string names;
        for (const std::string& name : c.effects) {
            registered.push_back(SRegistration{name, nullptr});
            names += name + " ";
        }
        SCOPED_TRACE(names);
        EXPECT_EQ(PicturesToLoad(registered), c.files);
    }
}
