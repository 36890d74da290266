// The drawing and component fonts: a real fixed-pitch face with the glyphs
// the drawings need, growing with the screen class.
#include "testsupport/testenv.h"
#include "voltaria/platform/fonts.h"
#include "voltaria/platform/text1252.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>

namespace {

namespace vp = voltaria::platform;

TEST(DrawingFonts, AreTheMonospacedFaceWithTheMarksOfTheComponentFont) {
    for (const QFont& font : {vp::DrawingFont(vp::kScreen640), vp::ComponentFont(vp::kScreen640)}) {
        const QFontInfo info(font);
        EXPECT_EQ(info.family(), QString::fromLatin1(vp::kDrawingFamily));
        EXPECT_TRUE(info.fixedPitch());
        const QFontMetrics metrics(font);
        // Without the glyphs Qt would silently draw nothing.
        for (const QChar c : vp::DecodeForComponentFont("R1\x9C\xBF")) {
            EXPECT_TRUE(metrics.inFont(c)) << static_cast<int>(c.unicode());
        }
    }
}

TEST(DrawingFonts, GrowWithTheScreenClassLikeThePictures) {
    struct Case {
        vp::ScreenSize screen;
        int drawing;
        int component;
    };
    const Case cases[] = {
        {vp::kScreen640, 10, 14},
        {vp::kScreen800, 13, 18},
        {vp::kScreen1024, 16, 22},
        {{1280, 1024}, 16, 22}, // snapped to the largest class
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen.width);
        EXPECT_EQ(vp::DrawingFont(c.screen).pixelSize(), c.drawing);
        EXPECT_EQ(vp::DrawingFontPixelSize(c.screen), c.drawing);
        EXPECT_EQ(vp::ComponentFont(c.screen).pixelSize(), c.component);
    }
}

TEST(DrawingFonts, LabelsMeasureAsTheyAreDrawn) {
    const QFont font = vp::DrawingFont(vp::kScreen800);
    const QFontMetrics metrics(font);
    // Windows-1252 bytes: "é" is one byte and one character wide.
    const QSize size = vp::MeasureLabel(font, "R\xE9");
    EXPECT_EQ(size.width(), metrics.horizontalAdvance(QStringLiteral("R\u00E9")));
    EXPECT_EQ(size.width(), 2 * metrics.horizontalAdvance(QLatin1Char('R')));
    EXPECT_EQ(size.height(), metrics.height());
    EXPECT_EQ(vp::MeasureLabel(font, "").width(), 0);

    // For a device: an image at twice the density gives the same logical size.
    QImage dense(10, 10, QImage::Format_ARGB32);
    dense.setDevicePixelRatio(2.0);
    EXPECT_EQ(vp::MeasureLabel(font, "R1", &dense).width(), vp::MeasureLabel(font, "R1").width());
}

} // namespace
