// The window of a graph control: its title, the axes with their ticks and
// units, up to three curves in their colours with a legend, and the points
// of the last sweep or time curve. It is drawn again whenever its circuit
// starts, stops or solves again. Its context menu (and a double click) opens
// the settings dialog and saves the points as CSV or the graph as PNG.
#pragma once

#include "voltaria/lessonwnd/outcontrolwin.h"

#include <QImage>
#include <QString>

class COUT_VW_GrphCtl;

class COutGrphCtlWin : public COutControlWin {
    Q_OBJECT
public:
    COutGrphCtlWin(CVL32EDoc& doc, COUT_VW_GrphCtl& profile, CPageHost& host, QWidget* parent);

    COUT_VW_GrphCtl& Graph() const;
    void Refresh() override;
    void Draw(QPainter& dc) override;

    // Whether the settings may be changed: the lesson does not withhold
    // Properties and the graph's circuit is neither locked nor running.
    bool SettingsChangeable() const;
    // Opens the settings dialog ("Proprietà del grafico"); true when the
    // settings changed.
    bool EditSettings();
    // The graph as a picture, at the window's size.
    QImage Picture() const;
    // Saves the points as CSV / the graph as PNG; "" or why not.
    QString SaveCsv(const QString& file) const;
    QString SavePng(const QString& file) const;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};
