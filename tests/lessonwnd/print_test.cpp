// A lesson page on paper: what prints in which order (recorded by a spy
// printer), where the page lands on devices of very different resolutions,
// and how a table looks when printed.
#include "pagefixture.h"

#include "voltaria/lessonwnd/pageprint.h"
#include "voltaria/lessonwnd/tblctlwin.h"
#include "voltaria/platform/text1252.h"

#include <QListWidget>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QTextItem>

#include <algorithm>
#include <string>
#include <vector>

namespace pagetest {
namespace {

using voltaria::lessonwnd::MapPage;
using voltaria::lessonwnd::PageMapping;
using voltaria::lessonwnd::PrintPage;

// A paint engine that keeps, in order, the texts and pictures drawn on it.
class SpyEngine : public QPaintEngine {
public:
    SpyEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    std::vector<QString> log;

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    Type type() const override { return QPaintEngine::User; }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {
        log.push_back(QStringLiteral("<picture>"));
    }
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {
        log.push_back(QStringLiteral("<picture>"));
    }
    void drawTextItem(const QPointF&, const QTextItem& item) override {
        log.push_back(item.text());
    }
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath&) override {}
    void drawRects(const QRectF*, int) override {}
    void drawLines(const QLineF*, int) override {}
    void drawEllipse(const QRectF&) override {}
};

// A printer of A4 at 300 dots per inch that paints on the spy.
class SpyPrinter : public QPaintDevice {
public:
    int devType() const override { return QInternal::Printer; }
    QPaintEngine* paintEngine() const override { return &engine; }
    mutable SpyEngine engine;

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth:
            return 2480;
        case PdmHeight:
            return 3508;
        case PdmWidthMM:
            return 210;
        case PdmHeightMM:
            return 297;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 300;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return 0x7fffffff;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(metric);
        }
    }
};

class PrintTest : public PageTest {
protected:
    // The text comes first in the document, so that printing it last is the
    // printing's doing.
    void BuildLessonPage() {
        text = AddText("Intro", "Guarda la lampadina", VRect{10, 8, 310, 34});
        text->layoutFlags = 0x25; // centred on one line
        COUT_VW_CrcCtl* circuit = AddSeriesCircuit("C1", VRect{10, 40, 310, 190});
        AddTable(circuit, VRect{10, 196, 20, 206});
    }

    PageMapping PrintOnto(QPaintDevice& device) {
        QPainter painter(&device);
        return PrintPage(painter, QStringLiteral("prova"), doc->PageWidth(), page->Windows());
    }

    COUT_VW_TxtCtl* text = nullptr;
};

int IndexOf(const std::vector<QString>& log, const QString& what) {
    for (size_t i = 0; i < log.size(); ++i) {
        if (log[i].contains(what)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

TEST_F(PrintTest, TextsPrintAfterEveryOtherControlAndPicturesGoThePrinterWay) {
    BuildLessonPage();
    Build().StartAll();
    SpyPrinter printer;
    PrintOnto(printer);
    const auto& log = printer.engine.log;
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), QStringLiteral("prova")) << "the header comes first";
    const int textAt = IndexOf(log, QStringLiteral("Guarda la lampadina"));
    ASSERT_GE(textAt, 0);
    EXPECT_EQ(textAt, static_cast<int>(log.size()) - 1) << "the text is not the last thing";
    const int caption = IndexOf(log, QStringLiteral("Circuito C1"));
    const int title = IndexOf(log, QStringLiteral("Letture"));
    EXPECT_GE(caption, 1);
    EXPECT_GT(title, caption) << "the table follows the circuit, in document order";
    // The cells' pictures, the run button and the component labels.
    EXPECT_GE(std::count(log.begin(), log.end(), QStringLiteral("<picture>")), 5);
    EXPECT_GE(IndexOf(log, QStringLiteral("SW")), 1);
}

TEST_F(PrintTest, APrintedTableShowsEveryRowOfTheRunningCircuit) {
    BuildLessonPage();
    Build().StartAll();
    auto* table = qobject_cast<COutTblCtlWin*>(page->FindWindow("Tabella"));
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->Contents().lines.size(), 4u);
    SpyPrinter printer;
    PrintOnto(printer);
    QString printed;
    for (const QString& item : printer.engine.log) {
        printed += item;
    }
    for (const std::string& row : table->Contents().lines) {
        EXPECT_TRUE(printed.contains(voltaria::platform::DecodeForComponentFont(row))) << row;
    }
    // A running lamp's row shows its current, not the stopped circuit's blanks.
    EXPECT_TRUE(printed.contains(QStringLiteral("0.18"))) << printed.toStdString();

    // On a picture: rows on white in a black box.
    QImage sheet(1240, 1754, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    const PageMapping mapping = PrintOnto(sheet);
    const QRect box = table->List()->geometry().translated(table->pos());
    // The left edge of the box, half way down, within a pixel of rounding.
    const QPoint edge = mapping.ToDevice(QPoint(box.left(), box.center().y())).toPoint();
    int black = 0;
    for (int dx = -1; dx <= 1; ++dx) {
        black += sheet.pixelColor(edge + QPoint(dx, 0)) == QColor(Qt::black) ? 1 : 0;
    }
    EXPECT_GE(black, 1);
    const QPoint inside = mapping.ToDevice(box.topLeft() + QPoint(box.width() - 3, 3)).toPoint();
    EXPECT_EQ(sheet.pixelColor(inside), QColor(Qt::white));
}

TEST(PageMappingTest, ThePagesLeftHalfSpansTheFrameKeepingItsAspect) {
    struct Case {
        QSize device;
        int titleHeight;
        int pageWidth;
        QRect frame;
        int extentY;
        double scale;
    };
    const std::vector<Case> cases{
        // 1000 x 800 units, header 20 high: the frame is 15 in from every
        // side below the header and 10 units of gap; the page's left 750
        // units span it.
        {{1000, 800}, 20, 1500, QRect(QPoint(15, 45), QPoint(984, 784)), 597, 985.0 / 750},
        // An odd page width drops the half unit.
        {{1000, 800}, 20, 1501, QRect(QPoint(15, 45), QPoint(984, 784)), 597, 985.0 / 750},
        // A printer of 600 dots per inch: A4 in device pixels.
        {{4960, 7016}, 100, 1500, QRect(QPoint(15, 125), QPoint(4944, 7000)), 1061, 4945.0 / 750},
    };
    for (const Case& c : cases) {
        const PageMapping m = MapPage(c.device, c.titleHeight, c.pageWidth);
        EXPECT_EQ(m.frame, c.frame);
        EXPECT_EQ(m.extentX, 750);
        EXPECT_EQ(m.extentY, c.extentY);
        EXPECT_NEAR(m.scale, c.scale, 1e-9);
        const QPointF p = m.ToDevice(QPoint(100, 50));
        EXPECT_NEAR(p.x(), c.frame.left() + 100 * c.scale, 1e-9);
        EXPECT_NEAR(p.y(), c.frame.top() + 50 * c.scale, 1e-9);
    }
    // Nothing fits a device smaller than its header and margins.
    const PageMapping tiny = MapPage(QSize(20, 20), 12, 1500);
    EXPECT_TRUE(tiny.frame.isEmpty());
    EXPECT_EQ(tiny.scale, 0.0);
}

TEST_F(PrintTest, ControlsLandWhereTheMappingPutsThemAtAnyResolution) {
    BuildLessonPage();
    // One beyond the page and one of no size: neither prints, nothing breaks.
    AddText("Fuori", "fuori", VRect{3000, 3000, 3300, 3040})->backColour = 0x0000FF;
    AddText("Vuoto", "", VRect{60, 300, 60, 300})->backColour = 0x0000FF;
    Build();
    // A coarse device and one far finer than any screen.
    for (const QSize size : {QSize(500, 707), QSize(4960, 7016)}) {
        SCOPED_TRACE(size.width());
        QImage sheet(size, QImage::Format_RGB32);
        sheet.fill(Qt::white);
        const PageMapping mapping = PrintOnto(sheet);
        ASSERT_GT(mapping.scale, 0.0);
        // The text's background (0xE0FFFF as a Windows colour) just inside
        // its top-left corner.
        const QPoint corner =
            mapping.ToDevice(QPoint(text->rect.left + 4, text->rect.top + 4)).toPoint();
        EXPECT_EQ(sheet.pixelColor(corner), QColor(0xFF, 0xFF, 0xE0));
        // The frame is black, and outside it the sheet stays white.
        const int middle = mapping.frame.center().y();
        EXPECT_EQ(sheet.pixelColor(mapping.frame.left(), middle), QColor(Qt::black));
        EXPECT_EQ(sheet.pixelColor(mapping.frame.right() + 5, middle), QColor(Qt::white));
        int red = 0;
        for (int y = 0; y < sheet.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(sheet.constScanLine(y));
            red += static_cast<int>(std::count(row, row + sheet.width(), qRgb(255, 0, 0)));
        }
        EXPECT_EQ(red, 0);
    }
}

} // namespace
} // namespace pagetest
