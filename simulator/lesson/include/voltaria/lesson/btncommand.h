// The commands that buttons carry: go to another lesson, or name circuits to
// run.
#pragma once

#include "voltaria/circuit/object.h"

#include <QtGlobal>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class COUT_VW_BtnCtl;
class CLessonApp;
class QIODevice;

namespace voltaria::lesson::detail {
class Input;
}

inline constexpr int32_t kCmdGotoFile = 8000;
inline constexpr int32_t kCmdRunCircuits = 8001;

class CBtnCommand : public CObject {
    VOLT_DECLARE_DYNAMIC(CBtnCommand)
public:
    CBtnCommand(int32_t code, COUT_VW_BtnCtl* owner) : code(code), owner(owner) {}

    // The command block at the device's current position; bytes written, -1
    // when the device refuses. The base writes nothing.
    virtual qint64 WriteBlock(QIODevice& file) const;
    // The rest of the block after its code (which the caller has read), at
    // `offset`; returns the bytes read including the code. Damage throws.
    virtual qint64 ReadBlock(const voltaria::lesson::detail::Input& in, qint64 offset);
    // The button was pressed: true when the application must act on its
    // pending command (window message 1028).
    virtual bool Execute(CLessonApp& app) const;
    virtual std::unique_ptr<CBtnCommand> Clone(COUT_VW_BtnCtl* newOwner) const;

    int32_t code = -1;
    COUT_VW_BtnCtl* owner = nullptr; // not owned
};

class CBtnCmdGotoFile : public CBtnCommand {
    VOLT_DECLARE_DYNAMIC(CBtnCmdGotoFile)
public:
    static constexpr size_t kMaxTarget = 259;

    explicit CBtnCmdGotoFile(COUT_VW_BtnCtl* owner, std::string target = {});

    qint64 WriteBlock(QIODevice& file) const override;
    qint64 ReadBlock(const voltaria::lesson::detail::Input& in, qint64 offset) override;
    // A copy becomes the application's pending command.
    bool Execute(CLessonApp& app) const override;
    std::unique_ptr<CBtnCommand> Clone(COUT_VW_BtnCtl* newOwner) const override;

    // A file name, a path, or a path with the keywords ROOT and BACK; at most
    // 259 bytes (longer texts are cut when set).
    const std::string& Target() const { return target_; }
    void SetTarget(std::string target);

private:
    std::string target_;
};

class CBtnCmdRunCircuits : public CBtnCommand {
    VOLT_DECLARE_DYNAMIC(CBtnCmdRunCircuits)
public:
    static constexpr int kSlots = 10;
    static constexpr qint64 kBlockSize = 254;

    explicit CBtnCmdRunCircuits(COUT_VW_BtnCtl* owner);

    // Each slot as the name of the circuit control with that id, or zeros.
    qint64 WriteBlock(QIODevice& file) const override;
    // Each stored name as the global id of the circuit control of the page
    // with that name, or -1.
    qint64 ReadBlock(const voltaria::lesson::detail::Input& in, qint64 offset) override;
    // A copy of the command, with its circuits, becomes the pending command;
    // the button's window starts or stops those circuits.
    bool Execute(CLessonApp& app) const override;
    std::unique_ptr<CBtnCommand> Clone(COUT_VW_BtnCtl* newOwner) const override;

    std::array<int32_t, kSlots> circuits;
};
