// The child process service: a child's output and exit code come back, and a child that crashes, hangs,
// grows or floods is ended and reported, while this process goes on. The reader program refuses what it
// cannot read; its answers are tested where the grid loads Jet tables and legacy workbooks.
#include "framework/system/process/ChildProcess.h"
#include "framework/system/process/ReaderProgram.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

const AnsiString Python = "/usr/bin/python3";

TEST(ChildProcess, EveryWayAChildEndsIsReported)
{
    // Only the cases that must run out of time get a short limit: on a loaded machine the others may take
    // long to start, and must still end for their own reason.
    constexpr Cardinal Short = 2000, Long = 120000;
    TChildLimits limits;
    limits.MemoryBytes = std::size_t(100) << 20;
    limits.OutputBytes = std::size_t(1) << 20;
    struct Case {
        const char* what;
        std::vector<AnsiString> arguments;
        TChildEnd end;
        int code;
        AnsiString output;
        Cardinal timeoutMs = Long;
    } cases[] = {
        {"answers", {"-c", "import sys; sys.stdout.write('a\\0b'); sys.exit(3)"}, TChildEnd::Exited, 3, AnsiString("a\0b", 3)},
        {"crashes", {"-c", "import os; os.kill(os.getpid(), 11)"}, TChildEnd::Signalled, 11, ""},
        {"hangs", {"-c", "import time; time.sleep(600)"}, TChildEnd::TimedOut, 0, "", Short},
        {"grows", {"-c", "import time; b = b'x' * (300 << 20); time.sleep(600)"}, TChildEnd::MemoryExceeded, 0, ""},
        {"floods", {"-c", "import sys\nwhile True: sys.stdout.write('x' * 65536)"}, TChildEnd::OutputExceeded, 0, ""},
        {"closes its output and stays", {"-c", "import os, time; os.close(1); os.close(2); time.sleep(600)"},
         TChildEnd::TimedOut, 0, "", Short},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        limits.TimeoutMs = c.timeoutMs;
        const TChildResult result = RunChildProgram(Python, c.arguments, limits);
        // Outside a sanitizer build the address space is capped too, and the allocation fails in the child.
        if (c.end == TChildEnd::MemoryExceeded && result.End == TChildEnd::Exited) {
            EXPECT_NE(result.ExitCode, 0);
        } else {
            EXPECT_EQ(result.End, c.end) << result.Describe(limits) << "\n" << result.Errors;
        }
        if (c.end == TChildEnd::Exited) {
            EXPECT_EQ(result.ExitCode, c.code);
        }
        if (c.end == TChildEnd::Signalled) {
            EXPECT_EQ(result.Signal, c.code);
        }
        EXPECT_EQ(result.Output, c.output);
        EXPECT_FALSE(result.Describe(limits).empty());
    }
    // A program that does not exist is not started; nothing else runs in its place.
    EXPECT_EQ(RunChildProgram("/nonexistent/program", {}).End, TChildEnd::NotStarted);
    // The arguments reach the program as they are: no shell sees them.
    const TChildResult echoed = RunChildProgram(Python, {"-c", "import sys; print(sys.argv[1])", "$(x); `y` 'z"});
    EXPECT_EQ(echoed.Output, "$(x); `y` 'z\n");
}

TEST(ReaderProgram, AProgramWithoutTheReaderBesideItSaysItIsMissing)
{
    // This test program stands away from the reader; only the tests' setting names the reader's folder.
    const char* set = std::getenv("VAPORDECK_HELPERS");
    ASSERT_NE(set, nullptr);
    const std::string helpers = set;
    ::unsetenv("VAPORDECK_HELPERS");
    const TReaderAnswer answer = RunReaderProgram({"xls-sheets", "/nonexistent/file.xls"});
    ::setenv("VAPORDECK_HELPERS", helpers.c_str(), 1);
    EXPECT_EQ(answer.Kind, TReaderAnswer::Refused);
    EXPECT_EQ(answer.Message, "The reader program vapordeck-reader is missing: it belongs beside the program");
    EXPECT_EQ(RunReaderProgram({"xls-sheets", "/nonexistent/file.xls"}).Kind, TReaderAnswer::Refused);
}

TEST(ReaderProgram, RefusesWhatItCannotRead)
{
    // A file that is not there, and requests it does not know, are refused or fail; they never answer.
    EXPECT_EQ(RunReaderProgram({"jet-open", "/nonexistent/file.mdb"}).Kind, TReaderAnswer::Refused);
    EXPECT_EQ(RunReaderProgram({"xls-sheets", "/nonexistent/file.xls"}).Kind, TReaderAnswer::Refused);
    const TReaderAnswer unknown = RunReaderProgram({"format-disk", "/"});
    EXPECT_EQ(unknown.Kind, TReaderAnswer::Failed);
    EXPECT_EQ(unknown.Message, "ended with exit code 2");
}

}  // namespace
