// The run button of a circuit control: shows the idle picture while the
// circuit is stopped and alternates two pictures while it runs; a release
// inside it starts or stops the circuit.
#pragma once

#include <QWidget>

class COutCrcCtlWin;

class CRunButton : public QWidget {
    Q_OBJECT
public:
    static constexpr int kChildId = 105;
    static constexpr unsigned kIdlePicture = 132;
    static constexpr unsigned kRunPicture1 = 7029;
    static constexpr unsigned kRunPicture2 = 7031;

    explicit CRunButton(COutCrcCtlWin* owner);

    // 0 stopped, 1 and 2 the two running pictures.
    int Phase() const { return phase_; }
    // The picture the button shows now.
    unsigned Picture() const { return picture_; }
    // One step: phase 0 shows the idle picture, 1 shows the first running
    // picture and goes to 2, 2 the second and goes to 1.
    void Step();
    // Starting sets phase 1 and steps, stopping sets phase 0 and steps.
    void SetRunning(bool running);
    // Draws the current picture into a rectangle (printing).
    void Print(QPainter& dc, const QRect& rect) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    COutCrcCtlWin* owner_;
    int phase_ = 0;
    unsigned picture_ = kIdlePicture;
    bool pressed_ = false;
};
