// The example lessons as the build makes them from lessons/*.json.
#include "builtlesson.h"

#include "loads_block.h"
#include "voltaria/circuit/elnnetwork.h"
#include "voltaria/lesson/btnctl.h"
#include "voltaria/lesson/crcctl.h"
#include "voltaria/lesson/tblctl.h"
#include "voltaria/lesson/tblfill.h"
#include "voltaria/platform/paths.h"
#include "voltaria/platform/text1252.h"

#include <QByteArray>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const std::vector<std::string> kExamples = {"indice",   "ohm",      "serie_parallelo",
                                            "kirchhoff", "lampada", "fusibile",
                                            "pila",     "diodo",    "reostato",
                                            "interruttori", "grafici"};

using lessontest::Built;

class ExampleLessons : public lessontest::BuiltLessonTest {
protected:
    COUT_VW_CrcCtl& Circuit(const std::string& name) {
        auto* circuit = dynamic_cast<COUT_VW_CrcCtl*>(doc->controls.FindByName(name));
        if (!circuit) {
            ADD_FAILURE() << "no circuit " << name;
            static COUT_VW_CrcCtl none(nullptr);
            return none;
        }
        return *circuit;
    }

    // Starts the circuit as the program's Start does.
    CElnNetwork& Run(const std::string& circuitName) {
        COUT_VW_CrcCtl& circuit = Circuit(circuitName);
        CircuitRunInfo info;
        info.controlName = circuit.Name();
        info.circuitId = circuit.globalId;
        info.graphs = doc.get();
        circuit.network->RunCircuit(info);
        return *circuit.network;
    }
};

// A reading worked out by hand: the magnitude of a component's current (A)
// and voltage (V) after its circuit ran.
struct Reading {
    const char* lesson;
    const char* circuit;
    const char* component;
    double current;
    double voltage;
};

TEST_F(ExampleLessons, CircuitsGiveTheReadingsWorkedOutByHand) {
    const std::vector<Reading> readings = {
        // 6 V over 100 + 200 ohm; 6 V across 100 and 300 ohm.
        {"serie_parallelo", "Serie", "R1", 0.02, 2.0},
        {"serie_parallelo", "Serie", "R2", 0.02, 4.0},
        {"serie_parallelo", "Parallelo", "R1", 0.06, 6.0},
        {"serie_parallelo", "Parallelo", "R2", 0.02, 6.0},
        {"serie_parallelo", "Parallelo", "E", 0.08, 0.0},
        // A 6 V / 3 W lamp (12 ohm) on 6 V: its rated 0.5 A.
        {"lampada", "Normale", "B", 0.5, 6.0},
        // 12 V over 24 ohm and the intact fuse's 1 milliohm: 0.5 A.
        {"fusibile", "Protetto", "R", 12.0 / 24.001, 12.0 * 24.0 / 24.001},
        // A 4.5 V / 0.9 W lamp (22.5 ohm) on a 4.5 V battery of 0.05 Ah.
        {"pila", "Scarica", "B", 0.2, 4.5},
        // (6 - 0.7) V over 100 ohm.
        {"diodo", "Diretto", "R", 0.053, 5.3},
        // 6 V over 20 ohm of the rheostat and the 12 ohm lamp.
        {"reostato", "Reostato", "Rv", 6.0 / 32.0, 6.0 * 20.0 / 32.0},
        {"reostato", "Reostato", "B", 6.0 / 32.0, 6.0 * 12.0 / 32.0},
        // The switch is closed: a 12 V / 6 W fan takes 0.5 A; the bell
        // waits for the push button.
        {"interruttori", "Comandi", "Vnt", 0.5, 12.0},
        {"interruttori", "Comandi", "Bl", 0.0, 0.0},
    };
    for (const Reading& r : readings) {
        SCOPED_TRACE(std::string(r.lesson) + " " + r.circuit + " " + r.component);
        Open(r.lesson);
        CElnNetwork& net = Run(r.circuit);
        EXPECT_NE(net.anlz.pass, 3);
        const CCompCell* cell = net.circuit.GetCell(r.component);
        ASSERT_NE(cell, nullptr);
        EXPECT_NEAR(std::fabs(cell->current.re), r.current, 1e-6 + 1e-6 * r.current);
        if (r.voltage > 0.0) {
            EXPECT_NEAR(std::fabs(cell->voltage.re), r.voltage, 1e-6 + 1e-6 * r.voltage);
        }
    }
}

TEST_F(ExampleLessons, MetersReadTheirBranches) {
    // The lessons whose circuits carry a voltmeter across a part: Ohm's law,
    // 4.5 V over 100 ohm; Kirchhoff, 12 V over 100 ohm and 200 || 300 ohm
    // (120 ohm), 12 / 220 A.
    const std::vector<Reading> readings = {
        {"ohm", "Ohm", "R", 0.045, 4.5},
        {"ohm", "Ohm", "A", 0.045, 0.0},
        {"ohm", "Ohm", "V", 0.0, 4.5},
        {"kirchhoff", "Kirchhoff", "R1", 12.0 / 220.0, 1200.0 / 220.0},
        {"kirchhoff", "Kirchhoff", "R2", 12.0 / 220.0 * 0.6, 12.0 / 220.0 * 120.0},
        {"kirchhoff", "Kirchhoff", "R3", 12.0 / 220.0 * 0.4, 12.0 / 220.0 * 120.0},
        {"kirchhoff", "Kirchhoff", "A1", 12.0 / 220.0, 0.0},
        {"kirchhoff", "Kirchhoff", "A2", 12.0 / 220.0 * 0.6, 0.0},
        {"kirchhoff", "Kirchhoff", "A3", 12.0 / 220.0 * 0.4, 0.0},
        {"kirchhoff", "Kirchhoff", "V1", 0.0, 1200.0 / 220.0},
    };
    for (const Reading& r : readings) {
        SCOPED_TRACE(std::string(r.lesson) + " " + r.component);
        Open(r.lesson);
        CElnNetwork& net = Run(r.circuit);
        const CCompCell* cell = net.circuit.GetCell(r.component);
        ASSERT_NE(cell, nullptr);
        if (r.current > 0.0) {
            EXPECT_NEAR(std::fabs(cell->current.re), r.current, 1e-3 * r.current);
        }
        if (r.voltage > 0.0) {
            // The voltmeter's own resistance draws a little current.
            EXPECT_NEAR(std::fabs(cell->voltage.re), r.voltage, 1e-3 * r.voltage);
        }
    }
}

TEST_F(ExampleLessons, TooMuchCurrentBurnsTheLampAndBlowsTheFuse) {
    Open("lampada");
    CElnNetwork& lamp = Run("Troppa");
    const CCompCell* bulb = lamp.circuit.GetCell("B");
    ASSERT_NE(bulb, nullptr);
    EXPECT_EQ(reinterpret_cast<const voltmdls::LampBlock*>(bulb->data)->resistance, 1e11);
    EXPECT_LT(std::fabs(bulb->current.re), 1e-9);

    Open("fusibile");
    CElnNetwork& fuse = Run("Guasto");
    const CCompCell* f = fuse.circuit.GetCell("F");
    ASSERT_NE(f, nullptr);
    EXPECT_GE(reinterpret_cast<const voltmdls::FuseBlock*>(f->data)->resistance, 1e11);
    // The protected circuit keeps its fuse.
    CElnNetwork& fine = Run("Protetto");
    EXPECT_LT(
        reinterpret_cast<const voltmdls::FuseBlock*>(fine.circuit.GetCell("F")->data)->resistance,
        1.0);
}

TEST_F(ExampleLessons, ReversedDiodeBlocks) {
    Open("diodo");
    CElnNetwork& net = Run("Inverso");
    EXPECT_LT(std::fabs(net.circuit.GetCell("R")->current.re), 1e-9);
}

TEST_F(ExampleLessons, TablesListTheirRowsAfterARun) {
    Open("serie_parallelo");
    Run("Serie");
    auto* table = dynamic_cast<COUT_VW_TblCtl*>(doc->controls.FindByName("TabSerie"));
    ASSERT_NE(table, nullptr);
    const auto fill = voltaria::lesson::FillTable(*table, true);
    ASSERT_EQ(fill.rows.size(), 3u);
    EXPECT_EQ(fill.rows[2].name, "R2");
    ASSERT_TRUE(fill.rows[2].current.has_value());
    EXPECT_NEAR(*fill.rows[2].current, 20.0, 1e-6); // in mA, the table's unit
    ASSERT_TRUE(fill.rows[2].voltage.has_value());
    EXPECT_NEAR(*fill.rows[2].voltage, 4.0, 1e-6);
}

// The fill of a table after (or before) its circuit ran.
struct FilledRow {
    std::string current; // the column's text, blanks trimmed
    std::string voltage;
};

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string()
                                      : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

TEST_F(ExampleLessons, MeterRowsShowTheirReadingWhereAPersonLooks) {
    struct Case {
        const char* lesson;
        const char* circuit;
        const char* table;
        const char* row;
        bool running;
        FilledRow expected;
    };
    const std::vector<Case> cases = {
        // Without a data column the ammeter reads under the current.
        {"pila", "Scarica", "Letture", "A", true, {"200.00", ""}},
        // A voltmeter reads under the voltage and shows no current.
        {"ohm", "Ohm", "Letture", "V", true, {"", "4.50"}},
        {"ohm", "Ohm", "Letture", "A", true, {"45.00", ""}},
        // A stopped circuit's meters read nothing yet.
        {"ohm", "Ohm", "Letture", "A", false, {"~", ""}},
        {"ohm", "Ohm", "Letture", "V", false, {"", "~"}},
        // A conducting diode reads its threshold; the loop adds up to 6 V.
        {"diodo", "Diretto", "TabDiretto", "D", true, {"53.00", "0.70"}},
        {"diodo", "Diretto", "TabDiretto", "R", true, {"53.00", "5.30"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lesson) + " " + c.row + (c.running ? " running" : " stopped"));
        Open(c.lesson);
        if (c.running) {
            Run(c.circuit);
        }
        auto* table = dynamic_cast<COUT_VW_TblCtl*>(doc->controls.FindByName(c.table));
        ASSERT_NE(table, nullptr);
        const auto fill = voltaria::lesson::FillTable(*table, c.running);
        const voltaria::lesson::TableRow* row = nullptr;
        for (const auto& r : fill.rows) {
            if (r.name == c.row) {
                row = &r;
            }
        }
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(Trimmed(row->texts[voltaria::lesson::kColumnCurrent]), c.expected.current);
        EXPECT_EQ(Trimmed(row->texts[voltaria::lesson::kColumnVoltage]), c.expected.voltage);
        EXPECT_TRUE(fill.kept[voltaria::lesson::kColumnCurrent]);
    }
}

TEST_F(ExampleLessons, DumpThenBuildGivesTheSameBytes) {
    testsupport::TempDir dir;
    std::vector<std::filesystem::path> files{TEMPLATE_PATH};
    for (const std::string& name : kExamples) {
        files.push_back(Built(name));
    }
    for (const auto& file : files) {
        SCOPED_TRACE(file.string());
        lessontest::ExpectDumpAndBuildKeepBytes(file, dir.Path());
    }
}

TEST_F(ExampleLessons, IndexLeadsToEveryLessonAndEveryLessonBack) {
    Open("indice");
    std::vector<std::string> targets;
    for (const COUT_VW_Control* c : doc->controls.Controls()) {
        const auto* button = dynamic_cast<const COUT_VW_BtnCtl*>(c);
        if (!button) {
            continue;
        }
        const auto* go = dynamic_cast<const CBtnCmdGotoFile*>(button->command.get());
        ASSERT_NE(go, nullptr);
        targets.push_back(go->Target());
    }
    EXPECT_EQ(targets.size(), kExamples.size() - 1);
    for (const std::string& name : kExamples) {
        SCOPED_TRACE(name);
        if (name != "indice") {
            EXPECT_NE(std::find(targets.begin(), targets.end(), "%ROOT%\\" + name + ".odc"),
                      targets.end());
        }
        // Each target resolves from the lesson folder, as %ROOT% does.
        EXPECT_TRUE(
            voltaria::platform::ResolvePath(QString::fromStdString(name + ".odc"), LESSON_BUILD_DIR)
                .has_value());
    }
    for (const std::string& name : kExamples) {
        if (name == "indice") {
            continue;
        }
        SCOPED_TRACE(name);
        Open(name);
        const COUT_VW_BtnCtl* back = nullptr;
        for (const COUT_VW_Control* c : doc->controls.Controls()) {
            if (c->Name() == "Indice") {
                back = dynamic_cast<const COUT_VW_BtnCtl*>(c);
            }
        }
        ASSERT_NE(back, nullptr) << "every lesson has its way back to the index";
        EXPECT_EQ(dynamic_cast<const CBtnCmdGotoFile*>(back->command.get())->Target(),
                  "%ROOT%\\indice.odc");
    }
}

// Controls lie inside the 640 x 480 page and do not overlap.
TEST_F(ExampleLessons, PagesAreTidy) {
    for (const std::string& name : kExamples) {
        SCOPED_TRACE(name);
        Open(name);
        std::vector<const COUT_VW_Control*> shown;
        for (const COUT_VW_Control* c : doc->controls.Controls()) {
            if (c->kind == kKindGraph) {
                continue; // no window of its own
            }
            EXPECT_GE(c->rect.left, 0) << c->Name();
            EXPECT_GE(c->rect.top, 0) << c->Name();
            EXPECT_LE(c->rect.right, 640) << c->Name();
            EXPECT_LE(c->rect.bottom, 480) << c->Name();
            for (const COUT_VW_Control* o : shown) {
                const bool apart = c->rect.right <= o->rect.left || o->rect.right <= c->rect.left ||
                                   c->rect.bottom <= o->rect.top || o->rect.bottom <= c->rect.top;
                EXPECT_TRUE(apart) << c->Name() << " overlaps " << o->Name();
            }
            shown.push_back(c);
        }
    }
}

TEST_F(ExampleLessons, TemplateIsOneEmptyCircuitWithTheWholeModelBar) {
    doc = std::make_unique<CVL32EDoc>(app, &shell);
    ASSERT_EQ(doc->ReadFile(TEMPLATE_PATH), ReadStatus::Ok) << doc->LastReadError();
    ASSERT_EQ(doc->controls.GetCount(), 1);
    const auto* circuit = dynamic_cast<const COUT_VW_CrcCtl*>(doc->controls.At(0));
    ASSERT_NE(circuit, nullptr);
    EXPECT_EQ(circuit->network->circuit.GetSize(), 0);
    EXPECT_EQ(circuit->bare, 0);
    EXPECT_EQ(doc->restrictions.allowedModels.size(), 16u);
    EXPECT_TRUE(doc->displayFlags & kShowModelBar);
    EXPECT_TRUE(doc->displayFlags & kShowToolbar);
}

} // namespace
