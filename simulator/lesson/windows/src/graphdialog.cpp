/*
 * Edits a graph's title, swept quantity, up to three curves and scale. The constructor builds the
 * fields, and Load fills them from the graph; choosing another circuit makes FillComponents
 * rebuild the component lists. On OK, accept calls Apply, which gathers the fields in a separate
 * candidate, has it checked and only then copies it into the graph. A refused candidate leaves the
 * graph as it was and the dialog open with the reason. A graph that may not be changed gets the
 * same dialog with disabled fields and a Close button.
 */
#include "voltaria/lessonwnd/graphdialog.h"

#include "voltaria/circuit/elnnetwork.h"
#include "voltaria/lesson/crcctl.h"
#include "voltaria/lesson/graphsettings.h"
#include "voltaria/lesson/grphctl.h"
#include "voltaria/lesson/vl32edoc.h"
#include "voltaria/platform/text1252.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The text is what the student sees; the id is what is stored in the graph and looked up again by
// Load.
struct QuantityChoice {
    const char* text;
    int32_t id;
};

constexpr QuantityChoice kSwept[] = {
    {"Resistenza", 5510}, {"Dati", 5500}, {"Tensione", 5502}, {"Corrente", 5501}};
constexpr QuantityChoice kCurves[] = {{"Corrente", 5501},
                                      {"Tensione", 5502},
                                      {"Potenza", 5503},
                                      {"Dati", 5500},
                                      {"Capacit\u00e0 residua", 5520}};

// Ten significant digits at most. A value that is not finite shows as an empty field, which Parse
// reads back as NaN.
QString Number(double v) {
    return std::isfinite(v) ? QString::number(v, 'g', 10) : QString();
}

// A number typed with a point or a comma; NaN when it is none.
double Parse(const QLineEdit* edit) {
    // "1,5" becomes 1.5, but "1.000,5" turns into "1.000.5" and gives NaN, as does an empty field;
    // thousands separators are not understood.
    QString text = edit->text().trimmed();
    text.replace(',', '.');
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok ? v : std::nan("");
}

void FillQuantities(QComboBox* box, const QuantityChoice* list, size_t n) {
    for (size_t k = 0; k < n; ++k) {
        // The id goes along as the item's data, so the order and wording of the list can change
        // without touching stored graphs.
        box->addItem(QString::fromUtf8(list[k].text), list[k].id);
    }
}

// Data that is not in the list, such as the id of a component since deleted, leaves the present
// choice standing.
void Select(QComboBox* box, const QVariant& data) {
    const int index = box->findData(data);
    if (index >= 0) {
        box->setCurrentIndex(index);
    }
}

} // namespace

CGraphDialog::CGraphDialog(CVL32EDoc& doc, COUT_VW_GrphCtl& graph, bool changeable, QWidget* parent)
    : QDialog(parent), doc_(doc), graph_(graph) {
    setWindowTitle(QStringLiteral("Propriet\u00e0 del grafico"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    title_ = new QLineEdit(this);
    form->addRow(QStringLiteral("Titolo:"), title_);
    circuit_ = new QComboBox(this);
    for (int i = 0; i < doc.controls.GetCount(); ++i) {
        // Only circuits with a network are offered, since the component lists are read from it.
        // The item carries the circuit's global id, by which FillComponents finds it again.
        if (const auto* c = dynamic_cast<const COUT_VW_CrcCtl*>(doc.controls.At(i));
            c && c->network) {
            circuit_->addItem(voltaria::platform::DecodeCp1252(c->Name()), c->globalId);
        }
    }
    form->addRow(QStringLiteral("Circuito:"), circuit_);
    layout->addLayout(form);

    auto* xBox = new QGroupBox(QStringLiteral("Grandezza variata (X)"), this);
    auto* xForm = new QFormLayout(xBox);
    xComponent_ = new QComboBox(xBox);
    xQuantity_ = new QComboBox(xBox);
    FillQuantities(xQuantity_, kSwept, std::size(kSwept));
    auto* xRow = new QHBoxLayout;
    xRow->addWidget(xComponent_);
    xRow->addWidget(xQuantity_);
    xForm->addRow(QStringLiteral("Componente:"), xRow);
    from_ = new QLineEdit(xBox);
    to_ = new QLineEdit(xBox);
    step_ = new QLineEdit(xBox);
    auto* range = new QHBoxLayout;
    range->addWidget(new QLabel(QStringLiteral("da"), xBox));
    range->addWidget(from_);
    range->addWidget(new QLabel(QStringLiteral("a"), xBox));
    range->addWidget(to_);
    range->addWidget(new QLabel(QStringLiteral("passo"), xBox));
    range->addWidget(step_);
    xForm->addRow(QStringLiteral("Valori:"), range);
    layout->addWidget(xBox);

    auto* yBox = new QGroupBox(QStringLiteral("Curve (Y)"), this);
    auto* yGrid = new QGridLayout(yBox);
    for (int c = 0; c < 3; ++c) {
        yComponent_[c] = new QComboBox(yBox);
        yQuantity_[c] = new QComboBox(yBox);
        FillQuantities(yQuantity_[c], kCurves, std::size(kCurves));
        yGrid->addWidget(new QLabel(QStringLiteral("Y%1:").arg(c + 1), yBox), c, 0);
        yGrid->addWidget(yComponent_[c], c, 1);
        yGrid->addWidget(yQuantity_[c], c, 2);
    }
    layout->addWidget(yBox);

    auto* plotBox = new QGroupBox(QStringLiteral("Scala del grafico"), this);
    auto* plotGrid = new QGridLayout(plotBox);
    xAuto_ = new QCheckBox(QStringLiteral("automatica"), plotBox);
    yAuto_ = new QCheckBox(QStringLiteral("automatica"), plotBox);
    // The order is X from, X to, Y from, Y to; Load and Apply rely on these positions.
    for (auto*& edit : range_) {
        edit = new QLineEdit(plotBox);
    }
    plotGrid->addWidget(new QLabel(QStringLiteral("X da"), plotBox), 0, 0);
    plotGrid->addWidget(range_[0], 0, 1);
    plotGrid->addWidget(new QLabel(QStringLiteral("a"), plotBox), 0, 2);
    plotGrid->addWidget(range_[1], 0, 3);
    plotGrid->addWidget(xAuto_, 0, 4);
    plotGrid->addWidget(new QLabel(QStringLiteral("Y da"), plotBox), 1, 0);
    plotGrid->addWidget(range_[2], 1, 1);
    plotGrid->addWidget(new QLabel(QStringLiteral("a"), plotBox), 1, 2);
    plotGrid->addWidget(range_[3], 1, 3);
    plotGrid->addWidget(yAuto_, 1, 4);
    layout->addWidget(plotBox);

    problem_ = new QLabel(this);
    problem_->setStyleSheet(QStringLiteral("color: #B00000"));
    problem_->setWordWrap(true);
    layout->addWidget(problem_);
    auto* buttons = new QDialogButtonBox(
        changeable ? QDialogButtonBox::Ok | QDialogButtonBox::Cancel : QDialogButtonBox::Close,
        this);
    // Close counts as a rejecting button, so the read-only dialog needs no connection of its own.
    connect(buttons, &QDialogButtonBox::accepted, this, &CGraphDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CGraphDialog::reject);
    layout->addWidget(buttons);

    connect(circuit_, &QComboBox::currentIndexChanged, this, [this] { FillComponents(); });
    // Automatic scaling locks the two fields of its axis. The test of the box itself keeps them
    // locked when the box is disabled too.
    connect(xAuto_, &QCheckBox::toggled, this, [this](bool on) {
        range_[0]->setEnabled(!on && xAuto_->isEnabled());
        range_[1]->setEnabled(!on && xAuto_->isEnabled());
    });
    connect(yAuto_, &QCheckBox::toggled, this, [this](bool on) {
        range_[2]->setEnabled(!on && yAuto_->isEnabled());
        range_[3]->setEnabled(!on && yAuto_->isEnabled());
    });
    Load();
    // Must follow Load, which enables the range fields according to the check boxes and would undo
    // this. The buttons are not among the disabled kinds, so the dialog can still be closed.
    if (!changeable) {
        for (QWidget* w : findChildren<QWidget*>()) {
            if (qobject_cast<QComboBox*>(w) || qobject_cast<QLineEdit*>(w) ||
                qobject_cast<QCheckBox*>(w)) {
                w->setEnabled(false);
            }
        }
        problem_->setText(QStringLiteral("Le propriet\u00e0 di questo grafico non si possono "
                                         "cambiare ora."));
    }
}

void CGraphDialog::FillComponents() {
    const auto* circuit = dynamic_cast<const COUT_VW_CrcCtl*>(
        doc_.controls.FindById(circuit_->currentData().toInt()));
    // Everything is cleared, so a change of circuit also drops the chosen components: their ids
    // belong to the circuit left behind.
    xComponent_->clear();
    // The first entries carry marks instead of cell ids: kDefaultVariableMark for time and -1 for
    // no curve. Apply tests for exactly these values.
    xComponent_->addItem(QStringLiteral("(tempo)"), kDefaultVariableMark);
    for (QComboBox* box : yComponent_) {
        box->clear();
        box->addItem(QStringLiteral("(nessuna)"), -1);
    }
    if (!circuit || !circuit->network) {
        return;
    }
    const CElnArray& cells = circuit->network->circuit;
    for (int k = 0; k < cells.GetSize(); ++k) {
        const CCompCell* cell = cells.CellAt(k);
        if (!cell || cell->modelId == 600 || cell->modelId == 601) {
            continue; // wires and grounds
        }
        const QString name = voltaria::platform::DecodeCp1252(cell->Name());
        xComponent_->addItem(name, cell->CellId());
        for (QComboBox* box : yComponent_) {
            box->addItem(name, cell->CellId());
        }
    }
}

void CGraphDialog::Load() {
    const COUT_VW_GrphCtl& g = graph_;
    title_->setText(voltaria::platform::DecodeCp1252(g.title));
    int32_t circuitId = g.x.fields.circuitId;
    // When X names no circuit, the first curve that names one decides: with X at -1, Y1 at -1 and
    // Y2 at 7, circuit 7 is selected.
    if (circuitId == -1) {
        for (const auto& y : g.y) {
            if (y.fields.circuitId != -1) {
                circuitId = y.fields.circuitId;
                break;
            }
        }
    }
    Select(circuit_, circuitId);
    // Called directly because selecting the circuit that is already current sends no signal. The
    // component selections below find nothing until the lists are filled.
    FillComponents();
    const bool set = g.xVariableSet == 1 && g.hasSettings;
    if (set) {
        Select(xComponent_, g.x.fields.componentId);
        Select(xQuantity_, g.x.fields.quantityId);
        // A time curve has no sweep to show, so its from, to and step fields stay empty.
        if (!g.IsTimeCurve()) {
            from_->setText(Number(g.x.fields.defaults.start));
            to_->setText(Number(g.x.fields.defaults.end));
            step_->setText(Number(g.x.fields.defaults.step));
        }
    } else if (xComponent_->count() > 1) {
        // For a graph not yet set up, entry 0 is time, so entry 1 proposes the circuit's first
        // component as the swept one.
        xComponent_->setCurrentIndex(1);
    }
    for (int c = 0; c < 3; ++c) {
        if (g.hasSettings && g.y[c].fields.circuitId != -1) {
            Select(yComponent_[c], g.y[c].fields.componentId);
            Select(yQuantity_[c], g.y[c].fields.quantityId);
        }
    }
    const auto& m = g.mapping;
    // A graph without settings starts with both axes automatic.
    xAuto_->setChecked(!g.hasSettings || g.xAuto);
    yAuto_->setChecked(!g.hasSettings || g.yAuto);
    const double values[4] = {m.xMin, m.xMax, m.yMin, m.yMax};
    for (int k = 0; k < 4; ++k) {
        range_[k]->setText(g.hasSettings ? Number(values[k]) : QString());
        // Set here as well because a check box that keeps its state sends no toggled signal, and
        // the fields would not follow it.
        range_[k]->setEnabled(!(k < 2 ? xAuto_ : yAuto_)->isChecked());
    }
}

// Returns an empty string on success, otherwise the problem to show, with the target unchanged.
QString CGraphDialog::Apply(COUT_VW_GrphCtl& target) const {
    // All fields are collected in this local graph first, so a failure at any later point cannot
    // leave half of the new settings behind.
    COUT_VW_GrphCtl candidate(&doc_);
    candidate.rect = graph_.rect;
    candidate.InitSettings();
    candidate.hasSettings = true;
    candidate.title = voltaria::platform::EncodeCp1252(title_->text());
    const int32_t circuitId = circuit_->currentData().toInt();
    if (circuit_->count() == 0) {
        return QStringLiteral("La pagina non ha circuiti.");
    }
    const int32_t xCell = xComponent_->currentData().toInt();
    const bool time = xCell == kDefaultVariableMark;
    GrphVarObject::Fill(candidate.x, time ? kDefaultVariableMark : -1, circuitId, xCell,
                        time ? kQuantityTime : xQuantity_->currentData().toInt(), {}, {});
    candidate.x.fields.defaults.colour = 0;
    if (!time) {
        // An unreadable number arrives as NaN and stays in the candidate for the check below to
        // see.
        candidate.x.fields.defaults.start = Parse(from_);
        candidate.x.fields.defaults.end = Parse(to_);
        candidate.x.fields.defaults.step = Parse(step_);
    }
    candidate.xVariableSet = 1;
    for (int c = 0; c < 3; ++c) {
        const int32_t cell = yComponent_[c]->currentData().toInt();
        if (cell == -1) {
            // An empty slot is skipped without moving the others up: with Y1 empty and Y2 chosen,
            // the curve stays in slot 1 and keeps that slot's colour.
            continue;
        }
        GrphVarObject::Fill(candidate.y[c], -1, circuitId, cell,
                            yQuantity_[c]->currentData().toInt(), {}, {});
        // A slot that already had a curve keeps its colour even when it now shows another
        // component; a newly used slot takes the default colour of its position.
        const uint32_t colour = graph_.hasSettings && graph_.y[c].fields.circuitId != -1
                                    ? graph_.y[c].fields.defaults.colour
                                    : voltaria::lesson::kCurveColours[c];
        candidate.y[c].fields.defaults.colour = colour;
    }
    auto& m = candidate.mapping;
    const auto& old = graph_.mapping.plot;
    // An existing plot area is kept if it has a positive width and height; otherwise one is worked
    // out from the graph's rectangle.
    m.plot = graph_.hasSettings && old.right > old.left && old.bottom > old.top
                 ? old
                 : COUT_VW_GrphCtl::DefaultPlotArea(graph_.rect);
    candidate.xAuto = xAuto_->isChecked();
    candidate.yAuto = yAuto_->isChecked();
    if (!candidate.xAuto) {
        m.xMin = Parse(range_[0]);
        m.xMax = Parse(range_[1]);
    } else if (!time) {
        // The sweep's own range.
        candidate.xAuto = false;
        // A sweep from 0 to 10 gives an axis from 0 to 10. As this is stored as a fixed range, the
        // X box appears unchecked when the dialog is opened again. Only a time axis stays
        // automatic.
        m.xMin = candidate.x.fields.defaults.start;
        m.xMax = candidate.x.fields.defaults.end;
    }
    if (!candidate.yAuto) {
        m.yMin = Parse(range_[2]);
        m.yMax = Parse(range_[3]);
    }
    if (const std::string problem = voltaria::lesson::GraphSettingsProblem(candidate);
        !problem.empty()) {
        return QString::fromStdString(problem);
    }
    // The target is the graph this dialog reads from when accept calls, so whatever Apply takes
    // from graph_, such as colours and plot area, must be read before this reset.
    target.InitSettings();
    target.title = candidate.title;
    target.xVariableSet = 1;
    target.x = candidate.x;
    for (int c = 0; c < 3; ++c) {
        target.y[c] = candidate.y[c];
    }
    target.mapping = candidate.mapping;
    target.xAuto = candidate.xAuto;
    target.yAuto = candidate.yAuto;
    target.hasSettings = true;
    // Comes last, once the variables and the mapping it works with are in place.
    target.Remap();
    return {};
}

void CGraphDialog::accept() {
    // Without an OK button the dialog is read-only, and an accept that still arrives is treated as
    // a cancel, so Apply never runs.
    if (!findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)) {
        QDialog::reject();
        return;
    }
    const QString problem = Apply(graph_);
    if (!problem.isEmpty()) {
        problem_->setText(QStringLiteral("Impostazioni non valide: ") + problem);
        return;
    }
    // Set only after a successful Apply; the graph window asks for it before it marks the document
    // as modified.
    changed_ = true;
    QDialog::accept();
}
