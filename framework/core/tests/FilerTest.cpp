// The property filer: what an object defines is written as named, typed values and read back through the
// same definitions; hostile streams are refused without allocating what their lengths claim.
#include "framework/core/Filer.h"

#include "framework/core/SysUtils.h"
#include "framework/core/TextCodec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// A kiln program as its own stream properties: a wide name, a list of steps, a count, a flag and a block
// of bytes; the count is written only when set.
class TKilnProgram : public TPersistent {
public:
    WideString Name;
    std::vector<AnsiString> Steps;
    int Charges = 0;
    bool Steam = false;
    AnsiString Curve;

    // One set of definitions serves both directions: each property has a name, a read function, a
    // write function and a flag that says whether there is anything to write. A field whose name
    // is absent from the stream keeps the value it had before the load.
    void DefineProperties(TFiler* filer) override
    {
        filer->DefineProperty("Name", [this](TReader* r) { Name = r->ReadWideString(); },
                              [this](TWriter* w) { w->WriteWideString(Name); }, true);
        filer->DefineProperty(
            "Steps",
            [this](TReader* r) {
                // Reading replaces the steps; without this a second load into the same object
                // would append to the first one's.
                Steps.clear();
                // The values run until an end marker, which ReadListEnd then takes. Were it left
                // in the stream, the next property's name would be read from the wrong byte.
                r->ReadListBegin();
                while (!r->EndOfList())
                    Steps.push_back(r->ReadString());
                r->ReadListEnd();
            },
            [this](TWriter* w) {
                w->WriteListBegin();
                for (const AnsiString& step : Steps)
                    w->WriteString(step);
                w->WriteListEnd();
            },
            !Steps.empty());
        // A zero count is left out, so a fresh object gets it from the field's initial 0, while an
        // object that already had a count would keep the old one.
        filer->DefineProperty("Charges", [this](TReader* r) { Charges = r->ReadInteger(); },
                              [this](TWriter* w) { w->WriteInteger(Charges); }, Charges != 0);
        filer->DefineProperty("Steam", [this](TReader* r) { Steam = r->ReadBoolean(); },
                              [this](TWriter* w) { w->WriteBoolean(Steam); }, true);
        // The block arrives as a stream of its own, as long as the data, so the string is sized
        // first and then filled in place.
        filer->DefineBinaryProperty(
            "Curve", [this](TStream* s) { Curve.assign(static_cast<size_t>(s->GetSize()), '\0'); s->ReadBuffer(Curve.data(), static_cast<int>(Curve.size())); },
            [this](TStream* s) { s->WriteBuffer(Curve.data(), static_cast<int>(Curve.size())); }, !Curve.empty());
    }
};

// Copies the whole stream wherever its position was and leaves the position at the end, so a
// caller that reads on must rewind first.
AnsiString Bytes(TMemoryStream& stream)
{
    AnsiString bytes(static_cast<size_t>(stream.GetSize()), '\0');
    stream.SetPosition(0);
    stream.ReadBuffer(bytes.data(), static_cast<int>(bytes.size()));
    return bytes;
}

// Writing leaves the position at the end, hence the rewind before the reader starts. An EReadError
// passes through to the caller, and the object keeps what was read before it.
void Load(const AnsiString& bytes, TPersistent* into)
{
    TMemoryStream stream;
    stream.WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
    stream.SetPosition(0);
    TReader reader(&stream);
    reader.ReadProperties(into);
}

}  // namespace

TEST(Filer, DefinedPropertiesAreWrittenAndReadBackWhole)
{
    TKilnProgram program;
    program.Name = u"Буква 40 мм";
    // 300 characters are more than a one-byte length can count, and the empty last step must not
    // be taken for the end of the list.
    program.Steps = {"heat", AnsiString(300, 's'), ""};
    program.Charges = -40000;
    program.Steam = true;
    // The explicit length keeps the leading zero byte, at which a plain literal would end.
    program.Curve = AnsiString("\x00\x01\xFF", 3);
    TMemoryStream stream;
    TWriter writer(&stream);
    writer.WriteProperties(&program);

    TKilnProgram back;
    Load(Bytes(stream), &back);
    EXPECT_EQ(back.Name, program.Name);
    EXPECT_EQ(back.Steps, program.Steps);
    EXPECT_EQ(back.Charges, -40000);
    EXPECT_TRUE(back.Steam);
    EXPECT_EQ(back.Curve, program.Curve);

    // The values' layout: a short name, the wide-string type, a 32-bit length and UTF-16LE code units;
    // integers take the fewest bytes; what has no data is not written.
    TKilnProgram small;
    small.Name = u"Ж";
    TMemoryStream smallStream;
    TWriter smallWriter(&smallStream);
    smallWriter.WriteProperties(&small);
    // Name takes 5 bytes, its type 1, the length 4 and the one code unit 2, which makes 12; Steam
    // takes 6, its value 1 and the end marker 1, which makes 20. Steps, Charges and Curve are
    // empty or zero and so absent.
    EXPECT_EQ(Bytes(smallStream), AnsiString("\x04Name\x12\x01\x00\x00\x00\x16\x04\x05Steam\x08\x00", 20));
    // One type byte plus one, two or four bytes of value: 127 still fits one byte, 128 needs two,
    // and -32769 is just below the 16-bit range.
    struct Case { int value; size_t bytes; } cases[] = {{0, 2}, {-128, 2}, {127, 2}, {128, 3}, {-32769, 5}};
    for (const Case& c : cases) {
        TMemoryStream out;
        TWriter w(&out);
        w.WriteInteger(c.value);
        EXPECT_EQ(out.GetSize(), static_cast<Int64>(c.bytes)) << c.value;
        out.SetPosition(0);
        TReader r(&out);
        EXPECT_EQ(r.ReadInteger(), c.value);
    }
}

TEST(Filer, BrokenStreamsAreRefusedWithAReadError)
{
    // The lengths are given because the data may hold zero bytes. The wide length claims
    // 2147483647 code units with nothing behind it; the list stops after its first string, where
    // the reader still looks for another value or the end marker.
    struct Case { const char* what; AnsiString bytes; const char* message; } cases[] = {
        {"unknown property", AnsiString("\x05Owner\x06\x01x\x00", 10), "Property Owner does not exist"},
        {"wrong value type", AnsiString("\x05Steam\x06\x01x\x00", 10), "Invalid property value"},
        {"wide length past the end", AnsiString("\x04Name\x12\xFF\xFF\xFF\x7F", 10), "Stream read error"},
        {"list without its end", AnsiString("\x05Steps\x01\x06\x01x", 10), "Stream read error"},
        {"no end marker", AnsiString("\x05Steam\x09", 7), "Stream read error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TKilnProgram program;
        try {
            Load(c.bytes, &program);
            // FAIL returns from the test, so a case that raises nothing also ends the loop.
            FAIL() << "no error";
        } catch (const EReadError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

namespace {

// A node of a tree of kiln zones: each zone holds its sub-zones as nested property blocks.
class TZoneNode : public TPersistent {
public:
    std::unique_ptr<TZoneNode> Inner;
    void DefineProperties(TFiler* filer) override
    {
        filer->DefineProperty(
            "Inner",
            [this](TReader* r) {
                Inner = std::make_unique<TZoneNode>();
                // Each nested block is read by a call inside the previous one, so depth in the
                // stream becomes depth on the call stack. That is why the reader has to limit it.
                r->ReadProperties(Inner.get());
            },
            [this](TWriter* w) { w->WriteProperties(Inner.get()); }, Inner != nullptr);
        // Read only: the value is passed over whatever its type, and the false flag means there is
        // never anything to write.
        filer->DefineProperty("Extra", [](TReader* r) { r->SkipValue(); }, nullptr, false);
    }
};

}  // namespace

TEST(Filer, NestingIsBoundedForSkippedValuesListsAndNestedObjects)
{
    // Up to the limit a stream reads; one level more is refused, however deep the stream goes on.
    const auto skipped = [](int lists) {
        // The name stands in a literal of its own because E is a hex digit and would otherwise
        // join the \x05 escape. Two lists give two start markers, two end markers and the zero
        // that ends the object's properties.
        return AnsiString("\x05" "Extra") + AnsiString(static_cast<size_t>(lists), '\x01') +
               AnsiString(static_cast<size_t>(lists), '\x00') + AnsiString(1, '\0');
    };
    const auto nested = [](int blocks) {
        AnsiString bytes;
        for (int i = 0; i < blocks; ++i)
            bytes += "\x05Inner";
        // One zero ends each nested block and one more the outermost object, so a single block is
        // the name followed by two zeros.
        return bytes + AnsiString(static_cast<size_t>(blocks + 1), '\0');
    };
    TZoneNode fits;
    // The object being loaded counts as a level itself, which leaves MaxNesting - 1 for what is
    // inside it.
    EXPECT_NO_THROW(Load(skipped(TReader::MaxNesting - 1), &fits));
    EXPECT_NO_THROW(Load(nested(TReader::MaxNesting - 1), &fits));
    // The 140,000 markers have no ends at all, yet the error must be the one about depth: the
    // limit has to act before the stream runs out.
    const struct Case { const char* what; AnsiString bytes; } cases[] = {
        {"lists one past the limit", skipped(TReader::MaxNesting)},
        {"140,000 list markers", AnsiString("\x05" "Extra") + AnsiString(140000, '\x01')},
        {"objects one past the limit", nested(TReader::MaxNesting)},
        {"100,000 nested objects", nested(100000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TZoneNode root;
        try {
            Load(c.bytes, &root);
            FAIL() << "no error";
        } catch (const EReadError& e) {
            EXPECT_EQ(std::string(e.what()), "Property values nested too deeply");
        }
    }
    // The same reader lists on after a nested value is read whole.
    TMemoryStream stream;
    const AnsiString twice = AnsiString("\x01\x01\x00\x00\x01\x01\x00\x00", 8);
    stream.WriteBuffer(twice.data(), 8);
    stream.SetPosition(0);
    TReader reader(&stream);
    // Each skipped value goes two levels deep. If the reader did not give those levels back, their
    // sum would pass the limit long before the last round.
    for (int i = 0; i < 2 * TReader::MaxNesting; ++i) {
        stream.SetPosition(0);
        reader.SkipValue();
        reader.SkipValue();
    }
    EXPECT_EQ(stream.GetPosition(), 8);
}

TEST(Filer, WideTextTakesItsShortestFormAndEveryFormReadsBack)
{
    struct Case {
        int CodePage;
        WideString Text;
        AnsiString Bytes;  // what WriteCompactWideString writes
    };
    const Case cases[] = {
        {1252, u"Hrast", AnsiString("\x06\x05Hrast", 7)},
        {1252, u"Hrast \u0416", AnsiString("\x14\x08\x00\x00\x00Hrast \xD0\x96", 13)},
        {1252, u"\u0416\u0416", AnsiString("\x12\x02\x00\x00\x00\x16\x04\x16\x04", 9)},
        {1252, u"\u65E5", AnsiString("\x12\x01\x00\x00\x00\xE5\x65", 7)},
        {1252, u"", AnsiString("\x12\x00\x00\x00\x00", 5)},
        {65001, u"Hrast \u0416", AnsiString("\x06\x08Hrast \xD0\x96", 10)},
    };
    // The code page outlives the test, so it is put back after the loop.
    const int saved = GetACP();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.CodePage << " " << WideToUtf8(c.Text));
        SetAnsiCodePage(c.CodePage);
        TMemoryStream stream;
        {
            TWriter writer(&stream);
            writer.WriteCompactWideString(c.Text);
        }
        EXPECT_EQ(Bytes(stream), c.Bytes);
        stream.SetPosition(0);
        TReader reader(&stream);
        EXPECT_EQ(reader.ReadWideString(), c.Text);
    }
    SetAnsiCodePage(saved);

    // A UTF-8 value in a stream reads as the text, as 8-bit text, or is skipped; its length is checked.
    TKilnProgram program;
    // The UTF-8 length counts bytes, not characters: 3 for a two-byte letter and an x.
    Load(AnsiString("\x04Name\x14\x03\x00\x00\x00\xD0\x96x\x05Steps\x01\x14\x01\x00\x00\x00y\x00\x00", 28), &program);
    EXPECT_EQ(program.Name, u"\u0416x");
    EXPECT_EQ(program.Steps, std::vector<AnsiString>{"y"});
    TZoneNode zone;
    Load(AnsiString("\x05" "Extra\x14\x02\x00\x00\x00zz\x00", 14), &zone);
    EXPECT_THROW(Load(AnsiString("\x04Name\x14\xFF\xFF\xFF\x7F", 10), &program), EReadError);
}

TEST(Filer, FloatsComeBackBitForBitAndWholeNumbersReadAsFloats)
{
    const double values[] = {-12.75, 0.1, 1e300, -0.0, std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::denorm_min()};
    for (double value : values) {
        SCOPED_TRACE(value);
        TMemoryStream stream;
        {
            TWriter writer(&stream);
            writer.WriteFloat(value);
            writer.WriteInteger(-7);
        }
        EXPECT_EQ(stream.GetSize(), 9 + 2);
        stream.SetPosition(0);
        TReader reader(&stream);
        const double read = reader.ReadFloat();
        // Compared as bytes because -0.0 == 0.0 holds, so a lost sign would go unnoticed.
        EXPECT_EQ(std::memcmp(&read, &value, sizeof value), 0);
        EXPECT_EQ(reader.ReadFloat(), -7.0);
    }
    // A text is no number; a float is skipped whole; a float cut short is a broken stream.
    TMemoryStream text;
    {
        TWriter writer(&text);
        writer.WriteString("1.5");
        writer.WriteFloat(2.5);
        writer.WriteInteger(3);
    }
    text.SetPosition(0);
    TReader reader(&text);
    EXPECT_THROW(reader.ReadFloat(), EReadError);
    // The string takes a type byte, a length byte and three characters, so the float starts at 5.
    // The position is set outright, not left to where the failed read stopped.
    text.SetPosition(5);
    reader.SkipValue();
    EXPECT_EQ(reader.ReadInteger(), 3);
    TMemoryStream cut;
    // The float's type byte with only two of its eight bytes.
    cut.WriteBuffer("\x13\x00\x00", 3);
    cut.SetPosition(0);
    TReader cutReader(&cut);
    EXPECT_THROW(cutReader.ReadFloat(), EReadError);
}
