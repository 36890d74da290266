// Shorts, grounds, resistors and the variable resistor's slider.
#include "blocks_passive.h"
#include "passive.h"
#include "registry.h"
#include "valuetext.h"

#include "modelcell.h"
#include "testsupport/testenv.h"
#include "voltmdls/mex.h"

#include <QRegion>

#include <cstring>
#include <string>
#include <vector>

namespace {

using modeltest::Bytes;
using modeltest::ModelCell;

using namespace voltmdls;

template <class Block> std::vector<unsigned char> Bytes(const Block& b) {
    const auto* p = reinterpret_cast<const unsigned char*>(&b);
    return std::vector<unsigned char>(p, p + sizeof b);
}

void PutDouble(std::vector<unsigned char>& bytes, size_t offset, double v) {
    std::memcpy(bytes.data() + offset, &v, sizeof v);
}
void PutU32(std::vector<unsigned char>& bytes, size_t offset, uint32_t v) {
    std::memcpy(bytes.data() + offset, &v, sizeof v);
}

// The reset blocks, byte for byte as a lesson file holds them.
TEST(ResistorBlocks, ResetWritesTheFileLayout) {
    // The fields add up without padding: 8 bytes of resistance, 6 of unit text and four colours of
    // 4 bytes make 30. The zero fill supplies the rest of the unit field behind the three letters
    // of "Ohm".
    std::vector<unsigned char> resistor(30, 0);
    PutDouble(resistor, 0, 1.0);
    std::memcpy(resistor.data() + 8, "Ohm", 3);
    // 1 ohm is coded as digits 1 and 0 with exponent -1, since 10 x 0.1 = 1. The third band is
    // therefore the gold of that exponent; the fourth is gold for the other values tested below as
    // well.
    PutU32(resistor, 14, 0x02004080); // brown
    PutU32(resistor, 18, 0x02000000); // black
    PutU32(resistor, 22, 0x0266CCFF); // gold
    PutU32(resistor, 26, 0x0266CCFF); // gold
    ModelCell r(602);
    EXPECT_EQ(r.block, resistor);
    EXPECT_EQ(r.cell.sign, 1);
    EXPECT_EQ(r.cell.draw.flags, kDefaultDisplayFlags);

    // Four doubles, a 32-bit word, a fifth double at 36 and the 6-byte unit at 44 make 50. In a
    // padded struct the fifth double would move to 40 and the comparison would fail.
    std::vector<unsigned char> rheostat(50, 0);
    PutDouble(rheostat, 0, 1.0);
    PutDouble(rheostat, 8, 10.0);
    PutDouble(rheostat, 16, 1.0);
    PutDouble(rheostat, 24, 1.0);
    PutU32(rheostat, 32, 1);
    PutDouble(rheostat, 36, 0.1);
    std::memcpy(rheostat.data() + 44, "Ohm", 3);
    ModelCell v(603);
    EXPECT_EQ(v.block, rheostat);
}

// The coded value is (10 x digit1 + digit2) x 10^exponent. For 4760 the digits round to 48, giving
// 4800; for 999 they round to 100, which is carried to 10 x 10^2 = 1000. 0.47 gets a zero first
// digit and becomes 5 x 0.1 = 0.5, while 0 and -5 end at the smallest code, 1 x 0.01.
TEST(ColourCode, DigitsMultiplierAndCodedValue) {
    struct Case {
        double ohms;
        int digit1, digit2, exponent;
        double coded;
    };
    const Case cases[] = {
        {1.0, 1, 0, -1, 1.0},     {4700.0, 4, 7, 2, 4700.0}, {999.0, 1, 0, 2, 1000.0},
        {0.05, 0, 5, -2, 0.05},   {0.47, 0, 5, -1, 0.5},     {220.0, 2, 2, 1, 220.0},
        {9.99, 1, 0, 0, 10.0},    {4760.0, 4, 8, 2, 4800.0}, {0.01, 0, 1, -2, 0.01},
        {0.0, 0, 1, -2, 0.01},    {-5.0, 0, 1, -2, 0.01},    {1e6, 1, 0, 5, 1e6},
        {33e3, 3, 3, 3, 33e3},    {10.0, 1, 0, 0, 10.0},     {0.1, 1, 0, -2, 0.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ohms);
        const ColourCode code = ComputeColourCode(c.ohms);
        EXPECT_EQ(code.digit1, c.digit1);
        EXPECT_EQ(code.digit2, c.digit2);
        EXPECT_EQ(code.exponent, c.exponent);
        EXPECT_DOUBLE_EQ(code.coded, c.coded);
    }
    // Not a number: no code, black bands, and the value is left as it is.
    const ColourCode none = ComputeColourCode(std::numeric_limits<double>::infinity());
    EXPECT_EQ(BandColour(none.digit1), kBandBlack);
    EXPECT_EQ(none.coded, std::numeric_limits<double>::infinity());
}

TEST(ColourCode, BandColoursOfTheBlock) {
    struct Case {
        double value;
        const char* unit;
        uint32_t bands[3];
    };
    const uint32_t black = 0x02000000, brown = 0x02004080, red = 0x020000FF,
                   yellow = 0x0200FFFF, violet = 0x02FF00FF, gold = 0x0266CCFF,
                   silver = 0x02D6E7E7, white = 0x02FFFFFF, blue = 0x02FF0000;
    // The unit counts before the digits are taken: 4.7 K is 4700 ohms, digits 4 and 7 with
    // exponent 2, hence yellow, violet and red. 9.1 M is 91 x 10^5, hence white, brown and the
    // colour that also stands for the digit 5 in the row for 0.05.
    const Case cases[] = {
        {4.7, "K", {yellow, violet, red}},
        {220, "Ohm", {red, red, brown}},
        {9.99, "Ohm", {brown, black, black}},
        {0.05, "Ohm", {black, 0x0200FF00, silver}},
        {9.1, "M", {white, brown, 0x0200FF00}},
        {1, "M", {brown, black, 0x0200FF00}},
        {0.56, "Ohm", {black, blue, gold}},
        // Exponent 10 has no colour: black.
        {100e9, "Ohm", {brown, black, black}},
    };
    auto* model = dynamic_cast<CResistor*>(Registry::Instance().ById(602));
    ASSERT_NE(model, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " " << c.unit);
        ModelCell r(602);
        r.Data<ResistorData>().resistance = c.value;
        SetUnitField(r.Data<ResistorData>().unit, c.unit);
        model->UpdateColourCode(&r.cell);
        EXPECT_EQ(r.Data<ResistorData>().band[0], c.bands[0]);
        EXPECT_EQ(r.Data<ResistorData>().band[1], c.bands[1]);
        EXPECT_EQ(r.Data<ResistorData>().band[2], c.bands[2]);
        EXPECT_EQ(r.Data<ResistorData>().band[3], gold);
        EXPECT_EQ(r.cell.normDepth, 0);
    }
}

// With the colour-code marker the resistance becomes what the bands say.
TEST(ColourCode, MarkerMakesTheCircuitComputeTheCodedValue) {
    auto* model = dynamic_cast<CResistor*>(Registry::Instance().ById(602));
    ASSERT_NE(model, nullptr);
    struct Case {
        int stateWord;
        double typed;
        const char* unit;
        double stored;
        double ohms;
    };
    // 4.76 K is 4760 ohms, coded as 48 x 10^2 = 4800 and written back in the cell's own unit as
    // 4.8. The normal marker leaves the typed 4760 alone, and 0.003 rises to the smallest code of
    // 0.01.
    const Case cases[] = {
        {kColourCodeMarker, 4760, "Ohm", 4800, 4800},
        {kNormalStateMarker, 4760, "Ohm", 4760, 4760},
        {kColourCodeMarker, 4.76, "K", 4.8, 4800},
        {kColourCodeMarker, 0.003, "Ohm", 0.01, 0.01},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.typed << " " << c.unit << " " << c.stateWord);
        ModelCell r(602);
        r.Data<ResistorData>().resistance = c.typed;
        SetUnitField(r.Data<ResistorData>().unit, c.unit);
        // The view switch recomputes the bands and keeps the state word asked for.
        VSize size{0, 0};
        VPoint p{100, 100};
        MExSetResistorView(c.stateWord, &r.cell, nullptr, nullptr, size, p, CompSetCentre0);
        EXPECT_EQ(r.cell.draw.StateWord(), c.stateWord);
        EXPECT_DOUBLE_EQ(r.Data<ResistorData>().resistance, c.stored);
        // The block stores the value in the cell's unit, so it is converted to ohms before the
        // value is asked for and converted back afterwards: 4.8 K reads as 4800 in between.
        MExNormalData(r.index, &r.cell);
        EXPECT_DOUBLE_EQ(MExGetCompValue(r.index, 700, &r.cell, nullptr).re, c.ohms);
        MExUnNormalData(r.index, &r.cell);
    }
}

TEST(Resistor, ValuesTowardsTheSolverAndItsText) {
    ModelCell r(602);
    r.cell.voltage = CCmplx(3.0, 0.5);
    r.cell.current = CCmplx(0.25, 0.0);
    _strAnlZ anlz;
    const CCmplx one(1.0, 0.0);
    // A freshly reset resistor holds 1 ohm. Ids 700 and 5510 both answer it, while 701 and 702
    // answer the voltage and current kept in the cell itself.
    EXPECT_EQ(MExGetCompValue(r.index, 700, &r.cell, &anlz), one);
    EXPECT_EQ(MExGetCompValue(r.index, 701, &r.cell, &anlz), CCmplx(3.0, 0.5));
    EXPECT_EQ(MExGetCompValue(r.index, 702, &r.cell, &anlz), CCmplx(0.25, 0.0));
    EXPECT_EQ(MExGetCompValue(r.index, 5510, &r.cell, &anlz), one);
    // A graph sweep sets the value whatever id it names.
    MExSetCompValue(r.index, 5510, CCmplx(470.0, 9.0), &r.cell, &anlz);
    // The imaginary 9 is dropped, because the block holds one real resistance. Id 998 names
    // neither voltage nor current and answers the resistance too.
    EXPECT_EQ(MExGetCompValue(r.index, 998, &r.cell, &anlz), CCmplx(470.0, 0.0));
    SetUnitField(r.Data<ResistorData>().unit, "K");
    r.Data<ResistorData>().resistance = 4.7;
    EXPECT_EQ(r.ValStr(), "   4.700 K");
    // 4.700 takes five characters and does not fit a width of 4, so hash signs replace the number
    // instead of a cut value that could be misread; the unit still follows.
    EXPECT_EQ(r.ValStr(4, 3), "#### K");
}

TEST(VariableResistor, NormalisesAllFourValuesByOneUnit) {
    ModelCell v(603);
    SetUnitField(v.Data<VarResistorData>().unit, "K");
    v.Data<VarResistorData>().resistance = 4.0;
    MExNormalData(v.index, &v.cell);
    // The reference points into the cell's own block, so it shows what MExNormalData converted in
    // place. The range, the step and the resistance have to scale together, or the value would no
    // longer lie on its own grid.
    const VarResistorData& b = v.Data<VarResistorData>();
    EXPECT_EQ(b.lower, 1000.0);
    EXPECT_EQ(b.upper, 10000.0);
    EXPECT_EQ(b.step, 1000.0);
    EXPECT_EQ(b.resistance, 4000.0);
    EXPECT_EQ(b.reserved2, 0.1); // read by nothing, converted by nothing
    // Every value id answers the resistance, even the voltage's.
    for (unsigned id : {700u, 701u, 702u, 5510u}) {
        EXPECT_EQ(MExGetCompValue(v.index, id, &v.cell, nullptr), CCmplx(4000.0, 0.0)) << id;
    }
    MExUnNormalData(v.index, &v.cell);
    EXPECT_EQ(v.ValStr(), "   4.000 K");
}

// A block is valid when both ends and the step are above zero and the step is no longer than the
// distance between the ends. From 1 to 10 that distance is 9, so step 9 passes and 9.5 fails. The
// ends may be reversed, as 10 to 1 shows. The row 1, 0, 1 fails on its zero end alone, since its
// step would just fit.
TEST(VariableResistor, DataCheck) {
    struct Case {
        double lower, upper, step;
        int valid;
    };
    const Case cases[] = {
        {1, 10, 1, 1},  {1, 10, 9, 1},   {1, 10, 9.5, 0}, {10, 1, 2, 1}, {1, 10, 0, 0},
        {0, 10, 1, 0},  {1, 0, 1, 0},    {1, 10, -1, 0},  {1, 1.5, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lower << ".." << c.upper << " step " << c.step);
        ModelCell v(603);
        VarResistorData& b = v.Data<VarResistorData>();
        b.lower = c.lower;
        b.upper = c.upper;
        b.step = c.step;
        EXPECT_EQ(MExCheckData(v.index, &v.cell), c.valid);
    }
}

// Kinds 0 and 1 go one step down and up, 2 and 3 go ten, and 5 goes to the given step number. The
// value is first turned into a step, round((value - lower) / step), and the result is lower +
// number x step. In 1 to 10 the value 5 is step 4, so one up is step 5, value 6. The last step n
// is round(|upper - lower| / step), here 9.
TEST(VariableResistor, SliderSteps) {
    struct Case {
        double lower, upper, step, value;
        unsigned kind;
        unsigned position;
        double expected;
    };
    // The result is not limited to the upper end: from 2 in steps of 3 the last step is 3, and 2 +
    // 3 x 3 = 11. Position 0xFFFFFFFF has to be compared as unsigned, because as a signed int it
    // would be -1 and pass a check against n.
    const Case cases[] = {
        {1, 10, 1, 10, 1, 0, 10},   // at the top: no step up
        {1, 10, 1, 5, 3, 0, 10},    // ten up, not above n
        {1, 10, 1, 5, 2, 0, 1},     // ten down, not below 0
        {1, 10, 1, 5, 0, 0, 4},
        {1, 10, 1, 5, 1, 0, 6},
        {1, 10, 1, 1, 0, 0, 1},     // at the bottom: no step down
        {1, 10, 1, 5.4, 4, 0, 5},   // no move, but snapped to the grid
        {1, 10, 1, 5.5, 4, 0, 6},   // halves round up
        {1, 10, 1, 0.2, 1, 0, 2},   // below the range counts as step 0
        {1, 10, 1, 5, 5, 9, 10},    // to step 9
        {1, 10, 1, 5, 5, 10, 5},    // step 10 is beyond n = 9: stays
        {1, 10, 1, 5, 5, 0xFFFFFFFFu, 5},
        {1, 10, 1, 5, 77, 0, 5},    // unknown kind: no move
        {2, 10, 3, 2, 1, 0, 5},     // n = 8/3 rounds to 3
        {2, 10, 3, 2, 3, 0, 11},    // 3 steps of 3 from 2: past the end
        {10, 1, 1, 10, 1, 0, 11},   // the range is read as its length
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lower << ".." << c.upper << "/" << c.step << " at "
                                        << c.value << " kind " << c.kind);
        ModelCell v(603);
        VarResistorData& b = v.Data<VarResistorData>();
        b.lower = c.lower;
        b.upper = c.upper;
        b.step = c.step;
        b.resistance = c.value;
        MExChangeValue(v.index, &v.cell, c.kind, c.position);
        EXPECT_DOUBLE_EQ(b.resistance, c.expected);
    }
}

TEST(VariableResistor, NoStepMovesAnUncheckedBlock) {
    // The number of steps is a quotient by the step, so none of these gives a usable grid. NaN
    // compares false with everything: a check for step <= 0 would let it through, while requiring
    // step > 0 rejects all three.
    for (double step : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
        ModelCell v(603);
        v.Data<VarResistorData>().step = step;
        v.Data<VarResistorData>().resistance = 5.0;
        for (unsigned kind = 0; kind <= 5; ++kind) {
            MExChangeValue(v.index, &v.cell, kind, 3);
            MExSetCompValue(v.index, 5516, CCmplx(50, 50), &v.cell, nullptr);
        }
        // Compared exactly, because with such a step not even the snapping to the grid may touch
        // the value, whether by a step or by a drag.
        EXPECT_EQ(v.Data<VarResistorData>().resistance, 5.0) << step;
    }
}

// The model comes from the registry and is asked directly for pictures and positions, while the
// cell v is driven through the exports. Its block starts as 1 to 10 in steps of 1, which gives the
// nine steps the drag tests divide by. Call Lay before anything that depends on where the picture
// is.
class Slider : public testsupport::RecordingTest {
protected:
    void SetUp() override {
        model = dynamic_cast<CResistor_Var*>(Registry::Instance().ById(603));
        ASSERT_NE(model, nullptr);
    }
    // Lays the picture at (100, 50), 100 x 40 lying or 40 x 100 standing:
    // the margin u is 10 pixels.
    void Lay(int orientation, int presentation = 2) {
        v.cell.draw.orientation = orientation;
        v.cell.draw.presentation = presentation;
        v.cell.draw.bmpRect =
            orientation % 2 == 0 ? VRect{100, 50, 200, 90} : VRect{100, 50, 140, 150};
        // kIntMax marks the point as unset. Without this, a knob position stored earlier in a test
        // could outlive the new layout and replace the one computed from the value.
        v.cell.draw.points[3] = {kIntMax, kIntMax};
    }
    QSize KnobSize() const {
        const QImage* knob = model->Knob(v.cell.draw.presentation, v.cell.draw.orientation);
        return knob ? knob->deviceIndependentSize().toSize() : QSize(0, 0);
    }
    // The mouse position travels in the complex argument, x as the real and y as the imaginary
    // part, under the slider id 5516. The result is the resistance the block holds afterwards.
    double Drag(double x, double y) {
        MExSetCompValue(v.index, 5516, CCmplx(x, y), &v.cell, nullptr);
        return v.Data<VarResistorData>().resistance;
    }

    CResistor_Var* model = nullptr;
    ModelCell v{603};
};

TEST_F(Slider, DragAlongALyingComponent) {
    Lay(0);
    const int kw = KnobSize().width();
    // The mouse x that puts the centre of the knob at the lower end: left edge 100, margin 10 and
    // half the knob. The travel is the picture's 100 pixels less both margins and the knob's own
    // width.
    const int s = 100 + kw / 2 + 10;
    const int travel = 80 - kw;
    ASSERT_GT(travel, 0);
    EXPECT_EQ(Drag(s + 1000, 0), 10.0);       // beyond the end: the upper end exactly
    EXPECT_EQ(Drag(s - 1000, 0), 1.0);
    EXPECT_EQ(Drag(s + travel, 0), 10.0);
    EXPECT_EQ(Drag(s, 0), 1.0);
    // Half way is 4.5 steps: rounds up to 5.
    EXPECT_EQ(Drag(s + travel / 2.0, 0), 6.0);
    EXPECT_EQ(Drag(s + travel * (3.4 / 9.0), 0), 4.0);
    // The y of the mouse does not matter.
    EXPECT_EQ(Drag(s + travel * (3.4 / 9.0), -500), 4.0);
}

TEST_F(Slider, DragAlongAStandingComponentRisesUpwards) {
    Lay(1);
    const int kh = KnobSize().height();
    // Pixel rows count downwards, so the lower end sits at the bottom edge, 150 less the margin
    // and half the knob, and a smaller y means a larger value. At 6.6 of the 9 steps the drag
    // rounds to step 7, value 8.
    const int s = 150 - kh / 2 - 10;
    const int travel = 80 - kh;
    ASSERT_GT(travel, 0);
    EXPECT_EQ(Drag(0, s), 1.0);
    EXPECT_EQ(Drag(0, s - travel), 10.0);
    EXPECT_EQ(Drag(0, -1000), 10.0);
    EXPECT_EQ(Drag(0, 1000), 1.0);
    EXPECT_EQ(Drag(0, s - travel * (6.6 / 9.0)), 8.0);
}

TEST_F(Slider, DragIsLimitedToTheRange) {
    Lay(0);
    // 1..10 in steps of 2: the grid's last step (11) lies past the upper end.
    v.Data<VarResistorData>().step = 2;
    // 9 / 2 = 4.5 steps round up to 5, and 1 + 5 x 2 = 11 is cut back to 10. MExChangeValue does
    // not cut this way, as the row ending at 11 in SliderSteps shows.
    EXPECT_EQ(Drag(10000, 0), 10.0);
    // Only the slider id drags.
    v.Data<VarResistorData>().resistance = 3.0;
    MExSetCompValue(v.index, 5510, CCmplx(10000, 0), &v.cell, nullptr);
    EXPECT_EQ(v.Data<VarResistorData>().resistance, 3.0);
}

TEST_F(Slider, NoTravelOnAPictureTooSmall) {
    Lay(0);
    // A picture of 5 by 5 leaves the knob no room to move, so the mouse position cannot be turned
    // into a fraction of the travel. The value has to stay, however far to the right the mouse is.
    v.cell.draw.bmpRect = {0, 0, 5, 5};
    v.Data<VarResistorData>().resistance = 3.0;
    EXPECT_EQ(Drag(1000, 0), 3.0);
}

TEST_F(Slider, KnobAndArrowRectangles) {
    // The step arrows exist in every picture library; their size is the art's.
    const QImage* upLying = model->Arrow(false, true);
    const QImage* upStanding = model->Arrow(true, true);
    ASSERT_NE(upLying, nullptr);
    ASSERT_NE(upStanding, nullptr);
    const int aw = upLying->deviceIndependentSize().toSize().width();
    const int ah = upLying->deviceIndependentSize().toSize().height();
    const int sw = upStanding->deviceIndependentSize().toSize().width();
    const int sh = upStanding->deviceIndependentSize().toSize().height();
    ASSERT_GT(aw * ah * sw * sh, 0);

    Lay(0);
    v.Data<VarResistorData>().resistance = 10.0;
    // Parameter 10704 fills three rectangles of left, top, right and bottom: the knob, the step-up
    // arrow and the step-down arrow. The return value is 0 even then, so the answer has to be read
    // from the array.
    int32_t r[12] = {};
    EXPECT_EQ(MExGetModelParam(v.index, 10704, &v.cell, r), 0);
    const QSize knob = KnobSize();
    // Not yet drawn: the knob where the value puts it, at the end of its travel.
    const int knobX = 100 + 10 + (80 - knob.width());
    EXPECT_EQ(std::vector<int32_t>(r, r + 4),
              (std::vector<int32_t>{knobX, 50, knobX + knob.width(), 50 + knob.height()}));
    // Lying: one step up at the top-right corner, one down at the top-left.
    EXPECT_EQ(std::vector<int32_t>(r + 4, r + 12),
              (std::vector<int32_t>{200 - aw, 50, 200, 50 + ah, 100, 50, 100 + aw, 50 + ah}));

    // The position the last drawing stored wins.
    CResistor_Var::StoreKnobPosition(v.cell.draw, {120, 60});
    EXPECT_EQ(MExGetModelParam(v.index, 10704, &v.cell, r), 0);
    EXPECT_EQ(r[0], 120);
    EXPECT_EQ(r[1], 60);
    EXPECT_EQ(r[2], 120 + knob.width());

    // Standing: up at the top-left corner, down at the bottom-left.
    Lay(3);
    EXPECT_EQ(MExGetModelParam(v.index, 10704, &v.cell, r), 0);
    EXPECT_EQ(std::vector<int32_t>(r + 4, r + 12),
              (std::vector<int32_t>{100, 50, 100 + sw, 50 + sh, 100, 150 - sh, 100 + sw, 150}));
}

TEST_F(Slider, KnobSizeParameters) {
    for (int orientation = 0; orientation < 4; ++orientation) {
        Lay(orientation, 2);
        // The icon knob of the lie: 1027 lying, 1028 standing.
        const QImage* knob = model->Knob(1, orientation % 2);
        const QSize size = knob ? knob->deviceIndependentSize().toSize() : QSize(0, 0);
        EXPECT_EQ(MExGetModelParam(v.index, 10701, &v.cell, nullptr), size.width());
        EXPECT_EQ(MExGetModelParam(v.index, 10702, &v.cell, nullptr), size.height());
    }
    // Without a cell or an array the answer is 0. The number of connection points, 10703, belongs
    // to the model and needs no cell.
    EXPECT_EQ(MExGetModelParam(v.index, 10701, nullptr, nullptr), 0);
    EXPECT_EQ(MExGetModelParam(v.index, 10704, &v.cell, nullptr), 0);
    EXPECT_EQ(MExGetModelParam(v.index, 10703, nullptr, nullptr), 2);
    EXPECT_EQ(MExGetModelParam(v.index, 10705, &v.cell, nullptr), 0);
}

TEST_F(Slider, KnobPositionFollowsTheValue) {
    struct Case {
        int orientation;
        double value;
    };
    for (const Case c : {Case{0, 1.0}, Case{0, 5.5}, Case{2, 10.0}, Case{1, 1.0}, Case{3, 5.5},
                         Case{1, 10.0}}) {
        SCOPED_TRACE(testing::Message() << c.orientation << " " << c.value);
        Lay(c.orientation);
        v.Data<VarResistorData>().resistance = c.value;
        const QSize knob = KnobSize();
        // The knob follows the value itself and not the grid: 5.5 gives phi = 0.5, between two
        // steps, and is not snapped first.
        const double phi = (c.value - 1.0) / 9.0;
        const VPoint at = model->KnobPosition(v.cell.draw, v.Data<VarResistorData>());
        if (c.orientation % 2 == 0) {
            EXPECT_EQ(at.x, static_cast<int>(100 + 10 + (80 - knob.width()) * phi));
            EXPECT_EQ(at.y, 50);
        } else {
            EXPECT_EQ(at.x, 100);
            // At value 10 this is 140 - (80 - height) - height = 60, ten pixels below the top
            // edge. The whole sum is truncated once; truncating its parts could shift it by a
            // pixel.
            EXPECT_EQ(at.y,
                      static_cast<int>(150 - 10 - (80 - knob.height()) * phi - knob.height()));
        }
    }
}

// Shorts and grounds

bool SameLayout(const _str_DRAWCOMP& a, const _str_DRAWCOMP& b) {
    return a.orientation == b.orientation &&
           std::memcmp(&a.cellRect, &b.cellRect, sizeof(VRect)) == 0 &&
           std::memcmp(&a.bmpRect, &b.bmpRect, sizeof(VRect)) == 0 &&
           std::memcmp(&a.labelRect, &b.labelRect, sizeof(VRect)) == 0 &&
           std::memcmp(a.points, b.points, sizeof a.points) == 0;
}

class ShortLayout : public testsupport::RecordingTest {
protected:
    // Mode 1 sets the first end and a following mode 0 or 2 the second, so the calls build on what
    // draw already holds. For mode 4, p is a distance and not a position.
    void Set(VPoint p, int mode) {
        VSize size{0, 0};
        MExSetDrawStruct(index, nullptr, nullptr, &draw, size, p, static_cast<CompSet>(mode));
    }
    int index = MExGetModelIDX(600);
    _str_DRAWCOMP draw;
};

TEST_F(ShortLayout, EndsOrientationAndBox) {
    struct Case {
        VPoint first;
        VPoint second;
        int mode;
        int orientation;
        VPoint a, b; // ends afterwards
    };
    // Mode 0 puts the end with the smaller x first, and for equal x the one with the smaller y:
    // (30, 60) stays ahead of (70, 10) although it lies lower. Orientation 0 is level, 1 upright
    // and 4 slanted.
    const Case cases[] = {
        {{50, 20}, {10, 20}, 0, 0, {10, 20}, {50, 20}}, // reordered: left end first
        {{50, 20}, {10, 20}, 2, 0, {50, 20}, {10, 20}}, // finish keeps the order
        {{30, 60}, {30, 10}, 0, 1, {30, 10}, {30, 60}},
        {{30, 60}, {30, 10}, 2, 1, {30, 60}, {30, 10}},
        {{30, 60}, {70, 10}, 0, 4, {30, 60}, {70, 10}},
        {{70, 10}, {30, 60}, 0, 4, {30, 60}, {70, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " to " << c.second.x << ","
                                        << c.second.y);
        draw = _str_DRAWCOMP{};
        Set(c.first, 1);
        EXPECT_EQ(draw.points[0].x, c.first.x);
        EXPECT_EQ(draw.cellRect.left, c.first.x);
        EXPECT_EQ(draw.cellRect.bottom, c.first.y);
        Set(c.second, c.mode);
        EXPECT_EQ(draw.orientation, c.orientation);
        EXPECT_EQ(draw.points[0].x, c.a.x);
        EXPECT_EQ(draw.points[0].y, c.a.y);
        EXPECT_EQ(draw.points[1].x, c.b.x);
        EXPECT_EQ(draw.points[1].y, c.b.y);
        const int left = std::min(c.a.x, c.b.x), right = std::max(c.a.x, c.b.x);
        const int top = std::min(c.a.y, c.b.y), bottom = std::max(c.a.y, c.b.y);
        // The margin gives even a level or upright line a box with an area: the ends (10, 20) and
        // (50, 20) yield 8, 18, 52, 22 instead of a height of zero.
        EXPECT_EQ(draw.cellRect.left, left - 2);
        EXPECT_EQ(draw.cellRect.top, top - 2);
        EXPECT_EQ(draw.cellRect.right, right + 2);
        EXPECT_EQ(draw.cellRect.bottom, bottom + 2);
        // The line itself lies 2 pixels inside the box.
        EXPECT_EQ(draw.bmpRect.left, left);
        EXPECT_EQ(draw.bmpRect.bottom, bottom);
        EXPECT_EQ(draw.points[2].x, kIntMax);
        EXPECT_EQ(draw.points[3].y, kIntMax);
    }
}

TEST_F(ShortLayout, MoveKeepAndOtherModes) {
    Set({10, 20}, 1);
    Set({50, 20}, 0);
    const _str_DRAWCOMP placed = draw;
    Set({5, -3}, 4);
    EXPECT_EQ(draw.points[0].x, 15);
    EXPECT_EQ(draw.points[0].y, 17);
    EXPECT_EQ(draw.points[1].x, 55);
    EXPECT_EQ(draw.cellRect.left, placed.cellRect.left + 5);
    EXPECT_EQ(draw.cellRect.bottom, placed.cellRect.bottom - 3);
    EXPECT_EQ(draw.bmpRect.right, placed.bmpRect.right + 5);
    EXPECT_EQ(draw.orientation, 0);
    const _str_DRAWCOMP moved = draw;
    for (int mode : {3, 5, 6, 7, 8, 10, 11, 42}) {
        Set({300, 300}, mode);
        EXPECT_TRUE(SameLayout(draw, moved)) << mode;
    }
}

TEST_F(ShortLayout, HitRegionIsABandAlongTheLine) {
    CCompCellCore cell;
    cell.modelId = 600;
    cell.modelIdx = index;
    VSize size{0, 0};
    VPoint a{10, 60}, b{10, 10};
    MExSetDrawStruct(index, nullptr, nullptr, &cell.draw, size, a, static_cast<CompSet>(1));
    MExSetDrawStruct(index, nullptr, nullptr, &cell.draw, size, b, CompSetCentre0);
    ASSERT_EQ(cell.draw.points[0].y, 10);
    QRegion region;
    MExSetCompRgn(index, &cell, &region);
    // From (8, 8) across to (12, 8), down to (12, 62) and back to (8, 62).
    EXPECT_EQ(region.boundingRect(), QRect(QPoint(8, 8), QPoint(11, 61)));
    // A region leaves out the pixels on its right and bottom outline, so the band from 8 to 12
    // covers x from 8 to 11.
    EXPECT_TRUE(region.contains(QPoint(10, 35)));
    EXPECT_TRUE(region.contains(QPoint(8, 8)));
    EXPECT_FALSE(region.contains(QPoint(13, 35)));
    EXPECT_FALSE(region.contains(QPoint(10, 63)));
}

TEST(GroundLayout, OneTerminalAtTheMiddleOfTheNamedSide) {
    const int index = MExGetModelIDX(601);
    struct Case {
        int orientation;
        VPoint terminal;
    };
    const Case cases[] = {{0, {84, 100}}, {1, {100, 108}}, {2, {116, 100}}, {3, {100, 92}}};
    QFont font("DejaVu Sans", 7);
    char label[] = "g1";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation);
        _str_DRAWCOMP draw;
        draw.presentation = 2;
        draw.orientation = c.orientation;
        draw.label = label;
        // Presentation and orientation select the picture, so both are set before this call.
        // Taking the expected terminal from its size keeps the test independent of the artwork.
        const QImage* picture = MExGetBmp(index, &draw);
        ASSERT_NE(picture, nullptr);
        const QSize size = picture->deviceIndependentSize().toSize();
        VSize none{0, 0};
        VPoint centre{100, 100};
        MExSetDrawStruct(index, nullptr, &font, &draw, none, centre, CompSetCentre0);
        const VRect& b = draw.bmpRect;
        ASSERT_EQ(b.right - b.left, size.width());
        // The terminal sits on the left edge for orientation 0, the bottom for 1, the right for 2
        // and the top for 3. Right is one past the last pixel, as right - left equals the width.
        const VPoint expected = c.orientation == 0   ? VPoint{b.left, b.top + size.height() / 2}
                                : c.orientation == 1 ? VPoint{b.left + size.width() / 2, b.bottom}
                                : c.orientation == 2 ? VPoint{b.right, b.top + size.height() / 2}
                                                     : VPoint{b.left + size.width() / 2, b.top};
        EXPECT_EQ(draw.points[0].x, expected.x);
        EXPECT_EQ(draw.points[0].y, expected.y);
        for (int i = 1; i < 4; ++i) {
            EXPECT_EQ(draw.points[i].x, kIntMax) << i;
        }
        // No label: the cell is the picture.
        EXPECT_EQ(std::memcmp(&draw.cellRect, &draw.bmpRect, sizeof(VRect)), 0);
        EXPECT_EQ(draw.labelRect.right, draw.labelRect.left);
    }
}

} // namespace
