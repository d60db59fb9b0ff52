/*
 * Splits a text into runs of plain text and "~" tokens, gives each known token its effect, and
 * compares two texts by the tokens they hold. ReadTokens is the one scanner: it finds the tildes,
 * looks each closed token up in an index built from TokenCodes, and takes the effect of a
 * single-character code from a table kept here. CountTokens turns its runs into a list sorted by
 * token, and CompareTokens merges two such lists. Both the merge and the lookup in a tally depend
 * on that order. Runs hold offsets and views into the text read, so that text must outlive them.
 */
#include "text/tokenreader.h"

#include "text/tokens.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <unordered_map>

namespace quillet::text {

namespace {

// What each single-character code does, by its character.
struct CodeEffect
{
    char code;
    TokenEffect effect;
    TextColour colour;
    ArrowDirection arrow;
};

// 'k' has no row, because key tokens are told apart by their prefix before this table is asked.
// The size is spelled out, so another row needs the 22 raised with it.
constexpr std::array<CodeEffect, 22> kCodeEffects = {{
    {'1', TokenEffect::SampleNumber, TextColour::Standard, ArrowDirection::None},
    {'a', TokenEffect::SampleText, TextColour::Standard, ArrowDirection::None},
    {'b', TokenEffect::Colour, TextColour::Blue, ArrowDirection::None},
    {'d', TokenEffect::Arrow, TextColour::Standard, ArrowDirection::Down},
    {'g', TokenEffect::Colour, TextColour::Green, ArrowDirection::None},
    {'h', TokenEffect::Colour, TextColour::Highlight, ArrowDirection::None},
    {'j', TokenEffect::Other, TextColour::Standard, ArrowDirection::None},
    {'l', TokenEffect::Colour, TextColour::Black, ArrowDirection::None},
    {'n', TokenEffect::LineBreak, TextColour::Standard, ArrowDirection::None},
    {'m', TokenEffect::Other, TextColour::Standard, ArrowDirection::None},
    {'o', TokenEffect::Other, TextColour::Standard, ArrowDirection::None},
    {'p', TokenEffect::Colour, TextColour::Purple, ArrowDirection::None},
    {'r', TokenEffect::Colour, TextColour::Red, ArrowDirection::None},
    {'s', TokenEffect::Colour, TextColour::Standard, ArrowDirection::None},
    {'u', TokenEffect::Arrow, TextColour::Standard, ArrowDirection::Up},
    {'v', TokenEffect::Other, TextColour::Standard, ArrowDirection::None},
    {'w', TokenEffect::Colour, TextColour::White, ArrowDirection::None},
    {'x', TokenEffect::Other, TextColour::Standard, ArrowDirection::None},
    {'y', TokenEffect::Colour, TextColour::Yellow, ArrowDirection::None},
    {'z', TokenEffect::Other, TextColour::Standard, ArrowDirection::None},
    {'<', TokenEffect::Arrow, TextColour::Standard, ArrowDirection::Left},
    {'>', TokenEffect::Arrow, TextColour::Standard, ArrowDirection::Right},
}};

const CodeEffect *findCodeEffect(char code)
{
    for (const CodeEffect &e : kCodeEffects)
        if (e.code == code)
            return &e;
    return nullptr;
}

// Index of each code in TokenCodes, the first of a code listed twice.
const std::unordered_map<std::string_view, int> &tokenIndexes()
{
    // Built at the first call and kept for the rest of the program; the keys are views of the
    // entries in TokenCodes, not copies.
    static const std::unordered_map<std::string_view, int> indexes = [] {
        std::unordered_map<std::string_view, int> map;
        // emplace leaves a key that is already there alone: the code at entries 29 and 54, counted
        // from 1, gets index 28 and keeps it when i reaches 53. Assigning through [] would leave
        // the later index instead.
        for (int i = 0; i < kTokenCount; ++i)
            map.emplace(TokenCodes[static_cast<size_t>(i)], i);
        return map;
    }();
    return indexes;
}

int indexOfToken(std::string_view token)
{
    const auto &indexes = tokenIndexes();
    auto it = indexes.find(token);
    return it == indexes.end() ? -1 : it->second;
}

constexpr std::string_view kKeyPrefix = "~k~~";

// Readable names of the game controls of the key tokens.
const std::map<std::string_view, std::string_view> kControlNames = {
    {"PED_FIREWEAPON", "Fire"},
    {"PED_CYCLE_WEAPON_RIGHT", "Next weapon"},
    {"PED_CYCLE_WEAPON_LEFT", "Previous weapon"},
    {"GROUP_CONTROL_FWD", "Group forward"},
    {"GROUP_CONTROL_BWD", "Group back"},
    {"CONVERSATION_NO", "No"},
    {"CONVERSATION_YES", "Yes"},
    {"GO_FORWARD", "Forward"},
    {"GO_BACK", "Back"},
    {"GO_LEFT", "Left"},
    {"GO_RIGHT", "Right"},
    {"PED_SNIPER_ZOOM_IN", "Zoom in"},
    {"PED_SNIPER_ZOOM_OUT", "Zoom out"},
    {"VEHICLE_ENTER_EXIT", "Enter/exit vehicle"},
    {"CAMERA_CHANGE_VIEW_ALL_SITUATIONS", "Change camera"},
    {"PED_JUMPING", "Jump"},
    {"PED_SPRINT", "Sprint"},
    {"PED_LOCK_TARGET", "Aim"},
    {"PED_DUCK", "Crouch"},
    {"PED_ANSWER_PHONE", "Answer phone"},
    {"SNEAK_ABOUT", "Walk"},
    {"PED_LOOKBEHIND", "Look behind"},
    {"VEHICLE_FIREWEAPON", "Vehicle fire"},
    {"VEHICLE_FIREWEAPON_ALT", "Vehicle alternate fire"},
    {"VEHICLE_ACCELERATE", "Accelerate"},
    {"VEHICLE_BRAKE", "Brake"},
    {"VEHICLE_STEERLEFT", "Steer left"},
    {"VEHICLE_STEERRIGHT", "Steer right"},
    {"VEHICLE_STEERDOWN", "Steer down"},
    {"VEHICLE_STEERUP", "Steer up"},
    {"VEHICLE_RADIO_STATION_UP", "Next radio station"},
    {"VEHICLE_RADIO_STATION_DOWN", "Previous radio station"},
    {"VEHICLE_HORN", "Horn"},
    {"TOGGLE_SUBMISSIONS", "Sub-mission"},
    {"VEHICLE_HANDBRAKE", "Handbrake"},
    {"VEHICLE_MOUSELOOK", "Mouse look"},
    {"VEHICLE_LOOKLEFT", "Look left"},
    {"VEHICLE_LOOKRIGHT", "Look right"},
    {"VEHICLE_TURRETLEFT", "Turret left"},
    {"VEHICLE_TURRETRIGHT", "Turret right"},
    {"VEHICLE_TURRETUP", "Turret up"},
    {"VEHICLE_TURRETDOWN", "Turret down"},
    {"TAKE_SCREEN_SHOT", "Screenshot"},
    {"SWITCH_DEBUG_CAM_ON", "Debug camera"},
    {"TOGGLE_DPAD", "D-pad"},
    {"NETWORK_TALK", "Talk"},
    {"SHOW_MOUSE_POINTER_TOGGLE", "Mouse pointer"},
    {"PED_1RST_PERSON_LOOK_DOWN", "Look down"},
    {"PED_1RST_PERSON_LOOK_UP", "Look up"},
    {"PED_1RST_PERSON_LOOK_RIGHT", "Look right"},
    {"PED_1RST_PERSON_LOOK_LEFT", "Look left"},
    {"PED_CENTER_CAMERA_BEHIND_PLAYER", "Centre camera"},
};

} // namespace

bool HasTokens(std::string_view text)
{
    // An empty view may hold a null pointer, which memchr must not be given even with a length of
    // 0.
    return !text.empty() && std::memchr(text.data(), '~', text.size()) != nullptr;
}

TokenEffect EffectOfToken(int index)
{
    if (index < 0 || index >= kTokenCount)
        return TokenEffect::None;
    std::string_view code = TokenCodes[static_cast<size_t>(index)];
    // Key codes are tested first: their second character is 'k', which kCodeEffects lacks, so the
    // lookup below would turn them into None.
    if (code.starts_with(kKeyPrefix))
        return TokenEffect::Key;
    const CodeEffect *e = findCodeEffect(code[1]);
    return e ? e->effect : TokenEffect::None;
}

std::vector<TokenRun> ReadTokens(std::string_view text)
{
    std::vector<TokenRun> runs;
    ReadTokens(text, runs);
    return runs;
}

void ReadTokens(std::string_view text, std::vector<TokenRun> &runs)
{
    runs.clear();
    TextColour colour = TextColour::Standard;
    // Takes colour by reference, so a text run gets the colour set by the last colour token before
    // it. Adjacent tokens, as in "~r~~n~", leave from equal to to, and no empty run is added.
    auto addText = [&](size_t from, size_t to) {
        if (to > from) {
            TokenRun run;
            run.begin = from;
            run.length = to - from;
            run.colour = colour;
            runs.push_back(run);
        }
    };

    size_t pos = 0;
    // "ab~r~c" gives text at 0 of length 2 in Standard, the token at 2 of length 3 in Red, and
    // text at 5 of length 1, also in Red.
    while (pos < text.size()) {
        size_t tilde = text.find('~', pos);
        if (tilde == std::string_view::npos) {
            addText(pos, text.size());
            break;
        }
        addText(pos, tilde);

        const bool keyForm = text.substr(tilde, kKeyPrefix.size()) == kKeyPrefix;
        // For a key token the search starts after the whole prefix, else the second tilde of
        // "~k~~" would close it as "~k~". In "~k~~PED_DUCK~" it starts at 4 and finds 12.
        size_t close = text.find('~', tilde + (keyForm ? kKeyPrefix.size() : 1));
        TokenRun run;
        run.begin = tilde;
        run.colour = colour;
        if (close == std::string_view::npos) {
            run.kind = RunKind::Unclosed;
            run.length = text.size() - tilde;
            if (keyForm)
                run.keyName = text.substr(tilde + kKeyPrefix.size());
            runs.push_back(run);
            break;
        }
        run.length = close - tilde + 1;
        std::string_view token = text.substr(tilde, run.length);
        // Drops the prefix and the closing tilde: "~k~~PED_DUCK~" leaves 13 - 4 - 1 = 8
        // characters, "~k~~~" leaves none.
        if (keyForm)
            run.keyName = token.substr(kKeyPrefix.size(), token.size() - kKeyPrefix.size() - 1);
        run.tokenIndex = indexOfToken(token);
        if (run.tokenIndex < 0) {
            run.kind = RunKind::Unknown;
        } else {
            run.kind = RunKind::Token;
            if (keyForm) {
                run.effect = TokenEffect::Key;
            } else {
                // A non-key code added to TokenCodes also needs a row in kCodeEffects, because e
                // is dereferenced here.
                const CodeEffect *e = findCodeEffect(token[1]);
                run.effect = e->effect;
                run.arrow = e->arrow;
                // The new colour goes both to this run and to the variable later runs copy, so it
                // holds until the next colour token.
                if (e->effect == TokenEffect::Colour)
                    colour = run.colour = e->colour;
            }
        }
        runs.push_back(run);
        pos = close + 1;
    }
}

std::string_view ControlName(std::string_view keyName)
{
    // Names must match exactly, case included: "PED_JUMPING" gives "Jump", "PED_JUMP" an empty
    // view. The result views a string literal, so a caller may keep it.
    auto it = kControlNames.find(keyName);
    return it == kControlNames.end() ? std::string_view() : it->second;
}

int TokenTally::count(std::string_view token) const
{
    // A binary search, right only while entries stay sorted by token. It stops at the first entry
    // not less than token, so the equality test below tells a hit from the place where token would
    // stand.
    auto it = std::lower_bound(entries.begin(), entries.end(), token,
                               [](const Entry &e, std::string_view t) { return e.token < t; });
    return it != entries.end() && it->token == token ? it->count : 0;
}

TokenTally CountTokens(std::string_view text)
{
    // The map sorts the tokens while counting them, which gives the tally the order that its
    // lookup and CompareTokens need.
    std::map<std::string, int, std::less<>> counts;
    if (HasTokens(text)) {
        for (const TokenRun &run : ReadTokens(text)) {
            switch (run.kind) {
            case RunKind::Text:
                break;
            case RunKind::Unclosed:
                // The shortest closed token is "~~", so no other token shares the key "~". Reading
                // ends at an unclosed tilde, so this count is at most 1 for a text.
                ++counts["~"];
                break;
            case RunKind::Token:
            case RunKind::Unknown:
                ++counts[std::string(RunText(text, run))];
                break;
            }
        }
    }
    TokenTally tally;
    tally.entries.reserve(counts.size());
    for (auto &[token, count] : counts)
        tally.entries.push_back({token, count});
    return tally;
}

std::vector<TokenDifference> CompareTokens(std::string_view original, std::string_view translation)
{
    const TokenTally a = CountTokens(original);
    const TokenTally b = CountTokens(translation);
    std::vector<TokenDifference> differences;
    auto ia = a.entries.begin();
    auto ib = b.entries.begin();
    // Both tallies are sorted by token: walk them side by side.
    while (ia != a.entries.end() || ib != b.entries.end()) {
        // For "~r~a~s~" against "~r~~r~a" the first step finds "~r~" on both sides and records 1
        // against 2; then ib is at its end, and "~s~" is recorded as 1 against 0.
        if (ib == b.entries.end() || (ia != a.entries.end() && ia->token < ib->token)) {
            differences.push_back({ia->token, ia->count, 0});
            ++ia;
        } else if (ia == a.entries.end() || ib->token < ia->token) {
            differences.push_back({ib->token, 0, ib->count});
            ++ib;
        } else {
            if (ia->count != ib->count)
                differences.push_back({ia->token, ia->count, ib->count});
            ++ia;
            ++ib;
        }
    }
    return differences;
}

} // namespace quillet::text
