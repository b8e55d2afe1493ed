// The one rule for an argument given to a method by name: a call through the registry (scenario
// steps, animation events) and a button binding in a scene file accept and refuse the same
// arguments, and a method that takes none takes only none.

#include <cmath>

#include "engine/core/json.h"
#include "tests/engine/ui/ui_fixture.h"

namespace uitest {
namespace {

struct ArgCase {
    const char* method;
    MethodArg arg;
    const char* argJson; // the same argument in a scene binding ("" for none)
    const char* call;    // what the probe records; "" when the argument does not fit
};

// clang-format off
const ArgCase kCases[] = {
    // method  argument             in a scene       -> called as
    {"hit",    {},                  "",              "hit()"},
    {"hit",    1,                   "1",             ""},
    {"hit",    std::string("x"),    "\"x\"",         ""},
    {"hit",    true,                "true",          ""},
    {"say",    std::string("go"),   "\"go\"",        "say(go)"},
    {"say",    {},                  "",              "say()"},
    {"say",    3,                   "3",             ""},
    {"num",    7,                   "7",             "num(7)"},
    {"num",    2.0f,                "2.0",           "num(2)"},
    {"num",    2.5f,                "2.5",           ""},
    {"num",    3e9f,                "3e9",           ""},   // whole, but no int holds it
    {"num",    {},                  "",              "num(0)"},
    {"num",    false,               "false",         ""},
    {"real",   4,                   "4",             "real(4.000000)"},
    {"real",   0.5f,                "0.5",           "real(0.500000)"},
    {"real",   std::string("1"),    "\"1\"",         ""},
    {"flag",   true,                "true",          "flag(true)"},
    {"flag",   1,                   "1",             ""},
};
// clang-format on

class MethodArgs : public UiWorld {};

TEST_F(MethodArgs, ACallByNameAndASceneBindingFollowOneRule) {
    load(R"({"objects":[{"name":"T","components":[{"type":"UiProbe"}]}]})");
    UiProbe& probe = comp<UiProbe>("T");
    for (const ArgCase& c : kCases) {
        SCOPED_TRACE(std::string(c.method) + "(" + c.argJson + ")");
        const bool fits = *c.call != '\0';

        UiProbe::calls.clear();
        LogCapture log;
        EXPECT_EQ(Registry::call(probe, c.method, c.arg), fits);
        EXPECT_EQ(UiProbe::calls, fits ? std::vector<std::string>{c.call} : std::vector<std::string>{});
        if (!fits) {
            EXPECT_EQ(linesWith(log, std::string("UiProbe.") + c.method + " takes"), 1);
        }

        std::string binding = R"({"target":"T","component":"UiProbe","method":")" + std::string(c.method) + "\"";
        if (*c.argJson) binding += std::string(R"(,"arg":)") + c.argJson;
        const std::string scene =
            R"({"objects":[{"name":"Btn","components":[{"type":"Button","onClick":[)" + binding + "}]}]}]}";
        UiProbe::calls.clear();
        try {
            w.addSceneJson(Json::parse(scene), "menu.json");
            EXPECT_TRUE(fits) << "a binding the call refuses loaded";
            GameObject* btn = w.findPath("Btn");
            ASSERT_NE(btn, nullptr);
            EXPECT_TRUE(UiSystem::click(*btn->GetComponent<Button>()));
            EXPECT_EQ(UiProbe::calls, std::vector<std::string>{c.call});
            w.destroyImmediate(*btn);
        } catch (const LoadError& e) {
            EXPECT_FALSE(fits) << e.what();
            EXPECT_NE(std::string(e.what()).find(std::string("UiProbe.") + c.method + " takes"), std::string::npos)
                << e.what();
        }
    }
}

TEST_F(MethodArgs, ASliderCallsAMethodWithoutAnArgumentWithoutItsValue) {
    load(R"({"objects":[{"name":"T","components":[{"type":"UiProbe"}]},
        {"name":"C","components":[{"type":"Canvas"}],"children":[{"name":"S","components":[{"type":"UIRect"},
          {"type":"Slider","minValue":0,"maxValue":10,"onValueChanged":[
            {"target":"T","component":"UiProbe","method":"hit"},
            {"target":"T","component":"UiProbe","method":"real"},
            {"target":"T","component":"UiProbe","method":"num","arg":3}]}]}]}]})");
    frame();
    UiProbe::calls.clear();
    LogCapture log;
    comp<Slider>("C/S").setValue(4);
    EXPECT_EQ(UiProbe::calls, (std::vector<std::string>{"hit()", "real(4.000000)", "num(3)"}));
    EXPECT_TRUE(log.lines().empty());
}

} // namespace
} // namespace uitest
