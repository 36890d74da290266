// What the models draw over their pictures, checked pixel by pixel: the
// bulb's glow, the meter's needle, the resistor's bands, the battery's bar,
// the slider, the fan's rotor and the marks of a selected cell.
#include "blocks_passive.h"
#include "blocks_sources.h"
#include "drawncell.h"
#include "loads_block.h"
#include "testsupport/testenv.h"

#include <QGuiApplication>
#include <QPalette>

#include <cmath>

namespace {

using drawtest::DrawnCell;

int CountColour(const QImage& image, const QRect& area, QRgb colour) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            count += image.pixel(x, y) == colour ? 1 : 0;
        }
    }
    return count;
}

TEST(BulbGlow, FillsTheGreyGlassAndFilamentInTheColoursOfTheCurrent) {
    const QRgb grey = qRgb(192, 192, 192);
    struct Case {
        double amps;
        QColor light; // filament region
        QColor glass;
    };
    const Case cases[] = {
        {0.1, QColor(255, 127, 0), QColor(255, 102, 35)},
        {0.19, QColor(255, 255, 150), QColor(255, 255, 50)},
    };
    for (int orientation = 0; orientation < 4; ++orientation) {
        DrawnCell resting(622, orientation, 1);
        const QImage unlit = resting.Render();
        const int greyBefore = CountColour(unlit, resting.Picture(), grey);
        ASSERT_GT(greyBefore, 40);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << "orientation " << orientation << ", " << c.amps << " A");
            DrawnCell bulb(622, orientation, 1);
            bulb.anlz.pass = 1;
            bulb.cell.current = CCmplx(c.amps, 0.0);
            const QImage lit = bulb.Render();
            EXPECT_EQ(lit.pixelColor(bulb.At(bulb.cell.draw.points[4])), c.light);
            EXPECT_EQ(lit.pixelColor(bulb.At(bulb.cell.draw.points[3])), c.glass);
            // Both regions are filled whole, as a flood fill would: only the
            // odd grey pixel of the art outside the two regions is left.
            EXPECT_LE(CountColour(lit, bulb.Picture(), grey), greyBefore / 10);
        }
    }
}

TEST(BulbGlow, OffBurntAndTheSymbol) {
    DrawnCell off(622, 0, 1);
    off.anlz.pass = 2;
    off.cell.current = CCmplx(0.04, 0.0); // below a quarter of 0.2 A
    EXPECT_EQ(off.Render().pixelColor(off.At(off.cell.draw.points[4])), QColor(192, 192, 192));

    DrawnCell burnt(622, 1, 1);
    burnt.anlz.pass = 1;
    burnt.Data<voltmdls::LampBlock>().resistance = 1e11;
    const QImage dark = burnt.Render();
    EXPECT_EQ(dark.pixelColor(burnt.At(burnt.cell.draw.points[4])), QColor(0, 0, 0));
    EXPECT_EQ(dark.pixelColor(burnt.At(burnt.cell.draw.points[3])), QColor(95, 95, 95));

    // The symbol's white disc takes the glass colour once the second fill is due.
    for (const auto& [amps, colour] :
         {std::pair{0.06, QColor(Qt::white)}, std::pair{0.1, QColor(255, 102, 35)}}) {
        DrawnCell symbol(622, 0, 0);
        symbol.anlz.pass = 1;
        symbol.cell.current = CCmplx(amps, 0.0);
        const VPoint disc{symbol.cell.draw.points[3].x, symbol.cell.draw.points[4].y};
        EXPECT_EQ(symbol.Render().pixelColor(symbol.At(disc)), colour) << amps;
    }

    // Without results the bulb is drawn plain, and a burnt one is whole again.
    burnt.anlz.pass = 0;
    burnt.Render();
    EXPECT_DOUBLE_EQ(burnt.Data<voltmdls::LampBlock>().resistance, 25.0);
}

// The middle of the pixels of a colour, relative to a point; false when none.
bool CentreOf(const QImage& image, const QRect& area, bool (*is)(QColor), QPoint from,
              QPointF& centre) {
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (is(image.pixelColor(x, y))) {
                sx += x - from.x();
                sy += y - from.y();
                ++n;
            }
        }
    }
    if (n > 0) {
        centre = QPointF(sx / n, sy / n);
    }
    return n > 0;
}

bool Blue(QColor c) {
    return c.blue() > 180 && c.red() < 90 && c.green() < 90;
}
// Pure red: the dial's own red mark is darker.
bool Red(QColor c) {
    return c.red() > 220 && c.blue() < 60 && c.green() < 60;
}

TEST(MeterNeedle, MovesWithTheReadingTowardsThePositiveSide) {
    // The positive side: right of an upright needle, up for orientation 1,
    // down for 3. `across` picks the coordinate that shows the deflection.
    struct Case {
        int orientation;
        bool acrossIsX;
        int positiveSign;
    };
    const Case cases[] = {{0, true, 1}, {1, false, -1}, {2, true, 1}, {3, false, 1}};
    for (const Case& c : cases) {
        double previous = -1e9;
        for (double volts : {-10.0, -5.0, 0.0, 5.0, 10.0}) {
            SCOPED_TRACE(testing::Message()
                         << "orientation " << c.orientation << ", " << volts << " V");
            DrawnCell meter(686, c.orientation, 1);
            meter.anlz.pass = 1;
            meter.cell.voltage = CCmplx(-volts, 0.0); // the voltmeter reads against its polarity
            const QImage image = meter.Render();
            const QPoint pivot = meter.At(meter.cell.draw.points[4]);
            QPointF centre;
            ASSERT_TRUE(CentreOf(image, meter.Picture(), Blue, pivot, centre));
            const double across = (c.acrossIsX ? centre.x() : centre.y()) * c.positiveSign;
            EXPECT_GT(across, previous);
            if (volts == 0.0) {
                EXPECT_NEAR(across, 0.0, 1.0);
            }
            previous = across;
        }
    }
}

TEST(MeterNeedle, WipesTheRestNeedleAndTurnsRedAtTheStop) {
    DrawnCell meter(686, 0, 1);
    meter.anlz.pass = 1;
    meter.cell.voltage = CCmplx(-5.0, 0.0); // 45 degrees on a range of 10 V
    const QImage half = meter.Render();
    const VPoint rest = meter.cell.draw.points[2];
    const VPoint pivot = meter.cell.draw.points[4];
    // Where the rest needle stood, the dial is clean white again.
    const int y = (rest.y + pivot.y) / 2;
    EXPECT_EQ(half.pixelColor(rest.x - 1, y), QColor(Qt::white));
    EXPECT_EQ(half.pixelColor(rest.x, y), QColor(Qt::white));

    meter.cell.voltage = CCmplx(11.0, 0.0); // reads -11 V
    const QImage over = meter.Render();
    QPointF centre;
    // The dial: the half disc the needle sweeps.
    const int length = pivot.y - rest.y;
    const QRect dial(QPoint(pivot.x - length, pivot.y - length), QPoint(pivot.x + length, pivot.y));
    EXPECT_FALSE(CentreOf(over, meter.Picture(), Blue, meter.At(pivot), centre));
    ASSERT_TRUE(CentreOf(over, dial, Red, meter.At(pivot), centre));
    // Flat on the negative side, at the pivot's height.
    EXPECT_LT(centre.x(), -3.0);
    EXPECT_NEAR(centre.y(), 0.0, 1.0);
}

TEST(SelectedCell, TerminalsLightGreyAndLabelInCaptionColours) {
    for (unsigned id : {600u, 601u, 602u, 687u}) {
        for (bool selected : {false, true}) {
            SCOPED_TRACE(testing::Message() << "model " << id << (selected ? " selected" : ""));
            DrawnCell c(id, 0, 1, "WWWW");
            c.cell.draw.flags = selected ? kFlagSelected : 0u;
            const QImage image = c.Render();
            const QColor dot = selected ? QColor(192, 192, 192) : QColor(Qt::black);
            EXPECT_EQ(image.pixelColor(c.At(c.cell.draw.points[0])), dot);
            if (id != 601) {
                EXPECT_EQ(image.pixelColor(c.At(c.cell.draw.points[1])), dot);
            }
            if (id == 602) {
                const VRect& l = c.cell.draw.labelRect;
                const QColor background =
                    selected
                        ? QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight)
                        : QColor(Qt::white);
                EXPECT_EQ(image.pixelColor(l.left, l.top), background);
            }
        }
    }
}

TEST(ResistorBands, FourBandsInTheBlockColoursAwayFromTheFirstTerminal) {
    // 4.7 K: yellow, violet, red, gold.
    const QColor colours[4] = {QColor(255, 255, 0), QColor(255, 0, 255), QColor(255, 0, 0),
                               QColor(255, 204, 102)};
    for (int orientation = 0; orientation < 4; ++orientation) {
        SCOPED_TRACE(orientation);
        DrawnCell r(602, orientation, 1);
        r.Set(700, 4700.0);
        VSize size{0, 0};
        VPoint p{DrawnCell::kWidth / 2, DrawnCell::kHeight / 2};
        MExSetResistorView(kColourCodeMarker, &r.cell, nullptr, &r.font, size, p, CompSetCentre0);
        const QImage image = r.Render();
        const int w = r.cell.draw.ModelExtra(0);
        const int steps[4][2] = {{1, 0}, {0, -1}, {-1, 0}, {0, 1}};
        const VPoint first = r.cell.draw.points[2];
        for (int band = 0; band < 4; ++band) {
            const QPoint at(first.x + steps[orientation][0] * 2 * w * band,
                            first.y + steps[orientation][1] * 2 * w * band);
            EXPECT_EQ(image.pixelColor(at), colours[band]) << "band " << band;
        }
        // Symbols and resistors without the marker show no bands.
        r.cell.draw.presentation = 0;
        r.Place(p);
        EXPECT_NE(r.Render().pixelColor(r.At(first)), colours[0]);
    }
}

TEST(BatteryBar, ColourAndLengthFollowTheChargeLeft) {
    struct Case {
        double charge; // of a capacity of 1 Ah
        QColor colour;
    };
    const Case cases[] = {{0.9, QColor(0, 255, 0)},
                          {0.4, QColor(255, 255, 0)},
                          {0.1, QColor(255, 0, 0)},
                          {0.0, QColor(Qt::white)}};
    for (int orientation : {0, 1}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "orientation " << orientation << ", " << c.charge);
            DrawnCell e(607, orientation, 1);
            e.cell.draw.flags |= 0x80000;
            auto& b = e.Data<voltmdls::VoltageSourceData>();
            b.capacity = 1.0;
            b.charge = c.charge;
            const QImage image = e.Render();
            const VRect& r = e.cell.draw.bmpRect;
            const int w = r.right - r.left;
            const int h = r.bottom - r.top;
            // The first pixel inside the outline where the filling starts.
            const QPoint start = orientation == 0 ? QPoint(r.left + w / 5 + 1, r.bottom - 2)
                                                  : QPoint(r.right - 2, r.bottom - h / 5 - 2);
            EXPECT_EQ(image.pixelColor(start), c.colour);
            const QPoint outline = orientation == 0 ? QPoint(r.left + w / 5, r.bottom - 2)
                                                    : QPoint(r.right - 2, r.bottom - h / 5 - 1);
            EXPECT_EQ(image.pixelColor(outline), QColor(Qt::black));
        }
    }
}

TEST(BatteryBar, TheTimerStepDischargesAndRedrawsOnlyTheBar) {
    DrawnCell e(607, 0, 1);
    e.cell.draw.flags |= 0x80000;
    auto& b = e.Data<voltmdls::VoltageSourceData>();
    b.ideal = 0;
    b.resistance = 1.0;
    b.capacity = 1.0;
    b.charge = 1.0;
    e.cell.current = CCmplx(2.0, 0.0);
    e.anlz.pass = 1;
    e.anlz.timeStep = 0.25;

    e.Render(); // an ordinary redraw does not discharge
    EXPECT_DOUBLE_EQ(b.charge, 1.0);

    e.anlz.ticking = 1;
    const QImage tick = e.Render();
    EXPECT_DOUBLE_EQ(b.charge, 0.5);
    const VRect& r = e.cell.draw.bmpRect;
    // The picture above the bar was left alone on the white surface.
    EXPECT_EQ(drawtest::NonWhitePixels(
                  tick, QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 4))),
              0);
    EXPECT_EQ(tick.pixelColor(r.left + (r.right - r.left) / 5 + 1, r.bottom - 2),
              QColor(255, 255, 0));

    e.Render();
    EXPECT_DOUBLE_EQ(b.charge, 0.0);
    EXPECT_EQ(e.anlz.changed, 1); // empty: the circuit is to be analysed again
}

TEST(Slider, KnobFollowsTheValueAndTheArrowsAreDrawn) {
    for (int orientation : {0, 1}) {
        SCOPED_TRACE(orientation);
        DrawnCell low(603, orientation, 1);
        DrawnCell high(603, orientation, 1);
        MExChangeValue(high.Index(), &high.cell, 3, 0);
        const QImage lowImage = low.Render();
        const QImage highImage = high.Render();
        int32_t lowRects[12];
        int32_t highRects[12];
        MExGetModelParam(low.Index(), 10704, &low.cell, lowRects);
        MExGetModelParam(high.Index(), 10704, &high.cell, highRects);
        if (orientation == 0) {
            EXPECT_GT(highRects[0], lowRects[0]); // rises to the right
        } else {
            EXPECT_LT(highRects[1], lowRects[1]); // rises upwards
        }
        const QRect lowKnob(QPoint(lowRects[0], lowRects[1]),
                            QPoint(lowRects[2] - 1, lowRects[3] - 1));
        EXPECT_FALSE(drawtest::SameIn(lowImage, highImage, lowKnob));
        for (int arrow : {1, 2}) {
            const int* a = lowRects + 4 * arrow;
            const QRect rect(QPoint(a[0], a[1]), QPoint(a[2] - 1, a[3] - 1));
            EXPECT_GT(drawtest::NonWhitePixels(lowImage, rect), rect.width() * rect.height() / 8)
                << "arrow " << arrow;
        }
    }
}

TEST(PutBmp, RasterOperationsAndTheStatePicture) {
    DrawnCell sw(621, 0, 1);
    const QRect picture = sw.Picture();
    auto put = [&](unsigned rop) {
        QImage surface(DrawnCell::kWidth, DrawnCell::kHeight, QImage::Format_ARGB32_Premultiplied);
        surface.fill(QColor(0, 128, 0));
        QPainter painter(&surface);
        MExPutBmp(sw.Index(), &sw.cell.draw, &painter, rop, &sw.anlz);
        painter.end();
        return surface;
    };
    const QRgb green = qRgb(0, 128, 0);
    // AND: the picture's empty corners show the background; copy: white.
    EXPECT_EQ(put(kRopAnd).pixel(picture.topLeft()), green);
    EXPECT_EQ(put(kRopCopy).pixel(picture.topLeft()), qRgb(255, 255, 255));
    EXPECT_EQ(CountColour(put(kRopWhite), picture, qRgb(255, 255, 255)),
              picture.width() * picture.height());
    EXPECT_EQ(put(kRopAnd).pixel(picture.topLeft() - QPoint(1, 1)), green);

    const QImage open = put(kRopAnd);
    MExRtBtnEditData(sw.Index(), sw.cell.draw.cellRect, &sw.cell, nullptr, nullptr);
    EXPECT_FALSE(drawtest::SameIn(put(kRopAnd), open, picture)); // the closed picture
}

TEST(FanRotor, TurnsFrameByFrameAndTheTimerRedrawsOnlyTheRotor) {
    DrawnCell fan(625, 0, 1);
    fan.anlz.pass = 1;
    fan.cell.current = CCmplx(0.15, 0.0);
    auto& f = fan.Data<voltmdls::FanBlock>();
    f.running = 1;
    f.frame = 3;
    const QImage a = fan.Render();
    EXPECT_EQ(f.frame, 2);
    const QImage b = fan.Render();
    EXPECT_FALSE(drawtest::SameIn(a, b, fan.Picture()));

    // The animation timer's call: state word -1, only the rotor window.
    fan.cell.draw.StateWord() = -1;
    const QImage rotor = fan.Render();
    const VRect& l = fan.cell.draw.labelRect;
    EXPECT_EQ(drawtest::NonWhitePixels(
                  rotor, QRect(QPoint(l.left, l.top), QPoint(l.right - 1, l.bottom - 1))),
              0);
    EXPECT_GT(drawtest::NonWhitePixels(rotor, fan.Picture()), 0);
    EXPECT_EQ(drawtest::NonWhitePixels(rotor, QRect(fan.At(fan.cell.draw.points[0]), QSize(1, 1))),
              0);

    // A slow fan lets ticks pass: nothing is drawn over the picture then.
    f.framesToSkip = 2;
    f.skipCounter = 0;
    const QImage skipped = fan.Render();
    EXPECT_EQ(drawtest::NonWhitePixels(skipped, fan.Picture()), 0);
    EXPECT_EQ(f.skipCounter, 1);
}

} // namespace
