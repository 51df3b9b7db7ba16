// The component stream's property filer: a writer that stores what a persistent object defines in its
// DefineProperties as named, typed values, and a reader that hands each stored value back to the object's
// own reading code. Without run-time type information nothing is streamed that an object does not define.
#pragma once

#include "framework/core/Classes.h"

#include <functional>

// The value types of the binary component stream.
enum TValueType : Byte {
    vaNull = 0, vaList = 1, vaInt8 = 2, vaInt16 = 3, vaInt32 = 4, vaString = 6, vaIdent = 7, vaFalse = 8,
    vaTrue = 9, vaBinary = 10, vaLString = 12, vaWString = 18, vaDouble = 19, vaUTF8String = 20
};

class TReader;
class TWriter;
using TReaderProc = std::function<void(TReader* reader)>;
using TWriterProc = std::function<void(TWriter* writer)>;
using TStreamProc = std::function<void(TStream* stream)>;

class TFiler : public TObject {
public:
    explicit TFiler(TStream* stream) : FStream(stream) {}
    // Reading: runs readData when name is the property being read. Writing: stores name and what writeData
    // writes when hasData.
    virtual void DefineProperty(const AnsiString& name, const TReaderProc& readData, const TWriterProc& writeData,
                                bool hasData) = 0;
    // As DefineProperty, for a block of bytes the procedures read from or write to a stream of their own.
    virtual void DefineBinaryProperty(const AnsiString& name, const TStreamProc& readData, const TStreamProc& writeData,
                                      bool hasData) = 0;
    TComponent* GetRoot() const { return FRoot; }
    void SetRoot(TComponent* value) { FRoot = value; }
    // The object written against (only what differs from it is written); none when reading.
    TPersistent* GetAncestor() const { return FAncestor; }
    void SetAncestor(TPersistent* value) { FAncestor = value; }

protected:
    TStream* FStream;
    TComponent* FRoot = nullptr;
    TPersistent* FAncestor = nullptr;
};

// A value, a list or a property name that is not what the stream holds raises EReadError
// ("Invalid property value", "Property <name> does not exist"); a stream that ends early, or whose lengths
// run past its end, raises EReadError before anything is allocated for it. Lists and property blocks
// nested deeper than MaxNesting (inside one another, counted together) raise EReadError
// ("Property values nested too deeply") before the reader goes further in, so that no stream can
// exhaust the stack of whoever reads it.
class TReader : public TFiler {
public:
    static constexpr int MaxNesting = 256;

    explicit TReader(TStream* stream) : TFiler(stream) {}
    // The component the read properties belong to (its state tells whether it is being designed).
    TComponent* GetOwner() const { return FOwner; }
    void SetOwner(TComponent* value) { FOwner = value; }

    void DefineProperty(const AnsiString& name, const TReaderProc& readData, const TWriterProc& writeData,
                        bool hasData) override;
    void DefineBinaryProperty(const AnsiString& name, const TStreamProc& readData, const TStreamProc& writeData,
                              bool hasData) override;
    // Reads properties up to the end marker, each through instance's DefineProperties.
    void ReadProperties(TPersistent* instance);
    // The name of the property being read while its DefineProperties runs (empty once it is read).
    const AnsiString& GetPropName() const { return FPropName; }

    TValueType ReadValue();
    TValueType NextValue();
    bool EndOfList() { return NextValue() == vaNull; }
    void ReadListBegin();
    void ReadListEnd();
    // An 8-bit value (short or long); a wide value in its 8-bit form.
    AnsiString ReadString();
    // A wide value; an 8-bit value widened.
    WideString ReadWideString();
    int ReadInteger();
    // A floating-point value; an integer value is taken as the number it is.
    double ReadFloat();
    bool ReadBoolean();
    AnsiString ReadIdent();
    // Reads past one value of any type, lists included.
    void SkipValue();

private:
    Byte ReadByte();
    AnsiString ReadBytes(Int64 count);
    Int64 ReadLength();
    TValueType CheckValue(TValueType found, std::initializer_list<TValueType> allowed);
    // One level further in (a list or a property block), refused past MaxNesting; Leave goes back out.
    void Enter();
    void Leave() { --FNesting; }
    TComponent* FOwner = nullptr;
    int FNesting = 0;       // lists and property blocks open at the reader's position
    AnsiString FPropName;   // the property being read; emptied once it is read
};

class TWriter : public TFiler {
public:
    explicit TWriter(TStream* stream) : TFiler(stream) {}
    void DefineProperty(const AnsiString& name, const TReaderProc& readData, const TWriterProc& writeData,
                        bool hasData) override;
    void DefineBinaryProperty(const AnsiString& name, const TStreamProc& readData, const TStreamProc& writeData,
                              bool hasData) override;
    // Writes what instance's DefineProperties defines, then the end marker.
    void WriteProperties(TPersistent* instance);

    void WriteValue(TValueType value);
    void WriteListBegin() { WriteValue(vaList); }
    void WriteListEnd() { WriteValue(vaNull); }
    // Short 8-bit strings up to 255 bytes, long ones above.
    void WriteString(const AnsiString& value);
    void WriteWideString(const WideString& value);
    // The shortest of three forms: an 8-bit string when the text's UTF-8 form is under two bytes a
    // character and equals its 8-bit form, a UTF-8 string when it is only under two bytes a character,
    // else the UTF-16 form of WriteWideString.
    void WriteCompactWideString(const WideString& value);
    // In the fewest bytes that hold it.
    void WriteInteger(int value);
    // As the 8 bytes of the double, whatever its value (infinities and NaN included).
    void WriteFloat(double value);
    void WriteBoolean(bool value) { WriteValue(value ? vaTrue : vaFalse); }
    void WriteIdent(const AnsiString& value);

private:
    void WritePropName(const AnsiString& name);
    void WriteBytes(const void* data, size_t count);
};

// A component stored and read back as a form stores and loads it. Writing: its properties (through its
// DefineProperties) and the end marker, with csWriting set meanwhile. Reading: csLoading is set, ReadState
// reads the properties (so setters can tell that the component is loading), then Loaded runs. Loaded runs
// also when reading fails, before the error goes on, so that no component is left loading for good.
void WriteComponentState(TStream* stream, TComponent* component);
void ReadComponentState(TStream* stream, TComponent* component);
