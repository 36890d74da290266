// Rendering one drawing: its size in each band, the turns, and drawings that
// cannot be pictures. No application object exists here.
#include "picture.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <string>

using namespace voltaria::artlib;

namespace {

QByteArray Svg(int w, int h, const std::string& body) {
    return QByteArray::fromStdString(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.2\" baseProfile=\"tiny\" width=\"" +
        std::to_string(w) + "\" height=\"" + std::to_string(h) + "\" viewBox=\"0 0 " +
        std::to_string(w) + " " + std::to_string(h) + "\">" + body + "</svg>");
}

TEST(PictureTest, BandLengthsRoundToTheNearestPixelHalvesUp) {
    struct Case {
        int length;
        const Band& band;
        int expected;
    };
    const Case cases[] = {
        {32, kBand46, 32}, {32, kBand68, 40}, {32, kBand71, 51}, // 51.2
        {16, kBand71, 26},                                       // 25.6
        {2, kBand68, 3},   {6, kBand68, 8},                      // 2.5 and 7.5 go up
        {3, kBand68, 4},                                         // 3.75
        {1, kBand71, 2},   {0, kBand71, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScaledLength(c.length, c.band), c.expected) << c.length << " in " << c.band.name;
    }
}

// A 3 x 2 drawing with one marked pixel in its top-left corner: the mark
// shows where each turn takes that corner.
TEST(PictureTest, TurnsTakeTheTopLeftCornerRoundCounterClockwise) {
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    QString error;
    const QImage drawn = RenderDrawing(
        Svg(3, 2, "<rect x=\"0\" y=\"0\" width=\"1\" height=\"1\" fill=\"#ff0000\"/>"), kBand46,
        &error);
    ASSERT_FALSE(drawn.isNull()) << error.toStdString();
    ASSERT_EQ(drawn.size(), QSize(3, 2));
    EXPECT_EQ(drawn.format(), QImage::Format_ARGB32_Premultiplied);

    struct Case {
        int turns;
        QSize size;
        QPoint mark;
    };
    const Case cases[] = {
        {0, {3, 2}, {0, 0}}, // as drawn
        {1, {2, 3}, {0, 2}}, // counter-clockwise: top-left goes to bottom-left
        {2, {3, 2}, {2, 1}}, // half: to bottom-right
        {3, {2, 3}, {1, 0}}, // clockwise: to top-right
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.turns);
        const QImage turned = Turned(drawn, c.turns);
        ASSERT_EQ(turned.size(), c.size);
        for (int y = 0; y < c.size.height(); ++y) {
            for (int x = 0; x < c.size.width(); ++x) {
                const QRgb expected = QPoint(x, y) == c.mark ? qRgba(255, 0, 0, 255) : 0;
                EXPECT_EQ(turned.pixel(x, y), expected) << x << "," << y;
            }
        }
    }
}

// The drawing is stretched over the rounded picture, so shapes at its edges
// stay on the edges: a 5 x 3 frame becomes 8 x 5 in the largest band.
TEST(PictureTest, TheDrawingFillsTheRoundedPicture) {
    QString error;
    const QImage image = RenderDrawing(
        Svg(5, 3, "<rect x=\"0\" y=\"0\" width=\"5\" height=\"3\" fill=\"#000000\"/>"), kBand71,
        &error);
    ASSERT_EQ(image.size(), QSize(8, 5));
    for (const QPoint p : {QPoint(0, 0), QPoint(7, 0), QPoint(0, 4), QPoint(7, 4), QPoint(4, 2)}) {
        EXPECT_EQ(qAlpha(image.pixel(p)), 255) << p.x() << "," << p.y();
    }
    // Nothing drawn: the background stays transparent.
    const QImage empty = RenderDrawing(Svg(4, 4, ""), kBand68, &error);
    ASSERT_EQ(empty.size(), QSize(5, 5));
    EXPECT_EQ(empty.pixel(2, 2), 0u);
}

TEST(PictureTest, UnusableDrawingsGiveNoPictureAndSayWhy) {
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    struct Case {
        const char* name;
        QByteArray svg;
        const char* reason;
    };
    const Case cases[] = {
        {"empty", QByteArray(), "not a readable SVG"},
        {"not xml", QByteArray("resistor"), "not a readable SVG"},
        {"unclosed",
         QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\">"),
         "not a readable SVG"},
        {"no size", QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\"/>"),
         "no width and height"},
        {"zero width", Svg(0, 4, ""), "no width and height"},
        {"huge", Svg(100000, 100000, ""), "larger than any picture"},
        // Text would end the process before the program has an application.
        {"text", Svg(8, 8, "<text x=\"0\" y=\"8\">R</text>"), "holds text"},
        {"text area", Svg(8, 8, "<textArea width=\"8\" height=\"8\">R</textArea>"), "holds text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        const QImage image = RenderDrawing(c.svg, kBand46, &error);
        EXPECT_TRUE(image.isNull());
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << error.toStdString();
    }
}

} // namespace
