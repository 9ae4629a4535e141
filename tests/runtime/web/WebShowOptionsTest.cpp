// What the page's address asks of the show in the browser: sizes, the start, the shots and
// their frame grid, and every way a parameter can be wrong.
#include "WebShowOptions.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// Turns a fixed set of name and value pairs into the lookup that ParseWebShowOptions reads the
// page's address through, so the tests need no browser. The returned function holds its own copy
// of the map and answers an absent name with an empty string. Each test passes such a lookup with
// an options object and an error string, then checks the result, the options and the exact error
// text.
FPageParameter Address(std::map<std::string, std::string> values) {
    return [values](const std::string& name) {
        auto found = values.find(name);
        return found == values.end() ? std::string() : found->second;
    };
}

} // namespace

TEST(WebShowOptions, AnAddressWithoutParametersPlaysTheShowAt720p) {
    SWebShowOptions options;
    std::string error;
    ASSERT_TRUE(ParseWebShowOptions(Address({}), options, error)) << error;
    EXPECT_EQ(options.width, 1280);
    EXPECT_EQ(options.height, 720);
    EXPECT_EQ(options.startTime, 0);
    EXPECT_TRUE(options.shots.empty());
    EXPECT_EQ(options.fps, 60);
}

TEST(WebShowOptions, TheShotsRunTakesItsTimesSizeAndGrid) {
    SWebShowOptions options;
    std::string error;
    // ASSERT rather than EXPECT: after a failed parse the values checked below would mean nothing.
    ASSERT_TRUE(ParseWebShowOptions(
        Address({{"shots", "0,1500,193999"}, {"size", "640x360"}, {"fps", "20"}}), options, error))
        << error;
    EXPECT_EQ(options.shots, (std::vector<int>{0, 1500, 193999}));
    EXPECT_EQ(options.width, 640);
    EXPECT_EQ(options.height, 360);
    EXPECT_EQ(options.fps, 20);

    // 65000 is 1:05 into the show, given in plain milliseconds; 16 and 4096 are the smallest and
    // largest side a size may have, so both ends of the range are accepted.
    ASSERT_TRUE(
        ParseWebShowOptions(Address({{"start", "65000"}, {"size", "16x4096"}}), options, error))
        << error;
    EXPECT_EQ(options.startTime, 65000);
    EXPECT_EQ(options.width, 16);
    EXPECT_EQ(options.height, 4096);
}

TEST(WebShowOptions, AWrongParameterIsNamedAndChangesNothing) {
    // Each row is an address with one parameter and the whole message expected for it. The numbers
    // sit just outside the limits where there are any: 15 and 4097 for a side, 0 and 1001 for the
    // frame rate. 99999999999 is more than a 32-bit int holds, and the pair 100,100 shows that
    // equal shot times count as out of order.
    const struct {
        const char* name;
        const char* value;
        const char* error;
    } cases[] = {
        {"size", "640", "page parameter size='640' is not WIDTHxHEIGHT of 16 to 4096 pixels"},
        {"size", "640x", "page parameter size='640x' is not WIDTHxHEIGHT of 16 to 4096 pixels"},
        {"size", "15x360", "page parameter size='15x360' is not WIDTHxHEIGHT of 16 to 4096 pixels"},
        {"size", "640x4097",
         "page parameter size='640x4097' is not WIDTHxHEIGHT of 16 to 4096 pixels"},
        {"size", "-640x360",
         "page parameter size='-640x360' is not WIDTHxHEIGHT of 16 to 4096 pixels"},
        {"fps", "0", "page parameter fps='0' is not a frame rate from 1 to 1000"},
        {"fps", "1001", "page parameter fps='1001' is not a frame rate from 1 to 1000"},
        {"fps", "30.5", "page parameter fps='30.5' is not a frame rate from 1 to 1000"},
        {"start", "-5", "page parameter start='-5' is not a show time in milliseconds"},
        {"start", "99999999999",
         "page parameter start='99999999999' is not a show time in "
         "milliseconds"},
        {"shots", "0,,10", "page parameter shots='0,,10' holds '', not a time in milliseconds"},
        {"shots", "0,1:05",
         "page parameter shots='0,1:05' holds '1:05', not a time in "
         "milliseconds"},
        {"shots", "10,", "page parameter shots='10,' holds '', not a time in milliseconds"},
        {"shots", "100,50", "page parameter shots='100,50' is not in ascending order"},
        {"shots", "100,100", "page parameter shots='100,100' is not in ascending order"},
    };
    for (const auto& c : cases) {
        SWebShowOptions options;
        // 7 is neither the default of 60 nor a rate in the table, so a parse that reset or
        // overwrote the field before refusing would show.
        options.fps = 7;
        std::string error;
        EXPECT_FALSE(ParseWebShowOptions(Address({{c.name, c.value}}), options, error))
            << c.name << "=" << c.value;
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(options.fps, 7) << "a refused address leaves the options as they were";
    }
}

TEST(WebShowOptions, ShotsPlayFromTheStartOfTheShow) {
    SWebShowOptions options;
    std::string error;
    // Either parameter has a valid form by itself; it is the pair that is refused, and the message
    // names start.
    EXPECT_FALSE(
        ParseWebShowOptions(Address({{"shots", "1000"}, {"start", "500"}}), options, error));
    EXPECT_EQ(error, "page parameter start='500' cannot be given with shots: shots play from 0:00");
}
