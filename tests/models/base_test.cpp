// Default behaviour of every model operation and the value texts.
#include "cmpmdl.h"
#include "registry.h"
#include "valuetext.h"

#include "testsupport/testenv.h"
#include "voltmdls/mex.h"

#include <string>

namespace {

using voltmdls::FormatValue;

// The number is right-aligned in its field. One that needs more characters than the width allows
// becomes a row of hashes as wide as the field: 999.5 with one decimal fills five columns exactly,
// while 1000 would need six for "1000.0" and gives "#####".
TEST(ValueText, FixedFieldWithHashesWhenTooWide) {
    struct Case {
        double value;
        int width;
        int precision;
        const char* text;
    };
    const Case cases[] = {
        {3.14159, 8, 3, "   3.142"},
        {123456789, 8, 3, "########"},
        {1.5, 4, 3, "####"},   // width - 2 < precision
        {7.6, 2, 0, "  8"},    // too narrow: "%3.0Lf", width 3
        {7.6, 1, 0, "#"},      // width - 2 < precision wins first
        {-2.25, 7, 2, "  -2.25"},
        {999.5, 5, 1, "999.5"},
        {1000, 5, 1, "#####"},
        {0.0123, 7, 4, " 0.0123"},
        {5, 0, 0, ""},
        // What rounds to zero is never printed as -0.
        {-0.001, 5, 2, " 0.00"},
        {-0.004, 6, 2, "  0.00"},
        {-0.0, 4, 1, " 0.0"},
        {-0.006, 5, 2, "-0.01"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatValue(c.value, c.width, c.precision), c.text)
            << c.value << " " << c.width << "." << c.precision;
    }
    // Absurd widths never overflow a caller's buffer.
    EXPECT_EQ(FormatValue(1.0, 100000, 2).size(), static_cast<size_t>(voltmdls::kValueTextMax - 1));
}

class BaseModel : public testsupport::RecordingTest {
protected:
    // A short: its model overrides nothing that these tests reach.
    CCompCellCore cell;
    // The MEx functions take a model index, not a model id, so the ids are translated once for
    // every test.
    int shortIndex = MExGetModelIDX(600);
    int groundIndex = MExGetModelIDX(601);
};

TEST_F(BaseModel, NeutralAnswers) {
    _strAnlZ anlz;
    for (int index : {shortIndex, groundIndex}) {
        // A model that overrides nothing gives the same 1 + 1i for source, impedance and measured
        // quantities alike, so a caller can't tell from the value that an id was not handled.
        for (unsigned valueId : {700u, 701u, 702u, 998u, 999u, 5501u}) {
            const CCmplx v = MExGetCompValue(index, valueId, &cell, &anlz);
            EXPECT_EQ(v.re, 1.0);
            EXPECT_EQ(v.im, 1.0);
        }
        EXPECT_EQ(MExCheckData(index, &cell), 1);
        EXPECT_EQ(MExEditData(index, VRect{}, &cell, nullptr, nullptr), 1);
        EXPECT_EQ(MExRtBtnEditData(index, VRect{}, &cell, nullptr, nullptr), 1);
        EXPECT_EQ(MExGetModelParam(index, 10701, &cell, nullptr), 0);
        char text[voltmdls::kValueTextMax];
        // The fixed text ignores the width: it is 19 characters long although 8 are asked for, so
        // a caller must size its buffer for kValueTextMax and not for the width.
        MExGetValStr(index, 8, 2, text, &cell);
        EXPECT_STREQ(text, "Data not supported!");
    }
    // The controlled pseudo model combines nothing: the base answer.
    CCompCellCore a, b, n;
    const CCmplx z = MExCalcConnection(MExGetModelIDX(703), '+', &n, &a, &b, &anlz);
    EXPECT_EQ(z.re, 0.0);
    EXPECT_EQ(z.im, 0.0);
    EXPECT_TRUE(sink.Messages().empty());
}

TEST_F(BaseModel, ResetDataSetsSignAndFlagsOnly) {
    cell.sign = -1;
    cell.draw.flags = 0;
    // A depth of 2 is planted here to show that a reset doesn't end a normalisation that is still
    // open.
    cell.normDepth = 2;
    MExResetData(groundIndex, &cell);
    EXPECT_EQ(cell.sign, 1);
    EXPECT_EQ(cell.draw.flags, 0x03FF063Fu);
    EXPECT_EQ(cell.normDepth, 2);
}

TEST_F(BaseModel, NormalisationDepthIsNestedAndNeverNegative) {
    MExNormalData(shortIndex, &cell);
    MExNormalData(shortIndex, &cell);
    EXPECT_EQ(cell.normDepth, 2);
    MExUnNormalData(shortIndex, &cell);
    EXPECT_EQ(cell.normDepth, 1);
    MExUnNormalData(shortIndex, &cell);
    // One call more than there were normalisations: the depth goes 2, 1, 0 and stays at 0, so the
    // next normalisation starts from a clean count.
    MExUnNormalData(shortIndex, &cell);
    EXPECT_EQ(cell.normDepth, 0);
}

TEST_F(BaseModel, ParamStrForMeasuredQuantities) {
    struct Case {
        unsigned contextId;
        CCmplx current;
        CCmplx voltage;
        const char* unit;
        std::string text;
    };
    // The ids select current (5501), voltage (5502) and power (5503). The stored value is in base
    // units and is scaled to the unit asked for, so 0.0123 A reads 12.30 in mA. From the size of
    // 2e11 on, in the real or the imaginary part, one sign replaces both number and unit.
    const Case cases[] = {
        {5501, {0.0123, 0}, {}, "mA", "   12.30 mA"},
        {5501, {0.0123, 0}, {}, "A", "    0.01 A"},
        {5502, {}, {2e11, 0}, "V", "\x9C"},
        {5502, {}, {1.5, 3e11}, "V", "\x9C"},
        {5502, {}, {-4.5, 0}, "mV", "-4500.00 mV"},
        // Power is the complex product of current and voltage.
        {5503, {2, 1}, {3, 0}, "W", "    6.00 W"},
        {5503, {0, 1}, {0, 1}, "W", "   -1.00 W"},
        {5503, {0.002, 0}, {3, 0}, "mW", "    6.00 mW"},
    };
    for (const Case& c : cases) {
        cell.current = c.current;
        cell.voltage = c.voltage;
        // The buffer is emptied for each case, so a call that writes nothing can't pass with the
        // text of the case before.
        char buffer[voltmdls::kValueTextMax] = "";
        MExGetParamStr(shortIndex, c.contextId, 8, 2, c.unit, buffer, &cell);
        EXPECT_EQ(std::string(buffer), c.text) << c.contextId << " " << c.unit;
    }
}

TEST_F(BaseModel, ParamStrForDataConnectionPointsAndOthers) {
    char buffer[voltmdls::kValueTextMax];
    MExGetParamStr(shortIndex, 5500, 8, 2, "V", buffer, &cell);
    EXPECT_STREQ(buffer, "Data not supported!");
    MExGetParamStr(groundIndex, 10703, 4, 0, "V", buffer, &cell);
    EXPECT_STREQ(buffer, "   1");
    // A known text is planted because an id the base doesn't handle must leave the caller's buffer
    // as it was, neither emptied nor filled with an error text.
    std::strcpy(buffer, "kept");
    MExGetParamStr(shortIndex, 5507, 8, 2, "V", buffer, &cell);
    EXPECT_STREQ(buffer, "kept");
}

TEST_F(BaseModel, PictureOfTheSelectedSetAndOrientation) {
    const int resistor = MExGetModelIDX(602);
    _str_DRAWCOMP draw;
    draw.presentation = 1;
    const QImage* icon = MExGetBmp(resistor, &draw);
    draw.presentation = 2;
    const QImage* symbol = MExGetBmp(resistor, &draw);
    ASSERT_NE(icon, nullptr);
    ASSERT_NE(symbol, nullptr);
    EXPECT_NE(icon, symbol);
    // The pointers themselves are compared: both functions hand out the same picture object, not
    // two equal copies.
    EXPECT_EQ(MExGetBmpHandle(resistor, &draw, nullptr), symbol);
    EXPECT_EQ(MExGetBmpArrSize(resistor, &draw), 1);

    // These are the nearest values outside the valid orientations 0 to 3. They give a null
    // picture, so callers have to test the result before drawing.
    for (int orientation : {-1, 4}) {
        draw.orientation = orientation;
        EXPECT_EQ(MExGetBmp(resistor, &draw), nullptr) << orientation;
    }
    // The orientation is made valid again first, so that the null below can only come from the
    // frame number.
    draw.orientation = 0;
    draw.frame2 = 1;
    EXPECT_EQ(MExGetBmp(resistor, &draw), nullptr);
}

} // namespace
