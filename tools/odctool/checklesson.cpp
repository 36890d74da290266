// odctool check: a lint for lesson authors. It looks at a lesson as the
// program shows it at the three logical screen sizes and reports what a
// student would find broken: controls beyond the page or over each other,
// texts cut by their box, meters whose reading no column shows, buttons
// leading nowhere, graphs without settings and circuits that cannot be
// analysed.
#include "commands.h"
#include "lessonio.h"
#include "output.h"
#include "toolmodule.h"

#include "voltaria/circuit/elnnetwork.h"
#include "voltaria/lesson/btncommand.h"
#include "voltaria/lesson/btnctl.h"
#include "voltaria/lesson/crcctl.h"
#include "voltaria/lesson/grphctl.h"
#include "voltaria/lesson/tblctl.h"
#include "voltaria/lesson/txtctl.h"
#include "voltaria/lesson/vl32edoc.h"
#include "voltaria/lessonwnd/btnctlwin.h"
#include "voltaria/lessonwnd/outcontrolwin.h"
#include "voltaria/lessonwnd/pagewidget.h"
#include "voltaria/lessonwnd/tblctlwin.h"
#include "voltaria/lessonwnd/txtctlwin.h"
#include "voltaria/lessonwnd/windowfonts.h"
#include "voltaria/platform/messages.h"
#include "voltaria/platform/paths.h"
#include "voltaria/platform/terminaltext.h"
#include "voltaria/platform/text1252.h"
#include "voltmdls/ids.h"

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QRect>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace odctool {

namespace {

using voltaria::platform::ScreenSize;

// The space a push button's own frame takes from its caption on each side.
constexpr int kButtonPadding = 4;

struct Finding {
    bool error = true;
    std::string control;
    std::string text;
};

// Findings in page order; a finding seen at several screen sizes is listed
// once with every size it was seen at.
class Findings {
public:
    void Add(bool error, const std::string& control, const std::string& text,
             const std::string& size = {}) {
        const std::string key = control + '\n' + text;
        auto at = index_.find(key);
        if (at == index_.end()) {
            at = index_.emplace(key, items_.size()).first;
            items_.push_back({Finding{error, control, text}, {}});
        }
        if (!size.empty()) {
            items_[at->second].second.push_back(size);
        }
    }
    int Errors() const {
        int n = 0;
        for (const auto& item : items_) {
            n += item.first.error ? 1 : 0;
        }
        return n;
    }
    int Warnings() const { return static_cast<int>(items_.size()) - Errors(); }
    void Print(const std::string& lesson) const {
        for (const auto& [finding, sizes] : items_) {
            std::string where;
            for (size_t k = 0; k < sizes.size(); ++k) {
                where += (k == 0 ? " (at " : ", ") + sizes[k];
            }
            if (!where.empty()) {
                where += ")";
            }
            using voltaria::platform::Printable;
            std::printf("%s: %s: \"%s\": %s%s\n", Printable(lesson).c_str(),
                        finding.error ? "error" : "warning", Printable(finding.control).c_str(),
                        Printable(finding.text).c_str(), where.c_str());
        }
    }

private:
    std::vector<std::pair<Finding, std::vector<std::string>>> items_;
    std::map<std::string, size_t> index_;
};

std::string NameOf(const COUT_VW_Control& control) {
    return Utf8(control.Name());
}

// The file a go-to-file button leads to, looked up as the program looks it
// up: "%ROOT%" is the lesson's folder, a plain name lies in that folder. A
// lesson kept as JSON is built into the lesson file its buttons name, so the
// JSON file of the same name counts as that lesson. Nothing to check for a
// target that depends on the history ("%BACK%").
bool TargetExists(const std::string& target, const std::filesystem::path& folder, bool fromJson) {
    QString name = voltaria::platform::DecodeCp1252(target);
    if (name.contains(QLatin1String("%BACK%"), Qt::CaseInsensitive)) {
        return true;
    }
    name.replace(QLatin1String("%ROOT%"), QString(), Qt::CaseInsensitive);
    while (name.startsWith(QLatin1Char('\\')) || name.startsWith(QLatin1Char('/'))) {
        name.remove(0, 1);
    }
    if (voltaria::platform::ResolvePath(name, folder)) {
        return true;
    }
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return fromJson && dot > 0 &&
           voltaria::platform::ResolvePath(name.left(dot) + QLatin1String(".json"), folder);
}

std::string RectText(const QRect& r) {
    return std::to_string(r.left()) + "," + std::to_string(r.top()) + " to " +
           std::to_string(r.right() + 1) + "," + std::to_string(r.bottom() + 1);
}

// What can be told from the lesson as stored: meters, buttons, graphs and
// circuits.
void CheckContents(CVL32EDoc& doc, bool fromJson, Findings& findings) {
    const std::filesystem::path folder = doc.path.parent_path();
    for (int i = 0; i < doc.controls.GetCount(); ++i) {
        COUT_VW_Control* control = doc.controls.At(i);
        const std::string name = NameOf(*control);
        if (const auto* table = dynamic_cast<const COUT_VW_TblCtl*>(control)) {
            if (!table->source) {
                findings.Add(true, name, "reads no circuit of the page");
                continue;
            }
            for (int32_t id : table->rows) {
                const CCompCell* cell = table->source->network->circuit.FindById(id);
                if (!cell) {
                    continue;
                }
                const bool ammeter = cell->modelId == voltmdls::kModelAmmeter;
                const bool voltmeter = cell->modelId == voltmdls::kModelVoltmeter;
                if ((ammeter && !table->currentShown && !table->dataShown) ||
                    (voltmeter && !table->voltageShown && !table->dataShown)) {
                    findings.Add(true, name,
                                 "lists the " + std::string(ammeter ? "ammeter" : "voltmeter") +
                                     " " + Utf8(cell->Name()) + " but shows neither its " +
                                     (ammeter ? "current" : "voltage") +
                                     " column nor the data column: no reading");
                }
            }
        } else if (const auto* button = dynamic_cast<const COUT_VW_BtnCtl*>(control)) {
            const auto* go = dynamic_cast<const CBtnCmdGotoFile*>(button->command.get());
            if (go && !TargetExists(go->Target(), folder, fromJson)) {
                findings.Add(true, name,
                             "leads to " + Utf8(go->Target()) + ", which does not exist");
            }
        } else if (const auto* graph = dynamic_cast<const COUT_VW_GrphCtl*>(control)) {
            bool curve = false;
            for (const auto& y : graph->y) {
                curve = curve || y.fields.circuitId != -1;
            }
            if (!graph->xVariableSet || graph->x.fields.componentId < 0 || !curve) {
                findings.Add(false, name,
                             "has no settings: no swept component or no curve to draw");
            }
        } else if (auto* circuit = dynamic_cast<COUT_VW_CrcCtl*>(control)) {
            if (circuit->bare || !circuit->network || circuit->network->circuit.GetSize() == 0) {
                continue;
            }
            if (!RunCircuitControl(doc, *circuit)) {
                std::string report;
                for (const std::string& line : ReportLines(doc)) {
                    const size_t first = line.find_first_not_of(" \t");
                    if (first != std::string::npos) {
                        report += (report.empty() ? "" : " / ") + line.substr(first);
                    }
                }
                findings.Add(true, name,
                             "cannot be analysed" + (report.empty() ? "" : ": " + report));
            }
        }
    }
}

// The place a control takes on the page: its window's, or its rectangle
// for a graph without a window.
struct Placed {
    std::string name;
    QRect rect;
};

// The page as the program shows it at one screen size: every window where
// it lies once the circuits run (tables size themselves to their rows).
void CheckPage(const QByteArray& bytes, const std::filesystem::path& path, ScreenSize size,
               Findings& findings) {
    voltaria::platform::SetLogicalScreenSize(size);
    ToolApp app;
    app.screen = size;
    CVL32EDoc doc(app);
    if (doc.ReadBytes(bytes, path) != ReadStatus::Ok) {
        return;
    }
    const std::string at = voltaria::platform::FormatScreenSize(size);
    CPageWidget page(doc, app, QSize(size.width, size.height));
    page.StartAll();

    std::vector<Placed> placed;
    for (const auto& window : page.Windows()) {
        const std::string name = NameOf(window->Profile());
        placed.push_back({name, window->geometry()});
        if (const auto* text = dynamic_cast<const COutTxtCtlWin*>(window.get())) {
            if (!text->TextFits()) {
                findings.Add(true, name, "its text does not fit its box", at);
            }
        } else if (const auto* button = dynamic_cast<const COutBtnCtlWin*>(window.get())) {
            const auto& profile = static_cast<const COUT_VW_BtnCtl&>(button->Profile());
            const QFontMetrics metrics(voltaria::lessonwnd::FontFromLogFont(profile.font));
            const QString caption = voltaria::platform::DecodeCp1252(profile.caption);
            const QRect face = button->rect().adjusted(2, 2, -2, -2);
            if (metrics.horizontalAdvance(caption) + 2 * kButtonPadding > face.width() ||
                metrics.height() > face.height()) {
                findings.Add(true, name, "its caption does not fit the button", at);
            }
        }
    }
    for (int i = 0; i < doc.controls.GetCount(); ++i) {
        const COUT_VW_Control* control = doc.controls.At(i);
        // A graph without a window (an empty rectangle) still takes its place.
        if (control->kind == kKindGraph && !page.WindowOf(*control)) {
            const VRect& r = control->rect;
            placed.push_back({NameOf(*control),
                              QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1))});
        }
    }

    const QRect pageRect(0, 0, size.width, size.height);
    for (size_t k = 0; k < placed.size(); ++k) {
        const Placed& p = placed[k];
        if (!pageRect.contains(p.rect)) {
            findings.Add(true, p.name,
                         "lies beyond the page (" + RectText(p.rect) + " on a page of " + at + ")",
                         at);
        }
        for (size_t j = 0; j < k; ++j) {
            if (p.rect.intersects(placed[j].rect)) {
                findings.Add(true, p.name, "overlaps \"" + placed[j].name + "\"", at);
            }
        }
    }
    page.StopAll();
}

int CheckLesson(const std::vector<std::string>& args, const GlobalOptions&) {
    if (WantsHelp(args)) {
        PrintHelp(kCheckUsage);
        return kExitOk;
    }
    std::string path;
    for (const std::string& arg : args) {
        if (arg.rfind("-", 0) == 0 && arg.size() > 1) {
            std::fprintf(stderr, "odctool: check: unknown option \"%s\"\n", arg.c_str());
            return kExitUnusable;
        }
        if (!path.empty()) {
            std::fprintf(stderr, "odctool: check takes one lesson file\n");
            return kExitUnusable;
        }
        path = arg;
    }
    if (path.empty()) {
        std::fprintf(stderr, "odctool: check needs a lesson file (odctool check LESSON.odc)\n");
        return kExitUnusable;
    }
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        std::fprintf(stderr, "odctool: check needs the tool to run as a widgets application\n");
        return kExitUnusable;
    }
    // Messages of the runs (a refused circuit) become findings, not boxes.
    voltaria::platform::RecordingSink recorder;
    voltaria::platform::ScopedMessageSink scope(recorder);

    auto lesson = OpenLesson(path, std::nullopt);
    if (!lesson) {
        return kExitUnusable;
    }
    // The stored form, read again at each size as the program reads it.
    const std::optional<QByteArray> bytes = lesson->doc->WriteBytes();
    if (!bytes) {
        std::fprintf(stderr, "odctool: cannot read %s: the lesson cannot be laid out\n",
                     path.c_str());
        return kExitUnusable;
    }
    const std::filesystem::path where = lesson->doc->path;
    Findings findings;
    CheckContents(*lesson->doc, lesson->fromJson, findings);
    lesson.reset();
    for (const ScreenSize size : {voltaria::platform::kScreen640, voltaria::platform::kScreen800,
                                  voltaria::platform::kScreen1024}) {
        CheckPage(*bytes, where, size, findings);
    }
    findings.Print(path);
    std::printf("%s: %d error(s), %d warning(s)\n", voltaria::platform::Printable(path).c_str(),
                findings.Errors(), findings.Warnings());
    return findings.Errors() > 0 ? kExitFailed : kExitOk;
}

} // namespace

} // namespace odctool

namespace {
const odctool::CommandRegistration kCheckCommand({"check", odctool::kCheckUsage,
                                                  odctool::CheckLesson, 35});
} // namespace
