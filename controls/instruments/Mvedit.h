// Validating edits in the instrument look (lime on black): a common base with text alignment and
// enter/leave events, a text edit that takes only the listed characters, and a numeric edit with a
// range, decimals, a sign toggle on the minus key, restoring on Esc and an error event on leaving.
#pragma once

#include "framework/controls/StdCtrls.h"

#include <functional>

class TMvCustomEdit : public TCustomEdit {
public:
    explicit TMvCustomEdit(TComponent* owner);

    TAlignment GetAlignment() const { return GetLineAlignment(); }
    void SetAlignment(TAlignment value) { SetLineAlignment(value); }

    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;

protected:
    void CMMouseEnter(TMessage& message) override;
    void CMMouseLeave(TMessage& message) override;
    void CMEnter(TMessage& message) override;
};

class TMvStrEdit : public TMvCustomEdit {
public:
    explicit TMvStrEdit(TComponent* owner) : TMvCustomEdit(owner) {}
    // The published properties in the component stream.
    void DefineProperties(TFiler* filer) override;

    const AnsiString& GetValidKeys() const { return FValidKeys; }
    // Stores the keys and (outside loading and design) clears the text.
    void SetValidKeys(const AnsiString& value);

protected:
    void KeyPress(WideChar& key) override;

private:
    AnsiString FValidKeys;
};

using TaErrorEvent = std::function<void(TObject* sender, bool& canExit)>;

class TMvNumEdit : public TMvCustomEdit {
public:
    explicit TMvNumEdit(TComponent* owner) : TMvCustomEdit(owner) {}
    // The published properties in the component stream; Value is stored while the text is a number.
    void DefineProperties(TFiler* filer) override;

    double GetMaxValue() const { return FMaxValue; }
    void SetMaxValue(double value);
    double GetMinValue() const { return FMinValue; }
    void SetMinValue(double value);
    Integer GetDecimals() const { return FDecimals; }
    void SetDecimals(Integer value);
    // MinValue for an empty text; a text that is not a number raises the conversion error.
    double GetValue() const;
    void SetValue(double value);
    bool GetRestoreOnEsc() const { return FRestoreOnEsc; }
    void SetRestoreOnEsc(bool value) { FRestoreOnEsc = value; }

    // Normalises a valid text to Decimals decimals; reports an invalid one through OnError.
    virtual void Validate();

    TaErrorEvent OnError;

protected:
    void KeyPress(WideChar& key) override;
    void CMEnter(TMessage& message) override;
    void CMExit(TMessage& message) override;

private:
    double FMaxValue = 9999;
    double FMinValue = 0;
    Integer FDecimals = 0;
    bool FRestoreOnEsc = false;
    AnsiString FEntryText;
};
