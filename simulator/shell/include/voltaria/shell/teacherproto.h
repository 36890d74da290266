// The names and the block layout of the link with the teacher program.
// docs/teacher-link.md describes the protocol for whoever writes a teacher.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace voltaria::shell::teacher {

// Registered messages.
inline constexpr std::string_view kWantStudentTest = "WANTSTUDENTTEST";
inline constexpr std::string_view kWantStudentTestOk = "WANTSTUDENTTESTOK";
inline constexpr std::string_view kTeacherActivate = "VLT_ACTIVATE";
inline constexpr std::string_view kTeacherExit = "VLT_EXIT";
inline constexpr std::string_view kTeacherLostActive = "VLT_LOSTACTIVE";
inline constexpr std::string_view kStudentActivate = "VLS_ACTIVATE";
inline constexpr std::string_view kStudentExit = "VLS_EXIT";
inline constexpr std::string_view kStudentLostActive = "VLS_LOSTACTIVE";

// The named mutex a running teacher program holds.
inline constexpr std::string_view kTeacherMutex = "VLT_Mutex";

// The shared block: its name (a file of that name in the runtime folder),
// size and field offsets. 32-bit fields are little-endian; path fields hold
// at most 259 bytes and a terminating zero.
inline constexpr std::string_view kBlockName = "VLTMap0";
inline constexpr std::size_t kBlockSize = 812;
inline constexpr std::size_t kPathFieldSize = 260;
inline constexpr std::size_t kTeacherWindow = 0;
inline constexpr std::size_t kStudentWindow = 4;
inline constexpr std::size_t kProgramPath = 268;
inline constexpr std::size_t kLessonPath = 528;
inline constexpr std::size_t kReferenceTime = 792;
inline constexpr std::size_t kSaveTime = 796;
inline constexpr std::size_t kLoadTime = 800;
inline constexpr std::size_t kSavedFlag = 804;
inline constexpr std::size_t kTeacherFlag = 808;

// The block client's messages.
inline constexpr std::string_view kCantOpenMapping = "CMapFileClient:Can't open maping!";
inline constexpr std::string_view kCantMapView = "CMapFileClient:Can't map view!";
// Our own: the teacher named a lesson that cannot be taken (%s: why).
inline constexpr std::string_view kBadTestLesson =
    "L'insegnante ha indicato una lezione che non si pu\xF2 aprire:\n%s";

// How long a send waits for its answer before the sender goes on.
inline constexpr int kSendTimeoutMs = 3000;

} // namespace voltaria::shell::teacher
