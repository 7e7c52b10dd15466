#include "orvane.h"

#include "orvane_items.h"

struct OrvaneModule
{
    const struct PackItem *items;
    size_t count;
};

static const struct OrvaneModule module = {pack_items, PACK_ITEM_COUNT};

const OrvaneModule *LoadJpgRes(const char *name)
{
    (void)name;
    return &module;
}

const OrvaneModule *LoadWaveRes(const char *name)
{
    (void)name;
    return &module;
}

const unsigned char *OrvaneResource(const OrvaneModule *m, const char *type, const char *name,
                                    size_t *size)
{
    const struct PackItem *item = m ? packcore_find(m->items, m->count, type, name) : NULL;
    if (size) *size = item ? (size_t)(item->end - item->begin) : 0;
    return item ? item->begin : NULL;
}
