// "Proprietà del grafico": the settings of a graph control. The circuit, the
// swept component and quantity with its range (or the circuit's time), up to
// three curves and the plot ranges, each with an automatic choice. What is
// typed is checked as a lesson file's settings are, before it is taken.
#pragma once

#include <QDialog>

class CVL32EDoc;
class COUT_VW_GrphCtl;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

class CGraphDialog : public QDialog {
    Q_OBJECT
public:
    // With `changeable` false the settings are shown and cannot be changed.
    CGraphDialog(CVL32EDoc& doc, COUT_VW_GrphCtl& graph, bool changeable, QWidget* parent);

    // Whether OK took new settings into the graph.
    bool Changed() const { return changed_; }
    // Takes the fields into a graph; "" or why they cannot be taken (then
    // the graph is left as it was).
    QString Apply(COUT_VW_GrphCtl& target) const;

    // The fields, for the tests.
    QComboBox* CircuitBox() const { return circuit_; }
    QComboBox* XComponentBox() const { return xComponent_; }
    QComboBox* XQuantityBox() const { return xQuantity_; }
    QLineEdit* FromEdit() const { return from_; }
    QLineEdit* ToEdit() const { return to_; }
    QLineEdit* StepEdit() const { return step_; }
    QComboBox* CurveComponentBox(int c) const { return yComponent_[c]; }
    QComboBox* CurveQuantityBox(int c) const { return yQuantity_[c]; }
    QCheckBox* XAutoBox() const { return xAuto_; }
    QCheckBox* YAutoBox() const { return yAuto_; }
    QLineEdit* RangeEdit(int k) const { return range_[k]; }
    QLabel* ProblemLabel() const { return problem_; }

    void accept() override;

private:
    void FillComponents();
    void Load();

    CVL32EDoc& doc_;
    COUT_VW_GrphCtl& graph_;
    bool changed_ = false;
    QComboBox* circuit_ = nullptr;
    QComboBox* xComponent_ = nullptr;
    QComboBox* xQuantity_ = nullptr;
    QLineEdit* from_ = nullptr;
    QLineEdit* to_ = nullptr;
    QLineEdit* step_ = nullptr;
    QComboBox* yComponent_[3] = {};
    QComboBox* yQuantity_[3] = {};
    QCheckBox* xAuto_ = nullptr;
    QCheckBox* yAuto_ = nullptr;
    QLineEdit* range_[4] = {};
    QLineEdit* title_ = nullptr;
    QLabel* problem_ = nullptr;
};
