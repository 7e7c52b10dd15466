/* Orvane: the main media pack. It holds the skin pictures (type "Jpeg", JPEG files) and
 * the answer sounds (type "Wave", 16-bit PCM WAV files) and hands out their bytes.
 *
 *     const OrvaneModule *LoadJpgRes(const char *name);
 *     const OrvaneModule *LoadWaveRes(const char *name);
 *
 * Both return the module that holds the resources (never NULL); the caller then reads the
 * resource of type "Jpeg" (or "Wave") and that name from it:
 *
 *     const unsigned char *OrvaneResource(const OrvaneModule *module, const char *type,
 *                                         const char *name, size_t *size);
 *
 * which returns the bytes and stores their count in *size, or returns NULL (and 0) when the
 * module has no such resource. Type and name are matched without case. The bytes stay
 * valid while the library is loaded; the caller never frees them.
 *
 * The pack plays no sound itself: the program plays the bytes of LoadWaveRes with its own
 * audio output, so this library needs nothing but the C library. */
#ifndef WENDRIL_ORVANE_H
#define WENDRIL_ORVANE_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#define ORVANE_API __attribute__((visibility("default")))

typedef struct OrvaneModule OrvaneModule;

ORVANE_API const OrvaneModule *LoadJpgRes(const char *name);
ORVANE_API const OrvaneModule *LoadWaveRes(const char *name);
ORVANE_API const unsigned char *OrvaneResource(const OrvaneModule *module, const char *type,
                                               const char *name, size_t *size);

#ifdef __cplusplus
}
#endif

#endif
