// A node of the analysed network: a grid point where branches meet.
#pragma once

#include "voltaria/circuit/elnarray.h"
#include "voltaria/circuit/object.h"
#include "voltmdls/records.h"

class QFont;
class QPainter;

class CCircNode : public CObject {
    VOLT_DECLARE_DYNCREATE(CCircNode)
public:
    CCircNode() = default;
    CCircNode(int index, int x, int y);
    ~CCircNode() override;

    // Fills the 6 x 6 square around the point in RGB(0, 0, 200) and writes the
    // index beside it in the same colour with the drawing font.
    void Draw(QPainter* dc, const QFont* font) const;

    int index = kIntMax; // 0 for the reference node
    int x = kIntMax;
    int y = kIntMax;
    CElnArray Branches; // the branches that meet here (not owned)
};
