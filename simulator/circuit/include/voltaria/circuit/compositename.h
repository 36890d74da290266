// Names of the composite cells that the series and parallel merges build:
// "+(" a "+" b ")" for a series run, "|(" a "|" b ")" for a parallel group,
// nested to any depth.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace voltaria::circuit {

// True when the name is a composite one (it contains "(").
bool IsCompositeName(std::string_view name);

// The member names: the pieces between "|", "+", "(" and ")", empty pieces
// dropped. A plain name is its own only member.
std::vector<std::string> MemberNames(std::string_view name);

// The name without its own wrapper of the given kind ('+' or '|'): a name
// beginning with "+(" (or "|(") loses its first two and its last character.
std::string StripWrapper(std::string_view name, char op);

// "+(" a "+" b ")" and "|(" a "|" b ")", each name stripped of its own
// wrapper of the same kind, so that runs of one kind stay flat.
std::string SeriesName(std::string_view a, std::string_view b);
std::string ParallelName(std::string_view a, std::string_view b);

// The name that joining the items one by one with SeriesName (op '+') or
// ParallelName (op '|') gives, built in one pass: a group that takes in
// thousands of members is named once rather than copied at every step.
// A single item is returned as it stands.
std::string GroupName(char op, const std::vector<std::string_view>& items);

// A composite name as a tree: a leaf carries a member name, a group its
// operator and its items.
struct NameTree {
    char op = 0; // 0 for a leaf, '+' or '|' for a group
    std::string name;
    std::vector<NameTree> items;
};

// Parses a name; false (the tree then means nothing) when the text is not a
// well-formed composite or plain name.
bool ParseCompositeName(std::string_view name, NameTree& tree);

// The member names that lie in the other alternatives of every parallel group
// that contains `member` (at its first place in the name). Removing them from
// a cell list leaves only the path through the member. Empty when the name
// does not parse or does not contain the member.
std::vector<std::string> OtherAlternatives(std::string_view name, std::string_view member);

} // namespace voltaria::circuit
