/*
 * Lets the user edit a circuit's title, clock calibration, component presentation and the figures
 * shown on it. The constructor keeps a copy of the given properties and fills the widgets from it;
 * from then on the widgets hold the edits. The copy changes in accept() alone, once the
 * calibration has parsed, so a refused entry or a cancelled dialog leaves it as it was passed in.
 */
#include "voltaria/lessonwnd/crcpropsdlg.h"

#include "voltaria/lessonwnd/textvalidator.h"
#include "okcancel.h"
#include "voltaria/platform/messages.h"
#include "voltaria/platform/text1252.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cstdio>

namespace {

namespace vl = voltaria::lesson;
using voltaria::platform::DecodeCp1252;
using voltaria::platform::EncodeCp1252;

// The decimal id serves as the Qt object name, so id 12 gives "12" and findChild can locate the
// widget by number.
QString Id(int id) {
    return QString::number(id);
}

// The refusal of a calibration, with the range it must lie in.
std::string CalibrationRefusal() {
    char text[200];
    // %g prints six significant digits, so a limit with more digits than that would appear rounded
    // in the message.
    std::snprintf(text, sizeof text,
                  "La taratura dell'orologio deve essere un numero da %g a %g (ore per secondo).",
                  vl::kMinClockCalibration, vl::kMaxClockCalibration);
    return text;
}

} // namespace

// changeable governs the presentation group alone; title, calibration and the two figure boxes
// stay editable without it.
CCircuitPropsDlg::CCircuitPropsDlg(const vl::CircuitProperties& properties, bool changeable,
                                   QWidget* parent)
    : QDialog(parent), properties_(properties) {
    setWindowTitle(DecodeCp1252("Definisce il circuito"));

    title_ = new QLineEdit(DecodeCp1252(properties.title));
    title_->setObjectName(Id(kTitleId));
    // accept() encodes the title with no check of its own, so limits on its length and characters
    // rest on this validator.
    title_->setValidator(new voltaria::lessonwnd::Cp1252Validator(kTitleMax, title_));
    auto* titleRow = new QFormLayout;
    titleRow->addRow(DecodeCp1252("Titolo"), title_);

    // Fifteen digits keep an untouched value intact through OK: the default six would turn
    // 0.1234567 into 0.123457.
    clock_ = new QLineEdit(QString::number(properties.calibration, 'g', 15));
    clock_->setObjectName(Id(kClockId));
    auto* clockBox = new QGroupBox(DecodeCp1252("Taratura dell'orologio"));
    auto* clockRow = new QHBoxLayout(clockBox);
    clockRow->addWidget(new QLabel(DecodeCp1252("1 sec = ")));
    clockRow->addWidget(clock_, 1);
    clockRow->addWidget(new QLabel(DecodeCp1252("ora")));

    symbols_ = new QRadioButton(DecodeCp1252("Simboli"));
    symbols_->setObjectName(Id(kSymbolsId));
    icons_ = new QRadioButton(DecodeCp1252("Icone"));
    icons_->setObjectName(Id(kIconsId));
    colour_ = new QCheckBox(DecodeCp1252("Resistori con codice di colore "));
    colour_->setObjectName(Id(kColourCodeId));
    (properties.icons ? icons_ : symbols_)->setChecked(true);
    colour_->setChecked(properties.colourCode);
    // A disabled button keeps its checked state, so accept() writes the original choices back. The
    // casts give the list a single element type.
    for (QWidget* w : {static_cast<QWidget*>(symbols_), static_cast<QWidget*>(icons_),
                       static_cast<QWidget*>(colour_)}) {
        w->setEnabled(changeable);
    }
    auto* presentationBox = new QGroupBox(DecodeCp1252("Presentazione dei componenti"));
    auto* presentation = new QVBoxLayout(presentationBox);
    // The layout makes the box the parent of both radio buttons, and sharing a parent is what
    // makes them exclude each other.
    presentation->addWidget(symbols_);
    presentation->addWidget(icons_);
    presentation->addWidget(colour_);

    // The ohm sign has no place in code page 1252, hence UTF-8 here.
    values_ = new QCheckBox(QString::fromUtf8("Valori accanto ai componenti (R1 100 \u03A9)"));
    values_->setObjectName(Id(kValuesId));
    values_->setChecked(properties.values);
    readings_ = new QCheckBox(QString::fromUtf8("Letture degli strumenti in cifre"));
    readings_->setObjectName(Id(kReadingsId));
    readings_->setChecked(properties.readings);
    auto* figuresBox = new QGroupBox(QString::fromUtf8("Sul circuito"));
    auto* figures = new QVBoxLayout(figuresBox);
    figures->addWidget(values_);
    figures->addWidget(readings_);

    auto* buttons = voltaria::lessonwnd::OkCancelButtons(*this);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(titleRow);
    layout->addWidget(clockBox);
    layout->addWidget(presentationBox);
    layout->addWidget(figuresBox);
    layout->addWidget(buttons);
}

void CCircuitPropsDlg::accept() {
    double calibration = 0.0;
    if (!vl::ParseCalibration(clock_->text().toStdString(), calibration)) {
        voltaria::platform::ShowMessage(CalibrationRefusal(), "Valore non accettabile!",
                                        voltaria::platform::MsgIcon::Error);
        clock_->setFocus();
        clock_->selectAll();
        // Returning before QDialog::accept() keeps the dialog open with the rejected text selected
        // for retyping.
        return;
    }
    properties_.title = EncodeCp1252(title_->text());
    properties_.calibration = calibration;
    // Reading one button of the exclusive pair is enough: icons off means symbols.
    properties_.icons = icons_->isChecked();
    properties_.colourCode = colour_->isChecked();
    properties_.values = values_->isChecked();
    properties_.readings = readings_->isChecked();
    QDialog::accept();
}
