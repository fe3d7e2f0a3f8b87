// fill_model.cpp: pick order and copy names as the tests expect them.
#include "fill_model.h"

#include "candidate_list.h"
#include "random_pick.h"

#include <cstdio>

std::vector<std::string> candidatePaths()
{
    std::vector<std::string> paths;
    for (int32_t i = 0; i < g_candidateCount; ++i) {
        const CandidateEntry* e = candidateAt(i);
        if (!e || !e->path)
            break;
        paths.push_back(e->path);
    }
    return paths;
}

std::vector<std::string> predictPicks(std::vector<std::string> list, uint64_t seed)
{
    seedPick(seed);
    std::vector<std::string> picks;
    while (!list.empty()) {
        uint32_t index = drawBelow((uint32_t)list.size());
        picks.push_back(list[index]);
        list.erase(list.begin() + (long)index);
    }
    return picks;
}

std::string baseName(const std::string& path)
{
    return path.substr(path.rfind('/') + 1);
}

std::string numbered(int pass, const std::string& name)
{
    char prefix[32];
    snprintf(prefix, sizeof prefix, "%04d-", pass);
    return prefix + name;
}
