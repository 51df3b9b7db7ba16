// What the reader program (vapordeck-reader) writes on its standard output and how its callers read it: a
// sequence of fields, each a 4-byte little-endian length and as many bytes, or the length 0xFFFFFFFF for a
// missing value. The first field is "ok" followed by the answer, or "error" followed by the message of a
// file the reader refused. Any other output, or a reader that did not end with exit code 0, is a reader
// that failed on the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace ReaderProtocol {

// The program's name, beside the program that uses it or where the build made it.
constexpr const char* ProgramName = "vapordeck-reader";

class TWriter {
public:
    void Field(const std::string& bytes)
    {
        Length(static_cast<std::uint32_t>(bytes.size()));
        FBytes += bytes;
    }
    void Missing() { Length(0xFFFFFFFFu); }
    void Number(std::uint64_t value) { Field(std::to_string(value)); }
    // The fields of another writer, after these.
    void Append(const TWriter& other) { FBytes += other.FBytes; }
    const std::string& Bytes() const { return FBytes; }

private:
    void Length(std::uint32_t length)
    {
        for (int i = 0; i < 4; ++i)
            FBytes.push_back(static_cast<char>((length >> (8 * i)) & 0xFF));
    }
    std::string FBytes;
};

// Reads the fields in order; every call returns false once the input is broken or used up.
class TReader {
public:
    explicit TReader(const std::string& bytes) : FBytes(bytes) {}

    bool AtEnd() const { return FAt == FBytes.size(); }

    bool Field(std::optional<std::string>& value)
    {
        if (FBytes.size() - FAt < 4)
            return false;
        std::uint32_t length = 0;
        for (int i = 0; i < 4; ++i)
            length |= static_cast<std::uint32_t>(static_cast<unsigned char>(FBytes[FAt + i])) << (8 * i);
        FAt += 4;
        if (length == 0xFFFFFFFFu) {
            value.reset();
            return true;
        }
        if (FBytes.size() - FAt < length)
            return false;
        value = FBytes.substr(FAt, length);
        FAt += length;
        return true;
    }

    bool Text(std::string& value)
    {
        std::optional<std::string> field;
        if (!Field(field) || !field)
            return false;
        value = std::move(*field);
        return true;
    }

    // A count or index written with TWriter::Number, no greater than limit.
    bool Number(std::uint64_t& value, std::uint64_t limit)
    {
        std::string text;
        if (!Text(text) || text.empty() || text.size() > 19)
            return false;
        value = 0;
        for (char c : text) {
            if (c < '0' || c > '9')
                return false;
            value = value * 10 + static_cast<std::uint64_t>(c - '0');
        }
        return value <= limit;
    }

private:
    const std::string& FBytes;
    std::size_t FAt = 0;
};

}  // namespace ReaderProtocol
