#include "formats/patch/IpsWriter.h"

#include <array>
#include <limits>
#include <string>

#include "formats/patch/PatchError.h"
#include "formats/patch/PatchLimits.h"

namespace zunk {

namespace {

// A record starting here would have "EOF" as its offset and end the patch for every reader.
constexpr std::uint32_t kEofOffset = 0x454F46;
constexpr std::uint32_t kMaxRecordLength = 0xFFFF;
constexpr std::uint64_t kLiteralCost = 5; // offset, size, then the bytes
constexpr std::uint64_t kRunCost = 8;     // offset, size 0, length, value

// How each target byte is covered: not at all (it equals the source), by bytes in the patch,
// or by a run of one value.
enum Cover : std::uint8_t { kNone, kLiteral, kRun };

struct Piece {
    std::uint32_t offset;
    std::uint32_t length;
    Cover cover;
};

// The cheapest covering of every changed byte, by dynamic programming over the target: for each
// byte and each way of covering it, the least patch size so far and the way the byte before was
// covered. This finds both choices the format offers at once: joining changes across a short
// unchanged gap (cheaper than a second record header) and runs (8 bytes, whatever their length).
// Records longer than 0xFFFF bytes are split afterwards; that costs a header per 64 KiB, which
// the search does not count. No library does this for IPS.
std::vector<Piece> PlanPieces(std::span<const std::uint8_t> source, std::span<const std::uint8_t> target)
{
    constexpr std::uint64_t kNever = std::numeric_limits<std::uint64_t>::max() / 4;
    const std::size_t n = target.size();
    // from[i][c]: how byte i - 1 was covered when byte i is covered by c (2 bits each, 3 slots).
    std::vector<std::uint8_t> from(n);
    std::array<std::uint64_t, 3> cost = {0, kNever, kNever};
    for (std::size_t i = 0; i < n; ++i) {
        const bool changed = i >= source.size() || source[i] != target[i];
        const bool mayStart = i != kEofOffset;
        const bool continuesRun = i > 0 && target[i] == target[i - 1];
        auto cheapest = [&cost](std::uint8_t& which) {
            which = kNone;
            for (std::uint8_t c : {kLiteral, kRun})
                if (cost[c] < cost[which])
                    which = c;
            return cost[which];
        };
        std::uint8_t best = kNone;
        const std::uint64_t bestCost = cheapest(best);
        std::array<std::uint64_t, 3> next = {kNever, kNever, kNever};
        std::array<std::uint8_t, 3> prev = {kNone, kNone, kNone};
        if (!changed) {
            next[kNone] = bestCost;
            prev[kNone] = best;
        }
        next[kLiteral] = cost[kLiteral] + 1;
        prev[kLiteral] = kLiteral;
        if (mayStart) {
            // Starting a literal after a run or after nothing; after a literal it would only add a header.
            const std::uint64_t startCost = std::min(cost[kNone], cost[kRun]) + kLiteralCost + 1;
            if (startCost < next[kLiteral]) {
                next[kLiteral] = startCost;
                prev[kLiteral] = cost[kNone] <= cost[kRun] ? kNone : kRun;
            }
        }
        if (continuesRun) {
            next[kRun] = cost[kRun];
            prev[kRun] = kRun;
        }
        if (mayStart && bestCost + kRunCost < next[kRun]) {
            next[kRun] = bestCost + kRunCost;
            prev[kRun] = best;
        }
        cost = next;
        from[i] = std::uint8_t(prev[kNone] | prev[kLiteral] << 2 | prev[kRun] << 4);
    }

    // Walk back from the cheapest ending to the cover of each byte, marking where records start:
    // a cover other than the one before, or a run of another value than the run before.
    std::vector<std::uint8_t> covers(n);
    std::uint8_t cover = kNone;
    for (std::uint8_t c : {kLiteral, kRun})
        if (cost[c] < cost[cover])
            cover = c;
    for (std::size_t i = n; i-- > 0;) {
        const std::uint8_t before = (from[i] >> (2 * cover)) & 3;
        const bool starts =
            cover != kNone && (i == 0 || before != cover || (cover == kRun && target[i] != target[i - 1]));
        covers[i] = std::uint8_t(cover | (starts ? 4 : 0));
        cover = before;
    }
    std::vector<Piece> pieces;
    for (std::size_t i = 0; i < n; ++i) {
        if (covers[i] & 4)
            pieces.push_back({std::uint32_t(i), 0, Cover(covers[i] & 3)});
        if ((covers[i] & 3) != kNone)
            ++pieces.back().length;
    }
    return pieces;
}

void Put24(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    out.push_back(std::uint8_t(value >> 16));
    out.push_back(std::uint8_t(value >> 8));
    out.push_back(std::uint8_t(value));
}

void Put16(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    out.push_back(std::uint8_t(value >> 8));
    out.push_back(std::uint8_t(value));
}

// Writes one piece as records of at most 0xFFFF bytes, none of which starts at 0x454F46.
void WritePiece(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> target, const Piece& piece)
{
    std::uint32_t offset = piece.offset;
    std::uint32_t left = piece.length;
    while (left > 0) {
        std::uint32_t length = std::min(left, kMaxRecordLength);
        if (length < left && offset + length == kEofOffset)
            --length; // the next record would start at "EOF"
        Put24(out, offset);
        if (piece.cover == kRun) {
            Put16(out, 0);
            Put16(out, length);
            out.push_back(target[offset]);
        } else {
            Put16(out, length);
            out.insert(out.end(), target.begin() + offset, target.begin() + offset + length);
        }
        offset += length;
        left -= length;
    }
}

} // namespace

std::vector<std::uint8_t> IpsWriter::Create(std::span<const std::uint8_t> source, std::span<const std::uint8_t> target)
{
    for (const auto& [what, size] :
         {std::pair{"the original", source.size()}, std::pair{"the modified file", target.size()}})
        if (size > kMaxIpsFileSize)
            throw PatchError(std::string(what) + " has " + std::to_string(size)
                             + " bytes; IPS cannot describe files over 16 MiB (use BPS)");

    std::vector<std::uint8_t> out = {'P', 'A', 'T', 'C', 'H'};
    for (const Piece& piece : PlanPieces(source, target))
        WritePiece(out, target, piece);
    out.insert(out.end(), {'E', 'O', 'F'});
    if (target.size() < source.size())
        Put24(out, std::uint32_t(target.size()));
    return out;
}

} // namespace zunk
