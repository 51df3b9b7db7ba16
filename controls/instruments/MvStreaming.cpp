// The instrument controls' published properties in the component stream.
#include "controls/instruments/MvStreaming.h"

#include "framework/core/SysUtils.h"
#include "framework/graphics/Gdi.h"

namespace {

// Connects the properties of the instrument controls to a component stream. A TMvStreamer method
// hands FFiler a property name, a reading and a writing procedure, and a flag telling whether
// there is anything to write. The flag is worked out at the time of definition, so the getter runs
// even when the filer is reading, while the procedures do their work when the filer calls them.
// Nested objects pass through TPrefixFiler, which puts the owner's property name in front.
// Unusable values end in EReadError or EWriteError.
[[noreturn]] void InvalidValue() { throw EReadError("Invalid property value"); }

// The position in the table is the enum value. Case is ignored and the first match wins; -1 means
// that no name fits.
int IndexOfName(TMvEnumNames names, const AnsiString& ident)
{
    for (size_t i = 0; i < names.size(); ++i)
        if (SameText(ident, names[i]))
            return static_cast<int>(i);
    return -1;
}

const char* NameOf(TMvEnumNames names, Int64 value)
{
    // Checked before the cast, which would turn a negative value into a huge index. With six
    // names, 0 to 5 pass and 6 throws.
    if (value < 0 || value >= static_cast<Int64>(names.size()))
        throw EWriteError("Invalid property value");
    return names[static_cast<size_t>(value)];
}

// Hands a value object's properties to the outer filer under "prefix.".
class TPrefixFiler : public TFiler {
public:
    // The base gets no stream, because this filer reads and writes nothing itself. The outer filer
    // is borrowed and must outlive this one.
    TPrefixFiler(TFiler* outer, AnsiString prefix) : TFiler(nullptr), FOuter(outer), FPrefix(std::move(prefix))
    {
        // Code that asks the nested filer for its root gets the same answer as from the outer one.
        SetRoot(outer->GetRoot());
    }
    void DefineProperty(const AnsiString& name, const TReaderProc& readData, const TWriterProc& writeData,
                        bool hasData) override
    {
        // Prefixes add up when filers are nested: "Color" under "Font." inside "Title." reaches
        // the outermost filer as "Title.Font.Color".
        FOuter->DefineProperty(FPrefix + name, readData, writeData, hasData);
    }
    void DefineBinaryProperty(const AnsiString& name, const TStreamProc& readData, const TStreamProc& writeData,
                              bool hasData) override
    {
        FOuter->DefineBinaryProperty(FPrefix + name, readData, writeData, hasData);
    }

private:
    TFiler* FOuter;
    AnsiString FPrefix;
};

}  // namespace

// The value has to fit an int, as the writer narrows it, although the getter and setter work with
// Int64.
void TMvStreamer::Integer(const AnsiString& name, const std::function<Int64()>& get,
                          const std::function<void(Int64)>& set, const TMvStored& stored)
{
    FFiler->DefineProperty(
        name, [set](TReader* reader) { set(reader->ReadInteger()); },
        [get](TWriter* writer) { writer->WriteInteger(static_cast<int>(get())); }, stored.Stores(get()));
}

void TMvStreamer::Boolean(const AnsiString& name, const std::function<bool()>& get,
                          const std::function<void(bool)>& set, const TMvStored& stored)
{
    FFiler->DefineProperty(
        name, [set](TReader* reader) { set(reader->ReadBoolean()); },
        [get](TWriter* writer) { writer->WriteBoolean(get()); }, stored.Stores(get() ? 1 : 0));
}

void TMvStreamer::Color(const AnsiString& name, const std::function<TColor()>& get,
                        const std::function<void(TColor)>& set, const TMvStored& stored)
{
    FFiler->DefineProperty(
        name,
        [set](TReader* reader) {
            // A colour may stand in the stream as a name or as a number, matching the two forms
            // the writer below produces.
            if (reader->NextValue() != vaIdent) {
                set(reader->ReadInteger());
                return;
            }
            ::Integer color = 0;
            if (!IdentToColor(reader->ReadIdent(), color))
                InvalidValue();
            set(color);
        },
        [get](TWriter* writer) {
            const TColor color = get();
            AnsiString ident;
            // A colour with a known name is written by that name, and others as a plain number.
            if (ColorToIdent(color, ident))
                writer->WriteIdent(ident);
            else
                writer->WriteInteger(color);
        },
        stored.Stores(get()));
}

void TMvStreamer::Enumeration(const AnsiString& name, TMvEnumNames names, const std::function<int()>& get,
                              const std::function<void(int)>& set, const TMvStored& stored)
{
    FFiler->DefineProperty(
        name,
        [set, names](TReader* reader) {
            // Enum values are stored by name, so a number is refused instead of being taken as an
            // ordinal.
            if (reader->NextValue() != vaIdent)
                InvalidValue();
            const int value = IndexOfName(names, reader->ReadIdent());
            if (value < 0)
                InvalidValue();
            set(value);
        },
        [get, names](TWriter* writer) { writer->WriteIdent(NameOf(names, get())); }, stored.Stores(get()));
}

// Bit i of the set stands for names[i]: a list with the names at positions 0 and 2 reads as 1 | 4
// = 5, and an empty list as 0. A repeated name changes nothing.
void TMvStreamer::SetOf(const AnsiString& name, TMvEnumNames names, const std::function<UInt64()>& get,
                        const std::function<void(UInt64)>& set, const TMvStored& stored)
{
    FFiler->DefineProperty(
        name,
        [set, names](TReader* reader) {
            UInt64 bits = 0;
            reader->ReadListBegin();
            while (!reader->EndOfList()) {
                if (reader->NextValue() != vaIdent)
                    InvalidValue();
                const int value = IndexOfName(names, reader->ReadIdent());
                // Shifting a 64-bit value by 64 or more is undefined, so such a position is
                // refused; the writer stops at the same limit.
                if (value < 0 || value >= 64)
                    InvalidValue();
                bits |= UInt64(1) << value;
            }
            // The setter runs after the whole list has been read, so an unknown name throws before
            // the property is touched.
            reader->ReadListEnd();
            set(bits);
        },
        [get, names](TWriter* writer) {
            const UInt64 bits = get();
            writer->WriteListBegin();
            for (size_t i = 0; i < names.size() && i < 64; ++i)
                if (bits & (UInt64(1) << i))
                    writer->WriteIdent(names[i]);
            writer->WriteListEnd();
        },
        stored.Stores(static_cast<Int64>(get())));
}

void TMvStreamer::String(const AnsiString& name, const std::function<AnsiString()>& get,
                         const std::function<void(const AnsiString&)>& set, const TMvStored& stored)
{
    FFiler->DefineProperty(
        name, [set](TReader* reader) { set(reader->ReadString()); },
        [get](TWriter* writer) { writer->WriteString(get()); }, stored.StoresEmptiable(get().empty()));
}

void TMvStreamer::WideText(const AnsiString& name, const std::function<WideString()>& get,
                           const std::function<void(const WideString&)>& set, const TMvStored& stored)
{
    FFiler->DefineProperty(
        name, [set](TReader* reader) { set(reader->ReadWideString()); },
        [get](TWriter* writer) { writer->WriteCompactWideString(get()); }, stored.StoresEmptiable(get().empty()));
}

void TMvStreamer::Bitmap(const AnsiString& name, const std::function<TBitmap*()>& get,
                         const std::function<void(TBitmap*)>& set, const TMvStored& stored)
{
    // Used for the stored flag alone; the writer fetches the bitmap again when it runs.
    TBitmap* const current = get();
    FFiler->DefineBinaryProperty(
        name,
        [set](TStream* stream) {
            // The image dies when this procedure returns, so the setter must copy it and not keep
            // the pointer. Empty data passes on an empty bitmap, the counterpart of the writer
            // that saves nothing for a null or empty one.
            TBitmap image;
            if (stream->GetSize() > 0)
                image.LoadFromStream(stream);
            set(&image);
        },
        [get](TStream* stream) {
            if (TBitmap* image = get(); image && !image->GetEmpty())
                image->SaveToStream(stream);
        },
        stored.StoresEmptiable(!current || current->GetEmpty()));
}

void TMvStreamer::Strings(const AnsiString& name, TStrings* list, const TMvStored& stored)
{
    FFiler->DefineProperty(
        name,
        [list](TReader* reader) {
            reader->ReadListBegin();
            list->BeginUpdate();
            // A failed read must not leave the list locked in its update state, so EndUpdate runs
            // on both paths. The old items are gone by then, and the list keeps what was read
            // before the error.
            try {
                list->Clear();
                while (!reader->EndOfList())
                    list->Add(reader->ReadString());
            } catch (...) {
                list->EndUpdate();
                throw;
            }
            list->EndUpdate();
            reader->ReadListEnd();
        },
        [list](TWriter* writer) {
            writer->WriteListBegin();
            for (int i = 0; i < list->GetCount(); ++i)
                writer->WriteString(list->Get(i));
            writer->WriteListEnd();
        },
        stored.StoresEmptiable(list->GetCount() == 0));
}

// A reference is stored as the component's name and looked up among the components of the owner of
// reader->GetOwner(). The target must therefore already exist there when the reference is read;
// otherwise EReadError is thrown.
void TMvStreamer::Reference(const AnsiString& name, const std::function<TComponent*()>& get,
                            const std::function<void(TComponent*)>& set)
{
    TComponent* const current = get();
    FFiler->DefineProperty(
        name,
        [set](TReader* reader) {
            if (reader->NextValue() != vaIdent)
                InvalidValue();
            const AnsiString ident = reader->ReadIdent();
            TComponent* const read = reader->GetOwner();
            TComponent* const owner = read ? read->Owner() : nullptr;
            TComponent* const target = owner ? owner->FindComponent(ident) : nullptr;
            if (!target)
                throw EReadError("Invalid property value");
            set(target);
        },
        [get](TWriter* writer) {
            // The pointer needs no test, because the stored flag below is false for a null or
            // unnamed component.
            writer->WriteIdent(get()->GetName());
        },
        // A component without a name cannot be found again.
        current != nullptr && !current->GetName().empty());
}

void TMvStreamer::Object(const AnsiString& name, TPersistent* value)
{
    if (!value)
        return;
    // The nested filer can be a local, since it passes the procedures straight on to FFiler and
    // holds none of them.
    TPrefixFiler nested(FFiler, name + ".");
    value->DefineProperties(&nested);
}

// The font's own properties are published here one by one under the prefix. Colour, height and
// name are marked as stored whatever their value; charset, pitch and style are compared with a
// default.
void TMvStreamer::Font(const AnsiString& name, TFont* font)
{
    TPrefixFiler nested(FFiler, name + ".");
    TMvPublished<TFont> p(&nested, font);
    p.Int("Charset", &TFont::GetCharset, &TFont::SetCharset, DEFAULT_CHARSET);
    p.Color("Color", &TFont::GetColor, &TFont::SetColor, TMvStored::Always());
    p.Int("Height", &TFont::GetHeight, &TFont::SetHeight, TMvStored::Always());
    p.Str("Name", &TFont::GetName, &TFont::SetName, TMvStored::Always());
    p.Enum("Pitch", &TFont::GetPitch, &TFont::SetPitch, MvFontPitchNames, fpDefault);
    p.Set("Style", &TFont::GetStyle, &TFont::SetStyle, MvFontStyleNames, 0);
}

// The caller's defaultColor must be the colour the control gives the brush at construction. If it
// passed clBtnFace for a brush that starts white, a brush set to clBtnFace would be left out and
// come back white.
void TMvStreamer::Brush(const AnsiString& name, TBrush* brush, TColor defaultColor)
{
    TPrefixFiler nested(FFiler, name + ".");
    TMvPublished<TBrush> p(&nested, brush);
    p.Color("Color", &TBrush::GetColor, &TBrush::SetColor, defaultColor);
    p.Enum("Style", &TBrush::GetStyle, &TBrush::SetStyle, MvBrushStyleNames, bsSolid);
}

// The same rule for defaultColor holds as in Brush; mode, style and width have fixed defaults, a
// solid copying pen 1 wide.
void TMvStreamer::Pen(const AnsiString& name, TPen* pen, TColor defaultColor)
{
    TPrefixFiler nested(FFiler, name + ".");
    TMvPublished<TPen> p(&nested, pen);
    p.Color("Color", &TPen::GetColor, &TPen::SetColor, defaultColor);
    p.Enum("Mode", &TPen::GetMode, &TPen::SetMode, MvPenModeNames, pmCopy);
    p.Enum("Style", &TPen::GetStyle, &TPen::SetStyle, MvPenStyleNames, psSolid);
    p.Int("Width", &TPen::GetWidth, &TPen::SetWidth, 1);
}

// Whether to store is left to the caller's function, with no default value compared here.
void TMvStreamer::Float(const AnsiString& name, const std::function<double()>& get,
                        const std::function<void(double)>& set, const std::function<bool()>& stored)
{
    FFiler->DefineProperty(
        name, [set](TReader* reader) { set(reader->ReadFloat()); },
        [get](TWriter* writer) { writer->WriteFloat(get()); }, stored());
}

// Follows Bitmap, including the temporary the setter must copy, but with no stored rule to choose:
// a null or empty icon is left out.
void TMvStreamer::Icon(const AnsiString& name, const std::function<TIcon*()>& get, const std::function<void(TIcon*)>& set)
{
    TIcon* const current = get();
    FFiler->DefineBinaryProperty(
        name,
        [set](TStream* stream) {
            TIcon icon;
            if (stream->GetSize() > 0)
                icon.LoadFromStream(stream);
            set(&icon);
        },
        [get](TStream* stream) {
            if (TIcon* icon = get(); icon && !icon->GetEmpty())
                icon->SaveToStream(stream);
        },
        current && !current->GetEmpty());
}
