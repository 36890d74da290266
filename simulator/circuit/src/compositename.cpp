/*
 * Builds and takes apart names that record how parts were merged: '+' (series) or '|' (parallel),
 * then bracketed items with the same operator between them, as in +(R1+|(R2|R3)). The builders
 * flatten an item that is already a group of the same kind. Reading goes either through a flat
 * scan that ignores the structure, or through a recursive parser whose tree is then searched for
 * the alternatives to one member.
 */
#include "voltaria/circuit/compositename.h"

namespace voltaria::circuit {
namespace {

bool IsSeparator(char c) {
    return c == '|' || c == '+' || c == '(' || c == ')';
}

class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    // The whole text must be used up, so R1) fails although its first item parses.
    bool ParseAll(NameTree& tree) { return ParseItem(tree, 0) && pos_ == text_.size(); }

private:
    // Composite names nest one level per merge; the bound only stops a hostile
    // text from exhausting the stack.
    static constexpr int kMaxDepth = 512;

    bool ParseItem(NameTree& tree, int depth) {
        if (depth > kMaxDepth || pos_ >= text_.size()) {
            return false;
        }
        const char c = text_[pos_];
        // An operator opens a group only with '(' straight after it; otherwise the leaf scan below
        // stops at once and fails.
        if ((c == '+' || c == '|') && pos_ + 1 < text_.size() && text_[pos_ + 1] == '(') {
            tree.op = c;
            pos_ += 2;
            for (;;) {
                NameTree item;
                if (!ParseItem(item, depth + 1)) {
                    return false;
                }
                tree.items.push_back(std::move(item));
                if (pos_ >= text_.size()) {
                    return false;
                }
                if (text_[pos_] == ')') {
                    ++pos_;
                    return true;
                }
                // A group holds one operator: +(R1|R2) is refused, while +(R1+|(R2|R3)) nests the
                // other kind and passes.
                if (text_[pos_] != c) {
                    return false;
                }
                ++pos_;
            }
        }
        const size_t start = pos_;
        while (pos_ < text_.size() && !IsSeparator(text_[pos_])) {
            ++pos_;
        }
        if (pos_ == start) {
            return false;
        }
        tree.op = 0;
        tree.name.assign(text_.substr(start, pos_ - start));
        return true;
    }

    std::string_view text_;
    size_t pos_ = 0;
};

void CollectLeaves(const NameTree& tree, std::vector<std::string>& out) {
    if (tree.op == 0) {
        out.push_back(tree.name);
        return;
    }
    for (const NameTree& item : tree.items) {
        CollectLeaves(item, out);
    }
}

// Walks to the first leaf named `member`; on the way back adds the leaves of
// the sibling items of every parallel group on the path.
bool CollectOthers(const NameTree& tree, std::string_view member, std::vector<std::string>& out) {
    if (tree.op == 0) {
        return tree.name == member;
    }
    for (size_t i = 0; i < tree.items.size(); ++i) {
        // The first match ends the search, so a repeated name counts at its first place only. In
        // |(R1|+(R2+R3)), R2 yields R1, since the series group adds nothing, while R1 yields R2
        // and R3.
        if (CollectOthers(tree.items[i], member, out)) {
            if (tree.op == '|') {
                for (size_t k = 0; k < tree.items.size(); ++k) {
                    if (k != i) {
                        CollectLeaves(tree.items[k], out);
                    }
                }
            }
            return true;
        }
    }
    return false;
}

} // namespace

bool IsCompositeName(std::string_view name) {
    return name.find('(') != std::string_view::npos;
}

std::vector<std::string> MemberNames(std::string_view name) {
    std::vector<std::string> members;
    size_t start = 0;
    // The index runs one past the last character so that the end closes the final name as a
    // separator would; empty runs between separators are dropped.
    for (size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || IsSeparator(name[i])) {
            if (i > start) {
                members.emplace_back(name.substr(start, i - start));
            }
            start = i + 1;
        }
    }
    return members;
}

std::string StripWrapper(std::string_view name, char op) {
    // Drops the last character without looking at it, so the name must end in its own closing
    // bracket. With '+', +(R1+R2) becomes R1+R2, and SeriesName with R3 then gives +(R1+R2+R3); a
    // |(...) name stays whole.
    if (name.size() >= 3 && name[0] == op && name[1] == '(') {
        return std::string(name.substr(2, name.size() - 3));
    }
    return std::string(name);
}

std::string SeriesName(std::string_view a, std::string_view b) {
    return "+(" + StripWrapper(a, '+') + "+" + StripWrapper(b, '+') + ")";
}

std::string ParallelName(std::string_view a, std::string_view b) {
    return "|(" + StripWrapper(a, '|') + "|" + StripWrapper(b, '|') + ")";
}

std::string GroupName(char op, const std::vector<std::string_view>& items) {
    if (items.size() < 2) {
        return items.empty() ? std::string() : std::string(items.front());
    }
    auto stripped = [op](std::string_view name) {
        if (name.size() >= 3 && name[0] == op && name[1] == '(') {
            return name.substr(2, name.size() - 3);
        }
        return name;
    };
    size_t size = 3;
    for (std::string_view item : items) {
        size += stripped(item).size() + 1;
    }
    std::string name;
    name.reserve(size);
    name += op;
    name += '(';
    for (size_t k = 0; k < items.size(); ++k) {
        if (k > 0) {
            name += op;
        }
        name += stripped(items[k]);
    }
    name += ')';
    return name;
}

bool ParseCompositeName(std::string_view name, NameTree& tree) {
    // ParseItem appends to items, so leftovers of an earlier parse must go first. After a failure
    // the tree may be partly filled.
    tree = NameTree{};
    return Parser(name).ParseAll(tree);
}

std::vector<std::string> OtherAlternatives(std::string_view name, std::string_view member) {
    std::vector<std::string> others;
    NameTree tree;
    if (!ParseCompositeName(name, tree) || !CollectOthers(tree, member, others)) {
        return {};
    }
    return others;
}

} // namespace voltaria::circuit
