/*
 * Types a label's own text back into it step by step. Start moves the text into message, empties
 * the label and starts the TypeText coroutine, which walks a UTF-16 copy and appends to the label
 * as UTF-8. The helpers do the two conversions, and firstLineShown_ carries the progress to other
 * components. Start must read the label before clearing it, since message is then the only full
 * copy.
 */
#include "menus/TextScript.h"

#include <cstddef>

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/text.h"

namespace {

/// `message` (UTF-8) as UTF-16 code units. Bytes that are no valid UTF-8 become U+FFFD each, so
/// any scene text can be typed.
std::u16string toUtf16(const std::string& s) {
    std::u16string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        char32_t cp = 0xFFFD;
        size_t len = 1;
        if (b < 0x80) {
            cp = b;
        } else {
            // The lead byte's top bits give the sequence length: 110xxxxx means 2, 1110xxxx means
            // 3, 11110xxx means 4. Zero marks a stray continuation byte or an impossible lead
            // byte, which leaves cp at U+FFFD and len at 1.
            size_t need = (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
            if (need && i + need <= s.size()) {
                // Keeps the payload bits of the lead byte: mask 0x1F, 0x0F or 0x07 for a length of
                // 2, 3 or 4.
                char32_t v = b & (0x7F >> need);
                bool ok = true;
                for (size_t k = 1; k < need && ok; ++k) {
                    const auto c = static_cast<unsigned char>(s[i + k]);
                    ok = (c & 0xC0) == 0x80;
                    v = (v << 6) | (c & 0x3F);
                }
                // Smallest code point allowed for each length, which rejects overlong forms: C0 80
                // decodes to 0, below 0x80, so it yields two U+FFFD, one per byte. Surrogates and
                // values above 0x10FFFF are refused too.
                static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
                if (ok && v >= kMin[need] && v <= 0x10FFFF && (v < 0xD800 || v > 0xDFFF)) {
                    cp = v;
                    len = need;
                }
            }
        }
        i += len;
        if (cp >= 0x10000) {
            // Splits into a surrogate pair: U+1F600 minus 0x10000 is 0xF600, which gives D83D and
            // DE00. TypeText reverses this.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

bool isHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

} // namespace

void TextScript::Start() {
    engine::Text* label = gameObject().GetComponent<engine::Text>();
    if (!label) {
        engine::Debug::LogError("TextScript on '" + gameObject().path() +
                                "' needs a Text on the same object; nothing is typed");
        return;
    }
    if (sound && !gameObject().GetComponent<engine::AudioSource>())
        engine::Debug::LogError("TextScript on '" + gameObject().path() +
                                "' has a sound but no AudioSource on the same object; it types silently");
    message = label->text;
    label->text.clear();
    // An empty message never enters the typing loop, where the flag is otherwise set, so it has to
    // count as shown here.
    firstLineShown_ = message.empty();
    StartCoroutine(TypeText());
}

engine::Routine TextScript::TypeText() {
    const std::u16string letters = toUtf16(message);
    char16_t pendingHigh = 0; // first half of a pair, shown with its second half
    for (size_t next = 0; next < letters.size(); ++next) {
        const char16_t unit = letters[next];
        // Looked up again each step: a Ref is never held across a wait as a raw pointer.
        if (engine::Text* label = gameObject().GetComponent<engine::Text>()) {
            if (isHighSurrogate(unit)) {
                pendingHigh = unit;
            } else if (isLowSurrogate(unit) && pendingHigh) {
                appendUtf8(label->text, 0x10000 + ((char32_t(pendingHigh) - 0xD800) << 10) + (unit - 0xDC00));
                pendingHigh = 0;
            } else {
                appendUtf8(label->text, unit);
                pendingHigh = 0;
            }
        }
        // Looks one unit ahead, so the flag turns on with the last letter before a line break: for
        // "Hi", a break and "you", at the step of "i".
        if (next + 1 == letters.size() || letters[next + 1] == u'\n') firstLineShown_ = true;
        if (sound)
            if (engine::AudioSource* source = gameObject().GetComponent<engine::AudioSource>())
                source->PlayOneShot(sound);
        co_await engine::WaitFrame{};
        co_await engine::WaitSeconds{letterPause};
    }
}

void TextScript::reflect(engine::TypeBuilder<TextScript>& t) {
    t.field("letterPause", &TextScript::letterPause);
    t.field("sound", &TextScript::sound);
    t.field("message", &TextScript::message);
}
