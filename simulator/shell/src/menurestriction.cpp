/*
 * Rebuilds a menu without its restricted commands. Each popup is filtered by id, its separators
 * are tidied, and popups left with nothing are dropped from the result.
 */
#include "voltaria/shell/menurestriction.h"

#include <algorithm>

namespace voltaria::shell {

namespace {

// Merges separators that meet and drops those at either end, until a pass
// changes nothing.
void TidySeparators(MenuItems& items) {
    for (bool changed = true; changed;) {
        changed = false;
        // An id of 0 is a separator. {0, 5, 0, 0, 7, 0} becomes {5, 0, 7} in one pass, and a
        // second pass finds nothing to change.
        const auto pair = std::adjacent_find(
            items.begin(), items.end(), [](uint32_t a, uint32_t b) { return a == 0 && b == 0; });
        if (pair != items.end()) {
            items.erase(pair);
            changed = true;
        }
        if (!items.empty() && items.front() == 0) {
            items.erase(items.begin());
            changed = true;
        }
        if (!items.empty() && items.back() == 0) {
            items.pop_back();
            changed = true;
        }
    }
}

} // namespace

std::vector<KeptPopup> RestrictMenu(const std::vector<MenuItems>& menu,
                                    const std::function<bool(uint32_t)>& restricted) {
    std::vector<KeptPopup> kept;
    for (size_t p = 0; p < menu.size(); ++p) {
        MenuItems items;
        for (uint32_t id : menu[p]) {
            if (id == 0 || !restricted(id)) {
                items.push_back(id);
            }
        }
        TidySeparators(items);
        if (!items.empty()) {
            // The index is the popup's place in the original menu, so the caller can still match
            // it after earlier popups were dropped.
            kept.push_back({p, std::move(items)});
        }
    }
    return kept;
}

} // namespace voltaria::shell
