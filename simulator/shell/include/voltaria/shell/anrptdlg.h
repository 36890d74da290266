// The analysis report window: a small modeless, resizable window over the
// main frame with a "Chiude" button at the top and the report's text view
// below it, in an etched frame.
#pragma once

#include "voltaria/shell/anrptvw.h"

#include <QDialog>

class CMainFrame;
class QFrame;
class QPushButton;

class CAnRptDlg : public QDialog {
    Q_OBJECT
public:
    // The caption.
    static constexpr const char* kCaption = "Analysis report";
    static constexpr const char* kCloseText = "Chiude";
    // The gap between the button and the view.
    static constexpr int kGap = 5;

    // Made with the frame as its owner; the window deletes itself once closed.
    CAnRptDlg(CMainFrame& frame, const CAnRptVw::Colours& colours);

    // Places the window over the frame's lower right corner and shows it.
    void ShowOverFrame();
    // The view shows the current list again.
    void Refresh();

    CAnRptVw* View() const { return view_; }
    QPushButton* CloseButton() const { return close_; }
    QFrame* EtchedFrame() const { return etched_; }

    // The view's rectangle for a button at `button` in a client area of
    // `client`: below the button by the gap, and as far from the right and
    // bottom edges as the button is from the left one.
    static QRect ContentRect(const QRect& button, const QSize& client);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void Layout();
    void PointerOver();

    CMainFrame& frame_;
    QPushButton* close_ = nullptr;
    QFrame* etched_ = nullptr;
    CAnRptVw* view_ = nullptr;
    bool laidOut_ = false;
};
