#include "driver/uci/options.h"

#include <strings.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>

#include "base/log.h"
#include "driver/uci/input_queue.h"
#include "driver/words.h"
#include "eval/evaluate.h"
#include "search/trans_table.h"

namespace tarvik {

namespace {

void clear_hash() {
    clear_trans_tables();
    clear_eval_hash_tables();
}

// A spin's value: all of `text` a number within the bounds.
bool read_spin(const UciOption& o, const char* text, int& value) {
    char* end;
    const long long v = std::strtoll(text, &end, 10);
    if (end == text || *end != '\0' || v < o.min || v > o.max) return false;
    value = int(v);
    return true;
}

}  // namespace

UciOption uci_options[OPTION_COUNT] = {
    {"Threads", OptionType::SPIN, 1, 1, 1, nullptr},
    {"Hash", OptionType::SPIN, tt_megabytes(TT_DEFAULT_SIZE), TT_MIN_MB, TT_MAX_MB, nullptr},
    {"Ponder", OptionType::CHECK, 0, 0, 0, nullptr},
    {"Clear Hash", OptionType::BUTTON, 0, 0, 0, clear_hash},
    {"Move Overhead", OptionType::SPIN, 30, 0, 5000, nullptr},
};

void apply_hash_option() {
    const int megabytes = std::bit_floor(unsigned(option_value(HASH)));
    if (megabytes == tt_megabytes(tt_size)) return;
    if (!resize_trans_tables(tt_entries(megabytes))) {
        log_printf("info string no memory for a Hash of %d MB, it stays at %d MB\n", megabytes,
                   tt_megabytes(tt_size));
    }
}

void print_options() {
    for (const UciOption& o : uci_options) {
        switch (o.type) {
            case OptionType::CHECK:
                log_printf("option name %s type check default %s\n", o.name,
                           o.value ? "true" : "false");
                break;
            case OptionType::SPIN:
                log_printf("option name %s type spin default %d min %d max %d\n", o.name, o.value,
                           o.min, o.max);
                break;
            case OptionType::BUTTON:
                log_printf("option name %s type button\n", o.name);
                break;
        }
    }
}

void set_option() {
    char name[WORD_SIZE] = "";
    int i = 1;
    if (i < token_count && is(tokens[i], "name")) i++;
    for (int length = 0; i < token_count && !is(tokens[i], "value"); i++) {
        length += std::snprintf(name + length, sizeof name - length, "%s%s", length ? " " : "",
                                tokens[i]);
        length = std::min(length, int(sizeof name) - 1);
    }
    const char* value = i + 1 < token_count ? tokens[i + 1] : "";
    for (UciOption& o : uci_options) {
        if (strcasecmp(o.name, name) != 0) continue;
        switch (o.type) {
            case OptionType::CHECK:
                if (is(value, "true") || is(value, "false")) {
                    o.value = is(value, "true");
                } else {
                    log_printf("info string %s takes true or false\n", o.name);
                }
                break;
            case OptionType::SPIN:
                if (!read_spin(o, value, o.value)) {
                    log_printf("info string %s takes a number from %d to %d\n", o.name, o.min,
                               o.max);
                }
                break;
            case OptionType::BUTTON:
                o.press();
                break;
        }
        return;
    }
    log_printf("info string unknown option %s\n", name);
}

}  // namespace tarvik
