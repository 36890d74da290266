// The value dialogs of the models: each model's EditData opens its dialog.
// The rules of every dialog are in the model's value form (valueforms.cpp).
#include "diode.h"
#include "loads.h"
#include "meters.h"
#include "passive.h"
#include "sources.h"

#include "dialogs/valuedialog.h"

#include <QApplication>

namespace voltmdls {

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
        QApplication::beep();
        return 2;
    }
    return RunValueDialog(*this, cellRect, cell, labelBuffer, window);
}

} // namespace voltmdls
