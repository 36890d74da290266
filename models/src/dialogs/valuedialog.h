// The value dialog of a component: the window of a value form.
//
// The dialog only shows the form and turns the user's typing and clicks into
// calls of it; every rule lives in the form. Each control carries its
// control id as its object name ("1001", the OK button "1", the dialog
// itself its dialog id, "602"), so that the dialog can be driven and looked
// at by id.
#pragma once

#include "valueform.h"

#include <QDialog>

#include <map>

class QCheckBox;
class QGridLayout;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace voltmdls {

class CValueDialog : public QDialog {
public:
    // `labelBuffer` receives the accepted label (kLabelMax bytes and a
    // terminator); it may be null.
    CValueDialog(ValueForm& form, char* labelBuffer, QWidget* parent = nullptr);

    // Moves the dialog to the screen corner away from the cell.
    void PlaceFor(VRect cellRect);

    // OK: the form checks everything; a refusal shows its message and keeps
    // the dialog open with the wrong field active.
    void accept() override;
    // Cancel, Escape or closing: the form restores the cell's picture.
    void reject() override;

private:
    void Build();
    QWidget* BuildRow(QGridLayout* grid, int row, int id);
    void Refresh();
    void UpdatePreview();
    void FocusField(int id);

    ValueForm& form_;
    char* labelBuffer_;
    QLineEdit* label_ = nullptr;
    QLabel* preview_ = nullptr;
    QPushButton* pictureButton_ = nullptr;
    QCheckBox* ideal_ = nullptr;
    std::map<int, QLineEdit*> edits_;
    std::map<int, QComboBox*> units_; // by unit choice id
    std::map<int, QLabel*> fixedUnits_;
    std::map<int, QLabel*> captions_;
    std::map<int, QPushButton*> buttons_;
    std::map<int, QWidget*> groups_; // by index of the form's section
};

// Moves a cell's window (a dialog, a viewer) to the screen corner away from
// the cell; `parent` turns the screen position into one inside it.
void PlaceCellWindow(QWidget* window, const VRect& cell, QWidget* parent);

} // namespace voltmdls
