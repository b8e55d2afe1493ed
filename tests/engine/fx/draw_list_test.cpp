// What a frame draws, without GL: which renderers the view keeps, how they group into instanced
// batches, in what order, and which cast shadows. A camera at the origin looks along +Z.

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/json.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/fx/camera.h"
#include "engine/fx/draw_list.h"
#include "engine/fx/fx_scene.h"
#include "engine/fx/material.h"
#include "engine/fx/mesh_renderer.h"
#include "game/session.h"
#include "tests/common/test_context.h"

namespace {

using engine::DrawBatch;
using engine::DrawInstance;
using engine::DrawList;
using engine::DrawView;
using engine::Vec3;
using engine::Vec4;

game::SessionOptions options() { return test::headlessOptions(); }

// Fixture that puts a real session's world behind a DrawList. A test adds objects with add(),
// calls build(), which hands the scene's registered renderers and the camera's view to the list,
// then reads batches, instances and stats. Batches do not follow later changes to the world, so a
// test that moves or switches something has to build again before it looks.
class DrawListTest : public ::testing::Test {
protected:
    // The world is made current before the first object is created in it. The camera keeps its
    // default transform, which is what the positions in the tests are worked out from.
    DrawListTest() : session(options()), world(session.world()) {
        world.makeCurrent();
        camera = world.createObject("Camera").AddComponent<engine::Camera>();
    }

    /// A renderer of `mesh` at `pos` in a plain colour (red channel `tag`, to tell them apart).
    engine::MeshRenderer& add(const char* mesh, Vec3 pos, float tag = 0.5f, Vec3 scale = Vec3(1)) {
        // The counter goes up before use, so names run "Thing 1", "Thing 2" and stay distinct
        // within a test.
        engine::GameObject& go = world.createObject("Thing " + std::to_string(++made_));
        go.transform().setPosition(pos);
        go.transform().setLocalScale(scale);
        auto* r = go.AddComponent<engine::MeshRenderer>();
        r->mesh = engine::Mesh::find(mesh);
        // Each object gets a material of its own, so objects that end up in one batch do so
        // because their mesh and texture match, not because they share a material. It also lets a
        // test change one object's look without touching the others.
        auto m = std::make_shared<engine::Material>();
        m->color = {tag, 0.5f, 0.5f, 1};
        r->setSharedMaterial(m);
        return *r;
    }

    // Fixed at 1280 x 720, because the size cut-offs and the edge-of-view cases depend on the
    // picture's height and shape.
    DrawView view() const { return DrawView::of(*camera, 1280, 720); }
    const engine::FxScene& fx() const { return *world.service<engine::FxScene>(); }
    void build() { list.build(fx().renderers(), view()); }

    /// The red channels of the instances a batch draws.
    std::vector<float> tags(const DrawBatch& b) const {
        // A batch owns no instances: it names the range from first to first + count in the one
        // array that list.instances() returns. The tags come out in drawing order, which the
        // ordering test relies on and other tests sort away.
        std::vector<float> out;
        for (uint32_t i = 0; i < b.count; ++i) out.push_back(list.instances()[b.first + i].color.r);
        return out;
    }

    // Must stay declared ahead of `world`, which is a reference into it: members are initialised
    // in declaration order, and destroyed in reverse.
    game::Session session;
    engine::World& world;
    engine::Camera* camera = nullptr;
    DrawList list;
    int made_ = 0;
};

// Colour and texture scale travel with the instance, so they do not split a batch; mesh, texture
// and mirroring do. That makes four batches here: 30 plain cubes, one sphere, one textured cube
// and one mirrored cube.
TEST_F(DrawListTest, ObjectsSharingMeshAndTextureDrawAsOneBatchWithTheirOwnLooks) {
    for (int i = 0; i < 30; ++i)
        add("Cube", Vec3(static_cast<float>(i % 6) - 3, 0, 10 + static_cast<float>(i)), 0.01f * static_cast<float>(i));
    add("Sphere", Vec3(0, 2, 12), 0.9f);
    engine::MeshRenderer& bricks = add("Cube", Vec3(1, 2, 12), 0.95f);
    bricks.material().texture = "brick";
    bricks.material().textureScale = {3, 4};
    add("Cube", Vec3(-1, 2, 12), 0.97f, Vec3(-1, 1, 1)); // mirrored: its faces wind the other way
    build();

    ASSERT_EQ(list.opaque().size(), 4u);
    std::map<std::string, int> batches;
    for (const DrawBatch& b : list.opaque()) {
        // Builds a readable key such as "Cube+brick" or "Cube mirrored". The count is assigned,
        // not added up, so two batches of one kind would overwrite each other; the check for
        // exactly four batches together with four different keys rules that out.
        std::string kind =
            b.mesh->name() + (b.texture ? "+" + b.texture->name() : "") + (b.mirrored ? " mirrored" : "");
        batches[kind] = static_cast<int>(b.count);
    }
    EXPECT_EQ(batches,
              (std::map<std::string, int>{{"Cube", 30}, {"Sphere", 1}, {"Cube+brick", 1}, {"Cube mirrored", 1}}));
    // Every plain cube is there once, with its own colour.
    for (const DrawBatch& b : list.opaque()) {
        // Only the plain cubes form a batch of 30. Their tags are sorted first because a batch is
        // ordered by distance, which this test does not want to depend on.
        if (b.count != 30) continue;
        std::vector<float> t = tags(b);
        std::sort(t.begin(), t.end());
        for (int i = 0; i < 30; ++i) EXPECT_FLOAT_EQ(t[static_cast<size_t>(i)], 0.01f * static_cast<float>(i));
    }
    // Points into the list's instance array, so it is good only until the list is built again.
    const DrawInstance* brick = nullptr;
    for (const DrawBatch& b : list.opaque())
        if (b.texture) brick = &list.instances()[b.first];
    ASSERT_NE(brick, nullptr);
    // The first two components carry the texture scale, the last two the offset, which was left at
    // zero.
    EXPECT_EQ(brick->uvST, Vec4(3, 4, 0, 0));
    EXPECT_EQ(list.stats().instances, 33);
    // Three indices make a triangle. The 30 plain, one textured and one mirrored cube give 32 * 12
    // = 384 triangles, and the sphere, near enough to keep its full mesh, adds its own.
    EXPECT_EQ(list.stats().triangles, 32 * 12 + static_cast<long>(engine::Mesh::find("Sphere")->indices().size() / 3));
}

// Covers both reasons to drop an object: being outside the view and being too small on screen. At
// 60 degrees and 720 pixels high, a metre covers about 125 pixels at 5 m, so the 0.01 m pebble is
// just over one pixel there, but about a hundredth of a pixel at 600 m. The edge case has its
// centre outside: at 20 m the view reaches about 20.5 m sideways, yet the cube's far inner corner
// at x = 21, z = 22 is within the 22.6 m seen at that depth.
TEST_F(DrawListTest, TheViewKeepsWhatAPlayerCouldSee) {
    struct Case {
        const char* what;
        Vec3 pos;
        float size;
        bool drawn;
    };
    const Case cases[] = {
        // what                           where               size   drawn
        {"ahead", {0, 0, 20}, 1, true},
        {"behind the camera", {0, 0, -20}, 1, false},
        {"far to the side", {200, 0, 20}, 1, false},
        {"partly in view at the edge", {23, 0, 20}, 4, true},
        {"past the far plane", {0, 0, 1500}, 1, false},
        {"a pebble 600 m off", {0, 0, 600}, 0.01f, false},
        {"a pebble 5 m off", {0, 0, 5}, 0.01f, true},
        {"a tower 900 m off", {0, 0, 900}, 40, true},
        {"around the camera", {0, 0, 0}, 10, true},
    };
    // Filled in the order of the table, so made[i] belongs to cases[i] below.
    std::vector<const engine::MeshRenderer*> made;
    for (const Case& c : cases) made.push_back(&add("Cube", c.pos, 0.5f, Vec3(c.size)));
    build();
    std::vector<const DrawInstance*> drawn;
    for (const DrawBatch& b : list.opaque())
        for (uint32_t i = 0; i < b.count; ++i) drawn.push_back(&list.instances()[b.first + i]);
    int expectCulled = 0;
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Instances carry no link back to their renderer, so they are matched by position, the
        // fourth column of the model matrix. This works only while no two cases share a position.
        const Vec3 at = made[i]->transform().position();
        bool found =
            std::any_of(drawn.begin(), drawn.end(), [&](const DrawInstance* d) { return Vec3(d->model[3]) == at; });
        EXPECT_EQ(found, cases[i].drawn) << cases[i].what;
        // Objects outside the view and objects too small to see go into the same culled count,
        // four in this table.
        expectCulled += cases[i].drawn ? 0 : 1;
    }
    EXPECT_EQ(list.stats().culled, expectCulled);
}

// A masked layer is skipped before culling is counted, so of two cubes one is drawn and none is
// culled. The same mask holds for shadows, although buildShadows takes no camera of its own.
TEST_F(DrawListTest, LayersOutsideTheCameraMaskAreNeitherDrawnNorCounted) {
    add("Cube", {0, 0, 10});
    add("Cube", {1, 0, 10}).gameObject().setLayer(5);
    // Clears bit 5 alone and leaves every other layer visible.
    camera->cullingMask = ~(1 << 5);
    build();
    EXPECT_EQ(list.stats().instances, 1);
    EXPECT_EQ(list.stats().culled, 0);
    // The camera's own matrix stands in for a light's, since both cubes lie inside it; a texel
    // size of 0 keeps size from ruling out a caster.
    list.buildShadows(view().viewProj, 0);
    EXPECT_EQ(list.stats().shadowInstances, 1);
}

// Checks that nothing is carried over from an earlier build: colour, active state and position are
// each changed between two builds, and the second must show the new values.
TEST_F(DrawListTest, WhatMovesOrSwitchesIsDrawnAsItIsThisFrame) {
    engine::MeshRenderer& light = add("Cube", {0, 3, 10}, 0.2f); // a traffic light's lamp
    engine::MeshRenderer& coin = add("Cylinder", {1, 0, 10});
    engine::MeshRenderer& car = add("Cube", {-2, 0, 10}, 0.4f);
    build();
    ASSERT_EQ(list.stats().instances, 3);

    light.material().color = {0.9f, 0.1f, 0.1f, 1}; // turns red
    coin.gameObject().SetActive(false);             // picked up
    car.transform().setPosition({-2, 0, 30});       // drove on
    build();
    EXPECT_EQ(list.stats().instances, 2);
    std::vector<float> red;
    // Starts at the origin, where the car never is, so a car missing from the list fails the
    // position check.
    Vec3 carAt(0);
    for (const DrawBatch& b : list.opaque()) {
        EXPECT_EQ(b.mesh->name(), "Cube");
        for (uint32_t i = 0; i < b.count; ++i) {
            const DrawInstance& d = list.instances()[b.first + i];
            red.push_back(d.color.r);
            // Comparing floats exactly is fine here, as the tag is the same 0.4f literal passed to
            // add() and is only copied. The lamp is at 0.9 by now, so the tag picks out the car
            // alone.
            if (d.color.r == 0.4f) carAt = Vec3(d.model[3]);
        }
    }
    std::sort(red.begin(), red.end());
    EXPECT_EQ(red, (std::vector<float>{0.4f, 0.9f}));
    EXPECT_EQ(carAt, Vec3(-2, 0, 30));

    coin.gameObject().SetActive(true); // a new coin shows up
    build();
    EXPECT_EQ(list.stats().instances, 3);
}

// Opaque batches are ordered by their nearest object, and objects within a batch by distance: the
// sphere at 5 m comes before the cubes, whose nearest is at 10 m, and the cubes follow as 10, 20,
// 30 m, tags 0.2, 0.3, 0.1. Blending needs the opposite order, so the glass runs 40, 16, 8 m.
TEST_F(DrawListTest, OpaqueFrontToBackAndSeeThroughBackToFront) {
    add("Cube", {0, 0, 30}, 0.1f);
    add("Cube", {0, 0, 10}, 0.2f);
    add("Cube", {0, 0, 20}, 0.3f);
    add("Sphere", {0, 0, 5}, 0.4f);
    for (float z : {8.0f, 40.0f, 16.0f}) {
        // The tag is the distance over 100, so 40 m reads as 0.4 and the expected list can be read
        // as distances.
        engine::MeshRenderer& glass = add("Cube", {2, 0, z}, z / 100);
        // An alpha below 1 is what moves an object from the opaque batches to the transparent
        // ones.
        glass.material().color.a = 0.5f;
    }
    build();
    ASSERT_EQ(list.opaque().size(), 2u);
    EXPECT_EQ(list.opaque()[0].mesh->name(), "Sphere"); // its one object is the nearest
    EXPECT_EQ(tags(list.opaque()[1]), (std::vector<float>{0.2f, 0.3f, 0.1f}));
    // Joined across all transparent batches, because only the overall order matters, not how many
    // batches it takes.
    std::vector<float> glass;
    for (const DrawBatch& b : list.transparent())
        for (float t : tags(b)) glass.push_back(t);
    EXPECT_EQ(glass, (std::vector<float>{0.4f, 0.16f, 0.08f}));
}

// Of nine objects four cast: two cubes and two spheres. The other five each fail one condition:
// the cast flag, an unlit material, transparency, size against the texel, or the light's box.
TEST_F(DrawListTest, ShadowCastersBatchByMeshAndLeaveOutWhatCastsNothing) {
    add("Cube", {0, 0, 10}, 0.1f);
    add("Cube", {0, 0, -10}, 0.1f); // behind the camera, but inside the light's box: still casts
    add("Sphere", {0, 0, 12});
    add("Sphere", {3, 0, 12});
    add("Cube", {1, 0, 10}).castShadows = false;
    add("Cube", {2, 0, 10}).material().unlit = true;
    add("Cube", {3, 0, 10}).material().color.a = 0.4f;
    add("Cube", {4, 0, 10}, 0.5f, Vec3(0.02f)); // narrower than a texel
    add("Cube", {500, 0, 10});                  // out of the light's box
    build();
    // The near plane is at -50, so the box reaches both ways from the origin and takes in the cube
    // behind the camera. Up is +Z because the light points mostly down, and lookAt needs an up
    // vector that is not parallel to the view direction.
    const engine::Mat4 light =
        glm::ortho(-50.f, 50.f, -50.f, 50.f, -50.f, 50.f) * glm::lookAt(Vec3(0), Vec3(0.3f, -1, 0.2f), Vec3(0, 0, 1));
    list.buildShadows(light, 0.05f);
    ASSERT_EQ(list.shadow().size(), 2u);
    std::map<std::string, uint32_t> counts;
    const engine::Mesh& sphere = *engine::Mesh::find("Sphere");
    for (const DrawBatch& b : list.shadow()) {
        // Spheres are recognised by the address of their caster mesh, so the test does not depend
        // on what that mesh is called.
        counts[b.mesh == &engine::Mesh::shadowCaster(sphere) ? "Sphere" : b.mesh->name()] = b.count;
    }
    EXPECT_EQ(counts, (std::map<std::string, uint32_t>{{"Cube", 2}, {"Sphere", 2}}));
    // The spheres cast through a coarser mesh of the same size.
    const engine::Mesh& caster = engine::Mesh::shadowCaster(sphere);
    EXPECT_LT(caster.indices().size(), sphere.indices().size() / 2);
    EXPECT_NEAR(caster.boundsRadius(), sphere.boundsRadius(), 1e-4f);
    // A mesh without a coarser version is its own caster, so callers can use the result without
    // checking for null.
    EXPECT_EQ(&engine::Mesh::shadowCaster(*engine::Mesh::find("Cube")), engine::Mesh::find("Cube").get());
}

TEST_F(DrawListTest, ObjectsAPointLightReachesBatchApartFromTheRest) {
    // A light of 4 m reach at (0, 0, 20): the two cubes at its side are lit by it, the rest of
    // the row is not; the sphere sits just inside its reach, the far cube just outside.
    const float tagsNear[] = {0.1f, 0.2f};
    // These two boxes begin 0.5 m from the light, well within its 4 m.
    add("Cube", {-1, 0, 20}, tagsNear[0]);
    add("Cube", {1, 0, 20}, tagsNear[1]);
    add("Cube", {0, 0, 40}, 0.3f);
    add("Cube", {6, 0, 20}, 0.4f); // its box starts 5.5 m from the light
    // Its centre is 4.2 m away, beyond the reach, but its 0.5 m radius brings the surface to 3.7
    // m. It is the object's extent that decides, not its centre.
    add("Sphere", {0, 4.2f, 20}, 0.5f);
    // Position in the first three components, reach in the fourth.
    const Vec4 lights[] = {{0, 0, 20, 4}};
    DrawView v = view();
    // The view holds a pointer to the local array and no copy at this point, so the array has to
    // live until build() has run.
    v.pointLights = lights;
    v.pointLightCount = 1;
    list.build(fx().renderers(), v);
    std::map<std::pair<std::string, bool>, std::vector<float>> got;
    for (const DrawBatch& b : list.opaque()) {
        auto t = tags(b);
        std::sort(t.begin(), t.end());
        // Whether a batch is point-lit is part of its key, so cubes can appear twice, once on each
        // side of the split.
        got[{b.mesh->name(), b.pointLit}] = t;
    }
    using Key = std::pair<std::string, bool>;
    EXPECT_EQ(got, (std::map<Key, std::vector<float>>{{Key{"Cube", true}, {0.1f, 0.2f}},
                                                      {Key{"Cube", false}, {0.3f, 0.4f}},
                                                      {Key{"Sphere", true}, {0.5f}}}));
    // Without a light nothing is split off.
    list.build(fx().renderers(), view());
    ASSERT_EQ(list.opaque().size(), 2u);
    for (const DrawBatch& b : list.opaque()) EXPECT_FALSE(b.pointLit);
}

TEST_F(DrawListTest, CurvedPrimitivesSmallOnScreenDrawThroughTheirCoarseVersion) {
    // At 1280 x 720 and 60 degrees a 0.5 m radius covers about 62 pixels at 5 m, 8 at 40 m.
    add("Sphere", {0, 0, 5}, 0.1f);
    add("Sphere", {1, 0, 40}, 0.2f);
    add("Cube", {-1, 0, 40}, 0.3f); // has no coarser version
    build();
    const engine::Mesh& sphere = *engine::Mesh::find("Sphere");
    const engine::Mesh& coarse = engine::Mesh::shadowCaster(sphere);
    // Keyed by mesh address, which tells the full sphere from its coarse version whatever their
    // names are.
    std::map<const engine::Mesh*, std::vector<float>> drawn;
    for (const DrawBatch& b : list.opaque()) drawn[b.mesh] = tags(b);
    EXPECT_EQ(drawn, (std::map<const engine::Mesh*, std::vector<float>>{
                         {&sphere, {0.1f}}, {&coarse, {0.2f}}, {engine::Mesh::find("Cube").get(), {0.3f}}}));
    // The 36 is the cube's index count, 12 triangles; the sum shows that the statistics count the
    // mesh really drawn, not the one set on the renderer.
    EXPECT_EQ(list.stats().triangles, static_cast<long>((sphere.indices().size() + coarse.indices().size() + 36) / 3));
}

// Runs a real level and holds its batch count down, so content or grouping changes that break up
// batches show here.
TEST_F(DrawListTest, LevelOneDrawsInAFewBatches) {
    // As if level 1's button had just been pressed.
    if (const engine::StaticInfo* s = engine::Registry::get().findStatic("LevelSelection.Levels"))
        s->set(engine::Json(1));
    // Loaded after the level number is set, so that the scene's objects find it when they start.
    world.loadSceneFileNow(SKYBUS_ASSETS_DIR "/scenes/primary/scene1.json", -1, "scene1");
    // One simulated second, so the scene's scripts have run before its picture is measured.
    for (int i = 0; i < 30; ++i) world.step(1.0f / 30);
    engine::Camera* cam = fx().activeCamera();
    ASSERT_NE(cam, nullptr);
    // Counts what the list should account for: renderers that have a mesh and sit on a layer the
    // camera sees. Each must turn up as either drawn or culled, so none may vanish unnoticed.
    size_t withMesh = 0;
    for (const engine::MeshRenderer* r : fx().renderers())
        if (r->mesh && (cam->cullingMask & (1 << r->gameObject().layer()))) ++withMesh;
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{2400, 1080}}) {
        list.build(fx().renderers(), DrawView::of(*cam, w, h));
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        EXPECT_EQ(static_cast<size_t>(list.stats().instances + list.stats().culled), withMesh);
        EXPECT_GT(list.stats().instances, 300); // the street ahead, not an empty picture
        EXPECT_LE(list.opaque().size() + list.transparent().size(), 150u);
    }
}

} // namespace

// The lawn is a flat plane at height 0, from -20 to 20 m sideways. It may be left out of the
// shadow map when nothing lower could show its shadow: the buried box, 10 m wide at the middle, is
// hidden under it, while the cutting spans 25 to 35 m and lies open beside it. Seen from below,
// the lawn has to cast regardless.
TEST_F(DrawListTest, LevelGroundCastsOnlyWhereSomethingLowerCouldShowItsShadow) {
    struct Case {
        const char* what;
        float cameraHeight;
        bool pitBeside;   // a cutting reaching 3 m down next to the lawn
        bool cellarUnder; // a box reaching 3 m down wholly under the lawn
        bool lawnCasts;
    };
    const Case cases[] = {
        // what                               camera  pit    cellar  casts
        {"lawn under a car", 5, false, false, false},
        {"lawn over a buried box", 5, false, true, false},
        {"lawn beside a cutting", 5, true, false, true},
        {"lawn seen from below", -5, false, false, true},
    };
    // Reaches 80 m each way, enough for the lawn and the cutting, so no case is decided by the
    // edge of the light's box.
    const engine::Mat4 light =
        glm::ortho(-80.f, 80.f, -80.f, 80.f, -80.f, 80.f) * glm::lookAt(Vec3(0), Vec3(0.3f, -1, 0.2f), Vec3(0, 0, 1));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Walks a copy of the renderer list, since destroying objects can change the original
        // during the loop.
        for (engine::MeshRenderer* r : std::vector<engine::MeshRenderer*>(fx().renderers()))
            world.destroy(r->gameObject());
        // destroy() takes effect at the end of a frame, so a step of zero time is needed to clear
        // out the previous case's objects before new ones are added.
        world.step(0);
        camera->transform().setPosition({0, c.cameraHeight, 0});
        engine::MeshRenderer& lawn = add("Plane", {0, 0, 20}, 0.3f, Vec3(4, 1, 4)); // 40 x 40 m
        add("Cube", {0, 0.75f, 20}, 0.6f, Vec3(2, 1.5f, 4));                        // a car on it
        if (c.pitBeside) add("Cube", {30, -1.5f, 20}, 0.7f, Vec3(10, 3, 10));
        if (c.cellarUnder) add("Cube", {0, -1.5f, 20}, 0.8f, Vec3(10, 3, 10));
        build();
        list.buildShadows(light, 0.05f, 0.1f);
        bool casts = false;
        // Looks for an instance at exactly the lawn's position; the car, cutting and box all have
        // other centres. Shadow batches index shadowInstances(), not instances().
        for (const DrawBatch& b : list.shadow())
            for (uint32_t i = 0; i < b.count; ++i)
                casts |= Vec3(list.shadowInstances()[b.first + i].model[3]) == lawn.transform().position();
        EXPECT_EQ(casts, c.lawnCasts);
    }
}
