// fill_target.cpp: the fill loop: random pick, gauge, copy or drain, take off.
#include "fill_target.h"

#include "candidate_list.h"
#include "copy_one_file.h"
#include "filler_ui.h"
#include "normalize_path.h"
#include "path_buffer.h"
#include "platform.h"
#include "run_control.h"
#include "target_in_source.h"

#include <FL/Fl.H>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

int g_passedOverCount = 0;

enum { kCopyBufferSize = 65536 };

// The entry at a random position; null if the walk runs off the list.
static CandidateEntry* pickCandidate()
{
    int64_t index = (int64_t)g_candidateCount * drawRandom15() / 32768;
    CandidateEntry* entry = g_candidateHead;
    for (int64_t i = 0; i < index && entry; ++i)
        entry = entry->next;
    return entry;
}

static void showDraining()
{
    g_ui->statusOutput->value("Zielmedium voll.");
    if (g_abortRequested)
        g_ui->statusOutput->value("Abbruch durch Nutzer.");
    g_ui->targetOutput->value("Liste wird geleert!");
}

// Puts the reason a fill ended early into the status field.
static int failFill(const char* format, const char* path, int err)
{
    char status[kPathBufferSize + 256];
    snprintf(status, sizeof status, format, path, strerror(err));
    g_ui->statusOutput->value(status);
    return -1;
}

// An original of the user's may stand in a target that lies inside a
// source tree: there an existing destination is never replaced.
static bool targetInsideSources(const char* targetDir)
{
    const char* dir = targetDir[0] ? targetDir : "/";
    for (int line = 1; line <= g_ui->sourceBrowser->size(); ++line) {
        const char* tree = g_ui->sourceBrowser->text(line);
        if (tree && isInsideTree(dir, tree))
            return true;
    }
    return false;
}

// Takes the target field once for the whole fill. Returns 0, or -1 with the
// status saying why nothing can be copied.
static int takeTargetDir(char* targetDir)
{
    const char* text = g_ui->targetInput->value();
    // An empty field would send the copies to "/"; a typed "/" still means "/".
    if (text[0] == '\0') {
        g_ui->statusOutput->value("Fehler: Kein Zielverzeichnis.");
        return -1;
    }
    if (copyPath(targetDir, text) != 0) {
        g_ui->statusOutput->value("Fehler: Zielpfad zu lang.");
        return -1;
    }
    normalizePath(targetDir);
    return 0;
}

// What one fill keeps for its whole length.
struct Fill {
    int32_t total;
    int targetFull;
    bool keepExisting;
    char targetDir[kPathBufferSize];
    char copyBuffer[kCopyBufferSize];
};

// Copies the picked file and says what follows. Returns 0 to go on with the
// next pass, -1 when the fill ends here (the status says why).
static int copyPicked(Fill* fill, const char* sourcePath, const char* destPath, bool destFits)
{
    int err = 0;
    CopyResult result = !destFits ? kCopyPassedOver
        : copyOneFile(sourcePath, destPath, fill->targetDir, fill->keepExisting,
                      fill->copyBuffer, sizeof fill->copyBuffer, &err);
    switch (result) {
    case kCopyDone:
        return 0;
    case kCopyPassedOver:
        ++g_passedOverCount;
        return 0;
    case kCopyTargetFull:
        // This candidate is the first drained one; the status says so at once.
        fill->targetFull = 1;
        showDraining();
        return 0;
    case kCopySourceError:
        return failFill("Fehler: Quelldatei nicht lesbar: %s (%s)", sourcePath, err);
    case kCopyCreateError:
        return failFill("Fehler: Zieldatei nicht anlegbar: %s (%s)", destPath, err);
    case kCopyWriteError:
        return failFill("Fehler beim Schreiben: %s (%s)", destPath, err);
    }
    return -1;
}

// One pass over a picked entry: measure, show, then copy or drain, and take
// the entry off. Returns 0, or -1 when the fill ends with the entry kept.
static int makePass(Fill* fill, CandidateEntry* entry)
{
    char sourcePath[kPathBufferSize];
    strcpy(sourcePath, entry->path);
    const char* slash = strrchr(sourcePath, '/');
    if (!slash)
        return failFill("Fehler: Quelldatei nicht lesbar: %s (%s)", sourcePath, EINVAL);
    const char* fileName = slash + 1;
    int32_t pass = fill->total - g_candidateCount;
    // The gauge gets the field's text, not targetDir: after normalising,
    // E:/ reads E: and would measure 0.
    int freePct = freePercent(g_ui->targetInput->value());

    char destPath[kPathBufferSize];
    bool destFits = (g_ui->numberCheck->value()
        ? formatPath(destPath, "%s/%04d-%s", fill->targetDir, (int)pass, fileName)
        : formatPath(destPath, "%s/%s", fill->targetDir, fileName)) == 0;

    g_ui->sourceOutput->value(sourcePath);
    g_ui->progressBar->value((float)pass);
    if (freePct < readMinimum(g_ui->minFreeInput->value()))
        fill->targetFull = 1;

    if (fill->targetFull || g_abortRequested) {
        showDraining();
        Fl::check();
    } else {
        snprintf(fill->copyBuffer, sizeof fill->copyBuffer,
                 "wird kopiert, %d von %d, Restkapazität auf Zielmedium: %d%%",
                 (int)pass, (int)fill->total, freePct);
        g_ui->statusOutput->value(fill->copyBuffer);
        g_ui->targetOutput->value(destPath);
        Fl::check();
        if (copyPicked(fill, sourcePath, destPath, destFits) != 0)
            return -1;
    }
    takeOffCandidate(entry);
    return 0;
}

int fillTarget()
{
    static Fill fill;
    fill.targetFull = 0;
    fill.total = g_candidateCount;
    g_passedOverCount = 0;
    g_ui->progressBar->minimum(0);
    g_ui->progressBar->maximum((float)fill.total);

    if (takeTargetDir(fill.targetDir) != 0)
        return -1;
    fill.keepExisting = targetInsideSources(fill.targetDir);

    int result = 0;
    while (g_candidateCount != 0 && result == 0) {
        CandidateEntry* entry = pickCandidate();
        if (entry)
            result = makePass(&fill, entry);
        else
            --g_candidateCount;
    }
    // Every copy was flushed before its rename; this puts the renames, the
    // names in the directory, on the medium as well.
    platformFlushDirectory(fill.targetDir[0] ? fill.targetDir : "/");
    return result;
}
