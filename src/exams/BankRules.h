#pragma once

// The fixed extra draws some regions add to every exam paper, whatever the quotas say.
struct RegionalExtra
{
    int chapter = 0; // 0: no extras
    int judge = 0;
    int single = 0;
};

RegionalExtra regionalExtra(int areaId, int subjectId);
