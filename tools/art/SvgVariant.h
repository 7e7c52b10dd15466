#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// One SVG source can hold several pictures: the states of a button, or the frames of an
// animation. An element with data-only="a b" is kept only in the variants a and b; every
// other element is common. The root names its variants in data-variants="a b c", or says
// data-frames="N" for an animation whose variants are the frames 1..N shown for
// data-delay milliseconds each (one value for all frames, or one per frame).
class SvgVariant
{
public:
    explicit SvgVariant(const QByteArray &source);

    bool isValid() const { return m_valid; }
    QString error() const { return m_error; }
    // The variant names the root declares (frames as "1".."N"); empty for a plain picture.
    QStringList variants() const { return m_variants; }
    bool isAnimation() const { return m_frames > 0; }
    int frameCount() const { return m_frames; }
    // Delay of frame i (from 0) in milliseconds.
    int frameDelay(int i) const;

    // The document with every element that is not part of the variant removed; the whole
    // document for an empty name.
    QByteArray select(const QString &variant) const;

private:
    struct Range
    {
        qsizetype from;
        qsizetype to;
        QStringList only;
    };

    QString m_text;
    bool m_valid = false;
    QString m_error;
    QStringList m_variants;
    int m_frames = 0;
    QList<int> m_delays;
    QList<Range> m_ranges;
};
