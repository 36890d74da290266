// Button control profile (kind 2004): a push button with a caption that
// carries a command.
#pragma once

#include "voltaria/lesson/btncommand.h"
#include "voltaria/lesson/logfont.h"
#include "voltaria/lesson/outvwcontrol.h"

#include <memory>

// A visible child push button.
inline constexpr int32_t kDefaultButtonStyle = 0x50000000;

class COUT_VW_BtnCtl : public COUT_VW_Control {
    VOLT_DECLARE_DYNAMIC(COUT_VW_BtnCtl)
public:
    static constexpr int kBlockHeader = 320;

    // A new button: its command goes to the document's own lesson (its path,
    // or its title with ".odc").
    explicit COUT_VW_BtnCtl(CVL32EDoc* doc);
    // From a record: the system font and no command until the block is read.
    COUT_VW_BtnCtl(const ControlRecord& record, CVL32EDoc* doc);

    qint64 WriteDataBlock(QIODevice& file, qint64& start) const override;
    qint64 ReadDataBlock(const voltaria::lesson::detail::Input& in, QIODevice& file,
                         qint64 offset) override;

    // Executes the command; true when the application's pending command is
    // to be run.
    bool Press(CLessonApp& app) const;

    std::string caption; // empty: none
    LogFontA font;
    std::unique_ptr<CBtnCommand> command;
};
