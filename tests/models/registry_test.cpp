// The model registry and the exports that do not depend on a model's own
// behaviour.
#include "registry.h"

#include "testsupport/testenv.h"
#include "voltmdls/mex.h"

#include <QImage>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using testsupport::RecordingTest;
using voltmdls::Registry;

// One expected row per model. The index is the position in the registry and the data size is in
// bytes. Several models share a one-port type, as 602, 603 and 621 do with 700.
struct ModelRowCase {
    int index;
    unsigned id;
    const char* label;
    int connectionPoints;
    unsigned dataSize;
    unsigned onePortType;
};

// The order is not that of the ids: 627 comes before 616, so an index cannot be computed from an
// id. The 30 and 50 bytes of 602 and 603 are the sizes of the blocks laid out in
// ResetWritesTheFileLayout.
const ModelRowCase kModelRows[] = {
    {0, 600, "", 2, 0, 600},       {1, 601, "g", 1, 0, 601},        {2, 602, "R", 2, 30, 700},
    {3, 603, "r", 2, 50, 700},     {4, 606, "J", 2, 32, 702},       {5, 607, "E", 2, 54, 701},
    {6, 627, "Sp", 2, 54, 701},    {7, 616, "D", 2, 24, 705},       {8, 621, "SW", 2, 20, 700},
    {9, 622, "B", 2, 56, 700},     {10, 623, "PB", 2, 20, 700},     {11, 624, "Bl", 2, 60, 700},
    {12, 625, "Vnt", 2, 72, 700},  {13, 626, "Fs", 2, 22, 700},     {14, 686, "V", 2, 32, 704},
    {15, 687, "A", 2, 32, 704},    {16, 700, "PsI", 2, 16, 700},    {17, 701, "PsV", 2, 32, 701},
    {18, 702, "PsC", 2, 32, 702},  {19, 703, "PVC", 5, 0, 703},     {20, 704, "PMTR", 2, 0, 704},
    {21, 705, "PDIO", 2, 0, 705},
};

TEST(ModelRegistry, HoldsTheModelsInTheirFixedOrder) {
    ASSERT_EQ(MExGetModelsCount(), 22);
    for (const ModelRowCase& row : kModelRows) {
        SCOPED_TRACE(row.id);
        EXPECT_EQ(MExGetModelID(row.index), row.id);
        EXPECT_EQ(MExGetModelIDX(row.id), row.index);
        EXPECT_STREQ(MExGetLabel(row.index), row.label);
        EXPECT_EQ(MExGetModelParam(row.index, 10703, nullptr, nullptr), row.connectionPoints);
        EXPECT_EQ(MExGetMdlDataSize(row.index), row.dataSize);
        EXPECT_EQ(MExGetOnePortType(row.index), row.onePortType);
    }
}

TEST(ModelRegistry, UnknownIdsHaveNoIndex) {
    // 599 and 706 lie just outside the registered ids, and 604, 605, 608 and 688 fall into the
    // gaps. 604, 605 and 608 still have a one-port type in the next test, so having a type does
    // not mean being registered.
    for (unsigned id : {0u, 599u, 604u, 605u, 608u, 688u, 706u}) {
        EXPECT_EQ(MExGetModelIDX(id), -1) << id;
    }
}

TEST(ModelRegistry, OnePortTypesCoverIdsWithoutModels) {
    // Ids with a shared type answer that type, registered or not. An id outside these groups
    // answers itself, as 610 and 688 do.
    const std::pair<unsigned, unsigned> cases[] = {
        {603, 700}, {604, 700}, {605, 700}, {621, 700}, {626, 700}, {700, 700}, {606, 702},
        {609, 702}, {702, 702}, {607, 701}, {608, 701}, {627, 701}, {701, 701}, {611, 703},
        {614, 703}, {703, 703}, {616, 705}, {618, 705}, {686, 704}, {687, 704}, {600, 600},
        {601, 601}, {704, 704}, {705, 705}, {610, 610}, {688, 688},
    };
    for (auto [id, type] : cases) {
        EXPECT_EQ(voltmdls::OnePortTypeOf(id), type) << id;
    }
}

TEST(ModelRegistry, NotPseudoModelsAreTheSixteenComponents) {
    std::vector<unsigned> ids(22, 0);
    int found = -1;
    MExGetNotPseudoModels(ids.data(), 22, &found);
    ASSERT_EQ(found, 16);
    const std::vector<unsigned> expected = {600, 601, 602, 603, 606, 607, 627, 616,
                                            621, 622, 623, 624, 625, 626, 686, 687};
    EXPECT_EQ(std::vector<unsigned>(ids.begin(), ids.begin() + 16), expected);

    // Only the first `count` models are walked.
    MExGetNotPseudoModels(ids.data(), 3, &found);
    EXPECT_EQ(found, 3);
    // A null list does nothing at all.
    found = -1;
    MExGetNotPseudoModels(nullptr, 22, &found);
    EXPECT_EQ(found, -1);
}

TEST(ModelRegistry, ButtonTablesAnswerByModelId) {
    const std::pair<unsigned, unsigned> bitmaps[] = {
        {600, 801}, {603, 810}, {604, 804}, {613, 809}, {618, 809}, {616, 816},
        {621, 822}, {627, 860}, {686, 851}, {689, 854}, {610, 0},
    };
    // The table is keyed by id and needs no registered model: 604 and 689 have a bitmap, and 0
    // means there is none. MExGetButtonBMP_ID below starts from an index instead.
    for (auto [id, bitmap] : bitmaps) {
        EXPECT_EQ(voltmdls::ButtonBitmapOf(id), bitmap) << id;
    }
    EXPECT_EQ(MExGetButtonBMP_ID(MExGetModelIDX(687)), 852u);

    char caption[64] = "untouched";
    MExGetButtonString(MExGetModelIDX(603), caption);
    EXPECT_STREQ(caption, "Var. Resistor");
    MExGetButtonString(MExGetModelIDX(687), caption);
    EXPECT_STREQ(caption, "Ampermeter");
    EXPECT_STREQ(voltmdls::ButtonCaptionOf(609), "DC Current Source");
    // Null is the sign for no caption, which MExGetButtonString turns into leaving the buffer
    // alone. Its callers therefore have to fill the buffer beforehand.
    EXPECT_EQ(voltmdls::ButtonCaptionOf(700), nullptr);
    // A pseudo model has no caption: the buffer stays as it was.
    std::strcpy(caption, "untouched");
    MExGetButtonString(MExGetModelIDX(700), caption);
    EXPECT_STREQ(caption, "untouched");
}

TEST(ModelRegistry, PropertiesAndRestrictionNamesByModel) {
    struct Case {
        unsigned id;
        std::vector<unsigned> properties;
        std::vector<unsigned> restrictions;
    };
    const std::vector<unsigned> loadRestrictions = {10707, 10708, 10709, 10710, 10711, 10712};
    const std::vector<Case> cases = {
        {600, {}, {}},
        {601, {1502}, {}},
        {602, {}, {}},
        {603, {}, {10504}},
        {606, {1501, 1502, 1503}, {10500, 10503}},
        {607, {1501, 1502, 1503}, {10500, 10503, 10705, 10706, 10505}},
        {627, {1501, 1502, 1503}, {10500, 10503}},
        {616, {1501, 1502}, {10500}},
        {621, {1502}, {}},
        {622, {1502}, loadRestrictions},
        {625, {1502}, loadRestrictions},
        {686, {1502, 1503}, {10503, 10500, 10502, 10501}},
        {700, {}, {}},
        {701, {1501, 1502, 1503}, {}},
        {704, {1502, 1503}, {}},
        {705, {1501, 1502, 1503}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const int index = MExGetModelIDX(c.id);
        // 1500 and 1504 are in no model's list, so the answer no is also checked on both sides of
        // the three properties in use.
        for (unsigned property : {1500u, 1501u, 1502u, 1503u, 1504u}) {
            const bool has = std::find(c.properties.begin(), c.properties.end(), property) !=
                             c.properties.end();
            EXPECT_EQ(MExHaveProperty(index, property), has ? 1 : 0) << property;
        }
        // Starts at 99 so that a model without restrictions has to write the 0 itself. The lists
        // are compared in order, and that of 686 is not sorted by number.
        unsigned count = 99;
        unsigned ids[16] = {};
        MExGetPrvRstrNames(index, &count, ids);
        EXPECT_EQ(std::vector<unsigned>(ids, ids + count), c.restrictions);
    }
}

TEST(PointInAir, NeedsEveryTerminalConnected) {
    int dummy = 0;
    void* one[] = {&dummy};
    // Builds the lists of two terminals, each with one entry or none. The entry is a dummy
    // address, since what counts is whether the terminal has a connection.
    auto describe = [&](int c0, int c1) {
        _strCONDESCRIPT d;
        d.lists[0] = {c0 ? one : nullptr, c0};
        d.lists[1] = {c1 ? one : nullptr, c1};
        return d;
    };
    struct Case {
        unsigned id;
        int list0;
        int list1;
        int inAir;
    };
    // One unconnected terminal is enough for the answer 1. Model 601 has a single terminal, so its
    // list 0 decides alone, and the pseudo models 700 and 705 answer 0 even with both lists empty.
    const Case cases[] = {
        {602, 1, 0, 1}, {602, 0, 1, 1}, {602, 1, 1, 0}, {600, 0, 0, 1},
        {686, 1, 1, 0}, {687, 1, 0, 1}, {601, 1, 0, 0}, {601, 0, 0, 1},
        {700, 0, 0, 0}, {705, 0, 0, 0}, {627, 1, 1, 0}, {625, 0, 1, 1},
    };
    for (const Case& c : cases) {
        const _strCONDESCRIPT d = describe(c.list0, c.list1);
        EXPECT_EQ(MExPointInAir(MExGetModelIDX(c.id), &d), c.inAir)
            << c.id << " " << c.list0 << c.list1;
        // The counts alone, as the checks of wide circuits give them.
        _strCONDESCRIPT counts;
        // The list pointers are not set here, so the answer has to come from the counts without
        // reading an entry.
        counts.lists[0].count = 3000 * c.list0;
        counts.lists[1].count = 3000 * c.list1;
        EXPECT_EQ(MExPointInAir(MExGetModelIDX(c.id), &counts), c.inAir)
            << c.id << " counts only " << c.list0 << c.list1;
    }
}

// A level short gives the point the y of its first end and an upright one the x, if the point is
// at most 3 away: 53 becomes 50, 54 stays. A slanted short has no such line to snap to and answers
// 0 even at no distance.
TEST(ShortCorrect, SnapsWithinToleranceOnly) {
    struct Case {
        int orientation;
        VPoint p;
        int result;
        VPoint after;
    };
    // The short's first end is (100, 50).
    const Case cases[] = {
        {0, {140, 53}, 1, {140, 50}}, {0, {140, 47}, 1, {140, 50}}, {0, {140, 54}, 0, {140, 54}},
        {1, {97, 80}, 1, {100, 80}},  {1, {104, 80}, 0, {104, 80}}, {4, {100, 50}, 0, {100, 50}},
    };
    for (const Case& c : cases) {
        CCompCellCore cell;
        cell.draw.orientation = c.orientation;
        cell.draw.points[0] = {100, 50};
        VPoint p = c.p;
        EXPECT_EQ(MExShortCorrect(0, &cell, p, 3), c.result) << c.orientation;
        EXPECT_EQ(p.x, c.after.x);
        EXPECT_EQ(p.y, c.after.y);
    }
}

// The length given to MExCutCString includes the terminating zero: 22 keeps at most 21 characters,
// so a string of exactly 22 loses its last one, and a length of 1 leaves an empty string.
TEST(StringHelpers, CutAndPadToLength) {
    struct Case {
        std::string src;
        int n;
        std::string cut;
    };
    const Case cases[] = {
        {std::string(21, 'a'), 22, std::string(21, 'a')},
        {std::string(30, 'b'), 22, std::string(21, 'b')},
        {std::string(22, 'c'), 22, std::string(21, 'c')},
        {"", 22, ""},
        {"xyz", 1, ""},
    };
    for (Case c : cases) {
        char dst[64];
        // The fill holds no zero byte, so the end of the string has to be written by the call
        // itself.
        std::memset(dst, '#', sizeof dst);
        MExCutCString(c.src, dst, c.n);
        EXPECT_EQ(std::string(dst), c.cut) << c.src.size() << " " << c.n;
    }

    std::string src = "abcdef";
    std::string dst;
    // Here the length counts characters without a terminator: 3 keeps three, and 9 extends the six
    // characters with three blanks.
    MExDoCStringLEN(src, dst, 3);
    EXPECT_EQ(dst, "abc");
    MExDoCStringLEN(src, dst, 9);
    EXPECT_EQ(dst, "abcdef   ");
}

class ContextIds : public RecordingTest {};

TEST_F(ContextIds, TitlesUnitsAndTheUndefinedMessage) {
    char buffer[64];
    MExCxtGetIDStr(5520, buffer);
    // The accented letter is the single byte 0xE0 and not a UTF-8 sequence. The blank behind it
    // also ends the escape; a hex digit there would be read as part of it.
    EXPECT_STREQ(buffer, "Capacit\xE0 residua");
    MExCxtGetIDStr(5501, buffer);
    EXPECT_STREQ(buffer, "Corrente");
    EXPECT_TRUE(sink.Messages().empty());

    std::strcpy(buffer, "kept");
    MExCxtGetIDStr(5516, buffer);
    EXPECT_STREQ(buffer, "kept");
    // The slider id 5516 has no title: the call reports one message and leaves the buffer as it
    // was.
    ASSERT_EQ(sink.Messages().size(), 1u);
    EXPECT_EQ(sink.Messages()[0].text, "Cmpmdl::GetContextIDStr(5516.. - undefined ID!");

    const std::pair<unsigned, const char*> units[] = {
        {700, "K,M,Ohm"}, {701, "V,mV"}, {702, "A,mA"}, {5504, "sec,msec"},
        {5509, "W,KW"},   {5503, ""},     {5519, ""},     {12345, ""},
    };
    for (auto [id, list] : units) {
        std::strcpy(buffer, "junk");
        // Unlike the title calls, this one overwrites the buffer with an empty string when an id
        // has no units, so the old text must not survive.
        MExCxtGetUnits(7, id, buffer);
        EXPECT_STREQ(buffer, list) << id;
    }

    std::strcpy(buffer, "kept");
    MExCxtGetTitleStr(5504, buffer);
    EXPECT_STREQ(buffer, "kept");
    MExCxtGetTitleStr(5503, buffer);
    EXPECT_STREQ(buffer, "Power");
}

TEST(ContextArray, CopiesAtMostTheRoomGiven) {
    CCompCellCore cell;
    cell.modelId = 600;
    cell.modelIdx = 0;
    unsigned ids[8] = {};
    // The count is the room on entry and the number of ids on return, so it has to be set again
    // before each call.
    int count = 8;
    MExCxtGetArray(&cell, ids, &count, 0);
    ASSERT_EQ(count, 4);
    EXPECT_EQ(std::vector<unsigned>(ids, ids + 4), (std::vector<unsigned>{5500, 5501, 5502, 5503}));

    count = 8;
    MExCxtGetArray(&cell, ids, &count, 1);
    EXPECT_EQ(count, 1);

    count = 2;
    std::fill(std::begin(ids), std::end(ids), 0u);
    MExCxtGetArray(&cell, ids, &count, 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(ids[2], 0u);
}

TEST(GraphDefaults, FillSymbolAndDefaultsBlockByQuantity) {
    struct Case {
        unsigned id;
        const char* symbol;
        const char* unit;
        double start, end, step, further1, further2, final1, final2;
    };
    // Resistances start at 0.001 instead of 0 and have 5 as their second further value. Ids 5507
    // and 5501 run from 0 to 1 without a unit, and the other rows end at 10.
    const Case cases[] = {
        {700, "R", "Ohm", 0.001, 10, 1, 1, 5, 0, 10},
        {5513, "V", "V", 0, 10, 1, 1, 1, 0, 10},
        {702, "I", "A", 0, 10, 1, 1, 1, 0, 10},
        {5504, "t", "sec", 0, 10, 1, 1, 1, 0, 10},
        {5512, "Rin", "Ohm", 0.001, 10, 1, 1, 5, 0, 10},
        {5507, "Sw", "None", 0, 1, 1, 1, 1, 0, 1},
        {5509, "P", "W", 0, 10, 1, 1, 1, 0, 10},
        {5511, "J", "A", 0, 10, 1, 1, 1, 0, 10},
        {5501, "Var", "None", 0, 1, 1, 1, 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        _strGrphVar v;
        // The pattern exposes a field that the call fails to write, the expected zeros included,
        // and below it shows which fields were left alone.
        std::memset(&v, 0x5A, sizeof v);
        MExCxtGetDflt(-1, c.id, &v);
        // Packed fields are read by value (unary +): they are not aligned for
        // the references the assertions take.
        const _strGrphDefaults& d = v.defaults;
        EXPECT_STREQ(v.symbol, c.symbol);
        EXPECT_EQ(+d.colour, 0xC0C0C0u);
        EXPECT_EQ(+d.zero1, 0);
        EXPECT_EQ(+d.start, c.start);
        EXPECT_EQ(+d.end, c.end);
        EXPECT_EQ(+d.step, c.step);
        EXPECT_STREQ(d.unit, c.unit);
        EXPECT_EQ(+d.further1, c.further1);
        EXPECT_EQ(+d.further2, c.further2);
        EXPECT_EQ(+d.zero2, 0);
        EXPECT_EQ(+d.zero3, 0);
        EXPECT_EQ(+d.final1, c.final1);
        EXPECT_EQ(+d.final2, c.final2);
        // The fields before the symbol belong to the caller.
        EXPECT_EQ(+v.ownerValue, 0x5A5A5A5A);
    }
    // Any index but -1 leaves the variable alone.
    _strGrphVar v;
    std::memset(&v, 0x5A, sizeof v);
    MExCxtGetDflt(2, 700, &v);
    EXPECT_EQ(static_cast<unsigned char>(v.symbol[0]), 0x5A);
}

TEST(PictureLibraries, BandByScreenWidth) {
    // Widths below 750 use the first library, 750 to 949 the second and 950 to 1024 the third.
    // Above 1024 the choice falls back to the first, so 1280 gets the same library as 640.
    const std::pair<int, const char*> cases[] = {
        {640, "ARTLIB_46"},  {800, "ARTLIB_68"},  {1024, "ARTLIB_71"}, {320, "ARTLIB_46"},
        {749, "ARTLIB_46"},  {750, "ARTLIB_68"},  {900, "ARTLIB_68"},  {949, "ARTLIB_68"},
        {950, "ARTLIB_71"},  {1000, "ARTLIB_71"}, {1023, "ARTLIB_71"}, {1025, "ARTLIB_46"},
        {1280, "ARTLIB_46"},
    };
    for (auto [width, name] : cases) {
        EXPECT_STREQ(voltmdls::PictureLibraryFor(width), name) << width;
    }
}

class PictureLoading : public RecordingTest {
protected:
    void TearDown() override {
        // The registry is shared by the whole test program, so it is rebuilt at 640 for the tests
        // that follow. The variable has to go first, or that rebuild would still be directed to
        // the directory a test has set.
        unsetenv("VOLTARIA_ARTLIB_DIR");
        Registry::Rebuild(640);
    }
};

TEST_F(PictureLoading, EachBandServesPicturesAtItsScale) {
    const struct {
        int width;
        const char* library;
        int w;
        int h;
    } bands[] = {{640, "ARTLIB_46", 32, 16}, {800, "ARTLIB_68", 40, 20}, {1024, "ARTLIB_71", 51, 26}};
    for (const auto& band : bands) {
        SCOPED_TRACE(band.library);
        // The rebuild changes the shared registry, so the resistor and its pictures are fetched
        // anew for each width and not kept across rounds.
        Registry::Rebuild(band.width);
        EXPECT_EQ(Registry::Instance().PictureLibrary(), band.library);
        const voltmdls::Cmpmdl& resistor = *Registry::Instance().ById(602);
        ASSERT_EQ(resistor.Set(1).Size(), 1);
        ASSERT_EQ(resistor.Set(2).Size(), 1);
        const QImage* flat = resistor.Set(1).Get(0, 0);
        const QImage* upright = resistor.Set(1).Get(0, 1);
        ASSERT_NE(flat, nullptr);
        ASSERT_NE(upright, nullptr);
        EXPECT_NEAR(flat->width(), band.w, 1);
        EXPECT_NEAR(flat->height(), band.h, 1);
        EXPECT_EQ(upright->width(), flat->height());
        EXPECT_EQ(upright->height(), flat->width());
        EXPECT_TRUE(sink.Messages().empty());
    }
}

TEST_F(PictureLoading, ComponentPicturesWaitForTheirModelsFirstUse) {
    // Earlier tests may already have rendered pictures, so the test needs a fresh registry for its
    // empty sets to mean anything.
    Registry::Rebuild(640);
    // The const reference matters. In the test above, ById on the plain instance finds the
    // resistor's picture sets filled; through this reference they are still empty and the button
    // alone is there.
    const Registry& listing = Registry::Instance();
    // Listing the models and what reading a lesson asks of them renders no
    // picture at all, not even a button.
    unsigned ids[22];
    int found = 0;
    MExGetNotPseudoModels(ids, 22, &found);
    EXPECT_EQ(found, 16);
    for (int index = 0; index < MExGetModelsCount(); ++index) {
        MExGetModelID(index);
        MExGetLabel(index);
        MExGetMdlDataSize(index);
        MExGetOnePortType(index);
        MExHaveProperty(index, 0);
        EXPECT_EQ(Registry::Instance().Info(index).ButtonBitmap(), nullptr) << index;
        EXPECT_EQ(Registry::Instance().Info(index).Set(1).Size(), 0) << index;
    }
    // Listing them with their buttons renders no component picture.
    const voltmdls::Cmpmdl* resistor = listing.ById(602);
    ASSERT_NE(resistor, nullptr);
    EXPECT_EQ(resistor->Set(1).Size(), 0);
    EXPECT_NE(resistor->ButtonBitmap(), nullptr);
    // The first entry point that may draw renders that model's pictures only.
    _str_DRAWCOMP draw{};
    draw.presentation = 1;
    const QImage* picture = MExGetBmp(MExGetModelIDX(602), &draw);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width(), 32);
    // One request for presentation 1 fills both sets of this model, while 607 stays empty.
    EXPECT_EQ(resistor->Set(1).Size(), 1);
    EXPECT_EQ(resistor->Set(2).Size(), 1);
    EXPECT_EQ(listing.ById(607)->Set(1).Size(), 0);
    // Later calls hand out the same picture.
    EXPECT_EQ(MExGetBmp(MExGetModelIDX(602), &draw), picture);
}

TEST_F(PictureLoading, MissingLibraryStopsInitialisationWithBothTexts) {
    testsupport::TempDir empty;
    // The directory exists but holds no library, so it is the loading that fails.
    setenv("VOLTARIA_ARTLIB_DIR", empty.Path().c_str(), 1);
    for (auto [width, name] : {std::pair{800, "ARTLIB_68"}, std::pair{1000, "ARTLIB_71"}}) {
        // Cleared for each width because the exact list of messages is compared: first the library
        // that failed, then the general failure, both sent before the exception reaches the test.
        sink.Clear();
        EXPECT_THROW(Registry::Rebuild(width), voltaria::platform::InternalError);
        const std::vector<std::string> expected = {std::string("Can't load ") + name + ".DLL",
                                                   "Can't perform models array initialization!"};
        EXPECT_EQ(sink.Texts(), expected);
    }
}

// FakeLoad is passed as a plain function and can capture nothing, so it records the numbers here.
// A test has to clear the list before it starts.
std::vector<unsigned> g_requested;

// A picture library that has every number except 106.
QImage* FakeLoad(void*, unsigned number) {
    g_requested.push_back(number);
    // Each picture is newly allocated and the test does not free it, so ownership goes along with
    // the pointer.
    return number == 106 ? nullptr : new QImage(4, 2, QImage::Format_ARGB32_Premultiplied);
}

TEST(PictureBlocks, AnIncompleteBlockEndsTheSet) {
    voltmdls::CBasicBmpArray set;
    g_requested.clear();
    // Each start number stands for four pictures in a row, such as 100 to 103. A missing one drops
    // its whole block and ends the walk, even though the pictures from 108 on could have been
    // loaded.
    voltmdls::Registry::Instance().ById(602)->LoadBitmapSet(set, {100, 104, 108}, nullptr, FakeLoad);
    EXPECT_EQ(set.Size(), 1);
    // The block at 104 stopped at its third picture; 108 was never asked for.
    EXPECT_EQ(g_requested, (std::vector<unsigned>{100, 101, 102, 103, 104, 105, 106}));
    // Asking past the last block or past a block's fourth picture gives null, which is how a
    // caller sees that the second block was dropped.
    EXPECT_EQ(set.Get(1, 0), nullptr);
    EXPECT_EQ(set.Get(0, 4), nullptr);
    EXPECT_NE(set.Get(0, 3), nullptr);
}

} // namespace
