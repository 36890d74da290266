// The definition dialog of a component viewer: which quantities it shows, in
// which order, with which unit, width and precision, and its title. Control
// ids are the widgets' object names.
#pragma once

#include "voltaria/lesson/viewerdef.h"

#include <QDialog>

#include <vector>

class CCompCell;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

class CViewerDefDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kListId = 1010;
    static constexpr int kUpId = 1014;
    static constexpr int kDownId = 1015;
    static constexpr int kUnitId = 110;
    static constexpr int kFormatId = 109;
    static constexpr int kTitleId = 1020;

    // Lists the quantities the cell's model offers; new entries take the
    // document's default width and precision.
    CViewerDefDlg(CCompCell& cell, int defaultWidth, int defaultPrecision,
                  QWidget* parent = nullptr);

    // What the dialog holds now (the format being typed is read first).
    const std::vector<voltaria::lesson::ViewerChoice>& Choices();
    QString Title() const;

    // OK: the shown quantities and the title go to the cell (Cancel leaves
    // it as it was).
    void accept() override;

private:
    void Fill();
    void ShowEntry(int row);
    void TakeEntry(int row);
    void Move(bool up);

    CCompCell& cell_;
    std::vector<voltaria::lesson::ViewerChoice> choices_;
    int current_ = -1;
    bool filling_ = false;
    QListWidget* list_ = nullptr;
    QPushButton* up_ = nullptr;
    QPushButton* down_ = nullptr;
    QComboBox* unit_ = nullptr;
    QLineEdit* format_ = nullptr;
    QLineEdit* title_ = nullptr;
};
