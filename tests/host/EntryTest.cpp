// The entry routine's exact conversation with the runtime, checked against the recording
// runtime stand-in, and the start-up record's bytes.
// This file replaces the global allocation functions (new with malloc, delete with free).
// The compiler cannot see that they pair, wherever it inlines them.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include "Entry.h"

#include "FakeRuntime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

// Addresses freed while `g_trackDeletes` is on, to observe the order in which the entry
// routine deletes its effects.
bool g_trackDeletes = false;
std::vector<void*> g_deleted;

void Track(void* p) {
    if (g_trackDeletes) {
        g_trackDeletes = false;
        g_deleted.push_back(p);
        g_trackDeletes = true;
    }
}

const char* const kRegistrationOrder[] = {
    "CLEAR",          "VIEWPORT", "CUBLOBS", "FADE",  "LIFE2D",    "CUBEWAVE", "DEMOLOGO",
    "FLIMMORBRIMSEL", "SCARED",   "SILLY",   "CRAWL", "ENDEFFECT", "WINCUBE",  "PLASMA",
    "ARGH",           "UGLY2",    "MENGER",  "UGLY3", "CREDITS",   "GREETINGS"};

const char* const kDeletionOrder[] = {
    "CLEAR",          "CUBLOBS", "VIEWPORT", "FADE",  "LIFE2D",    "CUBEWAVE", "DEMOLOGO",
    "FLIMMORBRIMSEL", "SCARED",  "SILLY",    "CRAWL", "ENDEFFECT", "WINCUBE",  "PLASMA",
    "ARGH",           "UGLY2",   "MENGER",   "UGLY3", "CREDITS",   "GREETINGS"};

int RunEntry() {
    char program[] = "brimsel";
    char* argv[] = {program, nullptr};
    const SInstance instance{1, argv};
    return DemoMain(&instance);
}

class EntryTest : public ::testing::Test {
protected:
    void SetUp() override {
        fakert::Reset();
        g_deleted.clear();
        g_trackDeletes = true;
        m_exitCode = RunEntry();
        g_trackDeletes = false;
    }
    int m_exitCode = -1;
};

} // namespace

// Replacements of the global allocation functions that note what is freed; they allocate with
// malloc, so freeing with free pairs correctly. The nothrow form is replaced too: libraries that
// allocate with it (libopenmpt) free through the replaced delete, and under the address
// sanitizer its own nothrow form would not pair with free.
void* operator new(std::size_t size) {
    void* p = std::malloc(size != 0 ? size : 1);
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    return p;
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return std::malloc(size != 0 ? size : 1);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    Track(p);
    std::free(p);
}
void operator delete(void* p) noexcept {
    Track(p);
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    Track(p);
    std::free(p);
}

TEST_F(EntryTest, SetsTheTwelveVariablesFirstInOrder) {
    struct SExpected {
        const char* overload;
        int id;
        const char* text;
        double value;
    };
    const SExpected expected[] = {
        {"DEMOGL_SetVariable(int)", 2, "", 1},
        {"DEMOGL_SetVariable(int)", 3, "", 0},
        {"DEMOGL_SetVariable(text)", 4, "brimsel.zaplex", 0},
        {"DEMOGL_SetVariable(bool)", 1, "", 1},
        {"DEMOGL_SetVariable(text)", 5, "newscript", 0},
        {"DEMOGL_SetVariable(bool)", 6, "", 0},
        {"DEMOGL_SetVariable(bool)", 7, "", 1},
        {"DEMOGL_SetVariable(bool)", 8, "", 1},
        {"DEMOGL_SetVariable(bool)", 9, "", 0},
        {"DEMOGL_SetVariable(bool)", 10, "", 1},
        {"DEMOGL_SetVariable(bool)", 11, "", 0},
        {"DEMOGL_SetVariable(bool)", 12, "", 0},
    };
    const std::vector<SRuntimeCall>& calls = fakert::Calls();
    ASSERT_GE(calls.size(), 12u);
    for (size_t i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(calls[i].name, expected[i].overload);
        EXPECT_EQ(calls[i].args[0], expected[i].id);
        if (calls[i].name == "DEMOGL_SetVariable(text)") {
            EXPECT_EQ(calls[i].text, expected[i].text);
        } else {
            EXPECT_EQ(calls[i].args[1], expected[i].value);
        }
    }
}

TEST_F(EntryTest, RegistersEveryEffectInTableOrderThenConfiguresAndRuns) {
    const std::vector<SRuntimeCall>& calls = fakert::Calls();
    std::vector<std::string> sequence;
    for (size_t i = 12; i < calls.size(); ++i) {
        sequence.push_back(calls[i].name == "DEMOGL_EffectRegister" ? calls[i].text
                                                                    : calls[i].name);
    }
    std::vector<std::string> expected(std::begin(kRegistrationOrder), std::end(kRegistrationOrder));
    expected.insert(expected.end(), {"DEMOGL_LoadingPBEnable", "DEMOGL_LoadingPBSetAppearance",
                                     "DEMOGL_AppRun", "DEMOGL_AppEnd"});
    EXPECT_EQ(sequence, expected);

    const SRuntimeCall bar = fakert::Find("DEMOGL_LoadingPBEnable").at(0);
    EXPECT_EQ(bar.args, (std::vector<double>{1, 1.0, double(0.02f), 0.0, 0.0}));
    const SRuntimeCall look = fakert::Find("DEMOGL_LoadingPBSetAppearance").at(0);
    EXPECT_EQ(look.args, (std::vector<double>{1, 1, 770, 771, 0.5, 0.5, double(0.4f), double(0.3f),
                                              double(0.8f), double(0.7f), double(0.6f)}));
    const SRuntimeCall run = fakert::Find("DEMOGL_AppRun").at(0);
    EXPECT_EQ(run.text, "brimselzaplex");
    EXPECT_EQ(std::vector<double>(run.args.begin() + 1, run.args.end()),
              (std::vector<double>{1, 101, 101, 1}));
}

TEST_F(EntryTest, DeletesEveryEffectWithCublobsSecond) {
    std::vector<std::string> order;
    for (void* p : g_deleted) {
        for (const SRuntimeCall& r : fakert::Find("DEMOGL_EffectRegister")) {
            if (reinterpret_cast<void*>(static_cast<uintptr_t>(r.args[0])) == p) {
                order.push_back(r.text);
            }
        }
    }
    // Addresses freed before the effects were created can match a later effect's address;
    // the effects' own deletions are the last twenty matches.
    ASSERT_GE(order.size(), 20u);
    order.erase(order.begin(), order.end() - 20);
    EXPECT_EQ(order,
              std::vector<std::string>(std::begin(kDeletionOrder), std::end(kDeletionOrder)));
}

TEST_F(EntryTest, StartupRecordBytes) {
    const std::vector<unsigned char>& b = fakert::StartupBytes();
    ASSERT_EQ(b.size(), 544u);
    struct SByte {
        size_t offset;
        int value;
    };
    const SByte flags[] = {{0x000, 1}, {0x008, 1}, {0x009, 1}, {0x00A, 1}, {0x20B, 1}, {0x20C, 1},
                           {0x20D, 1}, {0x214, 1}, {0x215, 1}, {0x216, 0}, {0x217, 0}, {0x218, 1}};
    for (const SByte& f : flags) {
        EXPECT_EQ(b[f.offset], f.value) << "offset " << f.offset;
    }
    auto int32At = [&](size_t offset) {
        int32_t v;
        std::memcpy(&v, &b[offset], 4);
        return v;
    };
    EXPECT_EQ(int32At(0x004), 2);
    EXPECT_EQ(int32At(0x210), 0);
    EXPECT_EQ(int32At(0x21C), 90);
    // Each text field is exactly 256 bytes: the text, then zeros to the end of the field.
    const struct {
        size_t offset;
        const char* text;
    } texts[] = {{0x00B, "brimselzaplex"}, {0x10B, "quillbo"}};
    for (const auto& t : texts) {
        const size_t n = std::strlen(t.text);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[t.offset]), n), t.text);
        for (size_t i = n; i < 256; ++i) {
            ASSERT_EQ(b[t.offset + i], 0) << t.text << " byte " << i;
        }
    }
}

TEST(EntryExitCode, FailedShowIsNotReportedAsSuccess) {
    const int results[] = {0, 1, 2};
    for (int result : results) {
        fakert::Reset();
        fakert::SetAppRunResult(result);
        EXPECT_EQ(RunEntry(), result);
    }
}
