// The component bar built from the models' buttons, and printing: pictures
// go to paper or PDF opaque, by a device-independent route.
#include "drawncell.h"
#include "testsupport/testenv.h"

#include <QAction>
#include <QFile>
#include <QPdfWriter>
#include <QToolBar>

#include <memory>
#include <vector>

namespace {

using drawtest::DrawnCell;

// Sizes the buffer to 32 ids first, because the call writes through the raw pointer, then cuts it
// down to the number reported in `found`.
std::vector<unsigned> RealModels() {
    std::vector<unsigned> ids(32);
    int found = 0;
    MExGetNotPseudoModels(ids.data(), MExGetModelsCount(), &found);
    ids.resize(static_cast<size_t>(found));
    return ids;
}

TEST(ModelBar, OneCheckableButtonPerModelWithItsIconAndCommand) {
    const std::vector<unsigned> ids = RealModels();
    QToolBar bar;
    // Counted before any button exists, so the check after the second call can tell buttons that
    // were deleted from ones merely taken off the bar.
    const qsizetype ownActions = bar.findChildren<QAction*>().size(); // its view toggle
    ASSERT_EQ(MExSetModelBarButtons(&bar, ids.data(), static_cast<int>(ids.size())), 1);
    const QList<QAction*> actions = bar.actions();
    // Must hold before the loop and the fixed indices below, which read `actions` by position.
    ASSERT_EQ(actions.size(), static_cast<qsizetype>(ids.size()));
    for (size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(ids[i]);
        QAction* action = actions[static_cast<qsizetype>(i)];
        EXPECT_EQ(action->data().toUInt(), ids[i]); // the command id is the model id
        EXPECT_TRUE(action->isCheckable());
        EXPECT_FALSE(action->icon().pixmap(24, 24).isNull());
    }
    // The fixed positions 2 and 5 rest on the order in which MExGetNotPseudoModels returns the
    // models.
    EXPECT_EQ(actions[2]->text(), QStringLiteral("Resistor"));
    // One tool at a time.
    actions[2]->setChecked(true);
    actions[5]->setChecked(true);
    EXPECT_FALSE(actions[2]->isChecked());

    // Setting the buttons again replaces them; all models when no list is given.
    const unsigned few[] = {600, 602};
    MExSetModelBarButtons(&bar, few, 2);
    EXPECT_EQ(bar.actions().size(), 2);
    // findChildren also sees actions that are still owned but no longer shown, so old buttons left
    // alive would raise this count.
    EXPECT_EQ(bar.findChildren<QAction*>().size(), ownActions + 2);
    MExSetModelBarButtons(&bar, nullptr, 0);
    EXPECT_EQ(bar.actions().size(), MExGetModelsCount());
    EXPECT_EQ(MExSetModelBarButtons(nullptr, few, 2), 0);
}

TEST(ModelBar, StripHoldsEachButtonInItsSlot) {
    const std::vector<unsigned> ids = RealModels();
    // The caller owns the returned image, so the smart pointer frees it on each way out of the
    // test.
    std::unique_ptr<QImage> strip(
        MExBuildModelBarBitmap(ids.data(), static_cast<int>(ids.size()), VSize{20, 18}));
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->size(), QSize(20 * static_cast<int>(ids.size()), 18));
    for (size_t slot = 0; slot < ids.size(); ++slot) {
        int opaque = 0;
        for (int y = 0; y < 18; ++y) {
            for (int x = 0; x < 20; ++x) {
                // Slots lie side by side, 20 pixels wide: slot 3 covers x 60 to 79. An icon drawn
                // in the wrong slot leaves its own one empty.
                opaque += qAlpha(strip->pixel(static_cast<int>(slot) * 20 + x, y)) > 0 ? 1 : 0;
            }
        }
        EXPECT_GT(opaque, 20) << "slot " << slot;
    }
    // A size with no width gives a null pointer instead of an empty image.
    EXPECT_EQ(MExBuildModelBarBitmap(ids.data(), static_cast<int>(ids.size()), VSize{0, 18}),
              nullptr);
}

TEST(Printing, BitmapsArriveOpaqueAndStretchedOverTheRectangle) {
    DrawnCell r(602, 0, 1);
    const QImage* picture = MExGetBmp(r.Index(), &r.cell.draw);
    ASSERT_NE(picture, nullptr);
    // Without this precondition the white corners below would prove nothing about the printing
    // step.
    ASSERT_EQ(qAlpha(picture->pixel(0, 0)), 0); // drawn on a transparent ground

    QImage page(100, 60, QImage::Format_ARGB32);
    // A transparent page lets pixels that were never painted be told from pixels painted white.
    page.fill(Qt::transparent);
    QPainter painter(&page);
    // Right and bottom are exclusive: 74 - 10 = 64 wide and 42 - 10 = 32 high, so (73, 41) is the
    // last pixel covered and (74, 42) stays untouched.
    VRect target{10, 10, 74, 42}; // twice the picture
    MExPrintBitmap(target, &painter, picture);
    painter.end();
    EXPECT_EQ(page.pixelColor(10, 10), QColor(Qt::white));
    EXPECT_EQ(page.pixelColor(73, 41), QColor(Qt::white));
    EXPECT_EQ(qAlpha(page.pixel(74, 42)), 0);
    EXPECT_EQ(qAlpha(page.pixel(9, 9)), 0);
    // The middle of the body is the picture's, not white.
    EXPECT_NE(page.pixelColor(42, 26), QColor(Qt::white));
}

TEST(Printing, CellsGoIntoAPdfAsImagesWithTheirLabels) {
    testsupport::TempDir dir;
    const QString path = QString::fromStdString((dir.Path() / "cells.pdf").string());
    DrawnCell bulb(622, 0, 1, "B1");
    bulb.anlz.pass = 1;
    bulb.cell.current = CCmplx(0.1, 0.0);
    // A copy, not a reference, since drawing to the PDF works on this same record.
    const VRect before = bulb.cell.draw.bmpRect;
    {
        // The inner scope ends the painter and then the writer, so the file is complete before it
        // is read back.
        QPdfWriter pdf(path);
        QPainter painter(&pdf);
        MExUpdateOneCell(bulb.Index(), &bulb.cell.draw, &painter, &bulb.font, &bulb.anlz,
                         &bulb.cell);
        painter.end();
    }
    EXPECT_EQ(bulb.cell.draw.bmpRect.left, before.left);
    EXPECT_EQ(bulb.cell.draw.bmpRect.bottom, before.bottom);
    // The label was measured again for the PDF and still sits under the picture.
    EXPECT_EQ(bulb.cell.draw.labelRect.top, before.bottom + 1);
    EXPECT_GT(bulb.cell.draw.labelRect.right, bulb.cell.draw.labelRect.left);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The dictionary of an embedded image is plain text in the file even when its pixel data is
    // compressed, so a byte search finds it.
    EXPECT_TRUE(bytes.contains("/Subtype /Image"));
}

} // namespace
