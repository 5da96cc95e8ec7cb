// BuiltInLevels: the 25 levels compiled into the game, which the opening story plays and
// which the level database's first rows repeat.
#pragma once

#include <array>
#include <string_view>

struct BuiltInLevel {
    std::string_view letters;
    std::string_view finalWord;
    int start;
    // Separated by ",", empty when there are none.
    std::string_view otherWords;
};

inline constexpr std::array<BuiltInLevel, 25> builtInLevels = {{
    {"LAND", "LAND", 0, ""},
    {"FOLLOW", "FOLLOW", 0, ""},
    {"ETGG", "EGG", 0, "GET,EGG"},
    {"TOSNE", "STONE", 0, ""},
    {"EIRF", "FIRE", 0, ""},
    {"APM", "MAP", 0, "PAM"},
    {"FAIT", "FIT", 0, "FAT"},
    {"LAPN", "PLAN", 0, ""},
    {"RWAD", "DRAW", 0, ""},
    {"HITNK", "THINK", 1, ""},
    {"NGAIA", "AGAIN", 0, ""},
    {"OUYB", "YOU", 0, "BUY,BOY"},
    {"OFLO", "FOOL", 0, ""},
    {"EXAT", "AXE", 0, "TAX,EAT,TEA,ATE"},
    {"WRTOHNE", "THROW", 0, "THREW,THORN,OTHER"},
    {"AIDE", "IDEA", 0, ""},
    {"PRASYK", "SPRAY", 0, "SPARK"},
    {"ENDEO", "NEED", 0, "DONE"},
    {"OTUP", "OUT", 0, "TOP"},
    {"OPDURO", "POUR", 0, "DROP,DOOR"},
    {"ONWB", "NOW", 0, "OWN,WON,BOW"},
    {"USJTAR", "JUST", 0, "STAR,RUST"},
    {"ELSPEL", "SLEEP", 0, "SPELL"},
    {"MYTERHAPL", "PLAY", 0, "HATE,RATE,TEAM,MATE,MOTE,LAMP"},
    {"NWMIETUR", "WINE", 0, "TURN,MINE,TERM,MINT,TIME"},
}};
