// Shared helpers of the kit's tests: a fixed ANSI code page and a scratch folder per test.
#pragma once

#include "framework/core/TextCodec.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

// Selects an ANSI code page for one test and restores the previous one afterwards.
class TAnsiCodePageScope {
public:
    explicit TAnsiCodePageScope(int codePage) : FPrevious(GetACP()) { SetAnsiCodePage(codePage); }
    ~TAnsiCodePageScope() { SetAnsiCodePage(FPrevious); }
    TAnsiCodePageScope(const TAnsiCodePageScope&) = delete;
    TAnsiCodePageScope& operator=(const TAnsiCodePageScope&) = delete;

private:
    int FPrevious;
};

// A fresh folder under the system's temporary folder, removed with the scope.
class TScratchFolder {
public:
    TScratchFolder()
    {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        FPath = std::filesystem::temp_directory_path() /
                ("ukt-" + std::to_string(::getpid()) + "-" + std::string(info->test_suite_name()) + "-" + info->name() + "-" +
                 std::to_string(Counter()++));
        std::filesystem::remove_all(FPath);
        std::filesystem::create_directories(FPath);
    }
    ~TScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::permissions(FPath, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(FPath, ignored);
    }

    std::string Path(const std::string& name = "") const { return (FPath / name).string(); }
    WideString WidePath(const std::string& name = "") const { return Utf8ToWide(Path(name)); }

    void Write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream out(Path(name), std::ios::binary);
        out << bytes;
    }
    std::string Read(const std::string& name) const
    {
        std::ifstream in(Path(name), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

private:
    static int& Counter()
    {
        static int counter = 0;
        return counter;
    }
    std::filesystem::path FPath;
};

inline std::string Bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s.push_back(static_cast<char>(v));
    return s;
}
