// The value dialogs of the models: each model's EditData opens its dialog.
// The rules of every dialog are in the model's value form (valueforms.cpp);
// the dialog window itself is in the widgets module (widgets/widgetport.h).
#include "diode.h"
#include "loads.h"
#include "meters.h"
#include "passive.h"
#include "sources.h"

#include "valueform.h"
#include "widgets/widgetport.h"

namespace voltmdls {
namespace {

// Opens the dialog of the cell's model, modal, placed away from the cell:
// 1 when accepted, 2 when cancelled. A model without a dialog opens nothing
// and answers 1.
int RunValueDialog(Cmpmdl& model, VRect cellRect, CCompCellCore* cell, char* labelBuffer,
                   QWidget* window) {
    // A cell without its data block has nothing to edit.
    if (!cell || (!cell->data && model.GetMdlDataSize() > 0)) {
        return 2;
    }
    std::unique_ptr<ValueForm> form = MakeValueForm(model, *cell, labelBuffer);
    if (!form) {
        return 1;
    }
    // Without widgets (a command-line tool) there is no one to ask.
    if (!HaveWidgetsApplication()) {
        return 2;
    }
    const WidgetPort* widgets = Widgets();
    if (!widgets) {
        return 2;
    }
    return widgets->runValueDialog(*form, cellRect, labelBuffer, window);
}

} // namespace

int CResistor::EditData(VRect cellRect, CCompCellCore* cell, char* labelBuffer, QWidget* window) {
    return RunValueDialog(*this, cellRect, cell, labelBuffer, window);
}

int CResistor_Var::EditData(VRect cellRect, CCompCellCore* cell, char* labelBuffer,
                            QWidget* window) {
    return RunValueDialog(*this, cellRect, cell, labelBuffer, window);
}

int CCurrent_DC::EditData(VRect cellRect, CCompCellCore* cell, char* labelBuffer, QWidget* window) {
    return RunValueDialog(*this, cellRect, cell, labelBuffer, window);
}

// The battery's dialog and, for the supplier, its own.
int CVoltage_DC::EditData(VRect cellRect, CCompCellCore* cell, char* labelBuffer, QWidget* window) {
    return RunValueDialog(*this, cellRect, cell, labelBuffer, window);
}

int CDiode0::EditData(VRect cellRect, CCompCellCore* cell, char* labelBuffer, QWidget* window) {
    return RunValueDialog(*this, cellRect, cell, labelBuffer, window);
}

// Bulb, bell and fan.
int CLamp::EditData(VRect cellRect, CCompCellCore* cell, char* labelBuffer, QWidget* window) {
    return RunValueDialog(*this, cellRect, cell, labelBuffer, window);
}

int CFuse::EditData(VRect cellRect, CCompCellCore* cell, char* labelBuffer, QWidget* window) {
    return RunValueDialog(*this, cellRect, cell, labelBuffer, window);
}

int CMeter::EditData(VRect cellRect, CCompCellCore* cell, char* labelBuffer, QWidget* window) {
    if (!kind_) {
        return Cmpmdl::EditData(cellRect, cell, labelBuffer, window);
    }
    return RunValueDialog(*this, cellRect, cell, labelBuffer, window);
}

// A switch or push button has only its label to set, and only where the
// label may be changed; elsewhere the attempt beeps and counts as cancelled.
int CSwitch::EditData(VRect cellRect, CCompCellCore* cell, char* labelBuffer, QWidget* window) {
    if (!cell || (cell->draw.flags & kFlagLabelEditable) == 0) {
        if (HaveWidgetsApplication()) {
            if (const WidgetPort* widgets = Widgets()) {
                widgets->beep();
            }
        }
        return 2;
    }
    return RunValueDialog(*this, cellRect, cell, labelBuffer, window);
}

} // namespace voltmdls
