/*
 * Finds and describes suspicious differences between a translated text and its source. One table
 * pairs a find function, which gives an offset in the translation or nothing, with a describe
 * function that words the finding. FindChecks runs the finders that apply and returns a bit for
 * each hit; DescribeChecks takes those bits and runs the same finders again to recover the
 * offsets. Most finders walk only the plain text between tokens, while the spaces check looks at
 * the raw text.
 */
#include "translation/checkkinds.h"

#include "encoding/cp1251.h"
#include "encoding/lookalikes.h"
#include "text/tokenreader.h"

#include <algorithm>

namespace quillet::translation {

namespace {

bool isLatinLetter(char ch)
{
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
}

bool isLetter(char ch)
{
    return isLatinLetter(ch) || encoding::IsCyrillicLetter(ch);
}

// Plain comparisons work for code page bytes above 0x7F too, which are negative where char is
// signed and must not be passed to std::isdigit.
bool isDigit(char ch)
{
    return ch >= '0' && ch <= '9';
}

// Texts are in Windows-1251 but messages are UTF-8, so quoted text is converted here.
std::string quoted(std::string_view bytes)
{
    return "\"" + encoding::Cp1251ToUtf8(bytes) + "\"";
}

// Calls visit(begin, end) for each run of plain text of text, in order;
// tokens are left out. Kept from call to call: a pass over a million rows
// allocates nothing.
template <typename Visit>
void forEachPlainRun(std::string_view text, Visit visit)
{
    // An empty text also comes this way and gives one run of length 0, so a visitor must cope with
    // begin equal to end.
    if (!text::HasTokens(text)) {
        visit(size_t(0), text.size());
        return;
    }
    // The vector is shared by calls with the same visitor type on a thread. A visitor must not
    // start the same walk again, or it would change the runs being looped over.
    thread_local std::vector<text::TokenRun> runs;
    text::ReadTokens(text, runs);
    for (const text::TokenRun &run : runs)
        if (run.kind == text::RunKind::Text)
            visit(run.begin, run.begin + run.length);
}

// Calls visit(begin, end) for each word of text: a run of Latin and
// Cyrillic letters in its plain text.
template <typename Visit>
void forEachWord(std::string_view text, Visit visit)
{
    // A word cannot reach across a token, because each run is walked by itself: "ab~n~cd" gives
    // "ab" and "cd".
    forEachPlainRun(text, [&](size_t begin, size_t end) {
        size_t i = begin;
        while (i < end) {
            if (!isLetter(text[i])) {
                ++i;
                continue;
            }
            size_t w = i;
            while (i < end && isLetter(text[i]))
                ++i;
            visit(w, i);
        }
    });
}

// ---- Spaces

size_t leadingSpaces(std::string_view t)
{
    size_t n = 0;
    while (n < t.size() && t[n] == ' ')
        ++n;
    return n;
}

// A text of spaces only is counted in full both here and by leadingSpaces.
size_t trailingSpaces(std::string_view t)
{
    size_t n = 0;
    while (n < t.size() && t[t.size() - 1 - n] == ' ')
        ++n;
    return n;
}

// The first difference wins: leading, then trailing, then double spaces. describeSpaces repeats
// the tests in this order, so the two must be changed together or the words would not fit the
// offset.
std::optional<size_t> findSpaces(const RowContext &row)
{
    const std::string_view s = row.source, t = row.translation;
    if (leadingSpaces(t) != leadingSpaces(s))
        return 0;
    // Points at the first trailing space, or at the last byte when there is none: for source "Go "
    // and text "Go" the minimum of 2 and 1 gives 1. The empty text is handled apart because size()
    // - 1 would wrap.
    if (trailingSpaces(t) != trailingSpaces(s))
        return t.empty() ? 0 : std::min(t.size() - trailingSpaces(t), t.size() - 1);
    // One double space anywhere in the source is enough to permit them anywhere in the
    // translation.
    const size_t twice = t.find("  ");
    if (twice != std::string_view::npos && s.find("  ") == std::string_view::npos)
        return twice;
    return std::nullopt;
}

std::string describeSpaces(const RowContext &row, size_t offset)
{
    const std::string_view s = row.source, t = row.translation;
    auto count = [](size_t n) { return std::to_string(n) + (n == 1 ? " space" : " spaces"); };
    if (leadingSpaces(t) != leadingSpaces(s))
        return "spaces: the source begins with " + count(leadingSpaces(s)) + ", this text with " + count(leadingSpaces(t));
    if (trailingSpaces(t) != trailingSpaces(s))
        return "spaces: the source ends with " + count(trailingSpaces(s)) + ", this text with " + count(trailingSpaces(t));
    (void)offset;
    return "spaces: a double space the source does not have";
}

// ---- Repeated word

std::optional<size_t> repeatedWordIn(std::string_view text)
{
    std::optional<size_t> found;
    size_t prevBegin = 0, prevEnd = 0;
    bool havePrev = false;
    forEachPlainRun(text, [&](size_t begin, size_t end) {
        havePrev = false; // a token between two words parts them
        size_t i = begin;
        while (i < end && !found) {
            if (!isLetter(text[i])) {
                // Only spaces may stand between the two words: "no no" is a repeat, "no, no" is
                // not.
                if (text[i] != ' ')
                    havePrev = false;
                ++i;
                continue;
            }
            const size_t w = i;
            while (i < end && isLetter(text[i]))
                ++i;
            // Case is ignored, and the offset kept is that of the second word: "The the" gives 4.
            if (havePrev && w > prevEnd
                && encoding::EqualsIgnoringCaseCp1251(text.substr(prevBegin, prevEnd - prevBegin),
                                                      text.substr(w, i - w)))
                found = w;
            prevBegin = w;
            prevEnd = i;
            havePrev = true;
        }
    });
    return found;
}

// The source's repeat need not be the same word or in the same place to silence the check.
std::optional<size_t> findRepeatedWord(const RowContext &row)
{
    const std::optional<size_t> at = repeatedWordIn(row.translation);
    // A source that repeats a word ("Bye bye") may be followed.
    if (at && repeatedWordIn(row.source))
        return std::nullopt;
    return at;
}

std::string describeRepeatedWord(const RowContext &row, size_t offset)
{
    // offset is the start of the second word, so reading on to the last letter gives the word to
    // quote.
    size_t end = offset;
    while (end < row.translation.size() && isLetter(row.translation[end]))
        ++end;
    return "repeated word: " + quoted(row.translation.substr(offset, end - offset)) + " twice in a row";
}

// ---- End punctuation

enum class Ending { None, Period, Ellipsis, Exclamation, Question, Colon };

const char *endingName(Ending e)
{
    switch (e) {
    case Ending::Period: return "\".\"";
    case Ending::Ellipsis: return "\"\xE2\x80\xA6\"";
    case Ending::Exclamation: return "\"!\"";
    case Ending::Question: return "\"?\"";
    case Ending::Colon: return "\":\"";
    case Ending::None: break;
    }
    return "no punctuation";
}

bool isClosingMark(char ch)
{
    // Quotes and brackets that close a sentence: " ' ) ] » ” ’
    return ch == '"' || ch == '\'' || ch == ')' || ch == ']' || ch == '\xBB' || ch == '\x94' || ch == '\x92';
}

// Returns how text ends, tokens, spaces and closing quotes at the end left
// out, and the offset of the mark (of the text's last plain byte for none).
std::pair<Ending, size_t> endingOf(std::string_view text)
{
    std::pair<Ending, size_t> result {Ending::None, 0};
    bool decided = false;
    thread_local std::vector<std::pair<size_t, size_t>> plain;
    plain.clear();
    // The walk only goes forward, so the runs are collected first and then read from the back.
    forEachPlainRun(text, [&](size_t begin, size_t end) { plain.emplace_back(begin, end); });
    for (auto run = plain.rbegin(); run != plain.rend() && !decided; ++run) {
        size_t i = run->second;
        while (i > run->first && (text[i - 1] == ' ' || isClosingMark(text[i - 1])))
            --i;
        if (i == run->first)
            continue; // only spaces here: look before the token
        // The last byte that is neither a space nor a closing mark settles the result, even when
        // it is no punctuation; earlier runs are then not looked at.
        decided = true;
        const char c = text[i - 1];
        result.second = i - 1;
        // Three dots and the single ellipsis character count as the same ending, so a translation
        // may swap one for the other. The bound keeps the dots within one run; two dots are still
        // a period.
        if (c == '.')
            result.first = i >= run->first + 3 && text[i - 2] == '.' && text[i - 3] == '.' ? Ending::Ellipsis : Ending::Period;
        else if (c == '\x85')
            result.first = Ending::Ellipsis;
        else if (c == '!')
            result.first = Ending::Exclamation;
        else if (c == '?')
            result.first = Ending::Question;
        else if (c == ':')
            result.first = Ending::Colon;
    }
    return result;
}

std::optional<size_t> findEndPunctuation(const RowContext &row)
{
    // Only the kind of ending is compared. The offset is taken from the translation, where the
    // finding is shown.
    const auto [source, unused] = endingOf(row.source);
    const auto [here, at] = endingOf(row.translation);
    if (source == here)
        return std::nullopt;
    return at;
}

std::string describeEndPunctuation(const RowContext &row, size_t)
{
    return std::string("end punctuation: the source ends with ") + endingName(endingOf(row.source).first)
        + ", this text with " + endingName(endingOf(row.translation).first);
}

// ---- Numbers

// Puts the numbers of text's plain text (runs of digits) into numbers, in
// order, with their offsets.
void numbersOf(std::string_view text, std::vector<std::pair<std::string_view, size_t>> &numbers)
{
    // The numbers are views into text, which must outlive them. Separators split a number, so
    // "1,000" gives "1" and "000", and digits are compared as written, so "05" differs from "5".
    numbers.clear();
    forEachPlainRun(text, [&](size_t begin, size_t end) {
        size_t i = begin;
        while (i < end) {
            if (!isDigit(text[i])) {
                ++i;
                continue;
            }
            const size_t n = i;
            while (i < end && isDigit(text[i]))
                ++i;
            numbers.emplace_back(text.substr(n, i - n), n);
        }
    });
}

std::optional<size_t> findNumbers(const RowContext &row)
{
    thread_local std::vector<std::pair<std::string_view, size_t>> source, here;
    thread_local std::vector<std::string_view> sortedSource, sortedHere;
    numbersOf(row.translation, here);
    numbersOf(row.source, source);
    if (source.empty() && here.empty())
        return std::nullopt;
    // Sorting makes the order of the numbers irrelevant, since a translation may turn "3 of 5"
    // around, while repeats still count.
    auto sorted = [](const std::vector<std::pair<std::string_view, size_t>> &from, std::vector<std::string_view> &to) {
        to.clear();
        for (const auto &n : from)
            to.push_back(n.first);
        std::sort(to.begin(), to.end());
    };
    sorted(source, sortedSource);
    sorted(here, sortedHere);
    if (sortedSource == sortedHere)
        return std::nullopt;
    // At the first number the source does not hold as often, else at the start.
    for (size_t k = 0; k < here.size(); ++k) {
        const std::string_view number = here[k].first;
        const auto inSource = std::count(sortedSource.begin(), sortedSource.end(), number);
        // Counts this number up to and including position k. With source "5 5 7" and text "5 7 7",
        // the second 7 is seen twice against once in the source, so its offset 4 is returned.
        const auto seen = std::count_if(here.begin(), here.begin() + static_cast<std::ptrdiff_t>(k) + 1,
                                        [&](const auto &n) { return n.first == number; });
        if (seen > inSource)
            return here[k].second;
    }
    // Reached when the translation merely lacks numbers, so there is no place in it to point at.
    return 0;
}

std::string describeNumbers(const RowContext &row, size_t)
{
    std::vector<std::pair<std::string_view, size_t>> numbers;
    // Lists the numbers in text order. The shared vector is refilled on each call, so the result
    // is built as a string of its own.
    auto list = [&](std::string_view text) {
        numbersOf(text, numbers);
        if (numbers.empty())
            return std::string("none");
        std::string s;
        for (const auto &n : numbers)
            s += (s.empty() ? "" : ", ") + std::string(n.first);
        return s;
    };
    const std::string source = list(row.source);
    return "numbers: the source has " + source + ", this text " + list(row.translation);
}

// ---- Length

size_t plainLength(std::string_view text)
{
    size_t n = 0;
    // Counts bytes, which are characters in this code page; spaces count, tokens do not.
    forEachPlainRun(text, [&](size_t begin, size_t end) { n += end - begin; });
    return n;
}

std::optional<size_t> findLength(const RowContext &row)
{
    const size_t source = plainLength(row.source);
    // With no plain text in the source there is nothing to take a percentage of.
    if (source == 0)
        return std::nullopt;
    const size_t here = plainLength(row.translation);
    // Multiplying instead of dividing keeps the limit exact: with a share of 150 and a source of
    // 10 characters, 15 pass and 16 are reported. A negative share is raised to 0, as the cast
    // would turn it into a huge limit.
    if (here * 100 <= source * static_cast<size_t>(std::max(row.settings->lengthShare, 0)))
        return std::nullopt;
    return 0;
}

std::string describeLength(const RowContext &row, size_t)
{
    return "length: " + std::to_string(plainLength(row.translation)) + " characters, more than "
        + std::to_string(row.settings->lengthShare) + " % of the source's " + std::to_string(plainLength(row.source));
}

// ---- Mixed script

std::optional<size_t> findMixedScript(const RowContext &row)
{
    const std::string_view t = row.translation;
    std::optional<size_t> found;
    forEachWord(t, [&](size_t begin, size_t end) {
        // The walk cannot be stopped early, so words after the first finding are passed over.
        if (found)
            return;
        bool cyrillic = false;
        std::optional<size_t> latin;
        for (size_t i = begin; i < end; ++i) {
            // Latin letters that pass for Cyrillic ones are tolerated; without a lookAlikes table
            // each Latin letter counts.
            if (encoding::IsCyrillicLetter(t[i]))
                cyrillic = true;
            else if (!latin && !(row.lookAlikes && row.lookAlikes->passesForCyrillic(t[i])))
                latin = i;
        }
        // Decided at the end of the word, since the Latin letter may come before the first
        // Cyrillic one. A word wholly in Latin letters is not reported.
        if (cyrillic && latin)
            found = latin;
    });
    return found;
}

std::string describeMixedScript(const RowContext &row, size_t offset)
{
    const std::string_view t = row.translation;
    // offset is the odd Latin letter, which may be anywhere in the word, so the word is widened
    // both ways from it.
    size_t begin = offset, end = offset;
    while (begin > 0 && isLetter(t[begin - 1]))
        --begin;
    while (end < t.size() && isLetter(t[end]))
        ++end;
    return "mixed script: " + quoted(t.substr(begin, end - begin)) + " mixes Cyrillic with the Latin "
        + quoted(t.substr(offset, 1));
}

// ---- Inconsistent

std::optional<size_t> findInconsistent(const RowContext &row)
{
    // Relies on the caller to have compared the rows and filled in otherTranslations. The whole
    // text is meant, hence offset 0.
    return row.otherTranslations > 0 ? std::optional<size_t>(0) : std::nullopt;
}

std::string describeInconsistent(const RowContext &row, size_t)
{
    std::string s = "inconsistent: the same source text is translated otherwise";
    if (row.otherNames.empty())
        return s;
    s += " in ";
    // At most three names are shown: five give three names "and 2 more".
    const size_t shown = std::min<size_t>(row.otherNames.size(), 3);
    for (size_t i = 0; i < shown; ++i)
        s += (i ? ", " : "") + quoted(row.otherNames[i]);
    if (row.otherNames.size() > shown)
        s += " and " + std::to_string(row.otherNames.size() - shown) + " more";
    return s;
}

} // namespace

const std::array<CheckKindInfo, kCheckKindCount> &CheckKinds()
{
    // The order here is the order of the findings DescribeChecks returns. The flag marks the kinds
    // that a reviewed row is spared. A kind without an entry would leave a null find function at
    // the end, which FindChecks could call.
    static const std::array<CheckKindInfo, kCheckKindCount> kinds {{
        {CheckKind::Inconsistent, "inconsistent", "Inconsistent", false, findInconsistent, describeInconsistent},
        {CheckKind::Spaces, "spaces", "Spaces", false, findSpaces, describeSpaces},
        {CheckKind::RepeatedWord, "repeated-word", "Repeated word", false, findRepeatedWord, describeRepeatedWord},
        {CheckKind::EndPunctuation, "end-punctuation", "End punctuation", true, findEndPunctuation,
         describeEndPunctuation},
        {CheckKind::Numbers, "numbers", "Numbers", false, findNumbers, describeNumbers},
        {CheckKind::Length, "length", "Length", true, findLength, describeLength},
        {CheckKind::MixedScript, "mixed-script", "Mixed script", false, findMixedScript, describeMixedScript},
    }};
    return kinds;
}

std::optional<CheckKind> CheckKindOfKey(std::string_view key)
{
    for (const CheckKindInfo &k : CheckKinds())
        if (key == k.key)
            return k.kind;
    return std::nullopt;
}

uint16_t FindChecks(const RowContext &row)
{
    static const CheckSettings defaults;
    // The finders read settings without testing for null, so a copy of the row is given the
    // defaults when the caller set none.
    RowContext withSettings = row;
    if (!withSettings.settings)
        withSettings.settings = &defaults;
    uint16_t bits = 0;
    for (const CheckKindInfo &k : CheckKinds()) {
        if (!withSettings.settings->isOn(k.kind) || (row.reviewed && k.acceptable))
            continue;
        // This tests whether there is an offset, not its value: a finding at offset 0 counts.
        if (k.find(withSettings))
            bits |= CheckBit(k.kind);
    }
    return bits;
}

// Neither the settings' switches nor the reviewed mark are looked at again, so bits must come from
// FindChecks for the same row and settings.
std::vector<CheckFinding> DescribeChecks(const RowContext &row, uint16_t bits)
{
    static const CheckSettings defaults;
    RowContext withSettings = row;
    if (!withSettings.settings)
        withSettings.settings = &defaults;
    std::vector<CheckFinding> found;
    for (const CheckKindInfo &k : CheckKinds()) {
        if (!(bits & CheckBit(k.kind)))
            continue;
        const size_t at = k.find(withSettings).value_or(0);
        found.push_back({k.kind, at, k.describe(withSettings, at)});
    }
    return found;
}

} // namespace quillet::translation
