// The stopwatch beside a circuit's run button: the circuit's running time
// as minutes and seconds, and a reset button.
#pragma once

#include <QString>
#include <QWidget>

class COutCrcCtlWin;

class CStopwatchWnd : public QWidget {
    Q_OBJECT
public:
    static constexpr int kResetId = 110;
    static constexpr unsigned kResetPicture = 134;

    explicit CStopwatchWnd(COutCrcCtlWin* owner);

    // Moves to the rectangle the circuit control reserves; the reset button
    // is the square on the left, as wide as the client is high.
    void Place(const QRect& rect);
    // A network tick: the time area repaints.
    void InvalidateTime();
    // The circuit's elapsed time as "%M:%S" (minutes 00 to 59, seconds).
    static QString FormatTime(int seconds);
    // The text the stopwatch shows now.
    QString TimeText() const;
    QWidget* ResetButton() const { return reset_; }
    // Printing: edges, a black box with a grey pen, the close glyph where
    // the reset button is, and the time in yellow.
    void Print(QPainter& dc, const QRect& rect) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    COutCrcCtlWin* owner_;
    QWidget* reset_ = nullptr;
    int buttonSize_ = 0;
};
