// A component viewer: a small window that floats over the page and shows the
// chosen quantities of one component of a circuit, refreshed while the
// circuit runs. Black, with the values in cyan, one column per quantity.
//
// The viewer belongs to its circuit window (it goes when the window goes)
// and finds its component by cell id each time, so a component that is
// deleted or replaced can never be reached through it. What it shows and
// where it stands are the cell's own settings (voltaria/lesson/viewerdef.h).
#pragma once

#include "voltaria/lessonwnd/crcctlwin.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

class CCompCell;

class CCompViewerWnd : public QWidget {
    Q_OBJECT
public:
    // Control ids: the list, and the menu's items.
    static constexpr int kListId = 1006;
    static constexpr int kModifyItem = 111;
    static constexpr int kCloseItem = 112;

    CCompViewerWnd(COutCrcCtlWin& circuit, CCompCell& cell);
    ~CCompViewerWnd() override;

    int32_t CellId() const { return cellId_; }
    // The component, or null when it is no longer in the circuit.
    CCompCell* Cell() const;
    COutCrcCtlWin* CircuitWindow() const { return circuit_; }

    // Reads the values again (the circuit was painted or ticked); a viewer
    // whose component has gone closes.
    void Refresh();
    // Sizes the window to its columns and puts it at the cell's saved
    // position, or at the component's lower right corner, inside the screen.
    void Place();
    // The student closes it: the cell's viewer is marked closed and the
    // window goes.
    void CloseByUser();

    // The columns as shown (headers and values, Windows-1252).
    const std::vector<std::string>& Headers() const { return headers_; }
    const std::vector<std::string>& Values() const { return values_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void Modify();
    QSize ContentSize() const;
    std::vector<int> ColumnWidths() const;
    int HeaderHeight() const;
    int RowHeight() const;

    QPointer<COutCrcCtlWin> circuit_;
    int32_t cellId_ = 0;
    std::vector<std::string> headers_;
    std::vector<std::string> values_;
    bool placed_ = false;
    bool closing_ = false;
};

class CVL32EDoc;
class COUT_VW_CrcCtl;

namespace voltaria::lessonwnd {

// The viewer windows open on a circuit (its profile keeps the list).
std::vector<CCompViewerWnd*> ViewersOf(const COUT_VW_CrcCtl& circuit);
// Closes the viewer of a cell, on whichever circuit of the lesson shows it
// (the cell is about to be deleted); nothing when it has none.
void CloseViewerOf(CVL32EDoc& doc, const CCompCell& cell);
// Hides every viewer of the lesson while parts are moved, and shows them
// again afterwards.
void ShowViewers(CVL32EDoc& doc, bool show);

} // namespace voltaria::lessonwnd
