#pragma once

namespace eng {
class ComponentRegistry;
}

// The main menu's components: the map carousel, the first-start flow, the skin shop, the
// options and control screens, the language screen and the dialogs.
void registerMenuComponents(eng::ComponentRegistry& registry);
