// recording_view.cpp: writing down what the engine shows.
#include "recording_view.h"

#include "fill_target.h"

#include <chrono>

const char* RecordingView::sourceLine(int line)
{
    if (line < 1 || line > (int)sources.size())
        return nullptr;
    return sources[(size_t)line - 1].c_str();
}

void RecordingView::showProgressRange(int32_t total)
{
    calls.push_back("range " + std::to_string(total));
}

void RecordingView::showPass(int32_t pass, const char* sourcePath)
{
    calls.push_back("pass " + std::to_string(pass) + " " + sourcePath);
    if (onPass)
        onPass(pass);
}

void RecordingView::showCopying(int32_t pass, int32_t total, int freePct, const char* destPath)
{
    calls.push_back("copying " + std::to_string(pass) + "/" + std::to_string(total) + " free "
                    + std::to_string(freePct) + "% -> " + destPath);
}

void RecordingView::showDraining(DrainReason reason)
{
    calls.push_back(reason == DrainReason::abortRequested ? "draining abort" : "draining full");
}

// The reason's own name, as the engine's code spells it.
static const char* reasonName(PassOverReason reason)
{
    switch (reason) {
    case PassOverReason::pathTooLong: return "pathTooLong";
    case PassOverReason::destTooLong: return "destTooLong";
    case PassOverReason::destTaken: return "destTaken";
    case PassOverReason::notPlainFile: return "notPlainFile";
    case PassOverReason::cannotOpen: return "cannotOpen";
    case PassOverReason::readFailed: return "readFailed";
    case PassOverReason::tooLarge: return "tooLarge";
    case PassOverReason::nameRefused: return "nameRefused";
    case PassOverReason::nameGiven: return "nameGiven";
    case PassOverReason::changedWhileCopied: return "changedWhileCopied";
    }
    return "?";
}

void RecordingView::showPassedOver(const char* path, PassOverReason reason, int err)
{
    calls.push_back(std::string("passed over ") + reasonName(reason) + " " + std::to_string(err)
                    + " " + path);
}

void RecordingView::showRunEnd(const FillOutcome& outcome)
{
    lastOutcome = outcome;
    calls.push_back("run end");
}

void RecordingView::breathe()
{
    calls.push_back("breathe");
    if (onBreathe)
        onBreathe(breaths_);
    ++breaths_;
}

std::vector<std::string> RecordingView::callsStartingWith(const std::string& prefix) const
{
    std::vector<std::string> found;
    for (const std::string& call : calls)
        if (call.compare(0, prefix.size(), prefix) == 0)
            found.push_back(call);
    return found;
}

void RecordingView::abortAtBreath(int breath)
{
    onBreathe = [breath](int now) {
        if (now == breath)
            g_abortRequested = 1;
    };
}

void RecordingView::abortAfterSeconds(double seconds)
{
    auto start = std::chrono::steady_clock::now();
    watchdogFired = false;
    onBreathe = [this, start, seconds](int) {
        std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
        if (spent.count() > seconds) {
            g_abortRequested = 1;
            watchdogFired = true;
        }
    };
}
