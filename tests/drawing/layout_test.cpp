// Layout through the MEx entry points, with the labels measured in the
// drawing font that the circuit windows draw them in.
#include "blocks_passive.h"
#include "drawncell.h"
#include "testsupport/testenv.h"

#include <QRegion>

namespace {

namespace vp = voltaria::platform;
using drawtest::DrawnCell;

// Lays out each case around the point (100, 100). Centred, the 32 x 16 picture starts at 100 - 16
// = 84 and 100 - 8 = 92, and its second terminal lies at 84 + 32 = 116, one past the last picture
// column.
TEST(DrawingLayout, PictureLabelTerminalsAndCellByPlacement) {
    struct Case {
        const char* name;
        int orientation;
        CompSet mode;
        const char* label;
        QRect picture;        // left, top, width, height
        VPoint first, second; // terminals
        bool labelSpans;      // wider than the picture
    };
    // The resistor symbol is 32 x 16 in the smallest band.
    const Case cases[] = {
        {"centred", 0, CompSetCentre0, "R1", {84, 92, 32, 16}, {84, 100}, {116, 100}, false},
        {"first terminal on the point",
         0,
         CompSetFirstTerminal,
         "R1",
         {100, 92, 32, 16},
         {100, 100},
         {132, 100},
         false},
        {"wide label",
         0,
         CompSetCentre0,
         "Resistenza1",
         {84, 92, 32, 16},
         {84, 100},
         {116, 100},
         true},
        {"standing", 1, CompSetCentre0, "R1", {92, 84, 16, 32}, {100, 116}, {100, 84}, false},
        {"standing, second terminal on the point",
         3,
         CompSetSecondTerminal,
         "R1",
         {92, 68, 16, 32},
         {100, 68},
         {100, 100},
         false},
    };
    // Only the font grows with the screen class here; the registry stays in its band, so the
    // expected pictures and terminals are the same for each class.
    for (const vp::ScreenSize screen : vp::kScreenClasses) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " at " << screen.width);
            DrawnCell r(602, c.orientation, 2, c.label);
            // The constructor has already laid the cell out in the default font, so Place must run
            // again after the font is changed.
            r.font = vp::DrawingFont(screen);
            r.Place({100, 100}, c.mode);
            const _str_DRAWCOMP& d = r.cell.draw;
            EXPECT_EQ(r.Picture(), c.picture);
            EXPECT_EQ(d.points[0].x, c.first.x);
            EXPECT_EQ(d.points[0].y, c.first.y);
            EXPECT_EQ(d.points[1].x, c.second.x);
            EXPECT_EQ(d.points[1].y, c.second.y);

            const QSize text = vp::MeasureLabel(r.font, c.label);
            const VRect& l = d.labelRect;
            const VRect& b = d.bmpRect;
            // Even orientations lie flat with the label below the picture; odd ones stand with the
            // label to the right.
            if (c.orientation % 2 == 0) {
                EXPECT_EQ(l.top, b.bottom + 1);
                EXPECT_EQ(l.bottom, b.bottom + text.height() + 2);
                if (c.labelSpans) {
                    // Makes sure the text really is wider than the picture in this font. The label
                    // box is then held to the picture's width.
                    ASSERT_GT(text.width(), 32);
                    EXPECT_EQ(l.left, b.left);
                    EXPECT_EQ(l.right, b.right);
                } else {
                    // A text 12 pixels wide would start (32 - 12) / 2 = 10 pixels in from the
                    // picture's left edge.
                    EXPECT_EQ(l.left, b.left + (32 - text.width()) / 2);
                    EXPECT_EQ(l.right, l.left + text.width());
                }
                EXPECT_EQ(d.cellRect.bottom, l.bottom);
                EXPECT_EQ(d.cellRect.right, b.right);
            } else {
                EXPECT_EQ(l.left, b.right + 2);
                EXPECT_EQ(l.right, b.right + text.width() + 3);
                EXPECT_EQ(l.top, b.top + (32 - text.height()) / 2);
                EXPECT_EQ(d.cellRect.right, l.right);
                EXPECT_EQ(d.cellRect.bottom, b.bottom);
            }

            // The hit region is the picture and the label together.
            QRegion region;
            MExSetCompRgn(r.Index(), &r.cell, &region);
            EXPECT_TRUE(region.contains(QPoint(b.left, b.top)));
            // Right and bottom are exclusive, so the label's last pixel is one less in both
            // directions.
            EXPECT_TRUE(region.contains(QPoint(l.right - 1, l.bottom - 1)));
            EXPECT_FALSE(region.contains(QPoint(b.left - 1, b.top)));
        }
    }
}

TEST(DrawingLayout, ResistorViewRecomputesTheBandsAndKeepsTheViewAskedFor) {
    DrawnCell r(602, 0, 1, "R1");
    // Changes the value only; the bands are read after the view call below, which has to bring
    // them up to date.
    r.Set(700, 4700.0);
    VSize size{0, 0};
    VPoint p{80, 60};
    MExSetResistorView(kColourCodeMarker, &r.cell, nullptr, &r.font, size, p, CompSetCentre0);
    EXPECT_EQ(r.cell.draw.StateWord(), kColourCodeMarker);
    // The bands were recomputed for the new value: yellow, violet, red.
    const auto& block = r.Data<voltmdls::ResistorData>();
    // Colours are stored with red in the lowest byte, then green, then blue. 4700 reads as 4
    // (yellow), 7 (violet) and two zeros (red).
    EXPECT_EQ(block.band[0], 0x0200FFFFu);
    EXPECT_EQ(block.band[1], 0x02FF00FFu);
    EXPECT_EQ(block.band[2], 0x020000FFu);
    // QRect rounds the centre of an even size down: columns 64 to 95 give 79 and rows 52 to 67
    // give 59, for a cell centred on (80, 60).
    EXPECT_EQ(r.Picture().center(), QPoint(79, 59));
}

} // namespace
