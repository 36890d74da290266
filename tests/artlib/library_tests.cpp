// The three picture libraries as the model library sees them: opened at run
// time, asked by number through their entry points. No application object
// exists in this test program, as when the model library loads before the
// program has made one.
//
// Besides loading, the pictures must fit what the models compute over them:
// terminals, the meter's rest needle, the bulb's glow regions, the battery's
// charge bar, the slider's arrows and the fan's animation window.
#include "manifest.h"
#include "picture.h"
#include "voltaria/artlib/resload.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

using voltaria::artlib::Band;
using voltaria::artlib::Manifest;
using voltaria::artlib::Transform;

namespace {

std::string LibraryPath(const std::string& name) {
    return std::string(ARTLIB_DIR) + "/" + name + ".so";
}

// One library, opened for the lifetime of the object.
class ArtLibrary {
public:
    explicit ArtLibrary(const std::string& name) : path_(LibraryPath(name)) {
        handle_ = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle_) {
            load_ = reinterpret_cast<ResLoadBitmapsFn>(
                dlsym(handle_, voltaria::artlib::kResLoadBitmapsSymbol));
            loadAt_ = reinterpret_cast<ResLoadBitmapsAtRatioFn>(
                dlsym(handle_, voltaria::artlib::kResLoadBitmapsAtRatioSymbol));
        }
    }
    ~ArtLibrary() { Close(); }
    ArtLibrary(const ArtLibrary&) = delete;
    ArtLibrary& operator=(const ArtLibrary&) = delete;

    bool Usable() const { return handle_ && load_ && loadAt_; }
    std::string Failure() const {
        const char* error = dlerror();
        return path_ + ": " + (error ? error : "an entry point is missing");
    }
    std::unique_ptr<QImage> Load(unsigned number) const {
        return std::unique_ptr<QImage>(load_(handle_, number));
    }
    std::unique_ptr<QImage> LoadAt(unsigned number, double ratio) const {
        return std::unique_ptr<QImage>(loadAt_(handle_, number, ratio));
    }
    // For checks that want a value: an empty image when there is none.
    QImage Picture(unsigned number) const {
        const auto image = Load(number);
        return image ? *image : QImage();
    }
    void Close() {
        if (handle_) {
            dlclose(handle_);
            handle_ = nullptr;
            load_ = nullptr;
            loadAt_ = nullptr;
        }
    }

private:
    std::string path_;
    void* handle_ = nullptr;
    ResLoadBitmapsFn load_ = nullptr;
    ResLoadBitmapsAtRatioFn loadAt_ = nullptr;
};

Manifest ShippedManifest() {
    std::string text;
    if (FILE* file = std::fopen(ARTLIB_MANIFEST_FILE, "rb")) {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
            text.append(buffer, n);
        }
        std::fclose(file);
    }
    return Manifest::Parse(text);
}

int Alpha(const QImage& image, int x, int y) {
    return qAlpha(image.pixel(x, y));
}

// What the models ask for: the first numbers of picture set 1 and set 2 of
// every component, the state pictures, the knobs (all four-number blocks),
// then the single pictures: slider arrows, burnt-out overlays and the fan's
// twelve frames for each orientation.
struct Component {
    const char* name;
    std::vector<unsigned> blocks;
    bool twoTerminals;
};
const Component kComponents[] = {
    {"short", {1059, 1356}, true},
    {"ground", {1051, 1300}, false},
    {"resistor", {1068, 1304}, true},
    {"variable resistor", {1063, 1308}, true},
    {"current source", {1116, 1312}, true},
    {"battery", {1031, 1039, 1043, 1316}, true},
    {"power supply", {1035, 1389}, true},
    {"diode", {1055, 1320}, true},
    {"switch", {1076, 1324, 1080, 1360}, true},
    {"bulb", {1084, 1328}, true},
    {"push button", {1088, 1332, 1092, 1364}, true},
    {"bell", {1096, 1336, 1100, 1368}, true},
    {"fan", {1112, 1340}, true},
    {"fuse", {1104, 1344, 1108, 1376}, true},
    {"voltmeter", {1072, 1348}, true},
    {"ammeter", {1047, 1352}, true},
};
const unsigned kKnobBlocks[] = {1027, 1380};

std::vector<unsigned> SinglesAskedFor() {
    std::vector<unsigned> numbers = {1384, 1385, 1386, 1387, 1120, 1388};
    for (unsigned n = 1130; n <= 1177; ++n) {
        numbers.push_back(n);
    }
    return numbers;
}

// The numbers of a fan frame: twelve per orientation, in the order the model
// asks for them.
unsigned FanFrame(int orientation, int frame) {
    const unsigned first[] = {1130, 1142, 1166, 1154};
    return first[orientation] + static_cast<unsigned>(frame);
}

// Where the pixel (x, y) of a w x h picture lands under a transform.
QPoint Moved(QPoint p, QSize size, Transform t) {
    int x = t.mirror ? size.width() - 1 - p.x() : p.x();
    const int y = p.y();
    const int w = size.width();
    const int h = size.height();
    switch (t.turns & 3) {
    case 1:
        return {y, w - 1 - x};
    case 2:
        return {w - 1 - x, h - 1 - y};
    case 3:
        return {h - 1 - y, x};
    default:
        return {x, y};
    }
}

// The middle of a side, on the picture's edge: the two pixels either side of
// the middle, or the middle one of an odd length.
std::vector<QPoint> SideMiddle(const QImage& image, char side, int offset = 0) {
    const bool vertical = side == 'L' || side == 'R';
    const int length = vertical ? image.height() : image.width();
    const int edge = side == 'R' ? image.width() - 1 : side == 'B' ? image.height() - 1 : 0;
    std::vector<int> along{length / 2 + offset};
    if (length % 2 == 0) {
        along.insert(along.begin(), length / 2 - 1 - offset);
    }
    std::vector<QPoint> points;
    for (int a : along) {
        points.push_back(vertical ? QPoint(edge, a) : QPoint(a, edge));
    }
    return points;
}

// Pixels of the same colour reached from a point, four-connected: what a
// flood fill over that colour paints.
std::set<std::pair<int, int>> Region(const QImage& image, QPoint start) {
    std::set<std::pair<int, int>> region;
    if (!image.rect().contains(start)) {
        return region;
    }
    const QRgb colour = image.pixel(start);
    std::vector<QPoint> stack{start};
    while (!stack.empty()) {
        const QPoint p = stack.back();
        stack.pop_back();
        if (!image.rect().contains(p) || image.pixel(p) != colour ||
            !region.insert({p.x(), p.y()}).second) {
            continue;
        }
        stack.insert(stack.end(),
                     {p + QPoint(1, 0), p - QPoint(1, 0), p + QPoint(0, 1), p - QPoint(0, 1)});
    }
    return region;
}

bool Transparent(const QImage& image, const QRect& area) {
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (Alpha(image, x, y) != 0) {
                return false;
            }
        }
    }
    return true;
}

struct BandCase {
    const char* name;
    const Band* band;
};
void PrintTo(const BandCase& band, std::ostream* out) {
    *out << band.name;
}

class PictureLibraryTest : public ::testing::TestWithParam<BandCase> {
protected:
    void SetUp() override {
        ASSERT_EQ(QCoreApplication::instance(), nullptr);
        library_ = std::make_unique<ArtLibrary>(GetParam().name);
        ASSERT_TRUE(library_->Usable()) << library_->Failure();
    }
    const ArtLibrary& Library() const { return *library_; }
    const Band& ThisBand() const { return *GetParam().band; }

private:
    std::unique_ptr<ArtLibrary> library_;
};

// The whole list the models and windows walk: a picture block whose four
// pictures do not all load would be dropped with the rest of its set.
TEST_P(PictureLibraryTest, EveryPictureTheModelsAskForLoads) {
    std::vector<unsigned> blocks(std::begin(kKnobBlocks), std::end(kKnobBlocks));
    for (const Component& c : kComponents) {
        blocks.insert(blocks.end(), c.blocks.begin(), c.blocks.end());
    }
    for (unsigned first : blocks) {
        QSize sizes[4];
        for (unsigned k = 0; k < 4; ++k) {
            SCOPED_TRACE(first + k);
            const auto image = Library().Load(first + k);
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(image->format(), QImage::Format_ARGB32_Premultiplied);
            EXPECT_EQ(image->devicePixelRatio(), 1.0);
            sizes[k] = image->size();
        }
        // Lying orientations share a size; standing ones have it turned.
        EXPECT_EQ(sizes[2], sizes[0]) << first;
        EXPECT_EQ(sizes[1], sizes[0].transposed()) << first;
        EXPECT_EQ(sizes[3], sizes[0].transposed()) << first;
    }
    for (unsigned number : SinglesAskedFor()) {
        SCOPED_TRACE(number);
        ASSERT_NE(Library().Load(number), nullptr);
    }
}

TEST_P(PictureLibraryTest, EveryListedNumberLoads) {
    const Manifest manifest = ShippedManifest();
    ASSERT_EQ(manifest.Errors(), std::vector<std::string>{});
    const std::vector<unsigned> numbers = manifest.Numbers();
    ASSERT_FALSE(numbers.empty());
    for (unsigned number : numbers) {
        SCOPED_TRACE(number);
        const auto image = Library().Load(number);
        ASSERT_NE(image, nullptr);
        EXPECT_FALSE(image->isNull());
    }
}

// Each band draws its own pictures, on its own pixel grid, at its scale of
// the smallest band: along the terminals to the nearest pixel, across them to
// the nearest even number of pixels.
TEST_P(PictureLibraryTest, SizesFollowTheSmallestBand) {
    ArtLibrary smallest("ARTLIB_46");
    ASSERT_TRUE(smallest.Usable()) << smallest.Failure();
    for (const Component& c : kComponents) {
        for (unsigned first : c.blocks) {
            SCOPED_TRACE(first);
            const QImage base = smallest.Picture(first);
            const QImage here = Library().Picture(first);
            ASSERT_FALSE(base.isNull());
            ASSERT_FALSE(here.isNull());
            EXPECT_EQ(here.width(), ScaledLength(base.width(), ThisBand()));
            EXPECT_EQ(here.height(), ScaledThickness(base.height(), ThisBand()));
        }
    }
    // The two-terminal pictures of the smallest band are 32 long.
    EXPECT_EQ(smallest.Picture(1068).size(), QSize(32, 16));
    EXPECT_EQ(smallest.Picture(1051).size(), QSize(16, 16));
}

// Orientations are transforms of one drawing, pixel for pixel: the picture
// lists say which, and the standing pictures of drawings with signs come
// from a variant whose signs are turned.
TEST_P(PictureLibraryTest, OrientationsAreTheDrawingTransformed) {
    struct Case {
        unsigned first;
        Transform transforms[4];
        bool sameDrawing[4];
    };
    const Case cases[] = {
        {1068, {{false, 0}, {false, 1}, {false, 2}, {false, 3}}, {true, true, true, true}},
        // The ground: lying, the lead turns down to the plates (mirrored for a
        // terminal on the right); standing, the straight variant.
        {1300, {{false, 0}, {false, 1}, {true, 0}, {false, 3}}, {true, false, true, false}},
        // Upright: the top stays up, or goes to the left when standing.
        {1063, {{false, 0}, {false, 1}, {true, 0}, {true, 1}}, {true, true, true, true}},
        // The meter's dial stays where the model puts the needle.
        // Standing, its letter is turned back upright.
        {1072, {{false, 0}, {true, 1}, {false, 0}, {false, 3}}, {true, false, true, false}},
        // Batteries: the same, with standing variants for their signs.
        {1031, {{false, 0}, {false, 1}, {true, 0}, {true, 1}}, {true, false, true, false}},
    };
    for (const Case& c : cases) {
        const QImage drawn = Library().Picture(c.first);
        ASSERT_FALSE(drawn.isNull());
        for (int o = 1; o < 4; ++o) {
            SCOPED_TRACE(c.first + o);
            const QImage picture = Library().Picture(c.first + o);
            const QImage expected = voltaria::artlib::Transformed(drawn, c.transforms[o]);
            ASSERT_EQ(picture.size(), expected.size());
            if (c.sameDrawing[o]) {
                EXPECT_EQ(picture, expected);
            } else {
                EXPECT_NE(picture, expected);
            }
        }
    }
}

// Terminals sit at the middles of the sides the orientation names: a lead two
// pixels thick, on the middle rows, reaching the edge, with nothing beside it.
TEST_P(PictureLibraryTest, LeadsReachTheMiddlesOfTheTerminalSides) {
    const char* twoSides[4] = {"LR", "BT", "RL", "TB"};
    const char* groundSide[4] = {"L", "B", "R", "T"};
    for (const Component& c : kComponents) {
        for (unsigned first : c.blocks) {
            for (int o = 0; o < 4; ++o) {
                SCOPED_TRACE(first + o);
                const QImage image = Library().Picture(first + o);
                ASSERT_FALSE(image.isNull());
                for (const char* side = (c.twoTerminals ? twoSides : groundSide)[o]; *side;
                     ++side) {
                    for (const QPoint& p : SideMiddle(image, *side)) {
                        EXPECT_GT(Alpha(image, p.x(), p.y()), 200) << *side;
                    }
                    for (const QPoint& p : SideMiddle(image, *side, 1)) {
                        EXPECT_EQ(Alpha(image, p.x(), p.y()), 0) << *side << " beside the lead";
                    }
                }
            }
        }
    }
}

// The step arrows are one drawing pointing right. The dark triangle on the
// light button shows which way each listed number points.
TEST_P(PictureLibraryTest, SliderArrowsPointTheWayTheyStep) {
    struct Case {
        unsigned number;
        int dx, dy;
    };
    const Case cases[] = {{1384, 1, 0}, {1385, 0, -1}, {1386, -1, 0}, {1387, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        const QImage image = Library().Picture(c.number);
        ASSERT_FALSE(image.isNull());
        double sum = 0, sx = 0, sy = 0;
        // Weight by darkness: the triangle, not the button around it.
        for (int y = 2; y < image.height() - 2; ++y) {
            for (int x = 2; x < image.width() - 2; ++x) {
                const double dark = Alpha(image, x, y) / 255.0 * (255 - qGray(image.pixel(x, y)));
                sum += dark;
                sx += dark * (x + 0.5);
                sy += dark * (y + 0.5);
            }
        }
        ASSERT_GT(sum, 0);
        const double ox = sx / sum - image.width() / 2.0;
        const double oy = sy / sum - image.height() / 2.0;
        if (c.dx != 0) {
            EXPECT_LT(ox * c.dx, -0.1) << ox; // the base lies behind the tip
            EXPECT_NEAR(oy, 0.0, 0.3);
        } else {
            EXPECT_LT(oy * c.dy, -0.1) << oy;
            EXPECT_NEAR(ox, 0.0, 0.3);
        }
    }
}

// The model wipes the rest needle with a white line two pixels wide from
// (w/2, b) to the pivot (w/2, 3b), b = max(5, h/4), lying; from (b, h/2) to
// (3b, h/2) in orientation 1 and from (w - b, h/2) to (w - 3b, h/2) in 3
// (integer divisions). The picture's needle must be exactly there: dark under
// the line, and white dial on either side of it.
TEST_P(PictureLibraryTest, TheMeterNeedleIsWhereTheModelWipesIt) {
    for (unsigned first : {1072u, 1047u}) {
        for (int o = 0; o < 4; ++o) {
            SCOPED_TRACE(first + o);
            const QImage image = Library().Picture(first + o);
            ASSERT_FALSE(image.isNull());
            const int w = image.width();
            const int h = image.height();
            const bool lying = o % 2 == 0;
            const int b = std::max(5, (lying ? h : w) / 4);
            // The needle's pixels and those beside it, along its length but
            // clear of its two ends.
            auto at = [&](int along, int across) {
                if (lying) {
                    return QPoint(w / 2 + across, along);
                }
                return o == 1 ? QPoint(along, h / 2 + across)
                              : QPoint(w - 1 - along, h / 2 + across);
            };
            for (int along = b + 1; along < 3 * b - 1; ++along) {
                for (int across : {-1, 0}) {
                    const QRgb p = image.pixel(at(along, across));
                    EXPECT_LT(qGray(p), 80) << "needle at " << along << "," << across;
                }
                for (int across : {-2, 1}) {
                    const QRgb p = image.pixel(at(along, across));
                    EXPECT_EQ(p, qRgb(255, 255, 255)) << "dial at " << along << "," << across;
                }
            }
        }
    }
}

// The bulb's glass and the glow around its filament are two separate regions
// of RGB(192, 192, 192), which the model flood-fills from its two points;
// the symbol's disc is one white region. The points, in orientation 0, as
// fractions of the picture: glow (1/2, 6/32), glass (1/2, 2/32), symbol
// (1/2, 12/32); they move with the picture's transforms.
TEST_P(PictureLibraryTest, TheBulbsGlowRegionsAreWhereTheModelFillsThem) {
    const Transform upright[4] = {{false, 0}, {false, 1}, {true, 0}, {true, 1}};
    const QRgb grey = qRgb(192, 192, 192);
    for (int o = 0; o < 4; ++o) {
        SCOPED_TRACE(o);
        const QImage lying = Library().Picture(1084);
        const QImage icon = Library().Picture(1084 + o);
        ASSERT_FALSE(icon.isNull());
        auto point = [&](double fx, double fy) {
            const QPoint p(int(std::floor(fx * lying.width())),
                           int(std::floor(fy * lying.height())));
            return Moved(p, lying.size(), upright[o]);
        };
        // Standing, the simpler (floor(w x f), h/2) is as good.
        auto simple = [&](double f) {
            return o % 2 == 0 ? QPoint(icon.width() / 2, int(std::floor(f * icon.height())))
                              : QPoint(int(std::floor(f * icon.width())), icon.height() / 2);
        };
        const QPoint glow = point(0.5, 6.0 / 32);
        const QPoint glass = point(0.5, 2.0 / 32);
        ASSERT_EQ(icon.pixel(glow), grey);
        ASSERT_EQ(icon.pixel(glass), grey);
        const auto glowRegion = Region(icon, glow);
        const auto glassRegion = Region(icon, glass);
        EXPECT_EQ(glowRegion.count({glass.x(), glass.y()}), 0u) << "one region";
        EXPECT_EQ(glowRegion.count({simple(6.0 / 32).x(), simple(6.0 / 32).y()}), 1u);
        EXPECT_EQ(glassRegion.count({simple(2.0 / 32).x(), simple(2.0 / 32).y()}), 1u);
        // Both are real areas, the glass around the glow larger than it.
        const double area = double(icon.width()) * icon.height();
        EXPECT_GT(glowRegion.size(), area / 60);
        EXPECT_GT(glassRegion.size(), glowRegion.size());

        const QImage symbol = Library().Picture(1328 + o);
        const QPoint inside = point(0.5, 12.0 / 32);
        ASSERT_EQ(symbol.pixel(inside), qRgb(255, 255, 255));
        size_t white = 0;
        for (int y = 0; y < symbol.height(); ++y) {
            for (int x = 0; x < symbol.width(); ++x) {
                white += symbol.pixel(x, y) == qRgb(255, 255, 255);
            }
        }
        // The cross inside leaves the disc whole: one fill colours it all.
        const auto disc = Region(symbol, inside);
        EXPECT_EQ(disc.size(), white);
        EXPECT_EQ(disc.count({simple(12.0 / 32).x(), simple(12.0 / 32).y()}), 1u);
        EXPECT_GT(white, size_t(area / 32));
    }
}

// The charge bar lies along the bottom eighth of a lying battery and the
// right eighth of a standing one, its ends a fifth in from the picture's:
// the picture leaves that area empty.
TEST_P(PictureLibraryTest, BatteriesLeaveRoomForTheChargeBar) {
    for (unsigned first : {1031u, 1039u, 1043u, 1316u}) {
        for (int o = 0; o < 4; ++o) {
            SCOPED_TRACE(first + o);
            const QImage image = Library().Picture(first + o);
            ASSERT_FALSE(image.isNull());
            const int w = image.width();
            const int h = image.height();
            const QRect bar = o % 2 == 0
                                  ? QRect(QPoint(w / 5, h - h / 8), QPoint(w - w / 5 - 1, h - 1))
                                  : QRect(QPoint(w - w / 8, h / 5), QPoint(w - 1, h - h / 5 - 1));
            EXPECT_TRUE(Transparent(image, bar));
            // ... and is there all the same, next to it.
            EXPECT_FALSE(Transparent(image, o % 2 == 0 ? QRect(0, 0, w, h - h / 8)
                                                       : QRect(0, 0, w - w / 8, h)));
        }
    }
}

// The slider's arrows sit in the top corners of a lying variable resistor and
// in the left corners of a standing one; the knob is as tall as the lying
// picture, so it stands in the same place whether the model puts it at the
// top or centres it.
TEST_P(PictureLibraryTest, TheSliderHasItsCornersAndItsKnobFits) {
    const QSize lyingArrow = Library().Picture(1384).size();
    const QSize standingArrow = Library().Picture(1385).size();
    ASSERT_FALSE(lyingArrow.isEmpty());
    for (unsigned first : {1063u, 1308u}) {
        for (int o = 0; o < 4; ++o) {
            SCOPED_TRACE(first + o);
            const QImage image = Library().Picture(first + o);
            ASSERT_FALSE(image.isNull());
            const int w = image.width();
            const int h = image.height();
            if (o % 2 == 0) {
                EXPECT_TRUE(
                    Transparent(image, QRect(QPoint(w - lyingArrow.width(), 0), lyingArrow)));
                EXPECT_TRUE(Transparent(image, QRect(QPoint(0, 0), lyingArrow)));
            } else {
                EXPECT_TRUE(Transparent(image, QRect(QPoint(0, 0), standingArrow)));
                EXPECT_TRUE(Transparent(
                    image, QRect(QPoint(0, h - standingArrow.height()), standingArrow)));
            }
            const QImage knob = Library().Picture((first == 1063 ? 1027 : 1380) + o);
            ASSERT_FALSE(knob.isNull());
            if (o % 2 == 0) {
                EXPECT_EQ(knob.height(), h);
                EXPECT_LT(knob.width() * 4, w);
            } else {
                EXPECT_EQ(knob.width(), w);
                EXPECT_LT(knob.height() * 4, h);
            }
        }
    }
}

// A fan frame is pasted over the middle of the fan's picture, at ((w - fw) /
// 2, (h - fh) / 2), on every step of the animation. Frames are opaque, so
// each replaces the last whatever the blending, and what they cover is the
// picture itself with the rotor turned: pasting any frame and then frame 0
// gives the picture back.
TEST_P(PictureLibraryTest, FanFramesReplaceTheMiddleOfTheFan) {
    for (int o = 0; o < 4; ++o) {
        SCOPED_TRACE(o);
        const QImage fan = Library().Picture(1112 + o).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(fan.isNull());
        const QImage first = Library().Picture(FanFrame(o, 0));
        ASSERT_FALSE(first.isNull());
        const QPoint at((fan.width() - first.width()) / 2, (fan.height() - first.height()) / 2);
        for (int k = 0; k < 12; ++k) {
            SCOPED_TRACE(k);
            const QImage frame = Library().Picture(FanFrame(o, k));
            ASSERT_EQ(frame.size(), first.size());
            EXPECT_TRUE(frame.convertToFormat(QImage::Format_RGB32)
                            .convertToFormat(QImage::Format_ARGB32_Premultiplied) == frame)
                << "opaque";
            if (k > 0) {
                EXPECT_NE(frame, first);
            }
            QImage pasted = fan;
            QPainter p(&pasted);
            p.drawImage(at, frame);
            p.drawImage(at, first);
            p.end();
            int worst = 0;
            for (int y = 0; y < fan.height(); ++y) {
                for (int x = 0; x < fan.width(); ++x) {
                    const QRgb a = pasted.pixel(x, y);
                    const QRgb b = fan.pixel(x, y);
                    worst = std::max(
                        {worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                         std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
                }
            }
            // A gradient sampled from the window's origin may land a level or
            // three away; a leftover blade would be far more.
            EXPECT_LE(worst, 4);
        }
    }
}

// For a screen scaled up, the same pictures with more pixels: the size times
// the ratio, rounded, and the ratio carried by the image, so its logical
// size is the size ResLoadBitmaps gives.
TEST_P(PictureLibraryTest, PicturesComeAtADevicePixelRatio) {
    for (unsigned number : {1068u, 1073u, 1051u, 1130u, 1384u}) {
        const QImage plain = Library().Picture(number);
        ASSERT_FALSE(plain.isNull());
        const auto same = Library().LoadAt(number, 1.0);
        ASSERT_NE(same, nullptr);
        EXPECT_EQ(*same, plain);
        for (double ratio : {2.0, 1.5, 1.25, 3.0}) {
            SCOPED_TRACE(ratio);
            const auto fine = Library().LoadAt(number, ratio);
            ASSERT_NE(fine, nullptr);
            EXPECT_EQ(fine->devicePixelRatio(), ratio);
            EXPECT_EQ(fine->size(),
                      QSize(qRound(plain.width() * ratio), qRound(plain.height() * ratio)));
            EXPECT_EQ(qRound(fine->width() / ratio), plain.width());
            EXPECT_EQ(qRound(fine->height() / ratio), plain.height());
            EXPECT_EQ(fine->format(), QImage::Format_ARGB32_Premultiplied);
        }
    }
    // Exactly double, the picture is the same drawing on a finer grid: each
    // 2 x 2 square averages to about the plain picture's pixel.
    const QImage plain = Library().Picture(1304);
    const auto twice = Library().LoadAt(1304, 2.0);
    ASSERT_NE(twice, nullptr);
    const QImage down =
        twice->scaled(plain.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    int differing = 0;
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            differing += std::abs(qAlpha(down.pixel(x, y)) - qAlpha(plain.pixel(x, y))) > 64;
        }
    }
    EXPECT_LE(differing, plain.width() * plain.height() / 50);

    for (double bad :
         {0.0, -1.0, 0.2, 8.5, std::nan(""), std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(Library().LoadAt(1068, bad), nullptr);
    }
}

// Numbers the list does not serve, including the neighbours of every entry,
// give no picture. The library handle plays no part in finding pictures.
TEST_P(PictureLibraryTest, UnknownNumbersGiveNoPicture) {
    const std::vector<unsigned> listed = ShippedManifest().Numbers();
    const std::set<unsigned> served(listed.begin(), listed.end());
    std::set<unsigned> unknown = {0u, 1u, 801u, 4294967295u, 4294967292u};
    for (unsigned number : served) {
        for (unsigned neighbour : {number - 1, number + 1}) {
            if (!served.count(neighbour)) {
                unknown.insert(neighbour);
            }
        }
    }
    for (unsigned number : unknown) {
        SCOPED_TRACE(number);
        EXPECT_EQ(Library().Load(number), nullptr);
        EXPECT_EQ(Library().LoadAt(number, 2.0), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Bands, PictureLibraryTest,
                         ::testing::Values(BandCase{"ARTLIB_46", &voltaria::artlib::kBand46},
                                           BandCase{"ARTLIB_68", &voltaria::artlib::kBand68},
                                           BandCase{"ARTLIB_71", &voltaria::artlib::kBand71}),
                         [](const auto& info) { return std::string(info.param.name); });

// The model library releases the picture library after loading: the images
// it holds must not depend on the library's memory, and the library must be
// able to come back.
TEST(PictureLibraryLifetimeTest, PicturesOutliveTheLibrary) {
    const std::string path = LibraryPath("ARTLIB_68");
    std::unique_ptr<QImage> kept;
    std::unique_ptr<QImage> keptFine;
    QImage reference;
    {
        ArtLibrary library("ARTLIB_68");
        ASSERT_TRUE(library.Usable()) << library.Failure();
        kept = library.Load(1069);
        keptFine = library.LoadAt(1069, 2.0);
        ASSERT_NE(kept, nullptr);
        ASSERT_NE(keptFine, nullptr);
        reference = kept->copy();
    }
    // Really gone, so the check below means something.
    EXPECT_EQ(dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
    EXPECT_EQ(*kept, reference);
    EXPECT_EQ(keptFine->size(), reference.size() * 2);

    ArtLibrary again("ARTLIB_68");
    ASSERT_TRUE(again.Usable()) << again.Failure();
    const auto reloaded = again.Load(1069);
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(*reloaded, reference);
}

// The libraries export their entry points and nothing else, so that nothing
// of theirs can clash with the program or with each other.
TEST(PictureLibraryExportsTest, OnlyTheEntryPointsAreExported) {
    for (const char* name : {"ARTLIB_46", "ARTLIB_68", "ARTLIB_71"}) {
        SCOPED_TRACE(name);
        const std::string command = std::string("'") + ARTLIB_NM +
                                    "' -D --defined-only --format=posix '" + LibraryPath(name) +
                                    "' 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr) << command;
        std::string output;
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
            output.append(buffer, n);
        }
        ASSERT_EQ(pclose(pipe), 0) << command << "\n" << output;
        // posix format: "name type value size", one symbol a line.
        std::set<std::string> symbols;
        size_t start = 0;
        while (start < output.size()) {
            size_t end = output.find('\n', start);
            if (end == std::string::npos) {
                end = output.size();
            }
            const std::string line = output.substr(start, end - start);
            if (!line.empty()) {
                symbols.insert(line.substr(
                    0, line.find(' ') == std::string::npos ? line.size() : line.find(' ') + 2));
            }
            start = end + 1;
        }
        EXPECT_EQ(symbols, (std::set<std::string>{"ResLoadBitmaps T", "ResLoadBitmapsAtRatio T"}))
            << output;
    }
}

} // namespace
