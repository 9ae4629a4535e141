// Picture handling shared by the six one-picture flat effects: what each loads, and how a
// failed load is carried through Prepare and End.
#include "flat/CrawlEffect.h"
#include "flat/CreditsEffect.h"
#include "flat/DemoLogoEffect.h"
#include "flat/GreetingsEffect.h"
#include "flat/Life2DEffect.h"
#include "flat/ScaredEffect.h"

#include "FakeRuntime.h"
#include "GLRecorder.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

namespace {

// One row per effect. The name also becomes the suffix of the test name, so it must be unique and
// hold only characters gtest accepts there. The factory lets each test create the effect itself,
// after the fakes are reset.
struct SPictureCase {
    const char* effect;
    std::function<std::unique_ptr<CEffect>()> make;
    const char* file;
    int wrap;
    bool alphaFromLuminance;
};

// What gtest prints for a case (test lists, failures): the effect and its picture, not the
// record's bytes.
void PrintTo(const SPictureCase& c, std::ostream* out) {
    *out << c.effect << " " << c.file;
}

// Gives the factories of different effects one signature, so that they fit the same field of the
// table.
template <typename T> std::unique_ptr<CEffect> Make() {
    return std::make_unique<T>();
}

// The doubled backslash is a single one in the string. Paths are compared exactly with what the
// effect asks for, so the separator and the spelling both count.
const SPictureCase kPictureCases[] = {
    {"CRAWL", Make<CCrawlEffect>, "textures\\icrawl.jpg", GL_CLAMP, false},
    {"DEMOLOGO", Make<CDemoLogoEffect>, "textures\\brimsel_01_logo.jpg", GL_REPEAT, false},
    {"LIFE2D", Make<CLife2DEffect>, "textures\\cell2d.jpg", GL_REPEAT, false},
    {"SCARED", Make<CScaredEffect>, "textures\\scared2.jpg", GL_CLAMP, true},
    {"CREDITS", Make<CCreditsEffect>, "textures\\credits.jpg", GL_REPEAT, false},
    {"GREETINGS", Make<CGreetingsEffect>, "textures\\greetings.jpg", GL_REPEAT, true},
};

class FlatPictureTest : public ::testing::TestWithParam<SPictureCase> {
protected:
    void SetUp() override {
        glrec::Reset();
        fakert::Reset();
    }
};

TEST_P(FlatPictureTest, LoadsItsPictureOnceAndReleasesIt) {
    const SPictureCase& c = GetParam();
    std::unique_ptr<CEffect> effect = c.make();
    EXPECT_TRUE(fakert::Calls().empty()) << "the constructor must load nothing";

    ASSERT_EQ(effect->Init(640, 360), 0);
    EXPECT_TRUE(glrec::Calls().empty()) << "Init makes no GL call";
    const std::vector<SRuntimeCall> loads = fakert::Find("DEMOGL_TextureLoad");
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].text, c.file);
    // The whole argument list is compared, so count and order matter too. Only the wrap mode,
    // passed twice, and the luminance flag, as 1 or 0, differ between the effects; a change to
    // another argument in one effect breaks its row.
    const std::vector<double> expected = {1,
                                          0,
                                          double(c.wrap),
                                          double(c.wrap),
                                          GL_LINEAR,
                                          GL_LINEAR,
                                          0,
                                          c.alphaFromLuminance ? 1.0 : 0.0,
                                          0,
                                          0,
                                          2,
                                          1};
    EXPECT_EQ(loads[0].args, expected);

    effect->Prepare();
    effect->End();
    // These searches cover the calls since SetUp, so one upload and one release are the totals for
    // Init, Prepare and End together. Both must carry handle 1, which the fake gives to the first
    // load.
    const std::vector<SRuntimeCall> uploads = fakert::Find("DEMOGL_TextureUpload");
    const std::vector<SRuntimeCall> releases = fakert::Find("DEMOGL_TextureUnUpload");
    ASSERT_EQ(uploads.size(), 1u);
    ASSERT_EQ(releases.size(), 1u);
    EXPECT_EQ(uploads[0].args[0], 1.0);
    EXPECT_EQ(releases[0].args[0], 1.0);
}

TEST_P(FlatPictureTest, FailedLoadFailsInitAndEndSkipsTheEmptyHandle) {
    const SPictureCase& c = GetParam();
    // Set before Init, because that is where the picture is loaded; the test above checks that the
    // constructor loads nothing.
    fakert::FailLoad(c.file);
    std::unique_ptr<CEffect> effect = c.make();

    EXPECT_EQ(effect->Init(640, 360), 1);
    effect->Prepare();
    effect->End();
    // Prepare hands the handle on untested; End leaves a handle of 0 alone.
    const std::vector<SRuntimeCall> uploads = fakert::Find("DEMOGL_TextureUpload");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].args[0], 0.0);
    EXPECT_TRUE(fakert::Find("DEMOGL_TextureUnUpload").empty());
}

INSTANTIATE_TEST_SUITE_P(Flat, FlatPictureTest, ::testing::ValuesIn(kPictureCases),
                         [](const ::testing::TestParamInfo<SPictureCase>& info) {
                             // Replaces gtest's default numbering, so a failure reads .../CRAWL
                             // instead of .../0 and a single effect can be picked with a filter.
                             return std::string(info.param.effect);
                         });

} // namespace
