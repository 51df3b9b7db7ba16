// The component stream's property filer: the input is a property block read into an object that
// defines a property of every value type, a list of values skipped whole and a nested object of its own
// kind. What is read is written and read back to the same values.
#include "fuzz/FuzzTarget.h"

#include "framework/core/Filer.h"

#include <memory>
#include <vector>

namespace {

class TFuzzObject : public TPersistent {
public:
    AnsiString Text;
    WideString Wide;
    int Number = 0;
    bool Flag = false;
    AnsiString Ident;
    std::vector<AnsiString> Items;
    AnsiString Block;
    int Skipped = 0;
    std::unique_ptr<TFuzzObject> Child;

    void DefineProperties(TFiler* filer) override
    {
        filer->DefineProperty("Text", [this](TReader* r) { Text = r->ReadString(); },
                              [this](TWriter* w) { w->WriteString(Text); }, !Text.empty());
        filer->DefineProperty("Wide", [this](TReader* r) { Wide = r->ReadWideString(); },
                              [this](TWriter* w) { w->WriteWideString(Wide); }, !Wide.empty());
        filer->DefineProperty("Number", [this](TReader* r) { Number = r->ReadInteger(); },
                              [this](TWriter* w) { w->WriteInteger(Number); }, Number != 0);
        filer->DefineProperty("Flag", [this](TReader* r) { Flag = r->ReadBoolean(); },
                              [this](TWriter* w) { w->WriteBoolean(Flag); }, Flag);
        filer->DefineProperty("Ident", [this](TReader* r) { Ident = r->ReadIdent(); },
                              [this](TWriter* w) { w->WriteIdent(Ident); }, !Ident.empty());
        filer->DefineProperty(
            "Items",
            [this](TReader* r) {
                Items.clear();
                r->ReadListBegin();
                while (!r->EndOfList())
                    Items.push_back(r->ReadString());
                r->ReadListEnd();
            },
            [this](TWriter* w) {
                w->WriteListBegin();
                for (const AnsiString& item : Items)
                    w->WriteString(item);
                w->WriteListEnd();
            },
            !Items.empty());
        filer->DefineProperty("Skip", [this](TReader* r) { r->SkipValue(); ++Skipped; }, nullptr, false);
        filer->DefineProperty(
            "Child",
            [this](TReader* r) {
                Child = std::make_unique<TFuzzObject>();
                r->ReadProperties(Child.get());
            },
            [this](TWriter* w) { w->WriteProperties(Child.get()); }, Child != nullptr);
        filer->DefineBinaryProperty(
            "Block",
            [this](TStream* s) {
                Block.assign(static_cast<size_t>(s->GetSize()), '\0');
                if (!Block.empty())
                    s->ReadBuffer(Block.data(), static_cast<int>(Block.size()));
            },
            [this](TStream* s) {
                if (!Block.empty())
                    s->WriteBuffer(Block.data(), static_cast<int>(Block.size()));
            },
            !Block.empty());
    }

    bool SameValues(const TFuzzObject& other) const
    {
        if (Text != other.Text || Wide != other.Wide || Number != other.Number || Flag != other.Flag ||
            Ident != other.Ident || Items != other.Items || Block != other.Block ||
            (Child == nullptr) != (other.Child == nullptr))
            return false;
        return Child == nullptr || Child->SameValues(*other.Child);
    }
};

}  // namespace

VD_FUZZ_TARGET(component_stream)
{
    TMemoryStream stream;
    if (size > 0)
        stream.WriteBuffer(data, static_cast<int>(size));
    stream.SetPosition(0);
    TFuzzObject read;
    try {
        TReader reader(&stream);
        reader.ReadProperties(&read);
    } catch (const EReadError&) {
        return 0;
    }
    TMemoryStream written;
    TWriter writer(&written);
    writer.WriteProperties(&read);
    written.SetPosition(0);
    TFuzzObject back;
    TReader again(&written);
    again.ReadProperties(&back);
    if (!back.SameValues(read))
        __builtin_trap();
    return 0;
}
