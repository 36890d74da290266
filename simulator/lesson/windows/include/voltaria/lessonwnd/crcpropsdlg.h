// The circuit properties dialog: the title, the clock calibration, symbols or
// icons, the colour code of resistors and the figures shown beside the parts. Control ids are the widgets'
// object names.
#pragma once

#include "voltaria/lesson/crcprops.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QRadioButton;

class CCircuitPropsDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTitleId = 1017;
    static constexpr int kClockId = 1020;
    static constexpr int kSymbolsId = 1023;
    static constexpr int kIconsId = 1025;
    static constexpr int kColourCodeId = 1053;
    static constexpr int kValuesId = 1054;
    static constexpr int kReadingsId = 1055;
    // The longest title the field takes (a caption bar shows far less).
    static constexpr int kTitleMax = 255;

    // `changeable`: the circuit lets the student change its presentation.
    CCircuitPropsDlg(const voltaria::lesson::CircuitProperties& properties, bool changeable,
                     QWidget* parent = nullptr);

    // What was accepted.
    const voltaria::lesson::CircuitProperties& Properties() const { return properties_; }

    // OK: a calibration that is no number or lies outside the range is
    // refused with a message, and the dialog stays open on it.
    void accept() override;

private:
    voltaria::lesson::CircuitProperties properties_;
    QLineEdit* title_ = nullptr;
    QLineEdit* clock_ = nullptr;
    QRadioButton* symbols_ = nullptr;
    QRadioButton* icons_ = nullptr;
    QCheckBox* colour_ = nullptr;
    QCheckBox* values_ = nullptr;
    QCheckBox* readings_ = nullptr;
};
