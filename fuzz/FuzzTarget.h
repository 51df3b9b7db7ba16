// Fuzz targets: one entry function per reader of outside input. Built with clang and libFuzzer each
// entry becomes a fuzzer program; built with the project's compiler the entries register by name, and
// the corpus replay test feeds them every input kept under fuzz/corpus/<name>/.
#pragma once

#include "framework/core/Types.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

using TFuzzEntry = int (*)(const std::uint8_t* data, std::size_t size);

std::map<std::string, TFuzzEntry>& FuzzTargets();
bool RegisterFuzzTarget(const char* name, TFuzzEntry entry);

// A folder of this process for the targets that read files; created at the first call.
AnsiString FuzzScratchFolder();
// Writes the bytes to the file (replacing it), for the readers that take a file name.
void WriteFuzzFile(const AnsiString& fileName, const std::uint8_t* data, std::size_t size);

#ifdef VD_FUZZER_BUILD
#define VD_FUZZ_TARGET(name)                                                           \
    static int FuzzEntry_##name(const std::uint8_t* data, std::size_t size);           \
    extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) \
    {                                                                                  \
        return FuzzEntry_##name(data, size);                                           \
    }                                                                                  \
    static int FuzzEntry_##name(const std::uint8_t* data, std::size_t size)
#else
#define VD_FUZZ_TARGET(name)                                                                  \
    static int FuzzEntry_##name(const std::uint8_t* data, std::size_t size);                  \
    [[maybe_unused]] static const bool FuzzRegistered_##name = RegisterFuzzTarget(#name, FuzzEntry_##name); \
    static int FuzzEntry_##name(const std::uint8_t* data, std::size_t size)
#endif
