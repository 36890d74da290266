// The menu under a lesson's restrictions: restricted items go, separators
// never pile up, a pop-up left empty goes, and restricted keys do nothing.
#include "shellfixture.h"

#include "voltaria/shell/guidewnd.h"
#include "voltaria/shell/menurestriction.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMenuBar>

namespace {

using namespace shelltest;
using voltaria::shell::MenuItems;

TEST(MenuRestriction, DropsRestrictedItemsMergesSeparatorsAndEmptyPopups) {
    struct Case {
        const char* what;
        std::vector<MenuItems> menu;
        std::vector<uint32_t> restricted;
        std::vector<size_t> popups;
        std::vector<MenuItems> items;
    };
    const std::vector<Case> cases{
        {"nothing restricted", {{1, 0, 2}, {3}}, {}, {0, 1}, {{1, 0, 2}, {3}}},
        {"two separators meet", {{1, 0, 2, 3, 0, 4}}, {2, 3}, {0}, {{1, 0, 4}}},
        {"a separator left first", {{1, 0, 2}}, {1}, {0}, {{2}}},
        {"a separator left last", {{1, 0, 2}}, {2}, {0}, {{1}}},
        {"only separators left", {{1, 0, 2, 0, 3}, {4}}, {1, 2, 3}, {1}, {{4}}},
        {"every pop-up emptied", {{1}, {2}}, {1, 2}, {}, {}},
        {"a run of separators", {{0, 0, 1, 0, 0, 0, 2, 0}}, {}, {0}, {{1, 0, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto kept = voltaria::shell::RestrictMenu(c.menu, [&](uint32_t id) {
            return std::find(c.restricted.begin(), c.restricted.end(), id) != c.restricted.end();
        });
        ASSERT_EQ(kept.size(), c.popups.size());
        for (size_t k = 0; k < kept.size(); ++k) {
            EXPECT_EQ(kept[k].index, c.popups[k]);
            EXPECT_EQ(kept[k].items, c.items[k]);
        }
    }
}

class Menus : public ShellTest {
protected:
    // The menu bar's titles, and a pop-up's items by command id (0 for a
    // separator, the recent-file entries left out).
    QStringList Titles() {
        QStringList titles;
        for (QAction* action : Frame().menuBar()->actions()) {
            titles.push_back(action->text());
        }
        return titles;
    }
    MenuItems Items(const QString& title) {
        MenuItems items;
        for (QAction* action : Frame().menuBar()->actions()) {
            if (action->text() != title) {
                continue;
            }
            for (QAction* item : action->menu()->actions()) {
                if (item->isSeparator()) {
                    items.push_back(0);
                } else if (item->data().isValid()) {
                    items.push_back(item->data().toUInt());
                }
            }
        }
        return items;
    }
};

TEST_F(Menus, ALessonShapesTheMenuBarAndTheNextLessonGetsItsOwn) {
    const std::vector<uint32_t> view{59392, 59393, 32774, 32784, 59411};
    struct Case {
        const char* what;
        std::vector<uint32_t> restricted;
        QStringList titles;
        QString popup;
        MenuItems items;
    };
    const QStringList all{"&File", "&Modifica", "&Circuito", "&Visualizza", "&?"};
    const std::vector<Case> cases{
        {"nothing", {}, all, "&Visualizza", view},
        {"the whole View menu",
         view,
         {"&File", "&Modifica", "&Circuito", "&?"},
         "&?",
         {57666, 0, 57664}},
        {"cut, copy, paste and delete",
         {57635, 57634, 57637, 32771},
         all,
         "&Modifica",
         {57643, 0, 32772, 32773}},
        {"the help items", {57666}, all, "&?", {57664}},
        // Back to the teacher, the last item, is withheld outside a test.
        {"the Circuit menu's items",
         {32775, 32785, 32791, 32786},
         {"&File", "&Modifica", "&Visualizza", "&?"},
         "&File",
         {57600, 57601, 57603, 57604, 0, 57607, 57609, 57606, 32800, 0, 32820, 32821, 0, 32789, 0,
          57616, 0, 57665}},
        // Save page as PDF goes with Print.
        {"Print",
         {57607},
         all,
         "&File",
         {57600, 57601, 57603, 57604, 0, 57609, 57606, 0, 32820, 32821, 0, 32789, 0, 57616, 0, 57665}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app.reset();
        ASSERT_TRUE(
            Start(Options(Lesson("m.odc", {.circuits = {"C1"}, .restricted = c.restricted}))));
        Drain();
        EXPECT_EQ(Titles(), c.titles);
        EXPECT_EQ(Items(c.popup), c.items);
        // Another lesson without restrictions gets the whole menu back.
        ASSERT_TRUE(app->OpenLesson(Lesson("libera.odc", {.circuits = {"C1"}})));
        Drain();
        EXPECT_EQ(Titles(), all);
    }
}

TEST_F(Menus, RestrictedKeysIncludingTheAlternativeOnesDoNothing) {
    // Save, the editing keys and F1 withheld; the lesson may be saved in
    // place and is changed, so Ctrl+S would write it.
    const std::vector<uint32_t> restricted{57603, 57635, 57634, 57637, 32771, 57643, 57670};
    const auto lesson = Lesson("chiusa.odc", {.circuits = {"C1"}, .restricted = restricted});
    QFile file(QString::fromStdString(lesson.string()));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray before = file.readAll();
    // The header's read-only mark (byte 78) cleared: Save may write in place.
    ASSERT_GT(before.size(), 78);
    before[78] = 0;
    file.seek(0);
    file.write(before);
    file.close();
    ASSERT_TRUE(Start(Options(lesson)));
    Frame().show();
    Frame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
    ASSERT_TRUE(Doc().CanSave());
    Doc().modified = true; // the student changed the lesson

    const std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys{
        {Qt::Key_S, Qt::ControlModifier},      {Qt::Key_X, Qt::ControlModifier},
        {Qt::Key_C, Qt::ControlModifier},      {Qt::Key_V, Qt::ControlModifier},
        {Qt::Key_Delete, Qt::NoModifier},      {Qt::Key_Delete, Qt::ShiftModifier},
        {Qt::Key_Insert, Qt::ControlModifier}, {Qt::Key_Insert, Qt::ShiftModifier},
        {Qt::Key_Z, Qt::ControlModifier},      {Qt::Key_Backspace, Qt::AltModifier},
        {Qt::Key_F1, Qt::NoModifier},
    };
    for (const auto& [key, modifiers] : keys) {
        QTest::keyClick(&Frame(), key, modifiers);
    }
    Drain();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    file.close();
    EXPECT_TRUE(Doc().modified);
    EXPECT_EQ(Frame().Guide(), nullptr);
    // Whatever sends them, the commands are refused.
    EXPECT_FALSE(Frame().OnCommand(57603));
    EXPECT_FALSE(Frame().OnCommand(57670));

    // The same keys reach the program when the lesson allows them.
    Doc().restrictions.restrictedCommands.clear();
    Frame().DocumentRestored();
    QTest::keyClick(&Frame(), Qt::Key_S, Qt::ControlModifier);
    Drain();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_NE(file.readAll(), before);
    QTest::keyClick(&Frame(), Qt::Key_F1);
    Drain();
    EXPECT_NE(Frame().Guide(), nullptr);
    EXPECT_FALSE(Doc().modified);
}

} // namespace
