/*
 * Implements the go-to-file and run-circuits commands of a button: how each is stored in a lesson
 * file, read back and copied. Executing one does no work on the spot but leaves a copy in the
 * application's pendingGoto. WriteBlock and ReadBlock return the bytes their block takes, so the
 * button can add up its own size; a refused write gives -1 and a malformed block raises
 * FormatError. Run-circuits holds control ids in memory but circuit names in the file, so the
 * document's circuits must be present before its ReadBlock looks them up.
 */
#include "voltaria/lesson/btncommand.h"

#include "binio.h"
#include "voltaria/lesson/btnctl.h"
#include "voltaria/lesson/crcctl.h"
#include "voltaria/lesson/lessonapp.h"
#include "voltaria/lesson/vl32edoc.h"

VOLT_IMPLEMENT_DYNAMIC(CBtnCommand, CObject)
VOLT_IMPLEMENT_DYNAMIC(CBtnCmdGotoFile, CBtnCommand)
VOLT_IMPLEMENT_DYNAMIC(CBtnCmdRunCircuits, CBtnCommand)

using voltaria::lesson::detail::FormatError;
using voltaria::lesson::detail::Input;
using voltaria::lesson::detail::Record;

qint64 CBtnCommand::WriteBlock(QIODevice&) const {
    return 0;
}

qint64 CBtnCommand::ReadBlock(const Input&, qint64) {
    return 0;
}

bool CBtnCommand::Execute(CLessonApp&) const {
    return false;
}

std::unique_ptr<CBtnCommand> CBtnCommand::Clone(COUT_VW_BtnCtl* newOwner) const {
    return std::make_unique<CBtnCommand>(code, newOwner);
}

// Go to file

CBtnCmdGotoFile::CBtnCmdGotoFile(COUT_VW_BtnCtl* owner_, std::string target)
    : CBtnCommand(kCmdGotoFile, owner_) {
    SetTarget(std::move(target));
}

// Applies the same kMaxTarget limit that ReadBlock enforces, so a target set here is not refused
// for its length when read back.
void CBtnCmdGotoFile::SetTarget(std::string target) {
    if (target.size() > kMaxTarget) {
        target.resize(kMaxTarget);
    }
    // A target is one text: it ends at its first zero.
    target.resize(strnlen(target.c_str(), target.size()));
    target_ = std::move(target);
}

qint64 CBtnCmdGotoFile::WriteBlock(QIODevice& file) const {
    const int n = static_cast<int>(target_.size());
    // Nine bytes go with the target: 4 for the code, 4 for the length and a closing zero that
    // Record leaves in place, so "a.odc" takes 14. The stored length leaves that zero out.
    Record block(n + 9);
    block.I32(0, kCmdGotoFile);
    block.U32(4, static_cast<uint32_t>(n));
    block.Raw(8, target_.data(), n);
    return voltaria::lesson::detail::Put(file, block.Bytes()) ? n + 9 : -1;
}

qint64 CBtnCmdGotoFile::ReadBlock(const Input& in, qint64 offset) {
    const uint32_t n = in.U32(offset + 4, "go-to-file target length");
    // This must come before n + 1 is formed: 0xFFFFFFFF would wrap to 0, which FreeText takes as
    // no text.
    if (n > kMaxTarget) {
        throw FormatError("go-to-file target longer than 259 characters");
    }
    target_ = in.FreeText(offset + 8, n + 1, "go-to-file target");
    return static_cast<qint64>(n) + 9;
}

bool CBtnCmdGotoFile::Execute(CLessonApp& app) const {
    app.pendingGoto = Clone(owner);
    return true;
}

std::unique_ptr<CBtnCommand> CBtnCmdGotoFile::Clone(COUT_VW_BtnCtl* newOwner) const {
    return std::make_unique<CBtnCmdGotoFile>(newOwner, target_);
}

// Run circuits

CBtnCmdRunCircuits::CBtnCmdRunCircuits(COUT_VW_BtnCtl* owner_)
    : CBtnCommand(kCmdRunCircuits, owner_) {
    circuits.fill(-1);
}

qint64 CBtnCmdRunCircuits::WriteBlock(QIODevice& file) const {
    Record block(static_cast<int>(kBlockSize));
    block.I32(0, kCmdRunCircuits);
    const CVL32EDoc* doc = owner ? owner->doc : nullptr;
    for (int i = 0; i < kSlots; ++i) {
        // A slot skipped here, or whose id no longer finds a circuit, stays zero and reads back as
        // -1.
        if (circuits[static_cast<size_t>(i)] == -1 || !doc) {
            continue;
        }
        const COUT_VW_Control* control = doc->controls.FindById(circuits[static_cast<size_t>(i)]);
        if (control && control->kind == kKindCircuit) {
            // Slot 2 starts at 4 + 25 * 2 = 54 and holds at most 24 bytes of name before its zero.
            block.Text(4 + 25 * i, 25, control->Name());
        }
    }
    return voltaria::lesson::detail::Put(file, block.Bytes()) ? kBlockSize : -1;
}

qint64 CBtnCmdRunCircuits::ReadBlock(const Input& in, qint64 offset) {
    in.Need(offset, kBlockSize, "run-circuits block");
    const CVL32EDoc* doc = owner ? owner->doc : nullptr;
    for (int i = 0; i < kSlots; ++i) {
        const std::string name = in.Text(offset + 4 + 25 * i, 25, "run-circuits slot");
        int32_t id = -1;
        if (!name.empty() && doc) {
            const COUT_VW_Control* control = doc->controls.FindByName(name);
            if (control && control->kind == kKindCircuit) {
                id = control->globalId;
            }
        }
        circuits[static_cast<size_t>(i)] = id;
    }
    return kBlockSize;
}

bool CBtnCmdRunCircuits::Execute(CLessonApp& app) const {
    // A copy with its circuits, as go to file keeps its target: an empty
    // command would leave nothing to say which circuits the button runs.
    app.pendingGoto = Clone(owner);
    return true;
}

std::unique_ptr<CBtnCommand> CBtnCmdRunCircuits::Clone(COUT_VW_BtnCtl* newOwner) const {
    auto copy = std::make_unique<CBtnCmdRunCircuits>(newOwner);
    copy->circuits = circuits;
    return copy;
}
