// Validating edits (see Mvedit.h).

#include "controls/instruments/Mvedit.h"

#include "controls/instruments/MvStreaming.h"
#include "framework/core/SysUtils.h"
#include "framework/core/TextCodec.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr WideChar Backspace = 8;
constexpr WideChar Escape = 27;

}  // namespace

// --- TMvCustomEdit ---

TMvCustomEdit::TMvCustomEdit(TComponent* owner) : TCustomEdit(owner)
{
    SetControlStyle(GetControlStyle() - csSetCaption);
    SetColor(clBlack);
    GetFont()->SetColor(clLime);
}

void TMvCustomEdit::CMMouseEnter(TMessage& message)
{
    TCustomEdit::CMMouseEnter(message);
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void TMvCustomEdit::CMMouseLeave(TMessage& message)
{
    TCustomEdit::CMMouseLeave(message);
    if (OnMouseLeave)
        OnMouseLeave(this);
}

void TMvCustomEdit::CMEnter(TMessage& message)
{
    TCustomEdit::CMEnter(message);
    if (GetAutoSelect() && !ControlState().Contains(csLButtonDown))
        SelectAll();
}

// --- TMvStrEdit ---

void TMvStrEdit::SetValidKeys(const AnsiString& value)
{
    FValidKeys = value;
    if (!ComponentState().Contains(csLoading) && !ComponentState().Contains(csDesigning))
        SetText("");
}

void TMvStrEdit::KeyPress(WideChar& key)
{
    // The keys are 8-bit text in the process code page and a key is a UTF-16 unit, so a listed "č"
    // is compared as the character it is, not as its bytes.
    if (!FValidKeys.empty() && key != Backspace && AnsiToWide(FValidKeys).find(key) == WideString::npos)
        key = 0;
    TMvCustomEdit::KeyPress(key);
}

// --- TMvNumEdit ---

void TMvNumEdit::SetMaxValue(double value)
{
    // Written so that a value that is no number (which compares false) is refused too.
    if (value == FMaxValue || !(value > FMinValue))
        return;
    FMaxValue = value;
    Validate();
}

void TMvNumEdit::SetMinValue(double value)
{
    if (value == FMinValue || !(value < FMaxValue))
        return;
    FMinValue = value;
    Validate();
}

void TMvNumEdit::SetDecimals(Integer value)
{
    if (value == FDecimals)
        return;
    FDecimals = value;
    Validate();
}

double TMvNumEdit::GetValue() const
{
    const AnsiString text = GetText();
    if (text.empty())
        return FMinValue;
    return StrToFloat(text, GetFormatSettings());
}

void TMvNumEdit::SetValue(double value)
{
    SetText(FloatToStr(value, GetFormatSettings()));
    Validate();
}

void TMvNumEdit::Validate()
{
    const AnsiString text = GetText();
    if (Trim(text).empty())
        return;
    bool valid = true;
    double value = 0;
    try {
        value = StrToFloat(text, GetFormatSettings());
    } catch (const EConvertError&) {
        valid = false;
    }
    if (valid && value >= FMinValue && value <= FMaxValue) {
        // A negative or huge count of decimals cannot be formatted: it is held to 0 .. 18.
        const int decimals = std::clamp(FDecimals, 0, 18);
        SetText(FloatToStrF(value, ffFixed, 18, decimals, GetFormatSettings()));
        return;
    }
    bool canExit = true;
    if (OnError)
        OnError(this, canExit);
    if (!canExit && CanFocus())
        SetFocus();
}

void TMvNumEdit::KeyPress(WideChar& key)
{
    const WideChar separator = static_cast<unsigned char>(GetFormatSettings().DecimalSeparator);
    if (key == Escape && FRestoreOnEsc) {
        SetText(FEntryText);
        key = 0;
    }
    if (key != Backspace && key != u'-' && !(key >= u'0' && key <= u'9') && key != separator)
        key = 0;
    if (key == u'-') {
        // The minus key toggles a leading sign wherever the caret is; a minus inside the text (a pasted
        // "5-3") is left alone rather than costing the text its first character.
        int caret = GetSelStart();
        AnsiString text = GetText();
        if (text.find('-') == AnsiString::npos) {
            text.insert(0, 1, '-');
            ++caret;
        } else if (!text.empty() && text[0] == '-') {
            text.erase(0, 1);
            --caret;
        }
        SetText(text);
        key = 0;
        SetSelStart(std::max(caret, 0));
    }
    if (FDecimals == 0 && key == separator)
        key = 0;
    if (key == separator && GetText().find(static_cast<char>(separator)) != AnsiString::npos)
        key = 0;
    TMvCustomEdit::KeyPress(key);
}

void TMvNumEdit::CMEnter(TMessage& message)
{
    TMvCustomEdit::CMEnter(message);
    FEntryText = GetText();
}

void TMvNumEdit::CMExit(TMessage& message)
{
    TMvCustomEdit::CMExit(message);
    Validate();
}

// --- in the component stream ---

namespace {
constexpr const char* AlignmentNames[] = {"taLeftJustify", "taRightJustify", "taCenter"};
}  // namespace

void TMvStrEdit::DefineProperties(TFiler* filer)
{
    using T = TMvStrEdit;
    TMvCustomEdit::DefineProperties(filer);
    TMvPublished<T> p(filer, this);
    p.Str("ValidKeys", &T::GetValidKeys, &T::SetValidKeys);
    p.Enum("Alignment", &T::GetAlignment, &T::SetAlignment, AlignmentNames, taLeftJustify);
}

void TMvNumEdit::DefineProperties(TFiler* filer)
{
    using T = TMvNumEdit;
    TMvCustomEdit::DefineProperties(filer);
    TMvPublished<T> p(filer, this);
    // The maximum comes first: one not above the minimum still held would be refused, so the minimum
    // makes room for it first (the stored minimum follows and is set as stored).
    p.Float("MaxValue", &T::GetMaxValue,
            [](T* edit, double value) {
                if (!(value > edit->GetMinValue()))
                    edit->SetMinValue(std::nextafter(value, -std::numeric_limits<double>::infinity()));
                edit->SetMaxValue(value);
            },
            9999);
    p.Float("MinValue", &T::GetMinValue,
            [](T* edit, double value) {
                if (!(value < edit->GetMaxValue()))
                    edit->SetMaxValue(std::nextafter(value, std::numeric_limits<double>::infinity()));
                edit->SetMinValue(value);
            },
            0);
    p.Int("Decimals", &T::GetDecimals, &T::SetDecimals, 0);
    // Only a text that is a number has a value to store; an empty text or one being typed is left out
    // (reading Value would raise for it).
    double value = 0;
    const bool isNumber = !Trim(GetText()).empty() && TryStrToFloat(GetText(), value, GetFormatSettings());
    p.Float("Value", [value](T*) { return value; }, &T::SetValue, TMvStored::When([isNumber] { return isNumber; }));
    p.Bool("RestoreOnEsc", &T::GetRestoreOnEsc, &T::SetRestoreOnEsc, false);
    p.Enum("Alignment", &T::GetAlignment, &T::SetAlignment, AlignmentNames, taLeftJustify);
}
