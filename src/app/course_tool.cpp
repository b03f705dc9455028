/*
 * Builds a batch of course files into scenes, one after the other, and reports on each. The game's
 * components are registered first, then the named files and, on request, those of the courses
 * directory form one list. A course that fails prints its errors and the loop goes on, so one bad
 * file does not hold up the rest.
 */
#include "app/course_tool.hpp"

#include <algorithm>
#include <filesystem>
#include <iostream>

#include "app/registration.hpp"
#include "courses/course_builder.hpp"
#include "platform/core/paths.hpp"
#include "platform/scene/registry.hpp"

namespace app {

namespace fs = std::filesystem;

int buildCourses(const std::vector<std::string>& files, bool all) {
    // The builder leaves out components the game does not know, so it must know them all.
    registerGameComponents(eng::ComponentRegistry::instance());
    const std::string assets = eng::defaultAssetsDir();
    std::vector<std::string> list = files;
    if (all) {
        std::error_code ec;
        // Passing ec makes a missing directory give an empty loop instead of an exception.
        for (const auto& e : fs::directory_iterator(fs::path(assets) / "courses", ec))
            if (e.path().extension() == ".json") list.push_back(e.path().string());
        // Directory order is unspecified, so sorting keeps the output the same between runs; it
        // reorders the named files too.
        std::sort(list.begin(), list.end());
    }
    int failed = 0;
    for (const std::string& f : list) {
        courses::BuildReport r = courses::buildCourseFile(f, assets);
        if (!r.ok) {
            ++failed;
            for (const std::string& e : r.errors)
                std::cerr << e << "\n";
            std::cerr << f << ": nothing written\n";
            continue;
        }
        std::cout << f << " -> " << r.scenePath << ": " << r.blocks << " blocks, " << r.props << " props, "
                  << r.volumes << " volumes, " << r.routePoints << " route points";
        if (r.keptByHand) std::cout << ", " << r.keptByHand << " objects added by hand kept";
        std::cout << "\n";
        if (!r.leftOut.empty()) {
            std::cout << "  left out (the game has no such component yet):";
            for (const std::string& t : r.leftOut)
                std::cout << " " << t;
            std::cout << "\n";
        }
    }
    return failed ? 1 : 0;
}

}  // namespace app
