// What the model library asks of its widgets module.
//
// Everything of the library that needs Qt Widgets (the value dialogs, the
// buttons of the component bar, the unit lists of the graph settings and the
// placing of a cell's window) lives in a module of its own, voltmdls_widgets,
// which the library opens from beside itself the first time one of these is
// needed. A headless run of a lesson therefore never loads Qt Widgets.
//
// The module exports one function, kWidgetPortSymbol, that returns this
// table. It links nothing of the library: it reaches the value form through
// its virtual functions and its public fields only, because the library
// exports nothing but its MEx entry points.
#pragma once

#include "voltmdls/records.h"

#include <QIcon>
#include <QString>

class QComboBox;
class QToolBar;
class QWidget;

namespace voltmdls {

class ValueForm;

// One button of the component bar: the model id it stands for (the action's
// data), its caption and its picture.
struct BarButton {
    unsigned id = 0;
    QString text;
    QIcon icon;
};

// Raised whenever the table changes shape, so that a module of another build
// is refused rather than called wrongly.
inline constexpr int kWidgetPortVersion = 1;

struct WidgetPort {
    int version;
    // Shows the form's dialog, modal, placed away from the cell: 1 when
    // accepted, 2 when cancelled.
    int (*runValueDialog)(ValueForm& form, VRect cellRect, char* labelBuffer, QWidget* window);
    // The bar's buttons, one checkable action each, at most one down; those
    // of an earlier call are removed.
    void (*setModelBarButtons)(QToolBar* toolbar, const BarButton* buttons, int count);
    // The units of a comma-separated list as the combo box's items.
    void (*fillUnitCombo)(QComboBox* combo, const QString& units);
    // Moves a cell's window to the screen corner away from the cell.
    void (*placeCellWindow)(QWidget* window, const VRect& cell, QWidget* parent);
    // The system's warning sound.
    void (*beep)();
};

using WidgetPortFn = const WidgetPort* (*)();
inline constexpr const char* kWidgetPortSymbol = "VoltmdlsWidgetPort";
// The module's file, beside the model library.
inline constexpr const char* kWidgetModuleFile = "voltmdls_widgets.so";

// The table of the module, opened on the first call. Null when the module is
// missing or unusable; the user has then been told once, with its path.
const WidgetPort* Widgets();

// Whether the process runs a widgets application (only then can a dialog or
// a bar be shown); answered without loading Qt Widgets.
bool HaveWidgetsApplication();

} // namespace voltmdls
