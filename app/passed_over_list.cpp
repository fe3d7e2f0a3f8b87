// passed_over_list.cpp: the files a run passed over, and the status field's tooltip.
#include "passed_over_list.h"

#include "german_numbers.h"
#include "german_reason.h"

void PassedOverList::clear()
{
    lines_.clear();
    count_ = 0;
}

void PassedOverList::add(const char* path, PassOverReason reason, int err)
{
    ++count_;
    if (lines_.size() >= kShownPassedOver)
        return;
    char why[256];
    describePassOver(reason, err, why, sizeof why);
    lines_.push_back(std::string(path) + ": " + why);
}

std::string PassedOverList::tooltip(const char* status, bool statusFits) const
{
    std::string tip = statusFits ? "" : status;
    if (count_ == 0)
        return tip;
    if (!tip.empty())
        tip += "\n\n";
    tip += "Übersprungen:";
    for (const std::string& line : lines_)
        tip += "\n" + line;
    if (count_ > (int32_t)lines_.size()) {
        char rest[32];
        formatCount(count_ - (int32_t)lines_.size(), rest, sizeof rest);
        tip += std::string("\n… und ") + rest + " weitere";
    }
    return tip;
}
