// Foundation of the Mv controls: the Version every component carries, the update counter that holds
// back repainting, the Designing/Loading tests, the enter/leave/font/text hooks, painting through an
// off-screen bitmap with an optional transparent mode for windowless controls, shared components with
// change links, and the enumerations, ranges and mapping tables the Mv units share.
#pragma once

#include "framework/controls/Controls.h"
#include "framework/core/SysUtils.h"

#include <array>
#include <memory>
#include <vector>

enum TMvOrientation : Byte { voVertical, voHorizontal };
// dsNormal and tmNone would collide with the image-list and indicator names, so these two enumerations
// are reached through the unit's name: Mvcontrols::dsNormal, Mvcontrols::tmBoth.
namespace Mvcontrols {
enum TMvDrawStyle : Byte { dsOwnerDraw, dsNormal };
enum TMvTickMarks : Byte { tmNone, tmBoth, tmBottomRight, tmTopLeft };
}  // namespace Mvcontrols
using Mvcontrols::TMvDrawStyle;
using Mvcontrols::TMvTickMarks;
enum TMvTransparentMode : Byte { tmPixel, tmColor };
enum TMvTextAlignment : Byte {
    vtaLeft, vtaCenter, vtaRight, vtaTopLeft, vtaTop, vtaTopRight, vtaBottomLeft, vtaBottom, vtaBottomRight
};
enum TMvAlignment : Byte { vaLeftJustify, vaRightJustify, vaCenter };
enum TMvGradDirection : Byte { gdUpDown, gdUpDownHalf, gdLeftRight, gdLeftRightHalf, gdChord1, gdChord2 };
enum TMvImageTextLayout : Byte { ImageLeft, ImageRight, ImageTop, ImageBottom };
enum TMvProgressStyle : Byte { psBottomLeft, psTopRight };
enum TMvScrollDirection : Byte { sdRightToLeft, sdLeftToRight, sdTopToBottom, sdBottomToTop };

// Property ranges (what a form may store).
using TMvColInt = Integer;      // 1 .. 2147483647
using TMvRowInt = Integer;      // 1 .. 2147483647
using TMvMaxInt = Integer;      // 1 .. 2147483647
using TMvIntMax = Integer;      // 1 .. 2147483647
using TMvWordInt = Integer;     // 0 .. 2147483647
using TMvHoursInt = Integer;    // 0 .. 23
using TMvMinutesInt = Integer;  // 0 .. 59
using TMvSecondsInt = Integer;  // 0 .. 59
using TMvPercentInt = Integer;  // 0 .. 100
using TMvByteInt = Integer;     // 0 .. 255
using TMvInt10 = Integer;       // 1 .. 10
using TMvAngle = Integer;       // 0 .. 359
using TMvTextAngle = Integer;   // 0 .. 359
using TMvDegrees = Integer;     // 0 .. 360

using TMvHoursChangeEvent = std::function<void(TObject* sender, Word hours)>;
using TMvMinutesChangeEvent = std::function<void(TObject* sender, Word minutes)>;
using TMvSecondsChangeEvent = std::function<void(TObject* sender, Word seconds)>;

constexpr std::array<Integer, 2> cfOrientation{0, 1};
constexpr std::array<Integer, 6> cfGradDirection{1, 5, 2, 6, 3, 4};
constexpr std::array<Integer, 4> cfImageTextLayout{1, 2, 3, 4};
constexpr std::array<Integer, 9> cfTextAlign{4, 5, 6, 0, 1, 2, 8, 9, 10};

// The cursor number the hand pointer is installed under.
constexpr TCursor crMvHandPoint = 99;

inline const AnsiString MvVersion = "1.3";

VD_DECLARE_EXCEPTION(EMvException, Exception);

// Installs the library's hand cursor as cursor 99; every Mv component runs it before its first use.
void MvcontrolsStartup();

class TMvComponent : public TComponent {
public:
    explicit TMvComponent(TComponent* owner);
    // Published, never stored.
    const AnsiString& GetVersion() const { return FVersion; }
    void SetVersion(const AnsiString&) {}

private:
    AnsiString FVersion;
};

class TMvSharedComponent;

class TMvChangeLink : public TObject {
public:
    TMvChangeLink() = default;
    ~TMvChangeLink() override;
    virtual void Change();
    TMvSharedComponent* GetSender() const { return FSender; }
    TNotifyEvent OnChange;

private:
    friend class TMvSharedComponent;
    TMvSharedComponent* FSender = nullptr;
};

class TMvSharedComponent : public TMvComponent {
public:
    explicit TMvSharedComponent(TComponent* owner);
    ~TMvSharedComponent() override;
    void InsertLink(TMvChangeLink* link);
    void RemoveLink(TMvChangeLink* link);
    void NotifyClients();
    int GetClientCount() const { return static_cast<int>(FClients.size()); }

private:
    std::vector<TMvChangeLink*> FClients;   // the list is owned, the links are not
};

// The services both control bases share; Base is TCustomControl or TGraphicControl.
template <typename Base>
class TMvControlBase : public Base {
public:
    explicit TMvControlBase(TComponent* owner) : Base(owner), FVersion(MvVersion) { MvcontrolsStartup(); }

    const AnsiString& GetVersion() const { return FVersion; }
    void SetVersion(const AnsiString&) {}
    bool Designing() const { return this->ComponentState().Contains(csDesigning); }
    bool Loading() const { return this->ComponentState().Contains(csLoading); }
    void BeginUpdate() { ++FUpdateCount; }
    // An unmatched call does not drive the count below 0, which would stop repainting for good.
    void EndUpdate()
    {
        if (FUpdateCount > 0)
            --FUpdateCount;
        UpdateControlCanvas();
    }
    Integer GetUpdateCount() const { return FUpdateCount; }
    // Setters only store while the control loads, so a control already on screen would go on showing its
    // old settings; once loading is over it paints what it read (held back inside an update bracket, whose
    // end repaints anyway).
    void Loaded() override
    {
        Base::Loaded();
        if (FUpdateCount == 0)
            this->Invalidate();
    }
    // Repaints at once unless loading or inside an update.
    virtual void UpdateControlCanvas()
    {
        if (!Loading() && FUpdateCount == 0)
            this->Repaint();
    }
    void ClearClientCanvas()
    {
        TCanvas* canvas = this->GetCanvas();
        canvas->GetBrush()->SetStyle(bsSolid);
        canvas->GetBrush()->SetColor(this->GetColor());
        canvas->FillRect(this->GetClientRect());
    }

    TNotifyEvent OnFontChanged;
    TNotifyEvent OnTextChanged;

protected:
    // The setter family of the Mv controls: a changed value is stored and the control repaints.
    template <typename T>
    void SetAndRepaint(T& field, const T& value)
    {
        if (field == value)
            return;
        field = value;
        UpdateControlCanvas();
    }

    virtual void MouseEnter()
    {
        if (this->OnMouseEnter)
            this->OnMouseEnter(this);
    }
    virtual void MouseLeave()
    {
        if (this->OnMouseLeave)
            this->OnMouseLeave(this);
    }
    virtual void FontChanged()
    {
        if (OnFontChanged)
            OnFontChanged(this);
    }
    virtual void TextChanged()
    {
        if (OnTextChanged)
            OnTextChanged(this);
    }

    // The framework's own enter/leave handling tells the parent and fires OnMouseEnter/OnMouseLeave; here
    // the parent is told the same way and the event comes from the overridable hook instead, once.
    void CMMouseEnter(TMessage& message) override
    {
        NotifyParent(CM_MOUSEENTER, message);
        if (message.LParam == 0)
            MouseEnter();
    }
    void CMMouseLeave(TMessage& message) override
    {
        NotifyParent(CM_MOUSELEAVE, message);
        if (message.LParam == 0)
            MouseLeave();
    }
    void CMFontChanged(TMessage& message) override
    {
        Base::CMFontChanged(message);
        FontChanged();
    }
    void CMTextChanged(TMessage& message) override
    {
        this->DefaultHandler(message);
        TextChanged();
    }

private:
    void NotifyParent(Cardinal msg, TMessage&)
    {
        if (this->GetParent())
            this->GetParent()->Perform(msg, 0, reinterpret_cast<LPARAM>(this));
    }

    AnsiString FVersion;
    Integer FUpdateCount = 0;
};

class TMvCustomControl : public TMvControlBase<TCustomControl> {
public:
    explicit TMvCustomControl(TComponent* owner) : TMvControlBase<TCustomControl>(owner) {}
};

class TMvCustomImageControl : public TMvCustomControl {
public:
    explicit TMvCustomImageControl(TComponent* owner);
    ~TMvCustomImageControl() override;
    TCanvas* GetBitmapCanvas() const;
    virtual void ClearBitmapCanvas();

protected:
    void Paint() override;
    std::unique_ptr<TBitmap> FBitmap;
};

// A windowed image control whose caption (and glyph or LED) is laid out when its size, font or text changes,
// and which follows whether it has the focus. A caption set before the window exists is laid out at the next
// paint.
class TMvLayoutImageControl : public TMvCustomImageControl {
public:
    explicit TMvLayoutImageControl(TComponent* owner) : TMvCustomImageControl(owner) {}
    // This control was the last to receive the focus (as CM_FOCUSCHANGED told it).
    bool GetFocused() const { return FFocused; }

protected:
    // Computes the layout; repaints when asked.
    virtual void CalcPaintParams(bool repaint) = 0;
    // Lays out now and marks the layout current.
    void Layout(bool repaint);
    // At the start of a paint: lays out when the caption changed before the window existed.
    void LayoutIfStale();
    void WMSize(TWMSize& message) override;
    void CMFontChanged(TMessage& message) override;
    void CMTextChanged(TMessage& message) override;
    void CMFocusChanged(TMessage& message) override;

private:
    bool FLayoutStale = true;
    bool FFocused = false;
};

class TMvGraphicControl : public TMvControlBase<TGraphicControl> {
public:
    explicit TMvGraphicControl(TComponent* owner) : TMvControlBase<TGraphicControl>(owner) {}
    virtual void UpdateControlBounds();
    virtual void AdjustControlSize();
    // A dotted frame around the control, at design time only.
    void ShowDesignFrame(TCanvas* canvas);
};

class TMvGraphicImageControl : public TMvGraphicControl {
public:
    explicit TMvGraphicImageControl(TComponent* owner);
    ~TMvGraphicImageControl() override;

    TCanvas* GetBitmapCanvas() const;
    virtual void ClearBitmapCanvas();
    void CopyParentImage();
    void CopyOverlayImage();
    void UpdateControlCanvas() override;

    bool GetTransparent() const { return FTransparent; }
    void SetTransparent(bool value);
    bool GetCaptureParent() const { return FCaptureParent; }

protected:
    void Paint() override;
    void WMPaint(TWMPaint& message) override;

    std::unique_ptr<TBitmap> FParentImage;
    std::unique_ptr<TBitmap> FBitmap;
    bool FCaptureParent = true;
    bool FTransparent = false;
};

// Access classes that expose the protected canvas of any control.
class TGraphicControlCanvas : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
    static TCanvas* Of(TGraphicControl* control) { return control->GetCanvas(); }
};
class TCustomControlCanvas : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    static TCanvas* Of(TCustomControl* control) { return control->GetCanvas(); }
};
