// Popup menus on Qt: a QMenu built from the item tree each time it opens. A chosen entry clicks its item
// from the event loop; an item freed while the menu is open is skipped.
#include "framework/controls/qt/MenuBackend.h"

#include "framework/controls/Menus.h"
#include "framework/controls/MenuText.h"
#include "framework/controls/ControlsInternal.h"
#include "framework/controls/Forms.h"
#include "framework/core/TextCodec.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

namespace {

// The item's text as menus show it (MenuItemDisplayText: by default its 8-bit caption in the process code
// page).
QString ItemText(TMenuItem* item)
{
    const WideString wide = MenuItemDisplayText(item);
    return QString::fromUtf16(wide.data(), static_cast<qsizetype>(wide.size()));
}

// Pointing at an item reports it (by default its long hint becomes the application's hint, which a
// status bar shows).
void ReportHover(QAction* action, TMenuItem* item)
{
    QObject::connect(action, &QAction::hovered, action, [item] {
        if (!MenuItemAlive(item))
            return;
        try {
            MenuItemSelected(item);
        } catch (...) {
            ControlsInternal::HandleException(item);
        }
    });
}

void Fill(QMenu* menu, TMenuItem* parent)
{
    // The sub-menus of the last filling are the menu's children and outlive clear(): they go too, or every
    // opening would leave one behind per sub-menu for as long as the window lives.
    for (QMenu* old : menu->findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
        old->deleteLater();
    menu->clear();
    for (int i = 0; i < parent->GetCount(); ++i) {
        TMenuItem* item = parent->GetItem(i);
        if (!item->GetVisible())
            continue;
        if (item->IsLine()) {
            menu->addSeparator();
            continue;
        }
        if (item->GetCount() > 0) {
            QMenu* sub = menu->addMenu(ItemText(item));
            sub->setEnabled(item->GetEnabled());
            ReportHover(sub->menuAction(), item);
            QObject::connect(sub, &QMenu::aboutToShow, sub, [sub, item] {
                if (!MenuItemAlive(item))
                    return;
                try {
                    item->PopupOpening();
                    if (MenuItemAlive(item))
                        Fill(sub, item);
                } catch (...) {
                    ControlsInternal::HandleException(item);
                }
            });
            continue;
        }
        QAction* action = menu->addAction(ItemText(item));
        action->setEnabled(item->GetEnabled());
        action->setCheckable(item->GetChecked() || item->GetRadioItem() || item->GetAutoCheck());
        action->setChecked(item->GetChecked());
        QFont font = action->font();
        font.setBold(item->GetDefault());
        action->setFont(font);
        ReportHover(action, item);
        QObject::connect(action, &QAction::triggered, action, [item] {
            if (!MenuItemAlive(item))
                return;
            try {
                item->Click();
            } catch (...) {
                ControlsInternal::HandleException(item);
            }
        });
    }
}

class TQtPopup : public TNativePopup {
public:
    ~TQtPopup() override { delete FMenu.data(); }
    void Open(TMenuItem* root, TPoint at) override
    {
        // Each opening gets a window of its own: a menu window shown again could put the picture of its last
        // opening (captions since changed, a language since switched) on the screen until its items repaint.
        if (FMenu) {
            FMenu->close();
            FMenu->deleteLater();
        }
        FMenu = new QMenu;
        // The menu closing is reported too: the hint of the last item pointed at goes.
        QObject::connect(FMenu, &QMenu::aboutToHide, FMenu, [] {
            try {
                MenuItemSelected(nullptr);
            } catch (...) {
                ControlsInternal::HandleException(nullptr);
            }
        });
        Fill(FMenu, root);
        FMenu->popup(QPoint(at.X, at.Y));
    }
    bool IsOpen() const override { return FMenu && FMenu->isVisible(); }
    void Close() override
    {
        if (FMenu)
            FMenu->close();
    }

private:
    QPointer<QMenu> FMenu;
};

}  // namespace

std::unique_ptr<TNativePopup> CreateNativePopup() { return std::make_unique<TQtPopup>(); }
