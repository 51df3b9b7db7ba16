// Test helpers for the instrument controls in the component stream: store an object, read it back as a form
// loads it, list the names a stream holds, and build streams by hand.
#pragma once

#include "framework/core/Filer.h"

#include <string>
#include <vector>

namespace mvstream {

// The bytes a component is stored as (its published properties and the end marker).
inline AnsiString Store(TComponent* component)
{
    TMemoryStream stream;
    WriteComponentState(&stream, component);
    AnsiString bytes(static_cast<size_t>(stream.GetSize()), '\0');
    stream.SetPosition(0);
    if (!bytes.empty())
        stream.ReadBuffer(bytes.data(), static_cast<int>(bytes.size()));
    return bytes;
}

// The bytes a value object is stored as.
inline AnsiString StoreObject(TPersistent* object)
{
    TMemoryStream stream;
    TWriter writer(&stream);
    writer.WriteProperties(object);
    AnsiString bytes(static_cast<size_t>(stream.GetSize()), '\0');
    stream.SetPosition(0);
    if (!bytes.empty())
        stream.ReadBuffer(bytes.data(), static_cast<int>(bytes.size()));
    return bytes;
}

inline void FillStream(TMemoryStream& stream, const AnsiString& bytes)
{
    if (!bytes.empty())
        stream.WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
    stream.SetPosition(0);
}

// Reads bytes into component as a form loads it (csLoading, the properties, then Loaded).
inline void Load(const AnsiString& bytes, TComponent* component)
{
    TMemoryStream stream;
    FillStream(stream, bytes);
    ReadComponentState(&stream, component);
}

inline void LoadObject(const AnsiString& bytes, TPersistent* object)
{
    TMemoryStream stream;
    FillStream(stream, bytes);
    TReader reader(&stream);
    reader.ReadProperties(object);
}

// The property names stored, in their order.
inline std::vector<std::string> Names(const AnsiString& bytes)
{
    TMemoryStream stream;
    FillStream(stream, bytes);
    TReader reader(&stream);
    std::vector<std::string> names;
    for (;;) {
        Byte length = 0;
        stream.ReadBuffer(&length, 1);
        if (length == 0)
            break;
        std::string name(length, '\0');
        stream.ReadBuffer(name.data(), length);
        names.push_back(name);
        reader.SkipValue();
    }
    return names;
}

// Builds a stream by hand: a property name, then its value through the writer's own value writers.
class TStreamText {
public:
    TStreamText() : FWriter(&FStream) {}
    TWriter& Prop(const AnsiString& name)
    {
        const Byte length = static_cast<Byte>(name.size());
        FStream.WriteBuffer(&length, 1);
        FStream.WriteBuffer(name.data(), static_cast<int>(name.size()));
        return FWriter;
    }
    // The bytes so far with the end marker.
    AnsiString Bytes()
    {
        AnsiString bytes(static_cast<size_t>(FStream.GetSize()), '\0');
        FStream.SetPosition(0);
        if (!bytes.empty())
            FStream.ReadBuffer(bytes.data(), static_cast<int>(bytes.size()));
        FStream.SetPosition(FStream.GetSize());
        return bytes + AnsiString(1, '\0');
    }

private:
    TMemoryStream FStream;
    TWriter FWriter;
};

}  // namespace mvstream
