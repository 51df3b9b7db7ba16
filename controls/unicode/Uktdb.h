// Wide text across the database fields: free functions that read and write any field as UTF-16, and
// field classes that carry wide text events and keep Unicode text in 8-bit columns under a chosen
// encoding. Every data-aware control of the kit moves field values only through the free functions.
#pragma once

#include "controls/unicode/Uktsystem.h"
#include "framework/data/DB.h"

#include <functional>

using TFieldGetWideTextEvent = std::function<void(TField* sender, WideString& text, bool doDisplayText)>;
using TFieldSetWideTextEvent = std::function<void(TField* sender, const WideString& text)>;

// What the kit's text fields offer beside the framework's 8-bit text.
class IWideStringField {
public:
    virtual ~IWideStringField() = default;
    virtual WideString GetAsWideString() const = 0;
    virtual void SetAsWideString(const WideString& value) = 0;
    virtual WideString GetWideDisplayText() const = 0;
    virtual WideString GetWideEditText() const = 0;
    virtual void SetWideEditText(const WideString& value) = 0;
};

enum TUktStringFieldEncodingMode : Byte { emNone, emUTF8, emUTF7, emFixedCodePage, emFixedCodePage_Safe };

enum TUktStringFieldCodePageEnum : Byte {
    fcpOther, fcpThai, fcpJapanese, fcpSimplifiedChinese, fcpTraditionalChinese, fcpKorean, fcpCentralEuropean,
    fcpCyrillic, fcpLatinWestern, fcpGreek, fcpTurkish, fcpHebrew, fcpArabic, fcpBaltic, fcpVietnamese
};
extern const Word UktStringFieldCodePageEnumMap[fcpVietnamese + 1];

// The kit's class for a framework field class, compared by identity: date-time, date, time, wide-string
// and string fields get the kit's classes; any other class (memo fields too) is returned unchanged.
TFieldClass GetUktFieldClass(TFieldClass fieldClass);
// Offers the six field classes of the kit to the design environment (RegisterFields, one call per class:
// date-time, date, time, wide-string, string, memo). A running program has no design environment: the
// framework then raises EDatabaseError "Invalid field registration".
void RegisterUktFields();

WideString GetWideDisplayName(TField* field);
WideString GetWideDisplayLabel(TField* field);
void SetWideDisplayLabel(TField* field, const WideString& value);
// The value, display text and edit text as wide text. The kit's fields answer through IWideStringField;
// a wide-string field gives its own text while no 8-bit OnGetText/OnSetText is set (else the 8-bit road
// runs so that the handler still runs); a memo field gives its whole text; other fields their 8-bit
// text in the ANSI code page.
WideString GetAsWideString(TField* field);
void SetAsWideString(TField* field, const WideString& value);
WideString GetWideDisplayText(TField* field);
WideString GetWideText(TField* field);
void SetWideText(TField* field, const WideString& value);

// The shared text rules of the kit's text fields (the field must implement IWideStringField).
WideString UktWideStringField_GetWideDisplayText(const TField* field, const TFieldGetWideTextEvent& onGetText,
                                                 bool doDisplayText = true);
WideString UktWideStringField_GetWideEditText(const TField* field, const TFieldGetWideTextEvent& onGetText);
void UktWideStringField_SetWideEditText(TField* field, const TFieldSetWideTextEvent& onSetText, const WideString& value);
WideString UktWideStringField_GetWideText(const TField* field, bool doDisplayText);
void UktWideStringField_SetWideText(TField* field, const WideString& value);

// The wide events of a text field. Setting a wide event also points the framework's 8-bit event at a
// bridge, so DisplayText, Text and every 8-bit consumer see the wide handler's results.
template <class TBase>
class TUktWideTextField : public TBase, public IWideStringField {
public:
    using TBase::TBase;

    const TFieldGetWideTextEvent& GetOnGetText() const { return FOnGetText; }
    void SetOnGetText(TFieldGetWideTextEvent value)
    {
        FOnGetText = std::move(value);
        if (FOnGetText)
            this->OnGetText = [this](TField* sender, AnsiString& text, bool displayText) {
                WideString wide = UktAnsiToWide(text);
                FOnGetText(sender, wide, displayText);
                text = UktWideToAnsi(wide);
            };
        else
            this->OnGetText = nullptr;
    }
    const TFieldSetWideTextEvent& GetOnSetText() const { return FOnSetText; }
    void SetOnSetText(TFieldSetWideTextEvent value)
    {
        FOnSetText = std::move(value);
        if (FOnSetText)
            this->OnSetText = [this](TField* sender, const AnsiString& text) { FOnSetText(sender, UktAnsiToWide(text)); };
        else
            this->OnSetText = nullptr;
    }

    WideString GetWideDisplayText() const override { return UktWideStringField_GetWideDisplayText(this, FOnGetText); }
    WideString GetWideEditText() const override { return UktWideStringField_GetWideEditText(this, FOnGetText); }
    void SetWideEditText(const WideString& value) override { UktWideStringField_SetWideEditText(this, FOnSetText, value); }

private:
    TFieldGetWideTextEvent FOnGetText;
    TFieldSetWideTextEvent FOnSetText;
};

// Dates and times typed as wide text are read with the kit's wide parsing; an empty text clears the field.
class TUktDateTimeField : public TDateTimeField {
public:
    using TDateTimeField::TDateTimeField;
    void SetAsString(const AnsiString& value) override;
};

class TUktDateField : public TDateField {
public:
    using TDateField::TDateField;
    void SetAsString(const AnsiString& value) override;
};

class TUktTimeField : public TTimeField {
public:
    using TTimeField::TTimeField;
    void SetAsString(const AnsiString& value) override;
};

class TUktWideStringField : public TUktWideTextField<TWideStringField> {
public:
    using TUktWideTextField<TWideStringField>::TUktWideTextField;
    WideString GetAsWideString() const override;
    void SetAsWideString(const WideString& value) override;
};

// Unicode text kept in an 8-bit value under EncodingMode (UTF-8 by default). AsString and the 8-bit
// texts give the decoded text in the ANSI code page; AsVariant the decoded wide text (the stored bytes
// with RawVariantAccess).
template <class TBase>
class TUktEncodedTextField : public TUktWideTextField<TBase> {
public:
    explicit TUktEncodedTextField(TComponent* owner);

    TUktStringFieldEncodingMode GetEncodingMode() const { return FEncodingMode; }
    void SetEncodingMode(TUktStringFieldEncodingMode value) { FEncodingMode = value; }
    Word GetFixedCodePage() const { return FFixedCodePage; }
    void SetFixedCodePage(Word value) { FFixedCodePage = value; }
    // The table's entry for FixedCodePage (fcpOther when none); fcpOther leaves the code page unchanged.
    TUktStringFieldCodePageEnum GetFixedCodePageEnum() const;
    void SetFixedCodePageEnum(TUktStringFieldCodePageEnum value);
    bool GetRawVariantAccess() const { return FRawVariantAccess; }
    void SetRawVariantAccess(bool value) { FRawVariantAccess = value; }
    // The code page is stored in a form only for the code-page modes.
    bool IsFixedCodePageStored() const { return FEncodingMode == emFixedCodePage || FEncodingMode == emFixedCodePage_Safe; }
    // EncodingMode (unless emUTF8), FixedCodePage (while IsFixedCodePageStored) and RawVariantAccess (when
    // true) in the component stream; a stored value outside its type raises EReadError "Invalid property value".
    void DefineProperties(TFiler* filer) override;

    AnsiString GetAsString() const override;
    void SetAsString(const AnsiString& value) override;
    TDbValue GetAsVariant() const;
    void SetAsVariant(const TDbValue& value);
    // EUktInternalError "Internal Error: Unexpected EncodingMode" for a mode outside the enumeration.
    WideString GetAsWideString() const override;
    void SetAsWideString(const WideString& value) override;

protected:
    AnsiString FormatValue(const TDbValue& value, TFieldTextMode mode) const override;

private:
    WideString Decode(const AnsiString& bytes) const;
    AnsiString Encode(const WideString& value) const;

    TUktStringFieldEncodingMode FEncodingMode = emUTF8;
    Word FFixedCodePage = 1252;
    bool FRawVariantAccess = false;
};

extern template class TUktEncodedTextField<TStringField>;
extern template class TUktEncodedTextField<TMemoField>;
using TUktStringField = TUktEncodedTextField<TStringField>;
using TUktMemoField = TUktEncodedTextField<TMemoField>;

// The "safe" code-page form: the 8-bit text with every byte above 0x7F written as 0x80 and the byte
// less 0x80 (0x80 itself as 0x80 0x80), so the stored text holds only bytes 0x01 to 0x80.
AnsiString EncodeSafeCodePageString(const WideString& value, Cardinal codePage);
WideString DecodeSafeCodePageString(const AnsiString& bytes, Cardinal codePage);
