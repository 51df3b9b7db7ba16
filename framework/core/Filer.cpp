// The component stream's property filer: named, typed values in the binary stream format, read and
// written through each object's DefineProperties.
#include "framework/core/Filer.h"

#include "framework/core/SysUtils.h"
#include "framework/core/TextCodec.h"

#include <cstdint>
#include <cstring>

namespace {

// Reads and writes properties as a binary stream: a length byte and a name, then a type byte and
// the value's data, with a zero byte in place of the next name at the end. One DefineProperties in
// an object serves both directions: TWriter writes the properties it is offered, while TReader
// reads the one whose name matches FPropName. ReadComponentState and WriteComponentState start the
// work and set the root and the component's state flags around it. Unexpected types and lengths
// beyond the stream's end raise EReadError.
[[noreturn]] void InvalidValue() { throw EReadError("Invalid property value"); }

}  // namespace

// --- reader ------------------------------------------------------------------------------------------

Byte TReader::ReadByte()
{
    Byte value = 0;
    FStream->ReadBuffer(&value, 1);
    return value;
}

AnsiString TReader::ReadBytes(Int64 count)
{
    // A length beyond what is left is a broken stream, not a reason to allocate.
    if (count < 0 || count > FStream->GetSize() - FStream->GetPosition())
        throw EReadError("Stream read error");
    AnsiString bytes(static_cast<size_t>(count), '\0');
    if (count > 0)
        FStream->ReadBuffer(bytes.data(), static_cast<int>(count));
    return bytes;
}

// The unsigned 32-bit length is widened to Int64, so a large one does not turn negative and can be
// doubled for wide text without overflow.
Int64 TReader::ReadLength()
{
    std::uint32_t length = 0;
    FStream->ReadBuffer(&length, 4);
    return static_cast<Int64>(length);
}

TValueType TReader::ReadValue() { return static_cast<TValueType>(ReadByte()); }

// Looks at the type byte and steps back over it, so the stream must be able to seek.
TValueType TReader::NextValue()
{
    const TValueType value = ReadValue();
    FStream->Seek(-1, soCurrent);
    return value;
}

// Returns the type unchanged so that callers can switch on it; a type outside the list ends in
// InvalidValue, which does not return.
TValueType TReader::CheckValue(TValueType found, std::initializer_list<TValueType> allowed)
{
    for (TValueType type : allowed)
        if (found == type)
            return found;
    InvalidValue();
}

// Bounds the recursion of SkipValue and of objects read inside objects, so a deeply nested stream
// ends in an error instead of exhausting the stack.
void TReader::Enter()
{
    if (FNesting >= MaxNesting)
        throw EReadError("Property values nested too deeply");
    ++FNesting;
}

void TReader::ReadListBegin()
{
    CheckValue(ReadValue(), {vaList});
    Enter();
}

void TReader::ReadListEnd()
{
    CheckValue(ReadValue(), {vaNull});
    if (FNesting > 0)
        Leave();
}

AnsiString TReader::ReadString()
{
    switch (CheckValue(ReadValue(), {vaString, vaLString, vaWString, vaUTF8String})) {
    case vaString: return ReadBytes(ReadByte());
    case vaLString: return ReadBytes(ReadLength());
    default: {
        // The type byte is put back because ReadWideString reads it again. The two methods call
        // each other but cannot loop, as each hands over just the kinds the other decodes itself.
        FStream->Seek(-1, soCurrent);
        return WideToAnsi(ReadWideString());
    }
    }
}

WideString TReader::ReadWideString()
{
    const TValueType type = CheckValue(NextValue(), {vaString, vaLString, vaWString, vaUTF8String});
    if (type == vaString || type == vaLString)
        return AnsiToWide(ReadString());
    ReadValue();
    if (type == vaUTF8String)
        return Utf8ToWide(ReadBytes(ReadLength()));
    // The length counts 16-bit units, so twice as many bytes follow. ReadBytes checks that they
    // are there before the text is allocated.
    const Int64 length = ReadLength();
    const AnsiString bytes = ReadBytes(length * 2);
    WideString text(static_cast<size_t>(length), u'\0');
    // Units are stored low byte first: the bytes 41 00 (hex) give the letter A. The casts to Byte
    // keep a high byte value from being sign-extended into the other half.
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<WideChar>(static_cast<Byte>(bytes[2 * i]) | (static_cast<Byte>(bytes[2 * i + 1]) << 8));
    return text;
}

int TReader::ReadInteger()
{
    switch (CheckValue(ReadValue(), {vaInt8, vaInt16, vaInt32})) {
    // The signed cast restores negative values: the byte 0xFF reads as -1.
    case vaInt8: return static_cast<std::int8_t>(ReadByte());
    case vaInt16: {
        std::int16_t value = 0;
        FStream->ReadBuffer(&value, 2);
        return value;
    }
    default: {
        std::int32_t value = 0;
        FStream->ReadBuffer(&value, 4);
        return value;
    }
    }
}

// Integers are accepted where a float is expected. The type is peeked at first, so ReadInteger
// still finds its type byte.
double TReader::ReadFloat()
{
    if (NextValue() != vaDouble)
        return ReadInteger();
    ReadValue();
    double value = 0;
    FStream->ReadBuffer(&value, 8);
    return value;
}

bool TReader::ReadBoolean() { return CheckValue(ReadValue(), {vaTrue, vaFalse}) == vaTrue; }

// False and True have value types of their own, so they are turned back into the words that
// WriteIdent was given.
AnsiString TReader::ReadIdent()
{
    switch (CheckValue(ReadValue(), {vaIdent, vaFalse, vaTrue})) {
    case vaIdent: return ReadBytes(ReadByte());
    case vaFalse: return "False";
    default: return "True";
    }
}

// Moves past one value of whatever type by reading and dropping its data, so that ReadBytes still
// checks the lengths. A list is skipped entry by entry, by recursion.
void TReader::SkipValue()
{
    switch (ReadValue()) {
    case vaNull:
    case vaFalse:
    case vaTrue: return;
    case vaList:
        Enter();
        while (!EndOfList())
            SkipValue();
        ReadListEnd();
        return;
    case vaInt8: ReadBytes(1); return;
    case vaInt16: ReadBytes(2); return;
    case vaInt32: ReadBytes(4); return;
    case vaDouble: ReadBytes(8); return;
    case vaString:
    case vaIdent: ReadBytes(ReadByte()); return;
    case vaBinary:
    case vaLString: ReadBytes(ReadLength()); return;
    case vaWString: ReadBytes(ReadLength() * 2); return;
    case vaUTF8String: ReadBytes(ReadLength()); return;
    default: InvalidValue();
    }
}

// Clearing FPropName marks the property as taken; ReadProperties treats a name still set after
// DefineProperties as unknown. The hasData flag concerns writing and is ignored here.
void TReader::DefineProperty(const AnsiString& name, const TReaderProc& readData, const TWriterProc&, bool)
{
    if (!FPropName.empty() && name == FPropName && readData) {
        readData(this);
        FPropName.clear();
    }
}

void TReader::DefineBinaryProperty(const AnsiString& name, const TStreamProc& readData, const TStreamProc&, bool)
{
    if (FPropName.empty() || name != FPropName || !readData)
        return;
    CheckValue(ReadValue(), {vaBinary});
    const AnsiString bytes = ReadBytes(ReadLength());
    // The handler gets the block in a stream of its own, so however much it reads, the main stream
    // already stands behind the value.
    TMemoryStream block;
    block.WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
    block.SetPosition(0);
    readData(&block);
    FPropName.clear();
}

// Offers the whole set of properties once for each name in the stream, so the stored order need
// not match the order in DefineProperties. The loop also consumes the zero byte that ends the
// object.
void TReader::ReadProperties(TPersistent* instance)
{
    // An object read inside a property's value is one level further in.
    Enter();
    for (Byte length = ReadByte(); length != 0; length = ReadByte()) {
        FPropName = ReadBytes(length);
        // Kept for the error message, since FPropName is cleared before the throw.
        const AnsiString name = FPropName;
        instance->DefineProperties(this);
        if (!FPropName.empty()) {
            FPropName.clear();
            throw EReadError("Property " + name + " does not exist");
        }
    }
    Leave();
}

// --- writer ------------------------------------------------------------------------------------------

void TWriter::WriteBytes(const void* data, size_t count)
{
    if (count > 0)
        FStream->WriteBuffer(data, static_cast<int>(count));
}

void TWriter::WriteValue(TValueType value)
{
    const Byte byte = value;
    WriteBytes(&byte, 1);
}

// The length takes one byte, hence the limit of 255. An empty name is refused because its zero
// length would read as the end of the properties.
void TWriter::WritePropName(const AnsiString& name)
{
    if (name.empty() || name.size() > 255)
        throw EWriteError("Invalid property name");
    const Byte length = static_cast<Byte>(name.size());
    WriteBytes(&length, 1);
    WriteBytes(name.data(), name.size());
}

// Up to 255 bytes the length fits one byte; from 256 on, the long form with a four-byte length is
// used.
void TWriter::WriteString(const AnsiString& value)
{
    if (value.size() <= 255) {
        WriteValue(vaString);
        const Byte length = static_cast<Byte>(value.size());
        WriteBytes(&length, 1);
    } else {
        WriteValue(vaLString);
        const std::uint32_t length = static_cast<std::uint32_t>(value.size());
        WriteBytes(&length, 4);
    }
    WriteBytes(value.data(), value.size());
}

void TWriter::WriteWideString(const WideString& value)
{
    WriteValue(vaWString);
    const std::uint32_t length = static_cast<std::uint32_t>(value.size());
    WriteBytes(&length, 4);
    for (WideChar c : value) {
        const Byte bytes[2] = {static_cast<Byte>(c & 0xFF), static_cast<Byte>(c >> 8)};
        WriteBytes(bytes, 2);
    }
}

// Picks among three forms by size. UTF-8 that is no shorter than two bytes a unit brings nothing,
// so the wide form is written, for empty text too. Text whose UTF-8 equals its ANSI bytes becomes
// a plain string. Ten ASCII letters and one two-byte letter take 12 bytes instead of 22 and, if
// the ANSI bytes differ, go out as vaUTF8String.
void TWriter::WriteCompactWideString(const WideString& value)
{
    const AnsiString utf8 = WideToUtf8(value);
    if (utf8.size() >= 2 * value.size()) {
        WriteWideString(value);
        return;
    }
    if (utf8 == WideToAnsi(value)) {
        WriteString(utf8);
        return;
    }
    WriteValue(vaUTF8String);
    const std::uint32_t length = static_cast<std::uint32_t>(utf8.size());
    WriteBytes(&length, 4);
    WriteBytes(utf8.data(), utf8.size());
}

// Uses the smallest type that holds the value: 127 takes one byte of data, 128 takes two and 40000
// takes four. ReadInteger accepts the three alike.
void TWriter::WriteInteger(int value)
{
    if (value >= -128 && value <= 127) {
        WriteValue(vaInt8);
        const std::int8_t small = static_cast<std::int8_t>(value);
        WriteBytes(&small, 1);
    } else if (value >= -32768 && value <= 32767) {
        WriteValue(vaInt16);
        const std::int16_t middle = static_cast<std::int16_t>(value);
        WriteBytes(&middle, 2);
    } else {
        WriteValue(vaInt32);
        const std::int32_t large = value;
        WriteBytes(&large, 4);
    }
}

void TWriter::WriteFloat(double value)
{
    WriteValue(vaDouble);
    WriteBytes(&value, 8);
}

void TWriter::WriteIdent(const AnsiString& value)
{
    if (value == "False" || value == "True") {
        WriteBoolean(value == "True");
        return;
    }
    // Checked before the type byte goes out, so a refused value leaves no half-written one behind.
    if (value.size() > 255)
        throw EWriteError("Invalid property value");
    WriteValue(vaIdent);
    const Byte length = static_cast<Byte>(value.size());
    WriteBytes(&length, 1);
    WriteBytes(value.data(), value.size());
}

// A property without data leaves no trace in the stream, so its read handler is not called when
// the stream is read back.
void TWriter::DefineProperty(const AnsiString& name, const TReaderProc&, const TWriterProc& writeData, bool hasData)
{
    if (!hasData || !writeData)
        return;
    WritePropName(name);
    writeData(this);
}

void TWriter::DefineBinaryProperty(const AnsiString& name, const TStreamProc&, const TStreamProc& writeData, bool hasData)
{
    if (!hasData || !writeData)
        return;
    // The data is collected first because its length stands before it in the stream. If the
    // handler throws, not even the property's name has been written.
    TMemoryStream block;
    writeData(&block);
    WritePropName(name);
    WriteValue(vaBinary);
    const std::uint32_t length = static_cast<std::uint32_t>(block.GetSize());
    WriteBytes(&length, 4);
    block.SetPosition(0);
    AnsiString bytes(length, '\0');
    if (length > 0)
        block.ReadBuffer(bytes.data(), static_cast<int>(length));
    WriteBytes(bytes.data(), bytes.size());
}

void TWriter::WriteProperties(TPersistent* instance)
{
    instance->DefineProperties(this);
    // This byte stands where the next name's length would be; ReadProperties stops there because
    // it reads as zero.
    WriteValue(vaNull);
}

// --- components ---------------------------------------------------------------------------------------

void TComponent::ReadState(TReader* reader)
{
    // The reader may be in the middle of another component, so its owner is remembered and put
    // back on both ways out.
    TComponent* const previousOwner = reader->GetOwner();
    reader->SetOwner(this);
    IncludeComponentState(csReading);
    try {
        reader->ReadProperties(this);
    } catch (...) {
        ExcludeComponentState(csReading);
        reader->SetOwner(previousOwner);
        throw;
    }
    ExcludeComponentState(csReading);
    reader->SetOwner(previousOwner);
}

// Writes just the component's properties, with no class name or header, so the reading side must
// already hold a component to fill. csWriting is cleared on failure too.
void WriteComponentState(TStream* stream, TComponent* component)
{
    TWriter writer(stream);
    writer.SetRoot(component);
    component->IncludeComponentState(csWriting);
    try {
        writer.WriteProperties(component);
    } catch (...) {
        component->ExcludeComponentState(csWriting);
        throw;
    }
    component->ExcludeComponentState(csWriting);
}

void ReadComponentState(TStream* stream, TComponent* component)
{
    TReader reader(stream);
    reader.SetRoot(component);
    component->IncludeComponentState(csLoading);
    try {
        component->ReadState(&reader);
    } catch (...) {
        // The error that stopped the reading is the one to report, not one of Loaded's.
        try {
            component->Loaded();
        } catch (...) {
        }
        // Loaded may have failed part way, so the flag is cleared here and the component does not
        // stay marked as loading.
        component->ExcludeComponentState(csLoading);
        throw;
    }
    component->Loaded();
}
