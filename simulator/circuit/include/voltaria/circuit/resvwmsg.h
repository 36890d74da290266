// One line of the analysis report.
//
// The network appends these to the lesson's message list (a CElnArray that
// the document owns and empties); the report window shows kind and text.
#pragma once

#include "voltaria/circuit/object.h"
#include "voltaria/cmatrix.h"

#include <memory>
#include <string>

class CResVwMsg : public CObject {
    VOLT_DECLARE_DYNAMIC(CResVwMsg)
public:
    // Kinds of line.
    static constexpr int kPlain = 0;
    static constexpr int kError = 1;
    static constexpr int kEmphasis = 2;

    // The text is copied; with a matrix, a copy of it is kept with its caption.
    CResVwMsg(int kind, std::string text, const CMatrix* attachment = nullptr,
              std::string attachmentCaption = {});
    ~CResVwMsg() override;

    int kind;
    std::string text; // Windows-1252 bytes
    std::unique_ptr<CMatrix> attachment;
    std::string attachmentCaption;
};
