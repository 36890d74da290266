// The widgets module of the model library: its one export hands the library
// the table of what needs Qt Widgets (see widgetport.h).
#include "widgets/widgetport.h"

#include "dialogs/valuedialog.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QToolBar>

namespace voltmdls {
namespace {

int RunDialog(ValueForm& form, VRect cellRect, char* labelBuffer, QWidget* window) {
    CValueDialog dialog(form, labelBuffer, window);
    dialog.PlaceFor(cellRect);
    return dialog.exec() == QDialog::Accepted ? 1 : 2;
}

void SetBarButtons(QToolBar* toolbar, const BarButton* buttons, int count) {
    // The buttons of an earlier call go with their group.
    static const QString kGroupName = QStringLiteral("voltmdls-model-buttons");
    toolbar->clear();
    for (QActionGroup* old :
         toolbar->findChildren<QActionGroup*>(kGroupName, Qt::FindDirectChildrenOnly)) {
        delete old;
    }
    // One checkable button per model, at most one of them down: the
    // component tool the user picked.
    auto* group = new QActionGroup(toolbar);
    group->setObjectName(kGroupName);
    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (int i = 0; i < count; ++i) {
        auto* action = new QAction(buttons[i].text, group);
        action->setCheckable(true);
        action->setToolTip(buttons[i].text);
        action->setData(buttons[i].id);
        action->setIcon(buttons[i].icon);
        toolbar->addAction(action);
    }
}

void FillUnitCombo(QComboBox* combo, const QString& units) {
    if (combo->count() > 0) {
        combo->clear();
    }
    if (units.isEmpty()) {
        return;
    }
    for (const QString& unit : units.split(QLatin1Char(','))) {
        combo->addItem(unit);
    }
}

void Beep() {
    QApplication::beep();
}

constexpr WidgetPort kPort{kWidgetPortVersion, RunDialog,       SetBarButtons,
                           FillUnitCombo,      PlaceCellWindow, Beep};

} // namespace
} // namespace voltmdls

extern "C" __attribute__((visibility("default"))) const voltmdls::WidgetPort* VoltmdlsWidgetPort() {
    return &voltmdls::kPort;
}
