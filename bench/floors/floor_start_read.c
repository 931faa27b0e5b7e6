/* The physical floor of zunk-cli's small commands: a C program that starts, reads the ROM named
 * whole, computes its CRC-32 (the work info does on it) and exits, with no library but the C
 * one, so what a command costs beyond this is its start-up and its own work. The CRC is a
 * table made here: linking zlib for it would put a loader's work into the floor.
 *
 * Usage: zunk_floor_start_read FILE...  exits 0, or 2 when a file cannot be read. */
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv)
{
    unsigned long table[256];
    for (unsigned long n = 0; n < 256; ++n) {
        unsigned long c = n;
        for (int k = 0; k < 8; ++k)
            c = c & 1 ? 0xEDB88320UL ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    unsigned long all = 0;
    for (int i = 1; i < argc; ++i) {
        FILE* file = fopen(argv[i], "rb");
        if (!file) {
            perror(argv[i]);
            return 2;
        }
        static unsigned char buffer[1 << 16];
        unsigned long crc = 0xFFFFFFFFUL;
        size_t got;
        while ((got = fread(buffer, 1, sizeof buffer, file)) > 0)
            for (size_t k = 0; k < got; ++k)
                crc = table[(crc ^ buffer[k]) & 0xFF] ^ (crc >> 8);
        fclose(file);
        all ^= crc ^ 0xFFFFFFFFUL;
    }
    /* Used, so the compiler cannot leave the reading out. */
    return all == 1 ? 1 : 0;
}
