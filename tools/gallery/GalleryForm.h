// The gallery's form: one of each control the framework offers, so a person (or a picture) can check
// how they look. Later controls are added here as they are built.
#pragma once

#include "framework/controls/ExtCtrls.h"
#include "framework/controls/Forms.h"

// A self-painting window: a round dial with ticks and a pointer at Position (0..100).
class TGalleryDial : public TCustomControl {
public:
    explicit TGalleryDial(TComponent* owner);
    int GetPosition() const { return FPosition; }
    void SetPosition(int value);

protected:
    void Paint() override;

private:
    int FPosition = 35;
};

// A windowless control painted by its parent: colour bars.
class TGallerySwatches : public TGraphicControl {
public:
    explicit TGallerySwatches(TComponent* owner);

protected:
    void Paint() override;
};

class TGalleryForm : public TForm {
public:
    explicit TGalleryForm(TComponent* owner);

    TPanel* Header = nullptr;
    TPanel* Tools = nullptr;
    TPanel* Status = nullptr;
    TGalleryDial* Dial = nullptr;
    TGallerySwatches* Swatches = nullptr;
    TScrollBox* Box = nullptr;
    TForm* Child = nullptr;
};
