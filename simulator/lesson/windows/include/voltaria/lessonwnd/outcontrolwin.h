// The on-screen window of an output control: the base of the text, circuit,
// table and button windows of a lesson page. A window shows its profile and
// never owns it; the document owns the profiles, the view owns the windows.
#pragma once

#include <QWidget>

#include <cstdint>

class CPageHost;
class CVL32EDoc;
class COUT_VW_Control;
class QPainter;

class COutControlWin : public QWidget {
    Q_OBJECT
public:
    COutControlWin(CVL32EDoc& doc, COUT_VW_Control& profile, CPageHost& host, QWidget* parent);
    ~COutControlWin() override;

    int32_t Kind() const { return kind_; }
    // The profile's global id.
    int32_t ChildId() const { return childId_; }
    CVL32EDoc& Document() const { return doc_; }
    COUT_VW_Control& Profile() const { return profile_; }
    CPageHost& Host() const { return host_; }

    // Invalidates an area (the whole window when null) and repaints it at
    // once. The base does nothing.
    virtual void RepaintPart(const QRect* area, bool erase);
    // Drops any selection marks the window shows. The base does nothing.
    virtual void ClearSelection();
    virtual void RepaintSelection();
    // Paints the control in window coordinates. The base paints nothing.
    virtual void Draw(QPainter& dc);
    // The control's data changed (its circuit started, stopped or solved
    // again): a table fills its rows again; every window repaints.
    virtual void Refresh();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CVL32EDoc& doc_;
    COUT_VW_Control& profile_;
    CPageHost& host_;
    int32_t kind_;
    int32_t childId_;
};
