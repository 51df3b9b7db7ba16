// One value as it crosses the data layer: a field's content, a parameter, a key handed to Locate or
// Lookup. It knows null, integers, floating point, text, booleans and date-times.
#pragma once

#include "framework/core/Types.h"

#include <vector>

// The column and field types the data layer knows.
enum TFieldType {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftDateTime,
    ftAutoInc,
    ftMemo,
    ftWideString,
    ftLargeint,
    // A structured value whose members are fields of their own, and a row of elements.
    ftADT,
    ftArray,
};

enum class TDbValueKind { Null, Integer, Float, Text, Boolean, DateTime };

class TDbValue {
public:
    TDbValue() = default;
    TDbValue(int value) : FKind(TDbValueKind::Integer), FInteger(value) {}
    TDbValue(unsigned value) : FKind(TDbValueKind::Integer), FInteger(value) {}
    TDbValue(long value) : FKind(TDbValueKind::Integer), FInteger(value) {}
    TDbValue(long long value) : FKind(TDbValueKind::Integer), FInteger(value) {}
    TDbValue(unsigned long value) : FKind(TDbValueKind::Integer), FInteger(static_cast<Int64>(value)) {}
    TDbValue(unsigned long long value) : FKind(TDbValueKind::Integer), FInteger(static_cast<Int64>(value)) {}
    TDbValue(short value) : FKind(TDbValueKind::Integer), FInteger(value) {}
    TDbValue(unsigned short value) : FKind(TDbValueKind::Integer), FInteger(value) {}
    TDbValue(double value) : FKind(TDbValueKind::Float), FFloat(value) {}
    // A single is taken as the double of its shortest decimal text (23.4f is 23.4, not
    // 23.399999618530273), so readings stored from single-precision values print as they were read.
    TDbValue(float value);
    TDbValue(bool value) : FKind(TDbValueKind::Boolean), FInteger(value ? 1 : 0) {}
    // Text in the process ANSI code page. A value keeps its text as UTF-8, the database's form, so a
    // text made wide (Wide) keeps every character whatever the ANSI code page is.
    TDbValue(const char* value) : TDbValue(AnsiString(value)) {}
    TDbValue(const AnsiString& value);
    static TDbValue Wide(const WideString& value);
    // Text as the database holds it (UTF-8 bytes, taken as they are).
    static TDbValue Utf8(AnsiString value);

    // A TDateTime is a double, so a date-time value has to be asked for by name.
    static TDbValue DateTime(TDateTime value);
    static TDbValue Null() { return TDbValue(); }

    TDbValueKind Kind() const { return FKind; }
    bool IsNull() const { return FKind == TDbValueKind::Null; }

    // Conversions raise EConvertError with the offending text; a null converts to 0, "" or false.
    Int64 AsInteger() const;
    double AsFloat() const;
    bool AsBoolean() const;
    // Text in the process ANSI code page (characters the page cannot hold become '?').
    AnsiString AsString() const;
    // Text in UTF-16, and in the database's UTF-8; other kinds as their AsString text.
    WideString AsWideString() const;
    AnsiString AsUtf8() const;
    // Text is read in the database's ISO form (see DateTimeToIsoText); numbers as days since 1899-12-30.
    TDateTime AsDateTime() const;

    // Same kind and same content (integers and booleans compare by number, texts character by character).
    friend bool operator==(const TDbValue& a, const TDbValue& b);

private:
    TDbValueKind FKind = TDbValueKind::Null;
    Int64 FInteger = 0;
    double FFloat = 0.0;
    AnsiString FText;
};

using TDbValues = std::vector<TDbValue>;
