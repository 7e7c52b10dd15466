#include "kessarn.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

/* Groups:
 *   one-byte character (0x00-0x7F):  lead from LEAD1 (3 bits) + one HEX16 symbol (4 bits)
 *   byte 0x80-0xFF standing alone (GBK's euro sign 0x80, a lead byte cut off at the end):
 *                                     lead from LEADH (3 bits) + one HEX16 symbol (4 bits)
 *   two-byte character (GBK pair):   lead from LEAD2 (4 bits) + two SYM64 symbols (12 bits)
 * The 7 or 16 bits are the character scrambled by a keyed permutation. A symbol that does
 * not start a group is copied through unchanged when decoding. */
static const char LEAD1[] = "ghijklmn";
static const char LEADH[] = "opqrstuv";
static const char HEX16[] = "0123456789abcdef";
static const char LEAD2[] = "GHIJKLMNOPQRSTUV";
static const char SYM64[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz+=";

static const uint16_t KEYS[4] = {0x5a3c, 0x91e7, 0x2d4b, 0xc6f1};

static uint8_t round8(uint8_t half, int r)
{
    uint16_t x = (uint16_t)(half * 0x9d + (KEYS[r] >> (r * 2)));
    x ^= (uint16_t)(x >> 5);
    return (uint8_t)(x * 0x3b);
}

/* A four-round Feistel network on 16 bits: a bijection, so it inverts exactly. */
static uint16_t mix16(uint16_t v)
{
    uint8_t l = (uint8_t)(v >> 8), r = (uint8_t)v;
    for (int i = 0; i < 4; ++i) {
        uint8_t t = r;
        r = (uint8_t)(l ^ round8(r, i));
        l = t;
    }
    return (uint16_t)((l << 8) | r);
}

static uint16_t unmix16(uint16_t v)
{
    uint8_t l = (uint8_t)(v >> 8), r = (uint8_t)v;
    for (int i = 3; i >= 0; --i) {
        uint8_t t = l;
        l = (uint8_t)(r ^ round8(l, i));
        r = t;
    }
    return (uint16_t)((l << 8) | r);
}

/* One-byte characters: an affine permutation of 0..127 (odd multiplier, so invertible). */
static uint8_t mix7(uint8_t b) { return (uint8_t)((b * 45u + 83u) & 0x7f); }
static uint8_t unmix7(uint8_t c) { return (uint8_t)(((c + 128u - 83u) * 37u) & 0x7f); } /* 45*37 = 1665 = 1 mod 128 */

static int indexOf(const char *set, char c)
{
    if (c == '\0')
        return -1;
    const char *p = strchr(set, c);
    return p ? (int)(p - set) : -1;
}

char *StrToCode(const char *text)
{
    if (!text)
        text = "";
    size_t n = strlen(text);
    char *out = malloc(n * 3 / 2 + n + 1);
    if (!out)
        return NULL;
    const unsigned char *s = (const unsigned char *)text;
    char *o = out;
    for (size_t i = 0; i < n;) {
        if (s[i] >= 0x81 && s[i] <= 0xfe && i + 1 < n) {
            uint16_t m = mix16((uint16_t)((s[i] << 8) | s[i + 1]));
            *o++ = LEAD2[m >> 12];
            *o++ = SYM64[(m >> 6) & 0x3f];
            *o++ = SYM64[m & 0x3f];
            i += 2;
        } else {
            uint8_t m = mix7((uint8_t)(s[i] & 0x7f));
            *o++ = (s[i] & 0x80) ? LEADH[m >> 4] : LEAD1[m >> 4];
            *o++ = HEX16[m & 0x0f];
            i += 1;
        }
    }
    *o = '\0';
    return out;
}

char *CodeToStr(const char *code)
{
    if (!code)
        code = "";
    size_t n = strlen(code);
    char *out = malloc(n + 1);
    if (!out)
        return NULL;
    char *o = out;
    for (size_t i = 0; i < n;) {
        int a = indexOf(LEAD1, code[i]);
        int high = 0;
        if (a < 0) {
            a = indexOf(LEADH, code[i]);
            high = 0x80;
        }
        if (a >= 0 && i + 1 < n) {
            int b = indexOf(HEX16, code[i + 1]);
            if (b >= 0) {
                *o++ = (char)(high | unmix7((uint8_t)((a << 4) | b)));
                i += 2;
                continue;
            }
        }
        a = indexOf(LEAD2, code[i]);
        if (a >= 0 && i + 2 < n) {
            int b = indexOf(SYM64, code[i + 1]);
            int c = indexOf(SYM64, code[i + 2]);
            if (b >= 0 && c >= 0) {
                uint16_t v = unmix16((uint16_t)((a << 12) | (b << 6) | c));
                *o++ = (char)(v >> 8);
                *o++ = (char)(v & 0xff);
                i += 3;
                continue;
            }
        }
        *o++ = code[i++];
    }
    *o = '\0';
    return out;
}

void KessarnFree(char *text) { free(text); }
