// The work of one pointer move while a component is dragged across a
// circuit of about 1,000 cells: the placement verdict and its marks, the
// layout of the moving part and the repaint of its old and new place from
// the saved background. A 60 Hz screen leaves 16 ms a move; the aim is
// under 4 ms.
#include "voltaria/circuit/compcell.h"
#include "voltaria/circuit/editstate.h"
#include "voltaria/circuit/elnnetwork.h"
#include "voltaria/lesson/crcctl.h"
#include "voltaria/lesson/lessonapp.h"
#include "voltaria/lesson/vl32edoc.h"
#include "voltaria/lessonwnd/crcctlwin.h"
#include "voltaria/lessonwnd/docedithost.h"
#include "voltaria/lessonwnd/pagewidget.h"
#include "voltaria/lessonwnd/windowfonts.h"
#include "voltaria/platform/screen.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <memory>

namespace {

namespace vp = voltaria::platform;

class BenchApp : public CLessonApp {
public:
    vp::ScreenSize CurrentScreen() const override { return vp::kScreen1024; }
};

// A headless page that edits, as the student view does.
class EditingPage : public CPageWidget {
public:
    EditingPage(CVL32EDoc& doc, CLessonApp& app) : CPageWidget(doc, app), host_(doc) {}
    voltaria::circuit::CEditState* EditState() override { return &edit_; }
    voltaria::circuit::CEditHost* EditHost() override { return &host_; }

private:
    voltaria::circuit::CEditState edit_{1024 / 160};
    CDocEditHost host_;
};

// Rows of resistors joined by wires: 20 columns by 25 rows, about 1,000
// cells, in a circuit window of 1,000 x 740 pixels.
void FillCircuit(CVL32EDoc& doc, const QFont& font) {
    auto control = std::make_unique<COUT_VW_CrcCtl>(&doc);
    control->SetName("Grande");
    control->rect = VRect{0, 0, 1000, 740};
    CElnNetwork& net = *control->network;
    net.display.drawingFont = &font;
    for (int row = 0; row < 25; ++row) {
        VPoint previous{0, 0};
        for (int col = 0; col < 20; ++col) {
            auto* r = new CCompCell(kModelResistor);
            r->MakeUniqueName(net.circuit, false);
            r->MExSetDrawStruct(nullptr, VSize{0, 0}, &font, VPoint{20 + 48 * col, 40 + 28 * row},
                                CompSetFirstTerminal);
            net.circuit.Add(r);
            if (col > 0) {
                auto* w = new CCompCell(kModelShort);
                w->MakeUniqueName(net.circuit, false);
                w->MExSetDrawStruct(nullptr, VSize{0, 0}, &font, previous, CompSetCentre1);
                w->MExSetDrawStruct(nullptr, VSize{0, 0}, &font, r->draw.points[0],
                                    CompSetCentre2);
                net.circuit.Add(w);
            }
            previous = r->draw.points[1];
        }
    }
    doc.controls.Add(std::move(control));
}

void Send(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButton button,
          Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(p), w->mapToGlobal(QPointF(p)), button, held,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

void BM_DragComponentAcross1000Cells(benchmark::State& state) {
    vp::SetLogicalScreenSize(vp::kScreen1024);
    BenchApp app;
    const QFont font = voltaria::lessonwnd::DrawingFont();
    app.drawingFont = &font;
    CVL32EDoc doc(app);
    FillCircuit(doc, font);
    EditingPage page(doc, app);
    auto* window = page.CircuitWindows().front();
    CElnNetwork& net = window->Network();
    state.counters["cells"] = net.circuit.GetSize();

    // The resistor in the middle of the grid: clicked, then grabbed.
    CCompCell* cell = net.circuit.CellAt(net.circuit.GetSize() / 2);
    const VRect& b = cell->draw.bmpRect;
    const QPoint grab((b.left + b.right) / 2 + 2, (b.top + b.bottom) / 2 + 2);
    Send(window, QEvent::MouseButtonPress, grab, Qt::LeftButton, Qt::LeftButton);
    Send(window, QEvent::MouseButtonRelease, grab, Qt::LeftButton, Qt::NoButton);
    Send(window, QEvent::MouseButtonPress, grab, Qt::LeftButton, Qt::LeftButton);
    Send(window, QEvent::MouseMove, grab + QPoint(6, 0), Qt::NoButton, Qt::LeftButton);

    if (!window->InGesture()) {
        state.SkipWithError("the drag did not begin");
        return;
    }
    QImage screen(window->size(), QImage::Format_ARGB32_Premultiplied);
    int step = 0;
    for (auto _ : state) {
        // Across the circuit and back, a few pixels a move.
        const int x = (step * 7) % 1800;
        const QPoint p(40 + (x < 900 ? x : 1800 - x), grab.y() + (step % 5));
        ++step;
        Send(window, QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton);
        // The repaint of the old and the new place of the outline.
        const QRect dirty = QRect(p - QPoint(60, 40), QSize(120, 80));
        window->render(&screen, dirty.topLeft(), QRegion(dirty));
        benchmark::DoNotOptimize(screen.bits());
    }
    Send(window, QEvent::MouseButtonRelease, grab, Qt::LeftButton, Qt::NoButton);
}
BENCHMARK(BM_DragComponentAcross1000Cells)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
