// Lessons built in memory for the tests of the lesson documents: a document
// with every kind of control, every component model and every restriction,
// and helpers to patch the bytes of a written lesson.
#pragma once

#include "testsupport/testenv.h"
#include "voltaria/circuit/globalids.h"
#include "voltaria/lesson/btnctl.h"
#include "voltaria/lesson/crcctl.h"
#include "voltaria/lesson/grphctl.h"
#include "voltaria/lesson/tblctl.h"
#include "voltaria/lesson/txtctl.h"
#include "voltaria/lesson/vl32edoc.h"
#include "voltmdls/mex.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <optional>
#include <string>
#include <vector>

namespace lessontest {

// An application whose screen the test chooses.
class TestApp : public CLessonApp {
public:
    voltaria::platform::ScreenSize screen = voltaria::platform::kScreen640;
    voltaria::platform::ScreenSize CurrentScreen() const override { return screen; }
};

// A frame that answers the save dialog and records focus requests.
class TestShell : public CDocShell {
public:
    // Empty until a test sets it, and until then AskSavePath answers without a path.
    std::optional<std::filesystem::path> savePath;
    std::string proposal;
    std::string focused;
    std::vector<std::string> focusRequests;
    bool studentView = true;

    bool HasStudentView() override { return studentView; }
    std::optional<std::filesystem::path> AskSavePath(const std::string& p) override {
        proposal = p;
        return savePath;
    }
    std::string FocusedCircuitName() override { return focused; }
    // The request is only recorded: focused keeps its value, so FocusedCircuitName does not follow
    // it.
    void FocusCircuitByName(const std::string& name) override { focusRequests.push_back(name); }
};

// Puts four bytes together, low byte first, whatever the machine's own order: 2C 01 00 00 gives
// 300. The cast to unsigned char matters, since a signed char holding 0xE8 would widen to
// 0xFFFFFFE8 and fill the higher bytes. The caller keeps at to at + 3 inside the array.
inline uint32_t U32(const QByteArray& b, qint64 at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
        v |= static_cast<uint32_t>(static_cast<unsigned char>(b[static_cast<int>(at + i)])) << (8 * i);
    }
    return v;
}
inline void Set32(QByteArray& b, qint64 at, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        b[static_cast<int>(at + i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    }
}
inline uint16_t U16(const QByteArray& b, qint64 at) {
    return static_cast<uint16_t>(static_cast<unsigned char>(b[static_cast<int>(at)]) |
                                 (static_cast<unsigned char>(b[static_cast<int>(at + 1)]) << 8));
}
inline void Set16(QByteArray& b, qint64 at, uint16_t v) {
    b[static_cast<int>(at)] = static_cast<char>(v & 0xFF);
    b[static_cast<int>(at + 1)] = static_cast<char>(v >> 8);
}

// Header offsets the tests patch.
inline constexpr int kHdrReadOnly = 78;
inline constexpr int kHdrScrollX = 95;
inline constexpr int kHdrDesignW = 103;
inline constexpr int kHdrDesignH = 107;
inline constexpr int kHdrRestrictCount = 367;
inline constexpr int kHdrRestrictOffset = 369;
// Fields follow one another without padding here, so they sit at odd offsets and are read
// bytewise: this 32-bit offset at 373 ends at 377, where the 16-bit count starts.
inline constexpr int kHdrModelsOffset = 373;
inline constexpr int kHdrModelsCount = 377;
inline constexpr int kHdrRecordCount = 383;
inline constexpr int kHdrRecordOffset = 387;
inline constexpr int kRecordSize = 321;

// Offset of record i of a written lesson.
inline qint64 RecordAt(const QByteArray& b, int i) {
    // The index is widened before the multiplication. With records starting at 500, record 2 is at
    // 500 + 2 * 321 = 1142.
    return U32(b, kHdrRecordOffset) + static_cast<qint64>(i) * kRecordSize;
}
// Offset of the first record of a kind.
inline qint64 RecordOfKind(const QByteArray& b, int32_t kind) {
    const int n = static_cast<int>(U32(b, kHdrRecordCount));
    for (int i = 0; i < n; ++i) {
        // A record begins with its kind, stored as 32 bits.
        if (static_cast<int32_t>(U32(b, RecordAt(b, i))) == kind) {
            return RecordAt(b, i);
        }
    }
    // Callers that add an offset to the result must know that the kind is present, because -1
    // would lead them to an unrelated byte.
    return -1;
}

// A component of a model laid out by the library at a point, as a saved
// lesson holds it (ideal values applied).
inline CCompCell* PlaceCell(CElnNetwork& net, uint32_t modelId, VPoint at, int orientation = 0) {
    auto* cell = new CCompCell(modelId);
    cell->draw.orientation = orientation;
    // Named while the circuit holds only the earlier cells, among which the name has to be unique.
    cell->MakeUniqueName(net.circuit, false);
    // A short is laid out by both its ends, the second 40 to the right of the first: placed at
    // (40, 40), it runs to (80, 40). Other models are given only their first terminal.
    if (cell->IsShort()) {
        cell->MExSetDrawStruct(nullptr, VSize{0, 0}, nullptr, at, CompSetCentre1);
        cell->MExSetDrawStruct(nullptr, VSize{0, 0}, nullptr, VPoint{at.x + 40, at.y},
                               CompSetCentre2);
    } else {
        cell->MExSetDrawStruct(nullptr, VSize{0, 0}, nullptr, at, CompSetFirstTerminal);
    }
    MExResetIdeal(cell->modelIdx, cell);
    net.circuit.Add(cell);
    return cell;
}

// A page with everything a lesson file can hold, in the order reading gives
// back (texts first, then circuits, then the rest).
inline void BuildFullLesson(CVL32EDoc& doc) {
    auto text = std::make_unique<COUT_VW_TxtCtl>(&doc);
    text->SetName("Intro");
    text->rect = VRect{8, 16, 300, 60};
    text->style = kTextShapeEllipse;
    text->text = "Legge di Ohm: V = R \xB7 I, perci\xF2";
    text->textColour = 0x0000FF;
    text->backColour = 0xFFFFE0;
    text->frameDrawn = 1;
    text->frameWidth = 3;
    text->layoutFlags = kTextRightToLeft;
    text->further1 = 5;
    text->further2 = -6;
    text->font.italic = 1;
    doc.controls.Add(std::move(text));

    auto circuit = std::make_unique<COUT_VW_CrcCtl>(&doc);
    circuit->SetName("Circuit1");
    circuit->rect = VRect{20, 80, 620, 400};
    circuit->title = "Circuito con tutti i componenti";
    circuit->presentation = COUT_VW_CrcCtl::kPresentationSymbols;
    circuit->locked = 1;
    circuit->colourCode = kColourCodeMarker;
    circuit->network->anlz.accumulatedTime = 42;
    circuit->network->anlz.timeStep = 0.25;
    // One cell of every component model, in rows.
    int i = 0;
    // Five columns 100 apart and rows 80 apart: cell 7 has column 2 and row 1, so it goes to (240,
    // 120). The models come from the application's list, so one added there is placed too.
    for (uint32_t id : doc.app.modelIds) {
        PlaceCell(*circuit->network, id, VPoint{40 + 100 * (i % 5), 40 + 80 * (i / 5)});
        ++i;
    }
    // The unique_ptr is empty after the move, so the pointer Add returns is kept for the table and
    // the run button, which refer to this circuit.
    COUT_VW_CrcCtl* circuitRaw =
        static_cast<COUT_VW_CrcCtl*>(doc.controls.Add(std::move(circuit)));

    auto palette = std::make_unique<COUT_VW_CrcCtl>(&doc);
    palette->SetName("Palette");
    palette->bare = 1;
    palette->stopwatchShown = 0;
    palette->presentationChangeable = 0;
    PlaceCell(*palette->network, 602, VPoint{20, 20});
    COUT_VW_CrcCtl* paletteRaw =
        static_cast<COUT_VW_CrcCtl*>(doc.controls.Add(std::move(palette)));

    auto table = std::make_unique<COUT_VW_TblCtl>(&doc);
    table->SetName("Tabella");
    table->rect = VRect{630, 80, 900, 300};
    table->title = "Letture";
    table->source = circuitRaw;
    table->currentUnit = "mA";
    table->voltageFormat = "12345678901234567"; // cut to 14 on writing
    table->dataMinWidth = 9;
    for (int k = 0; k < circuitRaw->network->circuit.GetSize(); k += 2) {
        table->rows.push_back(circuitRaw->network->circuit.CellAt(k)->CellId());
    }
    doc.controls.Add(std::move(table));

    auto go = std::make_unique<COUT_VW_BtnCtl>(&doc);
    go->SetName("Avanti");
    go->rect = VRect{10, 420, 110, 450};
    go->caption = "Avanti >>";
    go->buttonExStyle = 0x200;
    // The cast relies on a new button already holding a go-to-file command; the run button below
    // has its command replaced instead.
    static_cast<CBtnCmdGotoFile&>(*go->command).SetTarget("ROOT\\Cap2\\Lez3.odc");
    doc.controls.Add(std::move(go));

    auto run = std::make_unique<COUT_VW_BtnCtl>(&doc);
    run->SetName("Avvia");
    // The command is given the button's address. Moving the unique_ptr into the document later
    // leaves the button itself where it is, so the address stays valid.
    auto cmd = std::make_unique<CBtnCmdRunCircuits>(run.get());
    // Slots 0 and 3 are used with a gap between them, so packing the slots together would give a
    // different lesson.
    cmd->circuits[0] = circuitRaw->globalId;
    cmd->circuits[3] = paletteRaw->globalId;
    run->command = std::move(cmd);
    doc.controls.Add(std::move(run));

    auto graph = std::make_unique<COUT_VW_GrphCtl>(&doc);
    graph->SetName("Grafico");
    graph->rect = VRect{300, 420, 600, 600};
    doc.controls.Add(std::move(graph));

    doc.restrictions.restrictedCommands = {57635, 57634, kCmdBackToTeacher, 32771};
    doc.restrictions.allowedModels = {2, 0, 1};
    doc.restrictions.headerValue = 0x12345678;
    doc.restrictions.storedPosition = VPoint{10, 20};
    doc.restrictions.readOnlyMark = 0;
    doc.displayFlags = kShowModelBar | kShowCurrentArrows;
    doc.valueWidth = 9;
    doc.valuePrecision = 3;
    doc.scroll = VPoint{100, 200};
}

// A test with recorded messages and its own id counters.
class LessonTest : public testsupport::RecordingTest {
protected:
    // The body runs after the members are built, so ids exists when its address is handed out.
    LessonTest() { voltaria::circuit::SetGlobalIds(&ids); }
    // Withdraws the address while ids is still alive, as members are destroyed only after this
    // body; otherwise the global pointer would be left dangling.
    ~LessonTest() override { voltaria::circuit::SetGlobalIds(nullptr); }

    QByteArray Bytes(CVL32EDoc& doc) {
        // A failed write is reported but does not stop the test, which goes on with an empty array
        // that the offset helpers cannot read.
        std::optional<QByteArray> bytes = doc.WriteBytes();
        EXPECT_TRUE(bytes.has_value());
        return bytes.value_or(QByteArray());
    }

    voltaria::circuit::GlobalIds ids;
    TestApp app;
};

} // namespace lessontest
