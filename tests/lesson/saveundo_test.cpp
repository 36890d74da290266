// Saving (read-only rules, files never damaged) and undo snapshots.
#include "lessonfixture.h"

#include "voltaria/lesson/lessonstrings.h"
#include "voltaria/platform/tempfiles.h"

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace lessontest;
namespace fs = std::filesystem;

// Reads in binary, so the result can be compared byte for byte with `WriteBytes`. A file that
// can't be opened gives an empty array and no error, which then shows up as a failed comparison.
QByteArray ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return QByteArray(data.data(), static_cast<qsizetype>(data.size()));
}

// Lists the temporary files by their "vs32" name, whichever document made them, so the tests can
// hold the files on disk against a document's undo list. Folder order is unspecified: compare
// counts, not positions.
std::vector<fs::path> Snapshots() {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(voltaria::platform::TempFolder())) {
        if (voltaria::platform::IsTempFileName(e.path().filename().string(), "vs32")) {
            files.push_back(e.path());
        }
    }
    return files;
}

class SaveAndUndo : public LessonTest {
protected:
    // `Snapshots` counts the whole temporary folder, so files left by an earlier run would spoil
    // the exact counts below.
    SaveAndUndo() { voltaria::platform::RemoveTempFiles("vs32"); }
    ~SaveAndUndo() override { voltaria::platform::RemoveTempFiles("vs32"); }

    testsupport::TempDir dir;
    TestShell shell;
};

TEST_F(SaveAndUndo, SaveReplacesTheFileAndLeavesNoTemporaryFile) {
    const fs::path file = dir.Path() / "lesson.odc";
    {
        // The inner scope closes the stream, so the old contents are on disk before the mode is
        // changed and the lesson saved.
        std::ofstream old(file, std::ios::binary);
        old << "old contents";
    }
    ::chmod(file.c_str(), 0640);
    CVL32EDoc doc(app, &shell);
    BuildFullLesson(doc);
    doc.path = file;
    doc.modified = true;
    ASSERT_TRUE(doc.Save());
    EXPECT_FALSE(doc.modified);
    EXPECT_TRUE(ReadAll(file) == doc.WriteBytes().value());
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // The replaced file keeps the permissions of the old one. 0640 is a telling choice, since a
    // file newly created under the common umask 022 would get 0644.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // The one entry is lesson.odc itself; a temporary file left beside it would make two.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

TEST_F(SaveAndUndo, AFailedSaveKeepsTheOldFileAndSaysSo) {
    // A folder stands where the lesson should go: the rename must fail.
    const fs::path target = dir.Path() / "blocked.odc";
    fs::create_directory(target);
    // A file inside keeps the folder from being empty, so neither a plain remove nor a rename can
    // take its place.
    fs::path inside = target / "keep.txt";
    std::ofstream(inside) << "x";
    CVL32EDoc doc(app, &shell);
    // Clears the read-only mark, so that the save gets as far as writing and fails there.
    doc.restrictions.readOnlyMark = 0;
    doc.path = target;
    EXPECT_FALSE(doc.Save());
    ASSERT_EQ(sink.Messages().size(), 1u);
    EXPECT_NE(sink.Messages()[0].text.find("blocked.odc"), std::string::npos);
    EXPECT_TRUE(fs::is_directory(target));
    EXPECT_TRUE(fs::exists(inside));
    // Nothing else is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
    // Without a student view nothing is written at all.
    shell.studentView = false;
    EXPECT_FALSE(doc.WriteBytes().has_value());
}

TEST_F(SaveAndUndo, ReadOnlyMarkDisablesSaveAndProtectsOtherLessons) {
    const fs::path marked = dir.Path() / "marked.odc";
    {
        CVL32EDoc teacher(app);
        teacher.restrictions.readOnlyMark = 1;
        ASSERT_TRUE(teacher.WriteFile(marked));
    }
    const QByteArray before = ReadAll(marked);
    CVL32EDoc doc(app, &shell);
    ASSERT_EQ(doc.ReadFile(marked), ReadStatus::Ok);
    EXPECT_FALSE(doc.CanSave());
    // A marked lesson is refused silently, unlike the file without write permission further down,
    // which brings a message.
    EXPECT_FALSE(doc.Save());
    EXPECT_TRUE(sink.Messages().empty());

    // Save as proposes NEWNAME.CIR in the lesson's folder; choosing the
    // marked file itself is refused although the file system would allow it.
    shell.savePath = marked;
    EXPECT_FALSE(doc.SaveAs());
    EXPECT_EQ(shell.proposal, (dir.Path() / "NEWNAME.CIR").string());
    ASSERT_EQ(sink.Messages().size(), 1u);
    EXPECT_EQ(sink.Messages()[0].caption, "Nome errato in Salva con Nome.");
    EXPECT_NE(sink.Messages()[0].text.find(marked.string()), std::string::npos);
    EXPECT_TRUE(ReadAll(marked) == before);

    // A new name takes the lesson, which is no longer read-only.
    const fs::path copy = dir.Path() / "mine.odc";
    shell.savePath = copy;
    ASSERT_TRUE(doc.SaveAs());
    EXPECT_EQ(doc.path, copy);
    EXPECT_EQ(doc.restrictions.readOnlyMark, 0);
    // Looks at the header byte on disk: the mark has to be gone from the written copy, not just
    // from the document in memory.
    EXPECT_EQ(ReadAll(copy)[kHdrReadOnly], 0);
    EXPECT_TRUE(doc.Save());
}

TEST_F(SaveAndUndo, AFileWithoutWritePermissionIsReadOnly) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "permissions do not bind the superuser";
    }
    const fs::path file = dir.Path() / "locked.odc";
    CVL32EDoc doc(app, &shell);
    doc.restrictions.readOnlyMark = 0;
    ASSERT_TRUE(doc.WriteFile(file));
    ::chmod(file.c_str(), 0444);
    doc.path = file;
    // The folder is still writable, so a rename over the file would succeed. The refusal has to
    // come from looking at the file's own permissions.
    EXPECT_FALSE(doc.Save());
    ASSERT_EQ(sink.Messages().size(), 1u);
    EXPECT_EQ(sink.Messages()[0].caption, voltaria::lesson::strings::kReadOnlyCaption);
}

TEST_F(SaveAndUndo, ProposalForAnUntitledReadOnlyLesson) {
    CVL32EDoc doc(app);
    doc.title = "ab cdefghijk";
    // Without a path there is no folder to propose, and the title plays no part in the name.
    EXPECT_EQ(doc.ReadOnlySaveAsProposal(), "NEWNAME.CIR");
    doc.path = "/scuola/lezioni/l1.odc";
    EXPECT_EQ(doc.ReadOnlySaveAsProposal(), "/scuola/lezioni/NEWNAME.CIR");
}

TEST_F(SaveAndUndo, UndoListKeepsAtMostFifteenPlusOne) {
    CVL32EDoc doc(app, &shell);
    for (int i = 0; i < 16; ++i) {
        doc.PushUndo(kUndoMove + (i % 8), false);
    }
    ASSERT_EQ(doc.UndoList().size(), 16u);
    EXPECT_EQ(Snapshots().size(), 16u);
    // A copy, because the next push drops entries whose snapshot paths are still needed below.
    const std::vector<UndoEntry> before = doc.UndoList();
    doc.PushUndo(kUndoCreate, false);
    // The seventeenth push finds 16 entries, drops the oldest five and adds its own: 16 - 5 + 1 =
    // 12. The former entry 5 is now the first.
    ASSERT_EQ(doc.UndoList().size(), 12u);
    EXPECT_EQ(doc.UndoList()[0].snapshot, before[5].snapshot);
    for (int i = 0; i < 5; ++i) {
        // A dropped entry takes its snapshot file with it; otherwise long editing would fill the
        // temporary folder.
        EXPECT_FALSE(fs::exists(before[static_cast<size_t>(i)].snapshot));
    }
    EXPECT_EQ(Snapshots().size(), 12u);
    EXPECT_EQ(doc.UndoMenuText(), "&Annulla Crea\tCtrl+Z");
    for (const UndoEntry& e : doc.UndoList()) {
        EXPECT_TRUE(voltaria::platform::IsTempFileName(e.snapshot.filename().string(), "vs32"));
    }
}

TEST_F(SaveAndUndo, UndoRestoresTheDocumentAndTheFocusByName) {
    CVL32EDoc doc(app, &shell);
    BuildFullLesson(doc);
    const QByteArray before = doc.WriteBytes().value();
    shell.focused = "Circuit1";
    doc.PushUndo(kUndoDelete, true);
    EXPECT_EQ(doc.UndoMenuText(), "&Annulla Elimina\tCtrl+Z");
    // The change: a component deleted, a title changed.
    auto* circuit = static_cast<COUT_VW_CrcCtl*>(doc.controls.FindByName("Circuit1"));
    circuit->network->circuit.RemoveCell(circuit->network->circuit.CellAt(0));
    circuit->title = "changed";
    doc.modified = true;
    // Taken before `Undo`, which removes the entry from the list along with its file.
    const fs::path snapshot = doc.UndoList().back().snapshot;

    ASSERT_TRUE(doc.Undo());
    EXPECT_TRUE(doc.WriteBytes().value() == before);
    // The flag was set after the push, so undoing the change also takes back the unsaved state.
    EXPECT_FALSE(doc.modified);
    EXPECT_FALSE(doc.CanUndo());
    EXPECT_FALSE(fs::exists(snapshot));
    EXPECT_EQ(shell.focusRequests, (std::vector<std::string>{"Circuit1"}));
    // With the list empty again, the menu text no longer names an action.
    EXPECT_EQ(doc.UndoMenuText(), "&Annulla\tCtrl+Z");
    EXPECT_TRUE(app.history.empty()); // snapshots stay out of the history
}

TEST_F(SaveAndUndo, SnapshotsGoWithTheDocumentOrANewLesson) {
    const fs::path lesson = dir.Path() / "a.odc";
    {
        CVL32EDoc doc(app);
        ASSERT_TRUE(doc.WriteFile(lesson));
    }
    {
        CVL32EDoc doc(app, &shell);
        doc.PushUndo(kUndoMove, false);
        doc.PushUndo(kUndoPaste, false);
        EXPECT_EQ(Snapshots().size(), 2u);
        ASSERT_EQ(doc.ReadFile(lesson), ReadStatus::Ok);
        // Reading another lesson discards the undo list and its files, since those snapshots
        // belong to the previous contents.
        EXPECT_TRUE(Snapshots().empty());
        EXPECT_FALSE(doc.CanUndo());
        // Leaves one snapshot pending when the scope ends, so the last check shows that the
        // destructor removes it.
        doc.PushUndo(kUndoMove, false);
        EXPECT_EQ(Snapshots().size(), 1u);
    }
    EXPECT_TRUE(Snapshots().empty());
}

TEST_F(SaveAndUndo, UndoWithoutSnapshotLeavesTheDocument) {
    CVL32EDoc doc(app, &shell);
    BuildFullLesson(doc);
    doc.PushUndo(kUndoMove, false);
    // Deletes the file behind the document's back, while the undo entry still points to it.
    fs::remove(doc.UndoList().back().snapshot);
    const QByteArray now = doc.WriteBytes().value();
    EXPECT_FALSE(doc.Undo());
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{"Can't open temporary file!"}));
    EXPECT_TRUE(doc.WriteBytes().value() == now);
    // The entry is used up even though the undo failed, so the user isn't offered the same broken
    // step again.
    EXPECT_FALSE(doc.CanUndo());
    // An empty path is reported with a message of its own, different from that for a file that
    // can't be opened.
    EXPECT_FALSE(doc.ReloadSnapshot({}));
    EXPECT_EQ(sink.Texts().back(), "TempDocLoad: tempfile name errror!");
}

} // namespace
