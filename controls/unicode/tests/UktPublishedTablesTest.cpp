// Every component class of the kit through the generic check of the published-property tables. The
// wide texts stay in the kit's own hand-written lines and are checked by the form-stream tests.
#include "controls/unicode/Uktactnlist.h"
#include "controls/unicode/Uktcomctrls.h"
#include "controls/unicode/Uktdb.h"
#include "controls/unicode/Uktdbctrls.h"
#include "controls/unicode/Uktdbgrids.h"
#include "controls/unicode/Uktdialogs.h"
#include "controls/unicode/Uktextctrls.h"
#include "controls/unicode/Uktforms.h"
#include "controls/unicode/Uktmenus.h"
#include "controls/unicode/Uktstdactns.h"
#include "controls/unicode/Uktstdctrls.h"
#include "framework/testing/PublishedCheck.h"

// Registers the kit's classes as parameters of the PublishedRoundTrip suite, so that its tests run
// once for each class listed. Each PublishedClass entry ties a C++ type to its name as text, and
// PublishedClassName turns the entry into the last part of the test's name. A few entries also
// pair a property with the reason why it needs special treatment. The compiler checks the type but
// not the texts, so a renamed class or property must be changed in the strings by hand. The groups
// share no state and can run in any order; their prefixes must differ, because GoogleTest tells
// the instantiations of one suite apart by them.
INSTANTIATE_TEST_SUITE_P(
    StdCtrls, PublishedRoundTrip,
    testing::Values(PublishedClass<TUktLabel>("TUktLabel"), PublishedClass<TUktStaticText>("TUktStaticText"),
                    PublishedClass<TUktButton>("TUktButton"), PublishedClass<TUktCheckBox>("TUktCheckBox"),
                    PublishedClass<TUktRadioButton>("TUktRadioButton"), PublishedClass<TUktGroupBox>("TUktGroupBox"),
                    PublishedClass<TUktEdit>("TUktEdit"), PublishedClass<TUktMemo>("TUktMemo"),
                    PublishedClass<TUktComboBox>("TUktComboBox"), PublishedClass<TUktListBox>("TUktListBox")),
    PublishedClassName);

// The radio group carries a note for ItemIndex because the index depends on other data: a new
// group has no items, so an index such as 2 has nothing to point at and cannot be expected to come
// back as it was set. The remaining classes here are listed without such notes.
INSTANTIATE_TEST_SUITE_P(
    ExtCtrls, PublishedRoundTrip,
    testing::Values(PublishedClass<TUktImage>("TUktImage"), PublishedClass<TUktPanel>("TUktPanel"),
                    PublishedClass<TUktRadioGroup>("TUktRadioGroup", {{"ItemIndex", "held within the items; a new group has none"}}), PublishedClass<TUktShape>("TUktShape"),
                    PublishedClass<TUktPaintBox>("TUktPaintBox"), PublishedClass<TUktBevel>("TUktBevel"),
                    PublishedClass<TUktSplitter>("TUktSplitter"), PublishedClass<TUktControlBar>("TUktControlBar"),
                    PublishedClass<TUktScrollBar>("TUktScrollBar"), PublishedClass<TUktScrollBox>("TUktScrollBox")),
    PublishedClassName);

// TUktTabSheet and TUktToolButton have entries of their own although they normally sit inside a
// page control or a tool bar. An entry for the container does not stand in for its children, since
// each entry names exactly one class.
INSTANTIATE_TEST_SUITE_P(
    ComCtrls, PublishedRoundTrip,
    testing::Values(PublishedClass<TUktUpDown>("TUktUpDown"), PublishedClass<TUktTrackBar>("TUktTrackBar"),
                    PublishedClass<TUktProgressBar>("TUktProgressBar"), PublishedClass<TUktPageScroller>("TUktPageScroller"),
                    PublishedClass<TUktTabControl>("TUktTabControl"), PublishedClass<TUktPageControl>("TUktPageControl"),
                    PublishedClass<TUktTabSheet>("TUktTabSheet"), PublishedClass<TUktToolButton>("TUktToolButton"),
                    PublishedClass<TUktToolBar>("TUktToolBar"), PublishedClass<TUktStatusBar>("TUktStatusBar"),
                    PublishedClass<TUktDateTimePicker>("TUktDateTimePicker"),
                    PublishedClass<TUktMonthCalendar>("TUktMonthCalendar"), PublishedClass<TUktListView>("TUktListView"),
                    PublishedClass<TUktTreeView>("TUktTreeView"), PublishedClass<TUktRichEdit>("TUktRichEdit")),
    PublishedClassName);

INSTANTIATE_TEST_SUITE_P(
    FormsMenusDialogs, PublishedRoundTrip,
    testing::Values(PublishedClass<TUktFrame>("TUktFrame"), PublishedClass<TUktForm>("TUktForm"),
                    PublishedClass<TUktMenuItem>("TUktMenuItem"), PublishedClass<TUktMainMenu>("TUktMainMenu"),
                    PublishedClass<TUktPopupMenu>("TUktPopupMenu"), PublishedClass<TUktOpenDialog>("TUktOpenDialog"),
                    PublishedClass<TUktSaveDialog>("TUktSaveDialog")),
    PublishedClassName);

// Every action is written out, because nothing here discovers classes by itself: a new standard
// action gets no round trip until it is added to this list. An entry for a base class would not
// cover its descendants either, as the type argument is the class that is checked.
INSTANTIATE_TEST_SUITE_P(
    Actions, PublishedRoundTrip,
    testing::Values(PublishedClass<TUktAction>("TUktAction"), PublishedClass<TUktActionList>("TUktActionList"),
                    PublishedClass<TUktHintAction>("TUktHintAction"), PublishedClass<TUktEditCut>("TUktEditCut"),
                    PublishedClass<TUktEditCopy>("TUktEditCopy"), PublishedClass<TUktEditPaste>("TUktEditPaste"),
                    PublishedClass<TUktEditSelectAll>("TUktEditSelectAll"), PublishedClass<TUktEditUndo>("TUktEditUndo"),
                    PublishedClass<TUktEditDelete>("TUktEditDelete"), PublishedClass<TUktWindowClose>("TUktWindowClose"),
                    PublishedClass<TUktWindowCascade>("TUktWindowCascade"),
                    PublishedClass<TUktWindowTileHorizontal>("TUktWindowTileHorizontal"),
                    PublishedClass<TUktWindowTileVertical>("TUktWindowTileVertical"),
                    PublishedClass<TUktWindowMinimizeAll>("TUktWindowMinimizeAll"),
                    PublishedClass<TUktWindowArrange>("TUktWindowArrange"), PublishedClass<TUktHelpContents>("TUktHelpContents"),
                    PublishedClass<TUktHelpTopicSearch>("TUktHelpTopicSearch"), PublishedClass<TUktHelpOnHelp>("TUktHelpOnHelp"),
                    PublishedClass<TUktHelpContextAction>("TUktHelpContextAction"), PublishedClass<TUktFileOpen>("TUktFileOpen"),
                    PublishedClass<TUktFileOpenWith>("TUktFileOpenWith"), PublishedClass<TUktFileSaveAs>("TUktFileSaveAs"),
                    PublishedClass<TUktFilePrintSetup>("TUktFilePrintSetup"), PublishedClass<TUktFileExit>("TUktFileExit"),
                    PublishedClass<TUktSearchFind>("TUktSearchFind"), PublishedClass<TUktSearchReplace>("TUktSearchReplace"),
                    PublishedClass<TUktSearchFindFirst>("TUktSearchFindFirst"),
                    PublishedClass<TUktSearchFindNext>("TUktSearchFindNext"), PublishedClass<TUktFontEdit>("TUktFontEdit"),
                    PublishedClass<TUktColorSelect>("TUktColorSelect"), PublishedClass<TUktPrintDlg>("TUktPrintDlg")),
    PublishedClassName);

// FixedCodePage depends on another property, EncodingMode. While that is not a fixed code page the
// value is left out of what is written, so a reader cannot get it back; the note on the string and
// memo fields records this. The wide string field has no such note. The data-aware controls stand
// in the same group as the fields and are listed without a data source.
INSTANTIATE_TEST_SUITE_P(
    Data, PublishedRoundTrip,
    testing::Values(PublishedClass<TUktStringField>("TUktStringField", {{"FixedCodePage", "written only while EncodingMode is a fixed code page"}}),
                    PublishedClass<TUktMemoField>("TUktMemoField", {{"FixedCodePage", "written only while EncodingMode is a fixed code page"}}),
                    PublishedClass<TUktWideStringField>("TUktWideStringField"),
                    PublishedClass<TUktDateTimeField>("TUktDateTimeField"), PublishedClass<TUktDateField>("TUktDateField"),
                    PublishedClass<TUktTimeField>("TUktTimeField"), PublishedClass<TUktDBEdit>("TUktDBEdit"),
                    PublishedClass<TUktDBText>("TUktDBText"), PublishedClass<TUktDBCheckBox>("TUktDBCheckBox"),
                    PublishedClass<TUktDBRadioGroup>("TUktDBRadioGroup"), PublishedClass<TUktDBComboBox>("TUktDBComboBox"),
                    PublishedClass<TUktDBMemo>("TUktDBMemo"), PublishedClass<TUktDBRichEdit>("TUktDBRichEdit"),
                    PublishedClass<TUktDBGrid>("TUktDBGrid")),
    PublishedClassName);
