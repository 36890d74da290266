// The example lessons with graphs, as the build makes them: each graph's
// sweep or time curve against the values worked out by hand in its text,
// the graph window's pixels and CSV against `odctool sweep`, and their
// settings surviving a dump and a build.
#include "builtlesson.h"

#include "voltaria/circuit/elnnetwork.h"
#include "voltaria/lesson/btnctl.h"
#include "voltaria/lesson/graphexport.h"
#include "voltaria/lesson/tblfill.h"
#include "voltaria/lessonwnd/crcctlwin.h"
#include "voltaria/lessonwnd/grphctlwin.h"
#include "voltaria/lessonwnd/pagewidget.h"

#include <QFile>

#include <cmath>
#include <filesystem>
#include <sstream>

namespace {

const std::vector<std::string> kGraphLessons = {"curva_lampada", "curva_diodo", "potenza_carico",
                                                "scarica_pila",  "partitore",   "tensioni_serie"};

using lessontest::Built;
using lessontest::Tool;

class GraphLessons : public lessontest::BuiltLessonTest {
protected:
    // Reads a built graph lesson, which must need no note about its graphs.
    void Open(const std::string& name) {
        BuiltLessonTest::Open(name);
        if (HasFatalFailure()) {
            return;
        }
        EXPECT_TRUE(doc->readNotes.empty()) << doc->readNotes.front();
    }
    COUT_VW_GrphCtl& Graph(const std::string& name) {
        auto* graph = dynamic_cast<COUT_VW_GrphCtl*>(doc->controls.FindByName(name));
        if (!graph) {
            ADD_FAILURE() << "no graph " << name;
            static COUT_VW_GrphCtl none(nullptr);
            return none;
        }
        return *graph;
    }
    // The sweep's values, as odctool sweep computes them.
    voltaria::lesson::SweepValues Sweep(COUT_VW_GrphCtl& graph) {
        auto* circuit =
            dynamic_cast<COUT_VW_CrcCtl*>(doc->controls.FindById(graph.x.fields.circuitId));
        EXPECT_NE(circuit, nullptr);
        return voltaria::lesson::SweepGraph(*circuit->network, graph);
    }
};

// A value a curve takes at a swept value, worked out by hand.
struct Expected {
    const char* lesson;
    double x;
    int curve;
    double y;
};

TEST_F(GraphLessons, SweepsGiveTheValuesWorkedOutByHand) {
    const std::vector<Expected> table = {
        // Lamp 6 V / 3 W: 12 ohm until it burns out above 6.5 V.
        {"curva_lampada", 3.0, 0, 3.0 / 12},
        {"curva_lampada", 6.0, 0, 0.5},
        {"curva_lampada", 8.0, 0, 0.0},
        // Diode: nothing below 0.7 V, then (U - 0.7) / 100 ohm.
        {"curva_diodo", 0.5, 0, 0.0},
        {"curva_diodo", 2.0, 0, 0.013},
        {"curva_diodo", 3.0, 0, 0.023},
        // 12 V with 4 ohm inside: 9 W at RL = 4 ohm, 8 W at 2 and 8 ohm.
        {"potenza_carico", 4.0, 0, 9.0},
        {"potenza_carico", 2.0, 0, 8.0},
        {"potenza_carico", 8.0, 0, 8.0},
        // 10 V over 100 ohm and Rx.
        {"partitore", 100.0, 0, 5.0},
        {"partitore", 50.0, 0, 10.0 / 3},
        {"partitore", 50.0, 1, 20.0 / 3},
        // 100 and 200 ohm in series: a third and two thirds.
        {"tensioni_serie", 9.0, 0, 3.0},
        {"tensioni_serie", 9.0, 1, 6.0},
    };
    for (const Expected& e : table) {
        SCOPED_TRACE(std::string(e.lesson) + " at " + std::to_string(e.x));
        Open(e.lesson);
        const auto values = Sweep(Graph("Curva"));
        ASSERT_TRUE(values.ok) << values.error;
        bool found = false;
        for (const auto& p : values.points) {
            if (std::fabs(p.x - e.x) < 1e-9) {
                found = true;
                ASSERT_TRUE(p.y[static_cast<size_t>(e.curve)].has_value());
                EXPECT_NEAR(std::fabs(*p.y[static_cast<size_t>(e.curve)]), e.y, 1e-6);
            }
        }
        EXPECT_TRUE(found);
    }
}

TEST_F(GraphLessons, PowerIsLargestWhereTheLoadMatchesTheSource) {
    Open("potenza_carico");
    const auto values = Sweep(Graph("Curva"));
    ASSERT_TRUE(values.ok);
    const auto best =
        std::max_element(values.points.begin(), values.points.end(),
                         [](const auto& a, const auto& b) { return *a.y[0] < *b.y[0]; });
    EXPECT_DOUBLE_EQ(best->x, 4.0);
}

TEST_F(GraphLessons, ASweepLeavesTheSweptValueAsItWas) {
    Open("partitore");
    COUT_VW_GrphCtl& graph = Graph("Curva");
    auto* circuit = dynamic_cast<COUT_VW_CrcCtl*>(doc->controls.FindById(graph.x.fields.circuitId));
    CCompCell* rx = circuit->network->circuit.GetCell("Rx");
    ASSERT_NE(rx, nullptr);
    const double before = rx->MExGetCompValue(5510, &circuit->network->anlz).re;
    CircuitRunInfo info;
    info.circuitId = circuit->globalId;
    info.graphs = doc.get();
    circuit->network->RunCircuit(info);
    EXPECT_DOUBLE_EQ(rx->MExGetCompValue(5510, &circuit->network->anlz).re, before);
    // And the circuit shows the readings of its own values: 5 V on each.
    EXPECT_NEAR(std::fabs(rx->voltage.re), 5.0, 1e-6);
    EXPECT_EQ(graph.samples.size(), 31u);
}

// The battery running down: a point each tick, the charge falling by
// 0.2 A x 0.01 h a second.
TEST_F(GraphLessons, TimeCurveGrowsWithTheTicks) {
    Open("scarica_pila");
    CPageWidget page(*doc, app, QSize(640, 480));
    COUT_VW_GrphCtl& graph = Graph("Curva");
    page.StartAll();
    ASSERT_EQ(graph.samples.size(), 1u);
    EXPECT_NEAR(graph.samples[0].y[0], 0.05, 1e-9);
    page.AdvanceSeconds(5);
    ASSERT_EQ(graph.samples.size(), 6u);
    for (size_t k = 0; k < graph.samples.size(); ++k) {
        EXPECT_DOUBLE_EQ(graph.samples[k].x, static_cast<double>(k));
    }
    // Each second's point is taken with that second's charge: the battery
    // (4.5 V over 22.5 + 0.01 ohm, 0.01 h a second) has lost one step at
    // t = 1 s, five at t = 5 s.
    const double step = 0.01 * 4.5 / 22.51;
    for (size_t k = 1; k < graph.samples.size(); ++k) {
        EXPECT_NEAR(graph.samples[k - 1].y[0] - graph.samples[k].y[0], step, 1e-9) << k;
    }
    ASSERT_EQ(graph.y[0].points.size(), 6u);
    // Stopping keeps the curve; starting again starts a new one.
    page.StopAll();
    EXPECT_EQ(graph.samples.size(), 6u);
    page.StartAll();
    EXPECT_EQ(graph.samples.size(), 1u);
}

// The window draws each point where `odctool sweep --csv` says, and saves
// the same CSV.
TEST_F(GraphLessons, WindowPlotsAndSavesWhatTheSweepGives) {
    const std::string csv =
        Tool({"sweep", QString::fromStdString(Built("reostato").string()), "Grafico", "--csv"});
    Open("reostato");
    CPageWidget page(*doc, app, QSize(640, 480));
    page.StartAll();
    auto* window = qobject_cast<COutGrphCtlWin*>(page.FindWindow("Grafico"));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(voltaria::lesson::GraphCsv(window->Graph()), csv);

    testsupport::TempDir dir;
    const QString file = QString::fromStdString((dir.Path() / "g.csv").string());
    EXPECT_TRUE(window->SaveCsv(file).isEmpty());
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll().toStdString(), csv);

    const QImage picture = window->Picture();
    const VRect& r = window->Graph().rect;
    std::istringstream lines(csv);
    std::string line;
    std::getline(lines, line); // header
    int points = 0;
    while (std::getline(lines, line)) {
        std::vector<std::string> fields;
        std::stringstream split(line);
        for (std::string f; std::getline(split, f, ',');) {
            fields.push_back(f);
        }
        ASSERT_EQ(fields.size(), 4u) << line;
        const int x = std::stoi(fields[2]) - r.left;
        const int y = std::stoi(fields[3]) - r.top;
        const QColor c = picture.pixelColor(x, y);
        EXPECT_GT(c.blue(), 120) << "no curve at " << x << "," << y;
        EXPECT_LT(c.red(), 120) << "no curve at " << x << "," << y;
        ++points;
    }
    EXPECT_EQ(points, 11);
}

TEST_F(GraphLessons, SettingsSurviveADumpAndABuild) {
    testsupport::TempDir dir;
    std::vector<std::string> names = kGraphLessons;
    names.push_back("reostato");
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        lessontest::ExpectDumpAndBuildKeepBytes(Built(name), dir.Path());
    }
}

TEST_F(GraphLessons, TheGraphIndexLeadsToEveryGraphLessonAndEachLeadsBack) {
    Open("grafici");
    std::vector<std::string> targets;
    for (const COUT_VW_Control* c : doc->controls.Controls()) {
        if (const auto* button = dynamic_cast<const COUT_VW_BtnCtl*>(c)) {
            targets.push_back(
                dynamic_cast<const CBtnCmdGotoFile*>(button->command.get())->Target());
        }
    }
    for (const std::string& name : kGraphLessons) {
        SCOPED_TRACE(name);
        EXPECT_NE(std::find(targets.begin(), targets.end(), "%ROOT%\\" + name + ".odc"),
                  targets.end());
        Open(name);
        const COUT_VW_BtnCtl* back = nullptr;
        for (const COUT_VW_Control* c : doc->controls.Controls()) {
            if (c->Name() == "Indice") {
                back = dynamic_cast<const COUT_VW_BtnCtl*>(c);
            }
        }
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(dynamic_cast<const CBtnCmdGotoFile*>(back->command.get())->Target(),
                  "%ROOT%\\indice.odc");
        // The page's windows lie inside it and apart.
        std::vector<const COUT_VW_Control*> shown;
        for (const COUT_VW_Control* c : doc->controls.Controls()) {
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

} // namespace
