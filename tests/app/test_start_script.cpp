// tools/start, the last step of tools/run: through sudo the program runs as the user who called sudo,
// with that user's home and so that user's data folder; otherwise as whoever started it. The program
// is a stand-in that tells who it runs as, with which home, in which folder.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "file_bytes.h"

namespace {

std::string Output(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
        pclose(pipe);
    }
    return out;
}

}  // namespace

TEST(StartScript, ThroughSudoTheProgramRunsAsTheCallingUser) {
    if (geteuid() != 0) GTEST_SKIP() << "starting a program as another user needs root";
    const passwd* nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    char pattern[] = "/tmp/orvane-start-script-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string tree = std::string(pattern) + "/run";
    std::filesystem::create_directories(tree);
    chmod(pattern, 0755);   // the calling user must reach the tree
    WriteBytes(tree + "/orvane", "#!/bin/sh\necho \"$(id -un) $HOME $(pwd)\"\n");
    chmod((tree + "/orvane").c_str(), 0755);
    const std::string start = std::string(ORVANE_SOURCE_DIR) + "/tools/start '" + tree + "'";
    const char* home = std::getenv("HOME");

    const struct {
        const char* sudoUser;
        std::string expected;
    } cases[] = {
        {"nobody", "nobody " + std::string(nobody->pw_dir) + " " + tree + "\n"},
        {"root", "root " + std::string(home ? home : "") + " " + tree + "\n"},
        {"", "root " + std::string(home ? home : "") + " " + tree + "\n"},
    };
    for (const auto& c : cases) {
        const std::string env = *c.sudoUser ? std::string("SUDO_USER=") + c.sudoUser : std::string("-u SUDO_USER");
        EXPECT_EQ(Output("env " + env + " bash " + start), c.expected) << c.sudoUser;
    }
    std::filesystem::remove_all(pattern);
}
