// The up-down button: a small windowless button split into an upper and a lower (or left and right)
// half with an arrow glyph each. A press fires OnUpClick or OnDownClick; holding it repeats the event,
// first after 400 ms and then every RepeatPause ms. Frames of a glyph strip: 0 normal, 1 hot, 2 pressed,
// 3 disabled.
#pragma once

#include "controls/instruments/Mvclasses.h"
#include "controls/instruments/Mvcontrols.h"
#include "controls/instruments/Mvthreads.h"

#include <memory>

class TMvUpDown : public TMvGraphicImageControl {
public:
    explicit TMvUpDown(TComponent* owner);
    ~TMvUpDown() override;
    void DefineProperties(TFiler* filer) override;

    TBitmap* GetGlyphsUp() const { return FGlyphsUp.get(); }
    // A bitmap is copied; none loads the default strip again.
    void SetGlyphsUp(TBitmap* value);
    TBitmap* GetGlyphsDown() const { return FGlyphsDown.get(); }
    void SetGlyphsDown(TBitmap* value);
    TMvNumGlyphs GetNumGlyphs() const { return FNumGlyphs; }
    void SetNumGlyphs(TMvNumGlyphs value);
    TMvOrientation GetOrientation() const { return FOrientation; }
    void SetOrientation(TMvOrientation value);
    bool GetRepeatClick() const { return FRepeatClick; }
    void SetRepeatClick(bool value) { FRepeatClick = value; }
    TMvMaxInt GetRepeatPause() const { return FRepeatPause; }
    // At least 1 ms: a pause of 0 or less would stop the repeat or wrap to an endless one.
    void SetRepeatPause(TMvMaxInt value)
    {
        if (value >= 1)
            FRepeatPause = value;
    }

    TPoint GetGlyphSizeUp() const { return FGlyphSizeUp; }
    TPoint GetGlyphSizeDown() const { return FGlyphSizeDown; }
    // The rectangle of half index (0 upper or left, 1 lower or right).
    TRect GetGlyphRect(int index) const;
    // The half under a point, -1 for none.
    int GetGlyphIndex(int x, int y) const;
    // The frame a half shows now.
    int GetFrameIndex(int half) const;
    int GetHotIndex() const { return FHotIndex; }
    bool GetPressed() const { return FPressed; }
    bool GetDown() const { return FDown; }
    TMvTimer* GetTimer() const { return FTimer.get(); }

    TNotifyEvent OnUpClick;
    TNotifyEvent OnDownClick;

protected:
    virtual void LoadBitmaps();
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    // The framework's click never fires: the button fires its own events.
    void Click() override {}
    void CMMouseLeave(TMessage& message) override;
    void CMEnabledChanged(TMessage& message) override;

private:
    void GlyphsChanged(TObject* sender);
    void AdjustGlyphs();
    void Clicked();
    void TimerExpired(TObject* sender);
    void DrawHalf(int half, TBitmap* strip, const TPoint& frameSize);

    std::unique_ptr<TBitmap> FGlyphsUp;
    std::unique_ptr<TBitmap> FGlyphsDown;
    TMvNumGlyphs FNumGlyphs = 4;
    TPoint FGlyphSizeUp;
    TPoint FGlyphSizeDown;
    TMvOrientation FOrientation = voVertical;
    bool FRepeatClick = true;
    TMvMaxInt FRepeatPause = 100;
    int FHotIndex = -1;
    bool FDown = false;
    int FPressedIndex = 0;
    bool FPressed = false;
    std::unique_ptr<TMvTimer> FTimer;
};
