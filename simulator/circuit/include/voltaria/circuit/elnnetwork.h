// The electrical network of one circuit control.
//
// It owns the circuit's cells and, during an analysis, the working copies,
// the branches and the nodes derived from them. This part holds the checks
// and clean-up passes run when a circuit starts, the merging of grounds, the
// single-circuit test, the series and parallel merges, the chaining of cells
// into branches, the nodes and the orientation of each branch; and the cells
// block of a lesson file.
#pragma once

#include "voltaria/circuit/circbranch.h"
#include "voltaria/circuit/circnode.h"
#include "voltaria/circuit/compcell.h"
#include "voltaria/circuit/elnarray.h"
#include "voltaria/circuit/object.h"
#include "voltaria/platform/screen.h"
#include "voltmdls/records.h"

#include <QtGlobal>

#include <string>
#include <string_view>
#include <vector>

class CElnNetwork;
class QFont;
class QIODevice;
class QWidget;

// What the network needs of the application's main window; the shell
// implements it.
class CElnFrame {
public:
    virtual ~CElnFrame();
    // The circuit window being edited, or null; *grabOffset receives that
    // window's grab offset (the size argument of its layout calls).
    virtual QWidget* CurrentCircuitWindow(VSize* grabOffset) = 0;
    // A network is going away: the frame drops any reference to it.
    virtual void NetworkDestroyed(const CElnNetwork* network) = 0;
};

// The application's settings that the cells' layout depends on.
struct CircuitDisplay {
    const QFont* drawingFont = nullptr;
    // Size class of the running screen (640 x 480, 800 x 600 or 1024 x 768).
    voltaria::platform::ScreenSize screenClass = voltaria::platform::kScreen640;
};

class CElnNetwork : public CObject {
    VOLT_DECLARE_DYNCREATE(CElnNetwork)
public:
    // Without owner and message list (dynamic creation).
    CElnNetwork();
    // The circuit control's profile and the lesson's report list (not owned).
    CElnNetwork(CObject* owner, CElnArray* messages);
    CElnNetwork(const CElnNetwork&) = delete;
    CElnNetwork& operator=(const CElnNetwork&) = delete;
    // Deletes the analysis lists and every cell of the circuit, and tells the
    // frame.
    ~CElnNetwork() override;

    // The cells block of a lesson file, at the device's current position.
    // Writing returns the bytes written (272 + the records and data blocks),
    // or -1 when the device refuses. Reading appends the cells to the circuit
    // and returns the bytes read; a block that cannot be read whole gives -1
    // and leaves the circuit as it was. `designClass` is the screen class the
    // lesson was saved with: when it equals display.screenClass, each cell is
    // laid out again for it.
    qint64 WriteCells(QIODevice& file) const;
    qint64 ReadCells(QIODevice& file, voltaria::platform::ScreenSize designClass);

    // The checks run when the circuit is started. They clean the circuit's
    // wires for good, record each problem as a cell name with a string number
    // (126 not connected, 127 bad data, 135 shorted sources) and return the
    // status (1 the circuit may be analysed), which also goes to anlz.status.
    int PreRunChecks(std::vector<std::string>& errorNames, std::vector<int>& errorStrings);
    // The passes of PreRunChecks.
    void RemoveDanglingWires();
    void JoinCollinearWires();
    void Pass31();
    void Pass33();
    // 0 when some cell is not connected (each one recorded).
    int Pass4(std::vector<std::string>& errorNames, std::vector<int>& errorStrings);

    // On the working copy, after its wires are contracted: every ground's
    // point joins the first connected ground's point, a new reference node
    // (index 0, returned; the caller owns it). `code`: 2 no ground, 0 merged,
    // 1 a ground that touches nothing (then it stays in the list).
    CCircNode* MergeGrounds(int& code);
    // 1 when the working copy forms one piece; else reports string 10003,
    // sets anlz.status to 0 and returns 0.
    int CheckSingleCircuit();
    // One pass of parallel merges on the working copy; 1 when anything merged.
    int MergeParallel();
    // One pass of series merges; the number of merges.
    int MergeSeries();

    // The next cell to start a branch from, with the end to grow from and its
    // single neighbour there; null when chaining must stop.
    CCompCell* FindBranchStart(const CElnArray& used, const CElnArray& working, int& growEnd,
                               CCompCell*& next) const;
    // Whether the walk along `branch` goes on past `cell` (just added) at its
    // end `farEnd`; 1 with *next set, or 0. May mark the branch as stopped at
    // a current source.
    int NextBranchCell(CCircBranch& branch, const CCompCell& cell, int farEnd,
                       const CElnArray& working, const CElnArray& used, CCompCell*& next) const;
    // Chains the cells of `working` into branches appended to `branches`;
    // every chained cell is added to `used`. Returns the number of branches.
    int ChainBranches(const CElnArray& working, CElnArray& used);
    // Two nodes per branch, one on each end, then NumberNodes.
    void CreateNodes();
    // Merges the nodes that share a point and numbers the others by position.
    void NumberNodes();
    // Fixes the branch's direction, its node indices and the signs of its
    // cells; 0 (after a message) when the reference cell cannot be found or
    // leads nowhere.
    int Orient(CCircBranch& branch, int branchCount);
    // The reference cell of an ordinary branch; `name` receives the member
    // name when it was chosen by weight or as a diode, else stays empty.
    CCompCell* ChooseReference(const CCircBranch& branch, std::string& name);

    // The cell of that name in the working copy, else in the absorbed list; a
    // missing cell is an internal error.
    CCompCell* GetCellGlobal(std::string_view name);
    // Gives the cell of that name in the circuit, the working copy, the
    // absorbed list and NoShrtCircCopy the sign.
    void SetSignByName(std::string_view name, int sign);
    // Negates, for each member name, the sign of the cell of that name in the
    // four lists.
    void ReverseByName(std::string_view name);

    // Every cell shown as icons (1) or symbols and laid out again.
    void SetPresentation(int presentation);
    // Every resistor laid out again with the given state word (colour bands or
    // value).
    void SetResistorView(int stateWord);

    // Deletes the cells of the working copy, NoShrtCircCopy and the absorbed
    // list, and every branch and node.
    void DeleteAnalysisLists();

    CElnArray* messages = nullptr; // the lesson's report list, not owned
    _strAnlZ anlz;
    CElnArray circuit;                // owned cells, in creation order
    CCompCell* currentCell = nullptr; // the cell the editor works on
    CElnFrame* mainFrame = nullptr;
    CObject* owner = nullptr; // the circuit control's profile
    CElnArray workingCopy;
    CElnArray NoShrtCircCopy;
    CElnArray absorbed;
    CElnArray branches;
    CElnArray nodes;
    CircuitDisplay display;

private:
    // Deletes a cell of the circuit (clearing the current cell if it is that one).
    void DeleteFromCircuit(CCompCell* cell);
    void Report(int kind, std::string text);
};
