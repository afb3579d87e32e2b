// Parse workers that fail the fetch (helpers/fake_mailparse), each behind a script in a folder of
// its own, and what the fetch's own parse makes of mails, to compare with.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "file_bytes.h"
#include "platform/mail/mail_lib.h"
#include "platform/mail/parse_worker.h"

class FakeParseWorkers {
public:
    FakeParseWorkers() {
        char pattern[] = "/tmp/orvane-fake-workers-XXXXXX";
        if (mkdtemp(pattern)) folder_ = std::string(pattern) + "/";
        deadlineBefore_ = maillib::SetMailParseDeadline({});
    }
    ~FakeParseWorkers() {
        for (const char* how : {"silent", "reading", "oversized"}) Kill(how);
        maillib::SetMailParseWorker(ProgramTree() + "/run/bin/mailparse");
        maillib::SetMailParseDeadline(deadlineBefore_);
        std::error_code ignored;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
    }
    FakeParseWorkers(const FakeParseWorkers&) = delete;
    FakeParseWorkers& operator=(const FakeParseWorkers&) = delete;

    // Sets the worker that fails as how says (see helpers/fake_mailparse.cpp). The script notes its
    // process id, which the worker keeps, before the worker is loaded: on a busy machine the deadline
    // may kill it before the worker's own start.
    void Use(const std::string& how) {
        const std::string script = folder_ + how;
        WriteBytes(script, "#!/bin/sh\necho $$ >> '" + PidFile(how) + "'\nexec '" + ProgramTree() + "/tests/fake_mailparse' " + how + "\n");
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        maillib::SetMailParseWorker(script);
    }
    // The process ids of the workers of that kind started so far.
    std::vector<pid_t> Pids(const std::string& how) const {
        std::vector<pid_t> pids;
        std::istringstream lines(ReadBytes(PidFile(how)));
        for (long pid = 0; lines >> pid;) pids.push_back(pid_t(pid));
        return pids;
    }
    // The first worker of that kind, 0 before one has started.
    pid_t Started(const std::string& how) const {
        const std::vector<pid_t> pids = Pids(how);
        return pids.empty() ? 0 : pids.front();
    }
    // Some were started, and each has ended and is reaped: no zombie is left of it.
    bool Gone(const std::string& how) const {
        const std::vector<pid_t> pids = Pids(how);
        return !pids.empty() && std::all_of(pids.begin(), pids.end(), [](pid_t pid) { return kill(pid, 0) != 0 && errno == ESRCH; });
    }
    // For a test whose fetch waits in vain: ends its wait.
    void Kill(const std::string& how) const {
        for (pid_t pid : Pids(how)) kill(pid, SIGKILL);
    }

private:
    static std::string ProgramTree() {
        const char* tests = std::getenv("ORVANE_TEST_BIN");
        return (tests && *tests ? std::filesystem::path(tests) : std::filesystem::read_symlink("/proc/self/exe").parent_path())
                   .parent_path()
                   .string();
    }
    std::string PidFile(const std::string& how) const { return folder_ + how + ".pid"; }

    std::string folder_;
    maillib::MailParseDeadlineRule deadlineBefore_;
};

// The corpus's mails (pictures, attachments, signed, broken) and an empty one, named.
inline std::vector<maillib::FetchedMail> CorpusMails(std::vector<std::string>& names) {
    std::vector<maillib::FetchedMail> mails;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(ORVANE_SOURCE_DIR) + "/tests/fuzz/corpus/mime")) {
        names.push_back(entry.path().filename().string());
        mails.emplace_back().message.raw = ReadBytes(entry.path().string());
    }
    names.push_back("(leer)");
    mails.emplace_back();
    return mails;
}

// What the fetch's own parse makes of the mails.
inline std::vector<maillib::FetchedMail> ParsedHere(std::vector<maillib::FetchedMail> mails) {
    for (maillib::FetchedMail& mail : mails) mail.parsed = maillib::ParseMailWithOwnText(mail.message.raw, mail.mail, mail.parseError);
    return mails;
}

// Each mail parsed as the fetch's own parse has it.
inline void ExpectParsedAsHere(const std::vector<maillib::FetchedMail>& parsed, const std::vector<maillib::FetchedMail>& own,
                               const std::vector<std::string>& names) {
    ASSERT_EQ(parsed.size(), own.size());
    for (size_t i = 0; i < parsed.size(); ++i) {
        SCOPED_TRACE(names[i]);
        const maillib::ParsedMail& a = parsed[i].mail;
        const maillib::ParsedMail& b = own[i].mail;
        EXPECT_EQ(parsed[i].parsed, own[i].parsed);
        EXPECT_EQ(parsed[i].parseError, own[i].parseError);
        EXPECT_EQ(std::tie(a.fromName, a.fromAddress, a.subject, a.date, a.bodyHTML, a.bodyPLAIN),
                  std::tie(b.fromName, b.fromAddress, b.subject, b.date, b.bodyHTML, b.bodyPLAIN));
        ASSERT_EQ(a.attachments.size(), b.attachments.size());
        for (size_t k = 0; k < a.attachments.size(); ++k)
            EXPECT_EQ(std::tie(a.attachments[k].name, a.attachments[k].size), std::tie(b.attachments[k].name, b.attachments[k].size));
        ASSERT_EQ(a.inlineParts.size(), b.inlineParts.size());
        for (size_t k = 0; k < a.inlineParts.size(); ++k)
            EXPECT_EQ(std::tie(a.inlineParts[k].contentId, a.inlineParts[k].mimeType, a.inlineParts[k].bytes),
                      std::tie(b.inlineParts[k].contentId, b.inlineParts[k].mimeType, b.inlineParts[k].bytes));
    }
}
