#pragma once

// The picture of a carousel box: assets/textures/previews/SCENE.png, rendered from the map
// itself by `parkour --render-previews`, so a changed map gets a fresh picture by running it
// again. When the file is missing the box keeps its drawn placeholder (its own colour and the
// skyline objects listed here) and the log says so once per map.

#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/component.hpp"
#include "platform/scene/game_object.hpp"

class MapPreview : public eng::Component {
  public:
    std::string scene;                                   // the map's scene name
    std::vector<eng::Ref<eng::GameObject>> placeholder;  // hidden once the picture shows

    // The sprite name of a map's picture ("previews/NAME") and its file under `assetsDir`.
    static std::string pictureName(std::string_view scene);
    static std::string picturePath(const std::string& assetsDir, std::string_view scene);
    // Whether the map's picture file is there. A missing one is logged once per map and caller
    // for the whole run (the menu and its panels are rebuilt every time the menu loads), with
    // `instead`, what the caller shows without it.
    static bool hasPicture(const std::string& assetsDir, std::string_view scene, std::string_view instead);

    void fields(eng::Fields& f) override;
    void start() override;

    bool showsPicture() const { return m_shows; }

  private:
    bool m_shows = false;
};
