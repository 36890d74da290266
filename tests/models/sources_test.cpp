// Current sources, batteries and suppliers: values towards the network, value
// texts, capacity units and the battery's discharge.
#include "blocks_sources.h"
#include "registry.h"
#include "sources.h"
#include "valuetext.h"

#include "modelcell.h"
#include "testsupport/testenv.h"
#include "voltmdls/mex.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using modeltest::Bytes;
using modeltest::ModelCell;

using namespace voltmdls;

// The bytes are copied, not assigned through a cast pointer, because the offset need not be
// aligned for T, as with the int at 50 below. T also fixes how many bytes are written, so an int
// field needs its type spelled out. Nothing checks the range: offset plus size must fit the
// vector.
template <class T> void Put(std::vector<unsigned char>& bytes, size_t offset, T v) {
    std::memcpy(bytes.data() + offset, &v, sizeof v);
}

// A reset block is compared as a whole byte image, so a moved field, a changed unit width or a
// stray byte after a unit text fails here. The current source takes 8 + 8 + 6 + 6 + 4 = 32 bytes.
TEST(SourceBlocks, ResetWritesTheFileLayout) {
    std::vector<unsigned char> current(32, 0);
    Put(current, 0, 1.0);
    Put(current, 8, 1e11);
    std::memcpy(current.data() + 16, "A", 1);
    std::memcpy(current.data() + 22, "Ohm", 3);
    Put<int32_t>(current, 28, 1);
    ModelCell j(606);
    EXPECT_EQ(j.block, current);
    EXPECT_EQ(j.cell.draw.StateWord(), 0); // untouched

    // Four doubles, three unit texts of six bytes and an int make 54 bytes. The int sits at 50,
    // which is no multiple of four, so the block must stay packed: normal alignment would move it
    // to 52 and lengthen the block.
    std::vector<unsigned char> voltage(54, 0);
    Put(voltage, 0, 1.0);
    Put(voltage, 8, 1e-11);
    Put(voltage, 16, 1e11);
    Put(voltage, 24, 1e11);
    std::memcpy(voltage.data() + 32, "V", 1);
    std::memcpy(voltage.data() + 38, "Ohm", 3);
    std::memcpy(voltage.data() + 44, "Ah", 2);
    Put<int32_t>(voltage, 50, 1);
    // Battery and supplier share one block layout and one set of defaults.
    for (unsigned id : {607u, 627u}) {
        ModelCell e(id);
        EXPECT_EQ(e.block, voltage) << id;
        EXPECT_EQ(e.cell.draw.StateWord(), kNormalStateMarker) << id;
        EXPECT_EQ(e.cell.sign, 1);
        EXPECT_EQ(e.cell.draw.flags, kDefaultDisplayFlags);
    }
}

// Id 700 answers the resistance, 701 the signed voltage, 702 the signed current and 998 the size
// without its sign. 999 depends on the kind: 2 A times 5 Ohm gives 10 for the current source, 9 V
// over 3 Ohm gives 3 for the others. The parameter ids 5511 and 5513 read as zero here.
TEST(SourceValues, TowardsTheNetwork) {
    struct Case {
        unsigned modelId;
        double value;       // J or E
        double resistance;
        int sign;
        unsigned valueId;
        double expected;
    };
    const Case cases[] = {
        {606, 2.0, 5.0, 1, 700, 5.0},   {606, 2.0, 5.0, 1, 701, 0.0},
        {606, 2.0, 5.0, -1, 702, -2.0}, {606, 2.0, 5.0, -1, 998, 2.0},
        {606, 2.0, 5.0, 1, 999, 10.0},  {606, 2.0, 5.0, 1, 5511, 0.0},
        {607, 9.0, 3.0, 1, 700, 3.0},   {607, 9.0, 3.0, -1, 701, -9.0},
        {607, 9.0, 3.0, 1, 702, 0.0},   {607, 9.0, 3.0, -1, 998, 9.0},
        {607, 9.0, 3.0, 1, 999, 3.0},   {607, 9.0, 3.0, 1, 5513, 0.0},
        {627, 9.0, 3.0, -1, 701, -9.0}, {627, 9.0, 3.0, 1, 999, 3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.modelId << " id " << c.valueId << " sign " << c.sign);
        // Both block types begin with the value and then the resistance, each a double, so raw
        // offsets 0 and 8 let one table serve all three models.
        ModelCell m(c.modelId);
        *reinterpret_cast<double*>(m.block.data()) = c.value;
        *reinterpret_cast<double*>(m.block.data() + 8) = c.resistance;
        m.cell.sign = c.sign;
        EXPECT_EQ(m.Value(c.valueId), CCmplx(c.expected, 0.0));
    }
}

// Ideal is stored as an extreme number, not as zero or infinity: 1e-11 Ohm in series for a voltage
// source, 1e11 Ohm for a current source. The text leaves the resistance out while the ideal field
// is set.
TEST(SourceValues, NewVoltageSourceIsIdeal) {
    ModelCell e(607);
    EXPECT_EQ(e.ValStr(), "   1.000 V");
    EXPECT_EQ(e.Value(700), CCmplx(1e-11, 0.0));
    ModelCell j(606);
    EXPECT_EQ(j.ValStr(), "   1.000 A");
    EXPECT_EQ(j.Value(700), CCmplx(1e11, 0.0));
}

// Normalising rewrites the stored number in base units, 20 mA becoming 0.02 A, and the reverse
// call restores 20. Value is read between the two, while the number is in amperes. The sign is
// applied in the answer, so a reversed part keeps a positive stored current.
TEST(SourceValues, CurrentInMilliampsAndItsPolarity) {
    ModelCell j(606);
    j.Data<CurrentSourceData>().current = 20.0;
    SetUnitField(j.Data<CurrentSourceData>().currentUnit, "mA");
    MExNormalData(j.index, &j.cell);
    EXPECT_EQ(j.Data<CurrentSourceData>().current, 0.02);
    j.cell.sign = -1;
    EXPECT_EQ(j.Value(702), CCmplx(-0.02, 0.0));
    MExUnNormalData(j.index, &j.cell);
    EXPECT_EQ(j.Data<CurrentSourceData>().current, 20.0);
    EXPECT_EQ(j.ValStr(), "  20.000 mA");
}

// The current source takes 5511 for its value and 5512 for its resistance, the voltage sources
// 5513 and 5514. Other ids leave the defaults alone, even 700, which can be read but not set.
TEST(SourceValues, SetByTheirOwnParameterIds) {
    struct Case {
        unsigned modelId;
        unsigned id;
        double value, resistance;
    };
    const Case cases[] = {
        {606, 5511, 7.0, 1e11},  {606, 5512, 1.0, 7.0},   {606, 5513, 1.0, 1e11},
        {606, 700, 1.0, 1e11},   {607, 5513, 7.0, 1e-11}, {607, 5514, 1.0, 7.0},
        {607, 5511, 1.0, 1e-11}, {627, 5513, 7.0, 1e-11}, {627, 5514, 1.0, 7.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.modelId << " id " << c.id);
        ModelCell m(c.modelId);
        // The imaginary 3.0 must vanish: the real part alone is stored.
        MExSetCompValue(m.index, c.id, CCmplx(7.0, 3.0), &m.cell, &m.anlz);
        EXPECT_EQ(*reinterpret_cast<double*>(m.block.data()), c.value);
        EXPECT_EQ(*reinterpret_cast<double*>(m.block.data() + 8), c.resistance);
    }
}

// Once the ideal field is cleared, exactly 1e11 prints as the single character \x9C. One less,
// 99999999999, counts as an ordinary number, is too wide for the eight places and turns into hash
// signs.
TEST(SourceTexts, CurrentSourceShowsItsResistanceUnlessIdeal) {
    struct Case {
        double resistance;
        const char* unit;
        int ideal;
        std::string text;
    };
    const Case cases[] = {
        {1e11, "Ohm", 1, "   1.000 A"},
        {1e11, "Ohm", 0, "   1.000 A \x9C Ohm"},
        {2.5, "K", 0, "   1.000 A    2.500 K"},
        {99999999999.0, "Ohm", 0, "   1.000 A ######## Ohm"},
    };
    for (const Case& c : cases) {
        ModelCell j(606);
        CurrentSourceData& b = j.Data<CurrentSourceData>();
        b.resistance = c.resistance;
        SetUnitField(b.resistanceUnit, c.unit);
        b.ideal = c.ideal;
        EXPECT_EQ(j.ValStr(), c.text) << c.resistance;
    }
}

// Bit 0x20000 shows the resistance and 0x80000 the capacity, but a set ideal field hides both. The
// supplier ignores the capacity bit. A resistance of 0 or 1e-11 reads "0 Ohm", and a capacity of
// 1e11 prints \x9C without its unit.
TEST(SourceTexts, BatteryAndSupplierByTheirFlags) {
    struct Case {
        double resistance;
        double capacity;
        const char* capacityUnit;
        int ideal;
        uint32_t flags;
        std::string battery;
        std::string supplier;
    };
    const uint32_t both = 0x20000 | 0x80000;
    const Case cases[] = {
        {0.5, 2.0, "Ah", 1, both, "   4.500 V", "   4.500 V"},
        {0.5, 2.0, "Ah", 0, both, "   4.500 V    0.500 Ohm    2.000 Ah", "   4.500 V    0.500 Ohm"},
        {0.5, 2.0, "Ah", 0, 0x20000, "   4.500 V    0.500 Ohm", "   4.500 V    0.500 Ohm"},
        {0.5, 500.0, "mAh", 0, 0x80000, "   4.500 V  500.000 mAh", "   4.500 V"},
        {0.5, 2.0, "Ah", 0, 0, "   4.500 V", "   4.500 V"},
        {1e-11, 1e11, "Ah", 0, both, "   4.500 V 0 Ohm \x9C", "   4.500 V 0 Ohm"},
        {0.0, 2.0, "Ah", 0, 0x20000, "   4.500 V 0 Ohm", "   4.500 V 0 Ohm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "R " << c.resistance << " flags " << std::hex << c.flags);
        for (unsigned id : {607u, 627u}) {
            ModelCell e(id);
            VoltageSourceData& b = e.Data<VoltageSourceData>();
            b.voltage = 4.5;
            b.resistance = c.resistance;
            b.capacity = c.capacity;
            // An empty battery shows 0.000 V, so the charge is filled along with the capacity to
            // keep 4.5 V in the text.
            b.charge = c.capacity;
            SetUnitField(b.capacityUnit, c.capacityUnit);
            b.ideal = c.ideal;
            e.cell.draw.flags = c.flags;
            EXPECT_EQ(e.ValStr(), id == 607 ? c.battery : c.supplier) << id;
        }
    }
}

// Parameter 5520 formats the remaining charge in eight places with three decimals. The unlimited
// charge of 1e11 becomes a bare \x9C, with neither padding nor unit, while zero is printed like
// any other number.
TEST(SourceTexts, ResidualCharge) {
    struct Case {
        double charge;
        const char* unit;
        std::string text;
    };
    const Case cases[] = {
        {1e11, "Ah", "\x9C"},
        {0.75, "Ah", "   0.750 Ah"},
        {250, "mAh", " 250.000 mAh"},
        {0, "Ah", "   0.000 Ah"},
    };
    for (unsigned id : {607u, 627u}) {
        for (const Case& c : cases) {
            ModelCell e(id);
            e.Data<VoltageSourceData>().charge = c.charge;
            SetUnitField(e.Data<VoltageSourceData>().capacityUnit, c.unit);
            char text[kValueTextMax];
            MExGetParamStr(e.index, 5520, 8, 3, "", text, &e.cell);
            EXPECT_EQ(std::string(text), c.text) << id << " " << c.charge;
        }
    }
}

// Both numbers must be above zero. The bound is strict but has no margin, so the 1e-11 Ohm of an
// ideal voltage source still passes.
TEST(SourceChecks, ValueAndInternalResistanceMustBePositive) {
    struct Case {
        double value, resistance;
        int valid;
    };
    const Case cases[] = {{1, 1, 1},    {0, 1, 0},  {1, 0, 0},
                          {-4.5, 1, 0}, {1, -1, 0}, {1e-9, 1e-11, 1}};
    for (unsigned id : {606u, 607u, 627u}) {
        for (const Case& c : cases) {
            ModelCell m(id);
            *reinterpret_cast<double*>(m.block.data()) = c.value;
            *reinterpret_cast<double*>(m.block.data() + 8) = c.resistance;
            EXPECT_EQ(MExCheckData(m.index, &m.cell), c.valid)
                << id << " " << c.value << " " << c.resistance;
        }
    }
}

TEST(BatteryCapacity, MilliampHoursTurnIntoAmpereHoursForGood) {
    ModelCell e(607);
    VoltageSourceData& b = e.Data<VoltageSourceData>();
    b.capacity = 500;
    b.charge = 400;
    SetUnitField(b.capacityUnit, "mAh");
    b.voltage = 1500;
    SetUnitField(b.voltageUnit, "mV");
    MExNormalData(e.index, &e.cell);
    EXPECT_EQ(b.capacity, 0.5);
    EXPECT_EQ(b.charge, 0.4);
    EXPECT_EQ(b.voltage, 1.5);
    EXPECT_STREQ(b.capacityUnit, "Ah");
    MExUnNormalData(e.index, &e.cell);
    EXPECT_EQ(b.capacity, 0.5);
    EXPECT_EQ(b.charge, 0.4);
    EXPECT_EQ(b.voltage, 1500.0);
    EXPECT_STREQ(b.capacityUnit, "Ah");
}

// The figures make each step easy to follow: 2 A over a time step of 0.25 takes 0.5 from a charge
// of 1.0, so two steps empty the battery. The ideal field has to be cleared, since an ideal
// battery does not discharge. If the model is not found, the fatal assertion keeps the test body
// from running.
class Battery : public testsupport::RecordingTest {
protected:
    void SetUp() override {
        model = dynamic_cast<CVoltage_DC*>(Registry::Instance().ById(607));
        ASSERT_NE(model, nullptr);
        VoltageSourceData& b = e.Data<VoltageSourceData>();
        b.voltage = 4.5;
        b.resistance = 1.0;
        b.capacity = 1.0;
        b.charge = 1.0;
        b.ideal = 0;
        e.cell.current = CCmplx(2.0, 0.0);
        e.anlz.ticking = 1;
        e.anlz.timeStep = 0.25;
    }
    double Charge() { return e.Data<VoltageSourceData>().charge; }

    CVoltage_DC* model = nullptr;
    ModelCell e{607};
};

// The changed mark is raised by the step that reaches zero, when the voltage drops out of the
// network, and not by the step before it. The normalising depth must be back at zero afterwards.
TEST_F(Battery, RunsDownOnTheTimerAndEmpties) {
    EXPECT_TRUE(model->DischargeStep(&e.cell, &e.anlz));
    EXPECT_EQ(Charge(), 0.5);
    EXPECT_EQ(e.anlz.changed, 0);
    EXPECT_EQ(e.Value(701), CCmplx(4.5, 0.0));
    EXPECT_TRUE(model->DischargeStep(&e.cell, &e.anlz));
    EXPECT_EQ(Charge(), 0.0);
    EXPECT_EQ(e.anlz.changed, 1);
    EXPECT_EQ(e.cell.normDepth, 0);
    // Empty: no EMF, and no further discharge.
    EXPECT_EQ(e.Value(701), CCmplx(0.0, 0.0));
    EXPECT_EQ(e.Value(998), CCmplx(0.0, 0.0));
    EXPECT_EQ(e.Value(999), CCmplx(0.0, 0.0));
    // The last figure is the capacity, which stays at 1.000 Ah although the charge is gone.
    EXPECT_EQ(e.ValStr(), "   0.000 V    1.000 Ohm    1.000 Ah");
    // Cleared by hand, so that a further step on the empty battery can be seen not to raise it
    // again.
    e.anlz.changed = 0;
    EXPECT_TRUE(model->DischargeStep(&e.cell, &e.anlz));
    EXPECT_EQ(Charge(), 0.0);
    EXPECT_EQ(e.anlz.changed, 0);
}

// The result does not tell whether charge was used: a battery that is ideal or not ticking still
// answers true with its charge untouched. False comes with the capacity bit 0x80000 cleared, and a
// repeated call answers the same.
TEST_F(Battery, StaysWhenNotTickingIdealOrNotShowingItsCharge) {
    e.anlz.ticking = 0;
    EXPECT_TRUE(model->DischargeStep(&e.cell, &e.anlz));
    EXPECT_EQ(Charge(), 1.0);

    e.anlz.ticking = 1;
    e.Data<VoltageSourceData>().ideal = 1;
    EXPECT_TRUE(model->DischargeStep(&e.cell, &e.anlz));
    EXPECT_EQ(Charge(), 1.0);

    e.Data<VoltageSourceData>().ideal = 0;
    e.cell.draw.flags &= ~0x80000u;
    EXPECT_FALSE(model->DischargeStep(&e.cell, &e.anlz));
    EXPECT_FALSE(model->DischargeStep(&e.cell, &e.anlz));
    EXPECT_EQ(Charge(), 1.0);
    EXPECT_EQ(e.anlz.changed, 0);
}

TEST_F(Battery, DischargesInAmpereHoursWhateverItsUnits) {
    VoltageSourceData& b = e.Data<VoltageSourceData>();
    b.capacity = 1000;
    b.charge = 1000;
    SetUnitField(b.capacityUnit, "mAh");
    e.cell.current = CCmplx(0.4, 0.0); // 0.1 Ah a tick
    EXPECT_TRUE(model->DischargeStep(&e.cell, &e.anlz));
    EXPECT_STREQ(b.capacityUnit, "Ah");
    EXPECT_DOUBLE_EQ(b.charge, 0.9);
    EXPECT_EQ(b.capacity, 1.0);
}

// A negative current turns the subtraction round: 1.0 + 2 x 0.25 = 1.5. The charge may pass the
// capacity of 1.0.
TEST_F(Battery, CurrentIntoThePositiveTerminalCharges) {
    e.cell.current = CCmplx(-2.0, 0.0);
    EXPECT_TRUE(model->DischargeStep(&e.cell, &e.anlz));
    EXPECT_EQ(Charge(), 1.5);
}

// The supplier is the same class under another id, so the refusal depends on the model and not on
// the type. Its charge keeps the default 1e11 even with a current flowing and the clock ticking.
TEST_F(Battery, SupplierNeverRunsDown) {
    auto* supplier = dynamic_cast<CVoltage_DC*>(Registry::Instance().ById(627));
    ASSERT_NE(supplier, nullptr);
    ModelCell s(627);
    s.Data<VoltageSourceData>().ideal = 0;
    s.cell.current = CCmplx(5.0, 0.0);
    s.anlz.ticking = 1;
    EXPECT_FALSE(supplier->DischargeStep(&s.cell, &s.anlz));
    EXPECT_EQ(s.Data<VoltageSourceData>().charge, 1e11);
}

} // namespace
