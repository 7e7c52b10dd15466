#include "GifWriter.h"

#include <climits>
#include <cmath>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace {

// Colours are counted on a 5-bit-per-channel grid; each cell keeps the sum of its exact
// colours so a palette entry is the true mean of what it stands for.
struct Cell
{
    quint64 count = 0;
    quint64 r = 0, g = 0, b = 0;
};

constexpr int CellCount = 1 << 15;

int cellOf(QRgb c)
{
    return ((qRed(c) >> 3) << 10) | ((qGreen(c) >> 3) << 5) | (qBlue(c) >> 3);
}

struct Box
{
    std::vector<int> cells;
    quint64 weight = 0;
};

int channel(int cell, int ch)
{
    return (cell >> (10 - 5 * ch)) & 31;
}

QList<QRgb> medianCut(const std::vector<Cell> &histogram)
{
    Box all;
    for (int i = 0; i < CellCount; ++i)
        if (histogram[i].count) {
            all.cells.push_back(i);
            all.weight += histogram[i].count;
        }
    std::vector<Box> boxes{all};
    while (boxes.size() < 256) {
        // Split the box with the widest channel range, weighted by how much it covers.
        int pick = -1, pickChannel = 0;
        double best = 0;
        for (size_t b = 0; b < boxes.size(); ++b) {
            if (boxes[b].cells.size() < 2) continue;
            for (int ch = 0; ch < 3; ++ch) {
                int lo = 31, hi = 0;
                for (int cell : boxes[b].cells) {
                    lo = std::min(lo, channel(cell, ch));
                    hi = std::max(hi, channel(cell, ch));
                }
                const double score = double(hi - lo) * std::sqrt(double(boxes[b].weight));
                if (hi > lo && score > best) {
                    best = score;
                    pick = int(b);
                    pickChannel = ch;
                }
            }
        }
        if (pick < 0) break;
        Box &box = boxes[pick];
        std::sort(box.cells.begin(), box.cells.end(),
                  [&](int a, int b) { return channel(a, pickChannel) < channel(b, pickChannel); });
        quint64 half = 0;
        size_t cut = 0;
        while (cut + 1 < box.cells.size() &&
               half + histogram[box.cells[cut]].count <= box.weight / 2)
            half += histogram[box.cells[cut++]].count;
        if (cut == 0) cut = 1;
        Box upper;
        upper.cells.assign(box.cells.begin() + long(cut), box.cells.end());
        box.cells.resize(cut);
        box.weight = 0;
        for (int cell : box.cells)
            box.weight += histogram[cell].count;
        for (int cell : upper.cells)
            upper.weight += histogram[cell].count;
        boxes.push_back(std::move(upper));
    }
    QList<QRgb> palette;
    for (const Box &box : boxes) {
        quint64 n = 0, r = 0, g = 0, b = 0;
        for (int cell : box.cells) {
            n += histogram[cell].count;
            r += histogram[cell].r;
            g += histogram[cell].g;
            b += histogram[cell].b;
        }
        if (n) palette.append(qRgb(int(r / n), int(g / n), int(b / n)));
    }
    return palette;
}

class BitStream
{
public:
    explicit BitStream(QByteArray &out) : m_out(out) {}
    void write(int code, int size)
    {
        m_bits |= quint32(code) << m_count;
        m_count += size;
        while (m_count >= 8) {
            push(char(m_bits & 0xff));
            m_bits >>= 8;
            m_count -= 8;
        }
    }
    void finish()
    {
        if (m_count > 0) push(char(m_bits & 0xff));
        if (!m_block.isEmpty()) flushBlock();
        m_out.append('\0');
    }

private:
    void push(char byte)
    {
        m_block.append(byte);
        if (m_block.size() == 255) flushBlock();
    }
    void flushBlock()
    {
        m_out.append(char(m_block.size()));
        m_out.append(m_block);
        m_block.clear();
    }
    QByteArray &m_out;
    QByteArray m_block;
    quint32 m_bits = 0;
    int m_count = 0;
};

void appendLzw(QByteArray &out, const std::vector<uint8_t> &pixels)
{
    constexpr int MinCodeSize = 8;
    constexpr int ClearCode = 1 << MinCodeSize;
    out.append(char(MinCodeSize));
    BitStream bits(out);
    std::vector<std::array<uint16_t, 256>> tree(4096);
    auto reset = [&] {
        for (auto &node : tree)
            node.fill(0);
    };
    reset();
    int codeSize = MinCodeSize + 1;
    int maxCode = ClearCode + 1;
    bits.write(ClearCode, codeSize);
    int current = -1;
    for (uint8_t px : pixels) {
        if (current < 0) {
            current = px;
        } else if (tree[current][px]) {
            current = tree[current][px];
        } else {
            bits.write(current, codeSize);
            tree[current][px] = uint16_t(++maxCode);
            if (maxCode >= (1 << codeSize)) ++codeSize;
            if (maxCode == 4095) {
                bits.write(ClearCode, codeSize);
                reset();
                codeSize = MinCodeSize + 1;
                maxCode = ClearCode + 1;
            }
            current = px;
        }
    }
    bits.write(current, codeSize);
    bits.write(ClearCode, codeSize);
    bits.write(ClearCode + 1, MinCodeSize + 1);
    bits.finish();
}

void appendWord(QByteArray &out, int v)
{
    out.append(char(v & 0xff));
    out.append(char((v >> 8) & 0xff));
}

} // namespace

QByteArray GifWriter::encode(const QList<Frame> &frames)
{
    if (frames.isEmpty()) return {};
    const QSize size = frames.first().image.size();
    if (size.isEmpty() || size.width() > 65535 || size.height() > 65535) return {};

    std::vector<Cell> histogram(CellCount);
    QList<QImage> images;
    for (const Frame &frame : frames) {
        if (frame.image.size() != size) return {};
        QImage image = frame.image.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                Cell &cell = histogram[cellOf(line[x])];
                ++cell.count;
                cell.r += qRed(line[x]);
                cell.g += qGreen(line[x]);
                cell.b += qBlue(line[x]);
            }
        }
        images.append(image);
    }
    QList<QRgb> palette = medianCut(histogram);
    while (palette.size() < 256)
        palette.append(qRgb(0, 0, 0));

    std::vector<int> nearest(CellCount, -1);
    auto indexOf = [&](QRgb c) {
        int &slot = nearest[cellOf(c)];
        if (slot < 0) {
            int best = 0;
            int bestDistance = INT_MAX;
            for (int i = 0; i < palette.size(); ++i) {
                const int dr = qRed(c) - qRed(palette[i]), dg = qGreen(c) - qGreen(palette[i]),
                          db = qBlue(c) - qBlue(palette[i]);
                const int d = 2 * dr * dr + 4 * dg * dg + 3 * db * db;
                if (d < bestDistance) {
                    bestDistance = d;
                    best = i;
                }
            }
            slot = best;
        }
        return uint8_t(slot);
    };

    QByteArray out("GIF89a");
    appendWord(out, size.width());
    appendWord(out, size.height());
    out.append(char(0xF7)); // global palette of 256 entries, 8 bits per channel
    out.append('\0');       // background index
    out.append('\0');       // no aspect ratio
    for (QRgb c : palette) {
        out.append(char(qRed(c)));
        out.append(char(qGreen(c)));
        out.append(char(qBlue(c)));
    }
    out.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19); // loop forever

    for (int f = 0; f < frames.size(); ++f) {
        out.append("\x21\xF9\x04\x04", 4); // control block: keep the frame, no transparency
        appendWord(out, std::max(2, (frames[f].delayMs + 5) / 10));
        out.append('\0');
        out.append('\0');
        out.append('\x2C');
        appendWord(out, 0);
        appendWord(out, 0);
        appendWord(out, size.width());
        appendWord(out, size.height());
        out.append('\0');
        std::vector<uint8_t> pixels;
        pixels.reserve(size_t(size.width()) * size_t(size.height()));
        const QImage &image = images[f];
        for (int y = 0; y < image.height(); ++y) {
            const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                pixels.push_back(indexOf(line[x]));
        }
        appendLzw(out, pixels);
    }
    out.append('\x3B');
    return out;
}
