// platform_common.cpp: what the platform layer decides alike on Linux and Windows.
#include "platform.h"

#include <cerrno>

int platformSameFile(const FileId* a, const FileId* b)
{
    return a->known && b->known && a->volume == b->volume && a->index == b->index;
}

// mingw has no EDQUOT: where the Windows layer makes the call itself, a quota
// (ERROR_DISK_QUOTA_EXCEEDED) has already become ENOSPC.
FileFault platformFileFault(int err)
{
    switch (err) {
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return kFaultFull;
    case EFBIG:
        return kFaultTooLarge;
    case EIO:
    case EROFS:
        return kFaultMedium;
    default:
        return kFaultOther;
    }
}
