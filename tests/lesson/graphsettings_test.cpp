// Graph settings in the lesson file: kept through a save and a read, absent
// (and the file as before) when a graph has none, invisible to a reader that
// follows the format, and a damaged block costs only its graph its settings.
#include "lessonfixture.h"

#include "voltaria/lesson/graphsettings.h"

#include <cmath>
#include <cstring>
#include <functional>

namespace {

using namespace lessontest;

// Build must run before SetUp(doc), because SetUp dereferences what it finds under the names G and
// C. The written bytes are then reached through GraphRecord, which finds the graph's record, and
// BlockAt, which follows that record to the settings block.
class GraphSettings : public testsupport::RecordingTest {
protected:
    // Two circuits of two resistors; a graph sweeping C.R and recording the
    // current of C.R1.
    void Build(CVL32EDoc& d) {
        // The names differ in one letter, so a single patched byte can move a curve from circuit C
        // to D, which the lesson also holds.
        for (const char* name : {"C", "D"}) {
            auto circuit = std::make_unique<COUT_VW_CrcCtl>(&d);
            circuit->SetName(name);
            circuit->rect = name[0] == 'C' ? VRect{10, 10, 300, 200} : VRect{310, 10, 600, 200};
            PlaceCell(*circuit->network, 602, VPoint{40, 40});
            PlaceCell(*circuit->network, 602, VPoint{120, 40});
            d.controls.Add(std::move(circuit));
        }
        auto graph = std::make_unique<COUT_VW_GrphCtl>(&d);
        graph->SetName("G");
        graph->rect = VRect{10, 210, 300, 400};
        d.controls.Add(std::move(graph));
    }
    COUT_VW_CrcCtl& Circuit(CVL32EDoc& d, const char* name) {
        return *static_cast<COUT_VW_CrcCtl*>(d.controls.FindByName(name));
    }
    COUT_VW_GrphCtl& Graph(CVL32EDoc& d) {
        return *static_cast<COUT_VW_GrphCtl*>(d.controls.FindByName("G"));
    }
    // Taking a document makes this a separate function from the framework's parameterless SetUp,
    // so it does not run by itself. A test calls it after Build, or leaves it out to get a graph
    // without settings.
    void SetUp(CVL32EDoc& d) {
        COUT_VW_GrphCtl& g = Graph(d);
        COUT_VW_CrcCtl& c = Circuit(d, "C");
        g.InitSettings();
        g.hasSettings = true;
        g.title = "Corrente \xE8 variabile";
        GrphVarObject::Fill(g.x, -1, c.globalId, c.network->circuit.CellAt(0)->CellId(), 5510, {},
                            {});
        // From 0 to 50 in steps of 5 is ten steps. The damage cases change one number of this
        // sweep: a step of 1e-4, for example, would ask for 500000 steps.
        g.x.fields.defaults.start = 0;
        g.x.fields.defaults.end = 50;
        g.x.fields.defaults.step = 5;
        g.x.fields.defaults.colour = 0;
        g.xVariableSet = 1;
        GrphVarObject::Fill(g.y[1], -1, c.globalId, c.network->circuit.CellAt(1)->CellId(), 5501,
                            {}, {});
        g.y[1].fields.defaults.colour = 0x123456;
        g.mapping.plot = COUT_VW_GrphCtl::DefaultPlotArea(g.rect);
        g.mapping.xMin = 0;
        g.mapping.xMax = 50;
        g.yAuto = true;
        g.Remap();
    }
    QByteArray Bytes(CVL32EDoc& d) { return d.WriteBytes().value_or(QByteArray()); }
    qint64 GraphRecord(const QByteArray& b) { return RecordOfKind(b, kKindGraph); }
    // The record stores the block's file offset as 32 bits, four bytes after the tag. The file
    // must have a graph record, since GraphRecord gives -1 otherwise and the sum would point
    // elsewhere.
    qint64 BlockAt(const QByteArray& b) {
        return U32(b, GraphRecord(b) + voltaria::lesson::kGraphRecordTagAt + 4);
    }

    TestApp app;
    TestShell shell;
};

TEST_F(GraphSettings, SurviveASaveAndARead) {
    CVL32EDoc doc(app, &shell);
    Build(doc);
    SetUp(doc);
    const QByteArray bytes = Bytes(doc);
    CVL32EDoc again(app, &shell);
    ASSERT_EQ(again.ReadBytes(bytes, "g.odc", false), ReadStatus::Ok) << again.LastReadError();
    EXPECT_TRUE(again.readNotes.empty());
    const COUT_VW_GrphCtl& g = Graph(again);
    EXPECT_TRUE(g.hasSettings);
    EXPECT_EQ(g.title, "Corrente \xE8 variabile");
    EXPECT_EQ(g.xVariableSet, 1);
    // The expected ids come from the document just read, not from the one written, since the
    // settings must refer to objects of their own lesson.
    EXPECT_EQ(g.x.fields.circuitId, Circuit(again, "C").globalId);
    EXPECT_EQ(g.x.fields.componentId, Circuit(again, "C").network->circuit.CellAt(0)->CellId());
    EXPECT_EQ(g.x.fields.quantityId, 5510);
    EXPECT_EQ(g.x.fields.defaults.step, 5.0);
    EXPECT_EQ(g.y[0].fields.circuitId, -1);
    EXPECT_EQ(g.y[1].fields.componentId, Circuit(again, "C").network->circuit.CellAt(1)->CellId());
    EXPECT_EQ(g.y[1].fields.quantityId, 5501);
    EXPECT_EQ(g.y[1].fields.defaults.colour, 0x123456u);
    EXPECT_EQ(g.mapping.plot.left, Graph(doc).mapping.plot.left);
    EXPECT_EQ(g.mapping.plot.bottom, Graph(doc).mapping.plot.bottom);
    EXPECT_EQ(g.mapping.xMax, 50.0);
    EXPECT_FALSE(g.xAuto);
    EXPECT_TRUE(g.yAuto);
    // Writing the read lesson again must give identical bytes, which also covers stored values not
    // compared one by one above.
    EXPECT_EQ(Bytes(again), bytes);
}

TEST_F(GraphSettings, ALessonWithoutThemIsWrittenAsBefore) {
    CVL32EDoc doc(app, &shell);
    Build(doc);
    const QByteArray bytes = Bytes(doc);
    const qint64 record = GraphRecord(bytes);
    EXPECT_EQ(bytes.mid(static_cast<int>(record + 65), 256), QByteArray(256, '\0'));
    // The model list has 4 bytes per entry and must be the last thing in the file: with 3 entries,
    // the file ends 12 bytes after the list's offset.
    EXPECT_EQ(bytes.size(), U32(bytes, kHdrModelsOffset) + 4 * U16(bytes, kHdrModelsCount));
}

// A reader that follows the file format reads only what the header and the
// records point at and ignores reserved bytes: with those bytes cleared and
// the file cut after its model bar list, a lesson with settings is byte for
// byte the same lesson without them.
TEST_F(GraphSettings, AreInvisibleToAReaderOfTheFormat) {
    CVL32EDoc doc(app, &shell);
    Build(doc);
    SetUp(doc);
    QByteArray withSettings = Bytes(doc);
    Graph(doc).Unset();
    const QByteArray without = Bytes(doc);
    ASSERT_GT(withSettings.size(), without.size());
    const qint64 record = GraphRecord(withSettings);
    for (int k = 65; k < kRecordSize; ++k) {
        withSettings[static_cast<int>(record + k)] = '\0';
    }
    withSettings.truncate(static_cast<int>(U32(withSettings, kHdrModelsOffset) +
                                           4 * U16(withSettings, kHdrModelsCount)));
    EXPECT_EQ(withSettings, without);
}

struct Damage {
    const char* what;
    std::function<void(QByteArray&, qint64 block)> apply;
};

// Copies the eight bytes in the machine's own order, which agrees with the low-byte-first Set32 on
// a little-endian machine. memcpy also copes with unaligned offsets such as 75.
void SetF64(QByteArray& b, qint64 at, double v) {
    std::memcpy(b.data() + at, &v, sizeof v);
}

TEST_F(GraphSettings, ADamagedBlockCostsOnlyItsGraphItsSettings) {
    // Offsets count from the block's start: sweep start at 59, step at 75, curves from 83 at 55
    // bytes each, so curve 1 is at 138 and its quantity at 185. Copying the value at 248 over the
    // one at 256 makes the plot's left and right edges equal. With X running from 0 to 50, a
    // minimum of 80 inverts the range and a maximum of 0 empties it.
    const std::vector<Damage> damages = {
        {"another version", [](QByteArray& b, qint64 at) { Set16(b, at, 2); }},
        {"a title longer than the block",
         [](QByteArray& b, qint64 at) { Set32(b, at + 296, 400); }},
        {"a block outside the file",
         [this](QByteArray& b, qint64) { Set32(b, GraphRecord(b) + 69, 0x7FFFFFF0); }},
        {"a step of 0", [](QByteArray& b, qint64 at) { SetF64(b, at + 75, 0.0); }},
        {"a step of the wrong sign", [](QByteArray& b, qint64 at) { SetF64(b, at + 75, -5.0); }},
        {"a start that is not a number",
         [](QByteArray& b, qint64 at) { SetF64(b, at + 59, std::nan("")); }},
        {"more points than a run allows",
         [](QByteArray& b, qint64 at) { SetF64(b, at + 75, 1e-4); }},
        {"an X plot range without width",
         [](QByteArray& b, qint64 at) { SetF64(b, at + 272, 0.0); }},
        {"an inverted X plot range", [](QByteArray& b, qint64 at) { SetF64(b, at + 264, 80.0); }},
        {"an infinite X plot range",
         [](QByteArray& b, qint64 at) { SetF64(b, at + 272, INFINITY); }},
        {"a component that is not there",
         [](QByteArray& b, qint64 at) { b[static_cast<int>(at + 29)] = 'Z'; }},
        {"a curve of another circuit",
         [](QByteArray& b, qint64 at) { b[static_cast<int>(at + 83 + 55)] = 'D'; }},
        {"an unknown quantity", [](QByteArray& b, qint64 at) { Set32(b, at + 83 + 55 + 47, 777); }},
        {"an empty plot rectangle",
         [](QByteArray& b, qint64 at) { Set32(b, at + 256, U32(b, at + 248)); }},
    };
    CVL32EDoc doc(app, &shell);
    Build(doc);
    SetUp(doc);
    const QByteArray good = Bytes(doc);
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        QByteArray bytes = good;
        d.apply(bytes, BlockAt(bytes));
        CVL32EDoc read(app, &shell);
        ASSERT_EQ(read.ReadBytes(bytes, "g.odc", false), ReadStatus::Ok) << read.LastReadError();
        const COUT_VW_GrphCtl& g = Graph(read);
        EXPECT_FALSE(g.hasSettings);
        // Curve 1 must be cleared even where the damage lies elsewhere in the block: settings are
        // dropped as a whole, not field by field.
        EXPECT_EQ(g.y[1].fields.circuitId, -1);
        // Stops here on a wrong count, because the next line reads the first note.
        ASSERT_EQ(read.readNotes.size(), 1u);
        EXPECT_NE(read.readNotes[0].find("graph \"G\""), std::string::npos) << read.readNotes[0];
        // The rest of the lesson is all there.
        EXPECT_EQ(read.controls.GetCount(), 3);
    }
}

// Whatever a value is, its plot point lies inside the plot rectangle.
TEST_F(GraphSettings, PlotPointsStayInsideThePlot) {
    voltaria::circuit::PointMapping m;
    m.plot = VRect{10, 10, 210, 110};
    m.xMax = 4;
    m.yMax = 5;
    m.UpdateScales();
    // Converting 1e300 to an integer pixel unbounded would overflow, and NaN fails every ordered
    // comparison, so a plain clamp can let it through. The loops try all 64 pairs.
    const double values[] = {0.0, 2.0, -1e300, 1e300, INFINITY, -INFINITY, std::nan(""), 1e6};
    for (double x : values) {
        for (double y : values) {
            const auto p = m.Map(x, y);
            EXPECT_TRUE(p.x >= 10 && p.x <= 210 && p.y >= 10 && p.y <= 110) << x << ", " << y;
        }
    }
    // The middle of both ranges falls in the middle of the plot: 10 + 2 * 200 / 4 = 110 across,
    // and 110 - 2.5 * 100 / 5 = 60 down.
    EXPECT_EQ(m.Map(2, 2.5).x, 110);
    EXPECT_EQ(m.Map(2, 2.5).y, 60);
}

} // namespace
