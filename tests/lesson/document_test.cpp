// The lesson file: round trips, the reading rules and damaged files.
#include "lessonfixture.h"

#include "voltaria/lesson/lessonstrings.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

#include <cstdlib>
#include <fstream>

namespace {

using namespace lessontest;
using voltaria::platform::kScreen1024;
using voltaria::platform::kScreen640;
using voltaria::platform::kScreen800;
using voltaria::platform::ScreenSize;

// Pins down the lesson format and the rules applied while reading it. A document is built in
// memory, serialised and either inspected at fixed offsets or read into a second document,
// sometimes after a few bytes were patched. Reading does more than copy fields: it resolves stored
// names and ids to objects of the new document, moves texts to the front, rescales to the app's
// screen, and adds a restriction that is not in the file. The app's state at the time of the read
// therefore matters, and tests set its screen or test mode before calling ReadBytes.
class Document : public LessonTest {};

// Kinds in page order, which after a read differs from the order of the records in the file.
std::vector<int32_t> Kinds(const CVL32EDoc& doc) {
    std::vector<int32_t> kinds;
    for (const COUT_VW_Control* c : doc.controls.Controls()) {
        kinds.push_back(c->kind);
    }
    return kinds;
}

TEST_F(Document, FullLessonReadsBackAndWritesTheSameBytes) {
    CVL32EDoc doc(app);
    BuildFullLesson(doc);
    const QByteArray first = Bytes(doc);

    CVL32EDoc copy(app);
    ASSERT_EQ(copy.ReadBytes(first, "full.odc"), ReadStatus::Ok) << copy.LastReadError();
    EXPECT_TRUE(sink.Messages().empty());
    // Comparing two serialisations covers fields the checks below do not name; those checks then
    // show that the values also mean the right thing in memory.
    const QByteArray second = Bytes(copy);
    ASSERT_EQ(second.size(), first.size());
    EXPECT_TRUE(second == first);

    // What the bytes mean once read.
    EXPECT_EQ(Kinds(copy), (std::vector<int32_t>{kKindText, kKindCircuit, kKindCircuit, kKindTable,
                                                 kKindButton, kKindButton, kKindGraph}));
    const auto* text = dynamic_cast<COUT_VW_TxtCtl*>(copy.controls.At(0));
    ASSERT_NE(text, nullptr);
    // The accented letters are single bytes, 0xB7 and 0xF2, so the text is held in its 8-bit
    // encoding and not as UTF-8.
    EXPECT_EQ(text->text, "Legge di Ohm: V = R \xB7 I, perci\xF2");
    EXPECT_EQ(text->style, kTextShapeEllipse);
    EXPECT_EQ(text->layoutFlags, kTextRightToLeft);
    EXPECT_EQ(text->font.italic, 1);
    const auto* circuit = dynamic_cast<COUT_VW_CrcCtl*>(copy.controls.At(1));
    ASSERT_NE(circuit, nullptr);
    EXPECT_EQ(circuit->network->circuit.GetSize(), static_cast<int>(app.modelIds.size()));
    EXPECT_EQ(circuit->network->anlz.accumulatedTime, 42);
    EXPECT_EQ(circuit->network->anlz.timeStep, 0.25);
    EXPECT_EQ(circuit->locked, 1);
    EXPECT_EQ(circuit->colourCode, kColourCodeMarker);
    const auto* table = dynamic_cast<COUT_VW_TblCtl*>(copy.controls.At(3));
    ASSERT_NE(table, nullptr);
    // The pointer must lead to the copy's own circuit: the file holds the circuit's name, and
    // reading looks it up among the new controls.
    EXPECT_EQ(table->source, circuit);
    // Half the components, rounded up: 5 models would give 3 rows.
    EXPECT_EQ(table->rows.size(), (app.modelIds.size() + 1) / 2);
    EXPECT_EQ(table->voltageFormat, "12345678901234");
    EXPECT_EQ(table->currentUnit, "mA");
    const auto* go = dynamic_cast<COUT_VW_BtnCtl*>(copy.controls.At(4));
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->buttonStyle, kDefaultButtonStyle);
    EXPECT_EQ(go->buttonExStyle, 0x200);
    const auto* target = dynamic_cast<CBtnCmdGotoFile*>(go->command.get());
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->Target(), "ROOT\\Cap2\\Lez3.odc");
    const auto* run =
        dynamic_cast<CBtnCmdRunCircuits*>(dynamic_cast<COUT_VW_BtnCtl*>(copy.controls.At(5))->command.get());
    ASSERT_NE(run, nullptr);
    // Ids belong to one document in memory, so slots are compared with the ids of the circuits
    // just read. Slots without a circuit hold -1.
    EXPECT_EQ(run->circuits[0], circuit->globalId);
    EXPECT_EQ(run->circuits[3], copy.controls.At(2)->globalId);
    EXPECT_EQ(run->circuits[1], -1);
    // The graph found "Circuit1" and takes its time as X.
    const auto* graph = dynamic_cast<COUT_VW_GrphCtl*>(copy.controls.At(6));
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->xVariableSet, 1);
    EXPECT_EQ(graph->x.fields.circuitId, circuit->globalId);
    EXPECT_EQ(graph->x.fields.quantityId, kQuantityTime);
    EXPECT_EQ(static_cast<uint32_t>(graph->x.fields.defaults.colour), 0u);
    // A graph over time is not swept: its curves grow with the ticks.
    EXPECT_TRUE(graph->IsTimeCurve());
    EXPECT_EQ(copy.GraphsSweptBy(circuit->globalId).size(), 0u);
    EXPECT_EQ(copy.controls.RelatedControls(*circuit).size(), 2u);

    // The last entry was not in the file, which stores three commands; reading adds it because no
    // student test is running.
    EXPECT_EQ(copy.restrictions.restrictedCommands,
              (std::vector<uint32_t>{57635, 57634, 32771, kCmdBackToTeacher}));
    // In memory these are positions in the app's model list, while the file holds the model ids
    // found at those positions. Their order is kept.
    EXPECT_EQ(copy.restrictions.allowedModels, (std::vector<uint32_t>{2, 0, 1}));
    EXPECT_EQ(copy.restrictions.headerValue, 0x12345678);
    EXPECT_EQ(copy.restrictions.storedPosition.x, 10);
    EXPECT_EQ(copy.restrictions.readOnlyMark, 0);
    EXPECT_EQ(copy.valueWidth, 9);
    EXPECT_EQ(copy.scroll.x, 100);
    EXPECT_EQ(copy.CircuitsNotBare(), 1);
}

TEST_F(Document, LayoutOfTheHeaderAndTheLists) {
    CVL32EDoc doc(app);
    BuildFullLesson(doc);
    const QByteArray bytes = Bytes(doc);
    EXPECT_EQ(U32(bytes, 0), 636u);
    EXPECT_EQ(U32(bytes, 4), 8415u);
    EXPECT_EQ(bytes.mid(8, 4), QByteArray("\x01\x00I\xFF", 4));
    // These three stretches of the header must be written as zeros. The last one, 391 + 245 = 636,
    // runs up to the end of the header.
    EXPECT_EQ(bytes.mid(12, 64), QByteArray(64, '\0'));
    EXPECT_EQ(bytes.mid(111, 256), QByteArray(256, '\0'));
    EXPECT_EQ(bytes.mid(391, 245), QByteArray(245, '\0'));
    EXPECT_EQ(U32(bytes, kHdrDesignW), 640u);
    EXPECT_EQ(U32(bytes, kHdrDesignH), 480u);
    // The back-to-teacher command is never stored.
    ASSERT_EQ(U16(bytes, kHdrRestrictCount), 3);
    const qint64 restrict = U32(bytes, kHdrRestrictOffset);
    EXPECT_EQ(U32(bytes, restrict), 57635u);
    EXPECT_EQ(U32(bytes, restrict + 8), 32771u);
    // The model bar stores ids, after the restricted list, at the end.
    ASSERT_EQ(U16(bytes, kHdrModelsCount), 3);
    const qint64 models = U32(bytes, kHdrModelsOffset);
    // Three restricted commands of 4 bytes each lie between the two lists, hence 12.
    EXPECT_EQ(models, restrict + 12);
    // The first allowed model is position 2, so the id at that position opens the stored list.
    EXPECT_EQ(U32(bytes, models), app.modelIds[2]);
    // Three 4-byte ids end the file, with no padding after them.
    EXPECT_EQ(bytes.size(), models + 12);
    // Circuits come first in the file although a text leads the page.
    EXPECT_EQ(U32(bytes, RecordAt(bytes, 0)), 2002u);
    EXPECT_EQ(U32(bytes, RecordAt(bytes, 1)), 2002u);
    EXPECT_EQ(U32(bytes, RecordAt(bytes, 2)), 2001u);
    // The first data block starts right after the header; a circuit's record
    // points at its header, after its cells block.
    const qint64 circuitRecord = RecordAt(bytes, 0);
    const qint64 circuitHeader = U32(bytes, circuitRecord + 49);
    // The cells block is written first and starts where the 636-byte header ends; the circuit's
    // own block follows and points back at it. Its offset can thus be filled in when the block is
    // written.
    EXPECT_EQ(U32(bytes, circuitHeader + 4), 636u);
    EXPECT_GT(circuitHeader, 636);
    // A graph has no block: its size is 0.
    const qint64 graph = RecordOfKind(bytes, kKindGraph);
    EXPECT_EQ(U32(bytes, graph + 53), 0u);
    // A control without a block still gets an offset, the place where its data would have begun.
    // As the graph is the last control, that is the end of the data, where the record table
    // starts.
    EXPECT_EQ(U32(bytes, graph + 49), U32(bytes, kHdrRecordOffset));
    // Go-to-file block of the "Avanti" button: code, length, text and NUL.
    const qint64 button = RecordOfKind(bytes, kKindButton);
    const qint64 block = U32(bytes, button + 49);
    // 320 fixed bytes, then as many caption bytes as the block's first value says.
    const qint64 command = block + 320 + U32(bytes, block);
    EXPECT_EQ(U32(bytes, command), 8000u);
    EXPECT_EQ(U32(bytes, command + 4), 18u);
    EXPECT_EQ(bytes.mid(command + 8, 19), QByteArray("ROOT\\Cap2\\Lez3.odc\0", 19));
    // The 9 are the command's fixed part: 4 for the code, 4 for the length and 1 for the NUL. With
    // 10 bytes of caption and 18 of target the block takes 357.
    EXPECT_EQ(U32(bytes, button + 53), 320u + 10u + 18u + 9u);
}

TEST_F(Document, EmptyDocumentHasNoRecordsAndReadsBackEmpty) {
    CVL32EDoc doc(app);
    const QByteArray bytes = Bytes(doc);
    EXPECT_EQ(U32(bytes, kHdrRecordCount), 0u);
    // With no controls there is no record table, and 0 stands for its offset instead of the place
    // where it would have been.
    EXPECT_EQ(U32(bytes, kHdrRecordOffset), 0u);
    EXPECT_EQ(bytes[kHdrReadOnly], 1);
    CVL32EDoc copy(app);
    ASSERT_EQ(copy.ReadBytes(bytes, "empty.odc"), ReadStatus::Ok);
    EXPECT_EQ(copy.controls.GetCount(), 0);
    EXPECT_FALSE(copy.CanSave());
    // Serialising works although CanSave has just said no, so that rule has to be asked by whoever
    // saves.
    EXPECT_TRUE(Bytes(copy) == bytes);
}

// The table leads the page here, but circuits are written before other controls, so by the time
// the table is read its circuit can be looked up. The price is that the page order changes to
// circuit, table.
TEST_F(Document, TableFindsACircuitThatFollowsItOnThePage) {
    CVL32EDoc doc(app);
    auto* table = static_cast<COUT_VW_TblCtl*>(doc.controls.Add(std::make_unique<COUT_VW_TblCtl>(&doc)));
    table->SetName("T");
    auto* circuit = static_cast<COUT_VW_CrcCtl*>(doc.controls.Add(std::make_unique<COUT_VW_CrcCtl>(&doc)));
    circuit->SetName("C");
    CCompCell* r = PlaceCell(*circuit->network, 602, VPoint{10, 10});
    table->source = circuit;
    table->rows = {r->CellId()};

    CVL32EDoc copy(app);
    ASSERT_EQ(copy.ReadBytes(Bytes(doc), "t.odc"), ReadStatus::Ok);
    ASSERT_EQ(Kinds(copy), (std::vector<int32_t>{kKindCircuit, kKindTable}));
    auto* readTable = static_cast<COUT_VW_TblCtl*>(copy.controls.At(1));
    auto* readCircuit = static_cast<COUT_VW_CrcCtl*>(copy.controls.At(0));
    EXPECT_EQ(readTable->source, readCircuit);
    ASSERT_EQ(readTable->rows.size(), 1u);
    // The stored row names a component; the id has to be that of the cell in the copy, not the one
    // set above.
    EXPECT_EQ(readTable->rows[0], readCircuit->network->circuit.CellAt(0)->CellId());
}

TEST_F(Document, TextsComeFirstAfterReading) {
    CVL32EDoc doc(app);
    for (int32_t kind : {kKindButton, kKindText, kKindGraph, kKindText}) {
        std::unique_ptr<COUT_VW_Control> c;
        if (kind == kKindButton) {
            c = std::make_unique<COUT_VW_BtnCtl>(&doc);
        } else if (kind == kKindText) {
            c = std::make_unique<COUT_VW_TxtCtl>(&doc);
        } else {
            c = std::make_unique<COUT_VW_GrphCtl>(&doc);
        }
        // Named by the count before adding, so the names run from c0 in the order of the list
        // above. The name must be set before the move, which leaves c empty.
        c->SetName("c" + std::to_string(doc.controls.GetCount()));
        doc.controls.Add(std::move(c));
    }
    CVL32EDoc copy(app);
    ASSERT_EQ(copy.ReadBytes(Bytes(doc), "o.odc"), ReadStatus::Ok);
    std::vector<std::string> names;
    for (const COUT_VW_Control* c : copy.controls.Controls()) {
        names.push_back(c->Name());
    }
    // Texts move to the front, and within the texts and within the rest the earlier order holds:
    // button c0, text c1, graph c2, text c3 become c1, c3, c0, c2.
    EXPECT_EQ(names, (std::vector<std::string>{"c1", "c3", "c0", "c2"}));
}

// The page is 1500 wide, so 1499 is the last position taken and 1500 is refused. One coordinate
// outside discards both: (5000, 10) becomes (0, 0), not (0, 10). The pair (-1, 0) is kept as it
// is, while (-1, 1) is not.
TEST_F(Document, ScrollAndStoredPositionsAreTakenOnlyInsideTheirArea) {
    struct Case {
        VPoint stored;
        VPoint expected;
    };
    const Case cases[] = {
        {{-1, 0}, {-1, 0}}, {{5000, 10}, {0, 0}}, {{1499, 1499}, {1499, 1499}},
        {{1500, 0}, {0, 0}}, {{-1, 1}, {0, 0}},   {{0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        CVL32EDoc doc(app);
        doc.scroll = c.stored;
        CVL32EDoc copy(app);
        ASSERT_EQ(copy.ReadBytes(Bytes(doc), "s.odc"), ReadStatus::Ok);
        EXPECT_EQ(copy.scroll.x, c.expected.x) << c.stored.x << "," << c.stored.y;
        EXPECT_EQ(copy.scroll.y, c.expected.y) << c.stored.x << "," << c.stored.y;
    }
    // The stored position needs 20 pixels of screen to its right and below.
    CVL32EDoc doc(app);
    // 620 + 20 reaches the full 640 pixels, which is already too far.
    doc.restrictions.storedPosition = VPoint{620, 10};
    CVL32EDoc copy(app);
    ASSERT_EQ(copy.ReadBytes(Bytes(doc), "p.odc"), ReadStatus::Ok);
    EXPECT_EQ(copy.restrictions.storedPosition.x, 540); // the cleared value
    EXPECT_EQ(copy.restrictions.storedPosition.y, 160);
}

// The stored width selects one of three screens: up to 749 gives 640, 750 to 949 gives 800, 950 to
// 1024 gives 1024. A width far above that, 1280, falls back to 640, as do zero and negative
// values.
TEST_F(Document, DesignWidthsAreNormalised) {
    struct Case {
        int width;
        ScreenSize expected;
    };
    const Case cases[] = {{700, kScreen640},   {800, kScreen800},   {1000, kScreen1024},
                          {1280, kScreen640},  {749, kScreen640},   {750, kScreen800},
                          {949, kScreen800},   {950, kScreen1024},  {1023, kScreen1024},
                          {0, kScreen640},     {-800, kScreen640},  {1024, kScreen1024}};
    for (const Case& c : cases) {
        CVL32EDoc doc(app);
        QByteArray bytes = Bytes(doc);
        // A negative width keeps its bit pattern in the unsigned field and is negative again when
        // read as signed, so -800 does reach the reader.
        Set32(bytes, kHdrDesignW, static_cast<uint32_t>(c.width));
        Set32(bytes, kHdrDesignH, static_cast<uint32_t>(c.expected.height));
        // Read on a screen of the expected class: nothing is rescaled.
        app.screen = c.expected;
        CVL32EDoc copy(app);
        ASSERT_EQ(copy.ReadBytes(bytes, "d.odc"), ReadStatus::Ok);
        EXPECT_EQ(copy.design, c.expected) << c.width;
        // Back to 640, so that the document of the next case is again written from the same
        // starting point.
        app.screen = kScreen640;
    }
}

TEST_F(Document, ALessonForAnotherScreenIsRescaledByTheWidthRatio) {
    CVL32EDoc doc(app);
    auto* text = doc.controls.Add(std::make_unique<COUT_VW_TxtCtl>(&doc));
    text->rect = VRect{8, 16, 100, 50};
    static_cast<COUT_VW_TxtCtl*>(text)->font.height = -13;
    doc.scroll = VPoint{8, 16};
    const QByteArray bytes = Bytes(doc);

    app.screen = kScreen800;
    CVL32EDoc copy(app);
    ASSERT_EQ(copy.ReadBytes(bytes, "r.odc"), ReadStatus::Ok);
    const COUT_VW_Control* read = copy.controls.At(0);
    // The factor is 800 / 640 = 1.25, so 8 becomes 10, 16 becomes 20 and 100 becomes 125.
    EXPECT_EQ(read->rect.left, 10);
    EXPECT_EQ(read->rect.top, 20);
    EXPECT_EQ(read->rect.right, 125);
    EXPECT_EQ(read->rect.bottom, 63); // 62.5 rounds up; the height ratio is not used
    EXPECT_EQ(static_cast<const COUT_VW_TxtCtl*>(read)->font.height, -16); // -16.25 truncated
    EXPECT_EQ(copy.scroll.x, 10);
    EXPECT_EQ(copy.scroll.y, 20);
    EXPECT_EQ(copy.design, kScreen800);
    // Rescaling on reading does not count as a change by the user.
    EXPECT_FALSE(copy.modified);
    // Written again, the lesson now says 800 x 600.
    const QByteArray again = Bytes(copy);
    // The design size has to change together with the coordinates; if it still said 640, the next
    // read at 800 would enlarge them a second time.
    EXPECT_EQ(U32(again, kHdrDesignW), 800u);
}

// A plain function of three numbers, so no fixture is needed. Halves go up for positive values
// (62.5 to 63), while negative ones move towards zero (-62.5 to -62).
TEST(ScaleCoordinate, RoundsHalfUpAndTruncatesNegatives) {
    using voltaria::lesson::ScaleCoordinate;
    EXPECT_EQ(ScaleCoordinate(50, 640, 800), 63);   // 62.5
    EXPECT_EQ(ScaleCoordinate(49, 640, 800), 61);   // 61.25
    EXPECT_EQ(ScaleCoordinate(-5, 640, 800), -6);   // -6.25
    EXPECT_EQ(ScaleCoordinate(-50, 640, 800), -62); // -62.5 truncated
    EXPECT_EQ(ScaleCoordinate(1500, 640, 1024), 2400);
    EXPECT_EQ(ScaleCoordinate(1875, 800, 640), 1500);
    // The true result, about 3435973835, does not fit 32 bits; it is held at the largest int
    // instead of wrapping to a negative coordinate.
    EXPECT_EQ(ScaleCoordinate(2147483647, 640, 1024), 2147483647);
}

// Controls may reach 15 pixels short of the page width, here 1485. If one goes further, all are
// moved left by the same amount, which keeps their relative places: a at 1500 is 15 too far, so b,
// which was fine, goes from 0 to -15. Without a shift the document is not marked as modified.
TEST_F(Document, ControlsAreKeptInsideThePage) {
    CVL32EDoc doc(app);
    ASSERT_EQ(doc.PageWidth(), 1500);
    auto* a = doc.controls.Add(std::make_unique<COUT_VW_TxtCtl>(&doc));
    auto* b = doc.controls.Add(std::make_unique<COUT_VW_TxtCtl>(&doc));
    a->rect = VRect{100, 0, 1485, 10};
    b->rect = VRect{0, 0, 50, 10};
    EXPECT_FALSE(doc.controls.KeepInsidePage());
    EXPECT_EQ(a->rect.left, 100);
    EXPECT_FALSE(doc.modified);
    a->rect.right = 1500;
    EXPECT_TRUE(doc.controls.KeepInsidePage());
    EXPECT_EQ(a->rect.left, 85);
    EXPECT_EQ(a->rect.right, 1485);
    EXPECT_EQ(b->rect.left, -15);
    EXPECT_TRUE(doc.modified);
}

TEST_F(Document, BackToTeacherIsRestrictedUnlessATestRuns) {
    CVL32EDoc doc(app);
    const QByteArray bytes = Bytes(doc);
    CVL32EDoc copy(app);
    ASSERT_EQ(copy.ReadBytes(bytes, "a.odc"), ReadStatus::Ok);
    EXPECT_TRUE(copy.restrictions.IsRestricted(kCmdBackToTeacher));
    // The same document and bytes are read again, so the restriction is decided anew at each read
    // and an earlier one does not linger.
    app.studentTest = true;
    ASSERT_EQ(copy.ReadBytes(bytes, "a.odc"), ReadStatus::Ok);
    EXPECT_FALSE(copy.restrictions.IsRestricted(kCmdBackToTeacher));
}

TEST_F(Document, UnknownModelIdsAreDroppedFromTheModelBar) {
    CVL32EDoc doc(app);
    doc.restrictions.allowedModels = {0, 1, 2};
    QByteArray bytes = Bytes(doc);
    // The ids are 4 bytes each, so this replaces the second of three. An id not in the app's list
    // is skipped and the lesson still opens.
    Set32(bytes, U32(bytes, kHdrModelsOffset) + 4, 699);
    CVL32EDoc copy(app);
    ASSERT_EQ(copy.ReadBytes(bytes, "m.odc"), ReadStatus::Ok);
    EXPECT_EQ(copy.restrictions.allowedModels, (std::vector<uint32_t>{0, 2}));
}

TEST_F(Document, VersionChecks) {
    CVL32EDoc doc(app);
    QByteArray bytes = Bytes(doc);
    CVL32EDoc copy(app);
    // Another program: refused without a word.
    Set32(bytes, 4, 8411);
    EXPECT_EQ(copy.ReadBytes(bytes, "v.odc"), ReadStatus::NotALesson);
    EXPECT_TRUE(sink.Messages().empty());
    // Another edition of this program.
    Set32(bytes, 4, 8413);
    EXPECT_EQ(copy.ReadBytes(bytes, "v.odc"), ReadStatus::OldVersion);
    // The messages were not cleared in between, so this count also confirms that the first refusal
    // added none.
    ASSERT_EQ(sink.Messages().size(), 1u);
    EXPECT_EQ(sink.Messages()[0].text, voltaria::lesson::strings::kOldVersion);
    EXPECT_EQ(sink.Messages()[0].caption, "Versione non valida");
    EXPECT_EQ(sink.Messages()[0].icon, voltaria::platform::MsgIcon::Error);
    // Another minor version.
    Set32(bytes, 4, 8415);
    bytes[9] = 1;
    EXPECT_EQ(copy.ReadBytes(bytes, "v.odc"), ReadStatus::OldVersion);
    EXPECT_EQ(copy.controls.GetCount(), 0);
}

TEST_F(Document, GraphWithoutCircuit1TakesPartInNoSweep) {
    CVL32EDoc doc(app);
    auto* circuit = doc.controls.Add(std::make_unique<COUT_VW_CrcCtl>(&doc));
    // The graph looks for exactly "Circuit1" when it is read. With no match its X variable stays
    // unset and its circuit id is -1, so it is tied to no circuit.
    circuit->SetName("circuit1"); // case counts
    doc.controls.Add(std::make_unique<COUT_VW_GrphCtl>(&doc))->SetName("G");
    CVL32EDoc copy(app);
    ASSERT_EQ(copy.ReadBytes(Bytes(doc), "g.odc"), ReadStatus::Ok);
    const auto* graph = dynamic_cast<COUT_VW_GrphCtl*>(copy.controls.At(1));
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->xVariableSet, 0);
    EXPECT_EQ(graph->x.fields.circuitId, -1);
    EXPECT_TRUE(copy.GraphsSweptBy(copy.controls.At(0)->globalId).empty());
    EXPECT_TRUE(copy.controls.RelatedControls(*static_cast<COUT_VW_CrcCtl*>(copy.controls.At(0))).empty());
}

TEST_F(Document, FindByNameReturnsTheFirstOfTwoEqualNames) {
    CVL32EDoc doc(app);
    auto* first = doc.controls.Add(std::make_unique<COUT_VW_CrcCtl>(&doc));
    auto* second = doc.controls.Add(std::make_unique<COUT_VW_CrcCtl>(&doc));
    doc.controls.Add(std::make_unique<COUT_VW_TxtCtl>(&doc))->SetName("Same");
    first->SetName("Same");
    second->SetName("Same");
    // Names need not be unique, and page order decides between equal ones: the circuit added first
    // is found before the second and before the text.
    EXPECT_EQ(doc.controls.FindByName("Same"), first);
    EXPECT_EQ(doc.controls.FindByName("same"), nullptr);
    EXPECT_STREQ(COutVwProfile::NameOfKind(kKindPicture), "Picture");
    // A kind without a name gives null and not an empty text, so the result has to be checked
    // before use.
    EXPECT_EQ(COutVwProfile::NameOfKind(2007), nullptr);
}

TEST_F(Document, ReadingAFileRecordsItInTheHistory) {
    testsupport::TempDir dir;
    CVL32EDoc doc(app);
    BuildFullLesson(doc);
    const std::filesystem::path file = dir.Path() / "Lez1.odc";
    ASSERT_TRUE(doc.WriteFile(file));
    CVL32EDoc copy(app);
    ASSERT_EQ(copy.ReadFile(file), ReadStatus::Ok);
    // One entry, although the file was written before it was read: WriteFile leaves the history
    // alone.
    ASSERT_EQ(app.history.size(), 1u);
    EXPECT_EQ(app.history.back(), file);
    // The lesson's folder becomes the root, and its title is the file name without the extension.
    EXPECT_EQ(app.lessonRootDir, dir.Path());
    EXPECT_EQ(copy.path, file);
    EXPECT_EQ(copy.title, "Lez1");
    EXPECT_EQ(copy.ReadFile(dir.Path() / "missing.odc"), ReadStatus::CannotOpen);
    // The write and the first read were silent, so the one message belongs to the missing file.
    EXPECT_EQ(sink.Messages().size(), 1u);
}

} // namespace
