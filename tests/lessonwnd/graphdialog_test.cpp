// The graph settings dialog: what it takes, and what it refuses with the
// graph left as it was.
#include "pagefixture.h"

#include "voltaria/lessonwnd/graphdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace pagetest {
namespace {

// Drives the graph settings dialog through its widgets and reads back the graph after each Apply.
// Apply returns a problem text, or an empty string once the settings are in the graph. The one
// test walks a single dialog through its steps in order, so each step starts from the fields the
// one before it left.
class GraphDialogTest : public PageTest {
protected:
    COUT_VW_GrphCtl& AddGraph() {
        auto graph = std::make_unique<COUT_VW_GrphCtl>(doc.get());
        graph->SetName("G");
        graph->rect = VRect{340, 10, 630, 200};
        return *static_cast<COUT_VW_GrphCtl*>(doc->controls.Add(std::move(graph)));
    }
    // Picks by the text shown, so a missing entry fails with its name. The assertion leaves only
    // this helper, not the test that called it.
    static void Pick(QComboBox* box, const QString& text) {
        const int index = box->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        box->setCurrentIndex(index);
    }
};

TEST_F(GraphDialogTest, TakesASweepAndRefusesABadOne) {
    COUT_VW_CrcCtl* circuit = AddSeriesCircuit("C1", VRect{10, 10, 330, 180});
    COUT_VW_GrphCtl& graph = AddGraph();
    CGraphDialog dialog(*doc, graph, true, nullptr);
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Propriet\u00e0 del grafico"));
    const QString resistor = QString::fromStdString(lamp->Name());
    Pick(dialog.XComponentBox(), resistor);
    Pick(dialog.XQuantityBox(), "Resistenza");
    dialog.FromEdit()->setText("10");
    dialog.ToEdit()->setText("100");
    Pick(dialog.CurveComponentBox(0), resistor);
    Pick(dialog.CurveQuantityBox(0), "Corrente");

    // Each step is tried on the range 10 to 100. "0,001" passes as a number with a decimal comma
    // and fails on the count instead: 90 / 0.001 is about 90000 points.
    const struct {
        const char* step;
        const char* why;
    } refused[] = {{"0", "step"}, {"-5", "step"}, {"x", "finite"}, {"0,001", "points"}};
    for (const auto& r : refused) {
        SCOPED_TRACE(r.step);
        dialog.StepEdit()->setText(r.step);
        const QString problem = dialog.Apply(graph);
        EXPECT_TRUE(problem.contains(r.why)) << problem.toStdString();
        EXPECT_FALSE(graph.hasSettings);
    }
    dialog.StepEdit()->setText("10");
    // With the automatic range off, edits 2 and 3 hold the Y limits, and 1 to 1 spans nothing.
    dialog.YAutoBox()->setChecked(false);
    dialog.RangeEdit(2)->setText("1");
    dialog.RangeEdit(3)->setText("1");
    EXPECT_TRUE(dialog.Apply(graph).contains("Y plot range"));

    // The equal limits stay in their edits, but no longer count once the range is automatic.
    dialog.YAutoBox()->setChecked(true);
    ASSERT_TRUE(dialog.Apply(graph).isEmpty());
    EXPECT_TRUE(graph.hasSettings);
    EXPECT_EQ(graph.x.fields.circuitId, circuit->globalId);
    EXPECT_EQ(graph.x.fields.componentId, lamp->CellId());
    EXPECT_EQ(graph.x.fields.defaults.step, 10.0);
    EXPECT_EQ(graph.y[0].fields.quantityId, 5501);
    EXPECT_TRUE(graph.SweptBy(circuit->globalId));

    // The time of the circuit needs no range.
    Pick(dialog.XComponentBox(), "(tempo)");
    ASSERT_TRUE(dialog.Apply(graph).isEmpty());
    EXPECT_TRUE(graph.IsTimeCurve());
}

} // namespace
} // namespace pagetest
