// UCI's options: one table, declared in the answer to uci and set by
// setoption.
#pragma once

namespace tarvik {

enum class OptionType { CHECK, SPIN, BUTTON };

struct UciOption {
    const char* name;
    OptionType type;
    int value;        // a spin's number (the default until setoption), a check's 0 or 1
    int min, max;     // a spin's bounds
    void (*press)();  // what a button does
};

enum OptionIndex {
    // One search thread: declared for the clients that set it everywhere.
    THREADS,
    // Megabytes of the transposition tables, taken at the next ucinewgame or
    // isready (apply_hash_option).
    HASH,
    // go ponder says when to ponder: the option only tells the GUI it may.
    PONDER,
    CLEAR_HASH,
    // The milliseconds of every move lost to the GUI and the pipes.
    MOVE_OVERHEAD,
    OPTION_COUNT
};

extern UciOption uci_options[OPTION_COUNT];

inline int option_value(OptionIndex i) {
    return uci_options[i].value;
}

// Gives the transposition tables the size of the Hash option when it has
// changed (rounded down to a power of two), empty; where that memory cannot
// be had the tables stay as they were and an info string says so.
void apply_hash_option();

// The "option name ..." lines of the answer to uci.
void print_options();

// setoption name NAME [value VALUE], in tokens: the name is compared without
// regard to case. An unknown name, or a value that a check or a spin does
// not take, is answered with info string.
void set_option();

}  // namespace tarvik
