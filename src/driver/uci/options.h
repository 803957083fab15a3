// UCI's options: a constant table of what each is, declared in the answer
// to uci, beside the values that setoption sets.
#pragma once

#include <array>

namespace tarvik {

enum class OptionType { CHECK, SPIN, BUTTON };

// The options in the order of the answer to uci; each has its row in
// OPTION_SPECS (options.cpp) at its own place, which the compiler checks.
enum OptionIndex {
    // Search threads, taken at the next ucinewgame or isready
    // (apply_threads_option).
    THREADS,
    // Megabytes of the transposition tables, taken at the next ucinewgame or
    // isready (apply_hash_option).
    HASH,
    // go ponder says when to ponder: the option only tells the GUI it may.
    PONDER,
    CLEAR_HASH,
    // The milliseconds of every move lost to the GUI and the pipes.
    MOVE_OVERHEAD,
    // Root moves shown with exact scores and lines, best first.
    MULTI_PV,
    // A level below full strength: UCI_Elo where UCI_LimitStrength is set,
    // else Skill Level below its top.
    LIMIT_STRENGTH,
    UCI_ELO,
    SKILL_LEVEL,
    // The limited levels' choices: 0 is a new sequence each game, any other
    // number the same sequence from each ucinewgame and each setting.
    SEED,
    // Every score of an info line followed by its win, draw and loss chances.
    SHOW_WDL,
    OPTION_COUNT
};

struct OptionSpec {
    OptionIndex index;  // the row's own place in the table
    const char* name;
    OptionType type;
    int default_value;  // a spin's number, a check's 0 or 1
    int min, max;       // a spin's bounds
    // What a button does; for a spin or a check, what follows a new value.
    void (*after_change)();
};

// A spin's number, a check's 0 or 1, by OptionIndex: the defaults until
// setoption.
extern std::array<int, OPTION_COUNT> option_values;

inline int option_value(OptionIndex i) {
    return option_values[i];
}

// Gives the transposition tables the size of the Hash option when it has
// changed (rounded down to a power of two), empty; where that memory cannot
// be had the tables stay as they were and an info string says so.
void apply_hash_option();

// Gives the search the threads of the Threads option when it has changed;
// where fewer can be started, an info string says how many it has.
void apply_threads_option();

// The level's Elo that the options set: LEVEL_ELO_FULL or more is full
// strength.
int level_elo();

// A new game's sequence of choices, as Seed says.
void start_choices();

// The "option name ..." lines of the answer to uci.
void print_options();

// setoption name NAME [value VALUE], in tokens: the name is compared without
// regard to case. An unknown name, or a value that a check or a spin does
// not take, is answered with info string.
void set_option();

}  // namespace tarvik
