// The graphic report of a charge: an A4 landscape page whose column header holds the charge's header
// and the chart of its set-point, air and wood temperatures, and a footer with the print date.
#pragma once

#include "framework/controls/Forms.h"

class TChart;
class TPointSeries;
class TQRBand;
class TQRChart;
class TQRLabel;
class TQRSysData;
class TQuickRep;

class TGrafIzvestajForm : public TForm {
public:
    explicit TGrafIzvestajForm(TComponent* owner);
    ~TGrafIzvestajForm() override;

    TQuickRep* QuickRep1 = nullptr;
    TQRBand* ColumnHeaderBand1 = nullptr;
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
    TQRChart* QRTDijagram = nullptr;
    TChart* QRDBChart1 = nullptr;
    TPointSeries* Series17 = nullptr;   // set point
    TPointSeries* Series18 = nullptr;   // air temperature
    TPointSeries* Series1 = nullptr;    // wood temperature
    TQRSysData* QRSysDataVremeStampanja = nullptr;
    TQRLabel* QRLabelOdgLice = nullptr;
};
