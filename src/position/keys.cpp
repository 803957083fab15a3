#include "position/keys.h"

#include "base/alloc.h"

namespace tarvik {

const uint64_t KEY_SEEDS[55] = {
    0x5414d5f4, 0xb3935330, 0xd0773e27, 0xac62a182, 0x5db20c92, 0xc1e618ac, 0xd003926a, 0x171fa3b3,
    0x9ad12101, 0x762172c1, 0xbc5d9dc3, 0x07b72a70, 0x6e5ac890, 0xf7be54d1, 0x0d6332fa, 0x56ba8fbe,
    0xeba585ec, 0x571421c5, 0x96b3c079, 0x12eb9b92, 0xc07c0978, 0x0700c5bd, 0x31a43513, 0x74eba4aa,
    0x4ec55db5, 0x2c91c2e9, 0x208771f6, 0x304ee204, 0x1e004673, 0xf3ac22f9, 0xa8561feb, 0xded13435,
    0xd03e7513, 0xdae66bc2, 0x01c20be1, 0x46638997, 0xfb26ce62, 0x01f87fc3, 0xc0016099, 0x44429270,
    0xb04f4481, 0xf31b8ad7, 0x86dd7a46, 0x03e72091, 0x96a22589, 0x74dcb7d4, 0x12d0fc03, 0x474a16e8,
    0x2ff5717c, 0x54bded92, 0x783a9487, 0xe767978c, 0x3052d5cd, 0x16eca191, 0x8eaf6d15,
};

PositionKey* piece_keys[12];
PositionKey* ep_keys;
PositionKey* castle_keys;
PositionKey castle_sets[16];
constinit thread_local int castle_rights = 0;

namespace {

// The additive lagged Fibonacci generator of the keys.
struct KeyGenerator {
    uint64_t state[55];
    int index_k;
    int index_j;
    bool seeded = false;
};
KeyGenerator generator;

}  // namespace

uint64_t key_random() {
    KeyGenerator& g = generator;
    if (!g.seeded) {
        for (int i = 0; i < 55; i++) g.state[i] = KEY_SEEDS[i];
        g.state[54] += g.state[23];
        g.index_k = 53;
        g.index_j = 22;
        g.seeded = true;
        return g.state[54];
    }
    g.state[g.index_k] += g.state[g.index_j];
    uint64_t result = g.state[g.index_k];
    if (--g.index_k < 0) g.index_k = 54;
    if (--g.index_j < 0) g.index_j = 54;
    return result;
}

void init_position_keys() {
    for (int side = WHITE; side <= BLACK; side++) {
        for (int kind = PAWN; kind <= KING; kind++) {
            PositionKey* table = alloc_table<PositionKey>(BOARD_SIZE, 4885);
            for (int i = 0; i < 64; i++) {
                Square s = SQUARE_OF_INDEX[i];
                table[s].word0 = key_random();
                table[s].word1 = key_random();
            }
            piece_keys[side * 6 + kind] = table;
        }
    }
    ep_keys = alloc_table<PositionKey>(BOARD_SIZE, 4892);
    castle_keys = alloc_table<PositionKey>(BOARD_SIZE, 4893);
    for (int i = 0; i < 64; i++) {
        Square s = SQUARE_OF_INDEX[i];
        ep_keys[s].word0 = key_random();
        ep_keys[s].word1 = key_random();
        castle_keys[s].word0 = key_random();
        castle_keys[s].word1 = key_random();
    }
    const Square rooks[4] = {SQ_H1, SQ_A1, SQ_H8, SQ_A8};
    for (int set = 0; set < 16; set++) {
        castle_sets[set] = {0, 0};
        for (int right = 0; right < 4; right++) {
            if (!(set & (1 << right))) continue;
            castle_sets[set].word0 ^= castle_keys[rooks[right]].word0;
            castle_sets[set].word1 ^= castle_keys[rooks[right]].word1;
        }
    }
}

}  // namespace tarvik
