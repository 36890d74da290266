// Small lessons written to files, and an application object started on them
// off screen with its dialogs answered by the test.
#pragma once

#include "testsupport/testenv.h"
#include "voltaria/circuit/compcell.h"
#include "voltaria/circuit/elnnetwork.h"
#include "voltaria/circuit/globalids.h"
#include "voltaria/lesson/btnctl.h"
#include "voltaria/lesson/crcctl.h"
#include "voltaria/lesson/grphctl.h"
#include "voltaria/lesson/txtctl.h"
#include "voltaria/lesson/vl32edoc.h"
#include "voltaria/lessonwnd/crcctlwin.h"
#include "voltaria/lessonwnd/windowfonts.h"
#include "voltaria/platform/screen.h"
#include "voltaria/platform/settings.h"
#include "voltaria/shell/mainframe.h"
#include "voltaria/shell/studvw.h"
#include "voltaria/shell/vl32eapp.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace shelltest {

namespace vp = voltaria::platform;

// What a lesson of the tests holds.
struct LessonPlan {
    // Circuits of a battery and a lamp, by name; those named in `bare` are
    // kept out of the page commands.
    std::vector<std::string> circuits{};
    std::vector<std::string> bare{};
    // A go-to-file button with this target, when not empty.
    std::string gotoTarget{};
    bool graph = false;
    std::vector<uint32_t> restricted{};
    bool noModels = false;
    // Without the read-only mark (a new lesson carries it).
    bool writable = false;
};

class BuildApp : public CLessonApp {
public:
    vp::ScreenSize CurrentScreen() const override { return vp::kScreen640; }
};

inline CCompCell* Place(CElnNetwork& net, uint32_t model, VPoint at, const QFont& font) {
    auto* cell = new CCompCell(model);
    cell->MakeUniqueName(net.circuit, false);
    cell->MExSetDrawStruct(nullptr, VSize{0, 0}, &font, at, CompSetFirstTerminal);
    net.circuit.Add(cell);
    return cell;
}

inline void Wire(CElnNetwork& net, VPoint a, VPoint b, const QFont& font) {
    auto* cell = new CCompCell(600);
    cell->MakeUniqueName(net.circuit, false);
    cell->MExSetDrawStruct(nullptr, VSize{0, 0}, &font, a, CompSetCentre1);
    cell->MExSetDrawStruct(nullptr, VSize{0, 0}, &font, b, CompSetCentre2);
    net.circuit.Add(cell);
}

// Writes a lesson designed for 640 x 480.
// A battery then a lamp along a row from (60, 50), closed by wires below it.
inline void PlaceLampLoop(CElnNetwork& net, const QFont& font) {
    const VPoint start{60, 50};
    CCompCell* battery = Place(net, 607, start, font);
    VPoint end = battery->draw.points[1];
    Wire(net, end, VPoint{end.x + 20, end.y}, font);
    CCompCell* lamp = Place(net, 622, VPoint{end.x + 20, end.y}, font);
    end = lamp->draw.points[1];
    Wire(net, end, VPoint{end.x, end.y + 60}, font);
    Wire(net, VPoint{end.x, end.y + 60}, VPoint{start.x - 20, end.y + 60}, font);
    Wire(net, VPoint{start.x - 20, end.y + 60}, VPoint{start.x - 20, start.y}, font);
    Wire(net, VPoint{start.x - 20, start.y}, start, font);
}

inline void WriteLesson(const std::filesystem::path& file, const LessonPlan& plan) {
    vp::SetLogicalScreenSize(vp::kScreen640);
    voltaria::circuit::GlobalIds ids;
    voltaria::circuit::SetGlobalIds(&ids);
    {
        BuildApp app;
        const QFont font = voltaria::lessonwnd::DrawingFont();
        app.drawingFont = &font;
        CVL32EDoc doc(app);
        auto text = std::make_unique<COUT_VW_TxtCtl>(&doc);
        text->SetName("Testo");
        text->text = "Una lezione";
        text->rect = VRect{10, 10, 200, 40};
        doc.controls.Add(std::move(text));
        int top = 50;
        for (const std::string& name : plan.circuits) {
            auto circuit = std::make_unique<COUT_VW_CrcCtl>(&doc);
            circuit->SetName(name);
            circuit->rect = VRect{10, top, 300, top + 170};
            for (const std::string& bare : plan.bare) {
                if (bare == name) {
                    circuit->bare = 1;
                }
            }
            CElnNetwork& net = *circuit->network;
            net.display.drawingFont = &font;
            PlaceLampLoop(net, font);
            doc.controls.Add(std::move(circuit));
            top += 180;
        }
        if (!plan.gotoTarget.empty()) {
            auto button = std::make_unique<COUT_VW_BtnCtl>(&doc);
            button->SetName("Vai");
            button->caption = "Vai";
            button->rect = VRect{320, 10, 420, 40};
            static_cast<CBtnCmdGotoFile&>(*button->command).SetTarget(plan.gotoTarget);
            doc.controls.Add(std::move(button));
        }
        if (plan.graph) {
            auto graph = std::make_unique<COUT_VW_GrphCtl>(&doc);
            graph->SetName("Grafico");
            graph->rect = VRect{320, 50, 600, 300};
            doc.controls.Add(std::move(graph));
        }
        doc.restrictions.restrictedCommands = plan.restricted;
        if (plan.writable) {
            doc.restrictions.readOnlyMark = 0;
        }
        if (plan.noModels) {
            doc.restrictions.allowedModels.clear();
        }
        std::string error;
        ASSERT_TRUE(doc.WriteFile(file, &error)) << error;
    }
    voltaria::circuit::SetGlobalIds(nullptr);
}

// The application with its dialogs answered by the test and its screen
// watched as the test says.
class TestShellApp : public CVL32EApp {
public:
    using CVL32EApp::CVL32EApp;

    struct Note {
        bool showAgain;
        bool unsupported;
    };
    std::vector<Note> notes;
    bool noteAnswer = true;
    vp::ScreenSize watched = vp::kScreen640;

    vp::ScreenSize WatchedScreenClass() const override { return watched; }

protected:
    bool ShowResolutionNote(bool showAgain, bool unsupported) override {
        notes.push_back({showAgain, unsupported});
        return noteAnswer;
    }
};

inline voltaria::shell::StartupOptions Options(const std::filesystem::path& lesson = {}) {
    voltaria::shell::StartupOptions options;
    options.screen = vp::kScreen640;
    options.noSplash = true;
    if (!lesson.empty()) {
        options.lesson = QString::fromStdString(lesson.string());
    }
    return options;
}

// A test with recorded messages and a program folder of its own, and its own
// settings, runtime and temporary folders: tests run side by side, and each
// start takes the single-instance lock and cleans the temporary folder.
class ShellTest : public testsupport::RecordingTest {
protected:
    ShellTest() {
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "TMPDIR", "HOME"}) {
            saved_.emplace_back(name, qgetenv(name));
            const std::filesystem::path folder = home_.Path() / name;
            std::filesystem::create_directories(folder);
            std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
            qputenv(name, QByteArray::fromStdString(folder.string()));
        }
    }
    ~ShellTest() override {
        app.reset();
        for (const auto& [name, value] : saved_) {
            qputenv(name, value);
        }
    }

    // Starts the application; the program folder is the test's folder.
    bool Start(voltaria::shell::StartupOptions options) {
        app = std::make_unique<TestShellApp>(std::move(options));
        app->SetProgramDir(dir.Path());
        return app->InitInstance();
    }

    CMainFrame& Frame() { return *app->MainFrame(); }
    CStudVw& View() { return *Frame().CurrentStudentView(); }
    CVL32EDoc& Doc() { return *Frame().CurrentDocument(); }
    COutCrcCtlWin* Circuit(const std::string& name) {
        for (COutCrcCtlWin* window : View().CircuitWindows()) {
            if (window->Profile().Name() == name) {
                return window;
            }
        }
        ADD_FAILURE() << "no circuit " << name;
        return nullptr;
    }
    static CCompCell* Cell(const CElnNetwork& net, const std::string& name) {
        CCompCell* cell = net.circuit.GetCell(name);
        if (!cell) {
            ADD_FAILURE() << "no component " << name;
        }
        return cell;
    }

    std::filesystem::path Lesson(const std::string& name, const LessonPlan& plan) {
        const std::filesystem::path file = dir.Path() / "lezioni" / name;
        std::filesystem::create_directories(file.parent_path());
        WriteLesson(file, plan);
        return file;
    }

    // Runs the queued calls (the private messages 1027 and 1028).
    static void Drain() {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
        }
    }

private:
    testsupport::TempDir home_;
    std::vector<std::pair<const char*, QByteArray>> saved_;

protected:
    testsupport::TempDir dir;
    std::unique_ptr<TestShellApp> app;
};

} // namespace shelltest
