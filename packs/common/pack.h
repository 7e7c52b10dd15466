/* The interface every image pack exports.
 *
 * Common packs (Ulmeth, Talvix, Morrent, Glisane, Pordel, Venthro, Drassin, Cobrell) hand a
 * resource out as a file in the shared temporary folder:
 *
 *     void LoadUlmeth(const char *name, const char *ext, unsigned char result[256]);
 *
 * name    the resource name, NUL-terminated bytes. Matched without case (ASCII letters) and
 *         used as the file name. Empty names and names holding '/', '\\' or ".." are refused.
 * ext     the extension without the dot, NUL-terminated. Lower-cased (ASCII), then mapped to
 *         the resource type: jpg/jpeg -> "jpeg", bmp, gif, png, swf, txt, rtf; anything
 *         else is refused.
 * result  a 256-byte area of the caller. On return result[0] is the length n of the path
 *         and result[1..n] its bytes (no terminator); n == 0 means failure. A path that
 *         would not fit in 255 bytes is a failure too: nothing is written for it.
 *
 * The folder is "Wendril" in $XDG_RUNTIME_DIR when that is set to an absolute path, else in
 * $TMPDIR (absolute) or /tmp. It is created with mode 0700 when missing; a folder that is a
 * symbolic link, not a directory or not owned by the caller refuses every call. The file
 * is <folder>/<name as passed>.<ext lower-cased>. A file already there is reused as it is;
 * otherwise the resource is written under a temporary name and renamed into place.
 * The extension is checked after the folder is made, so a refused type still leaves it.
 *
 * The main media pack Orvane has its own interface, declared in orvane.h.
 *
 * Packs keep no state and are called from one thread. */
#ifndef WENDRIL_PACK_H
#define WENDRIL_PACK_H

#ifdef __cplusplus
extern "C" {
#endif

#define PACK_API __attribute__((visibility("default")))
#define PACK_RESULT_SIZE 256

typedef void (*PackLoadFunction)(const char *name, const char *ext, unsigned char *result);

PACK_API void LoadUlmeth(const char *name, const char *ext, unsigned char *result);
PACK_API void LoadTalvix(const char *name, const char *ext, unsigned char *result);
PACK_API void LoadMorrent(const char *name, const char *ext, unsigned char *result);
PACK_API void LoadGlisane(const char *name, const char *ext, unsigned char *result);
PACK_API void LoadPordel(const char *name, const char *ext, unsigned char *result);
PACK_API void LoadVenthro(const char *name, const char *ext, unsigned char *result);
PACK_API void LoadDrassin(const char *name, const char *ext, unsigned char *result);
PACK_API void LoadCobrell(const char *name, const char *ext, unsigned char *result);

#ifdef __cplusplus
}
#endif

#endif
