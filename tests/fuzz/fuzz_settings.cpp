// The program's own text files in the data folder: "settings.txt" and "menubar.dat". What is written
// back from them must read back the same.
#include <cstdint>
#include <fstream>
#include <string>

#include "app/toolbar_config.h"
#include "core/settings.h"
#include "fuzz_support.h"

namespace {

// A key that a settings line can carry: the parser would read a leading ';' or '[', an '=' or a line
// end in it differently.
bool Writable(const std::string& key) {
    return !key.empty() && key[0] != ';' && key[0] != '[' && key.find_first_of("=\r\n") == std::string::npos;
}

void Settings(const std::string& bytes) {
    const SettingLines lines = ParseSettings(bytes);
    SettingLines kept;
    std::string written = "\xEF\xBB\xBF\r\n";
    for (const auto& [key, value] : lines) {
        FUZZ_CHECK(value.find_first_of("\r\n") == std::string::npos);
        if (!Writable(key)) continue;
        kept.emplace_back(key, value);
        written += key + " = " + value + "\r\n";
    }
    FUZZ_CHECK(ParseSettings(written) == kept);
}

void Menubar(const uint8_t* data, size_t size) {
    FuzzWriteFile("menubar.dat", data, size);
    LoadToolbarConfig();
    const std::string content = ToolbarConfigFileContent();
    FuzzWriteFile("menubar.dat", content.data(), content.size());
    LoadToolbarConfig();
    FUZZ_CHECK(ToolbarConfigFileContent() == content);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    gDataDir = FuzzFolder() + "/";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Settings(std::string(reinterpret_cast<const char*>(data), size));
    Menubar(data, size);
    return 0;
}
