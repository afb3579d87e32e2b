// For the helper programs a test starts as a child process: every requester shown is appended to
// an output file (title, flags and text) and answered with OK, standing in for the message box, so
// that the test can read afterwards what the user would have seen.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "platform/gui/gui.h"

namespace child_output {

// Opened and closed for every entry, so that nothing is lost when the program ends abruptly.
inline void AppendToFile(const std::string& path, const std::string& text) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    const ssize_t written = write(fd, text.data(), text.size());
    (void)written;
    close(fd);
}

inline void LogRequestersAnsweringOk(const std::string& outputPath) {
    gui::SetResponder([outputPath](const gui::RequesterCall& call) {
        AppendToFile(outputPath, "TITLE:" + call.title + "\nFLAGS:" + std::to_string(call.flags) +
                                     "\nTEXT:" + call.text + "\nEND\n");
        gui::RequesterAnswer answer;
        answer.button = gui::ID_OK;
        return answer;
    });
}

}  // namespace child_output
