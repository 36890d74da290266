// The window of a button control: a push button with the profile's caption
// that executes the button's command when released.
#pragma once

#include "voltaria/lessonwnd/outcontrolwin.h"

class COUT_VW_BtnCtl;
class QPushButton;

class COutBtnCtlWin : public COutControlWin {
    Q_OBJECT
public:
    COutBtnCtlWin(CVL32EDoc& doc, COUT_VW_BtnCtl& profile, CPageHost& host, QWidget* parent);

    COUT_VW_BtnCtl& Button() const;
    QPushButton* PushButton() const { return button_; }
    // Executes the command; when it asks for it, the application's pending
    // command is posted to the frame. Returns the command's answer.
    bool Press();
    // The printed look: light grey, black frame, white inner line on the top
    // and left, the caption centred on one line.
    void Draw(QPainter& dc) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPushButton* button_ = nullptr;
};
