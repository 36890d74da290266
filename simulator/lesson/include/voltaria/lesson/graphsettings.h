// The settings of a graph in the lesson file, and the checks that make them
// usable.
//
// The file gives graphs no data block, so a graph that was set up keeps its
// settings in a block of its own after the model bar list, which nothing else
// in the file points at; the graph's record names it in its reserved bytes
// (tag, offset, size). A reader that ignores reserved bytes, as the format
// asks, reads the same lesson with graphs in their default set-up; a lesson
// without graph settings is written byte for byte as before. The layout is in
// docs/lesson-format.md.
#pragma once

#include <QByteArray>

#include <cstdint>
#include <string>

class COUT_VW_GrphCtl;

namespace voltaria::lesson {

// "VGS1" in the graph record's reserved bytes, then the block's offset and
// size (u32 each).
inline constexpr uint32_t kGraphSettingsTag = 0x31534756u;
inline constexpr int kGraphRecordTagAt = 65;
inline constexpr uint16_t kGraphSettingsVersion = 1;
// The fixed part of the block; the title follows it.
inline constexpr int kGraphSettingsFixedSize = 300;

// Flags of the block.
inline constexpr uint16_t kGraphXSet = 1;
inline constexpr uint16_t kGraphXAuto = 2;
inline constexpr uint16_t kGraphYAuto = 4;

// The colours the curves get when they are set up without one (0x00BBGGRR):
// blue, red, green.
inline constexpr uint32_t kCurveColours[3] = {0xC00000u, 0x0000C0u, 0x008000u};

// The block of a graph that has settings; empty otherwise. Circuits and
// components are named, as everywhere in the file.
QByteArray GraphSettingsBytes(const COUT_VW_GrphCtl& graph);

// Takes a block into the graph, naming circuits and components among those
// of its document. Returns "" when taken; otherwise why not, and the graph
// is back in its default set-up.
std::string ReadGraphSettings(COUT_VW_GrphCtl& graph, const QByteArray& block);

// What keeps the graph's settings from being swept and drawn ("" when
// nothing): a circuit or component that is not there, a curve of another
// circuit, an unknown quantity, a sweep range with a step of 0 or of the
// wrong sign, not finite or of too many points, a plot range that is not
// finite or has no width, an empty plot rectangle.
std::string GraphSettingsProblem(const COUT_VW_GrphCtl& graph);

// Whether the model library names that quantity (a graph asks it for the
// quantity's name and defaults).
bool KnownQuantity(int32_t quantityId);

} // namespace voltaria::lesson
