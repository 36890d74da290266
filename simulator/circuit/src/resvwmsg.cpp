#include "voltaria/circuit/resvwmsg.h"

VOLT_IMPLEMENT_DYNAMIC(CResVwMsg, CObject)

CResVwMsg::CResVwMsg(int kind_, std::string text_, const CMatrix* matrix, std::string caption)
    : kind(kind_), text(std::move(text_)) {
    if (matrix) {
        attachment = std::make_unique<CMatrix>(*matrix);
        attachmentCaption = std::move(caption);
    }
}

CResVwMsg::~CResVwMsg() = default;
