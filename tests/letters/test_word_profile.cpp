/*
 * Checks how the Word layer handles LibreOffice's user profile: it is set up once, and conversions
 * work on copies of it. A shell script takes the office's place and logs each successful step as a
 * line in the file runs, which Runs splits into words. The tests convert a letter and then read
 * from this log which calls came, in which order and with which profile.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "docx_fixture.h"
#include "platform/word/word.h"

using namespace docx_fixture;

namespace {

// A stand-in office that tells its version, sets up a profile when it converts the set-up text
// and otherwise reports what it finds in the profile it was given, leaving a trace there.
class WordProfileTest : public WordTest {
protected:
    void SetUp() override {
        WordTest::SetUp();
        // The input name decides the branch: leer.txt is the set-up, another name a conversion. A
        // conversion logs seven words, ending in "spur" if an earlier run's trace is in its
        // profile and "sauber" if not. The file setup_fails makes the set-up exit with 3 before it
        // logs anything.
        WriteScript(dir_ + "/soffice",
                    "d=\"$(dirname \"$0\")\"; profile=''; out=''; in=''\n"
                    "case \"$*\" in *--version*) echo version >> \"$d/runs\"; echo 'LibreOffice 7.4.7.2 40(Build:2)'; exit 0;; esac\n"
                    "while [ $# -gt 0 ]; do case \"$1\" in -env:UserInstallation=file://*) profile=\"${1#*file://}\";;"
                    " --outdir) out=\"$2\"; shift;; -*) ;; *) in=\"$1\";; esac; shift; done\n"
                    "name=$(basename \"$in\")\n"
                    "if [ \"$name\" = leer.txt ]; then\n"
                    "  [ -f \"$d/setup_fails\" ] && exit 3\n"
                    "  mkdir -p \"$profile/user\" && echo eingerichtet > \"$profile/user/eingerichtet\"\n"
                    "  touch -d '2020-01-01 00:00:00 UTC' \"$profile/user/eingerichtet\"\n"
                    "  echo \"setup $profile\" >> \"$d/runs\"; exit 0\n"
                    "fi\n"
                    "seed=$(grep -o '<value>[^<]*</value>' \"$profile/user/registrymodifications.xcu\")\n"
                    "trace=sauber; [ -e \"$profile/user/spur\" ] && trace=spur\n"
                    "echo \"convert $profile $(cat \"$profile/user/eingerichtet\") $(stat -c %Y \"$profile/user/eingerichtet\")"
                    " $(stat -c %a \"$profile\") $seed $trace\" >> \"$d/runs\"\n"
                    "touch \"$profile/user/spur\"\n"
                    "printf '%%PDF-1.4\\n' > \"$out/${name%.*}.pdf\"\n");
        // Not a real .docx: the script uses just the file's name, and word::Convert has to hand it
        // on unread.
        std::ofstream(dir_ + "/brief.docx") << "Brief";
    }
    // Words are split at white space, so the word counts checked below hold as long as the profile
    // paths contain none.
    std::vector<std::vector<std::string>> Runs() const {
        std::vector<std::vector<std::string>> runs;
        std::istringstream lines(ReadFile(dir_ + "/runs"));
        std::string line;
        while (std::getline(lines, line)) {
            std::istringstream words(line);
            runs.emplace_back();
            for (std::string w; words >> w;) runs.back().push_back(w);
        }
        return runs;
    }
    bool ConvertLetter(const std::string& pdf, std::string& reason) {
        return word::Convert(dir_ + "/brief.docx", "pdf", dir_ + "/" + pdf, reason);
    }
};

TEST_F(WordProfileTest, EachConversionGetsItsOwnCopyOfAProfileSetUpOnce) {
    std::string reason;
    const int64_t app = word::Start(reason);   // its start check tells the version once for the run
    ASSERT_NE(app, 0) << reason;
    word::Quit(app);
    ASSERT_TRUE(ConvertLetter("eins.pdf", reason)) << reason;
    ASSERT_TRUE(ConvertLetter("zwei.pdf", reason)) << reason;
    EXPECT_EQ(ReadFile(dir_ + "/zwei.pdf").substr(0, 5), "%PDF-");

    auto runs = Runs();
    // The four lines are one version call, one set-up and two conversions. Neither conversion asks
    // for the version again.
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0], std::vector<std::string>{"version"});
    // With the version line gone, index 0 is the set-up and 1 and 2 are the conversions.
    runs.erase(runs.begin());
    ASSERT_EQ(runs[0].size(), 2u);
    EXPECT_EQ(runs[0][0], "setup");
    for (size_t i : {1u, 2u}) {
        // convert, profile, content, time, mode, recorded version, trace of an earlier run
        ASSERT_EQ(runs[i].size(), 7u) << i;
        EXPECT_EQ(runs[i][0], "convert");
        EXPECT_EQ(runs[i][2], "eingerichtet");
        // 1577836800 is 2020-01-01 00:00:00 UTC, the time the script gave the file during set-up.
        // A copy with fresh times would show the current time.
        EXPECT_EQ(runs[i][3], "1577836800");   // times are kept with the copy
        EXPECT_EQ(runs[i][4], "700");
        // The profile must record major and minor version alone: 7.4 out of the reported 7.4.7.2.
        EXPECT_EQ(runs[i][5], "<value>7.4</value>");
        EXPECT_EQ(runs[i][6], "sauber");      // what the first conversion left is not seen by the second
        // A conversion must not run in the folder the set-up used, and its own copy must be
        // deleted afterwards.
        EXPECT_NE(runs[i][1], runs[0][1]);
        EXPECT_FALSE(fs::exists(runs[i][1]));
    }
    EXPECT_NE(runs[1][1], runs[2][1]);
    EXPECT_FALSE(fs::exists(runs[0][1]));
    EXPECT_TRUE(TempRootIsEmpty());
}

TEST_F(WordProfileTest, AFailedSetUpFailsTheConversionAndIsTriedAgainNextTime) {
    std::ofstream(dir_ + "/setup_fails") << "1";
    std::string reason;
    EXPECT_FALSE(ConvertLetter("eins.pdf", reason));
    EXPECT_EQ(reason, "LibreOffice ist mit dem Fehlercode 3 beendet worden.");
    EXPECT_FALSE(fs::exists(dir_ + "/eins.pdf"));
    // The version call alone is logged, because the failing set-up leaves no line and no
    // conversion may follow it.
    EXPECT_EQ(Runs(), std::vector<std::vector<std::string>>{{"version"}});
    EXPECT_TRUE(TempRootIsEmpty());

    fs::remove(dir_ + "/setup_fails");
    ASSERT_TRUE(ConvertLetter("eins.pdf", reason)) << reason;
    const auto runs = Runs();
    // The second try adds a set-up and a conversion. The failure is not remembered, but the
    // version is.
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[1][0], "setup");
    EXPECT_EQ(runs[2][0], "convert");
    EXPECT_TRUE(TempRootIsEmpty());
}

}  // namespace
