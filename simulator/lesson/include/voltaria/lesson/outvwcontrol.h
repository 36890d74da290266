// The persistent part of an output control (its profile) and the document's
// container of profiles.
//
// A profile is what the document owns and stores; the window a student view
// builds from it refers to it and never owns it. Profiles are created with a
// fresh global id, which is never stored: controls are named in files.
#pragma once

#include "voltaria/circuit/object.h"
#include "voltmdls/records.h"

#include <QtGlobal>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CVL32EDoc;
class COUT_VW_CrcCtl;
class COUT_VW_GrphCtl;
class QIODevice;

namespace voltaria::lesson::detail {
class Input;
}

// Kind codes of controls, as lesson files store them.
inline constexpr int32_t kKindText = 2001;
inline constexpr int32_t kKindCircuit = 2002;
inline constexpr int32_t kKindTable = 2003;
inline constexpr int32_t kKindButton = 2004;
inline constexpr int32_t kKindGraph = 2005;
// Named in the kind-name table only; no control of this kind exists.
inline constexpr int32_t kKindPicture = 2006;

// Longest control name (the stored field is one byte longer for the NUL).
inline constexpr int kControlNameMax = 24;

// One record of the file's control table, as read or about to be written.
struct ControlRecord {
    int32_t kind = -1;
    std::string name;
    VRect rect{};
    int32_t style = 0;
    uint32_t dataOffset = 0;
    int32_t dataSize = 0;
    int32_t buttonStyle = 0;
    int32_t buttonExStyle = 0;
};

namespace voltaria::lesson {
// round(v x toWidth / fromWidth): v divided by fromWidth / toWidth in floating
// point; a fractional part of 0.5 or more adds one, so negative values are
// truncated toward zero. Results beyond 32 bits saturate.
int32_t ScaleCoordinate(int32_t v, int fromWidth, int toWidth);
} // namespace voltaria::lesson

class COUT_VW_Control : public CObject {
    VOLT_DECLARE_DYNAMIC(COUT_VW_Control)
public:
    // A new profile of a kind, owned by the document (which may be null only
    // for profiles that are never rescaled).
    COUT_VW_Control(int32_t kind, CVL32EDoc* doc);
    // From a control record: kind, name, rectangle and the style value (a
    // button takes its two window styles instead).
    COUT_VW_Control(const ControlRecord& record, CVL32EDoc* doc);
    COUT_VW_Control(const COUT_VW_Control&) = delete;
    COUT_VW_Control& operator=(const COUT_VW_Control&) = delete;
    // Counts the profile in the application's destroyed-object counter.
    ~COUT_VW_Control() override;

    int ControlKind() const override { return kind; }

    // Writes the data block at the device's current position: `start`
    // receives that position, the result is the number of bytes written, -1
    // when the device refuses. The base writes nothing.
    virtual qint64 WriteDataBlock(QIODevice& file, qint64& start) const;
    // Reads the data block at `offset` of the file held by `in` (`file` is
    // the same bytes as a device). Returns the bytes read; a damaged block
    // throws. The base reads nothing.
    virtual qint64 ReadDataBlock(const voltaria::lesson::detail::Input& in, QIODevice& file,
                                 qint64 offset);
    // Maps the rectangle from the document's design width to the new width.
    virtual void Rescale(int newWidth, int newHeight);

    // The record fields of this profile (offset and size left at 0).
    ControlRecord MakeRecord() const;

    const std::string& Name() const { return name_; }
    // Cut to 24 bytes.
    void SetName(std::string_view name);

    int32_t kind = -1;
    int32_t globalId = -1;
    VRect rect{};
    int32_t style = 0;
    int32_t buttonStyle = 0;
    int32_t buttonExStyle = 0;
    CVL32EDoc* doc = nullptr; // not owned

private:
    std::string name_;
};

class COutVwProfile {
public:
    struct KindName {
        int32_t kind;
        char name[25];
    };
    static const std::array<KindName, 6> kKindNames;
    // "Text", "Circuit", ...; null for an unknown kind.
    static const char* NameOfKind(int32_t kind);

    explicit COutVwProfile(CVL32EDoc* doc);
    ~COutVwProfile();
    COutVwProfile(const COutVwProfile&) = delete;
    COutVwProfile& operator=(const COutVwProfile&) = delete;

    // Deletes every profile and empties both lists.
    void Clear();
    // Appends a profile (circuits, tables and graphs also to the solver list).
    COUT_VW_Control* Add(std::unique_ptr<COUT_VW_Control> control);
    // Takes a profile out of both lists and hands it back.
    std::unique_ptr<COUT_VW_Control> Remove(const COUT_VW_Control* control);
    // Stable reorder of the page: all controls of the kind first.
    void MoveKindToFront(int32_t kind);

    int GetCount() const { return static_cast<int>(controls_.size()); }
    COUT_VW_Control* At(int index) const { return controls_[static_cast<size_t>(index)].get(); }
    int IndexOf(const COUT_VW_Control* control) const;
    const std::vector<COUT_VW_Control*>& SolverControls() const { return solver_; }
    std::vector<COUT_VW_Control*> Controls() const;

    // The first profile of the solver list with exactly that name.
    COUT_VW_Control* FindByName(std::string_view name) const;
    // The profile with that global id, or null.
    COUT_VW_Control* FindById(int32_t globalId) const;
    // Tables reading the circuit and graphs with a variable on it.
    std::vector<COUT_VW_Control*> RelatedControls(const COUT_VW_CrcCtl& circuit) const;
    // Graphs whose X variable is set and names the circuit.
    std::vector<COUT_VW_GrphCtl*> GraphsTimedBy(int32_t circuitId) const;

    // Every profile rescaled from the document's design resolution to the
    // new one; the scroll position follows; the new resolution becomes the
    // design resolution; then the controls are kept inside the page.
    void RescaleAll(int newWidth, int newHeight);
    // Moves the page left when the rightmost control passes the page's right
    // edge less 15; a scroll position outside the page becomes (-1, 0).
    // True when controls moved.
    bool KeepInsidePage();

private:
    CVL32EDoc* doc_;
    std::vector<std::unique_ptr<COUT_VW_Control>> controls_;
    std::vector<COUT_VW_Control*> solver_;
};
