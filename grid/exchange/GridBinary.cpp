// The binary cell format: a sequence of small records, each in the component-stream form
//   "TPF0" ShortString(class) ShortString("") {ShortString(property) value}* 00 00
// with values tagged by kind (integers in the smallest width that holds them, booleans, strings,
// identifiers, sets, 10-byte extended floats, binary data, string lists). A header record gives the
// rectangle's size, widths and heights; a record per stored cell follows, then its properties and graphic.
// A load parses the whole stream into a plan, checks it, and only then touches the grid.
#include "framework/controls/Clipbrd.h"
#include "framework/core/Classes.h"
#include "framework/core/MathUtils.h"
#include "grid/core/Rudiviz.h"
#include "grid/exchange/ExchangeIO.h"
#include "grid/exchange/SaveRange.h"
#include "grid/support/Gxobj.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string_view>
#include <vector>

namespace {

// Value tags of the encoding.
enum : Byte {
    // The writer puts one of these bytes before each value and TRecordReader::Value switches on
    // it, so the numbers are part of the stored format: renumbering one makes streams already
    // saved unreadable. The reader refuses vaNull, which frees the zero byte to end a list.
    vaNull = 0, vaList = 1, vaInt8 = 2, vaInt16 = 3, vaInt32 = 4, vaExtended = 5, vaString = 6, vaIdent = 7,
    vaFalse = 8, vaTrue = 9, vaBinary = 10, vaSet = 11, vaLString = 12
};

// The array is five bytes long, with its closing zero. Begin appends it as a C string and Read
// compares four bytes by an explicit length, so the zero never reaches the stream or the
// comparison.
constexpr char Signature[] = "TPF0";
// Counts beyond these mark a stream as damaged. No record class has more than 23 properties, nor a set
// more than 4 elements: a record that repeats them over and over would make a plan many times the
// stream's size.
constexpr long long MaxBinCells = MaxLoadCellCount;
// Read tests this before it adds a property, so a record of 64 properties passes and the 65th is
// refused. The set limit works the same way in Value.
constexpr size_t MaxRecordProps = 64;
constexpr size_t MaxSetElements = 64;

// In this table and those below, a name's position is the value of its enumerator: IdentIndex
// returns the position, which is cast to the enum, and IdentName indexes with the enum's value. An
// enum that gains or reorders members needs the same change here, while the spelling must stay
// because it is what streams hold.
constexpr const char* AlignmentNames[] = {"taLeftJustify", "taRightJustify", "taCenter"};
constexpr const char* VAlignmentNames[] = {"vtaTop", "vtaCenter", "vtaBottom"};
constexpr const char* BrushStyleNames[] = {"bsSolid", "bsClear", "bsHorizontal", "bsVertical",
                                           "bsFDiagonal", "bsBDiagonal", "bsCross", "bsDiagCross"};
// SaveRectToBinStream also indexes this table directly, with its loop from fsBold to fsStrikeOut,
// so it needs an entry for each style in that range.
constexpr const char* FontStyleNames[] = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};
constexpr const char* EditorNames[] = {
    "edNormal", "edSpinEdit", "edComboEdit", "edComboList", "edEditBtn", "edCheckBox", "edDateEdit",
    "edDateEditUpDown", "edTimeEdit", "edButton", "edDataCheckBox", "edNumeric", "edPositiveNumeric", "edFloat",
    "edCapital", "edMixedCase", "edPassword", "edUnitEditBtn", "edLowerCase", "edUpperCase", "edFloatSpinEdit",
    "edTimeSpinEdit", "edDateSpinEdit", "edNumericEditBtn", "edFloatEditBtn", "edCustom", "edRichEdit", "edNone",
    "edUniEditBtn", "edUniComboEdit", "edUniComboList", "edUniEdit", "edUniMemo"};
constexpr const char* CellTypeNames[] = {
    "ctBitmap", "ctIcon", "ctNone", "ctImageList", "ctCheckBox", "ctDataCheckBox", "ctRotated", "ctDataImage",
    "ctNode", "ctRadio", "ctEmpty", "ctImages", "ctPicture", "ctFilePicture", "ctValue", "ctProgress",
    "ctComment", "ctButton", "ctBitButton", "ctVirtCheckBox", "ctRowCheckBox", "ctProgressPie", "ctSummary",
    "ctRangeIndicator"};
// These names share their prefix with the value tags above but have nothing to do with them: they
// are cell alignments, stored as identifier text.
constexpr const char* CellVAlignNames[] = {"vaTop", "vaBottom", "vaCenter", "vaUnderText", "vaAboveText", "vaFull"};
constexpr const char* CellHAlignNames[] = {"haLeft", "haRight", "haCenter", "haBeforeText", "haAfterText", "haFull"};

// Turns a stored name into its position in the table by a linear search. N comes from the array
// itself, so a longer table needs no change here. A name that is not in the table raises, which
// refuses the stream while it is still being parsed.
template <size_t N> int IdentIndex(const char* const (&names)[N], const AnsiString& ident)
{
    for (size_t i = 0; i < N; ++i)
        if (ident == names[i])
            return static_cast<int>(i);
    throw EReadError("Invalid property value: " + ident);
}

// The inverse of IdentIndex for the writer. A value outside the table gives the first name, so
// what is written can be read back: value 7 with the three alignment names gives "taLeftJustify".
template <size_t N> const char* IdentName(const char* const (&names)[N], int value)
{
    return value >= 0 && static_cast<size_t>(value) < N ? names[value] : names[0];
}

// The writer named in a header: the grid's window handle mixed with a number of this process, so that a
// grid of another program with the same handle never counts as the grid a paste came from.
std::int32_t WriterId(HWND handle)
{
    // Drawn once, at the first call, and kept for the life of the process: the id stored by a copy
    // and the one worked out at a paste must come from the same number to compare equal.
    static const std::uint32_t processSalt = std::random_device()();
    // Multiplying by an odd number and then XORing are both reversible in 32 bits, so two handles
    // that differ in their low 32 bits cannot get the same id within one process.
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(handle) * 2654435761u) ^ processSalt);
}

// Whether the graphic kind holds an object that a record after the graphic carries.
bool HoldsObject(TCellType type)
{
    // This list must agree with the switch that ends SaveRectToBinStream and with the cases of
    // ReadGraphicObject. ParseBinary reads one more record when this returns true; a kind handled
    // on one side only would make it take the next cell's record for the object, or the object for
    // a cell.
    return type == ctBitmap || type == ctBitButton || type == ctIcon || type == ctRadio || type == ctImages ||
           type == ctPicture || type == ctFilePicture;
}

// ---- the 10-byte extended float ----

void PutExtended(AnsiString& out, double value)
{
    // Layout: eight mantissa bytes, lowest first, then fifteen bits of exponent with the sign in
    // the top bit of the last byte. Zero leaves mantissa and exponent at zero.
    Byte bytes[10] = {};
    // Taken before fabs drops the sign, and by signbit rather than a comparison, so that negative
    // zero keeps its sign too.
    const bool negative = std::signbit(value);
    value = std::fabs(value);
    unsigned exponent = 0;
    std::uint64_t mantissa = 0;
    if (std::isnan(value)) {
        exponent = 0x7FFF;
        mantissa = 0xC000000000000000ULL;
    } else if (std::isinf(value)) {
        exponent = 0x7FFF;
        mantissa = 0x8000000000000000ULL;
    } else if (value != 0) {
        int e = 0;
        // The mantissa keeps its leading one as a real bit, so m is scaled by 2^64 and the
        // exponent lowered by one. For 1.0, m is 0.5 and e is 1: the mantissa is 2^63 and the
        // exponent 16383, giving seven zero bytes, then 80 FF 3F. For -2.5, m is 0.625 and e is 2:
        // the mantissa starts with A0, the exponent is 16384 and the last byte is C0. A double has
        // 53 significant bits, so nothing is rounded.
        const double m = std::frexp(value, &e);   // value = m * 2^e, 0.5 <= m < 1
        mantissa = static_cast<std::uint64_t>(std::ldexp(m, 64));
        exponent = static_cast<unsigned>(e - 1 + 16383);
    }
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<Byte>(mantissa >> (8 * i));
    bytes[8] = static_cast<Byte>(exponent & 0xFF);
    bytes[9] = static_cast<Byte>(((exponent >> 8) & 0x7F) | (negative ? 0x80 : 0));
    out.append(reinterpret_cast<const char*>(bytes), 10);
}

// Reads the ten bytes PutExtended writes; the caller must have made sure that ten are there, as
// Take(10) does.
double GetExtended(const Byte* bytes)
{
    std::uint64_t mantissa = 0;
    for (int i = 7; i >= 0; --i)
        mantissa = (mantissa << 8) | bytes[i];
    const int exponent = bytes[8] | ((bytes[9] & 0x7F) << 8);
    const bool negative = (bytes[9] & 0x80) != 0;
    double value;
    // The top exponent stands for infinity and NaN. The shift drops the leading one, so 80 00...
    // becomes zero and reads as infinity, while C0 00... leaves a bit and reads as NaN. Otherwise
    // the mantissa is taken as a whole number, hence the further 63: 2^63 with exponent 16383
    // gives 2^63 * 2^-63 = 1. A mantissa of more than 53 significant bits is rounded to a double.
    if (exponent == 0x7FFF)
        value = (mantissa << 1) != 0 ? std::nan("") : HUGE_VAL;
    else
        value = std::ldexp(static_cast<double>(mantissa), exponent - 16383 - 63);
    return negative ? -value : value;
}

// ---- writing ----

class TRecordWriter {
public:
    // Appends to the caller's string, which must outlive the writer. Each record needs Begin, then
    // its properties, then End; nothing here checks that order, and a property written outside a
    // record makes the stream unreadable.
    explicit TRecordWriter(AnsiString& out) : FOut(out) {}

    // The second short string is the component's name, left empty; Read takes it and drops it.
    void Begin(const char* className)
    {
        FOut += Signature;
        Short(className);
        Short("");
    }
    // The first zero is an empty property name, which ends the property loop in Read. The second
    // says that no child components follow, and Read refuses anything else there.
    void End() { FOut.append(2, '\0'); }

    void Int(const char* name, long long value)
    {
        Short(name);
        RawInt(value);
    }
    void Bool(const char* name, bool value)
    {
        Short(name);
        FOut.push_back(static_cast<char>(value ? vaTrue : vaFalse));
    }
    // Empty strings are not written.
    void Str(const char* name, const AnsiString& value)
    {
        // Leaving the property out loses nothing, because the text fields the reader fills start
        // out empty. A cell that has properties but no text relies on this.
        if (value.empty())
            return;
        Short(name);
        RawStr(value);
    }
    void Ident(const char* name, const char* ident)
    {
        Short(name);
        FOut.push_back(static_cast<char>(vaIdent));
        Short(ident);
    }
    // A colour by its name where it has one, else as a number.
    void Color(const char* name, TColor value)
    {
        // The name is tried first; AsColor accepts either form, so the reader does not depend on
        // which one was chosen.
        AnsiString ident;
        if (ColorToIdent(static_cast<Integer>(value), ident)) {
            Ident(name, ident.c_str());
            return;
        }
        Int(name, static_cast<Integer>(value));
    }
    // The elements follow each other as short strings and an empty one ends the set, so an element
    // must not be empty itself.
    void Set(const char* name, const std::vector<const char*>& elements)
    {
        Short(name);
        FOut.push_back(static_cast<char>(vaSet));
        for (const char* element : elements)
            Short(element);
        FOut.push_back('\0');
    }
    void Float(const char* name, double value)
    {
        Short(name);
        FOut.push_back(static_cast<char>(vaExtended));
        PutExtended(FOut, value);
    }
    // A 32-bit length and then the raw bytes. Nothing is escaped, since the reader takes exactly
    // that many bytes. An empty value is still written, with length 0: ReadGraphicObject then
    // makes an empty object from it.
    void Binary(const char* name, const AnsiString& bytes)
    {
        Short(name);
        FOut.push_back(static_cast<char>(vaBinary));
        Le32(static_cast<std::uint32_t>(bytes.size()));
        FOut += bytes;
    }
    // Each string carries its own tag, and a zero byte, which is no string's tag, ends the list. A
    // null list is written as an empty one, so a radio cell without strings still gets its object
    // record.
    void Strings(const char* name, TStrings* list)
    {
        Short(name);
        FOut.push_back(static_cast<char>(vaList));
        for (int i = 0; list && i < list->Count(); ++i)
            RawStr(list->Strings(i));
        FOut.push_back('\0');
    }

private:
    // Length byte and text are cut at the same 255 bytes, so they agree whatever comes in; a
    // mismatch would shift everything read after it. A text of 300 bytes gives the length byte FF
    // and its first 255 bytes.
    void Short(std::string_view text)
    {
        FOut.push_back(static_cast<char>(std::min<size_t>(text.size(), 255)));
        FOut.append(text.substr(0, 255));
    }
    // Lowest byte first, whatever the machine's own order: 0x12345678 is written as 78 56 34 12,
    // and Le puts it together the same way.
    void Le32(std::uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            FOut.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
    void RawInt(long long value)
    {
        // The ranges are signed because the reader sign-extends: 100 is written as 02 64, -1 as 02
        // FF, but 200 needs two bytes, 03 C8 00, since a lone C8 would read back as -56. 70000
        // takes 04 70 11 01 00. The value must fit 32 bits, as the widest form keeps four bytes.
        if (value >= -128 && value <= 127) {
            FOut.push_back(static_cast<char>(vaInt8));
            FOut.push_back(static_cast<char>(value & 0xFF));
        } else if (value >= -32768 && value <= 32767) {
            FOut.push_back(static_cast<char>(vaInt16));
            FOut.push_back(static_cast<char>(value & 0xFF));
            FOut.push_back(static_cast<char>((value >> 8) & 0xFF));
        } else {
            FOut.push_back(static_cast<char>(vaInt32));
            Le32(static_cast<std::uint32_t>(value));
        }
    }
    void RawStr(const AnsiString& value)
    {
        // A short string's length is one byte, so 255 bytes is the longest text that takes it;
        // from 256 on the length takes four bytes. The reader reports both forms as vaString.
        if (value.size() <= 255) {
            FOut.push_back(static_cast<char>(vaString));
            Short(value);
        } else {
            FOut.push_back(static_cast<char>(vaLString));
            Le32(static_cast<std::uint32_t>(value.size()));
            FOut += value;
        }
    }
    AnsiString& FOut;
};

// The bytes of a bitmap, icon or picture as it saves itself. A null pointer, an empty graphic or
// an object of another class gives no bytes, which the load turns back into an empty object.
AnsiString GraphicBytes(TPersistent* graphic)
{
    TMemoryStream stream;
    if (auto* g = dynamic_cast<TGraphic*>(graphic)) {
        if (!g->GetEmpty())
            g->SaveToStream(&stream);
    } else if (auto* picture = dynamic_cast<TPicture*>(graphic)) {
        picture->SaveToStream(&stream);
    }
    AnsiString bytes(static_cast<size_t>(stream.GetSize()), '\0');
    // Saving left the position at the end; without this the read would find nothing.
    stream.SetPosition(0);
    if (!bytes.empty())
        stream.ReadBuffer(bytes.data(), static_cast<int>(bytes.size()));
    return bytes;
}

// Widths of 64, 64 and 20 give "64,64,20", which NumberList takes apart again. No numbers give an
// empty text, and Str then writes no property.
AnsiString JoinNumbers(const std::vector<int>& numbers)
{
    AnsiString text;
    for (size_t i = 0; i < numbers.size(); ++i) {
        if (i)
            text += ',';
        text += std::to_string(numbers[i]);
    }
    return text;
}

// ---- reading ----

struct TValue {
    // Tells which of the other fields holds the value. A boolean has no field of its own: the tag
    // vaTrue or vaFalse is the value.
    Byte Kind = vaNull;
    long long Int = 0;
    double Float = 0;
    AnsiString Text;                 // strings, identifiers, binary data
    std::vector<AnsiString> Items;   // set elements, list strings
};

// The properties stay in stream order, and a name that occurs twice is kept twice. The handlers
// simply assign, so the later value wins, except for font styles, which add up.
struct TRecord {
    AnsiString ClassName;
    std::vector<std::pair<AnsiString, TValue>> Props;
};

// Marked noreturn so that the callers need no path after it. It raises an EReadError, which
// LoadAtPointFromBinStream catches as an Exception in order to rewind the stream.
[[noreturn]] void Damaged(const AnsiString& what = "Invalid stream format") { throw EReadError(what); }

class TRecordReader {
public:
    // Only a view of the bytes is kept, so they must outlive the reader. The values read are
    // copies: a finished plan no longer needs the data.
    explicit TRecordReader(std::string_view data) : FData(data) {}

    size_t Pos() const { return FPos; }
    size_t Size() const { return FData.size(); }

    TRecord Read()
    {
        // FPos never passes the end, so substr cannot throw here. With fewer than four bytes left
        // it gives a shorter view, which does not match and is refused.
        if (FData.substr(FPos, 4) != std::string_view(Signature, 4))
            Damaged();
        FPos += 4;
        TRecord record;
        record.ClassName = Short();
        Short();   // the component's name
        for (;;) {
            const AnsiString name = Short();
            // An empty name is the first of the two zero bytes End writes.
            if (name.empty())
                break;
            if (record.Props.size() >= MaxRecordProps)
                Damaged("Invalid stream format: a record of too many properties");
            record.Props.emplace_back(name, Value());
        }
        if (Byte1() != 0)
            Damaged("A record holds components it cannot take");
        return record;
    }

private:
    Byte Byte1()
    {
        if (FPos >= FData.size())
            Damaged("Stream read error");
        return static_cast<Byte>(FData[FPos++]);
    }
    std::string_view Take(size_t count)
    {
        // Compared by subtraction because FPos + count could wrap, while FPos is never past the
        // end. The test comes before anything is copied, so a false length of up to 4 GB allocates
        // nothing.
        if (count > FData.size() - FPos)
            Damaged("Stream read error");
        const std::string_view part = FData.substr(FPos, count);
        FPos += count;
        return part;
    }
    // Takes at most four bytes, lowest first, and returns them without a sign; Value casts the
    // result to the width it read, which turns FF FF into -1 rather than 65535.
    std::uint32_t Le(int bytes)
    {
        std::uint32_t value = 0;
        for (int i = 0; i < bytes; ++i)
            value |= static_cast<std::uint32_t>(Byte1()) << (8 * i);
        return value;
    }
    AnsiString Short() { return AnsiString(Take(Byte1())); }

    // Reads one tag and what belongs to it. inList is set for the items of a list, where a further
    // list is refused; this keeps the recursion one level deep, whatever the data holds.
    TValue Value(bool inList = false)
    {
        TValue value;
        value.Kind = Byte1();
        switch (value.Kind) {
        case vaInt8: value.Int = static_cast<std::int8_t>(Byte1()); break;
        case vaInt16: value.Int = static_cast<std::int16_t>(Le(2)); break;
        case vaInt32: value.Int = static_cast<std::int32_t>(Le(4)); break;
        case vaExtended: value.Float = GetExtended(reinterpret_cast<const Byte*>(Take(10).data())); break;
        case vaString: value.Text = Short(); break;
        // The kind is changed to vaString so that AsStr and the list check below need to know one
        // string kind, not two.
        case vaLString: value.Text = AnsiString(Take(Le(4))); value.Kind = vaString; break;
        case vaIdent: value.Text = Short(); break;
        case vaFalse:
        case vaTrue: break;
        case vaBinary: value.Text = AnsiString(Take(Le(4))); break;
        case vaSet:
            for (AnsiString element = Short(); !element.empty(); element = Short()) {
                if (value.Items.size() >= MaxSetElements)
                    Damaged("Invalid property value");
                value.Items.push_back(element);
            }
            break;
        case vaList:
            if (inList)
                Damaged("Invalid property value");
            // Also stops at the end of the data, where the Byte1 after the loop raises. Otherwise
            // that call consumes the zero that ends the list.
            while (FPos < FData.size() && FData[FPos] != '\0') {
                TValue item = Value(true);
                if (item.Kind != vaString)
                    Damaged("Invalid property value");
                value.Items.push_back(item.Text);
            }
            Byte1();
            break;
        default: Damaged("Invalid property value");
        }
        return value;
    }

    std::string_view FData;
    // The next byte to read. Byte1 and Take move it only after checking that the bytes are there,
    // so it stays between 0 and the size; the subtraction in Take depends on that.
    size_t FPos = 0;
};

// Accepts all three widths, because RawInt picks the width by the value and not by the property.
// These As functions convert nothing between kinds: a string or boolean where a number belongs
// refuses the stream.
long long AsInt(const TValue& v)
{
    if (v.Kind != vaInt8 && v.Kind != vaInt16 && v.Kind != vaInt32)
        Damaged("Invalid property value");
    return v.Int;
}
bool AsBool(const TValue& v)
{
    if (v.Kind != vaFalse && v.Kind != vaTrue)
        Damaged("Invalid property value");
    return v.Kind == vaTrue;
}
const AnsiString& AsStr(const TValue& v)
{
    if (v.Kind != vaString)
        Damaged("Invalid property value");
    return v.Text;
}
const AnsiString& AsIdent(const TValue& v)
{
    if (v.Kind != vaIdent)
        Damaged("Invalid property value");
    return v.Text;
}
TColor AsColor(const TValue& v)
{
    if (v.Kind == vaIdent) {
        Integer color = 0;
        if (!IdentToColor(v.Text, color))
            Damaged("Invalid property value: " + v.Text);
        return static_cast<TColor>(color);
    }
    return static_cast<TColor>(AsInt(v));
}
// A float property may also hold an integer, which is converted.
double AsFloat(const TValue& v)
{
    if (v.Kind == vaExtended)
        return v.Float;
    return static_cast<double>(AsInt(v));
}

// Calls the handler for each property of the record; a record of another class is refused.
template <class Handler> void ForEachProp(const TRecord& record, const char* className, Handler handler)
{
    // The reader knows which class must come next from the flags in the records before it, so
    // another name here means that the two have gone out of step.
    if (record.ClassName != className)
        Damaged("Invalid stream format: " + record.ClassName + " where " + className + " belongs");
    // The handler returns false for a name or kind it does not take, and that ends the load: an
    // unknown property is not skipped.
    for (const auto& [name, value] : record.Props)
        if (!handler(name, value))
            Damaged("Property " + name + " does not exist");
}

// The comma list of a header, converted strictly.
std::vector<int> NumberList(const AnsiString& text)
{
    std::vector<int> numbers;
    // Without this an empty text would count as one empty part and be handed to StrToInt64.
    if (text.empty())
        return numbers;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        const AnsiString part = text.substr(start, comma == AnsiString::npos ? AnsiString::npos : comma - start);
        const long long value = StrToInt64(part);
        // Sizes run from 0 to 65535: "64,70000" raises for its second part, and a negative size
        // raises as well.
        if (value < 0 || value > 0xFFFF)
            throw EConvertError("'" + part + "' is not a valid size");
        numbers.push_back(static_cast<int>(value));
        if (comma == AnsiString::npos)
            break;
        start = comma + 1;
    }
    return numbers;
}

// The initial values are what a cell gets for properties its record leaves out, since the load
// copies each field into the grid whether or not it was stored. A span of -1 means no merged
// block.
struct TPropsData {
    bool IsBaseCell = true;
    int CellSpanX = -1, CellSpanY = -1, OwnerCol = 0, OwnerRow = 0;
    TAlignment Alignment = taLeftJustify;
    TColor BorderColor = 0;
    int BorderWidth = 0;
    TColor BrushColor = clNone, BrushColorTo = clNone;
    TBrushStyle BrushStyle = bsSolid;
    TColor FontColor = clNone;
    AnsiString FontName;
    int FontSize = 0;
    TFontStyles FontStyle;
    TEditorType Editor = edNormal;
    bool ReadOnly = false;
    TVAlignment VAlignment = vtaTop;
    bool WordWrap = true;
    int NodeLevel = 0;
};

// CellType decides which of the object fields at the end are filled: Bytes for bitmaps, icons and
// pictures, Strings for radio texts and image indexes, the file fields for a file picture. The
// rest stay empty.
struct TGraphicData {
    TCellType CellType = ctNone;
    TCellVAlign CellVAlign = vaTop;
    TCellHAlign CellHAlign = haLeft;
    int CellIndex = 0;
    bool CellTransparent = false, CellCreated = false, CellBoolean = false;
    int CellAngle = 0;
    double CellValue = 0;
    int CellErrFrom = 0, CellErrLen = 0;
    AnsiString CellText;
    // The object record: graphic bytes, strings (radio texts, image indexes), or a file picture.
    AnsiString Bytes;
    std::vector<AnsiString> Strings;
    AnsiString FileName;
    int FileWidth = 0, FileHeight = 0;
};

struct TBinCell {
    // Display coordinates as the writer had them, kept in 64 bits so that adding the paste point
    // and taking off the anchor cannot overflow.
    long long Col = 0, Row = 0;
    AnsiString Text;
    // Apart from the cell, so that a plan of a million plain cells stays small.
    std::unique_ptr<TPropsData> Props;
    // Set only together with Props, because the flag that announces a graphic is in the properties
    // record. The load depends on this when it passes over cells without Props.
    std::unique_ptr<TGraphicData> Graphic;
};

struct TBinPlan {
    int ColCount = 0, RowCount = 0;
    // Filled for a whole grid only, and then with at least ColCount and RowCount entries; the load
    // indexes them without a further check. Extra entries are ignored.
    std::vector<int> ColWidths, RowHeights;
    bool FullGrid = false;
    long long ID = 0;
    std::vector<TBinCell> Cells;
};

int SmallInt(long long value)
{
    // The limit of 2^30, about half of what an int holds, leaves room for later sums such as a
    // column plus a span: 1073741824 passes, 2147483647 is refused.
    if (value < -(1LL << 30) || value > (1LL << 30))
        Damaged("Invalid property value");
    return static_cast<int>(value);
}

// hasGraphic is changed only if the record has the property, so the caller must set it to false
// first. It is the one property without the prefix and is therefore tested before the prefix is.
TPropsData ReadProps(const TRecord& record, bool& hasGraphic)
{
    TPropsData d;
    const std::string_view prefix = "CellProperties.";
    ForEachProp(record, "TGridCellPropIO", [&](const AnsiString& full, const TValue& v) {
        if (full == "HasGraphic") {
            hasGraphic = AsBool(v);
            return true;
        }
        if (!std::string_view(full).starts_with(prefix))
            return false;
        const AnsiString name = full.substr(prefix.size());
        if (name == "IsBaseCell") d.IsBaseCell = AsBool(v);
        else if (name == "CellSpanX") d.CellSpanX = SmallInt(AsInt(v));
        else if (name == "CellSpanY") d.CellSpanY = SmallInt(AsInt(v));
        else if (name == "OwnerCol") d.OwnerCol = SmallInt(AsInt(v));
        else if (name == "OwnerRow") d.OwnerRow = SmallInt(AsInt(v));
        else if (name == "Alignment") d.Alignment = static_cast<TAlignment>(IdentIndex(AlignmentNames, AsIdent(v)));
        else if (name == "BorderColor") d.BorderColor = AsColor(v);
        else if (name == "BorderWidth") d.BorderWidth = SmallInt(AsInt(v));
        else if (name == "BrushColor") d.BrushColor = AsColor(v);
        else if (name == "BrushColorTo") d.BrushColorTo = AsColor(v);
        else if (name == "BrushStyle") d.BrushStyle = static_cast<TBrushStyle>(IdentIndex(BrushStyleNames, AsIdent(v)));
        else if (name == "FontColor") d.FontColor = AsColor(v);
        else if (name == "FontName") d.FontName = AsStr(v);
        else if (name == "FontSize") d.FontSize = SmallInt(AsInt(v));
        else if (name == "FontStyle") {
            // A set that names a style twice does no harm, as Include adds it once; a style name
            // outside the table raises.
            if (v.Kind != vaSet)
                Damaged("Invalid property value");
            for (const AnsiString& element : v.Items)
                d.FontStyle.Include(static_cast<TFontStyle>(IdentIndex(FontStyleNames, element)));
        } else if (name == "Editor") d.Editor = static_cast<TEditorType>(IdentIndex(EditorNames, AsIdent(v)));
        else if (name == "ReadOnly") d.ReadOnly = AsBool(v);
        else if (name == "VAlignment") d.VAlignment = static_cast<TVAlignment>(IdentIndex(VAlignmentNames, AsIdent(v)));
        else if (name == "WordWrap") d.WordWrap = AsBool(v);
        else if (name == "NodeLevel") d.NodeLevel = SmallInt(AsInt(v));
        else return false;
        return true;
    });
    return d;
}

TGraphicData ReadGraphic(const TRecord& record)
{
    // Fields the record leaves out keep their defaults, so a record without CellType gives ctNone,
    // for which no object record is expected.
    TGraphicData d;
    const std::string_view prefix = "CellGraphic.";
    ForEachProp(record, "TGridGraphicIO", [&](const AnsiString& full, const TValue& v) {
        if (!std::string_view(full).starts_with(prefix))
            return false;
        const AnsiString name = full.substr(prefix.size());
        if (name == "CellType") d.CellType = static_cast<TCellType>(IdentIndex(CellTypeNames, AsIdent(v)));
        else if (name == "CellVAlign") d.CellVAlign = static_cast<TCellVAlign>(IdentIndex(CellVAlignNames, AsIdent(v)));
        else if (name == "CellHAlign") d.CellHAlign = static_cast<TCellHAlign>(IdentIndex(CellHAlignNames, AsIdent(v)));
        else if (name == "CellIndex") d.CellIndex = SmallInt(AsInt(v));
        else if (name == "CellTransparent") d.CellTransparent = AsBool(v);
        else if (name == "CellCreated") d.CellCreated = AsBool(v);
        else if (name == "CellBoolean") d.CellBoolean = AsBool(v);
        else if (name == "CellAngle") d.CellAngle = SmallInt(AsInt(v));
        else if (name == "CellValue") d.CellValue = AsFloat(v);
        else if (name == "CellErrFrom") d.CellErrFrom = SmallInt(AsInt(v));
        else if (name == "CellErrLen") d.CellErrLen = SmallInt(AsInt(v));
        else if (name == "CellText") d.CellText = AsStr(v);
        else return false;
        return true;
    });
    return d;
}

// The record that carries the graphic's object, by the graphic's kind.
void ReadGraphicObject(const TRecord& record, TGraphicData& d)
{
    switch (d.CellType) {
    case ctBitmap:
    case ctBitButton:
    case ctIcon:
    case ctPicture: {
        // The kind alone fixes the class and the property that must follow. A record that differs
        // in either, or whose value is not binary, is refused rather than read as some other kind
        // of graphic.
        const char* cls = d.CellType == ctIcon ? "TGridIconIO" : d.CellType == ctPicture ? "TGridPicIO" : "TGridBMPIO";
        const char* prop = d.CellType == ctIcon ? "Icon.Data" : d.CellType == ctPicture ? "Picture.Data" : "Bitmap.Data";
        ForEachProp(record, cls, [&](const AnsiString& name, const TValue& v) {
            if (name != prop || v.Kind != vaBinary)
                return false;
            d.Bytes = v.Text;
            return true;
        });
        break;
    }
    case ctRadio:
    case ctImages:
        ForEachProp(record, "TGridSLIO", [&](const AnsiString& name, const TValue& v) {
            if (name != "Strings.Strings" || v.Kind != vaList)
                return false;
            d.Strings = v.Items;
            return true;
        });
        if (d.CellType == ctImages) {
            // The indexes as one comma text, checked now so that the load cannot fail half-way.
            TIntList check(0, 0);
            // Only the first string is used: the writer stores the whole index list as one string,
            // or no string at all when the graphic has no image list.
            check.SetStrValue(d.Strings.empty() ? AnsiString() : d.Strings.front());
        }
        break;
    case ctFilePicture:
        ForEachProp(record, "TGridFilePicIO", [&](const AnsiString& name, const TValue& v) {
            if (name == "Picture.Filename") d.FileName = AsStr(v);
            else if (name == "Picture.Width") d.FileWidth = SmallInt(AsInt(v));
            else if (name == "Picture.Height") d.FileHeight = SmallInt(AsInt(v));
            else return false;
            return true;
        });
        break;
    default: break;
    }
}

// The header record: size, whether it is the whole grid, the writer; widths and heights of a whole grid.
void ParseHeader(TRecordReader& reader, TBinPlan& plan)
{
    AnsiString colWidths, rowHeights;
    long long cols = 0, rows = 0;
    ForEachProp(reader.Read(), "TGridPropIO", [&](const AnsiString& name, const TValue& v) {
        if (name == "ColCount") cols = AsInt(v);
        else if (name == "RowCount") rows = AsInt(v);
        else if (name == "ColWidths") colWidths = AsStr(v);
        else if (name == "RowHeights") rowHeights = AsStr(v);
        else if (name == "FullGrid") plan.FullGrid = AsBool(v);
        else if (name == "ID") plan.ID = AsInt(v);
        else return false;
        return true;
    });
    // The counts were read as integers of at most 32 bits, so their product fits a long long and
    // the comparison with MaxBinCells sees the true number of cells.
    if (cols < 0 || rows < 0 || cols > MaxLoadColCount || rows > MaxLoadRowCount || cols * rows > MaxBinCells)
        Damaged("Invalid stream format: the rectangle is too large");
    plan.ColCount = static_cast<int>(cols);
    plan.RowCount = static_cast<int>(rows);
    if (plan.FullGrid) {
        // An empty rectangle is accepted from a partial copy but not as a whole grid, whose counts
        // the grid itself would take on.
        if (cols == 0 || rows == 0)
            Damaged("Invalid stream format: an empty grid");
        plan.ColWidths = NumberList(colWidths);
        plan.RowHeights = NumberList(rowHeights);
        // More widths than columns are accepted, fewer are not. The index reported is the first
        // one missing: three widths for five columns give index 3.
        if (plan.ColWidths.size() < static_cast<size_t>(cols))
            throw EListError(Format("List index out of bounds (%d)", {static_cast<int>(plan.ColWidths.size())}));
        if (plan.RowHeights.size() < static_cast<size_t>(rows))
            throw EListError(Format("List index out of bounds (%d)", {static_cast<int>(plan.RowHeights.size())}));
    }
}

// Parses and checks a whole stream: header, then the cells while more than one byte is left.
TBinPlan ParseBinary(std::string_view data)
{
    TRecordReader reader(data);
    TBinPlan plan;
    ParseHeader(reader, plan);
    // A cell takes at least 50 bytes.
    plan.Cells.reserve(data.size() / 50);
    // One byte left over after the last record is tolerated: in a stream of 300 bytes another
    // record is read from position 298 but not from 299. The test for size 0 keeps the unsigned
    // subtraction from wrapping.
    while (reader.Size() > 0 && reader.Pos() < reader.Size() - 1) {
        TBinCell cell;
        bool hasProp = false;
        bool hasGraphic = false;
        ForEachProp(reader.Read(), "TGridCellIO", [&](const AnsiString& name, const TValue& v) {
            if (name == "Col") cell.Col = AsInt(v);
            else if (name == "Row") cell.Row = AsInt(v);
            else if (name == "Cell") cell.Text = AsStr(v);
            else if (name == "HasProp") hasProp = AsBool(v);
            else return false;
            return true;
        });
        // Each flag announces the next record: the cell's HasProp the properties, their HasGraphic
        // the graphic, and the graphic's kind its object. The reads must stay in this order, the
        // one SaveRectToBinStream writes in.
        if (hasProp) {
            cell.Props = std::make_unique<TPropsData>(ReadProps(reader.Read(), hasGraphic));
            // A merged block no larger than a grid the loaders make (-1 for no block): the grid visits
            // every cell of a block it splits.
            const long long spanX = cell.Props->CellSpanX, spanY = cell.Props->CellSpanY;
            // A span counts the cells beyond the base cell, so 2 by 1 is a block of 3 * 2 = 6
            // cells, and -1 makes the product zero. Each span is checked by itself before the
            // product is.
            if (spanX < -1 || spanY < -1 || spanX >= MaxLoadColCount || spanY >= MaxLoadRowCount ||
                (spanX + 1) * (spanY + 1) > MaxBinCells)
                Damaged("Invalid stream format: a merged block larger than a grid");
        }
        if (hasGraphic) {
            cell.Graphic = std::make_unique<TGraphicData>(ReadGraphic(reader.Read()));
            if (HoldsObject(cell.Graphic->CellType))
                ReadGraphicObject(reader.Read(), *cell.Graphic);
        }
        plan.Cells.push_back(std::move(cell));
        if (static_cast<long long>(plan.Cells.size()) > MaxBinCells)
            Damaged("Invalid stream format: too many cells");
    }
    // The cells lie in a rectangle of the header's size.
    if (!plan.Cells.empty()) {
        // Only the extent is compared with the header, since a partial rectangle keeps the
        // coordinates it was copied from. With ColCount 3, cells in columns 5 to 7 pass (7 - 5 =
        // 2), while 5 to 8 are refused.
        long long left = plan.Cells.front().Col, right = left, top = plan.Cells.front().Row, bottom = top;
        for (const TBinCell& cell : plan.Cells) {
            left = std::min(left, cell.Col);
            right = std::max(right, cell.Col);
            top = std::min(top, cell.Row);
            bottom = std::max(bottom, cell.Row);
        }
        if (left < 0 || top < 0 || right - left >= plan.ColCount || bottom - top >= plan.RowCount)
            Damaged("Invalid stream format: a cell lies outside the stored rectangle");
    }
    return plan;
}

// The graphic object a loaded cell holds, made from its record; null for the kinds without one.
template <class T> std::unique_ptr<T> GraphicFrom(const AnsiString& bytes)
{
    auto graphic = std::make_unique<T>();
    // No bytes stand for an empty graphic, so it is left as constructed instead of being asked to
    // decode nothing. If decoding raises, the unique_ptr frees the half-loaded object.
    if (!bytes.empty()) {
        TStringStream stream(bytes);
        graphic->LoadFromStream(&stream);
    }
    return graphic;
}

}  // namespace

UINT TVedIvuzedOvuv::CellsClipboardFormat()
{
    // Asked for by whatever starts first; the name registers once.
    static const UINT format = RegisterClipboardFormat("TVedIvuzedOvuv Cells");
    return format;
}

// Set while this file's globals are initialised. Code that runs earlier, from another file's
// globals, must call the function instead, which works at any time.
const UINT CF_GRIDCELLS = TVedIvuzedOvuv::CellsClipboardFormat();

void TVedIvuzedOvuv::SaveRectToBinStream(const TRect& asked, TStream* stream)
{
    // Cells exist only inside the grid: a rectangle that reaches past it, up to the ends of the integer
    // range, is stored as its part inside.
    const TRect rect(std::max(asked.Left, 0), std::max(asked.Top, 0), std::min(asked.Right, GetColCount() - 1),
                     std::min(asked.Bottom, GetRowCount() - 1));
    // The whole stream is built here and written in one call at the end, so an event handler that
    // raises on the way leaves the caller's stream as it was.
    AnsiString out;
    TRecordWriter w(out);
    const int rows = std::max(0, rect.Bottom - rect.Top + 1);
    const int cols = std::max(0, rect.Right - rect.Left + 1);
    std::vector<int> widths, heights;
    for (int c = rect.Left; c <= rect.Right; ++c)
        widths.push_back(GetColWidths(c));
    for (int r = rect.Top; r <= rect.Bottom; ++r)
        heights.push_back(GetRowHeights(r));
    // Whole grid or not by the size asked for, so a rectangle past the grid is never taken for it.
    const long long askedRows = static_cast<long long>(asked.Bottom) - asked.Top + 1;
    // Worked out in 64 bits because the rectangle may reach to the ends of the integer range: 0 to
    // 2147483647 is 2147483648 columns, which an int cannot hold.
    const long long askedCols = static_cast<long long>(asked.Right) - asked.Left + 1;
    // Without the fixed cells, the whole grid means all the others: for 10 rows and 6 columns with
    // one fixed of each, a rectangle of 9 by 5 is written as a whole grid.
    const bool fullGrid = FSaveFixedCells ? askedRows == GetRowCount() && askedCols == GetColCount()
                                          : askedRows == GetRowCount() - GetFixedRows() && askedCols == GetColCount() - GetFixedCols();
    w.Begin("TGridPropIO");
    w.Int("ColCount", cols);
    w.Int("RowCount", rows);
    w.Str("ColWidths", JoinNumbers(widths));
    w.Str("RowHeights", JoinNumbers(heights));
    w.Bool("FullGrid", fullGrid);
    // A grid with neither a parent nor a window gets 0, which PasteBinCells never takes for a
    // match.
    w.Int("ID", GetParent() || HandleAllocated() ? WriterId(GetHandle()) : 0);
    w.End();

    TProgressTracker progress;
    ExportNotification(esExportStart, -1);
    for (int r = rect.Top; r <= rect.Bottom; ++r) {
        ExportNotification(esExportNewRow, r);
        for (int c = rect.Left; c <= rect.Right; ++c) {
            // The rectangle's columns are display columns; each cell is read from its real column.
            const int realCol = RemapCol(c);
            const AnsiString text = GetCellEx(realCol, r);
            const bool hasProp = HasCellProperties(realCol, r);
            // Cells with neither text nor properties are left out. Loading a whole grid clears it
            // first, so they come out empty; a partial paste leaves the cells at those places as
            // they are.
            if (text.empty() && !hasProp)
                continue;
            // The whole index: a cell of a large grid keeps its place.
            w.Begin("TGridCellIO");
            // The display column is stored, not realCol: the loading grid maps it through its own
            // column order.
            w.Int("Col", c);
            w.Int("Row", r);
            w.Str("Cell", text);
            w.Bool("HasProp", hasProp);
            w.End();
            if (!hasProp)
                continue;
            TCellProperties* p = GetCellProperties(realCol, r);
            TCellGraphic* graphic = GraphicOf(realCol, r);
            const TCellType type = GetCellType(realCol, r);
            // Settled before the properties record is written, because HasGraphic is part of that
            // record and tells the reader whether a graphic record follows.
            bool hasGraphic = graphic && type != ctEmpty;
            // An object the graphic only refers to stays with its owner.
            if (hasGraphic && HoldsObject(graphic->CellType) && graphic->CellType != ctImages && !graphic->CellCreated)
                hasGraphic = false;
            w.Begin("TGridCellPropIO");
            w.Bool("CellProperties.IsBaseCell", p->IsBaseCell);
            w.Int("CellProperties.CellSpanX", p->CellSpanX);
            w.Int("CellProperties.CellSpanY", p->CellSpanY);
            w.Int("CellProperties.OwnerCol", p->OwnerCol);
            w.Int("CellProperties.OwnerRow", p->OwnerRow);
            w.Ident("CellProperties.Alignment", IdentName(AlignmentNames, p->Alignment));
            w.Color("CellProperties.BorderColor", p->BorderColor);
            w.Int("CellProperties.BorderWidth", p->BorderWidth);
            w.Color("CellProperties.BrushColor", p->BrushColor);
            w.Color("CellProperties.BrushColorTo", p->BrushColorTo);
            w.Ident("CellProperties.BrushStyle", IdentName(BrushStyleNames, p->BrushStyle));
            w.Color("CellProperties.FontColor", p->FontColor);
            w.Str("CellProperties.FontName", p->FontName);
            w.Int("CellProperties.FontSize", p->FontSize);
            std::vector<const char*> styles;
            for (int s = fsBold; s <= fsStrikeOut; ++s)
                if (p->FontStyle.Contains(static_cast<TFontStyle>(s)))
                    styles.push_back(FontStyleNames[s]);
            w.Set("CellProperties.FontStyle", styles);
            w.Ident("CellProperties.Editor", IdentName(EditorNames, p->Editor));
            w.Bool("CellProperties.ReadOnly", p->ReadOnly);
            w.Ident("CellProperties.VAlignment", IdentName(VAlignmentNames, p->VAlignment));
            w.Bool("CellProperties.WordWrap", p->WordWrap);
            w.Int("CellProperties.NodeLevel", p->NodeLevel);
            w.Bool("HasGraphic", hasGraphic);
            w.End();
            if (!hasGraphic)
                continue;
            w.Begin("TGridGraphicIO");
            w.Ident("CellGraphic.CellType", IdentName(CellTypeNames, graphic->CellType));
            w.Ident("CellGraphic.CellVAlign", IdentName(CellVAlignNames, graphic->CellVAlign));
            w.Ident("CellGraphic.CellHAlign", IdentName(CellHAlignNames, graphic->CellHAlign));
            w.Int("CellGraphic.CellIndex", graphic->CellIndex);
            w.Bool("CellGraphic.CellTransparent", graphic->CellTransparent);
            w.Bool("CellGraphic.CellCreated", graphic->CellCreated);
            w.Bool("CellGraphic.CellBoolean", graphic->CellBoolean);
            w.Int("CellGraphic.CellAngle", graphic->CellAngle);
            w.Float("CellGraphic.CellValue", graphic->CellValue);
            w.Int("CellGraphic.CellErrFrom", graphic->CellErrFrom);
            w.Int("CellGraphic.CellErrLen", graphic->CellErrLen);
            w.Str("CellGraphic.CellText", graphic->CellText);
            w.End();
            // Writes exactly one record for each kind HoldsObject names, even when the object is
            // missing or empty, because the reader expects one.
            switch (graphic->CellType) {
            case ctBitmap:
            case ctBitButton:
                w.Begin("TGridBMPIO");
                w.Binary("Bitmap.Data", GraphicBytes(graphic->GetBitmap()));
                w.End();
                break;
            case ctIcon:
                w.Begin("TGridIconIO");
                w.Binary("Icon.Data", GraphicBytes(graphic->GetIcon()));
                w.End();
                break;
            case ctPicture:
                w.Begin("TGridPicIO");
                w.Binary("Picture.Data", GraphicBytes(graphic->GetPicture()));
                w.End();
                break;
            case ctRadio:
                w.Begin("TGridSLIO");
                w.Strings("Strings.Strings", graphic->GetStrings());
                w.End();
                break;
            case ctImages: {
                TStringList list;
                // Without an image list the string list stays empty, and the load then makes an
                // image list from an empty text.
                if (TIntList* images = graphic->GetImages())
                    list.Add(images->GetStrValue());
                w.Begin("TGridSLIO");
                w.Strings("Strings.Strings", &list);
                w.End();
                break;
            }
            case ctFilePicture: {
                TFilePicture* picture = graphic->GetFilePicture();
                w.Begin("TGridFilePicIO");
                w.Str("Picture.Filename", picture ? picture->GetFilename() : AnsiString());
                w.Int("Picture.Width", picture ? picture->GetWidth() : 0);
                w.Int("Picture.Height", picture ? picture->GetHeight() : 0);
                w.End();
                break;
            }
            default: break;
            }
        }
        progress.Report(OnFileProgress, this, static_cast<double>(r) / Max(1, rect.Bottom - rect.Top));
    }
    ExportNotification(esExportDone, -1);
    if (!out.empty())
        stream->WriteBuffer(out.data(), static_cast<int>(out.size()));
}

void TVedIvuzedOvuv::SaveToBinStream(TStream* stream)
{
    // These corners give the very size SaveRectToBinStream compares with, so a stream written from
    // here is marked as a whole grid.
    const int left = FSaveFixedCells ? 0 : GetFixedCols();
    const int top = FSaveFixedCells ? 0 : GetFixedRows();
    SaveRectToBinStream(TRect(left, top, GetColCount() - 1, GetRowCount() - 1), stream);
}

void TVedIvuzedOvuv::SaveToBinFile(const AnsiString& fileName)
{
    // The stream is complete in memory before the file is touched, so an error while the cells are
    // gathered leaves an existing file alone.
    TStringStream stream("");
    SaveToBinStream(&stream);
    WriteExchangeFile(fileName, stream.DataString(), false, "Cannot Create file ");
}

void TVedIvuzedOvuv::LoadAtPointFromBinStream(TPoint point, TStream* stream)
{
    // Kept so that a stream refused by the parser, or for a graphic that does not decode, is put
    // back where the caller had it. The data runs from here to the stream's end, not from its
    // beginning.
    const Int64 start = stream->GetPosition();
    const Int64 size = stream->GetSize();
    AnsiString data(static_cast<size_t>(std::max<Int64>(0, size - start)), '\0');
    if (!data.empty())
        stream->ReadBuffer(data.data(), static_cast<int>(data.size()));
    TBinPlan plan;
    try {
        plan = ParseBinary(data);
    } catch (const Exception&) {
        stream->SetPosition(start);
        throw;
    }

    // Where each cell goes. A whole grid keeps its coordinates (beside the fixed cells the stream left
    // out); a partial rectangle is placed by its first stored cell. Cells beyond the grid make it grow
    // as a paste may, or are left out.
    const int fixedCols = FSaveFixedCells ? 0 : GetFixedCols();
    const int fixedRows = FSaveFixedCells ? 0 : GetFixedRows();
    long long anchorCol = 0, anchorRow = 0;
    long long colCount = GetColCount(), rowCount = GetRowCount();
    if (plan.FullGrid) {
        // The caller's point does not apply to a whole grid. The stored coordinates already count
        // the fixed cells the writer left out, so only the counts need them added: 5 stored
        // columns beside 1 fixed one make 6.
        point = TPoint(0, 0);
        colCount = plan.ColCount + fixedCols;
        rowCount = plan.RowCount + fixedRows;
    } else if (!plan.Cells.empty()) {
        anchorCol = plan.Cells.front().Col;
        anchorRow = plan.Cells.front().Row;
    }
    const bool colGrow = FNavigation->AllowClipboardColGrow;
    const bool rowGrow = FNavigation->AllowClipboardRowGrow;
    // Holds pointers into plan.Cells, so the plan must not change from here on.
    std::vector<std::pair<TPoint, const TBinCell*>> targets;
    for (const TBinCell& cell : plan.Cells) {
        // With the first stored cell in column 4 and a paste at column 2, a cell stored in column
        // 6 goes to 2 + 6 - 4 = 4. A cell left of the first one can come out negative and is then
        // left out.
        const long long col = point.X + cell.Col - anchorCol;
        const long long row = point.Y + cell.Row - anchorRow;
        if (col < 0 || row < 0 || col >= MaxLoadColCount || row >= MaxLoadRowCount)
            continue;
        if (col >= colCount && (plan.FullGrid || !colGrow))
            continue;
        if (row >= rowCount && (plan.FullGrid || !rowGrow))
            continue;
        // Tests the size the grid would have with this cell, counting the growth that earlier
        // cells already caused. Only this cell is dropped; a later one that needs less room may
        // still be taken.
        if ((std::max(col + 1, colCount)) * (std::max(row + 1, rowCount)) > MaxBinCells)
            continue;
        colCount = std::max(col + 1, colCount);
        rowCount = std::max(row + 1, rowCount);
        targets.emplace_back(TPoint(static_cast<int>(col), static_cast<int>(row)), &cell);
    }

    // The graphic objects are made before the grid changes: a picture that does not decode refuses
    // the whole stream.
    struct TMade {
        // Holds a graphic until a cell takes it over; whatever is still here when something raises
        // is freed. An icon has its own field because it goes to the cell through SetIconObject
        // and not SetObject.
        std::unique_ptr<TObject> Object;
        std::unique_ptr<TIcon> Icon;
    };
    // Runs parallel to targets: entry i belongs to targets[i] and stays empty for a cell without
    // an object.
    std::vector<TMade> made(targets.size());
    try {
        for (size_t i = 0; i < targets.size(); ++i) {
            const TBinCell& cell = *targets[i].second;
            if (!cell.Graphic)
                continue;
            const TGraphicData& g = *cell.Graphic;
            switch (g.CellType) {
            case ctBitmap:
            case ctBitButton: made[i].Object = GraphicFrom<TBitmap>(g.Bytes); break;
            case ctIcon: made[i].Icon = GraphicFrom<TIcon>(g.Bytes); break;
            case ctPicture: {
                auto picture = std::make_unique<TPicture>();
                if (!g.Bytes.empty()) {
                    TStringStream bytes(g.Bytes);
                    picture->LoadFromStream(&bytes);
                }
                made[i].Object = std::move(picture);
                break;
            }
            case ctRadio: {
                auto strings = std::make_unique<TStringList>();
                for (const AnsiString& s : g.Strings)
                    strings->Add(s);
                made[i].Object = std::move(strings);
                break;
            }
            case ctImages: {
                // Created for the display column, because the real column is looked up only once
                // the grid has its new size. The placing loop makes a new list where the two
                // differ.
                auto images = std::make_unique<TIntList>(targets[i].first.X, targets[i].first.Y);
                images->SetStrValue(g.Strings.empty() ? AnsiString() : g.Strings.front());
                made[i].Object = std::move(images);
                break;
            }
            case ctFilePicture: {
                auto picture = std::make_unique<TFilePicture>();
                picture->SetStored(g.FileName, g.FileWidth, g.FileHeight);
                made[i].Object = std::move(picture);
                break;
            }
            default: break;
            }
        }
    } catch (const Exception&) {
        stream->SetPosition(start);
        throw;
    }

    if (plan.FullGrid) {
        if (FSaveFixedCells)
            Clear();
        else
            ClearNormalCells();
        // For a whole grid the counts are set outright, so the grid may shrink as well as grow.
        // This comes before the widths and heights, whose indexes must exist by then.
        SetRowCount(static_cast<int>(rowCount));
        SetColCount(static_cast<int>(colCount));
        for (int c = 0; c < plan.ColCount; ++c)
            SetColWidths(c + fixedCols, plan.ColWidths[c]);
        for (int r = 0; r < plan.RowCount; ++r)
            SetRowHeights(r + fixedRows, plan.RowHeights[r]);
    } else {
        // A partial paste only makes the grid larger, and does so before any cell is written, so
        // that each target lies inside it.
        if (rowCount > GetRowCount())
            SetRowCount(static_cast<int>(rowCount));
        if (colCount > GetColCount())
            SetColCount(static_cast<int>(colCount));
    }
    for (size_t i = 0; i < targets.size(); ++i) {
        // Targets are display columns; the cells go to their real columns.
        const int col = RemapCol(targets[i].first.X);
        const int row = targets[i].first.Y;
        const TBinCell& cell = *targets[i].second;
        // Also called with an empty text: a stored cell that has properties only clears the text
        // at its target.
        SetCellEx(col, row, cell.Text);
        // Such a cell brings text alone; in a partial paste the target keeps the properties and
        // graphic it has.
        if (!cell.Props)
            continue;
        const TPropsData& d = *cell.Props;
        TCellProperties* p = GetCellProperties(col, row);
        if (!p)
            continue;   // a cell the grid does not keep
        p->IsBaseCell = d.IsBaseCell;
        p->CellSpanX = d.CellSpanX;
        p->CellSpanY = d.CellSpanY;
        // The owner fields name the record's own cell: here, not where the writer had it.
        p->OwnerCol = col;
        p->OwnerRow = row;
        p->Alignment = d.Alignment;
        p->BorderColor = d.BorderColor;
        p->BorderWidth = d.BorderWidth;
        p->BrushColor = d.BrushColor;
        p->BrushColorTo = d.BrushColorTo;
        p->BrushStyle = d.BrushStyle;
        p->FontColor = d.FontColor;
        p->FontName = d.FontName;
        p->FontSize = d.FontSize;
        p->FontStyle = d.FontStyle;
        p->Editor = d.Editor;
        p->ReadOnly = d.ReadOnly;
        p->VAlignment = d.VAlignment;
        p->WordWrap = d.WordWrap;
        p->NodeLevel = d.NodeLevel;
        if (!cell.Graphic)
            continue;
        const TGraphicData& g = *cell.Graphic;
        TCellGraphic* graphic = CreateCellGraphic(col, row);
        graphic->CellType = g.CellType;
        graphic->CellVAlign = g.CellVAlign;
        graphic->CellHAlign = g.CellHAlign;
        graphic->CellIndex = g.CellIndex;
        graphic->CellTransparent = g.CellTransparent;
        graphic->CellCreated = g.CellCreated;
        graphic->CellBoolean = g.CellBoolean;
        graphic->CellAngle = g.CellAngle;
        graphic->CellValue = g.CellValue;
        graphic->CellErrFrom = g.CellErrFrom;
        graphic->CellErrLen = g.CellErrLen;
        graphic->CellText = g.CellText;
        // Comparing the column is enough, as rows are not remapped. The replacement takes over the
        // indexes as text, and the first list is freed by the assignment.
        if (auto* images = dynamic_cast<TIntList*>(made[i].Object.get()); images && images->GetCol() != col) {
            // The list names its cell: the real column the cell went to.
            auto placed = std::make_unique<TIntList>(col, row);
            placed->SetStrValue(images->GetStrValue());
            made[i].Object = std::move(placed);
        }
        // An image list is stored even when its CellCreated is false, so the flag copied above may
        // not fit the object made here and is set again. release hands the object over; until then
        // the unique_ptr would free it.
        if (made[i].Object || made[i].Icon) {
            // The graphic owns what the load made.
            graphic->CellCreated = true;
            if (made[i].Icon)
                graphic->SetIconObject(made[i].Icon.release());
            else
                graphic->SetObject(made[i].Object.release());
            // Attached after the indexes have been set, so that filling the list does not report
            // changes to the grid. From here on a change in the list reaches MultiImageChanged.
            if (auto* images = dynamic_cast<TIntList*>(graphic->GetObject()))
                images->OnChange = [this](TObject* sender, int c, int r) { MultiImageChanged(sender, c, r); };
        }
    }
    stream->SetPosition(size);
    CellsChanged(TRect(0, 0, GetColCount(), GetRowCount()));
}

void TVedIvuzedOvuv::LoadFromBinStream(TStream* stream)
{
    // LoadAtPointFromBinStream changes the grid step by step and undoes nothing itself; the guard
    // restores counts, sizes and cells if it raises.
    GuardLoad(*this, "the stream", [&] { LoadAtPointFromBinStream(TPoint(0, 0), stream); });
    // Counted afresh from the loaded cells rather than adjusted, since the load may have replaced
    // or removed any node. Only column 0 below the fixed rows is looked at.
    int nodes = 0;
    for (int r = GetFixedRows(); r < GetRowCount(); ++r)
        if (GetCellType(0, r) == ctNode)
            ++nodes;
    FNodeCount = nodes;
    if (nodes > 0)
        RepaintCol(0);
    CellsLoaded();
}

void TVedIvuzedOvuv::LoadFromBinFile(const AnsiString& fileName)
{
    // The file is read inside the guard, so a failed allocation there is reported with the file's
    // name; one inside LoadFromBinStream has by then become an error that names the stream.
    GuardLoad(*this, fileName, [&] {
        TStringStream stream(ReadExchangeFile(fileName, "Cannot open file "));
        LoadFromBinStream(&stream);
    });
}

void TVedIvuzedOvuv::CopyBinFunc(const TGridRect& rect)
{
    // The cells are gathered before the clipboard is opened, so an error on the way leaves it
    // untouched and it stays open only briefly.
    TStringStream stream("");
    SaveRectToBinStream(TRect(rect.Left, rect.Top, rect.Right, rect.Bottom), &stream);
    const AnsiString& bytes = stream.DataString();
    TClipboard* clipboard = Clipboard();
    clipboard->Open();
    try {
        clipboard->SetBuffer(CF_GRIDCELLS, bytes.data(), static_cast<int>(bytes.size()));
    } catch (...) {
        // The clipboard must be closed on this path too: while it is open, other programs cannot
        // use it.
        clipboard->Close();
        throw;
    }
    clipboard->Close();
}

// Loads the cells at the given place, reports the paste, and returns the size of the stored
// rectangle, not the number of cells written: 3 columns by 4 rows give 12 even if only five cells
// held anything.
int TVedIvuzedOvuv::PasteBinCells(int col, int row, const AnsiString& bytes)
{
    TStringStream stream(bytes);
    LoadAtPointFromBinStream(TPoint(col, row), &stream);
    // The load does not hand back its plan, so the header is read a second time. The same bytes
    // have just passed the same checks.
    TRecordReader reader(bytes);
    TBinPlan header;
    ParseHeader(reader, header);
    // True only if this very grid, in this process, wrote the stream. An id of 0 means that the
    // writer had no window and matches nothing.
    const bool sameGrid =
        (GetParent() || HandleAllocated()) && header.ID == WriterId(GetHandle()) && header.ID != 0;
    // A paste at the last column or row there is tells a rectangle that ends there.
    const auto end = [](int from, int count) {
        // The last index of a run: from 4 with a count of 3 it is 6. The sum is made in 64 bits
        // and limited to INT_MAX, so a start near the end of the range cannot wrap to a negative
        // index.
        return static_cast<int>(std::min<long long>(static_cast<long long>(from) + count - 1, INT_MAX));
    };
    // FClipOrigin says where this grid's own copy was taken from; for cells from elsewhere it has
    // no meaning, so (-1, -1) is passed instead. If the load raises, this notice is not sent.
    PasteNotify(sameGrid ? FClipOrigin : TPoint(-1, -1),
                TGridRect{col, row, end(col, header.ColCount), end(row, header.RowCount)}, FClipOperation);
    return static_cast<int>(std::min<long long>(static_cast<long long>(header.ColCount) * header.RowCount, INT_MAX));
}
