/*
 * Gives the lesson's control windows their common base: geometry, title and object name come from
 * the profile at construction, and a paint event hands its painter to Draw, which is empty here.
 */
#include "voltaria/lessonwnd/outcontrolwin.h"

#include "voltaria/lesson/outvwcontrol.h"
#include "voltaria/platform/text1252.h"

#include <QPainter>

COutControlWin::COutControlWin(CVL32EDoc& doc, COUT_VW_Control& profile, CPageHost& host,
                               QWidget* parent)
    : QWidget(parent), doc_(doc), profile_(profile), host_(host), kind_(profile.kind),
      childId_(profile.globalId) {
    const VRect& r = profile.rect;
    // A rectangle whose right lies left of its left, say 50 to 20, gives width 0, not -30.
    setGeometry(r.left, r.top, std::max(0, r.right - r.left), std::max(0, r.bottom - r.top));
    setWindowTitle(voltaria::platform::DecodeCp1252(profile.Name()));
    setObjectName(QString::number(childId_));
}

COutControlWin::~COutControlWin() = default;

void COutControlWin::RepaintPart(const QRect*, bool) {}

void COutControlWin::ClearSelection() {}

void COutControlWin::RepaintSelection() {}

void COutControlWin::Draw(QPainter&) {}

void COutControlWin::Refresh() {
    update();
}

void COutControlWin::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Draw(painter);
}
