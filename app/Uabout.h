// The about box's unit: the about box with the program's title, version and the maker's web address,
// and GetMyDocuments, which the main window needs before any form exists.
#pragma once

#include "framework/controls/Forms.h"
#include "framework/core/Types.h"

class TButton;
class TImage;
class TLabel;

// The user's Documents folder without a trailing separator; raises Exception "Ne mogu da nađem
// lokaciju foldera Documents !" when the desktop cannot tell it.
AnsiString GetMyDocuments();

// The maker's web address, which the link label opens.
extern const char* const MakerWebAddress;

class TFormAbout : public TForm {
public:
    explicit TFormAbout(TComponent* owner);

    // The value of an entry of the program's version information ("FileVersion": the version the
    // program was built as); empty for any other entry.
    AnsiString GetFileInfo(TObject* sender, const AnsiString& key);

    // The texts of the active language and the version, read anew at every showing.
    void FormShow(TObject* sender);
    void ButtonOKClick(TObject* sender);
    // Opens the maker's web address in the desktop's browser; raises Exception when no browser starts.
    void LabelLinkClick(TObject* sender);

    TImage* ImageAbout = nullptr;
    TLabel* LabelApplication = nullptr;
    TLabel* LabelVer = nullptr;
    TLabel* LabelInfo1 = nullptr;
    TLabel* LabelInfo2 = nullptr;
    TLabel* LabelLink = nullptr;
    TLabel* LabelInfo3 = nullptr;
    TButton* ButtonOK = nullptr;

private:
    void DrawLogo();
    // Places the texts one under the other and sizes the box around them and the OK button.
    void LayOut();
};

extern TFormAbout* FormAbout;

// Shows the about box modally and returns its result.
int RunFormAbout();
