// Names of composite cells.
#include "voltaria/circuit/compositename.h"

#include <gtest/gtest.h>

namespace {

using namespace voltaria::circuit;
using Names = std::vector<std::string>;

// A composite name is an operator, '+' for series or '|' for parallel, followed by its group in
// parentheses, and groups may nest. A name without this form is its own single member.
TEST(CompositeName, MembersAreThePiecesBetweenOperatorsAndParentheses) {
    EXPECT_EQ(MemberNames("R1"), Names{"R1"});
    EXPECT_EQ(MemberNames("+(|(R1|R2)+R3)"), (Names{"R1", "R2", "R3"}));
    EXPECT_EQ(MemberNames("+(+1+2)"), (Names{"1", "2"})); // an empty name is no member
    EXPECT_EQ(MemberNames(""), Names{});
    EXPECT_TRUE(IsCompositeName("|(A|B)"));
    EXPECT_FALSE(IsCompositeName("A"));
}

// Joining first unwraps a side that already has the same operator, whether it stands left or
// right. A side with the other operator keeps its parentheses, since dropping them would change
// the circuit it describes.
TEST(CompositeName, RunsOfOneKindStayFlatAndOtherGroupsStayWhole) {
    EXPECT_EQ(SeriesName("R1", "R2"), "+(R1+R2)");
    EXPECT_EQ(SeriesName("+(R1+R2)", "R3"), "+(R1+R2+R3)");
    EXPECT_EQ(SeriesName("R0", "+(R1+R2)"), "+(R0+R1+R2)");
    EXPECT_EQ(SeriesName("|(R1|R2)", "R3"), "+(|(R1|R2)+R3)");
    EXPECT_EQ(ParallelName("|(R1|R2)", "R3"), "|(R1|R2|R3)");
    EXPECT_EQ(ParallelName("+(R1+R2)", "R3"), "|(+(R1+R2)|R3)");
    EXPECT_EQ(StripWrapper("+(", '+'), "+("); // too short to carry a wrapper
}

TEST(CompositeName, GroupNameIsTheNameOfJoiningOneByOne) {
    using Items = std::vector<std::string_view>;
    const std::vector<Items> cases = {
        {"R1", "R2"},
        {"|(R1|R2)", "R3", "|(R4|R5)", "+(R6+R7)"},
        {"+(R1+R2)", "+(|(A|B)+C)", "R3"},
        {"|(", "R1", "x"},
    };
    for (const char op : {'|', '+'}) {
        for (const Items& items : cases) {
            // Folding from the left is the reference result. For '|' the second row becomes
            // |(R1|R2|R3|R4|R5|+(R6+R7)). The row with the broken name "|(" makes sure both ways
            // treat it alike.
            std::string folded(items.front());
            for (size_t k = 1; k < items.size(); ++k) {
                folded = op == '|' ? ParallelName(folded, items[k]) : SeriesName(folded, items[k]);
            }
            EXPECT_EQ(GroupName(op, items), folded) << op << " " << items.front();
        }
    }
    // A single item gets no wrapper; the rows above all have two or more.
    EXPECT_EQ(GroupName('|', {"R1"}), "R1");
}

TEST(CompositeName, ParsesWellFormedNamesOnly) {
    NameTree tree;
    ASSERT_TRUE(ParseCompositeName("+(|(R1|R2)+R3)", tree));
    EXPECT_EQ(tree.op, '+');
    ASSERT_EQ(tree.items.size(), 2u);
    EXPECT_EQ(tree.items[0].op, '|');
    EXPECT_EQ(tree.items[0].items[1].name, "R2");
    EXPECT_EQ(tree.items[1].name, "R3");
    // In turn: empty text, a missing parenthesis, mixed operators in one group, an empty group, a
    // stray parenthesis, a missing operand and a missing operator.
    for (const char* bad : {"", "+(R1+R2", "+(R1|R2)", "+()", "R1)", "+(R1+)", "(R1)"}) {
        EXPECT_FALSE(ParseCompositeName(bad, tree)) << bad;
    }
}

TEST(CompositeName, OtherAlternativesAreTheSiblingsInEveryEnclosingParallelGroup) {
    const char* name = "|(+(R1+|(R2|R3))|R4|R5)";
    // R3 is the sibling in the inner group, R4 and R5 those in the outer one. R1 is in series with
    // R2 and so is no alternative to it.
    EXPECT_EQ(OtherAlternatives(name, "R2"), (Names{"R3", "R4", "R5"}));
    EXPECT_EQ(OtherAlternatives(name, "R1"), (Names{"R4", "R5"}));
    EXPECT_EQ(OtherAlternatives(name, "R4"), (Names{"R1", "R2", "R3", "R5"}));
    EXPECT_EQ(OtherAlternatives("+(R1+R2)", "R1"), Names{});
    EXPECT_EQ(OtherAlternatives(name, "R9"), Names{});
    // A malformed name yields an empty list, not the pieces that could still be read from it.
    EXPECT_EQ(OtherAlternatives("|(R1|", "R1"), Names{});
}

} // namespace
