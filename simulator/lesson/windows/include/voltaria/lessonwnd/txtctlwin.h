// The window of a text control: framed, coloured text in its font.
#pragma once

#include "voltaria/lessonwnd/outcontrolwin.h"

#include <QFont>

class COUT_VW_TxtCtl;

class COutTxtCtlWin : public COutControlWin {
    Q_OBJECT
public:
    // Fits the window to its text when the text equals the name byte for byte.
    COutTxtCtlWin(CVL32EDoc& doc, COUT_VW_TxtCtl& profile, CPageHost& host, QWidget* parent);

    COUT_VW_TxtCtl& Text() const;
    void Draw(QPainter& dc) override;

    // The window rectangle fitted to the text from the top-left of `rect`, by
    // the shape's margins.
    static QRect FittedRect(const COUT_VW_TxtCtl& profile, const QFont& font, const QRect& rect);
    // Whether the text, laid out as the window draws it on screen, stays
    // inside the window: no line lower than its bottom, none wider than it.
    bool TextFits() const;

private:
    QFont font_;
};
