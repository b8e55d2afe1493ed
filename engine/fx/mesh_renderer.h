#pragma once
// Draws a mesh at its object's transform with a material. A composed model (a bus, a house) is
// a tree of objects, each with its own MeshRenderer.

#include "engine/core/component.h"
#include "engine/fx/material.h"
#include "engine/fx/mesh.h"

namespace engine {

template <class T>
class TypeBuilder;

class MeshRenderer : public Component {
public:
    MeshPtr mesh; ///< nothing is drawn without one
    bool castShadows = true;
    bool receiveShadows = true;

    /// The material shared with other renderers (null: the "Default" material is drawn).
    const MaterialPtr& sharedMaterial() const { return slot_.shared; }
    /// Replaces the shared material and drops this renderer's own copy.
    void setSharedMaterial(MaterialPtr m);
    /// This renderer's own material: the first call copies the shared one, so writing to it
    /// (SetTextureOffset("_MainTex", ...), colour) changes this object only.
    Material& material();
    /// What is drawn: the own copy when there is one, else the shared material, else "Default".
    const Material& drawnMaterial() const;
    bool hasOwnMaterial() const { return slot_.instance != nullptr; }

    void OnEnable() override;
    void OnDisable() override;

    static void reflect(TypeBuilder<MeshRenderer>& t);

private:
    friend class FxScene;
    MaterialSlot slot_;
    int fxSlot_ = -1; // position in FxScene's list while enabled
};

} // namespace engine
