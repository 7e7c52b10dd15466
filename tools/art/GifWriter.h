#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

// Writes an animated GIF89a that loops forever: one palette of at most 256 colours for all
// frames (median cut over their pixels), no dithering, every frame drawn in full.
class GifWriter
{
public:
    struct Frame
    {
        QImage image;
        int delayMs;
    };

    // All frames must have the same size. Empty on failure.
    static QByteArray encode(const QList<Frame> &frames);
};
