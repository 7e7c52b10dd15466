/* Kessarn: the codec of the stored question texts.
 *
 * Texts in and out are NUL-terminated GBK. Each character is encoded on its own into a
 * short group of ASCII symbols, so codes can be concatenated and the code of a text does
 * not depend on its neighbours. Returned texts belong to the caller and are released with
 * KessarnFree. A NULL argument is read as the empty text; NULL is returned only when
 * memory runs out. */
#ifndef KESSARN_H
#define KESSARN_H

#ifdef __cplusplus
extern "C" {
#endif

#define KESSARN_API __attribute__((visibility("default")))

KESSARN_API char *CodeToStr(const char *code);
KESSARN_API char *StrToCode(const char *text);
KESSARN_API void KessarnFree(char *text);

#ifdef __cplusplus
}
#endif

#endif
