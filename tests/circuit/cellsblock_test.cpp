// The cells block of a lesson file.
#include "circuitfixture.h"

#include "voltmdls/mex.h"

#include <QBuffer>
#include <QByteArray>
#include <QTemporaryFile>

#include <cmath>
#include <cstring>

namespace {

using namespace circuittest;
using voltaria::platform::kScreen1024;
using voltaria::platform::kScreen640;
using voltaria::platform::kScreen800;

// Reads four bytes at `at`, lowest byte first, whatever the byte order of the machine. The cast
// through unsigned char matters where char is signed: a byte such as 0xFF would otherwise widen to
// 0xFFFFFFFF and overwrite the higher bytes in the OR.
uint32_t U32(const QByteArray& bytes, qint64 at) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        value |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[static_cast<int>(at) + i]))
                 << (8 * i);
    }
    return value;
}

// The inverse of U32, used to patch single fields of a block already written. QByteArray shares
// its data until it is changed, so patching a copy leaves the array it was copied from as it was.
void Set32(QByteArray& bytes, qint64 at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[static_cast<int>(at) + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

// Fixture with a network to write from and one to read into. Write and Read put the block behind a
// prefix of any length, because the offsets stored in a block count from the start of the file and
// not from the start of the block.
class CellsBlock : public CircuitTest {
protected:
    CellsBlock() {
        // Both networks use the 800 screen, while Read names the 640 screen unless told otherwise.
        // With the two different, cells keep the positions stored in the file, which the byte
        // comparisons need.
        net.display.screenClass = kScreen800;
        copyNet.display.screenClass = kScreen800;
    }

    // Writes the circuit after `prefix` filler bytes; returns the whole file.
    QByteArray Write(const CElnNetwork& source, int prefix, qint64* written = nullptr) {
        QByteArray bytes(prefix, 'x');
        QBuffer buffer(&bytes);
        // EXPECT and not ASSERT, since a fatal gtest assertion can only stand in a function
        // returning void.
        EXPECT_TRUE(buffer.open(QIODevice::ReadWrite));
        buffer.seek(prefix);
        const qint64 n = source.WriteCells(buffer);
        if (written) {
            *written = n;
        }
        return bytes;
    }

    // Returns what ReadCells returns: the number of bytes the block took, or -1 when it is
    // refused. The bytes come by value, so the buffer works on an array that lives for the whole
    // call.
    qint64 Read(CElnNetwork& target, QByteArray bytes, int prefix,
                voltaria::platform::ScreenSize designClass = kScreen640) {
        QBuffer buffer(&bytes);
        EXPECT_TRUE(buffer.open(QIODevice::ReadOnly));
        buffer.seek(prefix);
        return target.ReadCells(buffer, designClass);
    }

    // A small circuit with everything a record holds.
    void BuildSample() {
        // The order of insertion matters: the tests take cell 0 to be the battery and cell 1 the
        // resistor, and look for their records and data blocks in that order.
        Builder b(net.circuit);
        CCompCell& e = b.Part(kBattery, P(0, 40), P(0, 0));
        e.viewerOpen = 1;
        e.viewerX = 321;
        e.viewerY = 123;
        e.viewerCaption = "Batteria";
        e.draw.flags |= kFlagSelected;
        e.draw.frame1 = 2;
        e.draw.presentation = 1;
        CCompCell& r = b.Part(kResistor, P(40, 0), P(40, 40));
        // Values unlike the defaults, so that a field lost in reading would show as a difference
        // when the copy is written again.
        r.draw.labelRect = VRect{45, 10, 60, 20};
        r.draw.points[4] = P(3, kColourCodeMarker);
        b.Wire(P(0, 0), P(40, 0));
        b.Wire(P(0, 40), P(40, 40));
        b.Ground(P(0, 40));
        for (int i = 0; i < net.circuit.GetSize(); ++i) {
            CCompCell* cell = net.circuit.CellAt(i);
            // Reading applies the ideal values; a saved block already has them.
            MExResetIdeal(cell->modelIdx, cell);
        }
    }

    CElnNetwork net;
    CElnNetwork copyNet;
};

TEST_F(CellsBlock, EmptyCircuitIsAHeaderOnly) {
    qint64 written = 0;
    const QByteArray bytes = Write(net, 100, &written);
    // Four 32-bit fields and 256 zero bytes make 16 + 256 = 272. With no cells, the records and
    // the data would both start right behind the header, at 100 + 272 = 372, which is also the end
    // of the file.
    EXPECT_EQ(written, 272);
    ASSERT_EQ(bytes.size(), 372);
    EXPECT_EQ(U32(bytes, 100), 0u);
    EXPECT_EQ(U32(bytes, 104), 372u);
    EXPECT_EQ(U32(bytes, 108), 0u);
    EXPECT_EQ(U32(bytes, 112), 372u);
    EXPECT_EQ(bytes.mid(116), QByteArray(256, '\0'));
    EXPECT_EQ(Read(copyNet, bytes, 100), 272);
    EXPECT_TRUE(copyNet.circuit.IsEmpty());
}

TEST_F(CellsBlock, LayoutOfHeaderRecordsAndDataBlocks) {
    BuildSample();
    // A sign other than the usual 1 shows that the writer stores the cell's value as it is; it is
    // the reader that sets it back.
    net.circuit.CellAt(0)->sign = -1;
    qint64 written = 0;
    const int at = 40;
    const QByteArray bytes = Write(net, at, &written);
    const int n = net.circuit.GetSize();
    // Data blocks differ in length from model to model, so their total has to be summed cell by
    // cell, while each record takes 832 bytes.
    qint64 dataSizes = 0;
    for (int i = 0; i < n; ++i) {
        dataSizes += MExGetMdlDataSize(net.circuit.CellAt(i)->modelIdx);
    }
    EXPECT_EQ(written, 272 + n * 832 + dataSizes);
    EXPECT_EQ(bytes.size(), at + written);
    EXPECT_EQ(U32(bytes, at), static_cast<uint32_t>(n));
    EXPECT_EQ(U32(bytes, at + 4), static_cast<uint32_t>(at + 272));
    EXPECT_EQ(U32(bytes, at + 8), static_cast<uint32_t>(n * 832));
    EXPECT_EQ(U32(bytes, at + 12), static_cast<uint32_t>(at + 272 + n * 832));

    // The battery's record.
    const CCompCell& e = *net.circuit.CellAt(0);
    const qint64 rec = at + 272;
    EXPECT_EQ(U32(bytes, rec), 607u);
    EXPECT_EQ(U32(bytes, rec + 4), static_cast<uint32_t>(at + 272 + n * 832));
    // The length is given because a QByteArray made from a plain literal would end before the
    // zero. The name field runs from 8 to the sign at 30: 22 bytes, or 21 characters and the
    // terminator.
    EXPECT_EQ(bytes.mid(rec + 8, 2), QByteArray("E\0", 2));
    EXPECT_EQ(static_cast<int32_t>(U32(bytes, rec + 30)), -1);
    EXPECT_EQ(U32(bytes, rec + 34), 1u);           // orientation
    EXPECT_EQ(U32(bytes, rec + 34 + 13 * 4), 0u);  // first terminal x
    EXPECT_EQ(U32(bytes, rec + 34 + 14 * 4), 40u); // first terminal y
    // The sample battery is selected, but the selection bit 0x80 is masked out on writing; the
    // other flags go into the file unchanged.
    EXPECT_EQ(U32(bytes, rec + 126), e.draw.flags & ~0x80u);
    EXPECT_EQ(U32(bytes, rec + 130), 2u);
    EXPECT_EQ(U32(bytes, rec + 138), 1u);
    EXPECT_EQ(U32(bytes, rec + 142), 1u);
    EXPECT_EQ(U32(bytes, rec + 146), 321u);
    EXPECT_EQ(U32(bytes, rec + 150), 123u);
    EXPECT_EQ(U32(bytes, rec + 154), static_cast<uint32_t>(e.contextEntries.size()));
    EXPECT_EQ(bytes.mid(rec + 158, 9), QByteArray("Batteria\0", 9));
    // The last 256 bytes of a record are zero: 576 + 256 = 832, where the next record begins.
    EXPECT_EQ(bytes.mid(rec + 576, 256), QByteArray(256, '\0'));
    // The battery's data block comes first, the resistor's right after it.
    EXPECT_EQ(bytes.mid(at + 272 + n * 832, static_cast<int>(e.DataSize())),
              QByteArray(reinterpret_cast<const char*>(e.data), static_cast<int>(e.DataSize())));
    // The second record starts 832 bytes after the first, and its data offset is the battery's
    // offset plus the battery's data size, so the blocks lie without gaps.
    EXPECT_EQ(U32(bytes, rec + 832 + 4), static_cast<uint32_t>(at + 272 + n * 832) + e.DataSize());
}

TEST_F(CellsBlock, WrittenAndReadBackIsByteIdentical) {
    BuildSample();
    const QByteArray first = Write(net, 17);
    qint64 read = Read(copyNet, first, 17);
    EXPECT_EQ(read, first.size() - 17);
    ASSERT_EQ(copyNet.circuit.GetSize(), net.circuit.GetSize());
    // The same prefix as the first time: a different one would shift each stored offset and the
    // bytes could not match.
    const QByteArray second = Write(copyNet, 17);
    EXPECT_EQ(second, first);
    // Cell ids are not stored: the read cells have fresh ones.
    EXPECT_NE(copyNet.circuit.CellAt(0)->CellId(), net.circuit.CellAt(0)->CellId());
    EXPECT_EQ(copyNet.circuit.CellAt(0)->draw.label, copyNet.circuit.CellAt(0)->Name().c_str());
}

TEST_F(CellsBlock, ReadingNormalisesSignSelectionAndEntries) {
    BuildSample();
    CCompCell& e = *net.circuit.CellAt(0);
    e.sign = -1;
    e.contextEntries.clear();
    // Ids 5501 to 5506 make six entries, one more than the reader keeps. The file counts six, the
    // cell read back holds five, and the last of those is 5505.
    for (unsigned id = 5501; id <= 5506; ++id) {
        e.contextEntries.push_back({id, 6, 1, "t" + std::to_string(id), "u"});
    }
    QByteArray bytes = Write(net, 0);
    EXPECT_EQ(U32(bytes, 272 + 154), 6u);                  // all of them are counted
    // The writer never stores the selection bit, so it is set in the bytes by hand; only then is
    // there something for the reader to clear.
    Set32(bytes, 272 + 126, U32(bytes, 272 + 126) | 0x80); // selected in the file
    ASSERT_GT(Read(copyNet, bytes, 0), 0);
    const CCompCell& back = *copyNet.circuit.CellAt(0);
    EXPECT_EQ(back.sign, 1);
    EXPECT_EQ(back.draw.flags & 0x80u, 0u);
    ASSERT_EQ(back.contextEntries.size(), 5u);
    EXPECT_EQ(back.contextEntries[4].contextId, 5505u);
    EXPECT_EQ(back.contextEntries[4].idText, "t5505");
    EXPECT_EQ(back.contextEntries[4].width, 6);
    EXPECT_EQ(back.viewerCaption, "Batteria");
}

TEST_F(CellsBlock, ReadingDropsPointWiresAndNamesUnnamedOrTakenOnes) {
    Builder b(net.circuit);
    b.Part(kResistor, P(0, 0), P(20, 0), "R");
    b.Wire(P(20, 0), P(40, 0), "W");
    b.Wire(P(40, 0), P(40, 0), "dot"); // both ends on one point
    b.Wire(P(40, 0), P(40, 20), "W");  // a name already read
    b.Wire(P(40, 20), P(0, 20), "");   // no name
    b.Wire(P(0, 20), P(0, 0), "");
    const QByteArray bytes = Write(net, 0);
    ASSERT_GT(Read(copyNet, bytes, 0), 0);
    // The point wire is gone. The second "W" loses its name and is treated like an unnamed wire:
    // it takes the empty name, which is still free, and the two unnamed wires after it become "1"
    // and "2".
    EXPECT_EQ(Names(copyNet.circuit), (std::vector<std::string>{"R", "W", "", "1", "2"}));
}

TEST_F(CellsBlock, ANewNameTakesTheFirstFreeSuffixAndSkipsNamesAlreadyRead) {
    Builder b(net.circuit);
    b.Wire(P(0, 0), P(20, 0), "");
    b.Wire(P(20, 0), P(40, 0), "");
    b.Wire(P(40, 0), P(60, 0), "3"); // read before a new name reaches it
    b.Wire(P(60, 0), P(80, 0), "");
    b.Wire(P(80, 0), P(99, 0), "");
    const QByteArray bytes = Write(net, 0);
    ASSERT_GT(Read(copyNet, bytes, 0), 0);
    // The first wire keeps the empty name and the second becomes "1". "3" is then read as stored,
    // so the fourth wire takes "2" and the fifth has to pass over "3" to "4".
    EXPECT_EQ(Names(copyNet.circuit), (std::vector<std::string>{"", "1", "3", "2", "4"}));
}

TEST_F(CellsBlock, ComponentsOfATakenNameGetTheFirstNumberNoCellHolds) {
    const std::string longName(21, 'L');
    Builder b(net.circuit);
    b.Part(kResistor, P(0, 0), P(20, 0), "R");
    b.Part(kResistor, P(0, 20), P(20, 20), "R"); // R1 is read further on
    b.Part(kResistor, P(0, 40), P(20, 40), "R1");
    b.Part(kResistor, P(0, 60), P(20, 60), "R");
    b.Part(kResistor, P(0, 80), P(20, 80), longName);
    b.Part(kResistor, P(0, 99), P(20, 99), longName); // the number must be stored
    // No name (the builder would give one): the second takes the label.
    b.Part(kBattery, P(40, 0), P(40, 20)).SetName("");
    b.Part(kBattery, P(60, 0), P(60, 20)).SetName("");
    const QByteArray bytes = Write(net, 0);
    ASSERT_GT(Read(copyNet, bytes, 0), 0);
    const std::string label = MExGetLabel(copyNet.circuit.CellAt(6)->modelIdx);
    // The second R skips R1, which belongs to a later cell, and becomes R2; the fourth finds R1
    // and R2 held and becomes R3. The long name already fills all 21 characters, so its last one
    // gives way to the number. The second unnamed battery gets its model's label with 1.
    const std::vector<std::string> expected{
        "R", "R2", "R1", "R3", longName, std::string(20, 'L') + "1", "", label + "1"};
    EXPECT_EQ(Names(copyNet.circuit), expected);

    // What was read is written and read again unchanged.
    CElnNetwork again;
    again.display.screenClass = kScreen800;
    ASSERT_GT(Read(again, Write(copyNet, 0), 0), 0);
    // All names are distinct after the first reading, so a second round has nothing left to
    // rename.
    EXPECT_EQ(Names(again.circuit), expected);
}

TEST_F(CellsBlock, SameNamedPartsReadFromAFileEachCarryTheirOwnCurrent) {
    // Three resistors side by side under one name: before reading named
    // them apart, the analysis gave the first one's reading only.
    Builder b(net.circuit);
    Source(b.Part(kBattery, P(0, 40), P(0, 0), "E"), 12.0, 0.5);
    const double ohms[] = {10.0, 20.0, 40.0};
    for (int k = 0; k < 3; ++k) {
        // The resistors stand at x = 40, 80 and 120, each wired to the column on its left; the
        // battery is the column at 0.
        const int x = 40 + 40 * k;
        Ohms(b.Part(kResistor, P(x, 0), P(x, 40), "R"), ohms[k]);
        b.Wire(P(x - 40, 0), P(x, 0));
        b.Wire(P(x - 40, 40), P(x, 40));
    }
    b.Ground(P(0, 40));
    for (int i = 0; i < net.circuit.GetSize(); ++i) {
        MExResetIdeal(net.circuit.CellAt(i)->modelIdx, net.circuit.CellAt(i));
    }
    // Declared before the network that holds its address, so it is destroyed after it.
    CElnArray messages;
    CElnNetwork read(nullptr, &messages);
    read.display.screenClass = kScreen800;
    ASSERT_GT(Read(read, Write(net, 0), 0), 0);
    CircuitRunInfo info;
    info.caption = "Circuito";
    read.RunCircuit(info);
    ASSERT_EQ(read.anlz.pass, 1);
    // The load is 1 / (0.1 + 0.05 + 0.025) = 5.714 ohm. Behind the internal 0.5 ohm it gets 12 *
    // 5.714 / 6.214 = 11.03 V, so the three currents are about 1.103, 0.552 and 0.276 A: far
    // enough apart to show a reading given to the wrong resistor.
    const double load = 1.0 / (1.0 / ohms[0] + 1.0 / ohms[1] + 1.0 / ohms[2]);
    const double volts = 12.0 * load / (load + 0.5);
    const char* names[] = {"R", "R1", "R2"};
    for (int k = 0; k < 3; ++k) {
        const CCompCell* r = read.circuit.GetCell(names[k]);
        ASSERT_NE(r, nullptr) << names[k];
        EXPECT_NEAR(std::abs(r->current.re), volts / ohms[k], 1e-9) << names[k];
    }
    messages.DeleteAll(0);
}

TEST_F(CellsBlock, UnknownModelIdReadsAsAShort) {
    Builder b(net.circuit);
    b.Part(kResistor, P(0, 0), P(20, 0), "R");
    QByteArray bytes = Write(net, 0);
    // The model id is the first field of a record, and the first record follows the header at 272.
    // Only the model is replaced by 600; the cell and its name stay.
    Set32(bytes, 272, 604); // a model the library does not have
    ASSERT_GT(Read(copyNet, bytes, 0), 0);
    ASSERT_EQ(copyNet.circuit.GetSize(), 1);
    EXPECT_EQ(copyNet.circuit.CellAt(0)->modelId, 600u);
    EXPECT_EQ(copyNet.circuit.CellAt(0)->Name(), "R");
}

TEST_F(CellsBlock, CellsAreLaidOutAgainOnlyOnTheScreenTheyWereSavedFor) {
    Builder b(net.circuit);
    CCompCell& r = b.Part(kResistor, P(0, 0), P(20, 0), "R");
    r.draw.bmpRect = VRect{100, 92, 132, 108}; // the terminals do not match it
    const QByteArray bytes = Write(net, 0);

    // Saved for the 1024 screen and shown on the 800 one: the terminals are taken from the file
    // although the bitmap rectangle does not agree with them.
    ASSERT_GT(Read(copyNet, bytes, 0, kScreen1024), 0);
    EXPECT_EQ(Pt(copyNet.circuit.CellAt(0)->draw.points[1]), Pt(P(20, 0)));

    CElnNetwork same;
    same.display.screenClass = kScreen800;
    ASSERT_GT(Read(same, bytes, 0, kScreen800), 0);
    // The expected positions come from the model library itself, laying out a copy of the cell
    // that was read without a new layout.
    CCompCell expected(*copyNet.circuit.CellAt(0));
    VSize none{0, 0};
    VPoint point{800, 600};
    MExSetDrawStruct(expected.modelIdx, nullptr, nullptr, &expected.draw, none, point, CompSetKeep);
    const CCompCell& relaid = *same.circuit.CellAt(0);
    EXPECT_EQ(Pt(relaid.draw.points[0]), Pt(expected.draw.points[0]));
    EXPECT_EQ(Pt(relaid.draw.points[1]), Pt(expected.draw.points[1]));
    // Makes sure the layout really moved the terminal; otherwise the comparisons above would hold
    // even if nothing had been laid out.
    EXPECT_NE(Pt(relaid.draw.points[1]), Pt(P(20, 0)));
}

TEST_F(CellsBlock, DamagedBlockIsRefusedAndChangesNothing) {
    BuildSample();
    const QByteArray whole = Write(net, 0);
    // A cell already in the target. A refused block must leave it there, so nothing may be
    // replaced before the whole block has proved readable.
    Builder(copyNet.circuit).Part(kResistor, P(0, 0), P(10, 0), "Rold");
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    QByteArray badCount = whole;
    Set32(badCount, 0, 0x80000000u);
    QByteArray badRecords = whole;
    Set32(badRecords, 4, 0x7FFFFF00u);
    QByteArray badData = whole;
    // Moves the resistor's data block to two bytes before the end of the file, so that it starts
    // inside the file but runs past its end.
    Set32(badData, 272 + 832 + 4, static_cast<uint32_t>(whole.size() - 2));
    const Case cases[] = {
        {"header cut", whole.left(200)},
        {"records cut", whole.left(272 + 832 * 2 + 100)},
        {"data cut", whole.left(whole.size() - 1)},
        {"negative count", badCount},
        {"records out of the file", badRecords},
        {"data block out of the file", badData},
    };
    for (const Case& c : cases) {
        const uint32_t before = ids.destroyedCount;
        const uint32_t made = ids.nextGlobalId;
        EXPECT_EQ(Read(copyNet, c.bytes, 0), -1) << c.what;
        EXPECT_EQ(Names(copyNet.circuit), (std::vector<std::string>{"Rold"})) << c.what;
        // Each id handed out during the refused read must be matched by a destroyed cell. More ids
        // than destroyed cells would mean cells left behind; more destroyed cells would mean that
        // an older one went too.
        EXPECT_EQ(ids.nextGlobalId - made, ids.destroyedCount - before) << c.what;
    }
}

// A block is read where it lies when the lesson is held in memory, and read
// piece by piece from any other device: both give the same cells, and both
// refuse a block that the device does not hold in full.
TEST_F(CellsBlock, AFileOnDiskReadsAsTheBytesInMemoryDo) {
    BuildSample();
    constexpr int kPrefix = 9;
    const QByteArray whole = Write(net, kPrefix);
    QByteArray badData = whole;
    Set32(badData, kPrefix + 272 + 832 + 4, static_cast<uint32_t>(whole.size() - 2));
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"whole block", whole},
        {"data cut", whole.left(whole.size() - 1)},
        {"data block out of the file", badData},
    };
    for (const Case& c : cases) {
        CElnNetwork fromMemory;
        CElnNetwork fromFile;
        fromMemory.display.screenClass = kScreen800;
        fromFile.display.screenClass = kScreen800;
        const qint64 inMemory = Read(fromMemory, c.bytes, kPrefix);
        QTemporaryFile file;
        ASSERT_TRUE(file.open()) << c.what;
        ASSERT_EQ(file.write(c.bytes), c.bytes.size()) << c.what;
        // Writing leaves the position at the end of the file, and ReadCells starts at the current
        // position, so it has to go back to the first byte of the block.
        ASSERT_TRUE(file.seek(kPrefix)) << c.what;
        EXPECT_EQ(fromFile.ReadCells(file, kScreen640), inMemory) << c.what;
        EXPECT_EQ(Names(fromFile.circuit), Names(fromMemory.circuit)) << c.what;
        // Names alone would not show a difference in drawing or model data, so both networks are
        // written again and compared byte by byte. After a refused block both are empty and give
        // the same bare header.
        EXPECT_EQ(Write(fromFile, 0), Write(fromMemory, 0)) << c.what;
    }
    // The loop only compares the two ways of reading with each other and would pass if both
    // refused the whole block. This confirms that the undamaged block is read to its end.
    EXPECT_EQ(Read(copyNet, whole, kPrefix), whole.size() - kPrefix);
    EXPECT_EQ(copyNet.circuit.GetSize(), net.circuit.GetSize());
}

} // namespace
