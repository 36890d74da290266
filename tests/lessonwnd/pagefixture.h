// Small lesson pages built in memory, and the page that hosts their windows
// off screen: a circuit of a battery, a switch, a lamp and an ammeter in
// series, a table of its readings, a text and a button.
#pragma once

#include "testsupport/testenv.h"
#include "voltaria/circuit/compcell.h"
#include "voltaria/circuit/elnnetwork.h"
#include "voltaria/circuit/globalids.h"
#include "voltaria/lesson/btnctl.h"
#include "voltaria/lesson/crcctl.h"
#include "voltaria/lesson/grphctl.h"
#include "voltaria/lesson/tblctl.h"
#include "voltaria/lesson/txtctl.h"
#include "voltaria/lesson/vl32edoc.h"
#include "voltaria/lessonwnd/crcctlwin.h"
#include "voltaria/lessonwnd/pagewidget.h"
#include "voltaria/lessonwnd/windowfonts.h"
#include "voltaria/platform/screen.h"
#include "voltmdls/mex.h"

#include "blocks_sources.h"
#include "loads_block.h"
#include "meters_block.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>

#include <memory>
#include <string>

namespace pagetest {

// Builds small lesson pages in memory and gives tests the means to click on them and to compare
// their pictures. The PageTest constructor prepares ids, screen, application, font and document; a
// test then adds controls to the document and calls Build, after which windows can be looked up by
// name. Circuits are made by SeriesLoop, which sets components and wires end to end with Place and
// Wire. The numbers here are the model ids from which those cells are created.
inline constexpr uint32_t kBattery = 607;
inline constexpr uint32_t kSwitch = 621;
inline constexpr uint32_t kLamp = 622;
inline constexpr uint32_t kPushButton = 623;
inline constexpr uint32_t kBell = 624;
inline constexpr uint32_t kFan = 625;
inline constexpr uint32_t kAmmeter = 687;

class TestApp : public CLessonApp {
public:
    // A fixed screen keeps the tests independent of the display they run on.
    voltaria::platform::ScreenSize CurrentScreen() const override {
        return voltaria::platform::kScreen640;
    }
};

// Gives a cell's raw data as the block of its model, by reference, so that writing to it changes
// the cell itself. Block must be the struct which that model keeps there: the size check notices
// one that is too large, not one of the wrong kind.
template <class Block> Block& BlockOf(CCompCell& cell) {
    EXPECT_GE(cell.DataSize(), sizeof(Block));
    return *reinterpret_cast<Block*>(cell.data);
}

// A component laid out by the model library with its first terminal on a
// point, lying (orientation 0).
inline CCompCell* Place(CElnNetwork& net, uint32_t model, VPoint t1, const QFont& font,
                        int presentation = COUT_VW_CrcCtl::kPresentationIcons) {
    auto* cell = new CCompCell(model);
    cell->draw.orientation = 0;
    cell->draw.presentation = presentation;
    // The name is made unique against the cells already in the circuit, so this comes before the
    // cell is added.
    cell->MakeUniqueName(net.circuit, false);
    cell->MExSetDrawStruct(nullptr, VSize{0, 0}, &font, t1, CompSetFirstTerminal);
    net.circuit.Add(cell);
    return cell;
}

inline CCompCell* Wire(CElnNetwork& net, VPoint a, VPoint b, const QFont& font) {
    // Model 600 is the plain wire. Its two ends are set by two calls, the first putting end 1 on a
    // and the second putting end 2 on b.
    auto* cell = new CCompCell(600);
    cell->MakeUniqueName(net.circuit, false);
    cell->MExSetDrawStruct(nullptr, VSize{0, 0}, &font, a, CompSetCentre1);
    cell->MExSetDrawStruct(nullptr, VSize{0, 0}, &font, b, CompSetCentre2);
    net.circuit.Add(cell);
    return cell;
}

// Components in series along a row from `start`, each followed by a short
// wire, closed into a loop by wires below the row.
inline std::vector<CCompCell*> SeriesLoop(CElnNetwork& net, std::initializer_list<uint32_t> models,
                                          VPoint start, int depth, const QFont& font) {
    std::vector<CCompCell*> parts;
    int x = start.x;
    const int y = start.y;
    for (uint32_t model : models) {
        CCompCell* cell = Place(net, model, VPoint{x, y}, font);
        parts.push_back(cell);
        // The next piece starts at the second terminal the layout gave this component, so models
        // of different lengths still join up.
        x = cell->draw.points[1].x;
        Wire(net, VPoint{x, y}, VPoint{x + 20, y}, font);
        x += 20;
    }
    // The loop closes down, back, up and in again. From a start of (40, 60) with depth 70, the
    // return wire runs at y = 130 to x = 20, climbs to y = 60 and ends on the first terminal. The
    // ends must meet on exactly the same points.
    Wire(net, VPoint{x, y}, VPoint{x, y + depth}, font);
    Wire(net, VPoint{x, y + depth}, VPoint{start.x - 20, y + depth}, font);
    Wire(net, VPoint{start.x - 20, y + depth}, VPoint{start.x - 20, y}, font);
    Wire(net, VPoint{start.x - 20, y}, start, font);
    // Only the components are returned, in the order of the models; the wires are left out.
    return parts;
}

// A page test: its own global ids, the 640 x 480 screen, recorded messages.
class PageTest : public testsupport::RecordingTest {
protected:
    // The ids and the screen size are global state and are set before the font and the document
    // are made. The application keeps a pointer to the font member, so a test that assigns a new
    // font changes it for the application too.
    PageTest() {
        voltaria::circuit::SetGlobalIds(&ids);
        voltaria::platform::SetLogicalScreenSize(voltaria::platform::kScreen640);
        app = std::make_unique<TestApp>();
        font = voltaria::lessonwnd::DrawingFont();
        app->drawingFont = &font;
        doc = std::make_unique<CVL32EDoc>(*app);
        doc->title = "prova";
    }
    // Taken down in reverse: the page uses the document and the application, and the document uses
    // the application. The global ids are withdrawn last, while the ids member still exists.
    ~PageTest() override {
        page.reset();
        doc.reset();
        app.reset();
        voltaria::circuit::SetGlobalIds(nullptr);
    }

    // The series circuit: battery E (4.5 V, ideal), switch SW (closed), lamp
    // L (5 V, 1 W) and ammeter A (range 0.5 A).
    COUT_VW_CrcCtl* AddSeriesCircuit(const std::string& name, VRect rect, bool closed = true) {
        auto circuit = std::make_unique<COUT_VW_CrcCtl>(doc.get());
        circuit->SetName(name);
        circuit->title = "Circuito " + name;
        circuit->rect = rect;
        CElnNetwork& net = *circuit->network;
        net.display.drawingFont = &font;
        auto parts =
            SeriesLoop(net, {kBattery, kSwitch, kLamp, kAmmeter}, VPoint{40, 60}, 70, font);
        // These members follow the circuit added last; a test with two circuits must save the
        // first one's pointers before adding the second.
        battery = parts[0];
        sw = parts[1];
        lamp = parts[2];
        ammeter = parts[3];
        battery->SetName("E");
        sw->SetName("SW");
        lamp->SetName("L");
        ammeter->SetName("A");
        // By its ratings the lamp has 5 * 5 / 1 = 25 ohms, so the closed circuit carries 4.5 / 25
        // = 0.18 A, well within the ammeter's 0.5 A range.
        BlockOf<voltmdls::VoltageSourceData>(*battery).voltage = 4.5;
        BlockOf<voltmdls::SwitchBlock>(*sw).closed = closed ? 1 : 0;
        BlockOf<voltmdls::MeterBlock>(*ammeter).range = 0.5;
        // Names and block values were changed after the first layout, so each part is laid out
        // again; CompSetKeep leaves it in place, and the point (0, 0) is not a new position.
        for (CCompCell* part : parts) {
            part->MExSetDrawStruct(nullptr, VSize{0, 0}, &font, VPoint{0, 0}, CompSetKeep);
        }
        return static_cast<COUT_VW_CrcCtl*>(doc->controls.Add(std::move(circuit)));
    }

    COUT_VW_TblCtl* AddTable(COUT_VW_CrcCtl* source, VRect rect,
                             const std::string& title = "Letture") {
        auto table = std::make_unique<COUT_VW_TblCtl>(doc.get());
        table->SetName("Tabella");
        table->rect = rect;
        table->title = title;
        table->source = source;
        CElnArray& cells = source->network->circuit;
        for (int i = 0; i < cells.GetSize(); ++i) {
            // Wires get no row. The series circuit holds four components and eight wires, which
            // makes four rows. The rows are gathered here once, so the circuit must be complete
            // before its table is added.
            if (!cells.CellAt(i)->IsShort()) {
                table->rows.push_back(cells.CellAt(i)->CellId());
            }
        }
        return static_cast<COUT_VW_TblCtl*>(doc->controls.Add(std::move(table)));
    }

    COUT_VW_TxtCtl* AddText(const std::string& name, const std::string& text, VRect rect,
                            int32_t shape = kTextShapeRectangle) {
        auto t = std::make_unique<COUT_VW_TxtCtl>(doc.get());
        t->SetName(name);
        t->text = text;
        t->rect = rect;
        t->style = shape;
        // A Windows colour, with blue in the high byte: red FF, green FF, blue E0, a pale yellow.
        t->backColour = 0xE0FFFF;
        t->frameDrawn = 1;
        return static_cast<COUT_VW_TxtCtl*>(doc->controls.Add(std::move(t)));
    }

    // Call it once the controls are in the document. A second call replaces the page, and window
    // pointers taken from the earlier one are then no longer valid.
    CPageWidget& Build() {
        page = std::make_unique<CPageWidget>(*doc, *app, QSize(320, 240));
        return *page;
    }

    COutCrcCtlWin* CircuitWindow(const std::string& name) {
        // Null when the window of that name is not a circuit window.
        return qobject_cast<COutCrcCtlWin*>(page->FindWindow(name));
    }

    // The window's picture of a cell's bitmap rectangle, in window pixels.
    static QImage CellPicture(COutCrcCtlWin& window, const CCompCell& cell) {
        // The grab draws the widget into a picture, so the window need not be on screen. Cell
        // rectangles are measured inside the window's edge, hence the shift by kEdge.
        const QImage whole = window.grab().toImage();
        const VRect& r = cell.draw.bmpRect;
        return whole.copy(r.left + COutCrcCtlWin::kEdge, r.top + COutCrcCtlWin::kEdge,
                          r.right - r.left, r.bottom - r.top);
    }

    voltaria::circuit::GlobalIds ids;
    std::unique_ptr<TestApp> app;
    QFont font;
    std::unique_ptr<CVL32EDoc> doc;
    std::unique_ptr<CPageWidget> page;
    // Null until AddSeriesCircuit has run; the cells belong to the circuit, not to the fixture.
    CCompCell* battery = nullptr;
    CCompCell* sw = nullptr;
    CCompCell* lamp = nullptr;
    CCompCell* ammeter = nullptr;
};

// Mouse events sent straight to a widget, at a point of the widget.
inline void Mouse(QWidget* widget, QEvent::Type type, QPoint at) {
    // Qt reports the buttons still held after the event, so a release no longer lists the left
    // one.
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::LeftButton, held,
                      Qt::NoModifier);
    // sendEvent delivers at once, so the widget has handled the event when this returns and a test
    // can check the result on its next line.
    QApplication::sendEvent(widget, &event);
}
inline void Click(QWidget* widget, QPoint at) {
    Mouse(widget, QEvent::MouseButtonPress, at);
    Mouse(widget, QEvent::MouseButtonRelease, at);
}
// The middle of a cell's picture, in the circuit window's coordinates.
inline QPoint CellCentre(const CCompCell& cell) {
    const VRect& r = cell.draw.bmpRect;
    return QPoint((r.left + r.right) / 2 + COutCrcCtlWin::kEdge,
                  (r.top + r.bottom) / 2 + COutCrcCtlWin::kEdge);
}

// Pixels that differ by more than `tolerance` in some channel.
inline int DifferentPixels(const QImage& a, const QImage& b, int tolerance = 40) {
    // Pictures of different sizes give one more than the pixel count of the first, for 320 x 240
    // that is 76801, so they exceed every limit set as a share of the page.
    if (a.size() != b.size()) {
        return a.width() * a.height() + 1;
    }
    // Both are brought to 32 bits per pixel, so that a scan line can be read as an array of QRgb.
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int j = 0; j < x.height(); ++j) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(j));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(j));
        for (int i = 0; i < x.width(); ++i) {
            // A pixel counts once however many channels differ, and alpha is ignored. At the
            // default tolerance a change of 40 passes and one of 41 counts.
            if (std::abs(qRed(p[i]) - qRed(q[i])) > tolerance ||
                std::abs(qGreen(p[i]) - qGreen(q[i])) > tolerance ||
                std::abs(qBlue(p[i]) - qBlue(q[i])) > tolerance) {
                ++count;
            }
        }
    }
    return count;
}

} // namespace pagetest
