// Control profiles: button commands, graph variables, tables without their
// circuit, and the circuit's layout for another screen.
#include "lessonfixture.h"

#include "voltaria/lesson/tblfill.h"

#include <QBuffer>

namespace {

using namespace lessontest;
using voltaria::platform::kScreen1024;
using voltaria::platform::kScreen640;
using voltaria::platform::kScreen800;

// Exercises lesson controls as they are built, stored and read back: button commands, a table's
// link to its circuit, graph variables and point mapping, and a circuit moved to another screen
// width. Tests that concern the file write a document with WriteBytes, patch single bytes, and
// read the result into a second CVL32EDoc, so that what they assert comes from the bytes. Those
// patches start from a control's record, whose field at 49 holds the offset of its data block.
// Reading also rescales to the app's screen, so the screen has to be set before ReadBytes is
// called.
class Controls : public LessonTest {};

// The block is a 4-byte command code, a 4-byte text length, then the text and its NUL. Code 8000
// is 0x1F40, stored low byte first as 40 1F 00 00; a null target has length 0, so 4 + 4 + 0 + 1 =
// 9 bytes.
TEST_F(Controls, GoToFileBlockWithAnEmptyTargetIsNineBytes) {
    CBtnCmdGotoFile cmd(nullptr);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_EQ(cmd.WriteBlock(buffer), 9);
    EXPECT_EQ(bytes, QByteArray("\x40\x1F\0\0\0\0\0\0\0", 9));
}

// The constructor takes the target from the document as it stands at that moment: the title plus
// ".odc" while there is no path, otherwise the path. The path must therefore be set before the
// second button is made.
TEST_F(Controls, NewButtonGoesToItsOwnLesson) {
    CVL32EDoc doc(app);
    doc.title = "Lezione";
    COUT_VW_BtnCtl untitled(&doc);
    EXPECT_EQ(static_cast<CBtnCmdGotoFile&>(*untitled.command).Target(), "Lezione.odc");
    EXPECT_EQ(untitled.buttonStyle, kDefaultButtonStyle);
    doc.path = "/l/Ohm.odc";
    COUT_VW_BtnCtl titled(&doc);
    EXPECT_EQ(static_cast<CBtnCmdGotoFile&>(*titled.command).Target(), "/l/Ohm.odc");
}

TEST_F(Controls, PressingAButtonLeavesThePendingCommand) {
    CVL32EDoc doc(app);
    COUT_VW_BtnCtl go(&doc);
    static_cast<CBtnCmdGotoFile&>(*go.command).SetTarget("BACK");
    ASSERT_TRUE(go.Press(app));
    const auto* pending = dynamic_cast<CBtnCmdGotoFile*>(app.pendingGoto.get());
    ASSERT_NE(pending, nullptr);
    // Press leaves a copy with the app, so the pending command does not depend on the button
    // keeping its own one.
    EXPECT_NE(pending, go.command.get());
    EXPECT_EQ(pending->Target(), "BACK");

    COUT_VW_BtnCtl run(&doc);
    auto cmd = std::make_unique<CBtnCmdRunCircuits>(&run);
    cmd->circuits[0] = 7;
    run.command = std::move(cmd);
    ASSERT_TRUE(run.Press(app));
    const auto* runPending = dynamic_cast<CBtnCmdRunCircuits*>(app.pendingGoto.get());
    ASSERT_NE(runPending, nullptr);
    EXPECT_NE(runPending, run.command.get());
    EXPECT_EQ(runPending->circuits[0], 7);
    EXPECT_EQ(runPending->circuits[1], -1);
    EXPECT_EQ(runPending->owner, &run);
}

TEST_F(Controls, RunCircuitsSlotNamingATableReadsBackEmpty) {
    CVL32EDoc doc(app);
    auto* table = doc.controls.Add(std::make_unique<COUT_VW_TblCtl>(&doc));
    table->SetName("Circuit1");
    auto* button = static_cast<COUT_VW_BtnCtl*>(doc.controls.Add(std::make_unique<COUT_VW_BtnCtl>(&doc)));
    auto cmd = std::make_unique<CBtnCmdRunCircuits>(button);
    cmd->circuits[2] = table->globalId; // not a circuit: stored as zeros
    button->command = std::move(cmd);
    QByteArray bytes = doc.WriteBytes().value();
    // Even a name that happens to be a table's reads as no circuit.
    const qint64 block = U32(bytes, RecordOfKind(bytes, kKindButton) + 49);
    // The block starts with the caption length; 320 bytes of fixed fields are followed by the
    // caption, then the 4-byte command code, and the circuit slots begin after that.
    const qint64 slot = block + 320 + U32(bytes, block) + 4;
    EXPECT_EQ(bytes.mid(slot, 250), QByteArray(250, '\0'));
    // A control named Circuit1 does exist on this page, so it is its kind, not a failed search,
    // that must rule it out.
    bytes.replace(static_cast<int>(slot), 9, QByteArray("Circuit1\0", 9));
    CVL32EDoc copy(app);
    ASSERT_EQ(copy.ReadBytes(bytes, "b.odc"), ReadStatus::Ok);
    const auto* read = dynamic_cast<CBtnCmdRunCircuits*>(
        static_cast<COUT_VW_BtnCtl*>(copy.controls.At(1))->command.get());
    ASSERT_NE(read, nullptr);
    for (int32_t id : read->circuits) {
        EXPECT_EQ(id, -1);
    }
}

TEST_F(Controls, TableWhoseCircuitIsMissingHasNoSourceAndDropsUnknownRows) {
    CVL32EDoc doc(app);
    auto* circuit = static_cast<COUT_VW_CrcCtl*>(doc.controls.Add(std::make_unique<COUT_VW_CrcCtl>(&doc)));
    circuit->SetName("C");
    CCompCell* r = PlaceCell(*circuit->network, 602, VPoint{10, 10});
    CCompCell* l = PlaceCell(*circuit->network, 622, VPoint{100, 10});
    auto* table = static_cast<COUT_VW_TblCtl*>(doc.controls.Add(std::make_unique<COUT_VW_TblCtl>(&doc)));
    table->source = circuit;
    table->rows = {r->CellId(), l->CellId()};
    QByteArray bytes = doc.WriteBytes().value();
    const qint64 block = U32(bytes, RecordOfKind(bytes, kKindTable) + 49);
    ASSERT_EQ(U32(bytes, block + 158), 2u);
    // A row naming a component the circuit does not hold is dropped.
    bytes.replace(static_cast<int>(block + 418), 2, QByteArray("Q\0", 2));
    CVL32EDoc copy(app);
    ASSERT_EQ(copy.ReadBytes(bytes, "t.odc"), ReadStatus::Ok);
    auto* read = static_cast<COUT_VW_TblCtl*>(copy.controls.At(1));
    ASSERT_EQ(read->rows.size(), 1u);
    EXPECT_EQ(read->rows[0], static_cast<COUT_VW_CrcCtl*>(copy.controls.At(0))->network->circuit.CellAt(1)->CellId());
    // A circuit name that is not on the page: no source, no rows.
    bytes.replace(static_cast<int>(block), 2, QByteArray("X\0", 2));
    ASSERT_EQ(copy.ReadBytes(bytes, "t.odc"), ReadStatus::Ok);
    // The second read replaced the document's controls, so the table is fetched again instead of
    // using the pointer from the first read.
    read = static_cast<COUT_VW_TblCtl*>(copy.controls.At(1));
    EXPECT_EQ(read->source, nullptr);
    EXPECT_TRUE(read->rows.empty());
}

// Column formats come from the file: a damaged width must not make the table
// build texts gigabytes long.
TEST_F(Controls, TableColumnsFromHugeFormatsStayWithinTheFormattingLimit) {
    CVL32EDoc doc(app);
    BuildFullLesson(doc);
    auto* table = dynamic_cast<COUT_VW_TblCtl*>(doc.controls.At(3));
    ASSERT_NE(table, nullptr);
    // Three ways to go too far: a width that still fits a 32-bit int, a width of twenty digits
    // that does not fit even 64 bits, and a modest width with 2147483647 decimals.
    table->currentFormat = "1942892530.2";
    table->voltageFormat = "99999999999999999999";
    table->dataFormat = "7.2147483647";
    const auto fill = voltaria::lesson::FillTable(*table, false);
    ASSERT_FALSE(fill.lines.empty());
    for (int width : fill.widths) {
        EXPECT_LE(width, 2 * CCmplx::kFormatMaxWidth + 1);
    }
    for (const auto& line : fill.lines) {
        EXPECT_LT(line.size(), 2048u);
    }
}

TEST_F(Controls, GraphVariablesFromTheModelLibrary) {
    const GrphVarObject current(1, 2, 3, kQuantityCurrent, "Y1: ", "ignored");
    EXPECT_EQ(current.fields.ownerValue, 1);
    EXPECT_EQ(current.fields.circuitId, 2);
    EXPECT_EQ(std::string(current.fields.name).rfind("Y1: ", 0), 0u);
    EXPECT_GT(std::string(current.fields.name).size(), 4u);
    EXPECT_STRNE(current.fields.symbol, "ignored"); // the library's symbol wins
    EXPECT_EQ(static_cast<uint32_t>(current.fields.defaults.colour), 0xC0C0C0u);
    EXPECT_TRUE(sink.Messages().empty());

    GrphVarObject target;
    target.points.resize(3, voltaria::circuit::GraphPoint{5, 5});
    voltaria::circuit::GraphVariable source = current;
    source.points.resize(7, voltaria::circuit::GraphPoint{1, 1});
    // The fields are copied, but of the points just their number: the target goes from 3 points to
    // 7, and the first holds 0, neither the source's 1 nor the target's earlier 5.
    GrphVarObject::CopyVariable(source, target);
    EXPECT_EQ(target.fields.quantityId, kQuantityCurrent);
    ASSERT_EQ(target.points.size(), 7u);
    EXPECT_EQ(target.points[0].x, 0);
}

// With both minima at 0, a point maps to column 10 + x * 50 and row 110 - y * 20, since rows grow
// downwards. The order matters: once x had to be clamped, y keeps its value and the resulting
// pixel is what gets held inside the plot.
TEST_F(Controls, MapPointClampsXBeforeY) {
    CVL32EDoc doc(app);
    COUT_VW_GrphCtl graph(&doc);
    EXPECT_EQ(graph.display[0], 0xFFFFFF);
    EXPECT_EQ(graph.display[3], 2);
    graph.mapping.plot = VRect{10, 10, 210, 110};
    graph.mapping.xMin = 0;
    graph.mapping.xMax = 4;
    graph.mapping.yMin = 0;
    graph.mapping.yMax = 5;
    graph.mapping.xScale = 50;
    graph.mapping.yScale = 20;
    // (5, 7) maps as the point (4, 7): x clamped, y not; the pixel is then
    // held inside the plot.
    const auto p = graph.MapPoint(5, 7);
    EXPECT_EQ(p.x, 10 + 4 * 50);
    EXPECT_EQ(p.y, 10);
    EXPECT_EQ(graph.MapPoint(5, 3).y, 110 - 3 * 20);
    // With x inside its range, y is clamped to the Y maximum.
    EXPECT_EQ(graph.MapPoint(4, 7).y, 110 - 5 * 20);
    // x is clamped to 0, so y stays -3: row 110 + 60 = 170 is below the plot and is held at its
    // bottom, 110.
    EXPECT_EQ(graph.MapPoint(-1, -3).y, 110);
}

// A battery, a resistor and wires between them, laid out for 640 pixels.
class FixResolution : public LessonTest {
protected:
    // The order of adding fixes the indexes the test relies on: battery 0, resistor 1, wires 2 to
    // 5. Two wires join each pair of terminals as an elbow, along the battery terminal's row to
    // the resistor's column and then along that column, so wire ends coincide exactly with
    // terminals before scaling.
    void Build(CVL32EDoc& doc) {
        auto* circuit = static_cast<COUT_VW_CrcCtl*>(doc.controls.Add(std::make_unique<COUT_VW_CrcCtl>(&doc)));
        circuit->SetName("C");
        circuit->rect = VRect{8, 16, 408, 316};
        CElnNetwork& net = *circuit->network;
        CCompCell* battery = PlaceCell(net, 607, VPoint{40, 40}, 3);
        CCompCell* resistor = PlaceCell(net, 602, VPoint{200, 90}, 3);
        const VPoint b0 = battery->draw.points[0], b1 = battery->draw.points[1];
        const VPoint r0 = resistor->draw.points[0], r1 = resistor->draw.points[1];
        const auto wire = [&](VPoint a, VPoint b) {
            auto* w = new CCompCell(600);
            w->MakeUniqueName(net.circuit, false);
            w->MExSetDrawStruct(nullptr, VSize{0, 0}, nullptr, a, CompSetCentre1);
            w->MExSetDrawStruct(nullptr, VSize{0, 0}, nullptr, b, CompSetCentre2);
            net.circuit.Add(w);
        };
        wire(b0, VPoint{r0.x, b0.y});
        wire(VPoint{r0.x, b0.y}, r0);
        wire(b1, VPoint{r1.x, b1.y});
        wire(VPoint{r1.x, b1.y}, r1);
    }
};

TEST_F(FixResolution, CellsFollowTheNewWidthAndStayConnected) {
    CVL32EDoc doc(app);
    Build(doc);
    const QByteArray bytes = doc.WriteBytes().value();
    const CElnNetwork& original = *static_cast<COUT_VW_CrcCtl*>(doc.controls.At(0))->network;
    for (auto screen : {kScreen800, kScreen1024}) {
        // Set before the read, because ReadBytes scales to this screen. The document built for 640
        // stays untouched and is the yardstick for both sizes.
        app.screen = screen;
        CVL32EDoc copy(app);
        ASSERT_EQ(copy.ReadBytes(bytes, "f.odc"), ReadStatus::Ok);
        const auto* circuit = static_cast<COUT_VW_CrcCtl*>(copy.controls.At(0));
        const CElnNetwork& net = *circuit->network;
        ASSERT_EQ(net.circuit.GetSize(), 6);
        using voltaria::lesson::ScaleCoordinate;
        // 408 becomes 510 at 800 pixels and 653 at 1024 (652.8 rounded).
        EXPECT_EQ(circuit->rect.right, ScaleCoordinate(408, 640, screen.width));
        // The first component starts its chain at its scaled first terminal;
        // every wire end is the scaled end.
        const CCompCell* battery = net.circuit.CellAt(0);
        EXPECT_EQ(battery->draw.points[0].x,
                  ScaleCoordinate(original.circuit.CellAt(0)->draw.points[0].x, 640, screen.width));
        for (int i = 2; i < 6; ++i) {
            for (int e = 0; e < 2; ++e) {
                EXPECT_EQ(net.circuit.CellAt(i)->draw.points[e].x,
                          ScaleCoordinate(original.circuit.CellAt(i)->draw.points[e].x, 640,
                                          screen.width));
                EXPECT_EQ(net.circuit.CellAt(i)->draw.points[e].y,
                          ScaleCoordinate(original.circuit.CellAt(i)->draw.points[e].y, 640,
                                          screen.width));
            }
        }
        EXPECT_EQ(battery->Name(), original.circuit.CellAt(0)->Name());
        EXPECT_EQ(battery->CellId(), net.circuit.CellAt(0)->CellId());
        EXPECT_TRUE(sink.Messages().empty());
        // The id counter is back where it was and keeps counting.
        EXPECT_GT(ids.nextGlobalId, 0u);
    }
}

TEST_F(FixResolution, ConnectedComponentsAreLaidOutFromTheSharedPoint) {
    CVL32EDoc doc(app);
    auto* circuit = static_cast<COUT_VW_CrcCtl*>(doc.controls.Add(std::make_unique<COUT_VW_CrcCtl>(&doc)));
    CElnNetwork& net = *circuit->network;
    CCompCell* a = PlaceCell(net, 602, VPoint{40, 40});
    // A second resistor on the first one's second terminal.
    CCompCell* b = PlaceCell(net, 602, a->draw.points[1]);
    ASSERT_EQ(b->draw.points[0].x, a->draw.points[1].x);
    // Called directly, without a file in between. Scaling the two cells separately could part
    // terminals that were one point, so b has to follow wherever a's second terminal ends up.
    circuit->FixResolution(640, 1024);
    EXPECT_EQ(b->draw.points[0].x, a->draw.points[1].x);
    EXPECT_EQ(b->draw.points[0].y, a->draw.points[1].y);
    // 40 * 1024 / 640 = 64: the start of the chain is scaled as it stands.
    EXPECT_EQ(a->draw.points[0].x, 64);
    EXPECT_TRUE(sink.Messages().empty());
}

} // namespace
