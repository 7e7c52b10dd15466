#include "BankRules.h"

RegionalExtra regionalExtra(int areaId, int subjectId)
{
    const bool one = subjectId == 1;
    if (areaId == 5)
        return one ? RegionalExtra{103, 0, 5} : RegionalExtra{309, 0, 3};
    if (areaId == 1 || (areaId >= 16 && areaId <= 32))
        return one ? RegionalExtra{103, 5, 5} : RegionalExtra{309, 2, 3};
    return {};
}
