/*
 * Keeps a text control and moves its contents to and from a lesson file. The data block is a
 * header of fixed size with colours, frame, layout and font, followed by the text, whose length is
 * the first field. Writing and reading use the same offsets, so a change to one must be made in
 * the other as well.
 */
#include "voltaria/lesson/txtctl.h"

#include "binio.h"
#include "voltaria/lesson/lessonlimits.h"
#include "voltaria/lesson/vl32edoc.h"

VOLT_IMPLEMENT_DYNAMIC(COUT_VW_TxtCtl, COUT_VW_Control)

using voltaria::lesson::detail::FormatError;
using voltaria::lesson::detail::Input;
using voltaria::lesson::detail::Record;

COUT_VW_TxtCtl::COUT_VW_TxtCtl(CVL32EDoc* doc)
    : COUT_VW_Control(kKindText, doc), font(voltaria::lesson::DefaultControlFont()) {
    style = kTextShapeRectangle;
}

COUT_VW_TxtCtl::COUT_VW_TxtCtl(const ControlRecord& record, CVL32EDoc* doc)
    : COUT_VW_Control(record, doc), font(voltaria::lesson::DefaultControlFont()) {}

// Hands back the block's position through start and its size as the result, which the document
// stores in the control's record; -1 means that writing failed.
qint64 COUT_VW_TxtCtl::WriteDataBlock(QIODevice& file, qint64& start) const {
    start = file.pos();
    Record header(kBlockHeader);
    header.U32(0, voltaria::lesson::detail::FreeTextLength(text));
    header.I32(4, textColour);
    header.I32(8, backColour);
    header.I32(12, frameDrawn);
    header.I32(16, frameWidth);
    header.I32(20, layoutFlags);
    header.Raw(24, &font, sizeof font);
    header.I32(84, further1);
    header.I32(88, further2);
    const QByteArray body = voltaria::lesson::detail::FreeTextBytes(text);
    if (!voltaria::lesson::detail::Put(file, header.Bytes()) ||
        !voltaria::lesson::detail::Put(file, body)) {
        return -1;
    }
    return kBlockHeader + body.size();
}

qint64 COUT_VW_TxtCtl::ReadDataBlock(const Input& in, QIODevice&, qint64 offset) {
    in.Need(offset, kBlockHeader, "text block");
    const uint32_t length = in.U32(offset, "text length");
    textColour = in.I32(offset + 4, "text colour");
    backColour = in.I32(offset + 8, "background colour");
    frameDrawn = in.I32(offset + 12, "frame");
    frameWidth = in.I32(offset + 16, "frame width");
    layoutFlags = in.I32(offset + 20, "text layout");
    std::memcpy(&font, in.At(offset + 24, sizeof font, "text font"), sizeof font);
    // A bad frame width or font throws, and the document then refuses the whole lesson as damaged.
    for (const std::string& problem :
         {voltaria::lesson::FrameWidthProblem(frameWidth), voltaria::lesson::FontProblem(font)}) {
        if (!problem.empty()) {
            throw FormatError("text \"" + Name() + "\": " + problem);
        }
    }
    further1 = in.I32(offset + 84, "text setting");
    further2 = in.I32(offset + 88, "text setting");
    text = in.FreeText(offset + kBlockHeader, length, "text");
    return kBlockHeader + static_cast<qint64>(length);
}

void COUT_VW_TxtCtl::Rescale(int newWidth, int newHeight) {
    // The old width is read before the base class rescales. Without a document it equals the new
    // one, so the font is scaled from a width to itself.
    const int from = doc ? doc->design.width : newWidth;
    COUT_VW_Control::Rescale(newWidth, newHeight);
    font.height = voltaria::lesson::ClampFontSize(
        voltaria::lesson::ScaleCoordinate(font.height, from, newWidth));
}
