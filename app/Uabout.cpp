// The about box and the Documents folder.

#include "app/Uabout.h"

#include "app/AppMessages.h"
#include "bus/BusTexts.h"

#include "language/Ulanguage.h"
#include "framework/controls/StdCtrls.h"
#include "framework/controls/StdExtCtrls.h"
#include "framework/core/SysUtils.h"
#include "framework/core/TextCodec.h"
#include "framework/graphics/Cursors.h"
#include "framework/system/Desktop.h"

#include <algorithm>

TFormAbout* FormAbout = nullptr;

const char* const MakerWebAddress = "https://www.tarvo-ferovantix.example/vapordeck";

AnsiString GetMyDocuments()
{
    AnsiString folder = GetDocumentsFolder();
    if (folder.empty())
        throw Exception("Ne mogu da nađem lokaciju foldera Documents !");
    return folder;
}

namespace {

TLabel* MakeLabel(TFormAbout* form, int left, int top, const AnsiString& caption)
{
    auto* label = new TLabel(form);
    label->SetParent(form);
    label->SetLeft(left);
    label->SetTop(top);
    label->SetCaption(caption);
    return label;
}

} // namespace

TFormAbout::TFormAbout(TComponent* owner) : TForm(owner)
{
    SetName("FormAbout");
    SetCaption("About");
    SetBorderStyle(bsDialog);
    SetBorderIcons(TBorderIcons{});
    SetPosition(poMainFormCenter);
    GetFont()->SetName("MS Sans Serif");
    GetFont()->SetSize(8);
    SetClientWidth(251);
    SetClientHeight(222);
    OnShow = [this](TObject* sender) { FormShow(sender); };

    ImageAbout = new TImage(this);
    ImageAbout->SetName("ImageAbout");
    ImageAbout->SetParent(this);
    ImageAbout->SetBounds(0, 0, 251, 59);
    DrawLogo();

    LabelApplication = MakeLabel(this, 10, 64, "");
    LabelApplication->SetName("LabelApplication");
    LabelApplication->GetFont()->SetName("Lucida Console");
    LabelApplication->GetFont()->SetHeight(-29);
    LabelApplication->SetWordWrap(true);
    LabelApplication->SetAutoSize(false);
    LabelApplication->SetBounds(10, 64, 235, 36);
    LabelVer = MakeLabel(this, 8, 104, "");
    LabelVer->SetName("LabelVer");
    LabelInfo1 = MakeLabel(this, 8, 120, "Nadzor komora za parenje drveta");
    LabelInfo2 = MakeLabel(this, 8, 136, "TARVO Ferovantix");
    LabelLink = MakeLabel(this, 8, 152, MakerWebAddress);
    LabelLink->SetName("LabelLink");
    LabelLink->GetFont()->SetColor(clBlue);
    LabelLink->GetFont()->SetStyle(TFontStyles{fsUnderline});
    LabelLink->SetCursor(crHandPoint);
    LabelLink->OnClick = [this](TObject* sender) { LabelLinkClick(sender); };
    LabelInfo3 = MakeLabel(this, 8, 174, "Sva prava zadrzana.");

    ButtonOK = new TButton(this);
    ButtonOK->SetName("ButtonOK");
    ButtonOK->SetParent(this);
    ButtonOK->SetBounds(88, 192, 75, 25);
    ButtonOK->SetCaption("OK");
    ButtonOK->SetVisible(false);
    // The box's only button: Return and Escape press it as well.
    ButtonOK->SetDefault(true);
    ButtonOK->SetCancel(true);
    ButtonOK->OnClick = [this](TObject* sender) { ButtonOKClick(sender); };
}

void TFormAbout::DrawLogo()
{
    // The product's logo: steam rising over a stack of boards, drawn once.
    TCanvas* canvas = ImageAbout->GetImageCanvas();
    const TRect all{0, 0, 251, 59};
    for (int y = 0; y < all.Bottom; ++y) {
        const int shade = 96 + y * 120 / all.Bottom;
        canvas->GetPen()->SetColor(static_cast<TColor>((shade << 16) | ((shade / 2 + 40) << 8) | 24));
        canvas->MoveTo(0, y);
        canvas->LineTo(all.Right, y);
    }
    canvas->GetBrush()->SetColor(static_cast<TColor>(0x2A5A8C));
    for (int board = 0; board < 3; ++board)
        canvas->FillRect(TRect{14, 44 - board * 9, 62, 51 - board * 9});
    canvas->GetPen()->SetColor(clWhite);
    for (int puff = 0; puff < 3; ++puff)
        canvas->Arc(18 + puff * 14, 4, 32 + puff * 14, 20, 32 + puff * 14, 12, 18 + puff * 14, 12);
    canvas->GetBrush()->SetStyle(bsClear);
    canvas->GetFont()->SetName("Tahoma");
    canvas->GetFont()->SetHeight(-26);
    canvas->GetFont()->SetStyle(TFontStyles{fsBold});
    canvas->GetFont()->SetColor(clWhite);
    canvas->TextOut(76, 14, AnsiString("Vapordeck"));
}

AnsiString TFormAbout::GetFileInfo(TObject*, const AnsiString& key)
{
    // The version information of the program file is the version the build stamped into it.
    if (key == "FileVersion")
        return GetProgramVersion().Text();
    return AnsiString();
}

void TFormAbout::FormShow(TObject* sender)
{
    SetCaption(WideToAnsi(StrAboutCaption));
    LabelApplication->SetCaption(WideToAnsi(StrMasterCaption));
    LabelVer->SetCaption(WideToAnsi(StrVersion) + GetFileInfo(sender, "FileVersion"));
    LabelInfo1->SetCaption(WideToAnsi(StrAboutNadzor));
    LabelInfo3->SetCaption(WideToAnsi(StrAboutPrava));
    ButtonOK->SetVisible(true);
    LayOut();
}

void TFormAbout::LayOut()
{
    // The texts decide the size: the language's title may need several lines at its large font, and
    // the web address is wider than the logo. Nothing may need a scroll bar or hide the OK button.
    SetAutoScroll(false);
    const int margin = 8;
    const int logoWidth = ImageAbout->GetWidth();
    int textWidth = logoWidth - 2 * margin;
    for (TLabel* label : {LabelVer, LabelInfo1, LabelInfo2, LabelLink, LabelInfo3})
        textWidth = std::max(textWidth, label->GetWidth());
    const int clientWidth = textWidth + 2 * margin;
    ImageAbout->SetLeft((clientWidth - logoWidth) / 2);

    LabelApplication->SetAutoSize(false);
    LabelApplication->SetBounds(margin, ImageAbout->GetTop() + ImageAbout->GetHeight() + 5, textWidth, 0);
    LabelApplication->SetAutoSize(true);   // keeps the width, takes the height of the wrapped lines
    int top = LabelApplication->GetTop() + LabelApplication->GetHeight() + 4;
    for (TLabel* label : {LabelVer, LabelInfo1, LabelInfo2, LabelLink}) {
        label->SetBounds(margin, top, label->GetWidth(), label->GetHeight());
        top += label->GetHeight() + 3;
    }
    LabelInfo3->SetBounds(margin, top + 6, LabelInfo3->GetWidth(), LabelInfo3->GetHeight());
    top = LabelInfo3->GetTop() + LabelInfo3->GetHeight() + 8;
    ButtonOK->SetBounds((clientWidth - ButtonOK->GetWidth()) / 2, top, ButtonOK->GetWidth(), ButtonOK->GetHeight());
    SetClientWidth(clientWidth);
    SetClientHeight(top + ButtonOK->GetHeight() + margin);
}

void TFormAbout::ButtonOKClick(TObject*)
{
    SetModalResult(mrOk);
}

void TFormAbout::LabelLinkClick(TObject*)
{
    // A browser that cannot be started goes to the application's error message like any failed command;
    // an opener that starts but finds no browser to take the address says so once it has ended.
    const WideString noBrowser = FormatText(StrNoBrowser, {Utf8ToWide(MakerWebAddress)});
    if (!OpenWebAddress(MakerWebAddress, [noBrowser] { ShowAppMessage(noBrowser); }))
        throw Exception(WideToUtf8(noBrowser));
}

int RunFormAbout()
{
    if (!FormAbout)
        return mrNone;
    return FormAbout->ShowModal();
}
