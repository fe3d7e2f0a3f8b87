// fill_model.cpp: pick order and copy names as the tests expect them.
#include "fill_model.h"

#include "candidate_list.h"

#include <cstdio>
#include <cstdlib>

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

long long ownDraw15()
{
    return (long long)rand() * 32768 / ((long long)RAND_MAX + 1);
}

std::vector<std::string> predictPicks(std::vector<std::string> list, unsigned seed)
{
    srand(seed);
    std::vector<std::string> picks;
    while (!list.empty()) {
        size_t index = (size_t)((long long)list.size() * ownDraw15() / 32768);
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
