// Text control profile (kind 2001): framed, coloured text in a chosen font.
#pragma once

#include "voltaria/lesson/logfont.h"
#include "voltaria/lesson/outvwcontrol.h"

// Frame shapes (the style value of a text control); any other value draws a
// rectangle.
inline constexpr int32_t kTextShapeRectangle = 1;
inline constexpr int32_t kTextShapeRounded = 2;
inline constexpr int32_t kTextShapeEllipse = 3;
// Text layout flags of right-aligned, right-to-left text.
inline constexpr int32_t kTextRightToLeft = 0x20002;

class COUT_VW_TxtCtl : public COUT_VW_Control {
    VOLT_DECLARE_DYNAMIC(COUT_VW_TxtCtl)
public:
    static constexpr int kBlockHeader = 348;

    explicit COUT_VW_TxtCtl(CVL32EDoc* doc);
    COUT_VW_TxtCtl(const ControlRecord& record, CVL32EDoc* doc);

    qint64 WriteDataBlock(QIODevice& file, qint64& start) const override;
    qint64 ReadDataBlock(const voltaria::lesson::detail::Input& in, QIODevice& file,
                         qint64 offset) override;
    // The rectangle and the font height.
    void Rescale(int newWidth, int newHeight) override;

    std::string text; // Windows-1252 bytes; empty: none
    int32_t textColour = 0;
    int32_t backColour = 0xC0C0C0;
    int32_t frameDrawn = 0;
    int32_t frameWidth = 2;
    int32_t layoutFlags = 0;
    int32_t further1 = 0;
    int32_t further2 = 0;
    LogFontA font;
};
