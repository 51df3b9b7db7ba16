/*
 * Builds a small report in code, with a title, a column header, a detail and a page footer band,
 * and exports it as a PDF under /tmp. Every component gets the form as its owner, while SetParent
 * places bands in the report and labels in their bands. During the export OnNeedData decides how
 * many detail rows are printed, and the outcome is the PDF itself rather than an assertion.
 */
#include "framework/report/QRCtrls.h"
#include "framework/testing/TestKit.h"
#include <gtest/gtest.h>
TEST(ZzTmp, View)
{
    TForm form(nullptr);
    auto* rep = new TQuickRep(&form);
    rep->SetParent(&form);
    for (double m : {12.7}) { rep->GetPage()->SetLeftMargin(m); rep->GetPage()->SetRightMargin(m); rep->GetPage()->SetTopMargin(m); rep->GetPage()->SetBottomMargin(m);}
    auto* tb = new TQRBand(&form); tb->SetBandType(rbTitle); tb->SetHeight(60); tb->SetParent(rep);
    auto* l = new TQRLabel(&form); l->SetParent(tb); l->SetBounds(8, 8, 348, 23); l->SetCaption("Identifikacioni broj procesa:");
    l->GetFont()->SetName("Arial"); l->GetFont()->SetSize(14); l->SetAlignment(taRightJustify); l->SetAutoSize(false);
    auto* hb = new TQRBand(&form); hb->SetBandType(rbColumnHeader); hb->SetHeight(40); hb->SetParent(rep); hb->GetFrame()->SetAll(true);
    auto* db = new TQRBand(&form); db->SetBandType(rbDetail); db->SetHeight(16); db->SetParent(rep); db->GetFrame()->SetAll(true);
    const char* titles[] = {"Vreme", "Set Point", "Air Temperature", "Wood Temperature"};
    for (int i = 0; i < 4; ++i) {
        // The header label and the detail field share left and width, so the columns line up: 0,
        // 160, 339 and 518, with the last ending at 697.
        int left = i == 0 ? 0 : 160 + (i - 1) * 179, width = i == 0 ? 160 : 179;
        auto* t = new TQRLabel(&form); t->SetParent(hb); t->SetBounds(left, 2, width, 32); t->SetCaption(titles[i]); t->SetAutoSize(false);
        t->SetAlignment(taCenter); t->SetWordWrap(true); t->GetFont()->SetName("Arial"); t->GetFont()->SetHeight(-11); if (i) t->GetFrame()->SetDrawLeft(true);
        auto* v = new TQRSysData(&form); v->SetParent(db); v->SetBounds(left, 2, width, 16); v->SetData(qrsDetailNo); v->SetText("12.5 / "); v->SetAutoSize(false);
        v->SetAlignment(taCenter); v->GetFont()->SetName("Arial"); v->GetFont()->SetHeight(-11); if (i) v->GetFrame()->SetDrawLeft(true);
    }
    auto* fb = new TQRBand(&form); fb->SetBandType(rbPageFooter); fb->SetHeight(25); fb->SetParent(rep);
    auto* sd = new TQRSysData(&form); sd->SetParent(fb); sd->SetBounds(600, 0, 100, 17); sd->SetData(qrsPageNumber); sd->SetText("Strana "); sd->SetAlignment(taRightJustify); sd->SetAlignToBand(true);
    int n = 0;
    // The increment comes before the comparison, so calls 1 to 80 ask for a row and call 81 ends
    // the data.
    rep->OnNeedData = [&](TObject*, bool& more) { more = ++n <= 80; };
    rep->ExportToPdf("/tmp/cr-list.pdf");
}
