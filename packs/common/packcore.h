/* The extraction core shared by the packs (linked statically into each one) and by the
 * program (for the temporary folder rule and its own files there). Not exported. */
#ifndef WENDRIL_PACKCORE_H
#define WENDRIL_PACKCORE_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* One embedded resource: its type, its name and its bytes [begin, end). */
struct PackItem
{
    const char *type;
    const char *name;
    const unsigned char *begin;
    const unsigned char *end;
};

/* The common pack call of pack.h on a table of items. */
void packcore_extract(const struct PackItem *items, size_t count, const char *name, const char *ext,
                      unsigned char *result);

/* The item of that type and name (both without case), or NULL. */
const struct PackItem *packcore_find(const struct PackItem *items, size_t count, const char *type,
                                     const char *name);

/* Writes the temporary folder's path (NUL-terminated) into path and returns 1 when the
 * folder exists (after creating it when create is set), is a real directory and belongs to
 * the caller; returns 0 otherwise. */
int packcore_folder(char *path, size_t size, int create);

/* Stores data as <folder>/<name>.<ext> unless that file exists, with the checks of
 * packcore_extract but without its type table; result as in pack.h. */
void packcore_save(const char *name, const char *ext, const void *data, size_t size,
                   unsigned char *result);

#ifdef __cplusplus
}
#endif

#endif
