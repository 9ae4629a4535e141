// The host's list of the pictures its effects load, against what each registered effect's Init
// actually asks the runtime for: a picture added, renamed or dropped in an effect shows here.
#include "EffectPictures.h"
#include "Entry.h"

#include "FakeRuntime.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

TEST(EffectPictures, ListEachRegisteredEffectsLoadsInTheOrderItsInitMakesThem) {
    fakert::Reset();
    std::map<std::string, std::vector<std::string>> loaded;
    int initialised = 0;
    fakert::SetAppRunAction([&](const fakert::SRegistered& effects) {
        for (const auto& registered : effects) {
            const size_t before = fakert::Find("DEMOGL_TextureLoad").size();
            EXPECT_EQ(registered.second->Init(1280, 720), 0) << registered.first;
            const std::vector<SRuntimeCall> loads = fakert::Find("DEMOGL_TextureLoad");
            for (size_t i = before; i < loads.size(); ++i) {
                loaded[registered.first].push_back(loads[i].text);
            }
            ++initialised;
        }
    });
    char program[] = "brimsel";
    char* argv[] = {program, nullptr};
    const SInstance instance{1, argv};
    DemoMain(&instance);
    fakert::Reset();
    EXPECT_EQ(initialised, 20);
    ASSERT_FALSE(loaded.empty());

    std::map<std::string, std::vector<std::string>> listed;
    for (int i = 0; i < g_effectPictureCount; ++i) {
        listed[g_effectPictures[i].effect].push_back(g_effectPictures[i].file);
    }
    EXPECT_EQ(listed, loaded);
}
