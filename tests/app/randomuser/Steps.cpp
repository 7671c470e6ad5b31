/*
 * Turns a random user's run into lines of text and back, so that a run can be kept and replayed.
 * Writing and reading are built as mirror pairs over the same word tables, and what the writer
 * leaves out the reader fills with the struct's defaults. Text comes in through LoadSteps, which
 * names the first bad line, then ParseSteps, which sorts lines by how they begin, then ParseUnit
 * or ParseStep. Reading is strict: a word out of place yields nothing rather than a guess. No
 * state is kept between calls.
 */
#include "tests/app/randomuser/Steps.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace randomuser {

namespace {

// Gives at least one part: an empty text yields one empty string, and "a,,b" cut at "," yields
// three parts with an empty middle. `by` must not be empty, or the search would never move on.
std::vector<std::string> split(const std::string& text, const std::string& by) {
    std::vector<std::string> parts;
    size_t from = 0;
    for (;;) {
        const size_t at = text.find(by, from);
        parts.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) return parts;
        from = at + by.size();
    }
}

std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// Takes off spaces only, not tabs. Once a first non-space is found, a last one exists too, so the
// length below cannot go wrong.
std::string trim(const std::string& s) {
    const size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

bool startsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// The whole string must be the number: %n tells how many characters were read, so "12x" fails with
// 2 of 3 used. A sign is taken, so "+1" and "-3" are numbers.
std::optional<int> number(const std::string& s) {
    int value = 0;
    int used = 0;
    if (std::sscanf(s.c_str(), "%d%n", &value, &used) != 1 || used != static_cast<int>(s.size())) return std::nullopt;
    return value;
}

// "12,34"
bool point(const std::string& s, int& x, int& y) {
    // Exactly two parts, so "12" and "1,2,3" fail. x and y are written only once both halves are
    // numbers.
    const auto parts = split(s, ",");
    if (parts.size() != 2) return false;
    const auto a = number(parts[0]), b = number(parts[1]);
    if (!a || !b) return false;
    x = *a;
    y = *b;
    return true;
}

std::string pointText(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }

// The leading space lets callers append this as it is. A holdMs of 0 is the usual while and is
// written as a bare "held"; 30 gives " held 30".
std::string heldText(const Step& s) {
    if (!s.held) return "";
    return s.holdMs > 0 ? " held " + std::to_string(s.holdMs) : " held";
}

struct MomentWord {
    Step::Moment moment;
    const char* word;
};
// Moment::Now has no row: a step without a moment is written without a word, and reading leaves
// the field at its default, which is Now.
constexpr MomentWord kMoments[] = {
    {Step::Moment::End, "end"}, {Step::Moment::Closing, "closing"}, {Step::Moment::Level, "level"}};

// "0x27@80": a request's code and the request it is looked for from.
std::optional<Misanswer> misanswer(const std::string& s) {
    unsigned code = 0;
    int from = 0, used = 0;
    // %2x would also take a single digit, so the test for '@' at index 4 holds the code to two
    // places: "0x27@80" passes, "0x7@80" does not. The size is tested before that character is
    // looked at.
    if (std::sscanf(s.c_str(), "0x%2x@%d%n", &code, &from, &used) != 2 || used != static_cast<int>(s.size()) || from < 0 ||
        s.size() < 6 || s[4] != '@')
        return std::nullopt;
    return Misanswer{static_cast<std::uint8_t>(code), from};
}

std::string misanswerText(const Misanswer& m) {
    // Room enough for the longest text: "0x27@" is 5 characters, an int at most 11, and the
    // closing zero one more.
    char text[24];
    std::snprintf(text, sizeof text, "0x%02X@%d", m.code, m.from);
    return text;
}

struct CutWord {
    Cut::How how;
    const char* key;
};
// FormatUnit and ParseUnit both go by these keys. "lost-at" is also the key of the plain lostAt
// field; the colon in the value tells the two apart.
constexpr CutWord kCutWords[] = {
    {Cut::How::Lost, "lost-at"}, {Cut::How::Silent, "silent-at"}, {Cut::How::OtherAnswer, "other-answer-at"}};

// The operations a cut falls in: every one but the read, which the
// variants counted from the sequence's start reach.
bool cuttable(OpKind kind) { return kind != OpKind::Read; }

// "download:12": the operation and its frame, counted from 1.
std::optional<Cut> cutOf(Cut::How how, const std::string& s) {
    // Cut at the first colon, so "recall:3:4" leaves "3:4", which is no number, and is refused.
    const size_t colon = s.find(':');
    if (colon == std::string::npos) return std::nullopt;
    const auto op = OpOfWord(s.substr(0, colon));
    const auto at = number(s.substr(colon + 1));
    if (!op || !cuttable(*op) || !at || *at < 1) return std::nullopt;
    return Cut{how, *op, *at};
}

std::string cutText(const Cut& c) {
    for (const CutWord& w : kCutWords)
        if (w.how == c.how) return std::string(w.key) + "=" + OpWord(c.op) + ":" + std::to_string(c.at);
    return {};
}

// "fmMain.bStore"
bool target(const std::string& s, Step& step) {
    // The first dot parts the two, so a control's name may hold further dots but a form's may not.
    // The step is left as it was when either side is empty.
    const size_t dot = s.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == s.size()) return false;
    step.form = s.substr(0, dot);
    step.control = s.substr(dot + 1);
    return true;
}

struct KindName {
    Step::Kind kind;
    const char* word;
};
// The one table for both directions. A new kind needs a row here and a case in both actionText and
// parseAction; without the row it would be written as "wait" and read back as a mere pause.
constexpr KindName kKinds[] = {
    {Step::Kind::Menu, "menu"},         {Step::Kind::Click, "click"},   {Step::Kind::Type, "type"},
    {Step::Kind::Drag, "drag"},         {Step::Kind::Wheel, "wheel"},   {Step::Kind::Choose, "choose"},
    {Step::Kind::UpDown, "updown"},     {Step::Kind::CloseBox, "closebox"}, {Step::Kind::Key, "key"},
    {Step::Kind::Answer, "answer"},     {Step::Kind::MoveWindow, "move"}, {Step::Kind::Wait, "wait"},
};

const char* wordOf(Step::Kind kind) {
    for (const KindName& k : kKinds)
        if (k.kind == kind) return k.word;
    return "wait";
}

// Each case writes the words in the very order and number parseAction checks for, so a change to
// one must be made in the other.
std::string actionText(const Step& s) {
    const std::string on = s.form + "." + s.control;
    const std::string word = wordOf(s.kind);
    switch (s.kind) {
    case Step::Kind::Menu: {
        std::string path;
        for (const std::string& m : s.menu) path += (path.empty() ? "" : " > ") + m;
        return word + " " + path;
    }
    case Step::Kind::Click: return word + " " + on + " at " + pointText(s.x, s.y) + heldText(s);
    case Step::Kind::Type: return word + " " + on + " " + s.text;
    case Step::Kind::Drag:
        return word + " " + on + " from " + pointText(s.x, s.y) + " to " + pointText(s.x2, s.y2) + heldText(s);
    case Step::Kind::Wheel: return word + " " + on + " at " + pointText(s.x, s.y) + " by " + std::to_string(s.x2);
    case Step::Kind::Choose: return word + " " + on + " item " + std::to_string(s.item);
    case Step::Kind::UpDown: return word + " " + on + (s.item > 0 ? " +1" : " -1");
    case Step::Kind::CloseBox: return word + " " + s.form;
    case Step::Kind::Key: return word + " " + s.text;
    case Step::Kind::Answer: return word + " " + s.text;
    case Step::Kind::MoveWindow: return word + " " + s.form + " by " + pointText(s.x, s.y);
    case Step::Kind::Wait: return word;
    }
    return word;
}

// `text` must begin with the action's word, with no space before it, because the rest is cut off
// by that word's length. On failure `s` may be filled in part, so the caller must drop it.
bool parseAction(const std::string& text, Step& s) {
    auto w = words(text);
    if (w.empty()) return false;
    // A click or drag held as a hand holds it, the usual while or as long
    // as it says; lists from before say nothing, and are at once.
    if (w.size() > 2 && w[w.size() - 2] == "held" && (w[0] == "click" || w[0] == "drag")) {
        const auto ms = number(w.back());
        // Zero is refused because holdMs 0 already means the usual while, which is written as
        // "held" alone.
        if (!ms || *ms <= 0) return false;
        s.held = true;
        s.holdMs = *ms;
        // Takes "held" and its number off, so that the word counts below are the same with or
        // without them: "click fmMain.bStore at 60,15 held 30" shrinks from six words to four.
        w.resize(w.size() - 2);
    } else if (w.size() > 1 && w.back() == "held" && (w[0] == "click" || w[0] == "drag")) {
        s.held = true;
        w.pop_back();
    }
    bool known = false;
    for (const KindName& k : kKinds)
        if (w[0] == k.word) {
            s.kind = k.kind;
            known = true;
        }
    if (!known) return false;
    const std::string rest = trim(text.substr(w[0].size()));
    switch (s.kind) {
    case Step::Kind::Menu:
        s.menu.clear();
        // Split from the text and not from the words, so that a menu entry may hold spaces. An
        // empty rest would still give one empty entry, hence the test of `rest` after it.
        for (const std::string& m : split(rest, " > ")) s.menu.push_back(trim(m));
        return !rest.empty();
    case Step::Kind::Click: return w.size() == 4 && target(w[1], s) && w[2] == "at" && point(w[3], s.x, s.y);
    case Step::Kind::Type:
        // Four words exactly: the typed text can hold no space, and the key that ends it must be
        // there.
        if (w.size() != 4 || !target(w[1], s)) return false;
        s.text = w[2] + " " + w[3];
        return true;
    case Step::Kind::Drag:
        return w.size() == 6 && target(w[1], s) && w[2] == "from" && point(w[3], s.x, s.y) && w[4] == "to" &&
               point(w[5], s.x2, s.y2);
    case Step::Kind::Wheel: {
        if (w.size() != 6 || !target(w[1], s) || w[2] != "at" || !point(w[3], s.x, s.y) || w[4] != "by") return false;
        const auto by = number(w[5]);
        // The turn goes into x2, where actionText looks for it. The 0 for a missing number is
        // never used, as the step is then refused.
        s.x2 = by.value_or(0);
        return by.has_value();
    }
    case Step::Kind::Choose: {
        if (w.size() != 4 || !target(w[1], s) || w[2] != "item") return false;
        const auto item = number(w[3]);
        s.item = item.value_or(0);
        return item.has_value();
    }
    case Step::Kind::UpDown:
        if (w.size() != 3 || !target(w[1], s) || (w[2] != "+1" && w[2] != "-1")) return false;
        s.item = w[2] == "+1" ? 1 : -1;
        return true;
    case Step::Kind::CloseBox:
        if (w.size() != 2) return false;
        s.form = w[1];
        return true;
    case Step::Kind::Key:
    case Step::Kind::Answer:
        // Taken as one piece, so a button's caption of several words stays whole.
        s.text = rest;
        return !rest.empty();
    case Step::Kind::MoveWindow:
        if (w.size() != 4 || w[2] != "by") return false;
        s.form = w[1];
        return point(w[3], s.x, s.y);
    case Step::Kind::Wait: return w.size() == 1;
    }
    return false;
}

} // namespace

std::vector<int> StoredPresets(int stored) {
    // Spread over the twelve, so that an upload skips the ones between.
    std::vector<int> presets;
    // Steps of 5 share no factor with 12, so no preset comes twice: 1, 6, 11, 4, 9, 2 and so on.
    // More than twelve asked for gives all twelve; zero or less gives none.
    for (int i = 0; i < stored && i < 12; ++i) presets.push_back(1 + (i * 5) % 12);
    return presets;
}

// Writes only what departs from the defaults, as ParseUnit starts from those same defaults. An
// absent unit is written as just that, whatever else is set.
std::string FormatUnit(const UnitVariant& u) {
    if (!u.present) return "unit absent";
    std::string out = "unit";
    if (u.usb) out += " usb";
    if (u.lateMs > 0) out += " late=" + std::to_string(u.lateMs) + " from=" + std::to_string(u.lateFrom);
    if (u.lateMs > 0 && u.lateFor >= 0) out += " for=" + std::to_string(u.lateFor);
    if (u.locked) out += u.refusesCodes ? " locked refusing" : " locked";
    if (u.flagsLost > 0) out += " flags-lost=" + std::to_string(u.flagsLost);
    // Here 0 is a real value, the very first request, and -1 means never; so the test is >= 0,
    // where counts such as `stored` are tested with > 0.
    if (u.silentAfter >= 0) out += " silent-after=" + std::to_string(u.silentAfter);
    if (u.lostAt >= 0) out += " lost-at=" + std::to_string(u.lostAt);
    if (u.stored > 0) out += " stored=" + std::to_string(u.stored);
    if (u.linked) out += " linked";
    if (u.otherAnswer) out += " other-answer=" + misanswerText(*u.otherAnswer);
    if (u.lateAnswer) out += " late-answer=" + misanswerText(*u.lateAnswer);
    for (const Cut& c : u.cuts) out += " " + cutText(c);
    // A unit with nothing special still gets a word to show for it; ParseUnit passes over
    // "prompt".
    if (out == "unit") out += " prompt";
    return out;
}

std::optional<UnitVariant> ParseUnit(const std::string& line) {
    const auto w = words(line);
    if (w.empty() || w[0] != "unit") return std::nullopt;
    UnitVariant u;
    for (size_t i = 1; i < w.size(); ++i) {
        const std::string& word = w[i];
        const size_t eq = word.find('=');
        // Without a '=' the key is the whole word.
        const std::string key = word.substr(0, eq);
        const CutWord* cutWord = nullptr;
        for (const CutWord& c : kCutWords)
            if (key == c.key) cutWord = &c;
        if (word == "absent") u.present = false;
        else if (word == "prompt") continue;
        else if (word == "usb") u.usb = true;
        else if (word == "linked") u.linked = true;
        // "lost-at=33" counts from the sequence's start; "lost-at=download:12"
        // within the operation.
        else if (cutWord && eq != std::string::npos && word.find(':', eq) != std::string::npos) {
            const auto cut = cutOf(cutWord->how, word.substr(eq + 1));
            if (!cut) return std::nullopt;
            // Cuts add up, one for each such word, while a plain field given twice keeps the last
            // value.
            u.cuts.push_back(*cut);
        }
        else if (word == "locked") u.locked = true;
        else if (word == "refusing") u.refusesCodes = true;
        else if (key == "other-answer" || key == "late-answer") {
            const auto m = eq == std::string::npos ? std::nullopt : misanswer(word.substr(eq + 1));
            if (!m) return std::nullopt;
            (key == "other-answer" ? u.otherAnswer : u.lateAnswer) = m;
        } else {
            // A missing '=' and a value that is no number both become -1, which the test below
            // refuses. So "for=-1" cannot be written out either: to the end is said by leaving
            // "for" away.
            const int value = eq == std::string::npos ? -1 : number(word.substr(eq + 1)).value_or(-1);
            int* field = key == "late"           ? &u.lateMs
                         : key == "from"         ? &u.lateFrom
                         : key == "for"          ? &u.lateFor
                         : key == "flags-lost"   ? &u.flagsLost
                         : key == "silent-after" ? &u.silentAfter
                         : key == "lost-at"      ? &u.lostAt
                         : key == "stored"       ? &u.stored
                                                 : nullptr;
            if (!field || value < 0) return std::nullopt;
            *field = value;
        }
    }
    return u;
}

std::string FormatStep(const Step& s) {
    // Each name brings its own leading space, so no windows at all gives "| on |", which ParseStep
    // reads back as an empty list.
    std::string on;
    for (const std::string& w : s.onScreen) on += " " + w;
    std::string after = "after " + std::to_string(s.afterMs);
    for (const MomentWord& m : kMoments)
        if (m.moment == s.moment) after += std::string(" ") + m.word;
    std::string line = after + " | on" + on + " | " + actionText(s);
    if (!s.file.empty()) line += " | file " + s.file;
    return line;
}

std::optional<Step> ParseStep(const std::string& line) {
    // The separator needs a space on both sides. Three fields are a step, a fourth can only be the
    // file.
    const auto fields = split(line, " | ");
    if (fields.size() < 3 || fields.size() > 4) return std::nullopt;
    Step s;
    const auto after = words(fields[0]);
    if (after.size() < 2 || after.size() > 3 || after[0] != "after") return std::nullopt;
    const auto ms = number(after[1]);
    if (!ms || *ms < 0) return std::nullopt;
    s.afterMs = *ms;
    if (after.size() == 3) {
        const auto m = std::find_if(std::begin(kMoments), std::end(kMoments), [&](const MomentWord& m) { return after[2] == m.word; });
        if (m == std::end(kMoments)) return std::nullopt;
        s.moment = m->moment;
    }
    auto on = words(fields[1]);
    if (on.empty() || on[0] != "on") return std::nullopt;
    s.onScreen.assign(on.begin() + 1, on.end());
    // Trimmed first because parseAction counts on the action's word standing at the very start.
    if (!parseAction(trim(fields[2]), s)) return std::nullopt;
    if (fields.size() == 4) {
        const auto file = words(fields[3]);
        // The file must be one word, so a name with a space in it is refused.
        if (file.size() != 2 || file[0] != "file") return std::nullopt;
        s.file = file[1];
    }
    return s;
}

// The order is for the person reading: ParseSteps knows a line by its start, and only the order of
// the steps among themselves, and of the situations, carries over.
std::string FormatSteps(const StepList& list) {
    std::string out;
    for (const Situation& s : list.situations) out += FormatSituation(s) + "\n";
    out += FormatUnit(list.unit) + "\n";
    for (const Step& s : list.steps) out += FormatStep(s) + "\n";
    return out;
}

// One bad line refuses the whole text. An empty text is no failure: it gives a list with the
// default unit and no steps, which LoadSteps has to catch itself.
std::optional<StepList> ParseSteps(const std::string& text) {
    StepList list;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        line = trim(line);
        if (line.empty() || line[0] == '#') continue;
        if (startsWith(line, "situation:")) {
            const auto situation = ParseSituation(line);
            if (!situation) return std::nullopt;
            list.situations.push_back(*situation);
            continue;
        }
        // Any line starting with these letters goes to ParseUnit, which then asks for the whole
        // word, so "units" is refused there.
        if (startsWith(line, "unit")) {
            const auto unit = ParseUnit(line);
            if (!unit) return std::nullopt;
            // With several unit lines the last one counts.
            list.unit = *unit;
            continue;
        }
        const auto step = ParseStep(line);
        if (!step) return std::nullopt;
        list.steps.push_back(*step);
    }
    return list;
}

LoadedSteps LoadSteps(const std::filesystem::path& path) {
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::absolute(path, error);
    const std::string named = path.string() + (path.is_relative() && !error ? " (" + resolved.string() + ")" : "");
    std::ifstream in(path);
    // On some platforms a directory opens as a stream without complaint, so it is asked for by
    // itself.
    if (path.empty() || !in.is_open() || std::filesystem::is_directory(path, error))
        return {std::nullopt, "the step list " + named + " cannot be read"};
    std::stringstream text;
    text << in.rdbuf();
    std::istringstream lines(text.str());
    StepList list;
    int number = 0;
    // Line by line, to name the first that is not one of a step list.
    for (std::string line; std::getline(lines, line);) {
        // Counts blank lines and comments too, so the number is the one an editor shows.
        ++number;
        // A line can be tried alone because no line's reading depends on another's.
        if (!ParseSteps(line)) return {std::nullopt, "the step list " + named + " has a line " + std::to_string(number) +
                                                         " that is none of a step list: " + trim(line)};
    }
    const auto parsed = ParseSteps(text.str());
    // A file of comments and a unit line gets this far, since each line is good by itself, and is
    // turned down here.
    if (!parsed || parsed->steps.empty()) return {std::nullopt, "the step list " + named + " has no step"};
    return {parsed, {}};
}

} // namespace randomuser
