#pragma once

#include <cstdio>
#include <memory>
#include <string>

// A C file that closes itself; the codecs stream through these.
struct ZVFileCloser {
    void operator()(std::FILE* file) const {
        if (file) std::fclose(file);
    }
};
using ZVFileHandle = std::unique_ptr<std::FILE, ZVFileCloser>;

inline ZVFileHandle openFile(const std::string& path, const char* mode) {
    return ZVFileHandle(std::fopen(path.c_str(), mode));
}
