#pragma once

// A model made of rigid pieces that follow bones: each part is one of the built-in shapes
// placed in its bone's space and drawn with one of the renderer's materials, chosen by slot.
// Bodies built in code (we ship no model files) are one of these over a skeleton of objects;
// swapping a material slot changes every part drawn with it.

#include <string>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/render/components.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/game_object.hpp"

namespace eng {

// How a surface looks: its colour, an optional generated texture with its tiling, and a glow.
// A material that draws nothing hides whatever uses it.
struct Material {
    std::string name;
    Color color{1.f, 1.f, 1.f, 1.f};
    std::string texture;  // a generated texture's name; "" is plain
    Vec2 tiling{1.f, 1.f};
    float emission = 0.f;  // 0..1
    bool drawsNothing = false;

    void fields(Fields& f) {
        f("name", name);
        f("color", color);
        f("texture", texture);
        f("tiling", tiling);
        f("emission", emission);
        f("drawsNothing", drawsNothing);
    }
};

// What is under a model, found by whoever moves it (a ray down): the renderer has no physics.
struct GroundBelow {
    bool found = false;
    Vec3 point{0.f};
    Vec3 normal{0.f, 1.f, 0.f};
};

// The shadow a far model casts: its parts in the shadow map as near, a soft patch on the ground
// below it (a figure's shadow at a glance, for the cost of two triangles), or none (a piece of
// a figure whose own patch stands for it).
enum class FarShadow { ShadowMap, Blob, None };

class SkinnedMeshRenderer : public Component {
  public:
    struct Part {
        Ref<GameObject> bone;  // none: the renderer's own object
        std::string mesh = "box";
        Vec3 position{0.f};  // in the bone's space, metres
        Vec3 rotation{0.f};  // Euler degrees, in the bone's space
        Vec3 size{1.f};      // the shape's scale (a unit box becomes size metres)
        int material = 0;    // slot in the material list

        void fields(Fields& f) {
            f("bone", bone);
            f("mesh", mesh);
            f("position", position);
            f("rotation", rotation);
            f("size", size);
            f("material", material);
        }
    };

    std::vector<Part> parts;
    bool castShadows = true;
    // Set by the code that builds and moves the model, not by scene data: how it casts when far,
    // and for a blob the figure's width and height (metres, standing on the object's origin) and
    // the ground below it this frame.
    FarShadow farShadow = FarShadow::ShadowMap;
    Vec2 figure{0.5f, 1.8f};
    GroundBelow ground;

    void fields(Fields& f) override;

    // The material list, as a copy: a change takes effect once the list is given back.
    std::vector<Material> materials() const { return m_materials; }
    void setMaterials(std::vector<Material> materials) { m_materials = std::move(materials); }
    // The material a part draws with, or null (a slot past the list's end draws nothing).
    const Material* materialOf(const Part& part) const;
    // The part's placement in the world, or false when it is not drawn (its bone is missing
    // or inactive, or its material draws nothing).
    bool partMatrix(const Part& part, Mat4& out) const;

  private:
    std::vector<Material> m_materials;
};

}  // namespace eng
