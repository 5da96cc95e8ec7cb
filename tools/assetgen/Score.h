// Score: the text a piece of the game's music is written in (tools/assetgen/music/README.md
// tells how to write one), read into instruments and timed notes for the renderer.
#pragma once

#include <string>
#include <vector>

namespace assetgen {

// Time in a score is counted in ticks: a quarter note is 96, so triplets and dots stay whole.
inline constexpr long ticksPerQuarter = 96;

struct ScoreInstrument {
    std::string name;
    int program = 0;     // General MIDI program, 0-based (the score writes it 1-based)
    int bank = 0;        // the drum kit's bank for a kit
    bool drums = false;  // played on the General MIDI percussion channel
    int volume = 100;    // 0..127
    double pan = 0;      // -1 (left) .. 1 (right)
    int reverb = 40;     // 0..127, how much goes to the hall
    int chorus = 0;      // 0..127
    double gate = 0.92;  // the part of a note's length it sounds for (a staccato note: half of that)
};

struct ScoreNote {
    int instrument = 0;  // index into Score::instruments
    long start = 0;      // ticks
    long length = 0;     // ticks it sounds (the written length times the gate)
    int key = 60;        // MIDI key (60 is middle C, c4)
    int velocity = 80;   // 1..127
};

// The sustain pedal of an instrument going down or up.
struct ScorePedal {
    int instrument = 0;
    long at = 0;
    bool down = false;
};

struct Score {
    double tempo = 100;  // quarter notes a minute
    int beatsPerBar = 4;
    int beatUnit = 4;  // the note value of a beat: 4 for 4/4, 8 for 6/8
    // A loop plays again and again, its end flowing into its start; a jingle plays once and its
    // last notes ring out.
    bool loop = false;
    std::vector<ScoreInstrument> instruments;
    std::vector<ScoreNote> notes;  // in the order written
    std::vector<ScorePedal> pedals;
    long length = 0;  // ticks, the end of the last section played

    long ticksPerBar() const { return beatsPerBar * ticksPerQuarter * 4 / beatUnit; }
    double seconds(long ticks) const { return static_cast<double>(ticks) * 60.0 / (tempo * ticksPerQuarter); }
};

// Reads a score; every problem goes into `errors` as "line N: ...", and the score is then not
// to be played.
Score parseScore(const std::string& text, std::vector<std::string>& errors);

}  // namespace assetgen
