// The three picture libraries as the model library sees them: opened at run
// time, asked by number through their one entry point. No application object
// exists in this test program, as when the model library loads before the
// program has made one.
#include "manifest.h"
#include "voltaria/artlib/resload.h"

#include <QCoreApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

using voltaria::artlib::Manifest;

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
        }
    }
    ~ArtLibrary() { Close(); }
    ArtLibrary(const ArtLibrary&) = delete;
    ArtLibrary& operator=(const ArtLibrary&) = delete;

    bool Usable() const { return handle_ && load_; }
    std::string Failure() const {
        const char* error = dlerror();
        return path_ + ": " + (error ? error : "no ResLoadBitmaps");
    }
    std::unique_ptr<QImage> Load(unsigned number) const {
        return std::unique_ptr<QImage>(load_(handle_, number));
    }
    void Close() {
        if (handle_) {
            dlclose(handle_);
            handle_ = nullptr;
            load_ = nullptr;
        }
    }

private:
    std::string path_;
    void* handle_ = nullptr;
    ResLoadBitmapsFn load_ = nullptr;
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

// Where the pixel (x, y) of a w x h picture lands when turned to an
// orientation: 1 counter-clockwise, 2 half, 3 clockwise.
QPoint TurnedPoint(int x, int y, int w, int h, int orientation) {
    switch (orientation) {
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

// The middle of a side, on the picture's edge. For an even length the two
// pixels either side of the middle are both returned.
std::vector<QPoint> SideMiddle(const QImage& image, char side) {
    const bool vertical = side == 'L' || side == 'R';
    const int length = vertical ? image.height() : image.width();
    const int edge = side == 'R' ? image.width() - 1 : side == 'B' ? image.height() - 1 : 0;
    std::vector<int> along{length / 2};
    if (length % 2 == 0) {
        along.insert(along.begin(), length / 2 - 1);
    }
    std::vector<QPoint> points;
    for (int a : along) {
        points.push_back(vertical ? QPoint(edge, a) : QPoint(a, edge));
    }
    return points;
}

struct BandCase {
    const char* name;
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
    std::string Band() const { return GetParam().name; }

private:
    std::unique_ptr<ArtLibrary> library_;
};

// Sizes written out per band: lengths of the smallest band times 1, 1.25 and
// 1.6, rounded to the nearest pixel with halves up.
struct SizeCase {
    unsigned number;
    QSize size46, size68, size71;
};
const SizeCase kSizes[] = {
    {1068, {32, 16}, {40, 20}, {51, 26}}, // resistor, icon
    {1304, {32, 16}, {40, 20}, {51, 26}}, // resistor, symbol
    {1051, {16, 16}, {20, 20}, {26, 26}}, // ground, icon
    {1300, {16, 16}, {20, 20}, {26, 26}}, // ground, symbol
    {1384, {6, 8}, {8, 10}, {10, 13}},    // slider arrow (7.5 -> 8, 9.6 -> 10, 12.8 -> 13)
};

QSize SizeInBand(const SizeCase& c, const std::string& band) {
    return band == "ARTLIB_46" ? c.size46 : band == "ARTLIB_68" ? c.size68 : c.size71;
}

TEST_P(PictureLibraryTest, SizesFollowTheBandAndQuarterTurnsSwapThem) {
    for (const SizeCase& c : kSizes) {
        const QSize size = SizeInBand(c, Band());
        for (int orientation = 0; orientation < 4; ++orientation) {
            // Blocks come as n..n+3; the arrow is a single picture whose
            // turned siblings are listed under their own numbers.
            const unsigned number = c.number == 1384
                                        ? std::vector<unsigned>{1384, 1385, 1386, 1387}[orientation]
                                        : c.number + orientation;
            SCOPED_TRACE(number);
            const auto image = Library().Load(number);
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(image->size(), orientation % 2 ? size.transposed() : size);
            EXPECT_EQ(image->format(), QImage::Format_ARGB32_Premultiplied);
        }
    }
}

// Every orientation is the drawing turned pixel for pixel, in the stated
// direction, and not merely an image of the turned size.
TEST_P(PictureLibraryTest, OrientationsAreTheDrawingTurned) {
    for (unsigned first : {1068u, 1304u, 1051u, 1300u}) {
        const auto drawn = Library().Load(first);
        ASSERT_NE(drawn, nullptr);
        const int w = drawn->width();
        const int h = drawn->height();
        for (int orientation = 1; orientation < 4; ++orientation) {
            SCOPED_TRACE(first + orientation);
            const auto turned = Library().Load(first + orientation);
            ASSERT_NE(turned, nullptr);
            ASSERT_EQ(turned->size(), orientation % 2 ? QSize(h, w) : QSize(w, h));
            int mismatches = 0;
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    const QPoint p = TurnedPoint(x, y, w, h, orientation);
                    mismatches += turned->pixel(p) != drawn->pixel(x, y);
                }
            }
            EXPECT_EQ(mismatches, 0);
        }
    }
}

// Terminals sit at the middles of the sides the orientation names, on a
// transparent background.
TEST_P(PictureLibraryTest, LeadsReachTheMiddlesOfTheTerminalSides) {
    struct Case {
        unsigned first;
        const char* sides[4]; // terminal sides per orientation
    };
    const Case cases[] = {
        {1068, {"LR", "BT", "RL", "TB"}},
        {1304, {"LR", "BT", "RL", "TB"}},
        {1051, {"L", "B", "R", "T"}},
        {1300, {"L", "B", "R", "T"}},
    };
    for (const Case& c : cases) {
        for (int orientation = 0; orientation < 4; ++orientation) {
            SCOPED_TRACE(c.first + orientation);
            const auto image = Library().Load(c.first + orientation);
            ASSERT_NE(image, nullptr);
            for (const char* side = c.sides[orientation]; *side; ++side) {
                for (const QPoint& p : SideMiddle(*image, *side)) {
                    EXPECT_GT(Alpha(*image, p.x(), p.y()), 200)
                        << *side << " " << p.x() << "," << p.y();
                }
            }
            const int r = image->width() - 1;
            const int b = image->height() - 1;
            for (const QPoint& corner : {QPoint(0, 0), QPoint(r, 0), QPoint(0, b), QPoint(r, b)}) {
                EXPECT_EQ(Alpha(*image, corner.x(), corner.y()), 0);
            }
        }
    }
    // As drawn, the ground's only lead is the middle of its left side: the
    // rest of that edge is empty.
    const auto ground = Library().Load(1300);
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(Alpha(*ground, 0, ground->height() / 4), 0);
    EXPECT_EQ(Alpha(*ground, 0, ground->height() * 3 / 4), 0);
}

// The slider arrows are one drawing pointing right, listed as single
// pictures with their own turns. A triangle's weight lies towards its base,
// so the centre of its opacity shows which way it points.
TEST_P(PictureLibraryTest, SinglePicturesTakeTheirListedTurn) {
    struct Case {
        unsigned number;
        int dx, dy; // the way the arrow points
    };
    const Case cases[] = {{1384, 1, 0}, {1385, 0, -1}, {1386, -1, 0}, {1387, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        const auto image = Library().Load(c.number);
        ASSERT_NE(image, nullptr);
        double sum = 0, sx = 0, sy = 0;
        for (int y = 0; y < image->height(); ++y) {
            for (int x = 0; x < image->width(); ++x) {
                const int a = Alpha(*image, x, y);
                sum += a;
                sx += a * (x + 0.5);
                sy += a * (y + 0.5);
            }
        }
        ASSERT_GT(sum, 0);
        // Offset of the centre of opacity from the picture's centre.
        const double ox = sx / sum - image->width() / 2.0;
        const double oy = sy / sum - image->height() / 2.0;
        if (c.dx != 0) {
            EXPECT_LT(ox * c.dx, -0.5) << ox; // base behind the tip
            EXPECT_NEAR(oy, 0.0, 0.25);
        } else {
            EXPECT_LT(oy * c.dy, -0.5) << oy;
            EXPECT_NEAR(ox, 0.0, 0.25);
        }
    }
}

TEST_P(PictureLibraryTest, EveryListedNumberLoads) {
    const Manifest manifest = ShippedManifest();
    ASSERT_TRUE(manifest.Errors().empty());
    const std::vector<unsigned> numbers = manifest.Numbers();
    ASSERT_FALSE(numbers.empty());
    for (unsigned number : numbers) {
        SCOPED_TRACE(number);
        const auto image = Library().Load(number);
        ASSERT_NE(image, nullptr);
        EXPECT_FALSE(image->isNull());
        EXPECT_EQ(image->format(), QImage::Format_ARGB32_Premultiplied);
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
    }
}

INSTANTIATE_TEST_SUITE_P(Bands, PictureLibraryTest,
                         ::testing::Values(BandCase{"ARTLIB_46"}, BandCase{"ARTLIB_68"},
                                           BandCase{"ARTLIB_71"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The model library releases the picture library after loading: the images
// it holds must not depend on the library's memory, and the library must be
// able to come back.
TEST(PictureLibraryLifetimeTest, PicturesOutliveTheLibrary) {
    const std::string path = LibraryPath("ARTLIB_68");
    std::unique_ptr<QImage> kept;
    QImage reference;
    {
        ArtLibrary library("ARTLIB_68");
        ASSERT_TRUE(library.Usable()) << library.Failure();
        kept = library.Load(1069);
        ASSERT_NE(kept, nullptr);
        reference = kept->copy();
    }
    // Really gone, so the check below means something.
    EXPECT_EQ(dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
    EXPECT_EQ(*kept, reference);

    ArtLibrary again("ARTLIB_68");
    ASSERT_TRUE(again.Usable()) << again.Failure();
    const auto reloaded = again.Load(1069);
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(*reloaded, reference);
}

// The libraries export the entry point and nothing else, so that nothing of
// theirs can clash with the program or with each other.
TEST(PictureLibraryExportsTest, OnlyTheEntryPointIsExported) {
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
        std::vector<std::string> symbols;
        size_t start = 0;
        while (start < output.size()) {
            size_t end = output.find('\n', start);
            if (end == std::string::npos) {
                end = output.size();
            }
            const std::string line = output.substr(start, end - start);
            if (!line.empty()) {
                symbols.push_back(line.substr(
                    0, line.find(' ') == std::string::npos ? line.size() : line.find(' ') + 2));
            }
            start = end + 1;
        }
        EXPECT_EQ(symbols, std::vector<std::string>{"ResLoadBitmaps T"}) << output;
    }
}

} // namespace
