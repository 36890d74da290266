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
#include "voltaria/circuit/graphsweep.h"
#include "voltaria/circuit/object.h"
#include "voltaria/cmatrix.h"
#include "voltaria/platform/screen.h"
#include "voltmdls/records.h"

#include <QtGlobal>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

class CElnNetwork;

namespace voltaria::circuit {

// Which algorithms the analysis uses. All give the same results; the exact
// ones scan and copy whole lists and solve every nodal system dense, so
// their cost grows with the square of the cells.
enum class SolverMode {
    FromEnvironment, // Exact when VOLTARIA_EXACT_SOLVER is 1, else Indexed
    Exact,           // every pass as designed: list scans, deep copies, dense systems
    Indexed,         // passes look cells up by grid point and name; systems of
                     // more than 8 nodes are solved by sparse LU factorisation
    Factorised,      // as Indexed, with every system factorised (for tests)
};
// Sets the mode for every network of the process (FromEnvironment by default).
void SetSolverMode(SolverMode mode);
// The mode in force, with the environment read.
SolverMode EffectiveSolverMode();

namespace detail {
struct AnalysisIndex;
class PointIndex;
} // namespace detail

class CEditHost;
class CEditState;
struct EditView;

} // namespace voltaria::circuit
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

    // What a run asks of the main window. Every default does nothing, so a
    // headless caller may pass a frame that overrides none of them.
    // The editor's current component tool (a model id; 600 is the wire tool).
    virtual uint32_t ComponentTool() const { return 600; }
    virtual void SetComponentTool(uint32_t /*modelId*/) {}
    // Hides (false) or shows again (true) the floating tool bars.
    virtual void ShowFloatingBars(bool /*show*/) {}
    // The current circuit window puts back and releases its saved drag
    // background, if it holds one.
    virtual void RestoreDragBackground() {}
    virtual int MouseMode() const { return 0; }
    virtual void SetMouseMode(int /*mode*/) {}
    virtual void BeginWaitCursor() {}
    virtual void EndWaitCursor() {}
    // Refreshes the analysis report if it is open; with `open`, opens it
    // first when it is not.
    virtual void ShowReport(bool /*open*/) {}
    // Closes the analysis report window when one is open.
    virtual void CloseReportWindow() {}
};

// What a run needs to know of the circuit control and the lesson.
struct CircuitRunInfo {
    std::string caption;     // the circuit control's caption
    std::string controlName; // its name, shown when the caption is empty
    std::string documentTitle;
    int32_t circuitId = -1; // the circuit control's global id
    voltaria::circuit::GraphProvider* graphs = nullptr; // null: no graph sweeps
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

    // The circuit's cell of that name (GetCell), looked up by index while an
    // attempt solves.
    CCompCell* CircuitCell(std::string_view name);
    // The same in NoShrtCircCopy.
    CCompCell* NoShortCell(std::string_view name);

    // Every cell shown as icons (1) or symbols and laid out again.
    void SetPresentation(int presentation);
    // Every resistor laid out again with the given state word (colour bands or
    // value).
    void SetResistorView(int stateWord);

    // Deletes the cells of the working copy, NoShrtCircCopy and the absorbed
    // list, and every branch and node.
    void DeleteAnalysisLists();

    // Analysis. Results: 0 the circuit cannot be analysed (reported), 1
    // solved, 2 (NodalSolve only) start the attempt again, 4 a component
    // changed state and the analysis must be repeated.
    //
    // Every cell of the circuit: sign +1, voltage, current and admittance 0;
    // in pass 2 lamps, bells, fans and fuses also go back to their ratings.
    void ResetCells();
    // Every diode of the circuit stops conducting.
    void ResetDiodes();
    // The complete analysis: pass 1, and pass 2 when a diode started to
    // conduct; a failure leaves pass 3 and shows the report.
    void RunAnalysis();
    // One analysis attempt from the circuit (0, 1 or 4).
    int DoAnlz();
    // Branches, nodes, the nodal equations and the distribution of the
    // results (0, 1, 2 or 4).
    int NodalSolve();
    // A ground for a circuit that has none: a new cell appended to `cells`
    // and a reference node appended to the node list; null when no point
    // can take one. The caller deletes the cell.
    CCompCell* PlaceTempGround(CElnArray& cells);
    // Y, E, YE, J and YJ of a branch from its cells; 0 when a value cannot
    // be formed (a failed combination of one-ports).
    int BranchValues(CCircBranch& branch);
    // Replaces the current of every branch that holds an ideal voltage
    // source by the sum the other branches carry at its node.
    void CorrectSourceCurrents(CMatrix& I_bY, const CMatrix& J_b);
    // The most attempts one pass, or one attempt's restarts, may take.
    int RepeatBound() const;

    // Simulation runs.
    // Checks the circuit and writes the report header, then RunGraphs.
    void RunCircuit(const CircuitRunInfo& info);
    // Analyses the circuit once, or sweeps every graph that this circuit
    // control drives.
    void RunGraphs(voltaria::circuit::GraphProvider* graphs, int32_t circuitId);
    // One sweep; the circuit's cells are expected normalised (RunGraphs).
    void RunGraphLoop(voltaria::circuit::GraphSweep& graph);

    // Editing support (editops.cpp; the rules are in editrules.h). `edit` is
    // the frame's editing state, `view` the circuit window, `host` the
    // document. Placement answers 1 (may lie there) or 0.
    using EditState = voltaria::circuit::CEditState;
    using EditView = voltaria::circuit::EditView;
    using EditHost = voltaria::circuit::CEditHost;
    // A copy of the template (or of the frame's template cell), named from
    // its model's label and appended; null when there is no template.
    CCompCell* NewCellFromTemplate(const CCompCell* templ, const EditState& edit,
                                   const EditView& view);
    CCompCell* NewCellOfModel(uint32_t modelId);
    int CheckShortPlace(int mode, CCompCell& wire, const EditView& view, const EditState& edit);
    int CheckCellPlace(int mode, int componentMode, CCompCell& cell, const EditView& view,
                       const EditState& edit);
    // The new piece from p to the wire's old second end, or null when p is an
    // end or off the wire.
    CCompCell* SplitWire(const EditView& view, VPoint p, CCompCell& wire, const EditState& edit);
    void RightButtonAction(EditHost& host, const EditState& edit, VRect rect);
    // The value dialog of the current cell: 1 accepted, 0 cancelled or not
    // allowed, -1 accepted with a name already in use (the values are kept,
    // the name is not).
    int EditCurrentCell(EditHost& host, EditState& edit, VRect rect);
    // Takes the values and name of `edited` (a copy of `cell` that a dialog or
    // a script changed) into the cell: 1, or -1 when another cell carries
    // that name (message 9022; the values are taken, the name stays).
    int TakeEditedCell(EditHost& host, CCompCell& cell, const CCompCell& edited);
    int RemoveDuplicateWires();
    void CopySelection(EditState& edit, const EditView& view, uint64_t lessonKey);
    // 1 when the clipboard was pasted, 0 when it was refused.
    int PasteCells(const EditView& view, EditHost& host, EditState& edit, int x, int y);
    CCompCell* CellAtPoint(const EditState& edit, int x, int y, int scrollX, int scrollY);
    VPoint TerminalAtPoint(EditState& edit, int x, int y, int scrollX, int scrollY);
    int CursorAt(const EditState& edit, int x, int y);
    void DeleteSelection(EditHost& host, EditState& edit, const EditView& view, int commandId);
    // The first name, from `base`, that no cell of the circuit carries; the
    // base is shortened where its number would pass the 21 characters a name
    // may have. Empty when none can be found. `alsoTaken` lists names of
    // cells about to join the circuit.
    std::string FreeName(std::string_view base,
                         const std::vector<std::string>* alsoTaken = nullptr) const;

    // Hands a title and, when given, a matrix with its element format to the
    // diagnostic trace (the environment variable VOLTARIA_TRACE: unset is
    // silent, a number N shows the entries of level N and below on standard
    // error, any other text shows all).
    static void Trace(int level, std::string_view title, const CMatrix* matrix = nullptr,
                      const char* format = nullptr);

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
    // The six matrices of the last attempt: incidence, nodal admittance,
    // nodal source currents, node voltages, branch voltages and a spare
    // b x 1 matrix that is only sized.
    CMatrix A;
    CMatrix Y_n;
    CMatrix J_n;
    CMatrix V_n;
    CMatrix V_b;
    CMatrix spare;
    CircuitDisplay display;

    // The most points one sweep computes; a longer range is refused.
    static constexpr int kMaxSweepPoints = 10000;

private:
    // Deletes a cell of the circuit (clearing the current cell if it is that one).
    void DeleteFromCircuit(CCompCell* cell);
    void Report(int kind, std::string text);
    // Distributes a solved branch to its cells: passive ones, then voltage
    // sources, then current sources; the first result other than 1 ends it.
    int DistributeBranch(const CCircBranch& branch);
    // Negates the signs of every cell of the branch in the four lists.
    void ReverseBranch(const CCircBranch& branch);
    // Whether any passive member of the branch is an open switch.
    bool HoldsOpenSwitch(const CCircBranch& branch);
    // Whether an open switch interrupts the branch: one in series, or one
    // in every alternative of a parallel group.
    bool BranchIsOpen(const CCircBranch& branch);
    // Attempts while they return 4, at most RepeatBound of them.
    int RepeatAttempts();
    void FailAnalysis();
    void ClearMessages();

    // The indexed forms of the passes (same results; see fasttopo.h).
    using PointIndex = voltaria::circuit::detail::PointIndex;
    int PreRunChecksIndexed(std::vector<std::string>& errorNames,
                            std::vector<int>& errorStrings, bool& done);
    // The working copy made with its wires already contracted: only the
    // other cells are copied, onto the points the contraction gives them.
    // False (nothing made) where the shortcut does not hold.
    bool CopyContractedIndexed(PointIndex& index);
    CCircNode* MergeGroundsIndexed(PointIndex& index, int& code);
    int CheckSingleCircuitIndexed(bool& done);
    int MergeParallelIndexed(PointIndex& index);
    int MergeSeriesIndexed(PointIndex& index);
    void ChainBranchesIndexed(const CElnArray& working, CElnArray& used,
                              std::unordered_set<const CCompCell*>& usedSet);
    void NumberNodesIndexed();
    CCircNode* NodeAt(const VPoint& p) const;
    // Cell_To_PntInBrnch on NoShrtCircCopy, less the `excluded` cells.
    int NoShortWalk(const VPoint& target, const CCompCell& cell, const VPoint* stops,
                    int stopCount, const std::unordered_set<const CCompCell*>* excluded = nullptr);
    // Gives each component read after `firstNew` whose name an earlier cell
    // holds a name of its own, none of them in `taken` (which gains them).
    void RenameClashingComponents(int firstNew, std::unordered_set<std::string>& taken);
    // Moves a connection point of a NoShrtCircCopy cell (and its index).
    void MoveNoShortPoint(CCompCell* cell, int j, const VPoint& to);
    // Solves the nodal system by sparse factorisation; 2 when it is singular.
    // Fills V_n, V_b, V_bY and I_bY.
    int SolveFactorised(int b, int n, const CMatrix& E_src, CMatrix& V_bY, CMatrix& I_bY);

    // Lookups of the attempt being solved; null outside NodalSolve or in the
    // exact mode.
    std::unique_ptr<voltaria::circuit::detail::AnalysisIndex> index_;

    friend class CCompCell;
};
