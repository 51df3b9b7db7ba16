// The text report of a charge: an A4 portrait table of its measurements under the charge's header, one
// row per measurement (time and the three temperatures), with the page number in every page's footer.
#pragma once

#include "framework/controls/Forms.h"

#include <vector>

class TADOTable;
class TQRBand;
class TQRDBText;
class TQRLabel;
class TQRSysData;
class TQuickRep;

class TQRListForm : public TForm {
public:
    explicit TQRListForm(TComponent* owner);
    ~TQRListForm() override;

    TQuickRep* QuickRep1 = nullptr;
    TQRBand* TitleBand1 = nullptr;
    TQRBand* ColumnHeaderBand1 = nullptr;
    TQRBand* DetailBand1 = nullptr;
    TQRBand* PageFooterBand1 = nullptr;

    TQRLabel* QRLabelID = nullptr;
    TQRLabel* ChargeId = nullptr;
    TQRLabel* QRLabelIspodID = nullptr;
    TQRLabel* Naslov = nullptr;
    TQRLabel* QRLabelVreme = nullptr;
    TQRLabel* Tretman = nullptr;
    TQRLabel* QRLabelKomora = nullptr;
    TQRLabel* Komora = nullptr;
    TQRLabel* QRLabelLokacija = nullptr;
    TQRLabel* Lokacija = nullptr;
    TQRLabel* QRLabelRegBr2 = nullptr;
    TQRLabel* RegistarskiBroj = nullptr;
    TQRLabel* QRLabelNazivFirme = nullptr;
    TQRLabel* PravnoLice = nullptr;
    TQRLabel* QRLabelAdresa = nullptr;
    TQRLabel* FirmLok = nullptr;
    TQRLabel* QRLabelComent = nullptr;
    TQRLabel* Country = nullptr;
    TQRLabel* QRLabelRegBr = nullptr;
    TQRLabel* RegNo = nullptr;
    TQRLabel* QRLabelOdgLice = nullptr;
    TQRSysData* QRSysDataVremeStampanja = nullptr;
    TQRLabel* QRLabelVremeTab = nullptr;
    TQRDBText* QRDBText1 = nullptr;
    TQRSysData* QRSysDataStrana = nullptr;
    // Carried by the form; nothing opens it.
    TADOTable* ADOTable1 = nullptr;

    // The temperature columns the report builder adds, in the order it makes them: the value texts of
    // the detail band and the titles of the column header band. The form owns the components.
    std::vector<TQRDBText*> FValueTexts;
    std::vector<TQRLabel*> FHeaderLabels;
};
