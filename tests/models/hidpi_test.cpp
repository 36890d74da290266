// On a screen scaled up (device pixel ratio 2) the pictures carry twice the
// pixels, while every layout keeps its logical sizes.
#include "testsupport/testenv.h"
#include "voltmdls/mex.h"

#include <QGuiApplication>
#include <QImage>

namespace {

TEST(ScaledScreen, PicturesAreSharpAndLayoutUnchanged) {
    ASSERT_DOUBLE_EQ(qGuiApp->devicePixelRatio(), 2.0);
    const int resistor = MExGetModelIDX(602);
    _str_DRAWCOMP draw;
    draw.presentation = 2;
    const QImage* picture = MExGetBmp(resistor, &draw);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width(), 64);
    EXPECT_EQ(picture->height(), 32);
    EXPECT_DOUBLE_EQ(picture->devicePixelRatio(), 2.0);

    VSize size{0, 0};
    VPoint p{100, 100};
    MExSetDrawStruct(resistor, nullptr, nullptr, &draw, size, p, CompSetCentre0);
    EXPECT_EQ(draw.bmpRect.left, 84);
    EXPECT_EQ(draw.bmpRect.top, 92);
    EXPECT_EQ(draw.bmpRect.right, 116);
    EXPECT_EQ(draw.bmpRect.bottom, 108);

    const QImage* button = MExGetButtonBmp(resistor);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->width(), 48);
    EXPECT_EQ(button->deviceIndependentSize().toSize(), QSize(24, 24));
}

} // namespace
