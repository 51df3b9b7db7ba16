// The reader program run as a child: found beside the program (or where the tests name it), its answer checked.
#include "framework/system/process/ReaderProgram.h"

// Runs the reader program under bounds on time, memory and output, and sorts the result into the
// reader's output, its own refusal, or a failure that tells how the child ended or that its answer
// made no sense.
TChildLimits ReaderLimits()
{
    TChildLimits limits;
    limits.TimeoutMs = 60000;
    limits.MemoryBytes = std::size_t(1) << 30;
    limits.OutputBytes = std::size_t(128) << 20;
    return limits;
}

TReaderAnswer RunReaderProgram(const std::vector<AnsiString>& arguments, const TChildLimits& limits)
{
    TReaderAnswer answer;
    const AnsiString program = FrameworkHelperProgram(ReaderProtocol::ProgramName);
    if (program.empty()) {
        answer.Kind = TReaderAnswer::Refused;
        answer.Message = AnsiString("The reader program ") + ReaderProtocol::ProgramName +
                         " is missing: it belongs beside the program";
        return answer;
    }
    const TChildResult result = RunChildProgram(program, arguments, limits);
    std::optional<std::string> status, message;
    ReaderProtocol::TReader fields(result.Output);
    // Kind stays Failed from here on unless a whole answer is read; a non-zero exit code is a
    // failure even if output was written.
    if (!result.ExitedWith(0)) {
        answer.Message = result.Describe(limits);
    } else if (!fields.Field(status) || !status || (*status != "ok" && *status != "error")) {
        answer.Message = "gave no answer";
    } else if (*status == "error") {
        if (fields.Field(message) && message && fields.AtEnd()) {
            answer.Kind = TReaderAnswer::Refused;
            answer.Message = *message;
        } else {
            answer.Message = "gave no answer";
        }
    } else {
        answer.Kind = TReaderAnswer::Answered;
        // Cuts six bytes, two of them the letters of "ok", so that Output starts after the status
        // field.
        answer.Output = result.Output.substr(4 + 2);
    }
    return answer;
}
