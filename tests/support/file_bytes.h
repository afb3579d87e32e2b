// A file's bytes as they stand, for tests that check what the program wrote or hand it a fixture.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

// "" when the file cannot be read.
inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Replaces the file with exactly these bytes.
inline void WriteBytes(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
