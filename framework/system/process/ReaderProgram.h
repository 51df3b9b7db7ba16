// Runs the framework's reader program (framework/system/reader) on a file from outside and hands back its
// answer. A reader that crashes, hangs or grows past its bounds on a damaged file is a failure with a
// message, never the end of the calling program.
#pragma once

#include "framework/system/process/ChildProcess.h"
#include "framework/system/reader/ReaderProtocol.h"

#include <vector>

struct TReaderAnswer {
    enum TKind { Answered, Refused, Failed } Kind = Failed;
    // Refused: the reader's reason (or that the reader program is missing); Failed: how the reader ended
    // ("crashed (signal 11)").
    AnsiString Message;
    // Answered: the whole output; read it with ReaderProtocol::TReader after the "ok" field.
    AnsiString Output;
};

// The reader's time and memory bounds for one file.
TChildLimits ReaderLimits();
TReaderAnswer RunReaderProgram(const std::vector<AnsiString>& arguments, const TChildLimits& limits = ReaderLimits());
