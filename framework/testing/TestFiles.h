// Files for tests: a scratch folder of the test's own, removed with the object, and whole files read and
// written as bytes.
#pragma once

#include "framework/core/SysUtils.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

class TScratchFolder {
public:
    explicit TScratchFolder(const char* prefix = "vd-test-")
    {
        std::random_device random;
        FPath = std::filesystem::temp_directory_path() / (prefix + std::to_string(random()));
        std::filesystem::create_directories(FPath);
    }
    ~TScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(FPath, ignored);
    }
    TScratchFolder(const TScratchFolder&) = delete;
    TScratchFolder& operator=(const TScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return FPath; }
    AnsiString File(const char* name) const { return (FPath / name).string(); }

private:
    std::filesystem::path FPath;
};

// The whole file; empty when it cannot be read.
inline AnsiString ReadBytes(const AnsiString& fileName)
{
    std::ifstream in(fileName, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void WriteBytes(const AnsiString& fileName, const AnsiString& bytes)
{
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    out << bytes;
}
