// Composition.cpp: the composition reader.
#include "tools/assetgen/Composition.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <set>
#include <sstream>

namespace assetgen {

namespace {

// Words that stand alone as options.
const std::set<std::string>& flagNames() {
    static const std::set<std::string> flags{"outline", "shadow", "figure", "flip", "flip-y"};
    return flags;
}

struct Word {
    std::string text;
    bool quoted = false;
};

// Cuts a line, already substituted, into words at blanks. False comes back only for an unclosed
// quote, with the reason in error; the words found before it stay in the list.
bool splitLine(const std::string& line, std::vector<Word>& words, std::string& error) {
    std::size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        if (c == '"' || c == '\'') {
            // The search is for the same mark that opened the word, so the other kind can stand
            // inside it: "it's" is one word.
            std::size_t end = line.find(c, i + 1);
            if (end == std::string::npos) {
                error = "a quoted word is not closed";
                return false;
            }
            // An empty pair of quotes still gives a word, an empty one. The quoted mark makes
            // parseComposition take the word as plain text even if it holds = or spells a flag.
            words.push_back({line.substr(i + 1, end - i - 1), true});
            i = end + 1;
            continue;
        }
        // An unquoted word may hold a quoted part: title='Pebble Parade'.
        std::string word;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
            if (line[i] == '"' || line[i] == '\'') {
                std::size_t end = line.find(line[i], i + 1);
                if (end == std::string::npos) {
                    error = "a quoted word is not closed";
                    return false;
                }
                word += line.substr(i + 1, end - i - 1);
                i = end + 1;
            } else {
                word += line[i++];
            }
        }
        // Quotes inside the word are dropped but it still counts as unquoted, so title='Pebble
        // Parade' goes on to be read as an option whose value holds a blank.
        words.push_back({word, false});
    }
    return true;
}

bool isVariableChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Three decimals at most, with trailing zeros and a bare point removed: 354.000 becomes 354 and
// 2.500 becomes 2.5. The point stops the zero stripping, so 100.000 keeps the zeros of 100. A tiny
// negative such as -0.0001 prints as -0.000 and comes out as 0.
std::string formatNumber(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    std::string out = text;
    while (out.back() == '0') out.pop_back();
    if (out.back() == '.') out.pop_back();
    return out == "-0" ? "0" : out;
}

// "$(height-22)": the variables' values put in, then worked out.
std::string expression(const std::string& body, const Variables& variables, std::string& error) {
    std::string text;
    for (std::size_t i = 0; i < body.size();) {
        if (std::isalpha(static_cast<unsigned char>(body[i])) || body[i] == '_') {
            std::size_t end = i;
            while (end < body.size() && isVariableChar(body[end])) ++end;
            std::string name = body.substr(i, end - i);
            auto it = variables.find(name);
            if (it == variables.end()) {
                if (error.empty()) error = "no value for \"" + name + "\" in $(" + body + ")";
                return {};
            }
            // The value goes in as text, before anything is worked out. With height as 10-2,
            // height*2 becomes 10-2*2, which gives 6.
            text += it->second;
            i = end;
        } else {
            // Blanks are dropped here because evaluateExpression accepts none.
            if (body[i] != ' ') text += body[i];
            ++i;
        }
    }
    double value = 0;
    if (!evaluateExpression(text, value)) {
        if (error.empty()) error = "$(" + body + ") is not a sum of numbers";
        return {};
    }
    return formatNumber(value);
}

// Replaces "$name" (and "${name}") from the variables, and works out "$(...)".
std::string substitute(const std::string& line, const Variables& variables, std::string& error) {
    std::string out;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '$') {
            out += line[i];
            continue;
        }
        if (i + 1 < line.size() && line[i + 1] == '(') {
            // The first closing bracket ends the expression, so brackets cannot be nested inside
            // it.
            auto close = line.find(')', i + 2);
            if (close == std::string::npos) {
                if (error.empty()) error = "a \"$(\" is not closed";
                return out;
            }
            out += expression(line.substr(i + 2, close - i - 2), variables, error);
            // Leaves i on the closing bracket; the loop's own step then moves past it.
            i = close;
            continue;
        }
        bool braced = i + 1 < line.size() && line[i + 1] == '{';
        std::size_t start = i + (braced ? 2 : 1), end = start;
        while (end < line.size() && isVariableChar(line[end])) ++end;
        std::string name = line.substr(start, end - start);
        // A dollar sign with no name after it, or with an unclosed brace, is kept as an ordinary
        // character and the text behind it is copied as it stands.
        if (name.empty() || (braced && (end >= line.size() || line[end] != '}'))) {
            out += line[i];
            continue;
        }
        auto it = variables.find(name);
        if (it == variables.end()) {
            if (error.empty()) error = "no value for \"$" + name + "\"";
        } else {
            // The value is not scanned again, so a dollar sign inside it stays as written.
            out += it->second;
        }
        // With braces, end is on the closing brace, which the loop's step skips. Without them it
        // is already one past the name, so i goes back one: in "$w," end is 2, i becomes 1 and the
        // comma is read next.
        i = end - (braced ? 0 : 1);
    }
    return out;
}

bool parseNumber(const std::string& text, double& out) {
    try {
        std::size_t used = 0;
        out = std::stod(text, &used);
        // The whole word must be used up, so 12px is refused although it starts with a number.
        return used == text.size();
    } catch (...) {
        return false;
    }
}

}  // namespace

bool evaluateExpression(const std::string& text, double& out) {
    // A sum of products of numbers: * and / bind before + and -.
    std::size_t i = 0;
    // Reads one number at i, with an optional sign of its own, so a negative value put in after a
    // minus still works: 5--3 gives 8.
    auto number = [&](double& value) {
        std::size_t start = i;
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
        while (i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '.')) ++i;
        if (i == start) return false;
        try {
            value = std::stod(text.substr(start, i - start));
        } catch (...) {
            return false;
        }
        return true;
    };
    auto product = [&](double& value) {
        if (!number(value)) return false;
        while (i < text.size() && (text[i] == '*' || text[i] == '/')) {
            char op = text[i++];
            double factor = 0;
            // Division by zero counts as malformed, like a missing factor.
            if (!number(factor) || (op == '/' && factor == 0)) return false;
            value = op == '*' ? value * factor : value / factor;
        }
        return true;
    };
    // For 720/2-6, product takes 720/2 as 360 and stops at the minus; the loop then takes 6 away,
    // leaving 354. On failure, out may already hold a partial result.
    if (!product(out)) return false;
    while (i < text.size()) {
        char op = text[i++];
        double term = 0;
        if ((op != '+' && op != '-') || !product(term)) return false;
        out = op == '+' ? out + term : out - term;
    }
    // Refuses results that overflowed to infinity.
    return std::isfinite(out);
}

const char* roleName(Role role) {
    switch (role) {
        case Role::Page:
            return "page";
        case Role::Layer:
            return "layer";
        case Role::Figure:
            return "figure";
        case Role::Interface:
            break;
    }
    return "interface";
}

// A bad word is skipped and the rest are still read; error keeps only the first complaint.
Variables parseVariables(const std::vector<std::string>& words, std::string& error) {
    Variables variables;
    for (const auto& word : words) {
        auto eq = word.find('=');
        std::string name = eq == std::string::npos ? std::string() : word.substr(0, eq);
        bool good = !name.empty();
        for (char c : name) good = good && isVariableChar(c);
        if (!good) {
            if (error.empty()) error = "expected name=value, not \"" + word + "\"";
            continue;
        }
        // Only the first = divides the word, so the value may hold more of them or be empty. A
        // repeated name takes its last value.
        variables[name] = word.substr(eq + 1);
    }
    return variables;
}

// Errors are gathered in the composition and reading goes on, so one run reports the faults of
// many lines.
Composition parseComposition(const std::string& text, const Variables& variables, const std::string& file) {
    Composition composition;
    composition.file = file;
    // These pointers stay valid because only the innermost list grows: a list holding an open
    // group gets no new layers until that group ends, so its elements do not move.
    std::vector<std::vector<Layer>*> open{&composition.layers};  // the group being filled, innermost last
    std::vector<int> openedAt;
    std::stringstream lines(text);
    std::string raw;
    int number = 0;
    auto fail = [&](const std::string& message) {
        composition.errors.push_back(file + " line " + std::to_string(number) + ": " + message);
    };
    while (std::getline(lines, raw)) {
        ++number;
        std::size_t first = raw.find_first_not_of(" \t\r");
        // Comments are skipped before substitution, so an unknown name in one is no error. Only a
        // # that starts the line counts.
        if (first == std::string::npos || raw[first] == '#') continue;
        std::string error;
        // Substitution comes before splitting, so a value with blanks becomes several words unless
        // the line quotes it.
        std::string line = substitute(raw, variables, error);
        std::vector<Word> words;
        if (!error.empty() || !splitLine(line, words, error)) {
            fail(error);
            continue;
        }
        const std::string& kind = words[0].text;
        if (kind == "role") {
            static const std::map<std::string, Role> roles{
                {"page", Role::Page}, {"layer", Role::Layer}, {"figure", Role::Figure}, {"interface", Role::Interface}};
            auto it = words.size() == 2 ? roles.find(words[1].text) : roles.end();
            if (it == roles.end())
                fail("expected: role page|layer|figure|interface");
            else
                composition.role = it->second;
            continue;
        }
        if (kind == "size") {
            double w = 0, h = 0;
            if (words.size() != 3 || !parseNumber(words[1].text, w) || !parseNumber(words[2].text, h) || w <= 0 ||
                h <= 0)
                fail("expected: size <width> <height>");
            composition.designWidth = w;
            composition.designHeight = h;
            continue;
        }
        if (kind == "end") {
            // The first entry is the composition's own list and is never popped.
            if (open.size() < 2) {
                fail("\"end\" without \"begin\"");
            } else {
                open.pop_back();
                openedAt.pop_back();
            }
            continue;
        }
        Layer layer;
        layer.kind = kind;
        layer.line = number;
        for (std::size_t i = 1; i < words.size(); ++i) {
            const Word& w = words[i];
            auto eq = w.text.find('=');
            // A word is an option only if unquoted, with something before the = and no < at its
            // start; otherwise it is a flag or a plain word. A repeated option keeps its last
            // value.
            if (!w.quoted && eq != std::string::npos && eq > 0 && w.text[0] != '<') {
                layer.options[w.text.substr(0, eq)] = w.text.substr(eq + 1);
            } else if (!w.quoted && flagNames().count(w.text)) {
                layer.options[w.text] = "";
            } else {
                layer.args.push_back(w.text);
            }
        }
        open.back()->push_back(std::move(layer));
        if (kind == "begin") {
            // The layer must be in its list before this, since the pointer is to the children of
            // the stored copy.
            open.push_back(&open.back()->back().children);
            openedAt.push_back(number);
        }
    }
    if (!openedAt.empty()) {
        // Sets the line number that fail prints to that of the innermost unclosed "begin", the
        // only one reported.
        number = openedAt.back();
        fail("\"begin\" without \"end\"");
    }
    return composition;
}

}  // namespace assetgen
