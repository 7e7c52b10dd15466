#define _GNU_SOURCE
#include "packcore.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#define FOLDER_NAME "Wendril"
#define MAX_RESULT 255
#define MAX_EXT 15

static const char *const TYPE_TABLE[][2] = {
    {"jpg", "jpeg"}, {"jpeg", "jpeg"}, {"bmp", "bmp"}, {"gif", "gif"},
    {"png", "png"},  {"swf", "swf"},   {"txt", "txt"}, {"rtf", "rtf"},
};

static const char *type_of(const char *ext)
{
    for (size_t i = 0; i < sizeof TYPE_TABLE / sizeof TYPE_TABLE[0]; ++i)
        if (strcmp(TYPE_TABLE[i][0], ext) == 0) return TYPE_TABLE[i][1];
    return NULL;
}

static void set_result(unsigned char *result, const char *path)
{
    size_t n = path ? strlen(path) : 0;
    if (n > MAX_RESULT) n = 0;
    result[0] = (unsigned char)n;
    if (n) memcpy(result + 1, path, n);
}

static int absolute(const char *dir)
{
    return dir && dir[0] == '/';
}

int packcore_folder(char *path, size_t size, int create)
{
    const char *base = getenv("XDG_RUNTIME_DIR");
    if (!absolute(base)) base = getenv("TMPDIR");
    if (!absolute(base)) base = "/tmp";
    size_t len = strlen(base);
    while (len > 1 && base[len - 1] == '/')
        --len;
    int n = snprintf(path, size, "%.*s%s" FOLDER_NAME, (int)len, base, len > 1 ? "/" : "");
    if (n < 0 || (size_t)n >= size) return 0;

    if (create && mkdir(path, 0700) != 0 && errno != EEXIST) return 0;
    /* O_NOFOLLOW: a symbolic link in place of the folder is refused, not followed. */
    int fd = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return 0;
    struct stat st;
    int ok = fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid();
    close(fd);
    return ok;
}

static int acceptable_name(const char *name)
{
    return name && name[0] && !strchr(name, '/') && !strchr(name, '\\') && !strstr(name, "..");
}

static int write_all(int fd, const unsigned char *data, size_t size)
{
    while (size > 0) {
        ssize_t w = write(fd, data, size);
        if (w < 0) {
            if (errno == EINTR) continue;
            return 0;
        }
        data += w;
        size -= (size_t)w;
    }
    return 1;
}

/* Writes a new file under a fresh name that no one else can have planted (O_EXCL, no
 * links followed), then renames it into place. */
static int store(const char *folder, const char *file, const void *data, size_t size)
{
    int dir = open(folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0) return 0;
    int ok = 0;
    for (int attempt = 0; attempt < 16 && !ok; ++attempt) {
        struct timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        char temp[64];
        snprintf(temp, sizeof temp, ".part-%ld-%ld-%d", (long)getpid(), (long)now.tv_nsec, attempt);
        int fd = openat(dir, temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            break;
        }
        int written = write_all(fd, data, size);
        if (close(fd) != 0) written = 0;
        if (written && renameat(dir, temp, dir, file) == 0)
            ok = 1;
        else {
            unlinkat(dir, temp, 0);
            break;
        }
    }
    close(dir);
    return ok;
}

/* Steps shared by both entries once the folder is there: file name and reuse. Returns 1
 * and fills path when the file exists already (*exists = 1) or may be written (0). */
static int prepare(const char *name, const char *ext, const char *folder, char *path,
                   size_t path_size, const char **file, int *exists)
{
    if (!acceptable_name(name)) return 0;
    int n = snprintf(path, path_size, "%s/%s.%s", folder, name, ext);
    if (n < 0 || (size_t)n >= path_size || n > MAX_RESULT) return 0;
    *file = path + strlen(folder) + 1;
    struct stat st;
    *exists = lstat(path, &st) == 0;
    if (*exists && S_ISDIR(st.st_mode)) return 0;
    return 1;
}

const struct PackItem *packcore_find(const struct PackItem *items, size_t count, const char *type,
                                     const char *name)
{
    if (!type || !name) return NULL;
    for (size_t i = 0; i < count; ++i)
        if (strcasecmp(items[i].type, type) == 0 && strcasecmp(items[i].name, name) == 0)
            return &items[i];
    return NULL;
}

void packcore_extract(const struct PackItem *items, size_t count, const char *name, const char *ext,
                      unsigned char *result)
{
    char folder[4096], path[4096 + 512];
    const char *file = NULL;
    int exists = 0;
    result[0] = 0;

    char lower[MAX_EXT + 1];
    size_t len = ext ? strlen(ext) : 0;
    if (len > MAX_EXT) len = 0;
    for (size_t i = 0; i < len; ++i)
        lower[i] = (ext[i] >= 'A' && ext[i] <= 'Z') ? (char)(ext[i] - 'A' + 'a') : ext[i];
    lower[len] = '\0';

    /* The folder is made before the type is checked, as every caller expects. */
    if (!packcore_folder(folder, sizeof folder, 1)) return;
    const char *type = type_of(lower);
    if (!type || !prepare(name, lower, folder, path, sizeof path, &file, &exists)) return;
    if (!exists) {
        const struct PackItem *item = packcore_find(items, count, type, name);
        if (!item || !store(folder, file, item->begin, (size_t)(item->end - item->begin))) return;
    }
    set_result(result, path);
}

void packcore_save(const char *name, const char *ext, const void *data, size_t size,
                   unsigned char *result)
{
    char folder[4096], path[4096 + 512];
    const char *file = NULL;
    int exists = 0;
    result[0] = 0;
    if (!ext || !ext[0] || strchr(ext, '/') || strchr(ext, '\\') || strstr(ext, "..")) return;
    if (!packcore_folder(folder, sizeof folder, 1) ||
        !prepare(name, ext, folder, path, sizeof path, &file, &exists))
        return;
    if (!exists && !store(folder, file, data, size)) return;
    set_result(result, path);
}
