// Score.cpp: reading a score's header, instruments, sections of parts and the order they play in.
#include "tools/assetgen/Score.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <sstream>

namespace assetgen {

namespace {

// The General MIDI percussion keys a drum part may name.
const std::map<std::string, int>& drumKeys() {
    // Built once, on the first call. The numbers become the notes' keys, just as parsePitch's
    // results do for melodic instruments.
    static const std::map<std::string, int> keys{
        {"kick", 36},         {"kick-soft", 35},     {"rim", 37},       {"snare", 38},      {"clap", 39},
        {"snare-bright", 40}, {"tom-floor", 41},     {"hat", 42},       {"pedal-hat", 44},  {"tom-low", 45},
        {"open-hat", 46},     {"tom-mid", 47},       {"tom-high", 50},  {"crash", 49},      {"ride", 51},
        {"ride-bell", 53},    {"tambourine", 54},    {"cowbell", 56},   {"bongo-high", 60}, {"bongo-low", 61},
        {"conga-mute", 62},   {"conga-high", 63},    {"conga-low", 64}, {"timbale", 65},    {"agogo", 67},
        {"cabasa", 69},       {"maracas", 70},       {"claves", 75},    {"block-high", 76}, {"block-low", 77},
        {"triangle", 81},     {"triangle-mute", 80},
    };
    return keys;
}

// Velocities 14 apart. token() adds at most 8 + 3 and takes off at most 5 + 3, so played notes run
// from 28 (pp) to 117 (ff).
const std::map<std::string, int>& dynamics() {
    static const std::map<std::string, int> marks{{"pp", 36}, {"p", 50}, {"mp", 64},
                                                  {"mf", 78}, {"f", 92}, {"ff", 106}};
    return marks;
}

// Runs of blanks count as one separator, and a carriage return at the line's end is dropped with
// them. No word is ever empty, which lets callers look at a word's first and last character.
std::vector<std::string> splitWords(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    std::string word;
    while (in >> word) words.push_back(word);
    return words;
}

// The whole text has to be the number: "12x", an empty text and a value too large for long are all
// refused. A leading "+" or blank is refused too.
std::optional<long> parseInteger(const std::string& text) {
    long value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<double> parseNumber(const std::string& text) {
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// "c4" is middle C (60); "f#3", "bb2". Absent when the text is not a pitch.
std::optional<int> parsePitch(const std::string& text) {
    static const int semitones[] = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
    if (text.size() < 2 || text[0] < 'a' || text[0] > 'g') return std::nullopt;
    // "c4" is 0 + 12 * 5 = 60.
    int key = semitones[text[0] - 'a'];
    std::size_t i = 1;
    // A "b" after the letter is a flat only if something follows it: "bb2" is 11 - 1 + 36 = 46,
    // while in "ab" the "b" is left to the octave, which then fails to parse.
    if (text[i] == '#' || (text[i] == 'b' && i + 1 < text.size())) key += text[i++] == '#' ? 1 : -1;
    auto octave = parseInteger(text.substr(i));
    if (!octave || *octave < 0 || *octave > 9) return std::nullopt;
    key += 12 * (static_cast<int>(*octave) + 1);
    // The octave check alone is not enough: "g9" is 127, but "g#9" would be 128.
    if (key < 0 || key > 127) return std::nullopt;
    return key;
}

// "4" a quarter, "8." a dotted eighth, "8t" an eighth of a triplet; in ticks.
std::optional<long> parseDuration(const std::string& text) {
    std::string digits = text;
    char mark = 0;
    if (!digits.empty() && (digits.back() == '.' || digits.back() == 't')) {
        mark = digits.back();
        digits.pop_back();
    }
    auto value = parseInteger(digits);
    if (!value || (*value != 1 && *value != 2 && *value != 4 && *value != 8 && *value != 16 && *value != 32))
        return std::nullopt;
    // Lengths are whole ticks. "8." is half a quarter times 3/2, so three quarters of a quarter;
    // "8t" is a third of one. Multiplying before dividing keeps the fraction from being cut too
    // early.
    long ticks = 4 * ticksPerQuarter / *value;
    if (mark == '.') ticks = ticks * 3 / 2;
    if (mark == 't') ticks = ticks * 2 / 3;
    return ticks;
}

// What one instrument carries from token to token, and from line to line, within a section. Reader
// clears its parts at each new section, so position, length, dynamic and ties all start afresh
// there.
struct Part {
    int instrument = 0;
    long position = 0;  // ticks from the section's start
    // Where the bar being written began: the position at the last "|".
    long barStart = 0;
    // Stays in force until another length is written: in "c4:8 d4" both notes are eighths.
    long duration = ticksPerQuarter;
    int velocity = dynamics().at("mf");
    // Indices into the section's notes, not pointers, because that vector grows as notes are
    // added.
    std::vector<std::size_t> sounding;  // the notes a tie lengthens
};

// A section's notes and pedals, timed from its start.
struct Section {
    std::string name;
    // The line of its "section" word, for the missing "end" message; it also goes into the seed
    // for the notes' unevenness.
    int line = 0;
    std::vector<ScoreNote> notes;
    std::vector<ScorePedal> pedals;
    // Runs parallel to notes, index for index. Ties add to these lengths, and the gated length is
    // worked out again from the sum.
    std::vector<long> writtenLengths;  // of each note, before the gate
    long length = 0;
};

// Takes the lines one at a time through line(), then finish() once. Whether section_ holds a value
// decides how a line is read: inside a section only parts and "end" count, outside it only
// headers, "section" and "play". Errors are collected, not thrown, so one run can report several.
class Reader {
public:
    explicit Reader(std::vector<std::string>& errors) : errors_(errors) {}

    // Sets line_ before anything else, since fail() puts it in front of each message.
    void line(int number, const std::string& text) {
        line_ = number;
        auto words = splitWords(text);
        if (words.empty() || words[0][0] == '#') return;
        const std::string& first = words[0];
        if (section_) {
            if (first == "end" && words.size() == 1) return endSection();
            if (first.back() == ':') return partLine(first.substr(0, first.size() - 1), words);
            return fail("inside a section a line is \"<instrument>: <notes>\" or \"end\"");
        }
        if (first == "tempo") return header(words, [&] { tempo(words); });
        if (first == "metre") return header(words, [&] { metre(words); });
        if (first == "form") return header(words, [&] { form(words); });
        if (first == "instrument") return header(words, [&] { instrument(words); });
        if (first == "section") return startSection(words);
        if (first == "play") return play(words);
        fail("unknown line \"" + first + "\" (one of: tempo, metre, form, instrument, section, play)");
    }

    // Lays the sections end to end in playing order, shifting each one's notes and pedals by the
    // length so far. The score comes back even when there are errors, so the caller has to check
    // the list before using it.
    Score finish() {
        if (section_) {
            // Points the message at the section's opening line instead of the last line read.
            line_ = section_->line;
            fail("section \"" + section_->name + "\" has no \"end\"");
        }
        if (order_.empty()) errors_.push_back("no \"play\" line says which sections play");
        if (!formGiven_) errors_.push_back("no \"form loop\" or \"form jingle\" line");
        for (const auto& [name, line] : order_) {
            auto found = sections_.find(name);
            if (found == sections_.end()) {
                line_ = line;
                fail("\"play\" names no section \"" + name + "\"");
                continue;
            }
            const Section& section = found->second;
            // Copies, not references: a section played twice has to be shifted from its own start
            // each time. For "play a b a" the second "a" starts at the length of a plus b.
            for (auto note : section.notes) {
                note.start += score_.length;
                score_.notes.push_back(note);
            }
            for (auto pedal : section.pedals) {
                pedal.at += score_.length;
                score_.pedals.push_back(pedal);
            }
            // Grows only after the notes and pedals are moved, as it is their offset.
            score_.length += section.length;
        }
        // Said only when nothing else is wrong, because an earlier error often explains the
        // missing notes.
        if (errors_.empty() && score_.notes.empty()) errors_.push_back("the score plays no notes");
        return score_;
    }

private:
    void fail(const std::string& message) { errors_.push_back("line " + std::to_string(line_) + ": " + message); }

    template <typename Read>
    void header(const std::vector<std::string>& words, Read read) {
        // Notes are checked against the metre and looked up by instrument as they are read, so
        // neither may change once a section is stored.
        if (!sections_.empty()) return fail("\"" + words[0] + "\" goes before the first section");
        read();
    }

    void tempo(const std::vector<std::string>& words) {
        auto value = words.size() == 2 ? parseNumber(words[1]) : std::nullopt;
        if (!value || *value < 20 || *value > 300) return fail("expected: tempo <20..300 quarter notes a minute>");
        score_.tempo = *value;
    }

    void metre(const std::vector<std::string>& words) {
        // Without exactly one value the slash counts as not found, and beats and unit stay empty,
        // so the one check below covers each malformed form.
        auto slash = words.size() == 2 ? words[1].find('/') : std::string::npos;
        std::optional<long> beats, unit;
        if (slash != std::string::npos) {
            beats = parseInteger(words[1].substr(0, slash));
            unit = parseInteger(words[1].substr(slash + 1));
        }
        if (!beats || !unit || *beats < 1 || *beats > 16 || (*unit != 2 && *unit != 4 && *unit != 8))
            return fail("expected: metre <beats>/<2, 4 or 8>, such as 4/4 or 6/8");
        score_.beatsPerBar = static_cast<int>(*beats);
        score_.beatUnit = static_cast<int>(*unit);
    }

    void form(const std::vector<std::string>& words) {
        if (words.size() != 2 || (words[1] != "loop" && words[1] != "jingle"))
            return fail("expected: form loop or form jingle");
        score_.loop = words[1] == "loop";
        // The form has no default: finish() reports an error while this is false.
        formGiven_ = true;
    }

    // Checks the whole line before adding anything: each failure returns with score_.instruments
    // untouched. The position in that list is the number that notes and pedals refer to.
    void instrument(const std::vector<std::string>& words) {
        if (words.size() < 3) return fail("expected: instrument <name> program=<1..128> or kit=<1..128> [options]");
        ScoreInstrument made;
        made.name = words[1];
        for (const auto& known : score_.instruments)
            if (known.name == made.name) return fail("the instrument \"" + made.name + "\" is named twice");
        struct Range {
            double low, high;
        };
        static const std::map<std::string, Range> ranges{
            {"program", {1, 128}}, {"kit", {1, 128}}, {"volume", {0, 127}}, {"reverb", {0, 127}},
            {"chorus", {0, 127}},  {"pan", {-1, 1}},  {"gate", {0.1, 1}},
        };
        std::set<std::string> given;
        bool channelOption = false;
        for (std::size_t i = 2; i < words.size(); ++i) {
            auto equals = words[i].find('=');
            // Without "=" the whole word is the key, so a bare "pan" is a known option with no
            // value and is refused below.
            std::string key = words[i].substr(0, equals);
            auto range = ranges.find(key);
            if (range == ranges.end())
                return fail("unknown instrument option \"" + words[i] +
                            "\" (one of: program, kit, volume, pan, reverb, chorus, gate)");
            auto value = equals == std::string::npos ? std::nullopt : parseNumber(words[i].substr(equals + 1));
            // A kit takes the place of a program.
            if (!value || *value < range->second.low || *value > range->second.high ||
                !given.insert(key == "kit" ? "program" : key).second)
                return fail("the instrument option \"" + words[i] + "\" is out of range or given twice");
            const double v = *value;
            if (key == "program" || key == "kit") {
                // Written from 1, stored from 0: program=1 is kept as 0. A fraction is cut off.
                made.program = static_cast<int>(v) - 1;
                made.drums = key == "kit";
                // Drum kits are looked up in bank 128, melodic programs in bank 0.
                made.bank = made.drums ? 128 : 0;
            } else if (key == "gate") {
                // Gate shortens this part's own notes and is no setting of the channel, so it does
                // not set channelOption.
                made.gate = v;
            } else {
                channelOption = true;
                if (key == "pan") made.pan = v;
                if (key == "volume") made.volume = static_cast<int>(v);
                if (key == "reverb") made.reverb = static_cast<int>(v);
                if (key == "chorus") made.chorus = static_cast<int>(v);
            }
        }
        const bool sound = given.count("program") > 0;
        if (!sound) return fail("the instrument \"" + made.name + "\" needs program=<1..128> or kit=<1..128>");
        int melodic = 0;
        const ScoreInstrument* kit = nullptr;
        for (const auto& known : score_.instruments) {
            melodic += !known.drums;
            // Only the first drum part is remembered; later ones are compared with it.
            if (known.drums && !kit) kit = &known;
        }
        // There are 16 channels and channelOf keeps one for drums, so a sixteenth melodic
        // instrument would have no channel.
        if (!made.drums && melodic == 15) return fail("a score has at most 15 instruments besides the drums");
        // Drum parts share the one percussion channel: its kit and mix come from the first.
        if (made.drums && kit && kit->program != made.program)
            return fail("every drum part plays the same kit (kit=" + std::to_string(kit->program + 1) + ")");
        if (made.drums && kit && channelOption)
            return fail("volume, pan, reverb and chorus of the drums are given on the first drum part");
        score_.instruments.push_back(made);
    }

    // Sets section_, which switches line() to reading parts. After a failure it stays empty, so
    // the lines that follow are read as lines outside a section.
    void startSection(const std::vector<std::string>& words) {
        if (words.size() != 2) return fail("expected: section <name>");
        if (sections_.count(words[1])) return fail("the section \"" + words[1] + "\" is written twice");
        section_ = Section{words[1], line_, {}, {}, {}, 0};
        parts_.clear();
    }

    void endSection() {
        Section& section = *section_;
        // The longest part sets the section's length; the second loop then reports each part that
        // stops short of it. An instrument with no line in the section is not in parts_ and may
        // stay silent.
        for (const auto& [index, part] : parts_) section.length = std::max(section.length, part.position);
        for (const auto& [index, part] : parts_)
            if (part.position != section.length)
                fail("in section \"" + section.name + "\", " + score_.instruments[index].name + " lasts " +
                     beats(part.position) + " beats where the section lasts " + beats(section.length));
        if (section.length == 0) fail("the section \"" + section.name + "\" is empty");
        if (section.length % score_.ticksPerBar() != 0)
            fail("the section \"" + section.name + "\" is not a whole number of bars");
        // Stored even when a check failed, so that "play" does not also report the section as
        // missing.
        sections_[section.name] = std::move(section);
        // Back to reading lines outside a section. `section` refers into section_, so it must not
        // be used after this.
        section_.reset();
    }

    // Counts in the metre's own beats for messages: in 6/8 a beat is an eighth, so a full bar
    // reads as 6.
    std::string beats(long ticks) const {
        long beat = score_.ticksPerBar() / score_.beatsPerBar;
        std::ostringstream out;
        out << static_cast<double>(ticks) / static_cast<double>(beat);
        return out.str();
    }

    void play(const std::vector<std::string>& words) {
        if (words.size() < 2) return fail("expected: play <section>...");
        if (!order_.empty()) return fail("a score has one \"play\" line");
        // Names are only stored here and looked up in finish(), so "play" may stand before the
        // sections it names. The line number goes along for the message.
        for (std::size_t i = 1; i < words.size(); ++i) order_.emplace_back(words[i], line_);
    }

    void partLine(const std::string& name, const std::vector<std::string>& words) {
        int index = -1;
        for (std::size_t i = 0; i < score_.instruments.size(); ++i)
            if (score_.instruments[i].name == name) index = static_cast<int>(i);
        if (index < 0) return fail("no instrument is named \"" + name + "\"");
        // Created on the instrument's first line in the section; a later line for the same
        // instrument carries on where the last one stopped.
        Part& part = parts_[index];
        part.instrument = index;
        for (std::size_t i = 1; i < words.size(); ++i)
            if (!token(part, words[i])) return;
    }

    // The stress a note gets from where it falls in the bar: the downbeat most, off-beats least.
    int accent(long position) const {
        long bar = score_.ticksPerBar();
        long beat = bar / score_.beatsPerBar;
        long at = position % bar;
        // In 4/4 the four beats get 8, 0, 4, 0 and anything between them -5. In 3/4 there is no
        // middle stress, as the number of beats is odd.
        if (at == 0) return 8;
        if (score_.beatsPerBar % 2 == 0 && at == bar / 2) return 4;
        return at % beat == 0 ? 0 : -5;
    }

    // Reads one word and moves the part along; false means an error was reported and the rest of
    // the line is skipped. Bar lines, dynamics and pedals take no time. Anything else is a sound
    // with an optional length and staccato mark, as in "c4+e4:8'".
    bool token(Part& part, std::string word) {
        const ScoreInstrument& instrument = score_.instruments[static_cast<std::size_t>(part.instrument)];
        Section& section = *section_;
        const long bar = score_.ticksPerBar();
        if (word == "|") {
            long length = part.position - part.barStart;
            // Length 0 is allowed, so a line may open with "|" or follow one that closed with it.
            if (length != 0 && length != bar) {
                fail("a bar of " + instrument.name + " lasts " + beats(length) + " beats, not " + beats(bar));
                return false;
            }
            part.barStart = part.position;
            return true;
        }
        // Cannot clash with a pitch: "f" alone is a dynamic, while a note needs its octave.
        if (dynamics().count(word)) {
            part.velocity = dynamics().at(word);
            return true;
        }
        if (word == "ped" || word == "*") {
            // Pressed again where it is already down, it lifts first: a change of pedal.
            section.pedals.push_back({part.instrument, part.position, word == "ped"});
            return true;
        }
        // The mark stands last, after the length, so it is taken off before the length is parsed.
        bool staccato = !word.empty() && word.back() == '\'';
        if (staccato) word.pop_back();
        auto colon = word.find(':');
        std::string sound = word.substr(0, colon);
        if (colon != std::string::npos) {
            auto duration = parseDuration(word.substr(colon + 1));
            if (!duration) {
                fail("\"" + word +
                     "\": a length is 1, 2, 4, 8, 16 or 32, with \".\" for dotted or \"t\" for a triplet");
                return false;
            }
            part.duration = *duration;
        }
        // Time moves on before the sound is looked at, so a rest, tie or chord each takes its
        // length once; the notes of a chord all use the saved start.
        const long start = part.position;
        part.position += part.duration;
        if (sound == "r") {
            // A tie right after a rest has nothing to lengthen, and the emptied list makes it an
            // error.
            part.sounding.clear();
            return true;
        }
        if (sound == "~") {
            if (part.sounding.empty()) {
                fail("\"~\" ties nothing: no note sounds before it");
                return false;
            }
            for (auto n : part.sounding) {
                // The gate is applied to the whole tied length, not piece by piece: a quarter tied
                // to an eighth at gate 0.9 sounds 1.5 * 0.9 = 1.35 quarters. Whether the end is
                // staccato is decided by the last tie.
                section.writtenLengths[n] += part.duration;
                section.notes[n].length = gated(section.writtenLengths[n], instrument, staccato);
            }
            return true;
        }
        part.sounding.clear();
        std::stringstream chord(sound);
        std::string pitch;
        while (std::getline(chord, pitch, '+')) {
            std::optional<int> key;
            if (instrument.drums) {
                auto found = drumKeys().find(pitch);
                if (found != drumKeys().end()) key = found->second;
            } else {
                key = parsePitch(pitch);
            }
            if (!key) {
                fail("\"" + pitch + "\" is not " +
                     (instrument.drums ? "a drum (such as kick, snare, hat, rim, shaker)"
                                       : "a pitch (such as c4, f#3, bb2)") +
                     " or a rest (r) or tie (~)");
                return false;
            }
            // A small, fixed unevenness, as a player's hands have.
            std::uint64_t seed = static_cast<std::uint64_t>(part.instrument) * 1000003u +
                                 static_cast<std::uint64_t>(start + section.line) * 7919u +
                                 static_cast<std::uint64_t>(*key);
            // Gives -3 to 3. It depends only on the instrument, the key, and the start plus the
            // section's line number, so the same text yields the same velocities, but moving a
            // section to another line can change them.
            int touch = static_cast<int>((seed * 2654435761u >> 16) % 7) - 3;
            // An mf note on the downbeat gets 78 + 8 and the touch, so 83 to 89. The floor of 1
            // matters because MIDI takes a note-on with velocity 0 as a note-off.
            int velocity = std::clamp(part.velocity + accent(start) + touch, 1, 127);
            part.sounding.push_back(section.notes.size());
            section.notes.push_back(
                {part.instrument, start, gated(part.duration, instrument, staccato), *key, velocity});
            section.writtenLengths.push_back(part.duration);
        }
        return true;
    }

    // At gate 0.9, a staccato note of 100 ticks sounds for 45. At least one tick is left: with
    // length 0 the note's end would fall on its start's frame, and eventsOf sorts ends first, so
    // the note would keep ringing.
    static long gated(long written, const ScoreInstrument& instrument, bool staccato) {
        double gate = instrument.gate * (staccato ? 0.5 : 1.0);
        return std::max(1L, static_cast<long>(static_cast<double>(written) * gate));
    }

    // The caller's list, held by reference: it has to outlive the reader, and entries already in
    // it count as errors in finish().
    std::vector<std::string>& errors_;
    int line_ = 0;
    Score score_;
    bool formGiven_ = false;
    // Holds a value only between "section" and its "end".
    std::optional<Section> section_;
    // Keyed by instrument index. A map keeps its entries in place, so the Part reference in
    // partLine stays valid.
    std::map<int, Part> parts_;
    std::map<std::string, Section> sections_;
    // Section names in playing order, each with the line of "play"; non-empty also means that
    // "play" has been read.
    std::vector<std::pair<std::string, int>> order_;
};

}  // namespace

Score parseScore(const std::string& text, std::vector<std::string>& errors) {
    Reader reader(errors);
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) reader.line(++number, line);
    return reader.finish();
}

}  // namespace assetgen
