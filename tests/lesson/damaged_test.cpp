// Damaged lessons are refused with a message, leave the document empty and
// never read outside the file.
#include "lessonfixture.h"

#include "voltaria/lesson/lessonlimits.h"
#include "voltaria/lesson/lessonstrings.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>

namespace {

using namespace lessontest;

// Breaks valid lessons in known ways and checks that reading refuses them without leaving controls
// behind. One full lesson is serialised, and a table of named damages edits copies of it, one
// fault per copy; the same table can also write the stored fixtures, so both stay in step. Around
// it stand truncated files, values exactly at their limits, values that leave the limits through
// rescaling, paths that are not regular files, and files kept on disk. Where a lesson is accepted,
// tests also write it and read it again, since whatever reads must be writable in a form that
// reads.
QByteArray FullLesson(TestApp& app) {
    CVL32EDoc doc(app);
    BuildFullLesson(doc);
    return doc.WriteBytes().value_or(QByteArray());
}

// Follows the data offset at 49 in the control's record and returns where its block starts in the
// file. Damages use the result as a base for further offsets, so it has to be taken while that
// field is still intact.
qint64 BlockOf(const QByteArray& b, int32_t kind) {
    return U32(b, RecordOfKind(b, kind) + 49);
}

struct Damage {
    // Serves as the label of the read and, with ".odc" added, as the file name of a stored
    // fixture. Names must stay unique, or one regenerated fixture would overwrite another.
    const char* name;
    // Edits the bytes in place, and may shorten them; callers pass a copy so that the good lesson
    // survives.
    std::function<void(QByteArray&)> apply;
    const char* reason = nullptr; // what the refusal says, where it matters
};

// Each one a way a lesson can be broken, applied to the full lesson.
const std::vector<Damage>& Damages() {
    static const std::vector<Damage> list{
        {"header-size", [](QByteArray& b) { Set32(b, 0, 700); }},
        {"header-cut", [](QByteArray& b) { b.truncate(600); }},
        {"record-table-outside",
         [](QByteArray& b) { Set32(b, kHdrRecordOffset, static_cast<uint32_t>(b.size()) - 10); }},
        {"record-count-huge", [](QByteArray& b) { Set32(b, kHdrRecordCount, 0x7FFFFFFF); }},
        {"record-count-negative", [](QByteArray& b) { Set32(b, kHdrRecordCount, 0xFFFFFFFF); }},
        {"kind-picture", [](QByteArray& b) { Set32(b, RecordOfKind(b, kKindGraph), 2006); }},
        {"kind-zero", [](QByteArray& b) { Set32(b, RecordAt(b, 0), 0); }},
        {"name-unterminated",
         [](QByteArray& b) {
             // The name field is 25 bytes including its NUL; filling it whole leaves no end of
             // string within the field.
             b.replace(static_cast<int>(RecordAt(b, 0) + 4), 25, QByteArray(25, 'A'));
         }},
        {"data-offset-outside",
         [](QByteArray& b) { Set32(b, RecordOfKind(b, kKindText) + 49, 0xFFFFFFF0); }},
        {"text-length-huge", [](QByteArray& b) { Set32(b, BlockOf(b, kKindText), 0x7FFFFFF0); }},
        {"text-unterminated",
         [](QByteArray& b) {
             const qint64 at = BlockOf(b, kKindText);
             // A text's stored length counts its NUL, so the last counted byte, 348 + length - 1
             // into the block, is the terminator being overwritten.
             b[static_cast<int>(at + 348 + U32(b, at) - 1)] = 'x';
         }},
        {"table-rows-huge",
         [](QByteArray& b) { Set32(b, BlockOf(b, kKindTable) + 158, 0x10000000); }},
        {"table-rows-negative",
         [](QByteArray& b) { Set32(b, BlockOf(b, kKindTable) + 158, 0xFFFFFFFF); }},
        {"table-unit-unterminated",
         [](QByteArray& b) {
             b.replace(static_cast<int>(BlockOf(b, kKindTable) + 60), 15, QByteArray(15, 'm'));
         }},
        {"table-title-huge",
         [](QByteArray& b) { Set32(b, BlockOf(b, kKindTable) + 25, 0xFFFFFFFF); }},
        {"goto-target-too-long",
         [](QByteArray& b) {
             const qint64 at = BlockOf(b, kKindButton);
             // 260 is one more than the longest target accepted. The length sits behind the 320
             // fixed bytes, the caption and the 4-byte command code.
             Set32(b, at + 320 + U32(b, at) + 4, 260);
         }},
        {"goto-target-length-max",
         [](QByteArray& b) {
             const qint64 at = BlockOf(b, kKindButton);
             // One more byte for the NUL would wrap this 32-bit length to 0, so a check made after
             // such an addition would pass.
             Set32(b, at + 320 + U32(b, at) + 4, 0xFFFFFFFF);
         }},
        {"goto-target-unterminated",
         [](QByteArray& b) {
             const qint64 at = BlockOf(b, kKindButton);
             const qint64 cmd = at + 320 + U32(b, at);
             // Unlike a text's length, a target's length leaves out the NUL, which is the byte
             // after the counted ones: with 18 characters it lies at cmd + 8 + 18.
             b[static_cast<int>(cmd + 8 + U32(b, cmd + 4))] = 'x';
         }},
        {"caption-length-huge",
         [](QByteArray& b) { Set32(b, BlockOf(b, kKindButton), 0x80000000); }},
        {"circuit-title-huge",
         [](QByteArray& b) { Set32(b, BlockOf(b, kKindCircuit), 0x7FFFFFFF); }},
        {"cells-outside",
         [](QByteArray& b) {
             // An offset equal to the file size points one past the last byte, so not even the
             // cell count could be read there.
             Set32(b, BlockOf(b, kKindCircuit) + 4, static_cast<uint32_t>(b.size()));
         }},
        {"cells-count-huge",
         [](QByteArray& b) { Set32(b, U32(b, BlockOf(b, kKindCircuit) + 4), 0x7FFFFFFF); }},
        {"cells-records-outside",
         [](QByteArray& b) { Set32(b, U32(b, BlockOf(b, kKindCircuit) + 4) + 4, 0xFFFFFF00); }},
        {"cell-terminal-huge",
         [](QByteArray& b) {
             const qint64 cells = U32(b, BlockOf(b, kKindCircuit) + 4);
             // Two offsets are followed: the circuit's block gives the cells block at 4, and that
             // gives the first cell record at its own 4. Within the record the drawing values
             // start at 34, and this one is the fourteenth 32-bit value from there.
             Set32(b, U32(b, cells + 4) + 34 + 13 * 4, 0x7FFFFFF0);
         }},
        {"cell-rectangle-negative",
         [](QByteArray& b) {
             const qint64 cells = U32(b, BlockOf(b, kKindCircuit) + 4);
             // Cell records are 832 bytes long, so this reaches into the second cell and shows
             // that checks go beyond the first. 0x80000000 is the lowest 32-bit integer, whose
             // negation overflows.
             Set32(b, U32(b, cells + 4) + 832 + 34 + 4, 0x80000000);
         }},
        {"cell-orientation",
         [](QByteArray& b) {
             const qint64 cells = U32(b, BlockOf(b, kKindCircuit) + 4);
             Set32(b, U32(b, cells + 4) + 34, 9);
         }},
        {"restricted-outside",
         [](QByteArray& b) { Set32(b, kHdrRestrictOffset, static_cast<uint32_t>(b.size())); }},
        {"restricted-count-beyond", [](QByteArray& b) { Set16(b, kHdrRestrictCount, 0xFFFF); }},
        {"models-outside", [](QByteArray& b) { Set32(b, kHdrModelsOffset, 0xFFFFFFFF); }},
        {"models-cut", [](QByteArray& b) { b.chop(2); }},
        // Values that every later computation trusts: rectangles, fonts,
        // widths and the clock are range-checked as they are read.
        {"record-count-over-limit",
         [](QByteArray& b) { Set32(b, kHdrRecordCount, voltaria::lesson::kMaxControls + 1); },
         "more than 1000"},
        {"control-right-huge", [](QByteArray& b) { Set32(b, RecordAt(b, 0) + 37, 0x7FFFFFFF); },
         "rectangle coordinate 2147483647"},
        {"control-left-int-min",
         [](QByteArray& b) { Set32(b, RecordOfKind(b, kKindButton) + 29, 0x80000000); },
         "rectangle coordinate -2147483648"},
        {"control-bottom-beyond-limit",
         [](QByteArray& b) { Set32(b, RecordOfKind(b, kKindGraph) + 41, 1u << 20); },
         "rectangle coordinate 1048576"},
        {"text-font-height-int-min",
         [](QByteArray& b) { Set32(b, BlockOf(b, kKindText) + 24, 0x80000000); },
         "font height -2147483648"},
        {"text-font-weight-huge",
         [](QByteArray& b) { Set32(b, BlockOf(b, kKindText) + 24 + 16, 100000); },
         "font weight 100000"},
        {"text-frame-width-huge",
         [](QByteArray& b) { Set32(b, BlockOf(b, kKindText) + 16, 0x7FFFFFFF); }, "frame width"},
        {"button-font-height-int-min",
         [](QByteArray& b) { Set32(b, BlockOf(b, kKindButton) + 4, 0x80000000); }, "font height"},
        {"button-font-escapement",
         [](QByteArray& b) { Set32(b, BlockOf(b, kKindButton) + 4 + 8, 3601); },
         "font escapement 3601"},
        {"table-gap-huge", [](QByteArray& b) { Set32(b, BlockOf(b, kKindTable) + 29, 0x7FFFFFFF); },
         "column gap"},
        {"table-data-width-huge",
         [](QByteArray& b) { Set32(b, BlockOf(b, kKindTable) + 37, 0x80000001); },
         "data column width"},
        {"circuit-clock-nan",
         [](QByteArray& b) {
             Set32(b, BlockOf(b, kKindCircuit) + 18, 0);
             // The clock is an 8-byte double stored low half first; high half 0x7FF80000 over a
             // zero low half is a NaN. A NaN compares false with both limits, so testing for "too
             // small" or "too large" alone would let it through.
             Set32(b, BlockOf(b, kKindCircuit) + 22, 0x7FF80000);
         },
         "clock calibration"},
        // Names with control bytes: an escape sequence for a terminal, a
        // bell, and a byte Windows-1252 leaves undefined (a C1 control).
        {"control-name-escape",
         [](QByteArray& b) { b[static_cast<int>(RecordAt(b, 0) + 4)] = 0x1B; },
         "control byte 0x1B (at character 1)"},
        {"cell-name-bell",
         [](QByteArray& b) {
             const qint64 cells = U32(b, BlockOf(b, kKindCircuit) + 4);
             // Second record (832), name at 8, one byte further on: the second character, which
             // the message counts from 1 as character 2.
             b[static_cast<int>(U32(b, cells + 4) + 832 + 8 + 1)] = 0x07;
         },
         "control byte 0x07 (at character 2)"},
        {"cell-name-undefined-byte",
         [](QByteArray& b) {
             const qint64 cells = U32(b, BlockOf(b, kKindCircuit) + 4);
             b[static_cast<int>(U32(b, cells + 4) + 8)] = static_cast<char>(0x9D);
         },
         "control byte 0x9D"},
        {"circuit-clock-infinite",
         [](QByteArray& b) {
             Set32(b, BlockOf(b, kKindCircuit) + 18, 0);
             // High half 0xFFF00000 over zeros is minus infinity.
             Set32(b, BlockOf(b, kKindCircuit) + 22, 0xFFF00000);
         },
         "clock calibration"},
    };
    return list;
}

class Damaged : public LessonTest {
protected:
    testsupport::TempDir dir;

    // The file must be refused with one message and leave nothing behind.
    void ExpectRefused(const QByteArray& bytes, const std::string& label) {
        // Messages are counted below, so those of an earlier call must go first.
        sink.Clear();
        CVL32EDoc doc(app);
        const ReadStatus status = doc.ReadBytes(bytes, label);
        EXPECT_NE(status, ReadStatus::Ok) << label;
        EXPECT_EQ(doc.controls.GetCount(), 0) << label;
        EXPECT_TRUE(doc.controls.SolverControls().empty()) << label;
        EXPECT_FALSE(doc.LastReadError().empty()) << label;
        // A file cut short may be refused with another status, and not all of those show a
        // message: one that is not a lesson at all is refused silently. The single message is
        // therefore demanded just for Damaged.
        if (status == ReadStatus::Damaged) {
            ASSERT_EQ(sink.Messages().size(), 1u) << label;
            EXPECT_EQ(sink.Messages()[0].caption, voltaria::lesson::strings::kErrorCaption);
        }
    }
};

TEST_F(Damaged, EveryDamageIsRefusedCleanly) {
    const QByteArray good = FullLesson(app);
    for (const Damage& d : Damages()) {
        // A fresh copy each time, so damages do not add up and a refusal belongs to this one
        // alone.
        QByteArray bytes = good;
        d.apply(bytes);
        CVL32EDoc doc(app);
        sink.Clear();
        // Stricter than ExpectRefused: the status must be Damaged itself, so a damage that merely
        // looked like another version would fail here.
        EXPECT_EQ(doc.ReadBytes(bytes, d.name), ReadStatus::Damaged) << d.name;
        EXPECT_EQ(doc.controls.GetCount(), 0) << d.name;
        if (d.reason) {
            EXPECT_NE(doc.LastReadError().find(d.reason), std::string::npos)
                << d.name << ": " << doc.LastReadError();
        }
        EXPECT_EQ(sink.Messages().size(), 1u) << d.name;
    }
}

TEST_F(Damaged, EveryTruncationIsRefused) {
    const QByteArray good = FullLesson(app);
    // Cuts at every length below 700, which covers the 636-byte header and the first bytes after
    // it, then samples in steps of 53. The loop stops short of the full size, as the uncut lesson
    // would be accepted.
    for (qint64 n = 0; n < good.size(); n += (n < 700 ? 1 : 53)) {
        ExpectRefused(good.left(n), "cut at " + std::to_string(n));
    }
}

TEST_F(Damaged, ValuesAtTheirLimitsReadAndWriteBack) {
    CVL32EDoc doc(app);
    auto* text =
        static_cast<COUT_VW_TxtCtl*>(doc.controls.Add(std::make_unique<COUT_VW_TxtCtl>(&doc)));
    text->SetName("T");
    // Coordinates are tried one below kRectLimit, on both signs, while font height, weight and
    // frame width sit exactly on their limits.
    const int32_t edge = voltaria::lesson::kRectLimit - 1;
    text->rect = VRect{-edge, -edge, edge, edge};
    text->font.height = -voltaria::lesson::kFontSizeLimit;
    text->font.weight = voltaria::lesson::kFontWeightMax;
    text->frameWidth = voltaria::lesson::kFrameWidthLimit;
    const QByteArray bytes = doc.WriteBytes().value();
    CVL32EDoc copy(app);
    ASSERT_EQ(copy.ReadBytes(bytes, "edge.odc"), ReadStatus::Ok) << copy.LastReadError();
    // Equal bytes show that nothing was clamped on the way: the limits themselves are ordinary
    // values.
    EXPECT_TRUE(copy.WriteBytes().value() == bytes);
}

TEST_F(Damaged, WhatRescalingPushesBeyondTheLimitsIsRefusedOrClamped) {
    // A 640 lesson read on a 1024 screen grows by 1.6: a rectangle near the
    // limit would leave it, and a large font is held at the limit, so that
    // whatever reads can be written and read again.
    CVL32EDoc doc(app);
    auto* text =
        static_cast<COUT_VW_TxtCtl*>(doc.controls.Add(std::make_unique<COUT_VW_TxtCtl>(&doc)));
    text->SetName("T");
    text->rect = VRect{0, 0, 100, 100};
    text->font.height = -voltaria::lesson::kFontSizeLimit;
    // The two values need separate lessons, because the rectangle makes the whole lesson refused
    // and would hide what happens to the font.
    const QByteArray fontOnly = doc.WriteBytes().value();
    text->rect = VRect{0, 0, voltaria::lesson::kRectLimit - 1, 100};
    const QByteArray farOut = doc.WriteBytes().value();

    // A second app keeps the fixture's own screen as it was, so the lessons above stay 640 lessons
    // while this reader scales by 1.6.
    TestApp large;
    large.screen = voltaria::platform::kScreen1024;
    CVL32EDoc read(large);
    ASSERT_EQ(read.ReadBytes(fontOnly, "font.odc"), ReadStatus::Ok) << read.LastReadError();
    EXPECT_EQ(static_cast<COUT_VW_TxtCtl*>(read.controls.At(0))->font.height,
              -voltaria::lesson::kFontSizeLimit);
    CVL32EDoc again(large);
    EXPECT_EQ(again.ReadBytes(read.WriteBytes().value(), "again.odc"), ReadStatus::Ok);
    CVL32EDoc refused(large);
    EXPECT_EQ(refused.ReadBytes(farOut, "far.odc"), ReadStatus::Damaged);
    // The stored coordinate is within the limit and reads at its own size, so the refusal has to
    // come from a second check made on the scaled value. This text tells the two checks apart.
    EXPECT_NE(refused.LastReadError().find("after rescaling"), std::string::npos)
        << refused.LastReadError();
}

TEST_F(Damaged, AnAbsurdDesignHeightBecomesTheScreensOwn) {
    CVL32EDoc doc(app);
    QByteArray bytes = doc.WriteBytes().value();
    Set32(bytes, kHdrDesignH, 0x7FFFFFFF);
    CVL32EDoc read(app);
    ASSERT_EQ(read.ReadBytes(bytes, "tall.odc"), ReadStatus::Ok);
    // The height is replaced, not refused: an impossible value becomes the one that goes with the
    // width, 480 for 640 and 600 for 800. A plausible height is kept even if unusual, as 700 with
    // 1024.
    EXPECT_EQ(read.design.height, 480);
    EXPECT_EQ(CVL32EDoc::NormaliseDesign(800, -5).height, 600);
    EXPECT_EQ(CVL32EDoc::NormaliseDesign(1024, 700).height, 700);
}

TEST_F(Damaged, OnlyRegularFilesAreReadAsLessons) {
    const std::filesystem::path fifo = dir.Path() / "pipe.odc";
    // Opening a pipe that has no writer normally blocks, so the kind of file has to be found out
    // before an ordinary open; /dev/zero in turn would never reach an end.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::filesystem::path file;
        const char* reason;
    };
    const Case cases[] = {
        {dir.Path(), "folder"},
        {fifo, "not a regular file"},
        {"/dev/zero", "not a regular file"},
        {dir.Path() / "missing.odc", "No such file"},
    };
    for (const Case& c : cases) {
        sink.Clear();
        CVL32EDoc doc(app);
        EXPECT_EQ(doc.ReadFile(c.file), ReadStatus::CannotOpen) << c.file;
        EXPECT_NE(doc.LastReadError().find(c.reason), std::string::npos)
            << c.file << ": " << doc.LastReadError();
        EXPECT_EQ(sink.Messages().size(), 1u) << c.file;
    }
}

TEST_F(Damaged, OpeningALessonRemovesWhatAnInterruptedSaveLeft) {
    CVL32EDoc doc(app);
    const std::filesystem::path lesson = dir.Path() / "ohm.odc";
    ASSERT_TRUE(doc.WriteFile(lesson));
    // A leftover carries the lesson's whole file name between a leading dot and a random part with
    // .tmp. Matching the full name is what spares the file of another lesson next to it.
    const std::filesystem::path leftover = dir.Path() / ".ohm.odc.Q1w2E3.tmp";
    const std::filesystem::path other = dir.Path() / ".other.odc.Q1w2E3.tmp";
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before the lesson is opened.
    std::ofstream(leftover) << "half";
    std::ofstream(other) << "half";
    CVL32EDoc read(app);
    ASSERT_EQ(read.ReadFile(lesson), ReadStatus::Ok);
    EXPECT_FALSE(std::filesystem::exists(leftover));
    EXPECT_TRUE(std::filesystem::exists(other));
}

TEST_F(Damaged, AGoToFileTargetOf259CharactersIsAccepted) {
    // The longest target still reads; one more character is refused above.
    CVL32EDoc doc(app);
    auto* button = static_cast<COUT_VW_BtnCtl*>(doc.controls.Add(std::make_unique<COUT_VW_BtnCtl>(&doc)));
    // 300 characters come back as 259, so an overlong target is cut before it reaches the file
    // instead of producing a lesson that could not be read.
    static_cast<CBtnCmdGotoFile&>(*button->command).SetTarget(std::string(300, 'a'));
    CVL32EDoc copy(app);
    ASSERT_EQ(copy.ReadBytes(doc.WriteBytes().value(), "long.odc"), ReadStatus::Ok);
    const auto* read = static_cast<COUT_VW_BtnCtl*>(copy.controls.At(0));
    EXPECT_EQ(static_cast<CBtnCmdGotoFile&>(*read->command).Target(), std::string(259, 'a'));
}

// Stored fixtures: damaged files are refused; the seed lessons read and
// write back.
TEST_F(Damaged, StoredFixtures) {
    const std::filesystem::path root = VOLTARIA_TEST_DATA "/lesson";
    int damaged = 0;
    for (const auto& entry : std::filesystem::directory_iterator(root / "damaged")) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Any refusal will do here, not just Damaged; the file name becomes the label, so a
        // failure names its fixture.
        ExpectRefused(QByteArray(data.data(), static_cast<qsizetype>(data.size())),
                      entry.path().filename().string());
        ++damaged;
    }
    // Without this count an empty folder would pass as a success.
    EXPECT_GT(damaged, 0);
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(root / "seeds")) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const QByteArray bytes(data.data(), static_cast<qsizetype>(data.size()));
        CVL32EDoc doc(app);
        ASSERT_EQ(doc.ReadBytes(bytes, entry.path().string()), ReadStatus::Ok) << entry.path();
        // Once read and written by this build (the model library may lay
        // the cells out anew), a seed is a fixed point.
        const QByteArray written = doc.WriteBytes().value();
        CVL32EDoc again(app);
        ASSERT_EQ(again.ReadBytes(written, "again.odc"), ReadStatus::Ok) << entry.path();
        // Compared with the first rewritten bytes and not with the stored ones, which may differ
        // from them.
        EXPECT_TRUE(again.WriteBytes().value() == written) << entry.path();
        ++seeds;
    }
    EXPECT_GT(seeds, 0);
    // Inputs the fuzzer found troublesome: read or refused, never a crash; a
    // lesson that reads writes a lesson that reads again.
    const std::filesystem::path findings = root / "fuzz";
    // This folder is optional, unlike the two above, whose iterators throw if the folder is
    // missing.
    if (std::filesystem::exists(findings)) {
        for (const auto& entry : std::filesystem::directory_iterator(findings)) {
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string data((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
            CVL32EDoc doc(app);
            // Both outcomes are allowed. A refused file must leave no controls; an accepted one
            // must be writable and readable again, though equal bytes are not demanded here.
            if (doc.ReadBytes(QByteArray(data.data(), static_cast<qsizetype>(data.size())),
                              entry.path().string()) != ReadStatus::Ok) {
                EXPECT_EQ(doc.controls.GetCount(), 0) << entry.path();
                continue;
            }
            const std::optional<QByteArray> written = doc.WriteBytes();
            ASSERT_TRUE(written.has_value()) << entry.path();
            CVL32EDoc again(app);
            EXPECT_EQ(again.ReadBytes(*written, "again.odc"), ReadStatus::Ok) << entry.path();
        }
    }
}

// With VOLTARIA_WRITE_LESSON_FIXTURES set to a folder, the seeds of the
// fuzzer and the damaged fixtures are written there (seeds/, damaged/): a
// deliberate regeneration after a change of the format.
TEST_F(Damaged, RegenerateFixturesOnRequest) {
    const char* target = std::getenv("VOLTARIA_WRITE_LESSON_FIXTURES");
    if (!target || !*target) {
        GTEST_SKIP() << "VOLTARIA_WRITE_LESSON_FIXTURES not set";
    }
    const std::filesystem::path root(target);
    // The two folders have the names StoredFixtures looks for under its data root, so the output
    // can take their place directly. Files of the same name are overwritten; others are left, so
    // the fixture of a renamed damage stays until it is deleted.
    std::filesystem::create_directories(root / "seeds");
    std::filesystem::create_directories(root / "damaged");
    const auto save = [](const std::filesystem::path& file, const QByteArray& bytes) {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.constData(), bytes.size());
    };
    const QByteArray full = FullLesson(app);
    save(root / "seeds" / "full.odc", full);
    CVL32EDoc empty(app);
    save(root / "seeds" / "empty.odc", empty.WriteBytes().value());
    for (const Damage& d : Damages()) {
        QByteArray bytes = full;
        d.apply(bytes);
        save(root / "damaged" / (std::string(d.name) + ".odc"), bytes);
    }
}

} // namespace
