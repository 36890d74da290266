// Circuit control profile (kind 2002): one circuit of the page and its
// network, which it owns.
#pragma once

#include "voltaria/circuit/elnnetwork.h"
#include "voltaria/lesson/outvwcontrol.h"

#include <QPointer>

#include <memory>
#include <vector>

class COUT_VW_CrcCtl : public COUT_VW_Control {
    VOLT_DECLARE_DYNAMIC(COUT_VW_CrcCtl)
public:
    static constexpr int kBlockHeader = 282;
    static constexpr int32_t kPresentationSymbols = 0;
    static constexpr int32_t kPresentationIcons = 1;
    // What the circuit shows in figures beside its parts: each part's main
    // value, and each meter's reading while it runs. Kept in the circuit
    // header's reserved bytes after a tag, which older readers ignore.
    static constexpr uint32_t kFigureValues = 1;
    static constexpr uint32_t kFigureReadings = 2;
    static constexpr uint32_t kFiguresTag = 0x31464356; // "VCF1"
    static constexpr int kFiguresTagAt = 42;
    // Cell coordinates of any page lie far inside this; beyond it the layout
    // arithmetic of the model library would overflow. Lessons whose cells
    // pass it are refused.
    static constexpr int32_t kCoordinateLimit = 1 << 20;

    explicit COUT_VW_CrcCtl(CVL32EDoc* doc);
    COUT_VW_CrcCtl(const ControlRecord& record, CVL32EDoc* doc);
    ~COUT_VW_CrcCtl() override;

    // The cells block first, then the circuit header (where `start` points)
    // and the title.
    qint64 WriteDataBlock(QIODevice& file, qint64& start) const override;
    qint64 ReadDataBlock(const voltaria::lesson::detail::Input& in, QIODevice& file,
                         qint64 offset) override;
    // Fix resolution: the rectangle and every cell laid out again for the
    // new width.
    void Rescale(int newWidth, int newHeight) override;

    // The cells rescaled from one width to another, chained along shared
    // connection points so that connected components stay connected.
    void FixResolution(int fromWidth, int toWidth);

    // Whether every cell's rectangles and terminals lie inside the limit.
    bool CellsInsideLimit() const;

    // The caption: the title, or the name when there is no title.
    const std::string& Caption() const { return title.empty() ? Name() : title; }

    std::unique_ptr<CElnNetwork> network;
    std::string title;
    int16_t bare = 0;
    int32_t presentation = kPresentationIcons;
    int32_t presentationChangeable = 1;
    int32_t stopwatchShown = 1;
    int32_t locked = 0;
    // kColourCodeMarker (210155) when resistors show colour bands, else 0.
    int32_t colourCode = 0;
    // kFigureValues | kFigureReadings.
    uint32_t figures = 0;
    // Component viewer windows open on this circuit (not owned).
    std::vector<QPointer<QObject>> viewers;
};

// What a run of `circuit`, a control of `doc`, tells the analysis: the
// captions of its report and where its graphs are.
CircuitRunInfo RunInfoOf(CVL32EDoc& doc, const COUT_VW_CrcCtl& circuit);
