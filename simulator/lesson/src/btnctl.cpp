/*
 * Stores a button control as three consecutive parts, a header with caption length and font, the
 * caption and the command's own block, and runs the command on a press. A new button leads to its
 * own lesson until given another command; one built from a file record gets its command from
 * ReadDataBlock. Both block methods return the total size of the three parts.
 */
#include "voltaria/lesson/btnctl.h"

#include "binio.h"
#include "voltaria/lesson/lessonlimits.h"
#include "voltaria/lesson/vl32edoc.h"

VOLT_IMPLEMENT_DYNAMIC(COUT_VW_BtnCtl, COUT_VW_Control)

using voltaria::lesson::detail::FormatError;
using voltaria::lesson::detail::Input;
using voltaria::lesson::detail::Record;

namespace {

// The font a button has before its block is read.
LogFontA SystemFont() {
    LogFontA font;
    font.height = 16;
    font.weight = 700;
    font.SetFaceName("System");
    return font;
}

// A lesson with a path gives that path; one without, titled "Ohm", gives "Ohm.odc".
std::string OwnLessonName(const CVL32EDoc* doc) {
    if (!doc) {
        return {};
    }
    if (!doc->path.empty()) {
        return doc->path.string();
    }
    return doc->title + ".odc";
}

} // namespace

COUT_VW_BtnCtl::COUT_VW_BtnCtl(CVL32EDoc* doc)
    : COUT_VW_Control(kKindButton, doc), font(voltaria::lesson::DefaultControlFont()) {
    buttonStyle = kDefaultButtonStyle;
    command = std::make_unique<CBtnCmdGotoFile>(this, OwnLessonName(doc));
}

COUT_VW_BtnCtl::COUT_VW_BtnCtl(const ControlRecord& record, CVL32EDoc* doc)
    : COUT_VW_Control(record, doc), font(SystemFont()) {}

qint64 COUT_VW_BtnCtl::WriteDataBlock(QIODevice& file, qint64& start) const {
    start = file.pos();
    Record header(kBlockHeader);
    // Unlike the go-to-file length, this one counts the closing zero: "Go" stores 3, while an
    // empty caption stores 0 and writes no bytes.
    header.U32(0, voltaria::lesson::detail::FreeTextLength(caption));
    header.Raw(4, &font, sizeof font);
    const QByteArray body = voltaria::lesson::detail::FreeTextBytes(caption);
    if (!voltaria::lesson::detail::Put(file, header.Bytes()) ||
        !voltaria::lesson::detail::Put(file, body)) {
        return -1;
    }
    // A button always carries a command; one that lost it goes nowhere.
    CBtnCmdGotoFile none(nullptr);
    const CBtnCommand& cmd = command ? *command : none;
    const qint64 n = cmd.WriteBlock(file);
    if (n < 0) {
        return -1;
    }
    return kBlockHeader + body.size() + n;
}

qint64 COUT_VW_BtnCtl::ReadDataBlock(const Input& in, QIODevice&, qint64 offset) {
    in.Need(offset, kBlockHeader, "button block");
    const uint32_t length = in.U32(offset, "caption length");
    std::memcpy(&font, in.At(offset + 4, sizeof font, "button font"), sizeof font);
    if (const std::string problem = voltaria::lesson::FontProblem(font); !problem.empty()) {
        throw FormatError("button \"" + Name() + "\": " + problem);
    }
    caption = in.FreeText(offset + kBlockHeader, length, "button caption");
    // The stored length is used rather than caption.size(), because FreeText shortens a caption
    // with an earlier zero while its bytes still fill the file up to the command.
    const qint64 commandAt = offset + kBlockHeader + static_cast<qint64>(length);
    const int32_t code = in.I32(commandAt, "button command");
    if (code == kCmdRunCircuits) {
        command = std::make_unique<CBtnCmdRunCircuits>(this);
    } else {
        // Every code other than run-circuits is read with the go-to-file layout.
        command = std::make_unique<CBtnCmdGotoFile>(this);
    }
    const qint64 n = command->ReadBlock(in, commandAt);
    return kBlockHeader + static_cast<qint64>(length) + n;
}

bool COUT_VW_BtnCtl::Press(CLessonApp& app) const {
    return command && command->Execute(app);
}
