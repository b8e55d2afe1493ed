#pragma once
// The end of the doctors' walk. When the walking doctors' collider (tag "doc2") enters this
// trigger, the doctor figure and the boarding camera go off and the vehicle drives again.
// Level 1 uses the scene's references as they are; the other levels find them by tag at 0.03 s
// and hide the doctor figure (tag "doc") at 0.1 s.

#include "engine/core/registry.h"

class DocOffScript : public engine::Component {
public:
    engine::Ref<engine::GameObject> doc1;   ///< the doctor figure; by tag "doc" outside level 1
    engine::Ref<engine::GameObject> cam;    ///< boarding camera; by tag "cam1" outside level 1
    engine::Ref<engine::GameObject> player; ///< the vehicle; by tag "Player" outside level 1

    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;

    void findCam(); ///< scheduled 0.03 s after start (not in level 1)
    void docOff();  ///< scheduled 0.1 s after start (not in level 1)

    static void reflect(engine::TypeBuilder<DocOffScript>& t);
};
