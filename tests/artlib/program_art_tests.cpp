// The program's pictures and the model library's component bar buttons:
// every number the windows ask for draws, at the sizes the windows lay out,
// sharp at any device pixel ratio.
#include "voltaria/res/program_pictures.h"
#include "voltmdls/mex.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <vector>

using namespace voltaria::res;

namespace {

bool Blank(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) != 0) {
                return false;
            }
        }
    }
    return true;
}

struct Asked {
    unsigned number;
    QSize size; // logical pixels
};

// Toolbar images (the toolbar table, with the picture shown while all
// circuits run), the current arrows lying and standing, the run button's
// three pictures, the shared bitmaps, the splash and the resolution note.
const Asked kProgram[] = {
    {140, {16, 16}}, {141, {16, 16}},   {142, {16, 16}},  {159, {16, 16}},  {143, {16, 16}},
    {148, {16, 16}}, {149, {16, 16}},   {153, {16, 16}},  {155, {16, 16}},  {160, {16, 16}},
    {158, {16, 16}}, {150, {16, 16}},   {151, {16, 16}},  {145, {14, 8}},   {144, {14, 8}},
    {146, {8, 14}},  {147, {8, 14}},    {7025, {14, 8}},  {7028, {14, 8}},  {7026, {8, 14}},
    {7027, {8, 14}}, {132, {20, 16}},   {7029, {20, 16}}, {7031, {20, 16}}, {134, {12, 12}},
    {161, {16, 16}}, {162, {320, 180}}, {170, {32, 32}},
};

TEST(ProgramPicturesTest, EveryPictureTheWindowsAskForDraws) {
    std::set<unsigned> asked;
    for (const Asked& a : kProgram) {
        SCOPED_TRACE(a.number);
        asked.insert(a.number);
        const QImage image = LoadProgramPicture(a.number);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), a.size);
        EXPECT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
        EXPECT_FALSE(Blank(image));
        EXPECT_FALSE(ProgramPictureTitle(a.number).isEmpty());
    }
    // Nothing listed that nobody asks for, and nothing asked for missing.
    const std::vector<unsigned> numbers = ProgramPictureNumbers();
    EXPECT_EQ(std::set<unsigned>(numbers.begin(), numbers.end()), asked);

    for (auto [number, size] : {std::pair{131u, QSize(32, 32)}, std::pair{134u, QSize(16, 16)}}) {
        SCOPED_TRACE(number);
        const QImage image = LoadSetupPicture(number);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), size);
        EXPECT_FALSE(Blank(image));
        EXPECT_FALSE(SetupPictureTitle(number).isEmpty());
    }
    EXPECT_EQ(SetupPictureNumbers(), (std::vector<unsigned>{131, 134}));
}

// The two phases of each animation differ, or nothing would move.
TEST(ProgramPicturesTest, AnimationPhasesDiffer) {
    for (auto [a, b] : {std::pair{145u, 7025u}, std::pair{146u, 7026u}, std::pair{147u, 7027u},
                        std::pair{144u, 7028u}, std::pair{7029u, 7031u}, std::pair{132u, 7029u}}) {
        EXPECT_NE(LoadProgramPicture(a), LoadProgramPicture(b)) << a << " " << b;
    }
}

TEST(ProgramPicturesTest, PicturesComeAtADevicePixelRatio) {
    for (double ratio : {2.0, 1.5, 3.0}) {
        SCOPED_TRACE(ratio);
        for (unsigned number : {142u, 7027u, 162u}) {
            const QImage plain = LoadProgramPicture(number);
            const QImage fine = LoadProgramPicture(number, ratio);
            ASSERT_FALSE(fine.isNull());
            EXPECT_EQ(fine.devicePixelRatio(), ratio);
            EXPECT_EQ(fine.size(),
                      QSize(qRound(plain.width() * ratio), qRound(plain.height() * ratio)));
        }
        const QImage setup = LoadSetupPicture(131, ratio);
        EXPECT_EQ(setup.size(), QSize(qRound(32 * ratio), qRound(32 * ratio)));
    }
    for (int size : {16, 32, 48, 256}) {
        const QImage icon = LoadApplicationIcon(size);
        EXPECT_EQ(icon.size(), QSize(size, size));
        EXPECT_FALSE(Blank(icon));
    }
}

TEST(ProgramPicturesTest, UnknownNumbersAndBadRatiosGiveNothing) {
    for (unsigned number : {0u, 139u, 152u, 154u, 7030u, 131u, 4294967295u}) {
        EXPECT_TRUE(LoadProgramPicture(number).isNull()) << number;
    }
    EXPECT_TRUE(LoadSetupPicture(140).isNull());
    for (double bad :
         {0.0, -1.0, 0.2, 9.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        EXPECT_TRUE(LoadProgramPicture(140, bad).isNull()) << bad;
        EXPECT_TRUE(LoadSetupPicture(131, bad).isNull()) << bad;
    }
    for (int size : {0, -16, 1025}) {
        EXPECT_TRUE(LoadApplicationIcon(size).isNull()) << size;
    }
    EXPECT_TRUE(ProgramPictureTitle(139).isEmpty());
}

// Every component on the bar has its own button picture, and the bar the
// model library builds from them has no empty slot.
TEST(ComponentBarTest, EveryComponentHasItsButton) {
    std::vector<unsigned> ids(static_cast<size_t>(MExGetModelsCount()));
    int found = 0;
    MExGetNotPseudoModels(ids.data(), static_cast<int>(ids.size()), &found);
    ASSERT_EQ(found, 16);
    ids.resize(16);
    std::vector<QImage> buttons;
    for (unsigned id : ids) {
        SCOPED_TRACE(id);
        const int index = MExGetModelIDX(id);
        const QImage* button = MExGetButtonBmp(index);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->size(), QSize(24, 24));
        EXPECT_FALSE(Blank(*button));
        for (const QImage& other : buttons) {
            EXPECT_NE(*button, other);
        }
        buttons.push_back(*button);
    }
    const std::unique_ptr<QImage> bar(MExBuildModelBarBitmap(ids.data(), 16, VSize{24, 24}));
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->size(), QSize(16 * 24, 24));
    for (int slot = 0; slot < 16; ++slot) {
        EXPECT_FALSE(Blank(bar->copy(slot * 24, 0, 24, 24))) << "slot " << slot;
    }
}

} // namespace
