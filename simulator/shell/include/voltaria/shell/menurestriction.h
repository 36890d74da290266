// What a lesson's restrictions leave of a menu, without any widget: the
// restricted items go, separators that meet are merged and none is left at
// either end of a pop-up, and a pop-up left empty goes as well.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace voltaria::shell {

// A pop-up's items by command id; 0 is a separator.
using MenuItems = std::vector<uint32_t>;

struct KeptPopup {
    size_t index;    // the pop-up's place in the full menu
    MenuItems items; // what is left of it, never empty
};

// The pop-ups of `menu` that keep an item, each with the items it keeps.
std::vector<KeptPopup> RestrictMenu(const std::vector<MenuItems>& menu,
                                    const std::function<bool(uint32_t)>& restricted);

} // namespace voltaria::shell
