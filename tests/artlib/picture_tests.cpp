// Rendering one drawing: band lengths, device pixel ratios, transforms, and
// drawings that cannot be pictures. No application object exists here.
#include "picture.h"
#include "voltaria/artlib/resload.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace voltaria::artlib;

namespace {

QByteArray Svg(int w, int h, const std::string& body) {
    return QByteArray::fromStdString(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.2\" baseProfile=\"tiny\" width=\"" +
        std::to_string(w) + "\" height=\"" + std::to_string(h) + "\" viewBox=\"0 0 " +
        std::to_string(w) + " " + std::to_string(h) + "\">" + body + "</svg>");
}

TEST(PictureTest, BandLengthsAndThicknesses) {
    struct Case {
        int length;
        const Band& band;
        int along;  // nearest pixel, halves up
        int across; // nearest even pixel count
    };
    const Case cases[] = {
        {32, kBand46, 32, 32}, {32, kBand68, 40, 40}, {32, kBand71, 51, 52}, // 51.2
        {16, kBand71, 26, 26},                                               // 25.6
        {24, kBand68, 30, 30}, {24, kBand71, 38, 38},                        // 38.4
        {28, kBand68, 35, 36}, {28, kBand71, 45, 44},                        // 35, 44.8
        {2, kBand68, 3, 2},    {6, kBand68, 8, 8},                           // 2.5 and 7.5
        {3, kBand68, 4, 4},    {1, kBand71, 2, 2},    {0, kBand71, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScaledLength(c.length, c.band), c.along) << c.length << " in " << c.band.name;
        EXPECT_EQ(ScaledThickness(c.length, c.band), c.across) << c.length << " in " << c.band.name;
    }
}

// A 3 x 2 drawing with one marked pixel in its top-left corner: the mark
// shows where each transform takes that corner.
TEST(PictureTest, TransformsTakeTheTopLeftCornerWhereTheySay) {
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    QString error;
    const QImage drawn = RenderDrawing(
        Svg(3, 2, "<rect x=\"0\" y=\"0\" width=\"1\" height=\"1\" fill=\"#ff0000\"/>"), 1.0,
        &error);
    ASSERT_FALSE(drawn.isNull()) << error.toStdString();
    ASSERT_EQ(drawn.size(), QSize(3, 2));
    EXPECT_EQ(drawn.format(), QImage::Format_ARGB32_Premultiplied);

    struct Case {
        Transform transform;
        QSize size;
        QPoint mark;
    };
    const Case cases[] = {
        {{false, 0}, {3, 2}, {0, 0}}, // as drawn
        {{false, 1}, {2, 3}, {0, 2}}, // counter-clockwise: top-left goes to bottom-left
        {{false, 2}, {3, 2}, {2, 1}}, // half: to bottom-right
        {{false, 3}, {2, 3}, {1, 0}}, // clockwise: to top-right
        {{true, 0}, {3, 2}, {2, 0}},  // mirrored: to top-right
        {{true, 1}, {2, 3}, {0, 0}},  // mirrored, then counter-clockwise
        {{true, 2}, {3, 2}, {0, 1}},  {{true, 3}, {2, 3}, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.transform.Text());
        const QImage turned = Transformed(drawn, c.transform);
        ASSERT_EQ(turned.size(), c.size);
        for (int y = 0; y < c.size.height(); ++y) {
            for (int x = 0; x < c.size.width(); ++x) {
                const QRgb expected = QPoint(x, y) == c.mark ? qRgba(255, 0, 0, 255) : 0;
                EXPECT_EQ(turned.pixel(x, y), expected) << x << "," << y;
            }
        }
    }
}

// A drawing's size is the picture's size in logical pixels; a device pixel
// ratio multiplies the pixels, rounded, and stays on the image. The drawing
// is stretched over the whole image, so shapes at its edges stay on the
// edges.
TEST(PictureTest, TheRatioMultipliesThePixelsAndTheDrawingFillsThem) {
    struct Case {
        double ratio;
        QSize pixels;
    };
    const Case cases[] = {
        {1.0, {5, 3}}, {2.0, {10, 6}}, {1.5, {8, 5}}, {1.25, {6, 4}}, {0.25, {1, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ratio);
        QString error;
        const QImage image = RenderDrawing(
            Svg(5, 3, "<rect x=\"0\" y=\"0\" width=\"5\" height=\"3\" fill=\"#000000\"/>"), c.ratio,
            &error);
        ASSERT_EQ(image.size(), c.pixels) << error.toStdString();
        EXPECT_EQ(image.devicePixelRatio(), c.ratio);
        const int r = image.width() - 1;
        const int b = image.height() - 1;
        for (const QPoint p : {QPoint(0, 0), QPoint(r, 0), QPoint(0, b), QPoint(r, b)}) {
            EXPECT_EQ(qAlpha(image.pixel(p)), 255) << p.x() << "," << p.y();
        }
        // Transforms keep the ratio.
        EXPECT_EQ(Transformed(image, {true, 1}).devicePixelRatio(), c.ratio);
    }
    // Nothing drawn: the background stays transparent.
    QString error;
    const QImage empty = RenderDrawing(Svg(4, 4, ""), 1.0, &error);
    ASSERT_EQ(empty.size(), QSize(4, 4));
    EXPECT_EQ(empty.pixel(2, 2), 0u);
}

TEST(PictureTest, UnusableDrawingsGiveNoPictureAndSayWhy) {
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    struct Case {
        const char* name;
        QByteArray svg;
        double ratio;
        const char* reason;
    };
    const QByteArray good = Svg(8, 8, "");
    const Case cases[] = {
        {"empty", QByteArray(), 1.0, "not a readable SVG"},
        {"not xml", QByteArray("resistor"), 1.0, "not a readable SVG"},
        {"unclosed",
         QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\">"), 1.0,
         "not a readable SVG"},
        {"no size", QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\"/>"), 1.0,
         "no width and height"},
        {"zero width", Svg(0, 4, ""), 1.0, "no width and height"},
        {"huge", Svg(100000, 100000, ""), 1.0, "larger than any picture"},
        // Text would end the process before the program has an application.
        {"text", Svg(8, 8, "<text x=\"0\" y=\"8\">R</text>"), 1.0, "holds text"},
        {"text area", Svg(8, 8, "<textArea width=\"8\" height=\"8\">R</textArea>"), 1.0,
         "holds text"},
        {"ratio zero", good, 0.0, "outside 0.25..8"},
        {"ratio negative", good, -2.0, "outside"},
        {"ratio too fine", good, 0.2, "outside"},
        {"ratio too large", good, 8.5, "outside"},
        {"ratio not a number", good, std::nan(""), "outside"},
        {"ratio infinite", good, std::numeric_limits<double>::infinity(), "outside"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        const QImage image = RenderDrawing(c.svg, c.ratio, &error);
        EXPECT_TRUE(image.isNull());
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << error.toStdString();
    }
}

} // namespace
