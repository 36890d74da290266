// Placement of a component's picture, label and terminals, and the base drawing.
#include "testsupport/testenv.h"
#include "voltmdls/mex.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

namespace {

class Layout : public testsupport::RecordingTest {
protected:
    void SetUp() override {
        draw.presentation = 2;
        // The drawing structure keeps a pointer to this buffer, not a copy, so a test can change
        // the text afterwards and the next placement sees it.
        draw.label = label;
        // The resistor symbol at the smallest band is 32 x 16.
        const QImage* picture = MExGetBmp(resistor, &draw);
        ASSERT_NE(picture, nullptr);
        // All coordinates in these tests are computed from a picture of 32 x 16. If the size
        // differs, a failed assertion here skips the test body instead of producing many
        // misleading failures.
        ASSERT_EQ(picture->width(), 32);
        ASSERT_EQ(picture->height(), 16);
    }

    void Place(int orientation, VPoint p, CompSet mode, VSize size = {0, 0}) {
        draw.orientation = orientation;
        MExSetDrawStruct(resistor, nullptr, &font, &draw, size, p, mode);
    }

    int resistor = MExGetModelIDX(602);
    // Eight characters hold the longest label used here, seven letters and the closing zero.
    char label[8] = "R1";
    QFont font{"DejaVu Sans", 7};
    _str_DRAWCOMP draw;
};

void ExpectRect(const VRect& r, int left, int top, int right, int bottom) {
    EXPECT_EQ(r.left, left);
    EXPECT_EQ(r.top, top);
    EXPECT_EQ(r.right, right);
    EXPECT_EQ(r.bottom, bottom);
}

TEST_F(Layout, PictureRectangleByPlacementMode) {
    struct Case {
        int orientation;
        CompSet mode;
        VPoint p;
        VSize size;
        int left, top;
    };
    // The point is where the chosen part of the picture goes. For orientation 2 the first terminal
    // is the right end, so the left edge is 100 - 32 = 68; for orientation 1 it is the lower end,
    // so the top is 68 and the left edge 100 - 16 / 2 = 92. CompSetMinusSize subtracts the given
    // size, 100 - 7 = 93, and an unknown mode such as 42 centres.
    const Case cases[] = {
        {0, CompSetCentre0, {100, 100}, {}, 84, 92},
        {0, static_cast<CompSet>(42), {100, 100}, {}, 84, 92},
        {0, CompSetFirstTerminal, {100, 100}, {}, 100, 92},
        {2, CompSetFirstTerminal, {100, 100}, {}, 68, 92},
        {0, CompSetSecondTerminal, {100, 100}, {}, 68, 92},
        {2, CompSetSecondTerminal, {100, 100}, {}, 100, 92},
        {1, CompSetFirstTerminal, {100, 100}, {}, 92, 68},
        {3, CompSetFirstTerminal, {100, 100}, {}, 92, 100},
        {1, CompSetSecondTerminal, {100, 100}, {}, 92, 100},
        {3, CompSetSecondTerminal, {100, 100}, {}, 92, 68},
        {0, CompSetMinusSize, {100, 100}, {7, 9}, 93, 91},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "orientation " << c.orientation << " mode " << c.mode);
        Place(c.orientation, c.p, c.mode, c.size);
        // Odd orientations stand upright, so width and height change places.
        const bool vertical = c.orientation % 2 == 1;
        ExpectRect(draw.bmpRect, c.left, c.top, c.left + (vertical ? 16 : 32),
                   c.top + (vertical ? 32 : 16));
    }
}

TEST_F(Layout, TerminalsSitAtTheMiddlesOfThePictureEnds) {
    struct Case {
        int orientation;
        VPoint first;
        VPoint second;
        VPoint bandFrom; // the resistor's first colour band, a quarter in
        VPoint bandTo;   // from the first terminal, across the middle third
    };
    // Centred on (100, 100): horizontal (84, 92)-(116, 108), vertical (92, 84)-(108, 116).
    const Case cases[] = {
        {0, {84, 100}, {116, 100}, {92, 98}, {92, 100}},
        {1, {100, 116}, {100, 84}, {98, 108}, {100, 108}},
        {2, {116, 100}, {84, 100}, {108, 98}, {108, 100}},
        {3, {100, 84}, {100, 116}, {98, 92}, {100, 92}},
    };
    // The band is measured from the first terminal and turns with it: a quarter of 32 is 8, so it
    // lies at 84 + 8 = 92 for orientation 0 and at 116 - 8 = 108 for orientation 2.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation);
        Place(c.orientation, {100, 100}, CompSetCentre0);
        EXPECT_EQ(draw.points[0].x, c.first.x);
        EXPECT_EQ(draw.points[0].y, c.first.y);
        EXPECT_EQ(draw.points[1].x, c.second.x);
        EXPECT_EQ(draw.points[1].y, c.second.y);
        EXPECT_EQ(draw.points[2].x, c.bandFrom.x);
        EXPECT_EQ(draw.points[2].y, c.bandFrom.y);
        EXPECT_EQ(draw.points[3].x, c.bandTo.x);
        EXPECT_EQ(draw.points[3].y, c.bandTo.y);
        EXPECT_EQ(draw.ModelExtra(0), 1); // the pen: a twentieth of 32
    }
}

TEST_F(Layout, LabelUnderOrBesideThePicture) {
    // The expected label size is measured with the same font that Place hands over, so the test
    // doesn't depend on the exact size of the glyphs on this machine.
    const QFontMetrics metrics(font);
    const int textWidth = metrics.horizontalAdvance("R1");
    const int textHeight = metrics.height();
    ASSERT_GT(textWidth, 0);
    // The centring checked below applies only to a label narrower than the picture; a wider one
    // has a test of its own.
    ASSERT_LT(textWidth, 32);

    Place(0, {100, 100}, CompSetCentre0);
    ExpectRect(draw.labelRect, 84 + (32 - textWidth) / 2, 109, 84 + (32 - textWidth) / 2 + textWidth,
               108 + textHeight + 2);
    // The cell covers the picture and reaches down over the label.
    ExpectRect(draw.cellRect, 84, 92, 116, 108 + textHeight + 2);

    Place(1, {100, 100}, CompSetCentre0);
    // Beside an upright picture the label starts 2 to the right of its edge at 108. The cell then
    // grows to the right instead of downwards, so its bottom stays at the picture's 116.
    EXPECT_EQ(draw.labelRect.left, 110);
    EXPECT_EQ(draw.labelRect.right, 108 + textWidth + 3);
    EXPECT_EQ(draw.cellRect.right, 108 + textWidth + 3);
    EXPECT_EQ(draw.cellRect.bottom, 116);
}

TEST_F(Layout, WideLabelSpansThePicture) {
    std::strcpy(label, "RRRRRRR");
    ASSERT_GT(QFontMetrics(font).horizontalAdvance("RRRRRRR"), 32);
    Place(0, {100, 100}, CompSetCentre0);
    EXPECT_EQ(draw.labelRect.left, 84);
    // The label is wider than 32 but its rectangle is held to the picture's edges, 84 and 116,
    // instead of growing to both sides.
    EXPECT_EQ(draw.labelRect.right, 116);
}

TEST_F(Layout, KeepModeLeavesThePictureWhereItIs) {
    Place(0, {100, 100}, CompSetCentre0);
    // The new point is ignored: the rectangle still comes from the first call, so this mode needs
    // an earlier placement.
    Place(0, {300, 300}, CompSetKeep);
    ExpectRect(draw.bmpRect, 84, 92, 116, 108);
}

TEST_F(Layout, SelectedCellsDrawTerminalsLightGrey) {
    CCompCellCore cell;
    cell.modelId = 602;
    cell.modelIdx = resistor;
    // The copy brings along the presentation and the label pointer that SetUp has set; the new
    // position is computed afterwards on the cell's own structure.
    cell.draw = draw;
    cell.draw.orientation = 0;
    VSize size{0, 0};
    VPoint p{50, 30};
    MExSetDrawStruct(resistor, nullptr, &font, &cell.draw, size, p, CompSetCentre0);

    for (bool selected : {false, true}) {
        // Each round starts on a fresh white surface, so the terminal drawn unselected can't show
        // through in the selected round.
        QImage surface(120, 80, QImage::Format_ARGB32_Premultiplied);
        surface.fill(Qt::white);
        cell.draw.flags = selected ? kFlagSelected : 0u;
        QPainter painter(&surface);
        _strAnlZ anlz;
        MExUpdateOneCell(resistor, &cell.draw, &painter, &font, &anlz, &cell);
        // The painter is ended before the pixels are read, so that all drawing has reached the
        // image.
        painter.end();
        const QColor dot = surface.pixelColor(cell.draw.points[0].x, cell.draw.points[0].y);
        if (selected) {
            EXPECT_EQ(dot, QColor(192, 192, 192));
        } else {
            EXPECT_EQ(dot, QColor(Qt::black));
        }
    }
}

} // namespace
