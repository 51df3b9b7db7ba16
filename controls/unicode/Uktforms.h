// Forms, scroll boxes and frames with wide captions and hints, and the kit's application object, which
// keeps the application's title and hint in wide text.
#pragma once

#include "controls/unicode/Uktcontrols.h"
#include "controls/unicode/Uktstdctrls.h"
#include "framework/controls/Forms.h"

// True when the typed character (a UTF-16 code unit) is the caption's hot key, compared without regard to
// case.
bool IsWideCharAccel(Word charCode, const WideString& caption);

// The containers are kit controls like the others (TUktWideTextControl): their wide hint (and a form's
// wide caption) travel through the component stream, the hint under the pointer is the wide one, and an
// action brings its wide caption and hint.
class TUktScrollBox : public TUktWideTextControl<TScrollBox> {
public:
    explicit TUktScrollBox(TComponent* owner) : TUktWideTextControl<TScrollBox>(owner) {}

protected:
    // A size handling that resizes the box again nests; the 32nd nested WM_SIZE is dropped so that a
    // layout that never settles cannot exhaust the stack.
    void WMSize(TWMSize& message) override;

private:
    int FSizeDepth = 0;
};

class TUktCustomFrame : public TUktWideTextControl<TCustomFrame> {
public:
    explicit TUktCustomFrame(TComponent* owner) : TUktWideTextControl<TCustomFrame>(owner) {}
};

class TUktFrame : public TUktCustomFrame {
public:
    using TUktCustomFrame::TUktCustomFrame;
};

class TUktForm : public TUktWideTextControl<TForm> {
public:
    explicit TUktForm(TComponent* owner) : TUktWideTextControl<TForm>(owner) {}
    // The framework's idle work of a form, then the application's wide idle hint.
    void UpdateActions() override;

protected:
    // The form's window exists before its first dock manager does.
    std::unique_ptr<TDockManager> CreateDockManager() override;
};

// Brackets a message loop of the caller's own; kept for callers that pump messages themselves (the
// framework delivers wide characters natively, so nothing here rewrites messages).
void EnableManualPeekMessageWithRemove();
void DisableManualPeekMessageWithRemove();
int ManualPeekDepth();

// The wide side of the framework's application object.
class TUktApplication : public TComponent {
public:
    explicit TUktApplication(TComponent* owner);
    ~TUktApplication() override;

    // The wide title; the framework's 8-bit title always holds its conversion. Once the 8-bit title is
    // changed through the framework, the wide title follows it. The message dialogs of the custom type
    // take their caption from here.
    WideString GetTitle();
    void SetTitle(const WideString& value);
    // The wide application hint; setting it sets the framework's hint (so OnHint runs).
    WideString GetHint();
    void SetHint(const WideString& value);
    // Copies the long hint of the control under the mouse while the framework's hint still shows it.
    void DoIdle();
    WideString GetExeName() const;
    // Whether control hints show their action's shortcut (on by default).
    bool GetHintShortCuts() const { return UktHintShortCuts; }
    void SetHintShortCuts(bool value) { UktHintShortCuts = value; }

private:
    WideString MouseControlHint() const;
    WideString FSyncedTitle;
    WideString FSyncedHint;
};

extern TUktApplication* UktApplication;
