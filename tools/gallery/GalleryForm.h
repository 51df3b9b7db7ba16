// The gallery: pages of every control the framework and the control libraries offer, so a person (or a
// picture) can check how they look. The first page is the main form (an MDI frame with a menu bar); the
// other pages are forms of their own, opened from the main form's "Stranice / Странице" menu.
#pragma once

#include "framework/controls/ExtCtrls.h"
#include "framework/controls/Forms.h"
#include "framework/controls/Menus.h"

#include <memory>
#include <vector>

class TBelvoDevice;
class TKvSimulator;
class TMvUpDown;
class TTimer;
class TZUrodoLiquidIndicator;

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

// One further page: a form whose client area holds one part of the gallery.
class TGalleryPage : public TForm {
public:
    TGalleryPage(TComponent* owner, const AnsiString& caption, int width, int height);
    TPanel* Body = nullptr;
};

// The instrument controls' page: up-down buttons in their four looks and liquid-crystal readouts.
class TInstrumentsPage : public TGalleryPage {
public:
    explicit TInstrumentsPage(TComponent* owner);
    // Puts the up-down buttons into their hot and pressed looks with mouse input (call once shown).
    void ShowButtonStates();
    std::vector<TMvUpDown*> UpDowns;   // normal, hot, pressed, disabled
    TZUrodoLiquidIndicator* Readout = nullptr;
    TZUrodoLiquidIndicator* Upright = nullptr;
    TZUrodoLiquidIndicator* Tilted = nullptr;
    TZUrodoLiquidIndicator* Clock = nullptr;
    TZUrodoLiquidIndicator* Matrix = nullptr;
    TZUrodoLiquidIndicator* Bevelled = nullptr;      // raised and sunk bevels, a colour scheme
    TPanel* Backdrop = nullptr;                      // what shows through the transparent readout
    TZUrodoLiquidIndicator* Transparent = nullptr;
};

// The device panels (KV14, KV12, KV11) online against controllers simulated in-process: a timer serves
// the panels' requests from the simulator, lets its process run and ticks the panels.
class TPanelsPage : public TGalleryPage {
public:
    explicit TPanelsPage(TComponent* owner);
    ~TPanelsPage() override;
    // Serves requests and ticks the panels until every one is online with its table read (false when
    // they are not after many rounds), then stops the timer, so a picture shows a settled state.
    bool BringOnlineAndHold();
    std::vector<TBelvoDevice*> Panels;   // KV14 at 5, KV12 at 7, KV11 at 31

private:
    void Serve();
    void Tick(TObject* sender);
    std::unique_ptr<TKvSimulator> FSimulator;
    TTimer* FTimer = nullptr;
    int FTicks = 0;
};

class TGalleryForm : public TForm {
public:
    explicit TGalleryForm(TComponent* owner);
    // Makes the further pages (owned by the gallery form), in the order of the pages menu.
    void CreatePages();
    // Shows a page beside the gallery's window (to its right, tops aligned), so it never covers the
    // gallery's menu.
    void ShowPage(TGalleryPage* page);
    std::vector<TGalleryPage*> Pages;
    TMainMenu* MainMenu = nullptr;
    TMenuItem* PagesMenu = nullptr;
    TMenuItem* WindowMenu = nullptr;

    TPanel* Header = nullptr;
    TPanel* Tools = nullptr;
    TPanel* Status = nullptr;
    TGalleryDial* Dial = nullptr;
    TGallerySwatches* Swatches = nullptr;
    TScrollBox* Box = nullptr;
    TForm* Child = nullptr;
};
