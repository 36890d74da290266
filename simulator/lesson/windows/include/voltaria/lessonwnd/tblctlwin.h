// The window of a table control: a titled, framed list of the components of
// one circuit with their value, current, voltage and power, refilled
// whenever the circuit starts, stops or solves again.
#pragma once

#include "voltaria/lesson/tblfill.h"
#include "voltaria/lessonwnd/outcontrolwin.h"

class COUT_VW_TblCtl;
class QListWidget;

class COutTblCtlWin : public COutControlWin {
    Q_OBJECT
public:
    static constexpr int kListId = 123;

    COutTblCtlWin(CVL32EDoc& doc, COUT_VW_TblCtl& profile, CPageHost& host, QWidget* parent);

    COUT_VW_TblCtl& Table() const;
    // Computes header and rows, refills the list and sizes the window (the
    // profile's rectangle follows it).
    void Fill();
    void Refresh() override;
    void Draw(QPainter& dc) override;
    void ClearSelection() override;
    // Selects the row of that component name (no row for wires and grounds).
    void SelectRowOf(const std::string& componentName);
    // The component name of a row: the text before the first separator,
    // blanks trimmed.
    static std::string RowComponentName(const std::string& row);
    // A row's double click: the value dialog of its component, when its
    // circuit is stopped and may be edited (the dialog's answer, else 0).
    int EditRow(int row);

    QListWidget* List() const { return list_; }
    const voltaria::lesson::TableFill& Contents() const { return contents_; }

private:
    QListWidget* list_ = nullptr;
    voltaria::lesson::TableFill contents_;
    int lastRow_ = -1;
    // Set while the list changes its selection on the circuit's behalf.
    bool following_ = false;
};
