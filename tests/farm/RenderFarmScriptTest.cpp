// tools/render-farm's join puts the soundtrack of the script in --data under the picture, as
// the program reads the script's music line: with an editor's UTF-8 byte order mark before the
// first line, Windows line ends, blanks before the keyword and a comment after the name.
#include "FarmRun.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

using namespace farmrun;

namespace {

const char* const kBom = "\xEF\xBB\xBF";
const char* const kBody = "0 start CLEAR layer 0\n"
                          "0 int CLEAR CLEARCOLOR 255\n"
                          "2000 end\n";

// The script's lines with Windows line ends.
std::string WindowsLines(const std::string& text) {
    std::string out;
    for (char c : text) {
        out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    return out;
}

} // namespace

TEST(RenderFarmScript, TheMusicLineIsReadAsTheProgramReadsIt) {
    if (!OnPath("ffmpeg") || !OnPath("ffprobe")) {
        GTEST_SKIP() << "ffmpeg is not installed (tools/install-packages play)";
    }
    const std::string module = BRIMSEL_TEST_DATA_DIR "/music/brimsel.xm";
    if (!Exists(module)) {
        GTEST_SKIP() << "no soundtrack module in the project";
    }
    const std::string music = std::string("music music/song.xm\n") + kBody;
    const struct {
        const char* name;
        std::string script;
    } cases[] = {
        {"plain", music},
        {"byte order mark", kBom + music},
        {"byte order mark and Windows line ends", WindowsLines(kBom + music)},
        {"byte order mark, blanks and a comment",
         std::string(kBom) + " \tmusic\tmusic/song.xm   # the soundtrack\n" + kBody},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CDataFolder data(c.script);
        mkdir(data.Path("music").c_str(), 0755);
        ASSERT_EQ(Shell("cp '" + module + "' '" + data.Path("music/song.xm") + "'").exitCode, 0);
        const std::string out = data.Path("out.mp4");
        const SRun render =
            Farm(data.Dir(), {"--local", "--segments", "1", "--size", "64x36", "--fps", "10",
                              "--data", data.Dir(), "--brimsel", Brimsel(), out});
        ASSERT_EQ(render.exitCode, 0) << render.output;
        EXPECT_EQ(Probe(out, "a:0", "codec_name")["codec_name"], "aac") << "no music in the video";
    }
}
