// The runner's script language: every command, comments, and the errors that end a run.
#include <gtest/gtest.h>

#include "apps/tellosaur/Script.h"

namespace runner {
namespace {

// Stops when next() gives nothing, which happens at the end of the script and equally at a line
// the reader refuses; callers look at error() afterwards to tell the two apart.
std::vector<Command> commandsOf(ScriptReader& reader) {
    std::vector<Command> commands;
    while (std::optional<Command> command = reader.next()) commands.push_back(*command);
    return commands;
}

TEST(Script, ParsesEveryCommand) {
    ScriptReader script(
        "# a level\n"
        "wait 2.5\n"
        "frames 3   # three frames\n"
        "tap 360 640\n"
        "press 1 2\nmove 3 4\nrelease 5 6\n"
        "tap-node class=Letter text=\"A B\" index=1\n"
        "key back\nbackground\nforeground\n"
        "host FirebaseManager.onRemoteFetchComplete true\n"
        "dump out/tree.json\nsettings out/settings.json\nscreenshot out/a.png\n"
        "echo hello  world\n"
        "\n");
    ASSERT_TRUE(script.check()) << script.error();
    const std::vector<Command> c = commandsOf(script);
    ASSERT_EQ(script.error(), "");
    ASSERT_EQ(c.size(), 15u) << "check() leaves the reader at the first line";
    EXPECT_EQ(c[0].kind, Command::Kind::Wait);
    EXPECT_DOUBLE_EQ(c[0].seconds, 2.5);
    EXPECT_EQ(c[1].count, 3);
    EXPECT_EQ(c[2].kind, Command::Kind::Tap);
    EXPECT_FLOAT_EQ(c[2].y, 640);
    // The node query stays raw text, quotes included; it is not split at the space inside "A B".
    EXPECT_EQ(c[6].text, "class=Letter text=\"A B\" index=1");
    EXPECT_EQ(c[7].kind, Command::Kind::KeyBack);
    EXPECT_EQ(c[10].text, "FirebaseManager.onRemoteFetchComplete");
    EXPECT_EQ(c[10].arguments, (std::vector<std::string>{"true"}));
    EXPECT_EQ(c[13].text, "out/a.png");
    EXPECT_EQ(c[14].text, "hello  world");
    EXPECT_EQ(c[14].line, 16);
}

TEST(Script, RefusesWhatItCannotRun) {
    // Besides unknown commands and missing arguments, these hold numbers that are easy to let
    // through: nan compares false with everything, so a plain "less than zero" check misses it,
    // and 99999999999 does not fit a 32-bit int.
    const char* bad[] = {
        "jump 1 2", "wait",           "wait -1", "wait soon", "frames 1.5",     "tap 1",    "tap x y",
        "key home", "host onlyclass", "dump",    "tap-node",  "background now", "wait nan", "frames 99999999999",
    };
    for (const char* text : bad) {
        ScriptReader script(std::string("echo fine\n") + text + "\necho never\n");
        EXPECT_FALSE(script.check()) << text;
        // rfind from position 0 can match only at the very start, which makes this a prefix test.
        EXPECT_EQ(script.error().rfind("line 2: ", 0), 0u) << text << " gave " << script.error();
        // Read as it runs, the line before it runs and nothing after it.
        ScriptReader running(std::string("echo fine\n") + text + "\necho never\n");
        EXPECT_EQ(commandsOf(running).size(), 1u) << text;
        EXPECT_EQ(running.error(), script.error()) << text;
    }
}

}  // namespace
}  // namespace runner
