/* Ulmeth: the instrument diagram pack. It holds one resource, type "JPEG" named "ULMETH1":
 * the instrument cluster and its warning and indicator lights, a baseline JPEG of
 * 750 x 1057 pixels drawn from data/art/ulmeth/ULMETH1.svg. */
#include "pack.h"
#include "ulmeth_items.h"

void LoadUlmeth(const char *name, const char *ext, unsigned char *result)
{
    packcore_extract(pack_items, PACK_ITEM_COUNT, name, ext, result);
}
