// On a screen scaled up (device pixel ratio 2) the pictures carry twice the
// pixels, while every layout keeps its logical sizes.
#include "modelcell.h"
#include "testsupport/testenv.h"
#include "voltmdls/mex.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

namespace {

TEST(ScaledScreen, PicturesAreSharpAndLayoutUnchanged) {
    // The expectations below hold for a ratio of 2 only, so the test stops here if the application
    // was started with another scale.
    ASSERT_DOUBLE_EQ(qGuiApp->devicePixelRatio(), 2.0);
    const int resistor = MExGetModelIDX(602);
    _str_DRAWCOMP draw;
    draw.presentation = 2;
    const QImage* picture = MExGetBmp(resistor, &draw);
    ASSERT_NE(picture, nullptr);
    // 64 x 32 pixels at ratio 2 are the same 32 x 16 logical units as on an ordinary screen.
    EXPECT_EQ(picture->width(), 64);
    EXPECT_EQ(picture->height(), 32);
    EXPECT_DOUBLE_EQ(picture->devicePixelRatio(), 2.0);

    VSize size{0, 0};
    VPoint p{100, 100};
    MExSetDrawStruct(resistor, nullptr, nullptr, &draw, size, p, CompSetCentre0);
    // The layout works with the logical size: 100 - 32 / 2 = 84 and 100 - 16 / 2 = 92. Using the
    // pixel width would put the left edge at 68.
    EXPECT_EQ(draw.bmpRect.left, 84);
    EXPECT_EQ(draw.bmpRect.top, 92);
    EXPECT_EQ(draw.bmpRect.right, 116);
    EXPECT_EQ(draw.bmpRect.bottom, 108);

    const QImage* button = MExGetButtonBmp(resistor);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->width(), 48);
    EXPECT_EQ(button->deviceIndependentSize().toSize(), QSize(24, 24));
}

TEST(ScaledScreen, BulbGlowFillsTheFinerPicture) {
    modeltest::ModelCell bulb(622);
    bulb.cell.draw.presentation = 1;
    VSize size{0, 0};
    VPoint p{40, 30};
    MExSetDrawStruct(bulb.Index(), nullptr, nullptr, &bulb.cell.draw, size, p, CompSetCentre0);
    // The glow is painted only with results of pass 1 or 2, so the pass is set along with the
    // current, which is half the bulb's rating.
    bulb.anlz.pass = 1;
    bulb.cell.current = CCmplx(0.1, 0.0);
    // A surface of twice the density, as a window on this screen has.
    QImage surface(160, 120, QImage::Format_ARGB32_Premultiplied);
    surface.setDevicePixelRatio(2.0);
    surface.fill(Qt::white);
    QPainter painter(&surface);
    MExUpdateOneCell(bulb.Index(), &bulb.cell.draw, &painter, nullptr, &bulb.anlz, &bulb.cell);
    painter.end();
    const VPoint glow = bulb.cell.draw.points[4];
    const VPoint glass = bulb.cell.draw.points[3];
    // pixelColor counts physical pixels while the drawing points are logical, so the coordinates
    // are doubled.
    EXPECT_EQ(surface.pixelColor(2 * glow.x, 2 * glow.y), QColor(255, 127, 0));
    // The extra pixel picks the other half of the doubled point, which a fill at single density
    // could leave white.
    EXPECT_EQ(surface.pixelColor(2 * glass.x + 1, 2 * glass.y + 1), QColor(255, 102, 35));
}

} // namespace
